// The kit's contour engine: band polygons, lines and their agreement.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kit/contour_engine.h"

namespace {

using namespace kit;

constexpr float MISS = 9.9E31f;

// The engine's surface, written independently: each cell split into four
// triangles around its centre (value = corner mean), linear in each.
double surface(const std::vector<float>& g, int nx, double gi, double gj) {
  const int ny = static_cast<int>(g.size()) / nx;
  int i = std::min(static_cast<int>(gi), nx - 2), j = std::min(static_cast<int>(gj), ny - 2);
  const double u = gi - i, w = gj - j;
  const double a = g[j * nx + i], b = g[j * nx + i + 1], c = g[(j + 1) * nx + i + 1], d = g[(j + 1) * nx + i];
  const double m = 0.25 * (a + b + c + d);
  // Which triangle: south (w <= u, w <= 1-u), east, north, west.
  double p0, p1;  // the two corners, and local coordinates
  double s, t;    // along the cell edge and toward the centre
  if (w <= u && w <= 1 - u) {  // south: a-b
    t = 2 * w; s = (u - w) / (1 - t + 1e-300); p0 = a; p1 = b;
  } else if (u >= w && u >= 1 - w) {  // east: b-c
    t = 2 * (1 - u); s = (w - (1 - u)) / (1 - t + 1e-300); p0 = b; p1 = c;
  } else if (w >= u && w >= 1 - u) {  // north: c-d
    t = 2 * (1 - w); s = ((1 - u) - (1 - w)) / (1 - t + 1e-300); p0 = c; p1 = d;
  } else {  // west: d-a
    t = 2 * u; s = ((1 - w) - u) / (1 - t + 1e-300); p0 = d; p1 = a;
  }
  if (t >= 1) return m;
  return (1 - t) * (p0 + s * (p1 - p0)) + t * m;
}

struct Field {
  int nx = 60, ny = 40;
  std::vector<float> v;
  Field() : v(nx * ny) {
    for (int j = 0; j < ny; ++j)
      for (int i = 0; i < nx; ++i)
        v[j * nx + i] = static_cast<float>(10 * std::sin(i * 0.19) * std::cos(j * 0.23) + 0.1 * i);
  }
  ContourGrid grid(float miss = MISS) const {
    ContourGrid g;
    g.v = v.data();
    g.nx = nx;
    g.ny = ny;
    g.missing = miss;
    g.map = {0.1, 0.1, 0.8 / (nx - 1), 0.8 / (ny - 1)};
    return g;
  }
};

TEST(ContourEngine, BandOfConvention) {
  const std::vector<double> lv{1, 2, 3};
  EXPECT_EQ(band_of(0.5, lv), 0);
  EXPECT_EQ(band_of(1.0, lv), 1);  // on a level: the band above
  EXPECT_EQ(band_of(2.999, lv), 2);
  EXPECT_EQ(band_of(3.0, lv), 3);
  EXPECT_EQ(band_of(100, lv), 3);  // above the last level: the last band
}

TEST(ContourEngine, BandPixelsHoldValuesInsideTheBand) {
  Field f;
  const ContourGrid g = f.grid();
  const std::vector<double> lv{-8, -5, -2, 0, 2, 5, 8};
  std::vector<int> colours;
  for (size_t k = 0; k < lv.size(); ++k) colours.push_back(static_cast<int>(0x101010 * (k + 1)));
  RasterCanvas ras(400, 300, 0xFFFFFF);
  draw_filled_bands(ras, g, lv, colours);
  int checked = 0;
  for (int row = 0; row < 300; row += 2)
    for (int col = 0; col < 400; col += 2) {
      double x, y;
      ras.pixel_centre(col, row, x, y);
      const double gi = (x - g.map.x0) / g.map.dx, gj = (y - g.map.y0) / g.map.dy;
      if (gi < 0.01 || gj < 0.01 || gi > f.nx - 1.01 || gj > f.ny - 1.01) continue;
      const double v = surface(f.v, f.nx, gi, gj);
      bool near_level = false;
      for (double l : lv) near_level |= std::fabs(v - l) < 0.05;
      if (near_level) continue;
      const int b = band_of(v, lv);
      const int want = b == 0 ? 0xFFFFFF : colours[b - 1];
      ASSERT_EQ(ras.pixel(col, row), want) << "value " << v << " at " << gi << "," << gj;
      ++checked;
    }
  EXPECT_GT(checked, 10000);
}

TEST(ContourEngine, LinesLieOnTheBandBoundaries) {
  Field f;
  const ContourGrid g = f.grid();
  for (double L : {-5.0, 0.0, 3.3}) {
    const Polylines p = contour_level(g, L);
    ASSERT_FALSE(p.x.empty());
    for (size_t l = 0; l < p.x.size(); ++l)
      for (size_t k = 0; k < p.x[l].size(); ++k) {
        const double gi = (p.x[l][k] - g.map.x0) / g.map.dx, gj = (p.y[l][k] - g.map.y0) / g.map.dy;
        EXPECT_NEAR(surface(f.v, f.nx, gi, gj), L, 1e-6);
      }
  }
}

TEST(ContourEngine, ClosedRingAndOpenLine) {
  const int n = 21;
  std::vector<float> v(n * n);
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) v[j * n + i] = static_cast<float>(std::hypot(i - 10.3, j - 9.8));
  ContourGrid g;
  g.v = v.data();
  g.nx = g.ny = n;
  g.map = {0, 0, 1, 1};
  Polylines p = contour_level(g, 5.5);
  ASSERT_EQ(p.x.size(), 1u);
  EXPECT_TRUE(p.closed[0]);
  EXPECT_DOUBLE_EQ(p.x[0].front(), p.x[0].back());
  p = contour_level(g, 12.0);  // cut by the border: open
  ASSERT_FALSE(p.x.empty());
  for (size_t l = 0; l < p.x.size(); ++l) EXPECT_FALSE(p.closed[l]);
}

