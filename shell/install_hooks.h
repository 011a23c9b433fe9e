#pragma once
// Start-up installs the shell's own services (text line, messages, waits,
// message boxes, clearing the window) into the hooks through which the lower
// layers reach them (common/hooks_*.h).
namespace zv {

void install_lower_hooks();
// The data layer's file stepping, deletion and listing (install_files.cpp).
void install_file_services();

}  // namespace zv
