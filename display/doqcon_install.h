#pragma once
// Installs the plan-view product (contour driver, title labels, text rows,
// status line, label files) into the hooks through which the executor, the
// data layer and the map window reach it.  Call once at start-up, after the
// shell has installed its own services (install_lower_hooks).
namespace zv {

void display_install_hooks();

}  // namespace zv
