// The parcel analysis of one sounding on its three roads: the point display
// (SKEW, its analysis record), a field typed by name (the grid fetch and the
// installed stability parameters) and the Bufkit file (BUFK, read back as
// text).  Each sounding is written into every column of a data file with its
// surface fields; CAPE, CIN, the condensation, free-convection and
// equilibrium levels, the lifted index and the precipitable water are
// checked against an independent textbook analysis (support/
// parcel_reference.h) for the surface, mixed-layer and most-unstable
// parcels, without and with the virtual-temperature switch, and the three
// roads against each other.  Soundings: Weisman and Klemp (1982), a moist
// tropical column, a dry stable winter column with a surface inversion, and
// two observed soundings (Whenuapai, New Zealand, and Meiningen, Germany,
// from the real-file collection; skipped when it is absent).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/cfgset.h"
#include "common/cmdstate.h"
#include "common/gridhdr.h"
#include "common/hooks_data.h"
#include "common/hooks_diag.h"
#include "common/prclset.h"
#include "data/getlvl.h"
#include "diagnostics/install.h"
#include "sounding/bufkit.h"
#include "sounding/bufkit_file.h"
#include "sounding/skewt.h"
#include "sounding/sndfixture.h"
#include "support/moist_reference.h"
#include "support/pane.h"
#include "support/parcel_reference.h"
#include "support/storm_reference.h"
#include "support/weisman_klemp.h"
#include "thermo/convect.h"
#include "thermo/soundingparms.h"
#include "support/missing.h"

using namespace zv;
using zvtest::RefColumn;

