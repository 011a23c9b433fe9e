#pragma once
// Puts the dialogs of this layer into the shell's dialog hooks.  The
// program calls it once before the shell starts; tests that run the shell
// with these dialogs call it too.
namespace zv {
void install_dialogs();
}  // namespace zv
