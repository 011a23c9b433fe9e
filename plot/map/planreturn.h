#pragma once
// Back to plan view from a cross or time section: one routine for the mode
// words "PLAN" and "AREA" and for the point displays (skew-T, Stuve,
// tephigram, hodograph, Bufkit, trajectory).  The working level of the plan
// view comes back (and the hour after a time section), the section counts
// and the number of times go to 1, the display is the map again with the
// plan-view background image, the map window is set up again when a section
// was set up, and the menus and toolbar show plan view (plan button and
// menu item checked, zoom, pan and step buttons enabled, the section buttons
// unchecked).
#include "kit/kit.h"

namespace zv {

// Menu items and toolbar buttons of the views, shared by the mode words and
// the return to plan view.  Their states change only while the kit runs (a
// run that never started it keeps none), and read as off until then.
void set_view_item(int id, kit::ItemState which, bool on);
bool view_item_on(int id, kit::ItemState which);
// The map's zoom and pan buttons enabled, or disabled (a section).
void zoom_pan_buttons(bool on);
// A view's button and menu item unchecked where the button is enabled and
// checked.
void uncheck_view(int btn, int menu);
// The menus, toolbar and display flags of plan view: the plan button and
// menu item checked, zoom and pan enabled, the section flags off.
void plan_view_menus();

struct PlanReturn {
  // "AREA": the area flag is on while the map window is set up again, so
  // the map drawn next is saved as the background.
  bool area = false;
  // Frame counter (IFRAME) when no section was set up: the mode words keep
  // the counter they found (no new picture), a point display sets 0 (its
  // diagram starts a picture of its own).
  int frame_in_plan = 0;
  // A point display: the display kind number (IDSPTYP) becomes 1.
  bool point_display = false;
};

// Answers the map window set-up's status (0 when no section was set up).
int return_to_plan_view(const PlanReturn& how);

}  // namespace zv