namespace {

namespace fs = std::filesystem;

constexpr int kNx = 6, kNy = 5;
// The point: grid column 3, row 2 (0-based) of the latitude-longitude grid
// (1 degree from 30N 110W).
const char* const kPoint = "LAT32.00N LON107.00W";

// Dew point (Celsius) of mixing ratio w (kg/kg) at p hPa.
double dew_point_of(double w, double p) {
  const double e = w * p / (0.622 + w);
  double lo = -100, hi = 50;
  for (int k = 0; k < 80; ++k) {
    const double mid = 0.5 * (lo + hi);
    (zvtest::parcelref::es_hpa(mid) < e ? lo : hi) = mid;
  }
  return 0.5 * (lo + hi);
}

// Heights from the first row up, hypsometric with the virtual temperature.
void hypsometric(RefColumn& c) {
  using zvtest::parcelref::mixing;
  using zvtest::parcelref::virt;
  for (std::size_t i = 1; i < c.n(); ++i) {
    const double tv = 0.5 * (virt(c.t[i - 1] + 273.15, mixing(c.td[i - 1], c.p[i - 1])) +
                             virt(c.t[i] + 273.15, mixing(c.td[i], c.p[i])));
    c.z[i] = c.z[i - 1] + 287.04 / 9.80665 * tv * std::log(c.p[i - 1] / c.p[i]);
  }
}

void add_row(RefColumn& c, double p, double z, double t, double td) {
  c.p.push_back(p);
  c.z.push_back(z);
  c.t.push_back(t);
  c.td.push_back(std::min(td, t));
}

// Weisman-Klemp: the surface at z = 0 (1000 hPa) and the levels 975 to 125
// hPa at the heights where the analytic profile has their pressure.
RefColumn weisman_klemp_column() {
  const zvtest::WkParams w;
  RefColumn c;
  const zvtest::WkState s0 = zvtest::wk_state(w, 0.0);
  add_row(c, s0.p, 0.0, s0.t - 273.15, dew_point_of(s0.w, s0.p));
  for (int p = 975; p >= 125; p -= 25) {
    double lo = 0, hi = w.z_top;
    for (int k = 0; k < 60; ++k) {
      const double mid = 0.5 * (lo + hi);
      (zvtest::wk_state(w, mid).p > p ? lo : hi) = mid;
    }
    const double z = 0.5 * (lo + hi);
    const zvtest::WkState s = zvtest::wk_state(w, z);
    add_row(c, p, z, s.t - 273.15, dew_point_of(s.w, p));
  }
  return c;
}

// Temperature (Celsius) at p of the pseudo-adiabat through (t Celsius, pa).
double moist_adiabat(double t, double pa, double p) {
  double lo = -60, hi = 60;
  for (int k = 0; k < 50; ++k) {
    const double mid = 0.5 * (lo + hi);
    (zvtest::pseudo_adiabat(mid, pa) < t ? lo : hi) = mid;
  }
  return zvtest::pseudo_adiabat(0.5 * (lo + hi), p);
}

// Moist tropical: 1010 hPa 29/25 C, 23 C at 950 hPa and the pseudo-adiabat
// through it above (isothermal above 200 hPa), drying upward.
RefColumn tropical_column() {
  RefColumn c;
  add_row(c, 1010.0, 10.0, 29.0, 25.0);
  for (int p = 1000; p >= 100; p -= 25) {
    double t = 0, td = 0;
    if (p >= 950) {
      const double f = std::log(1010.0 / p) / std::log(1010.0 / 950.0);
      t = 29.0 + f * (23.0 - 29.0);
      td = 25.0 + f * (21.0 - 25.0);
    } else {
      t = moist_adiabat(23.0, 950.0, std::max(p, 200));
      td = t - (2.0 + 10.0 * (950.0 - p) / 800.0);
    }
    add_row(c, p, 0.0, t, td);
  }
  hypsometric(c);
  return c;
}

// Dry stable winter: -12/-15 C at 1005 hPa under an inversion to -2 C at
// 925 hPa, then cooling to -55 C at 250 hPa, isothermal above.
RefColumn winter_column() {
  RefColumn c;
  add_row(c, 1005.0, 300.0, -12.0, -15.0);
  const double inv[][3] = {{1000, -11.0, -15.5}, {975, -6.0, -16.0}, {950, -3.0, -17.0}, {925, -2.0, -18.0}};
  for (const auto& r : inv) add_row(c, r[0], 0.0, r[1], r[2]);
  for (int p = 900; p >= 100; p -= 25) {
    const double t = p >= 250 ? -2.0 + (-55.0 + 2.0) * std::log(925.0 / p) / std::log(925.0 / 250.0) : -55.0;
    add_row(c, p, 0.0, t, t - 12.0);
  }
  hypsometric(c);
  return c;
}

// An observed sounding of the real-file collection (PRES, TEMP, DWPT, DRCT,
// SPED, HGHT): the first complete row is the surface report; above it the
// rows at or below 1000 hPa up to 100 hPa with a temperature, one per whole
// hPa, dew points missing aloft taken 30 degrees below the temperature,
// heights missing rebuilt hypsometrically; below-ground rows are given
// back separately (levels the file holds under the terrain).
bool observed_column(const std::string& name, RefColumn& c, std::vector<std::array<double, 4>>& below,
                     std::vector<std::array<double, 3>>* winds = nullptr) {
  const char* ext = std::getenv("ZV_EXTDATA");
  const char* src = std::getenv("ZV_SOURCE_DIR");
  const std::string dir = ext ? ext : std::string(src ? src : ".") + "/../shared/extdata";
  std::ifstream in(dir + "/gempak/" + name);
  if (!in) return false;
  std::string line;
  std::getline(in, line);
  struct Row {
    double p, t, td, z;
  };
  std::vector<Row> rows;
  std::vector<std::array<double, 6>> all;
  while (std::getline(in, line)) {
    std::stringstream s(line);
    std::string cell;
    std::vector<double> v;
    while (std::getline(s, cell, ',')) v.push_back(std::stod(cell));
    if (v.size() < 6) continue;
    rows.push_back({v[0], v[1], v[2], v[5]});
    all.push_back({v[0], v[1], v[2], v[3], v[4], v[5]});
  }
  auto ok = [](double x) { return x > -9000.0; };
  // The reported winds (height m, u and v m/s), bottom up.
  if (winds)
    for (const auto& r : all)
      if (ok(r[3]) && ok(r[4]) && ok(r[5]) && (winds->empty() || r[5] > winds->back()[0])) {
        const double a = r[3] * M_PI / 180.0;
        winds->push_back({r[5], -r[4] * std::sin(a), -r[4] * std::cos(a)});
      }
  std::size_t k = 0;
  while (k < rows.size() && !(ok(rows[k].t) && ok(rows[k].td) && ok(rows[k].z))) {
    if (ok(rows[k].z)) below.push_back({rows[k].p, rows[k].z, 0, 0});
    ++k;
  }
  if (k == rows.size()) return false;
  add_row(c, rows[k].p, rows[k].z, rows[k].t, rows[k].td);
  std::vector<bool> zknown{true};
  for (++k; k < rows.size(); ++k) {
    const Row& r = rows[k];
    if (!ok(r.t) || r.p > 1000.0 || r.p < 100.0 || !(std::trunc(r.p) < std::trunc(c.p.back()))) continue;
    // On whole hPa, as the levels of a data file are.
    add_row(c, std::trunc(r.p), ok(r.z) ? r.z : 0.0, r.t, ok(r.td) ? r.td : r.t - 30.0);
    zknown.push_back(ok(r.z));
  }
  for (std::size_t i = 1; i < c.n(); ++i)
    if (!zknown[i]) {
      RefColumn two;
      add_row(two, c.p[i - 1], c.z[i - 1], c.t[i - 1], c.td[i - 1]);
      add_row(two, c.p[i], 0.0, c.t[i], c.td[i]);
      hypsometric(two);
      c.z[i] = two.z[1];
    }
  // A data file of the test holds about 60 levels: every other row above
  // 400 hPa goes while there are more.
  while (c.n() > 60) {
    RefColumn t;
    bool skip = false;
    for (std::size_t i = 0; i < c.n(); ++i) {
      if (c.p[i] < 400.0 && i + 1 < c.n()) {
        skip = !skip;
        if (skip) continue;
      }
      add_row(t, c.p[i], c.z[i], c.t[i], c.td[i]);
    }
    c = t;
  }
  return true;
}

// The sounding written into every column of a data file: the surface
// fields at " SFC" (pressure, terrain height, temperature, dew point, wind,
// sea-level pressure) and the rows above it on their whole-hPa levels, for
// the hours 0, 3 and 6 (the Bufkit command needs three); `below` adds levels
// under the terrain with a warm, moist air that must stay out.
struct RoadFile {
  sndtest::SoundingFile f{sndtest::Options{.levels = {}, .surface_height = false}};
  std::vector<std::string> codes;

