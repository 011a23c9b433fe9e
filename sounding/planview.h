#pragma once
// The point displays start from plan view: a cross or time section on
// display is put away first (the working level and hour of the plan view
// come back, the map window is set up again, the menu and toolbar show plan
// view with its zoom, pan and step buttons).
namespace zv {

// Does nothing in plan view.  status receives SETQCN's status when the map
// window is set up again.
void point_plan_view(int& status);

}  // namespace zv
