#pragma once
// GRIB2 files made by the eccodes tools (grib_set on the GRIB2 sample,
// grib_filter for the values) on a grid, with eccodes' coordinates of its
// points, converted by NGRB2QDX32 in a program folder: what the tests of
// converted grids share.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/answers.h"
#include "support/child.h"
#include "support/missing.h"
#include "support/progdir.h"

namespace zvtest::ec {

namespace fs = std::filesystem;

inline constexpr double kPi = 3.14159265358979323846;
inline constexpr double kRad = kPi / 180.0;

inline std::string slurp(const std::string& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A program run without a shell, its standard output into out_file; its
// exit status (-1 when it could not be run).
inline int run_tool(const std::vector<std::string>& argv, const std::string& folder, const std::string& out_file) {
  return zvtest::run_tool(argv, {folder, out_file});
}

// The same for an eccodes tool whose answer the build's store keeps
// (support/answers.h): names relative to folder; outputs the places in argv
// of the files it writes.
inline int ask_tool(const std::vector<std::string>& argv, const std::string& folder, const std::string& out_file,
                    const std::vector<std::size_t>& outputs = {}) {
  return zvtest::answered_tool(argv, {folder, out_file}, outputs);
}

using zvtest::on_path;

// A sample of the eccodes package ("" when it is not installed).
inline std::string sample(const std::string& name) {
  for (const char* dir : {"/usr/share/eccodes/samples/", "/usr/local/share/eccodes/samples/"})
    if (fs::exists(dir + name)) return dir + name;
  return {};
}

inline std::string sample_grib2() { return sample("GRIB2.tmpl"); }

inline std::string converter() { return zvtest::built_tool("NGRB2QDX32"); }

// What every test here compares the converter with: the eccodes tools and
// their GRIB2 sample (a skip by the missing-thing rule without them), and
// the converter built.
inline void need_converter_and_eccodes() {
  if (!on_path("grib_set") || !on_path("grib_filter") || !on_path("grib_get_data") || sample_grib2().empty())
    ZV_SKIP_MISSING() << "the eccodes tools and their GRIB2 sample";
  ASSERT_FALSE(converter().empty()) << "NGRB2QDX32 is not built";
}



// Great-circle distance in km.
inline double km(double la1, double lo1, double la2, double lo2) {
  const double a = std::sin((la2 - la1) * kRad / 2), b = std::sin((lo2 - lo1) * kRad / 2);
  const double h = a * a + std::cos(la1 * kRad) * std::cos(la2 * kRad) * b * b;
  return 2 * 6371.229 * std::asin(std::min(1.0, std::sqrt(h)));
}

// Initial bearing (degrees clockwise from north) from point 1 to point 2.
inline double bearing(double la1, double lo1, double la2, double lo2) {
  const double p1 = la1 * kRad, p2 = la2 * kRad, dl = (lo2 - lo1) * kRad;
  return std::atan2(std::sin(dl) * std::cos(p2), std::cos(p1) * std::sin(p2) - std::sin(p1) * std::cos(p2) * std::cos(dl)) /
         kRad;
}

// A grid made by the eccodes tools: its points in the message's order
// (eccodes' latitudes and longitudes), and messages of values written on it.
struct EcGrid {
  std::string dir;      // work folder
  std::string base;     // the message with the grid and constant values
  int nx = 0, ny = 0;
  std::vector<double> lat, lon;  // eccodes' coordinates, message order (rows west to east, south to north)
  std::string why;

  // tpl: the grid template; keys: grib_set keys of the grid; coords: read
  // eccodes' coordinates of the points (which it gives on a sphere only for
  // some projections).
  bool make(const std::string& work, int tpl, const std::string& keys, int cols, int rows, bool coords = true) {
    dir = work;
    nx = cols;
    ny = rows;
    // the tools run in the work folder on names relative to it, so that the
    // same grid made in another folder is the same question to the store
    const std::string out = dir + "/tool.out";
    base = dir + "/base.grib2";
    if (ask_tool({"grib_set", "-s", "gridDefinitionTemplateNumber=" + std::to_string(tpl), sample_grib2(), "a.grib2"}, dir,
                 out, {4}) != 0 ||
        ask_tool({"grib_set", "-s",
                  keys + ",scanningMode=64,dataDate=20261215,dataTime=1200,discipline=0,parameterCategory=0,"
                         "parameterNumber=0,typeOfFirstFixedSurface=100,scaleFactorOfFirstFixedSurface=0,"
                         "scaledValueOfFirstFixedSurface=100000",
                  "a.grib2", "b.grib2"},
                 dir, out, {4}) != 0) {
      why = "grib_set: " + slurp(out);
      return false;
    }
    std::string rules = "set values = {";
    for (int k = 0; k < nx * ny; ++k) rules += k ? ",273.15" : "273.15";
    rules += "};\nwrite;\n";
    std::ofstream(dir + "/base.rules") << rules;
    if (ask_tool({"grib_filter", "-o", "base.grib2", "base.rules", "b.grib2"}, dir, out, {2}) != 0) {
      why = "grib_filter: " + slurp(out);
      return false;
    }
    if (!coords) return true;
    const std::string data = dir + "/coords.txt";
    if (ask_tool({"grib_get_data", "-L", "%.7f %.7f", "base.grib2"}, dir, data) != 0) {
      why = "grib_get_data: " + slurp(data);
      return false;
    }
    std::istringstream in(slurp(data));
    std::string head;
    std::getline(in, head);
    double la = 0, lo = 0, v = 0;
    while (in >> la >> lo >> v) {
      lat.push_back(la);
      lon.push_back(lo > 180 ? lo - 360 : lo);
    }
    if (static_cast<int>(lat.size()) != nx * ny) {
      why = "grib_get_data gave " + std::to_string(lat.size()) + " points";
      return false;
    }
    return true;
  }

  // One message of the grid: category, number, pressure level (hPa; 0:
  // the level its keys give), the packing (eccodes' packingType, and for
  // spatial differencing its order; 0: as eccodes writes it), values by
  // point (message order), and grib_filter lines set before the others (a
  // product template, level, time; they stay set for the messages after).
  struct Msg {
    int cat, num, hpa;
    std::vector<double> v;
    std::string packing = "grid_simple";
    int order = 0;
    std::string keys = "";
  };
  bool write(const std::string& file, const std::vector<Msg>& msgs) {
    std::string rules;
    char b[64];
    for (const Msg& m : msgs) {
      std::string values = "set values = {";
      for (std::size_t k = 0; k < m.v.size(); ++k) {
        std::snprintf(b, sizeof b, "%s%.6f", k ? "," : "", m.v[k]);
        values += b;
      }
      values += "};\n";
      rules += m.keys + "set packingType=\"grid_simple\";\nset parameterCategory=" + std::to_string(m.cat) +
               ";\nset parameterNumber=" + std::to_string(m.num) + ";\n" +
               (m.hpa > 0 ? "set scaledValueOfFirstFixedSurface=" + std::to_string(m.hpa * 100) + ";\n" : "") +
               "set bitsPerValue=24;\n" + values;
      // a packing is chosen on values that are not all equal; the order of
      // the differences holds for the values set after it
      if (m.packing != "grid_simple") rules += "set packingType=\"" + m.packing + "\";\n";
      if (m.order > 0) rules += "set orderOfSpatialDifferencing=" + std::to_string(m.order) + ";\n" + values;
      rules += "write;\n";
    }
    // written as msg.grib2 of the work folder (a question the store knows
    // from another folder) and renamed
    std::ofstream(dir + "/msg.rules") << rules;
    const std::string out = dir + "/filter.out";
    if (ask_tool({"grib_filter", "-o", "msg.grib2", "msg.rules", "base.grib2"}, dir, out, {2}) != 0) {
      why = "grib_filter: " + slurp(out);
      return false;
    }
    std::error_code ec;
    fs::rename(dir + "/msg.grib2", file, ec);
    if (ec) {
      fs::copy_file(dir + "/msg.grib2", file, fs::copy_options::overwrite_existing, ec);
      if (ec) {
        why = "cannot write " + file + ": " + ec.message();
        return false;
      }
    }
    return true;
  }

  // The part of the grid a section reads: every step-th point (from the
  // first), columns c0..c1 and rows r0..r1 of the thinned grid (from 0).
  struct Window {
    int step = 1, c0 = 0, c1 = 0, r0 = 0, r1 = 0;
  };

  // The value at a place between the points of a window of a field given
  // by point (message order): u, v its column and row on the window from
  // 0; the Catmull-Rom cubic through the four rows of four points around
  // it (a point past the window's edge continues the line through the two
  // inside it).
  template <class F>
  double catmull_rom(const F& f, const Window& wn, double u, double v) const {
    const int nu = wn.c1 - wn.c0 + 1, nv = wn.r1 - wn.r0 + 1;
    const int u0 = std::clamp(static_cast<int>(std::floor(u)), 0, nu - 2),
              v0 = std::clamp(static_cast<int>(std::floor(v)), 0, nv - 2);
    const double t = u - u0, w = v - v0;
    auto at = [&](int a, int b) {
      return f(static_cast<std::size_t>((b + wn.r0) * wn.step * nx + (a + wn.c0) * wn.step));
    };
    auto cubic = [](double p0, double p1, double p2, double p3, double x) {
      return p1 + 0.5 * x * (p2 - p0 + x * (2 * p0 - 5 * p1 + 4 * p2 - p3 + x * (3 * (p1 - p2) + p3 - p0)));
    };
    auto row = [&](int b) {
      const double p1 = at(u0, b), p2 = at(u0 + 1, b);
      const double p0 = u0 > 0 ? at(u0 - 1, b) : 2 * p1 - p2, p3 = u0 + 2 < nu ? at(u0 + 2, b) : 2 * p2 - p1;
      return cubic(p0, p1, p2, p3, t);
    };
    const double r1 = row(v0), r2 = row(v0 + 1);
    const double r0 = v0 > 0 ? row(v0 - 1) : 2 * r1 - r2, r3 = v0 + 2 < nv ? row(v0 + 2) : 2 * r2 - r1;
    return cubic(r0, r1, r2, r3, w);
  }

  // A field's value (message order) at a point as a section reading a
  // window of the grid reads it: the point's place on the window is where
  // the coordinates eccodes gives, taken between the points as the values
  // are, are the point's (on a local plane, Newton's method); the field is
  // taken there the same way.  False off the window.
  bool interpolate(const std::vector<double>& f, const Window& wn, double la, double lo, double& out) const {
    const int nu = wn.c1 - wn.c0 + 1, nv = wn.r1 - wn.r0 + 1;
    if (nu < 2 || nv < 2 || wn.c0 < 0 || wn.r0 < 0 || wn.c1 * wn.step >= nx || wn.r1 * wn.step >= ny) return false;
    std::size_t best = 0;
    double bd = 1e300;
    for (std::size_t k = 0; k < lat.size(); ++k) {
      const double d = km(la, lo, lat[k], lon[k]);
      if (d < bd) bd = d, best = k;
    }
    double u = std::clamp(static_cast<double>(best % static_cast<std::size_t>(nx)) / wn.step - wn.c0, 0.0, nu - 1.0);
    double v = std::clamp(static_cast<double>(best / static_cast<std::size_t>(nx)) / wn.step - wn.r0, 0.0, nv - 1.0);
    const double c = std::cos(la * kRad);
    auto px = [&](std::size_t k) {
      const double d = lon[k] - lo;
      return (d - 360.0 * std::round(d / 360.0)) * c;
    };
    auto py = [&](std::size_t k) { return lat[k] - la; };
    constexpr double h = 1e-4;
    for (int it = 0; it < 40; ++it) {
      const double x = catmull_rom(px, wn, u, v), y = catmull_rom(py, wn, u, v);
      const double xa = (catmull_rom(px, wn, u + h, v) - x) / h, xb = (catmull_rom(px, wn, u, v + h) - x) / h;
      const double ya = (catmull_rom(py, wn, u + h, v) - y) / h, yb = (catmull_rom(py, wn, u, v + h) - y) / h;
      const double det = xa * yb - xb * ya;
      if (det == 0) return false;
      const double du = (x * yb - y * xb) / det, dv = (xa * y - ya * x) / det;
      u -= du;
      v -= dv;
      if (std::fabs(du) + std::fabs(dv) < 1e-10) break;
    }
    if (u < -1e-6 || v < -1e-6 || u > nu - 1 + 1e-6 || v > nv - 1 + 1e-6) return false;
    out = catmull_rom([&](std::size_t k) { return f[k]; }, wn, u, v);
    return true;
  }

  // eccodes' decode of message n of a file, message order.
  bool decode(const std::string& file, int n, std::vector<double>& v) {
    const std::string data = dir + "/decode.txt";
    if (ask_tool({"grib_get_data", "-F", "%.9g", "-w", "count=" + std::to_string(n), file}, "", data) != 0) return false;
    std::istringstream in(slurp(data));
    std::string head;
    std::getline(in, head);
    v.clear();
    double la = 0, lo = 0, x = 0;
    while (in >> la >> lo >> x) v.push_back(x);
    return static_cast<int>(v.size()) == nx * ny;
  }
};

// A program folder with a converted file: the GRIB2 file put in the download
// folder, NGRB2QDX32 run; the converter's output.
inline std::string convert_in(const zvtest::ProgDir& pd, const std::string& grib, const std::string& work) {
  fs::create_directories(pd.at("GRIB"));
  fs::copy_file(grib, pd.at("GRIB/" + fs::path(grib).filename().string()), fs::copy_options::overwrite_existing);
  const std::string out = work + "/conv.out";
  const int st = run_tool({converter()}, pd.path(), out);
  return "exit " + std::to_string(st) + ": " + slurp(out);
}

// Where along a section's row the bump's top lies, as a fraction of the
// section (a parabola through the largest value and its neighbours).
inline double peak_at(const std::vector<double>& row) {
  const std::size_t n = row.size();
  std::size_t m = n;
  for (std::size_t k = 0; k < n; ++k)
    if (row[k] < 1e30 && (m == n || row[k] > row[m])) m = k;
  if (m == n) return -1;  // no value
  double f = static_cast<double>(m);
  if (m > 0 && m + 1 < n && row[m - 1] < 1e30 && row[m + 1] < 1e30) {
    const double a = row[m - 1], b = row[m], c = row[m + 1];
    const double d = a - 2 * b + c;
    if (d < 0) f += 0.5 * (a - c) / d;
  }
  return f / static_cast<double>(n - 1);
}

}  // namespace zvtest::ec