  // `wind` gives the wind (m/s) at a row's height above the first row;
  // without it every level has 5 m/s from the west-south-west.
  RoadFile(const RefColumn& c, const std::vector<std::array<double, 4>>& below,
           const zvtest::WindProfile& wind = nullptr) {
    f.nx = f.fx.nx = kNx;
    f.ny = f.fx.ny = kNy;
    auto& l = f.fx.layout;
    l.ixe = kNx;
    l.jye = kNy;
    l.gds = qdxw::gds_latlon(kNx, kNy, 30000, 250000, 1000, 3);
    const std::size_t np = static_cast<std::size_t>(kNx * kNy);
    auto plane = [&](double v) { return std::vector<float>(np, static_cast<float>(v)); };
    auto& fields = f.fx.fields;
    fields.clear();
    std::vector<float> la(np), lo(np);
    for (int j = 0; j < kNy; ++j)
      for (int i = 0; i < kNx; ++i) {
        la[static_cast<std::size_t>(j * kNx + i)] = static_cast<float>(30 + j);
        lo[static_cast<std::size_t>(j * kNx + i)] = static_cast<float>(-110 + i);
      }
    fields.push_back({"ALAT", " SFC", 0, la});
    fields.push_back({"ALON", " SFC", 0, lo});
    codes.push_back(" SFC");
    for (int h : {0, 3, 6}) {
      auto level = [&](const std::string& code, double p, double z, double t, double td) {
        fields.push_back({"PRES", code, h, plane(p)});
        fields.push_back({"HGHT", code, h, plane(z)});
        fields.push_back({"TEMP", code, h, plane(t + 273.16)});
        fields.push_back({"DWPT", code, h, plane(td + 273.16)});
        const zvtest::Vec2 w = wind ? wind(std::max(z - c.z[0], 0.0)) : zvtest::Vec2{5.0, 2.0};
        fields.push_back({"UGRD", code, h, plane(w.u)});
        fields.push_back({"VGRD", code, h, plane(w.v)});
      };
      level(" SFC", c.p[0], c.z[0], c.t[0], c.td[0]);
      fields.push_back({"PMSL", " SFC", h, plane(1013.0)});
      for (std::size_t i = 1; i < c.n(); ++i) {
        char code[8];
        std::snprintf(code, sizeof code, "%4d", static_cast<int>(c.p[i]));
        level(code, c.p[i], c.z[i], c.t[i], c.td[i]);
        if (h == 0) codes.push_back(code);
      }
      for (const auto& b : below) {
        char code[8];
        std::snprintf(code, sizeof code, "%4d", static_cast<int>(b[0]));
        level(code, b[0], b[1], c.t[0] + 15.0, c.t[0] + 14.0);
        if (h == 0) codes.push_back(code);
      }
    }
  }

