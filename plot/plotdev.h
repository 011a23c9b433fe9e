#pragma once
// The drawing surface under the pen primitive and the hardware layer: the
// few toolkit operations they use, in plot units (0 to 1 over the graphics
// area).  The default surface draws through the kit; tests install their own
// to watch what reaches the toolkit.
#include <functional>
#include <span>

namespace zv::plot {

struct PlotSurface {
  std::function<void(float x, float y)> move_to;
  std::function<void(float x, float y)> line_to;
  std::function<void(int style)> drawing_style;     // line pattern 0..n
  std::function<void(int packed_rgb)> colour_rgb;   // packed red + 256 green + 65536 blue
  std::function<void(int style)> fill_style;
  std::function<void(std::span<const float> x, std::span<const float> y)> polygon;
};

// The surface in use (the kit's graphics area unless replaced).
PlotSurface& surface();
// Replace the surface; an empty function keeps the kit's for that operation.
void set_surface(const PlotSurface& s);
// Back to the kit.
void reset_surface();
// The packed colour in force (the last one selected through the surface).
int current_colour();
// The toolkit's line pattern in force (0 solid).
int drawing_style_in_force();

// Pixel position <-> plot units ("kit pixel to user", "kit user to pixel").
float pixel_to_user_x(float px);
float pixel_to_user_y(float py);
float user_to_pixel_x(float ux);
float user_to_pixel_y(float uy);

}  // namespace zv::plot
