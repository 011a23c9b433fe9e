// A south-polar stereographic GEMPAK file opened from the command line in
// automatic mode: the latitudes and longitudes the program dumps for every
// grid point are those of the South Pole's map (Snyder, Map Projections: A
// Working Manual, 1987, (21-15), (20-16), (20-17) on a sphere true at 60 S),
// checked at a few points against PROJ too, and the run ends with status 0.
// Its plan view draws the southern map where the grid's own navigation puts
// the coasts, and a westerly stored grid-relative has direction 270.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "data/qdxwriter.h"
#include "gempak/gemwriter.h"
#include "gempak/tiutil.h"
#include "kit/kit.h"
#include "support/child.h"
#include "support/mapframe.h"
#include "support/progdir.h"

namespace {

namespace fs = std::filesystem;
namespace gw = zv::gemw;

constexpr double kRad = 3.14159265358979323846 / 180.0;
constexpr int N = 41;           // points a side
constexpr double kStep = 2.0e5;  // metres
constexpr double kR = 6371200.0;

std::array<std::int32_t, 2> time_words(const std::string& text) {
  zv::GridTime3 t{};
  int ier = 0;
  zv::TG_CTOI(text, t, ier);
  std::array<int, 2> w{};
  zv::TG_ITOF(t, w, ier);
  return {w[0], w[1]};
}

// The grids GRIDS.OUT holds, in the order of the lines that dumped them.
std::vector<std::vector<double>> read_dumps(const std::string& text) {
  std::vector<std::vector<double>> out;
  std::size_t p = 0;
  const std::string key = " NX,NY,PARAM,LV1,LV2,HR1,HR2=";
  while ((p = text.find(key, p)) != std::string::npos) {
    const std::size_t q = text.find('\n', p);
    const std::size_t e = text.find("----END GRID----", p);
    if (q == std::string::npos || e == std::string::npos) break;
    const std::string body = text.substr(q + 1, e - q - 1);
    std::vector<double> v;
    const char* c = body.c_str();
    char* end = nullptr;
    for (double x = std::strtod(c, &end); end != c; x = std::strtod(c, &end)) {
      v.push_back(x);
      c = end;
    }
    out.push_back(std::move(v));
    p = e;
  }
  return out;
}

// The South Pole's map true at 60 S, PROJ's lon_0 = 0 up from the pole:
// the point of plane position x, y (metres).
void south_polar_inverse(double x, double y, double& lat, double& lon) {
  const double rho = std::hypot(x, y);
  lat = -(90.0 - 2.0 * std::atan(rho / (kR * (1.0 + std::sin(60.0 * kRad)))) / kRad);
  lon = std::atan2(x, y) / kRad;
}

// The plan view: the window the run log names (grid columns and rows at
// the picture's left, bottom, right and top edges) takes Snyder's plane
// positions of coast points to pixels; the map's outline colour lies
// there.  The data's contours end at the grid's first and last columns,
// which ties the window to the picture.
void expect_coasts_in_place(const zvtest::ProgDir& pd, const std::string& picture) {
  const zvtest::MapFrame frame = zvtest::last_map_frame(pd.read_text("ZORVANTIX.LOG"));
  ASSERT_TRUE(frame.found);
  const double wl = frame.left, wb = frame.bottom, wr = frame.right, wt = frame.top;
  kit::Image img;
  ASSERT_EQ(kit::read_image(pd.at(picture), img), 0);
  ASSERT_GT(img.width, 100);
  auto pixel = [&](double lat, double lon, double& px, double& py) {
    const double rho = kR * (1.0 + std::sin(60.0 * kRad)) * std::tan((90.0 + lat) * kRad / 2);
    const double gi = 1 + (rho * std::sin(lon * kRad) + 4.0e6) / kStep;
    const double gj = 1 + (rho * std::cos(lon * kRad) + 4.0e6) / kStep;
    px = (gi - wl) / (wr - wl) * img.width;
    py = (wt - gj) / (wt - wb) * img.height;
  };
  // the contour ink of a row of the data: its first and last columns
  {
    double px1 = 0, px41 = 0, py = 0, lat = 0, lon = 0;
    south_polar_inverse(-4.0e6, 0.0, lat, lon);
    pixel(lat, lon, px1, py);
    south_polar_inverse(4.0e6, 0.0, lat, lon);
    pixel(lat, lon, px41, py);
    // the contours slope a little: the ends of the black ink of the
    // middle half of the rows (the heading lies above it)
    int first = -1, last = -1;
    for (int y = img.height / 4; y < img.height * 3 / 4; ++y)
      for (int x = 0; x < img.width; ++x)
        if (img.at(x, y) == kit::rgb(0, 0, 0)) {
          if (first < 0 || x < first) first = x;
          last = std::max(last, x);
        }
    ASSERT_GE(first, 0) << "no contour across the data";
    EXPECT_NEAR(first, px1, 3.0);
    EXPECT_NEAR(last, px41, 3.0);
  }
  // the outline colour: the commonest colour that is neither the background
  // nor the contours' black
  std::map<int, int> counts;
  for (int c : img.px) ++counts[c];
  int white = img.at(img.width / 2, 5), coast = -1, most = 0;
  for (const auto& [c, nb] : counts)
    if (c != white && c != kit::rgb(0, 0, 0) && nb > most) most = nb, coast = c;
  struct Coast {
    const char* name;
    double lat, lon;
  } const coasts[] = {{"Cape Horn", -55.98, -67.27},
                      {"Cape Adare", -71.29, 170.23},
                      {"Hope Bay", -63.40, -57.00},
                      {"Cape Norvegia", -71.33, -12.30},
                      {"Dumont d'Urville coast", -66.66, 140.00},
                      {"Mawson coast", -67.60, 62.87}};
  for (const Coast& c : coasts) {
    double px = 0, py = 0;
    pixel(c.lat, c.lon, px, py);
    double nearest = 1e9;
    for (int dy = -15; dy <= 15; ++dy)
      for (int dx = -15; dx <= 15; ++dx) {
        const int x = static_cast<int>(std::lround(px)) + dx, y = static_cast<int>(std::lround(py)) + dy;
        if (x < 0 || y < 0 || x >= img.width || y >= img.height) continue;
        if (img.at(x, y) == coast) nearest = std::min(nearest, std::hypot(dx, dy));
      }
    // a pixel is 1/22 of a grid length (9 km) here: 10 pixels are 90 km,
    // the outline files' smoothing and a cape's named point
    EXPECT_LT(nearest, 10.0) << c.name << " at pixel " << px << ", " << py;
  }
}

}  // namespace

