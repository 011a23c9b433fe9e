#pragma once
// Drawing in frame pixels (y upward, (0, 0) the lower-left pixel of the
// graphics area) for the thermodynamic diagrams.  Each point becomes
// graphics units through the kit's pixel-to-unit conversion at the centre of
// its pixel, so a whole-pixel position is drawn on exactly that pixel.
//
// While a clip rectangle is set (the frame, FRAME_BORDER_AND_CLIP), lines
// are cut at its edges and a label whose anchor lies outside it is left
// out; lines that run out of the frame and back in are drawn as separate
// pieces.
#include <span>
#include <string_view>

namespace zv {

void frame_clip_on(int x1, int y1, int x2, int y2);
void frame_clip_off();

// Frame pixel to graphics units.
void frame_to_units(double px, double py, double& ux, double& uy);

// A polyline through the frame pixels (x[i], y[i]), cut by the clip.
void frame_polyline(std::span<const int> x, std::span<const int> y);
void frame_segment(int x1, int y1, int x2, int y2);
// A label at a frame pixel in the current colour and alignment.
void frame_text(int x, int y, std::string_view s);

}  // namespace zv
