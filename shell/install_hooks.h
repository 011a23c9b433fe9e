#pragma once
// Start-up installs the shell's own services (text line, messages, waits,
// message boxes, clearing the window) into the hooks through which the lower
// layers reach them (common/hooks_*.h).
namespace zv {

void install_lower_hooks();
// The regridding behind the field reader's interpolation hook (bilinear,
// all options 0): iv 0 one scalar field, 1 a vector pair; answers the
// library status and the number of points produced.
int regrid_service(int iv, const int* gdsi, const int* gdso, int mi, int mo, const bool* li, const float* gi,
                   const float* vi, bool* lo, float* go, float* vo, int& no);
// The data layer's file stepping, deletion and listing (install_files.cpp).
void install_file_services();

}  // namespace zv
