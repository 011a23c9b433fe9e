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

// What a drawing would cover, measured instead of drawn: while a probe
// lives the surface draws nothing and notes the extent (plot units) of every
// line and polygon it is given; the surface and the colour in force are
// given back when the probe ends.
class ExtentProbe {
 public:
  ExtentProbe();
  ~ExtentProbe();
  ExtentProbe(const ExtentProbe&) = delete;
  ExtentProbe& operator=(const ExtentProbe&) = delete;
  bool empty() const { return !(x0_ <= x1_); }
  float x0() const { return x0_; }
  float y0() const { return y0_; }
  float x1() const { return x1_; }
  float y1() const { return y1_; }

 private:
  void add(float x, float y);
  PlotSurface saved_;
  int colour_;
  float px_ = 0, py_ = 0;  // the pen position
  bool pen_ = false;       // placed since the probe began
  float x0_ = 1, y0_ = 1, x1_ = 0, y1_ = 0;
};

// Pixel position <-> plot units ("kit pixel to user", "kit user to pixel").
float pixel_to_user_x(float px);
float pixel_to_user_y(float py);
float user_to_pixel_x(float ux);
float user_to_pixel_y(float uy);

}  // namespace zv::plot