TEST(ContourEngine, CellsTouchingMissingStayUnfilledAndUncontoured) {
  Field f;
  const int mi = 20, mj = 15;
  f.v[mj * f.nx + mi] = MISS;
  const ContourGrid g = f.grid();
  const std::vector<double> lv{-100};  // every valid value is in band 1
  RasterCanvas ras(400, 300, 0xFFFFFF);
  draw_filled_bands(ras, g, lv, {0x0000FF});
  for (int row = 0; row < 300; ++row)
    for (int col = 0; col < 400; ++col) {
      double x, y;
      ras.pixel_centre(col, row, x, y);
      const double gi = (x - g.map.x0) / g.map.dx, gj = (y - g.map.y0) / g.map.dy;
      if (gi < 0 || gj < 0 || gi > f.nx - 1 || gj > f.ny - 1) continue;
      const bool touches = gi > mi - 1 && gi < mi + 1 && gj > mj - 1 && gj < mj + 1;
      const bool clear_of = gi < mi - 1.02 || gi > mi + 1.02 || gj < mj - 1.02 || gj > mj + 1.02;
      if (touches) {
        EXPECT_EQ(ras.pixel(col, row), 0xFFFFFF);
      }
      if (clear_of) {
        EXPECT_EQ(ras.pixel(col, row), 0x0000FF);
      }
    }
  for (double L : {-5.0, 0.0, 2.0, 5.0}) {
    const Polylines p = contour_level(g, L);
    for (size_t l = 0; l < p.x.size(); ++l)
      for (size_t k = 0; k < p.x[l].size(); ++k) {
        const double gi = (p.x[l][k] - g.map.x0) / g.map.dx, gj = (p.y[l][k] - g.map.y0) / g.map.dy;
        EXPECT_FALSE(gi > mi - 1 + 1e-9 && gi < mi + 1 - 1e-9 && gj > mj - 1 + 1e-9 && gj < mj + 1 - 1e-9);
      }
  }
}

