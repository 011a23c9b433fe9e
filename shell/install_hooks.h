#pragma once
// Start-up installs the shell's own services (text line, messages, waits,
// message boxes, clearing the window) into the hooks through which the lower
// layers reach them (common/hooks_*.h).
namespace zv {

void install_lower_hooks();

}  // namespace zv
