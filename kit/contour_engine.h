#pragma once
// Presentation-graphics contouring: contour lines, filled bands and colour
// gradients over a regular grid in user units, and the colour key.
//
// Geometry
// - The grid is NX by NY values, column index fastest.  A value at or above
//   `missing` is missing; a cell with a missing corner is neither contoured
//   nor filled.
// - Node (i, j), 0-based, sits at (x0 + i*dx, y0 + j*dy) in user units
//   (NodeMap).  The display layer takes this mapping from its own grid-to-plot
//   conversion so that these contours overlay its traced lines and the map.
// - Each cell is split into four triangles around its centre, whose value is
//   the mean of the four corners; values are linear inside each triangle.
//   Lines and band polygons are both cut from that one surface, so a line at
//   level v is exactly the boundary between the fills below and above it and
//   saddle cells are decided by the centre value (centre >= v joins the high
//   corners).  Crossing points on the cell edges are those of plain marching
//   squares: f = (v - a) / (b - a).
//
// Bands (levels v_1 < v_2 < ... < v_n)
// - A value exactly on a level belongs to the band above it.
// - Band i (1 <= i < n) holds v_i <= value < v_(i+1) and takes colour i;
//   band n holds value >= v_n and takes colour n; values below v_1 are not
//   filled.  So n levels with n colours fill exactly n bands.
// - Levels must ascend; fills stop at the first level that does not.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

struct NodeMap {
  double x0 = 0, y0 = 0, dx = 1, dy = 1;
};

struct ContourGrid {
  const float* v = nullptr;
  int nx = 0, ny = 0;
  float missing = 9.9E31f;
  NodeMap map;
};

// What the engine draws on.  Coordinates in user units, y upward.
class ContourCanvas {
 public:
  virtual ~ContourCanvas() = default;
  // Filled polygons of one colour (non-overlapping convex pieces, each with
  // counts[k] points taken in turn from x and y).
  virtual void fill(int packed, const std::vector<double>& x, const std::vector<double>& y,
                    const std::vector<int>& counts) = 0;
  // One polyline in a colour and line style (0 solid, 1..10 patterns).
  virtual void line(int packed, int style, const double* x, const double* y, int n) = 0;
  // A text whose left end (vertically its middle) is at (x, y).
  virtual void text(int packed, double x, double y, std::string_view s) = 0;
  // The width of a text in user units (0 when the canvas does not know).
  virtual double text_width(std::string_view) const { return 0; }
  // The height of a text's cell in user units (0 when the canvas does not
  // know).
  virtual double text_height() const { return 0; }
};

// ---- geometry (no drawing) ----

// Contour lines of one level, in user units.  closed[k] tells whether line
// k is a closed ring (its last point repeats the first).
struct Polylines {
  std::vector<std::vector<double>> x, y;
  std::vector<bool> closed;
};
Polylines contour_level(const ContourGrid& g, double level);

// Band polygons: for every band 1..n (see above) the convex pieces that
// cover it, in user units.  bands[b-1] belongs to band b.
struct BandPieces {
  std::vector<double> x, y;
  std::vector<int> counts;
  std::size_t pieces() const { return counts.size(); }
};
std::vector<BandPieces> band_polygons(const ContourGrid& g, const std::vector<double>& levels);

// Band of a value: 0 below the first level, else the index i of the last
// level v_i <= value.
int band_of(double value, const std::vector<double>& levels);

// ---- drawing ----

struct LineStyle {
  int colour = 0;  // packed
  int style = 0;   // 0 solid, 1..10 patterns
};

// Lines at the given levels, level k in styles[k] (or the last style when
// there are fewer).
void draw_contour_lines(ContourCanvas& c, const ContourGrid& g, const std::vector<double>& levels,
                        const std::vector<LineStyle>& styles);
// Filled bands, band i in colours[i-1].
void draw_filled_bands(ContourCanvas& c, const ContourGrid& g, const std::vector<double>& levels,
                       const std::vector<int>& colours);
// Continuous shading from lo_colour at vlo to hi_colour at vhi, as `steps`
// narrow bands each in the colour of its middle value.
void draw_gradient(ContourCanvas& c, const ContourGrid& g, double vlo, double vhi, int lo_colour,
                   int hi_colour, int steps = 64);
// Colour mixed by fraction t (0..1) between two packed colours.
int mix_colour(int lo, int hi, double t);

// Colour key right of the plot rectangle (x1, y1, x2, y2).  'U': one box per
// colour from the bottom up, each with its label; 'B': a gradient strip from
// lo (bottom, labels[0]) to hi (top, labels[1]).  Boxes lower than a
// label's cell and a quarter (a key of many bands in a small window or a
// panel of four) are labelled one in every few, counted from the lowest
// labelled box, so that no two labels overlap.  With a background
// colour (>= 0) the key's column is first cleared in it, so that map lines
// and graticule labels under the key cannot overprint its labels.  The key
// starts a little above the bottom edge, clear of the colour strip drawn
// along it, so that its lowest label is whole.
// Answers the rectangle the key takes (its cleared column, or its boxes and
// labels without a background), empty when it drew nothing.
struct KeyBox {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  bool empty() const { return !(x2 > x1 && y2 > y1); }
};
KeyBox draw_key(ContourCanvas& c, double x1, double y1, double x2, double y2, char position,
                const std::vector<std::string>& labels, const std::vector<int>& colours,
                int text_colour = 0, int background = -1);

// ---- canvases ----

// Counts what it is given and keeps the texts (tests, benchmarks).
class RecordingCanvas : public ContourCanvas {
 public:
  void fill(int packed, const std::vector<double>& x, const std::vector<double>& y,
            const std::vector<int>& counts) override;
  void line(int packed, int style, const double* x, const double* y, int n) override;
  void text(int packed, double x, double y, std::string_view s) override;
  std::size_t fill_calls = 0, pieces = 0, lines = 0, line_points = 0;
  std::vector<int> fill_colours, line_colours, line_styles;
  std::vector<std::string> texts;
};

// A plain RGB raster over user units (x1..x2, y1..y2): polygons are filled
// by pixel centres, lines drawn one pixel wide.  Row 0 is the top row.
class RasterCanvas : public ContourCanvas {
 public:
  RasterCanvas(int width, int height, int background = 0xFFFFFF, double x1 = 0, double y1 = 0,
               double x2 = 1, double y2 = 1);
  void fill(int packed, const std::vector<double>& x, const std::vector<double>& y,
            const std::vector<int>& counts) override;
  void line(int packed, int style, const double* x, const double* y, int n) override;
  void text(int packed, double x, double y, std::string_view s) override;
  int width() const { return w_; }
  int height() const { return h_; }
  int pixel(int col, int row) const { return px_[static_cast<std::size_t>(row) * w_ + col]; }
  // Pixel whose centre is nearest the user-unit point.
  void to_pixel(double x, double y, int& col, int& row) const;
  // User-unit position of a pixel centre.
  void pixel_centre(int col, int row, double& x, double& y) const;
  std::vector<std::string> texts;

 private:
  int w_, h_;
  double x1_, y1_, x2_, y2_;
  std::vector<int> px_;
};

// The canvas the program's contour modes draw on; a recording canvas until
// someone installs another (the display layer installs its kit adapter).
ContourCanvas& contour_canvas();
// Installs a canvas (nullptr: back to the built-in recording canvas);
// returns the previous one.
ContourCanvas* set_contour_canvas(ContourCanvas* c);
RecordingCanvas& default_contour_canvas();

}  // namespace kit