TEST(ContourEngine, BandsPartitionTheCells) {
  // Band areas add up to the area of the valid cells.
  Field f;
  const ContourGrid g = f.grid();
  const std::vector<double> lv{-1000, -6, -1, 0, 1, 6};
  const std::vector<BandPieces> bands = band_polygons(g, lv);
  double area = 0;
  for (const BandPieces& bp : bands) {
    size_t off = 0;
    for (int n : bp.counts) {
      double a = 0;
      for (int k = 0; k < n; ++k) {
        const int k2 = (k + 1) % n;
        a += bp.x[off + k] * bp.y[off + k2] - bp.x[off + k2] * bp.y[off + k];
      }
      EXPECT_GE(a, -1e-12);  // counter-clockwise pieces
      area += 0.5 * a;
      off += n;
    }
  }
  EXPECT_NEAR(area, 0.8 * 0.8, 1e-9);
}

TEST(ContourEngine, KeyAndGradient) {
  RecordingCanvas rec;
  draw_key(rec, 0.1, 0.1, 0.8, 0.9, 'U', {"a", "b", "c"}, {1, 2, 3});
  EXPECT_EQ(rec.texts, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(rec.fill_calls, 3u);
  Field f;
  RecordingCanvas r2;
  draw_gradient(r2, f.grid(), -10, 16, 0x0000FF, 0xFF0000, 16);
  EXPECT_GT(r2.fill_calls, 10u);
  EXPECT_EQ(mix_colour(0x000000, 0xFFFFFF, 0.5), 0x808080);
}

// A key whose boxes are lower than a label's cell and a quarter labels one
// box in every few, from the lowest labelled one (a blank label of the band
// below the lowest bound is none), so that no two labels overlap; boxes
// high enough are each labelled (the blank one too, as always).  The rectangle answered is the key's
// cleared column.
TEST(ContourEngine, KeyLabelsStandApartOnLowBoxes) {
  class CellCanvas : public RecordingCanvas {
   public:
    explicit CellCanvas(double cell) : cell_(cell) {}
    double text_height() const override { return cell_; }

   private:
    double cell_;
  };
  std::vector<std::string> labels{"  "};
  std::vector<int> colours{0};
  for (int k = 1; k < 35; ++k) {
    labels.push_back(std::to_string(5140 + 20 * k));
    colours.push_back(k);
  }
  struct Case {
    double cell;     // a label's cell height (user units)
    std::size_t step;  // boxes 0.025 high (35 of them from 0.025 to 0.9)
  };
  for (const Case& c : {Case{0.01, 1}, Case{0.02, 1}, Case{0.03, 2}, Case{0.05, 3}}) {
    SCOPED_TRACE(c.cell);
    CellCanvas rec(c.cell);
    const KeyBox box = draw_key(rec, 0.1, 0.025, 0.8, 0.9, 'U', labels, colours, 0, 0xFFFFFF);
    std::vector<std::string> want;
    for (std::size_t k = c.step == 1 ? 0 : 1; k < labels.size(); k += c.step) want.push_back(labels[k]);
    EXPECT_EQ(rec.texts, want);
    EXPECT_NEAR(box.x1, 0.81, 1e-9);
    EXPECT_NEAR(box.y1, 0.005, 1e-9);
    EXPECT_NEAR(box.y2, 0.9 + 0.02, 1e-9);
  }
}

}  // namespace

namespace {

TEST(ContourEngine, LevelsThatDoNotAscendAreCut) {
  Field f;
  const std::vector<double> lv{-5, 0, -2, 5};
  const std::vector<kit::BandPieces> b = kit::band_polygons(f.grid(), lv);
  ASSERT_EQ(b.size(), 4u);
  EXPECT_GT(b[0].pieces(), 0u);
  EXPECT_GT(b[1].pieces(), 0u);
  EXPECT_EQ(b[2].pieces(), 0u);
  EXPECT_EQ(b[3].pieces(), 0u);
}

}  // namespace