TEST(SouthPolarFile, DumpedLatitudesAndLongitudesAreTheSouthPolesMap) {
  ASSERT_FALSE(zvtest::built_program().empty());
  zvtest::ProgDir pd;
  pd.copy_default_tree();
  fs::create_directories(pd.at("MODEL"));
  // corners at x, y = -4000 km and +4000 km (cs2cs +proj=stere +lat_0=-90
  // +lat_ts=-60 +lon_0=0 +R=6371200)
  std::vector<float> nav(256, 0.0f);
  nav[0] = 2.0f;
  nav[4] = N;
  nav[5] = N;
  nav[6] = -39.108586f;
  nav[7] = -135.0f;
  nav[8] = -39.108586f;
  nav[9] = 45.0f;
  nav[10] = -90.0f;
  nav[11] = 0.0f;
  std::vector<float> t(N * N);
  for (int k = 0; k < N * N; ++k) t[static_cast<std::size_t>(k)] = 250.0f + 0.01f * static_cast<float>(k);
  gw::Grid g;
  g.time1 = time_words("261212/0000F000");
  g.time2 = {0, 0};
  g.lev1 = 500;
  g.lev2 = -1;
  g.vcord = gw::I(1);
  g.parm = "TMPK";
  g.nx = N;
  g.ny = N;
  g.data = gw::pack_none(t);
  // A westerly of 10 m/s written grid-relative: on PROJ's map with lon_0 = 0
  // up (x = rho sin(lon), y = rho cos(lon)) the earth's east at longitude
  // lon is (cos lon, -sin lon) in grid axes.
  std::vector<float> ug(N * N), vg(N * N);
  for (int j = 1; j <= N; ++j)
    for (int i = 1; i <= N; ++i) {
      double lat = 0, lon = 0;
      south_polar_inverse(-4.0e6 + (i - 1) * kStep, -4.0e6 + (j - 1) * kStep, lat, lon);
      const std::size_t k = static_cast<std::size_t>((j - 1) * N + (i - 1));
      ug[k] = static_cast<float>(10 * std::cos(lon * kRad));
      vg[k] = static_cast<float>(-10 * std::sin(lon * kRad));
    }
  gw::Grid gu = g, gv = g;
  gu.parm = "UREL";
  gu.data = gw::pack_none(ug);
  gv.parm = "VREL";
  gv.data = gw::pack_none(vg);
  ASSERT_TRUE(gw::write_file(pd.at("MODEL/southpole.grd"), gw::build(gw::grid_file({g, gu, gv}, nav, {}, "STR"))));
  pd.write_text("MACROS/NAV.CMD", "EMAC\nDUMP GRDX\nDUMP GRDY\nDUMP ALAT\nDUMP ALON\nDUMP DRCT WIND 500\nTEMP 500\nSAVS SPOLE\n");
  std::string why;
  ASSERT_EQ(zvtest::run_program_headless(pd.path(), {"southpole.grd", "NAV."}, 300, why), 0) << why << pd.read_text("ZORVANTIX.LOG");
  const auto d = read_dumps(pd.read_text("GRIDS.OUT"));
  ASSERT_EQ(d.size(), 5u) << pd.read_text("ZORVANTIX.LOG");
  ASSERT_EQ(d[0].size(), static_cast<std::size_t>(N * N));
  double worst_km = 0;
  int seen = 0;
  for (std::size_t k = 0; k < d[0].size(); ++k) {
    const double i = d[0][k], j = d[1][k];
    double lat = 0, lon = 0;
    south_polar_inverse(-4.0e6 + (i - 1) * kStep, -4.0e6 + (j - 1) * kStep, lat, lon);
    const double dlat = d[2][k] - lat;
    // west positive with the shipped settings
    const double dlon = std::remainder(-d[3][k] - lon, 360.0) * std::cos(lat * kRad);
    if (std::fabs(lat) > 89.99) continue;  // the pole's longitude is any
    worst_km = std::max(worst_km, std::hypot(dlat, dlon) * 111.2);
    ++seen;
  }
  EXPECT_EQ(seen, N * N - 1);
  EXPECT_LT(worst_km, 0.2);  // the dump's decimals
  std::printf("south-polar GEMPAK file: largest placement error of the dumped points %.4f km\n", worst_km);
  // PROJ's answers at three points (i, j): lat, lon east
  struct P {
    int i, j;
    double lat, lon;
  } pts[] = {{11, 26, -68.696318, -63.434949}, {28, 18, -75.398468, 113.198591}, {40, 22, -54.503341, 86.987212}};
  for (const P& p : pts) {
    const std::size_t k = static_cast<std::size_t>((p.j - 1) * N + (p.i - 1));
    ASSERT_EQ(std::lround(d[0][k]), p.i);
    ASSERT_EQ(std::lround(d[1][k]), p.j);
    EXPECT_NEAR(d[2][k], p.lat, 0.01);
    EXPECT_NEAR(std::remainder(-d[3][k] - p.lon, 360.0), 0.0, 0.01);
  }

  // The westerly comes back from the west wherever its direction is defined
  // (the pole has none).
  ASSERT_EQ(d[4].size(), static_cast<std::size_t>(N * N));
  double worst_deg = 0;
  for (std::size_t k = 0; k < d[4].size(); ++k) {
    if (std::fabs(d[2][k]) > 89.99) continue;
    worst_deg = std::max(worst_deg, std::fabs(std::remainder(d[4][k] - 270.0, 360.0)));
  }
  EXPECT_LT(worst_deg, 0.1);

  expect_coasts_in_place(pd, "PRTFIL/SPOLE.PNG");
}

