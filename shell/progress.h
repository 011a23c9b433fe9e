#pragma once
// The progress service of long grid computations (common/progress.h).
namespace zv {

// Installs it: the modeless dialog in the window, one text line headless or
// in automatic mode.
void install_progress_service();

}  // namespace zv
