#pragma once
// Start-up installs the shell's own services (text line, messages, waits,
// message boxes, clearing the window) into the hooks through which the lower
// layers reach them (common/hooks_*.h).
#include <span>
#include <string>
#include <string_view>

namespace zv {

void install_lower_hooks();
// The skew-T and Stuve hook: SKEWT, and a drawn diagram (status 0) kept as
// the window image; a failed command saves nothing.
int skewt_keeping_image(std::span<float> grid, int nx, int ny, std::string_view cmdarg, int kind);
// The Bufkit hook: BUFKIT, which draws nothing, then the window image saved
// before put back over its progress lines, on every way out.
int bufkit_restoring_image(std::span<float> grid, int nx, int ny, std::string& answer);
// The data layer's file stepping, deletion and listing (install_files.cpp).
void install_file_services();

}  // namespace zv