// The same grid in a processed (QDX) file: its description (NCEP's southern
// convention: the orientation, 180 E, runs down the grid from the pole)
// places the map, and its plan view draws the coasts where Snyder's map of
// the grid puts them.
TEST(SouthPolarFile, ProcessedFilePlanViewDrawsTheSouthernCoastsInPlace) {
  ASSERT_FALSE(zvtest::built_program().empty());
  zvtest::ProgDir pd;
  pd.copy_default_tree();
  fs::create_directories(pd.at("MODEL/MODEL/2026-12-12-00"));
  zv::qdxw::FileLayout layout;
  layout.model = "SPOL";
  layout.version = 3;
  layout.ixe = N;
  layout.jye = N;
  std::array<int, 100> k{};
  k[0] = 5;
  k[1] = N;
  k[2] = N;
  k[3] = -39109;  // -39.108586
  k[4] = 225000;  // 135 W
  k[5] = 8;
  k[6] = 180000;
  k[7] = static_cast<int>(kStep);
  k[8] = static_cast<int>(kStep);
  k[9] = 128;
  k[10] = 64;
  k[98] = 3;
  k[99] = 3;
  layout.gds = k;
  layout.data_path = pd.at("MODEL") + "/26121200.SPL";
  layout.inv_dir = pd.at("MODEL") + "/MODEL/2026-12-12-00";
  layout.inv_name = "SPL.INV";
  layout.grid_prefix = "SPL";
  std::vector<zv::qdxw::Field> fields;
  auto add = [&](const char* name, const char* level, auto f) {
    zv::qdxw::Field fd{name, level, 0, {}};
    for (int j = 1; j <= N; ++j)
      for (int i = 1; i <= N; ++i) {
        double lat = 0, lon = 0;
        south_polar_inverse(-4.0e6 + (i - 1) * kStep, -4.0e6 + (j - 1) * kStep, lat, lon);
        fd.values.push_back(static_cast<float>(f(i, j, lat, lon)));
      }
    fields.push_back(std::move(fd));
  };
  add("ALAT", " SFC", [](int, int, double la, double) { return la; });
  add("ALON", " SFC", [](int, int, double, double lo) { return lo; });
  add("GRDX", " SFC", [](int i, int, double, double) { return i; });
  add("GRDY", " SFC", [](int, int j, double, double) { return j; });
  add("TEMP", " 500", [](int i, int j, double, double) { return 250.0 + 0.01 * ((j - 1) * N + (i - 1)); });
  ASSERT_EQ(zv::qdxw::write(layout, fields), "");
  pd.write_text("MACROS/PLAN.CMD", "EMAC\nTEMP 500\nSAVS SPOLE\n");
  std::string why;
  ASSERT_EQ(zvtest::run_program_headless(pd.path(), {"26121200.SPL", "PLAN."}, 300, why), 0)
      << why << pd.read_text("ZORVANTIX.LOG");
  expect_coasts_in_place(pd, "PRTFIL/SPOLE.PNG");
}
