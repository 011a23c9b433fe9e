// Back to plan view before a point display.
#include "sounding/planview.h"

#include "common/cdspknd.h"
#include "common/dspsta.h"
#include "plot/map/planreturn.h"

namespace zv {

void point_plan_view(int& status) {
  if (!DSPSTA.LCROS && !DSPSTA.LTIME && DSPSTA.ISCTKND == 1 && CDSPKND == 'M') return;
  PlanReturn how;
  how.point_display = true;
  status = return_to_plan_view(how);
}

}  // namespace zv
