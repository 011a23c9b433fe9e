#include "plot/map/planreturn.h"

#include <cstdint>

#include "common/frame.h"
#include "common/cdspknd.h"
#include "common/cmdstate.h"
#include "common/cstmap.h"
#include "common/dspopts.h"
#include "common/dspsta.h"
#include "common/gridhdr.h"
#include "common/hooks_exec.h"
#include "common/lvltim.h"
#include "common/mapctr.h"
#include "common/sectdef.h"
#include "kit/kit.h"
#include "kit/menuids.h"
#include "plot/map/mapwin.h"

namespace zv {

namespace {

// Menu items and toolbar buttons of the views.
using kit::kBtnCros;
using kit::kBtnPlan;
using kit::kBtnTime;
using kit::kMenuCros;
using kit::kMenuPlan;
using kit::kMenuTime;
constexpr int kStepButtons[] = {kit::kBtnFhrDown, kit::kBtnFhrUp, kit::kBtnLvlDown, kit::kBtnLvlUp};

}  // namespace

void set_view_item(int id, kit::ItemState which, bool on) {
  if (kit::started()) kit::set_item_state(id, which, on);
}

bool view_item_on(int id, kit::ItemState which) { return kit::started() && kit::item_state(id, which); }

void zoom_pan_buttons(bool on) {
  for (int id = kit::kBtnZoomOut; id <= kit::kBtnPanSouth; ++id) set_view_item(id, kit::ItemState::Enabled, on);
}

void uncheck_view(int btn, int menu) {
  if (view_item_on(btn, kit::ItemState::Enabled) && view_item_on(btn, kit::ItemState::Checked)) {
    set_view_item(btn, kit::ItemState::Checked, false);
    set_view_item(menu, kit::ItemState::Checked, false);
  }
}

void plan_view_menus() {
  set_view_item(kBtnPlan, kit::ItemState::Checked, true);
  set_view_item(kMenuPlan, kit::ItemState::Checked, true);
  zoom_pan_buttons(true);
  DSPSTA.LCROS = false;
  DSPSTA.LTIME = false;
  DSPSTA.LPLAN = true;
}

int return_to_plan_view(const PlanReturn& how) {
  const bool was_section = SECTDEF.ICRSST != 1 || SECTDEF.ITIMST != 1;
  if (was_section) {
    GRIDHDR.LYROPT = 0;
    VERTXT.ISTATX = 0;
    GRIDHDR.LEVEL = LVLTIM.LVLCUR;
    if (SECTDEF.ITIMST != 1) {
      GRIDHDR.FHR = IFHRCUR;
      GRIDHDR.FHRS[0] = GRIDHDR.FHRS[1] = 0;
    }
  } else {
    frame_return_to(how.frame_in_plan);
  }
  SECTDEF.ICRSST = 1;
  SECTDEF.ITIMST = 1;
  LVLTIM.NTIM = 1;
  MAPSTA.LAREA = how.area;
  // The plan-view background image again: a section leaves its own kind,
  // whose saved image (the section's frame) would lie under the next map.
  MAPSTA.IVIEWKND = 1;
  CDSPKND = 'M';
  DSPSTA.ISCTKND = 1;
  if (how.point_display) DSPSTA.IDSPTYP = 1;
  DSPSTA.LPLAN = true;
  int status = 0;
  // The custom grid a section set aside is the map's grid again.
  const bool custom_back = CSTMAP.LCSTASIDE && g_exec_hooks.custom_grid_back;
  if (custom_back) g_exec_hooks.custom_grid_back();
  if (was_section || custom_back) {
    if (g_exec_hooks.setqcn) g_exec_hooks.setqcn(990.0f, 990.0f, 990.0f, status);
    else SETQCN(990.0f, 990.0f, 990.0f, status);
  }
  MAPSTA.LAREA = false;
  // The section flags go too, so the next display sees plan view.
  plan_view_menus();
  uncheck_view(kBtnCros, kMenuCros);
  uncheck_view(kBtnTime, kMenuTime);
  for (int id : kStepButtons) set_view_item(id, kit::ItemState::Enabled, true);
  return status;
}

}  // namespace zv