  ~RoadFile() {
    g_data_hooks.reset();
    g_diag_hooks.reset();
  }
  RoadFile(const RoadFile&) = delete;
  RoadFile& operator=(const RoadFile&) = delete;

  int open() {
    const std::string err = f.fx.write();
    EXPECT_EQ(err, "");
    const int st = f.open();
    if (st != 0) return st;
    diagnostics_install_hooks();
    f.level_list(codes);
    std::ofstream o(resolve("CURRTIM.DSP"), std::ios::binary | std::ios::trunc);
    for (const char* h : {"   0", "   3", "   6"}) o.write(h, 4);
    o.close();
    fs::create_directories(f.fx.dir.at("BUFKIT"));
    PRTCFG.BUFDIR = "BUFKIT\\";
    GRIDHDR.FHR = 0;
    GRIDHDR.LEVEL = " 500";
    return 0;
  }
};

// What one road reports (missing: NAN).
struct Answer {
  double t0 = NAN, td0 = NAN;  // the parcel's start
  double cape = NAN, cin = NAN, plcl = NAN, plfc = NAN, pel = NAN, li = NAN, pw = NAN;  // pw in mm
};

// The "no positive area" markers read as what they stand for.
double energy(double cape) { return cape == -1.0 ? 0.0 : cape; }
double inhibition(double cin) { return cin == 1.0 ? 0.0 : cin; }
double level(double p) { return std::fabs(p) > 1.0e30 || p == -9999.0 ? NAN : p; }

Answer point_road(const std::string& word) {
  SkewRecord rec;
  std::string msg;
  EXPECT_EQ(skewt(sndtest::slots(std::string("SKEW ") + kPoint + " " + word), 1, msg, &rec), 0) << msg;
  Answer a;
  a.t0 = rec.an.conv[ConvectResults::TLPL];
  a.td0 = rec.an.conv[ConvectResults::DLPL];
  a.cape = energy(rec.an.conv[ConvectResults::CAPE]);
  a.cin = inhibition(rec.an.conv[ConvectResults::CIN]);
  a.plcl = level(rec.an.conv[ConvectResults::PLCL]);
  a.plfc = level(rec.an.conv[ConvectResults::PLFC]);
  a.pel = level(rec.an.conv[ConvectResults::PEQL]);
  a.li = rec.an.parms[SoundingParms::LIFT];
  a.pw = rec.an.parms[SoundingParms::PWAT] * 10.0;
  return a;
}

// A field typed by name at the point.
double field(const char* name) {
  std::vector<float> g(static_cast<std::size_t>(kNx * kNy) * 40, 0.0f);
  Chars<10> n(name);
  int nx = kNx, ny = kNy, st = 0;
  GRDGET(n, g.data(), nx, ny, st);
  EXPECT_EQ(st, 0) << name;
  return g[static_cast<std::size_t>(2 * kNx + 3)];
}

// The fields typed on a line with the parcel word.
Answer grid_road(const std::string& word) {
  CMDARG = Chars<LEN_CMDLINE>(sndtest::slots("CPOS " + word));
  Answer a;
  a.cape = energy(field("CPOS"));
  a.cin = inhibition(field("CNEG"));
  a.plcl = level(field("PLCL"));
  a.plfc = level(field("PLFC"));
  a.pel = level(field("PEQL"));
  a.li = field("LFTDX500");
  a.pw = field("PWATER") * 10.0;
  return a;
}

double bufkit_index(const std::string& text, const std::string& name) {
  const std::size_t at = text.find(name + " = ");
  if (at == std::string::npos) return NAN;
  return std::stod(text.substr(at + name.size() + 3, 12));
}

// The Bufkit file of the point written with the parcel word, as text.
std::string bufkit_text(const std::string& word) {
  std::string msg;
  BufkitRecord rec;
  EXPECT_EQ(bufkit(sndtest::slots(std::string("BUFK ") + kPoint + " " + word), msg, &rec), 0) << msg;
  std::ifstream in(rec.path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The first row of the Bufkit surface table: its 31 values after the
// station number and the time (empty when the table cannot be read).
std::vector<double> bufkit_surface_row(const std::string& text) {
  const std::size_t at = text.find("STN YYMMDD/HHMM");
  if (at == std::string::npos) return {};
  std::stringstream s(text.substr(at));
  std::vector<std::string> words;
  for (std::string w; s >> w;) words.push_back(w);
  if (words.size() < 33 + 33) return {};
  std::vector<double> v;
  for (std::size_t k = 33 + 2; k < 33 + 33; ++k) v.push_back(std::stod(words[k]));
  return v;
}

// The level rows (PRES TMPC TMWC DWPC THTE DRCT SKNT OMEG CFRL HGHT) of the
// file's first hour.
std::vector<std::array<double, 10>> bufkit_levels(const std::string& text) {
  std::vector<std::array<double, 10>> rows;
  const std::size_t at = text.find("CFRL HGHT");
  if (at == std::string::npos) return rows;
  std::stringstream s(text.substr(at + 9));
  std::vector<double> v;
  for (std::string w; s >> w && w != "STID" && w != "STN";) v.push_back(std::stod(w));
  for (std::size_t k = 0; k + 10 <= v.size(); k += 10) {
    std::array<double, 10> r{};
    std::copy(v.begin() + static_cast<std::ptrdiff_t>(k), v.begin() + static_cast<std::ptrdiff_t>(k + 10), r.begin());
    rows.push_back(r);
  }
  return rows;
}

Answer bufkit_road(const std::string& word) {
  const std::string text = bufkit_text(word);
  Answer a;
  a.cape = bufkit_index(text, "CAPE");
  a.cin = bufkit_index(text, "CINS");
  a.plcl = level(bufkit_index(text, "LCLP"));
  a.plfc = level(bufkit_index(text, "LFCT"));
  a.pel = level(bufkit_index(text, "EQLV"));
  a.li = bufkit_index(text, "LIFT");
  a.pw = bufkit_index(text, "PWAT");
  return a;
}

// The checks of one road against the reference.
void against_reference(const Answer& a, const zvtest::RefResult& r, const std::string& what) {
  SCOPED_TRACE(what);
  EXPECT_NEAR(a.cape, r.cape, std::max(0.05 * r.cape, 10.0));
  EXPECT_NEAR(a.cin, r.cin, std::max(0.05 * std::fabs(r.cin), 10.0));
  EXPECT_NEAR(a.plcl, r.plcl, 5.0);
  if (r.free && r.cape > 10.0) {
    EXPECT_NEAR(a.plfc, r.plfc, 5.0);
  }
  // The equilibrium level: the top of the highest buoyant stretch above the
  // LFC.  A parcel with less than 1 J/kg of positive area has "no positive
  // area" (CAPE -1 on the roads), and its level is not compared.
  if (r.free && r.cape >= 1.0) {
    EXPECT_NEAR(a.pel, r.pel, 5.0);
  }
  EXPECT_NEAR(a.li, r.li, 0.5);
  EXPECT_NEAR(a.pw, r.pw, 0.02 * r.pw);
}

// Two roads within 1 % of each other (energies within 1 J/kg near zero).
void alike(const Answer& a, const Answer& b, const std::string& what) {
  SCOPED_TRACE(what);
  EXPECT_NEAR(a.cape, b.cape, std::max(0.01 * std::fabs(b.cape), 1.0));
  EXPECT_NEAR(a.cin, b.cin, std::max(0.01 * std::fabs(b.cin), 1.0));
  for (auto m : {&Answer::plcl, &Answer::plfc, &Answer::pel, &Answer::pw}) {
    if (!std::isnan(b.*m)) {
      EXPECT_NEAR(a.*m, b.*m, 0.01 * std::fabs(b.*m));
    }
  }
  EXPECT_NEAR(a.li, b.li, 0.05);
}

void three_roads(const std::string& name, const RefColumn& c, const std::vector<std::array<double, 4>>& below = {}) {
  RoadFile file(c, below);
  zvtest::white_pane(1100, 640, "diagram");
  ASSERT_EQ(file.open(), 0) << file.f.log();
  struct Choice {
    const char* word;
    int option;
    zvtest::RefParcelStart start;
  } choices[] = {{"SBSI", 1, zvtest::ref_surface_parcel(c)},
                 {"MLSI", 2, zvtest::ref_mixed_layer_parcel(c)},
                 {"MUSI", 0, zvtest::ref_most_unstable_parcel(c)}};
  const bool vtmp = VTMP;
  for (bool virt : {false, true}) {
    VTMP = virt;
    for (const Choice& ch : choices) {
      const std::string what = name + " " + ch.word + (virt ? " VTMP" : "");
      const zvtest::RefResult ref = zvtest::ref_parcel(c, ch.start, virt);
      const Answer point = point_road(ch.word);
      const Answer grid = grid_road(ch.word);
      EXPECT_EQ(OPTION, ch.option) << what;
      const Answer buf = bufkit_road(ch.word);
      EXPECT_EQ(OPTION, ch.option) << what;
      EXPECT_NEAR(point.t0, ch.start.t, 0.2) << what;
      EXPECT_NEAR(point.td0, ch.start.td, 0.2) << what;
      against_reference(point, ref, what + " point");
      against_reference(grid, ref, what + " grid");
      alike(grid, point, what + " grid/point");
      against_reference(buf, ref, what + " bufkit");
      alike(buf, point, what + " bufkit/point");
    }
  }
  VTMP = vtmp;
}

}  // namespace

// Air density (any unit) at h metres above the first row of the column:
// ln p and the temperatures linear in height between its rows.
zvtest::DensityProfile column_density(const RefColumn& c) {
  return [c](double h) {
    using zvtest::parcelref::mixing;
    using zvtest::parcelref::virt;
    const double z = c.z[0] + h;
    std::size_t i = 0;
    while (i + 2 < c.n() && c.z[i + 1] < z) ++i;
    const double f = (z - c.z[i]) / (c.z[i + 1] - c.z[i]);
    const double p = std::exp(std::log(c.p[i]) + f * (std::log(c.p[i + 1]) - std::log(c.p[i])));
    const double t = c.t[i] + f * (c.t[i + 1] - c.t[i]), td = c.td[i] + f * (c.td[i + 1] - c.td[i]);
    return p / virt(t + 273.15, mixing(td, p));
  };
}

// The wind at h metres above the ground, linear in height between the
// given (height above the ground, u, v) rows.
zvtest::Vec2 linear_wind(const std::vector<std::array<double, 3>>& rows, double h) {
  if (rows.empty()) return {};
  if (h <= rows.front()[0]) return {rows.front()[1], rows.front()[2]};
  for (std::size_t i = 1; i < rows.size(); ++i)
    if (h <= rows[i][0]) {
      const double f = (h - rows[i - 1][0]) / (rows[i][0] - rows[i - 1][0]);
      return {rows[i - 1][1] + f * (rows[i][1] - rows[i - 1][1]), rows[i - 1][2] + f * (rows[i][2] - rows[i - 1][2])};
    }
  return {rows.back()[1], rows.back()[2]};
}

// The storm motion, helicity and bulk Richardson number of the Bufkit file
// (surface table USTM, VSTM and HLCY of the last hour, the index BRCH)
// against the published definitions worked on the wind profile as written
// into the file (reference: the Bunkers et al. 2000 right mover from the
// 0-6 km mean over height and the 0-6 km bulk wind difference, 0-3 km
// helicity on 10 m steps, the BRN shear of density-weighted means), and
// the same values of the point display's analysis.  `reference_wind` is
// the wind the reference integrates, `written` the one the file holds.
void bufkit_winds(const std::string& name, const RefColumn& c, const std::vector<std::array<double, 4>>& below,
                  const zvtest::WindProfile& written, const zvtest::WindProfile& reference_wind) {
  SCOPED_TRACE(name);
  RoadFile file(c, below, written);
  zvtest::white_pane(1100, 640, "diagram");
  ASSERT_EQ(file.open(), 0) << file.f.log();
  const bool vtmp = VTMP;
  VTMP = false;
  SkewRecord rec;
  std::string msg;
  ASSERT_EQ(skewt(sndtest::slots(std::string("SKEW ") + kPoint), 1, msg, &rec), 0) << msg;
  const std::string text = bufkit_text("");
  VTMP = vtmp;
  const std::vector<double> row = bufkit_surface_row(text);
  ASSERT_EQ(row.size(), 31u) << text;

  const zvtest::Vec2 rm = zvtest::bunkers_motion(reference_wind, true, true);
  const double h3 = zvtest::helicity(reference_wind, 3000.0, rm);
  const double shear = zvtest::brn_shear(reference_wind, column_density(c));
  const double cape = bufkit_index(text, "CAPE");
  const double brn = zvtest::brn(cape, shear);
  ASSERT_GT(rm.speed(), 1.0);
  // The module's mean wind samples the 0-6 km layer every 300 m; on the
  // light, turning winds of the observed ascent it is 0.2 m/s from the
  // 10 m reference mean.
  EXPECT_LT(std::hypot(row[SF_USTM] - rm.u, row[SF_VSTM] - rm.v), std::max(0.05 * rm.speed(), 0.25))
      << row[SF_USTM] << " " << row[SF_VSTM] << " against " << rm.u << " " << rm.v;
  EXPECT_NEAR(row[SF_HLCY], h3, 0.05 * std::fabs(h3));
  EXPECT_NEAR(bufkit_index(text, "BRCH"), brn, std::max(0.05 * brn, 0.01)) << "CAPE " << cape << " shear " << shear;
  // Every level's temperature and dew point as written (the surface row
  // and the levels above it).
  const std::vector<std::array<double, 10>> levels = bufkit_levels(text);
  ASSERT_GE(levels.size(), 10u);
  for (const auto& l : levels) {
    std::size_t i = 0;
    while (i < c.n() && std::fabs(c.p[i] - l[0]) > 0.006) ++i;
    ASSERT_LT(i, c.n()) << l[0];
    EXPECT_NEAR(l[1], c.t[i], 0.011) << l[0];
    EXPECT_NEAR(l[3], c.td[i], 0.011) << l[0];
  }
  // The sea-level pressure as stored, apart from the surface pressure.
  EXPECT_NEAR(row[SF_PMSL], 1013.0, 0.006);
  EXPECT_NEAR(row[SF_PRES], c.p[0], 0.006);

  // The point display's box: the same motion and helicity, its bulk
  // Richardson number for its own parcel within 5 % of the reference.
  const float d = rec.an.parms[SoundingParms::RMDIR], sp = rec.an.parms[SoundingParms::RMSPD];
  const double bu = -sp * std::sin(d * M_PI / 180.0), bv = -sp * std::cos(d * M_PI / 180.0);
  EXPECT_LT(std::hypot(bu - row[SF_USTM], bv - row[SF_VSTM]), 0.01 * rm.speed() + 0.01);
  EXPECT_NEAR(rec.an.parms[SoundingParms::SRH_RM], row[SF_HLCY], 0.01 * std::fabs(h3) + 0.01);
  const double box_brn = zvtest::brn(energy(rec.an.conv[ConvectResults::CAPE]), shear);
  EXPECT_NEAR(rec.an.parms[SoundingParms::BRN], box_brn, std::max(0.05 * box_brn, 0.01));
}

TEST(ParcelRoads, BufkitWindParametersAsPublished) {
  // Weisman-Klemp under the quarter-circle hodograph: radius 10 m/s over
  // the lowest 3 km (calm to 10 m/s from the south-west), then straight
  // towards the east to 30 m/s at 9 km.
  const zvtest::WindProfile quarter = [](double h) {
    const double a = M_PI / 2 * std::clamp(h, 0.0, 3000.0) / 3000.0;
    zvtest::Vec2 w{10.0 - 10.0 * std::cos(a), 10.0 * std::sin(a)};
    if (h > 3000.0) w.u += 20.0 * (std::min(h, 9000.0) - 3000.0) / 6000.0;
    return w;
  };
  bufkit_winds("Weisman-Klemp", weisman_klemp_column(), {}, quarter, quarter);
  // An observed sounding with its reported winds (the Meiningen ascent):
  // the file holds the winds at the kept rows, the reference takes them
  // linear in height between those rows.
  RefColumn c;
  std::vector<std::array<double, 4>> below;
  std::vector<std::array<double, 3>> reported;
  if (!observed_column("dl10548_sigw_pres_unmrg_man_bgl.csv", c, below, &reported)) {
    ZV_SKIP_MISSING() << "the real-file collection is not there";
  }
  for (auto& r : reported) r[0] -= c.z[0];
  const zvtest::WindProfile observed = [reported](double h) { return linear_wind(reported, h); };
  std::vector<std::array<double, 3>> kept;
  for (std::size_t i = 0; i < c.n(); ++i) {
    const zvtest::Vec2 w = observed(c.z[i] - c.z[0]);
    kept.push_back({c.z[i] - c.z[0], w.u, w.v});
  }
  const zvtest::WindProfile as_written = [kept](double h) { return linear_wind(kept, h); };
  bufkit_winds("Meiningen", c, below, observed, as_written);
}

TEST(ParcelRoads, WeismanKlemp) { three_roads("Weisman-Klemp", weisman_klemp_column()); }

TEST(ParcelRoads, MoistTropical) { three_roads("tropical", tropical_column()); }

TEST(ParcelRoads, DryWinterInversion) { three_roads("winter", winter_column()); }

TEST(ParcelRoads, ObservedSoundings) {
  int done = 0;
  for (const char* n : {"nzwp_no_ttcc.csv", "dl10548_sigw_pres_unmrg_man_bgl.csv"}) {
    RefColumn c;
    std::vector<std::array<double, 4>> below;
    if (!observed_column(n, c, below)) continue;
    three_roads(n, c, below);
    ++done;
  }
  if (done == 0) ZV_SKIP_MISSING() << "the real-file collection is not there";
}
