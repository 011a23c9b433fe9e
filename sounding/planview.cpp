// Back to plan view before a point display.
#include "sounding/planview.h"

#include "common/cdspknd.h"
#include "common/cmdstate.h"
#include "common/dspopts.h"
#include "common/dspsta.h"
#include "common/gridhdr.h"
#include "common/hooks_exec.h"
#include "common/lvltim.h"
#include "common/sectdef.h"
#include "kit/kit.h"
#include "plot/map/mapwin.h"

namespace zv {

namespace {

constexpr int kMenuPlan = 40011, kMenuCros = 40012, kMenuTime = 40013;
constexpr int kBtnPlan = 40108, kBtnCros = 40109, kBtnTime = 40110;
constexpr int kSteps[] = {40106, 40121, 40107, 40122};

void set_item(int id, kit::ItemState which, bool on) {
  if (kit::started()) kit::set_item_state(id, which, on);
}
bool item(int id, kit::ItemState which) { return kit::started() && kit::item_state(id, which); }

}  // namespace

void point_plan_view(int& status) {
  if (!DSPSTA.LCROS && !DSPSTA.LTIME && DSPSTA.ISCTKND == 1 && CDSPKND == 'M') return;
  const bool section_set = SECTDEF.ICRSST != 1 || SECTDEF.ITIMST != 1;
  if (section_set) {
    GRIDHDR.LYROPT = 0;
    VERTXT.ISTATX = 0;
    GRIDHDR.LEVEL = LVLTIM.LVLCUR;
  }
  if (SECTDEF.ITIMST != 1) {
    GRIDHDR.FHR = IFHRCUR;
    GRIDHDR.FHRS[0] = GRIDHDR.FHRS[1] = 0;
  } else if (SECTDEF.ICRSST == 1) {
    DSPSET.IFRAME = 0;
  }
  LVLTIM.NTIM = 1;
  SECTDEF.ICRSST = 1;
  SECTDEF.ITIMST = 1;
  CDSPKND = 'M';
  DSPSTA.ISCTKND = 1;
  DSPSTA.IDSPTYP = 1;
  // The section flags go too, so the next display sees plan view.
  DSPSTA.LPLAN = true;
  DSPSTA.LCROS = false;
  DSPSTA.LTIME = false;
  if (section_set) {
    if (g_exec_hooks.setqcn) g_exec_hooks.setqcn(990.0f, 990.0f, 990.0f, status);
    else SETQCN(990.0f, 990.0f, 990.0f, status);
  }
  set_item(kBtnPlan, kit::ItemState::Checked, true);
  set_item(kMenuPlan, kit::ItemState::Checked, true);
  for (int id = 40137; id <= 40142; ++id) set_item(id, kit::ItemState::Enabled, true);
  for (auto [btn, menu] : {std::pair{kBtnCros, kMenuCros}, std::pair{kBtnTime, kMenuTime}}) {
    if (item(btn, kit::ItemState::Enabled) && item(btn, kit::ItemState::Checked)) {
      set_item(btn, kit::ItemState::Checked, false);
      set_item(menu, kit::ItemState::Checked, false);
    }
  }
  for (int id : kSteps) set_item(id, kit::ItemState::Enabled, true);
}

}  // namespace zv
