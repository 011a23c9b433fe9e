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
#include "common/dspopts.h"
#include "common/gridhdr.h"
#include "common/hooks_data.h"
#include "common/hooks_diag.h"
#include "common/prclset.h"
#include "data/getlvl.h"
#include "diagnostics/install.h"
#include "diagnostics/shear.h"
#include "sounding/bufkit.h"
#include "sounding/bufkit_file.h"
#include "sounding/column.h"
#include "sounding/hodocmd.h"
#include "sounding/hodograph.h"
#include "sounding/skewt.h"
#include "sounding/sndfixture.h"
#include "support/moist_reference.h"
#include "support/child.h"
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
  // The columns by their names: some files have TMPC and DWPC for TEMP and
  // DWPT, or the speed before the direction.
  std::array<int, 6> col{-1, -1, -1, -1, -1, -1};
  {
    std::stringstream h(line);
    std::string name;
    for (int k = 0; std::getline(h, name, ','); ++k) {
      if (!name.empty() && name.back() == '\r') name.pop_back();
      int at = -1;
      if (name == "PRES") at = 0;
      if (name == "TEMP" || name == "TMPC") at = 1;
      if (name == "DWPT" || name == "DWPC") at = 2;
      if (name == "DRCT") at = 3;
      if (name == "SPED") at = 4;
      if (name == "HGHT") at = 5;
      if (at >= 0) col[static_cast<std::size_t>(at)] = k;
    }
  }
  if (std::find(col.begin(), col.end(), -1) != col.end()) return false;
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
    std::array<double, 6> r{};
    bool whole = true;
    for (std::size_t k = 0; k < 6; ++k) {
      const auto at = static_cast<std::size_t>(col[k]);
      if (at >= v.size()) whole = false;
      else r[k] = v[at];
    }
    if (!whole) continue;
    rows.push_back({r[0], r[1], r[2], r[5]});
    all.push_back(r);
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
  // With `hourly`, hour h (0, 3, 6) has its winds h / 3 times stronger
  // (1, 2, 3 times the profile) and its surface dew point h / 3 K lower, so
  // its storm motion, helicity and cloud base differ from the other hours'.
  RoadFile(const RefColumn& c, const std::vector<std::array<double, 4>>& below,
           const zvtest::WindProfile& wind = nullptr, bool hourly = false) {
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
        fields.push_back({"TEMP", code, h, plane(t + 273.15)});
        fields.push_back({"DWPT", code, h, plane(td + 273.15)});
        const zvtest::Vec2 w = wind ? wind(std::max(z - c.z[0], 0.0)) : zvtest::Vec2{5.0, 2.0};
        const double scale = hourly ? 1.0 + h / 3.0 : 1.0;
        fields.push_back({"UGRD", code, h, plane(scale * w.u)});
        fields.push_back({"VGRD", code, h, plane(scale * w.v)});
      };
      level(" SFC", c.p[0], c.z[0], c.t[0], c.td[0] - (hourly ? h / 3.0 : 0.0));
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

// with_mu false leaves the most-unstable parcel out (for a column whose
// rows tie for the highest equivalent potential temperature).
void three_roads(const std::string& name, const RefColumn& c, const std::vector<std::array<double, 4>>& below = {},
                 bool with_mu = true) {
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
      if (!with_mu && ch.option == 0) continue;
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
// 0-6 km mean over height and the shear from the 0-500 m to the 5500-6000 m
// mean, 0-3 km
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

  const zvtest::Vec2 rm = zvtest::bunkers_motion(reference_wind, true);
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

namespace {

// The quarter-circle hodograph of Weisman and Klemp: radius 10 m/s over the
// lowest 3 km (calm to 10 m/s from the south-west), then straight towards
// the east to 30 m/s at 9 km.
zvtest::Vec2 quarter_circle(double h) {
  const double a = M_PI / 2 * std::clamp(h, 0.0, 3000.0) / 3000.0;
  zvtest::Vec2 w{10.0 - 10.0 * std::cos(a), 10.0 * std::sin(a)};
  if (h > 3000.0) w.u += 20.0 * (std::min(h, 9000.0) - 3000.0) / 6000.0;
  return w;
}

}  // namespace

TEST(ParcelRoads, BufkitWindParametersAsPublished) {
  // Weisman-Klemp under the quarter-circle hodograph.
  const zvtest::WindProfile quarter = quarter_circle;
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

namespace {

// What one road reports of the wind family (missing: NAN).
struct WindAnswer {
  double ru = NAN, rv = NAN, lu = NAN, lv = NAN;  // storm motions (m/s)
  double h1 = NAN, h3 = NAN;                      // right mover's 0-1 and 0-3 km helicity
  double stp = NAN, ehi = NAN, scp = NAN;
  double hlcl = NAN;  // the surface parcel's LCL above the ground (m)
  double cape = NAN;  // the surface parcel's CAPE (J/kg), the composites' energy
};

// Components (towards east and north) of a direction and speed.
void components(double dir, double spd, double& u, double& v) {
  u = -spd * std::sin(dir * M_PI / 180.0);
  v = -spd * std::cos(dir * M_PI / 180.0);
}

WindAnswer box_winds() {
  SkewRecord rec;
  std::string msg;
  EXPECT_EQ(skewt(sndtest::slots(std::string("SKEW ") + kPoint + " SBSI"), 1, msg, &rec), 0) << msg;
  const auto& r = rec.an.parms;
  WindAnswer a;
  components(r[SoundingParms::RMDIR], r[SoundingParms::RMSPD], a.ru, a.rv);
  components(r[SoundingParms::LMDIR], r[SoundingParms::LMSPD], a.lu, a.lv);
  a.h1 = r[SoundingParms::HOL_RM];
  a.h3 = r[SoundingParms::SRH_RM];
  a.stp = r[SoundingParms::STP];
  a.ehi = r[SoundingParms::EHI];
  a.scp = r[SoundingParms::SCP];
  a.hlcl = rec.an.conv[ConvectResults::HLCL];
  a.cape = energy(rec.an.conv[ConvectResults::CAPE]);
  return a;
}

// A wind-profile word on the grid at the point, as the executor asks for
// it (the layer of the line in SHRLYR).
double shear_field(const char* name) {
  std::vector<float> g(static_cast<std::size_t>(kNx * kNy), 0.0f);
  Chars<10> n(name);
  EXPECT_EQ(GETSHEAR(n, g.data(), 1, Name4(" SFC"), Name4(" 500"), kNx, kNy), 0) << name;
  return g[static_cast<std::size_t>(2 * kNx + 3)];
}

// The grid words, the helicity over the "01KM" and "03KM" layers.
WindAnswer grid_winds() {
  CMDARG = Chars<LEN_CMDLINE>(sndtest::slots("STP SBSI"));
  const ShrLyrBlock saved = SHRLYR;
  WindAnswer a;
  SHRLYR.MODE = 0;
  a.ru = shear_field("RMSU");
  a.rv = shear_field("RMSV");
  a.lu = shear_field("LMSU");
  a.lv = shear_field("LMSV");
  for (int top : {1000, 3000}) {
    SHRLYR.MODE = 1;
    SHRLYR.IBOT = 0;
    SHRLYR.ITOP = top;
    (top == 1000 ? a.h1 : a.h3) = shear_field("SHER");
  }
  SHRLYR = saved;
  a.stp = field("STP");
  a.ehi = field("EHINDX");
  a.scp = field("SCP");
  a.hlcl = field("HLCL");
  a.cape = energy(field("CPOS"));
  return a;
}

WindAnswer bufkit_winds_answer() {
  const std::string text = bufkit_text("SBSI");
  const std::vector<double> row = bufkit_surface_row(text);
  WindAnswer a;
  a.cape = bufkit_index(text, "CAPE");
  EXPECT_EQ(row.size(), 31u);
  if (row.size() != 31u) return a;
  a.ru = row[SF_USTM];
  a.rv = row[SF_VSTM];
  a.h3 = row[SF_HLCY];
  return a;
}

// The program run in automatic mode on the data file with one macro of
// the given lines, as a user types them (standard error into errfile); the
// exit status.
int run_lines(const std::string& folder, const std::vector<std::string>& lines, const std::string& errfile) {
  std::string macro = "EMAC\n";
  for (const std::string& l : lines) macro += l + "\n";
  std::ofstream(folder + "/MACROS/WINDS.CMD", std::ios::binary) << macro;
  std::error_code ec;
  fs::remove(folder + "/GRIDS.OUT", ec);
  // The file where the program looks for data files: the processed-data
  // folder MODEL with the inventories in its own MODEL folder.
  fs::copy_file(folder + "/26121200.SND", folder + "/MODEL/26121200.SND", fs::copy_options::overwrite_existing, ec);
  fs::create_directories(folder + "/MODEL/MODEL", ec);
  fs::copy(folder + "/MODEL/2026-12-12-00", folder + "/MODEL/MODEL/2026-12-12-00",
           fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
  std::string why;
  const int st = zvtest::run_program_headless(folder, {"26121200.SND", "WINDS."}, 120, why, errfile);
  EXPECT_GE(st, 0) << why;
  return st;
}

// The same run; each dumped grid (GRIDS.OUT) read at the point, in the
// order of the lines.
std::vector<double> dump_at_point(const std::string& folder, const std::vector<std::string>& lines) {
  run_lines(folder, lines, "");
  std::ifstream in(folder + "/GRIDS.OUT", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  const std::string t = text.str();
  std::vector<double> at;
  const std::string key = " NX,NY,PARAM,LV1,LV2,HR1,HR2=";
  for (std::size_t p = t.find(key); p != std::string::npos; p = t.find(key, p + 1)) {
    const std::size_t q = t.find('\n', p);
    if (q == std::string::npos) break;
    std::stringstream body(t.substr(q + 1));
    double x = NAN;
    for (int k = 0; k <= 2 * kNx + 3 && body >> x;) ++k;
    at.push_back(x);
  }
  if (at.size() != lines.size()) {
    std::ifstream lg(folder + "/ZORVANTIX.LOG", std::ios::binary);
    std::stringstream log;
    log << lg.rdbuf();
    const std::string l = log.str();
    ADD_FAILURE() << "dumps: " << at.size() << "\n" << l.substr(l.size() > 3000 ? l.size() - 3000 : 0);
    at.resize(lines.size(), NAN);
  }
  return at;
}

// The wind words dumped; the composites with the surface parcel, which the
// grid takes unless a line names another.
WindAnswer dump_winds(const std::string& folder) {
  const std::vector<double> at =
      dump_at_point(folder, {"DUMP RMSU", "DUMP RMSV", "DUMP LMSU", "DUMP LMSV", "DUMP SHER 01KM", "DUMP SHER 03KM",
                             "DUMP STP", "DUMP EHINDX", "DUMP SCP", "DUMP HLCL", "DUMP CPOS"});
  WindAnswer a;
  a.ru = at[0];
  a.rv = at[1];
  a.lu = at[2];
  a.lv = at[3];
  a.h1 = at[4];
  a.h3 = at[5];
  a.stp = at[6];
  a.ehi = at[7];
  a.scp = at[8];
  a.hlcl = at[9];
  a.cape = energy(at[10]);
  return a;
}

// Height (m above the first row) of pressure p in the column, ln p linear.
double height_of(const RefColumn& c, double p) {
  for (std::size_t i = 1; i < c.n(); ++i)
    if (c.p[i] <= p) {
      const double f = std::log(c.p[i - 1] / p) / std::log(c.p[i - 1] / c.p[i]);
      return c.z[i - 1] + f * (c.z[i] - c.z[i - 1]) - c.z[0];
    }
  return NAN;
}

// The references of Bunkers et al. (2000), Davies-Jones et al. (1990) and
// Thompson et al. (2003) on the column and the wind as written.
WindAnswer reference_winds(const RefColumn& c, const zvtest::WindProfile& wind) {
  WindAnswer a;
  const zvtest::Vec2 rm = zvtest::bunkers_motion(wind, true), lm = zvtest::bunkers_motion(wind, false);
  a.ru = rm.u;
  a.rv = rm.v;
  a.lu = lm.u;
  a.lv = lm.v;
  a.h1 = zvtest::helicity(wind, 1000.0, rm);
  a.h3 = zvtest::helicity(wind, 3000.0, rm);
  const zvtest::RefResult sb = zvtest::ref_parcel(c, zvtest::ref_surface_parcel(c), false);
  const zvtest::RefResult mu = zvtest::ref_parcel(c, zvtest::ref_most_unstable_parcel(c), false);
  const double shear6 = std::hypot(wind(6000).u - wind(0).u, wind(6000).v - wind(0).v);
  a.hlcl = height_of(c, sb.plcl);
  a.cape = sb.cape;
  a.stp = zvtest::stp_fixed(sb.cape, a.hlcl, a.h1, shear6);
  a.ehi = zvtest::ehi(sb.cape, a.h3);
  a.scp = zvtest::scp(mu.cape, a.h3, zvtest::brn_shear(wind, column_density(c)));
  return a;
}

// The wind as the file holds it: the profile at the rows' heights above the
// first row, linear in height between them.
zvtest::WindProfile as_written(const RefColumn& c, const zvtest::WindProfile& wind) {
  std::vector<std::array<double, 3>> rows;
  for (std::size_t i = 0; i < c.n(); ++i) {
    const zvtest::Vec2 w = wind(c.z[i] - c.z[0]);
    rows.push_back({c.z[i] - c.z[0], w.u, w.v});
  }
  return [rows](double h) { return linear_wind(rows, h); };
}

void near_rel(double got, double want, double rel, double floor, const std::string& what) {
  EXPECT_NEAR(got, want, std::max(rel * std::fabs(want), floor)) << what;
}

// Every road of one sounding against the reference and against each
// other; the answers by road are printed as one table and given back:
// the grid words, the box, the Bufkit file and the dumped words.
std::array<WindAnswer, 4> wind_roads(const std::string& name, const RefColumn& c, const zvtest::WindProfile& wind,
                                     const std::vector<std::array<double, 4>>& below = {}) {
  SCOPED_TRACE(name);
  RoadFile file(c, below, wind);
  zvtest::white_pane(1100, 640, "diagram");
  std::array<WindAnswer, 4> out;
  EXPECT_EQ(file.open(), 0) << file.f.log();
  const bool vtmp = VTMP;
  VTMP = false;
  const WindAnswer ref = reference_winds(c, as_written(c, wind));
  const WindAnswer grid = grid_winds(), box = box_winds(), buf = bufkit_winds_answer();
  VTMP = vtmp;
  const WindAnswer dump = dump_winds(file.f.fx.dir.path());
  auto motion = [&](const WindAnswer& a, const std::string& road) {
    EXPECT_LT(std::hypot(a.ru - ref.ru, a.rv - ref.rv), 0.5) << road << " right " << a.ru << " " << a.rv;
    if (!std::isnan(a.lu)) {
      EXPECT_LT(std::hypot(a.lu - ref.lu, a.lv - ref.lv), 0.5) << road << " left " << a.lu << " " << a.lv;
    }
    EXPECT_LT(std::hypot(a.ru - box.ru, a.rv - box.rv), 0.5) << road << " against the box";
    near_rel(a.h3, ref.h3, 0.05, 2.0, road + " 0-3 km helicity");
  };
  motion(grid, "grid");
  motion(dump, "DUMP");
  motion(box, "box");
  motion(buf, "bufkit");
  for (const WindAnswer* a : {&grid, &dump, &box}) {
    const std::string road = a == &grid ? "grid" : a == &dump ? "DUMP" : "box";
    near_rel(a->h1, ref.h1, 0.05, 2.0, road + " 0-1 km helicity");
    // Within 10 %; values under 0.5, which say "no supercell, no
    // tornado", within 0.05.
    near_rel(a->stp, ref.stp, 0.10, 0.05, road + " STP");
    near_rel(a->ehi, ref.ehi, 0.10, 0.05, road + " EHI");
    near_rel(a->scp, ref.scp, 0.10, 0.05, road + " SCP");
    // The surface parcel's LCL above the ground, the height of the STP's
    // LCL term.
    near_rel(a->hlcl, ref.hlcl, 0.02, 10.0, road + " HLCL");
  }
  for (const WindAnswer* a : {&grid, &dump, &box, &buf}) {
    near_rel(a->cape, ref.cape, 0.05, 10.0, "surface-parcel CAPE");
  }
  std::printf("%s\n  quantity | reference | grid (DUMP) | box | Bufkit\n", name.c_str());
  auto line = [&](const char* q, double WindAnswer::*m) {
    std::printf("  %-12s | %9.2f | %9.2f | %9.2f | %9.2f\n", q, ref.*m, dump.*m, box.*m, buf.*m);
  };
  line("RM u (m/s)", &WindAnswer::ru);
  line("RM v (m/s)", &WindAnswer::rv);
  line("LM u (m/s)", &WindAnswer::lu);
  line("LM v (m/s)", &WindAnswer::lv);
  line("SRH 0-1 km", &WindAnswer::h1);
  line("SRH 0-3 km", &WindAnswer::h3);
  line("STP", &WindAnswer::stp);
  line("EHI", &WindAnswer::ehi);
  line("SCP", &WindAnswer::scp);
  line("HLCL (m)", &WindAnswer::hlcl);
  line("sbCAPE", &WindAnswer::cape);
  out = {grid, box, buf, dump};
  return out;
}

RefColumn raised(RefColumn c, double dz) {
  for (double& z : c.z) z += dz;
  return c;
}

}  // namespace

// The storm motion, helicity and the composites built on them on the grid
// words, the point display's box and the Bufkit file, against Bunkers et
// al. (2000), the discrete helicity on 10 m steps and the fixed-layer
// composites of Thompson et al. (2003), on a strong-shear sounding
// (Weisman and Klemp 1982 under their quarter-circle hodograph, then
// straight to 30 m/s at 9 km) at sea level and on ground 1000 m higher, a
// moist tropical column under weak easterlies turning westerly aloft, a
// stable winter column under a low-level jet and an observed ascent from an
// elevated station with its reported winds.
TEST(ParcelRoads, StormMotionHelicityAndCompositesOnEveryRoad) {
  const zvtest::WindProfile quarter = quarter_circle;
  const RefColumn wk = weisman_klemp_column();
  const auto low = wind_roads("strong shear (Weisman-Klemp) at sea level", wk, quarter);
  const auto high = wind_roads("strong shear (Weisman-Klemp) on ground at 1000 m", raised(wk, 1000.0), quarter);
  // Above-ground quantities do not depend on the ground's height.
  for (std::size_t r = 0; r < 3; ++r) {
    EXPECT_NEAR(low[r].ru, high[r].ru, 0.05) << r;
    EXPECT_NEAR(low[r].rv, high[r].rv, 0.05) << r;
    EXPECT_NEAR(low[r].h3, high[r].h3, 0.01 * std::fabs(low[r].h3) + 0.5) << r;
  }
  const zvtest::WindProfile trades = [](double h) {
    const double f = std::min(h, 8000.0) / 8000.0;
    return zvtest::Vec2{-6.0 + 14.0 * f, 2.0 - 3.0 * std::sin(M_PI * f)};
  };
  wind_roads("moist tropical", tropical_column(), trades);
  const zvtest::WindProfile jet = [](double h) {
    const double j = 18.0 * std::exp(-std::pow((h - 600.0) / 400.0, 2.0));
    return zvtest::Vec2{4.0 + j * 0.6 + 0.003 * std::min(h, 9000.0), -2.0 + j * 0.8};
  };
  wind_roads("stable winter", winter_column(), jet);
  // The observed Meiningen ascent (station at 453 m, levels below its ground
  // in the file) with its reported winds, from the real-file collection.
  RefColumn obs;
  std::vector<std::array<double, 4>> below;
  std::vector<std::array<double, 3>> reported;
  if (!observed_column("dl10548_sigw_pres_unmrg_man_bgl.csv", obs, below, &reported)) {
    ZV_SKIP_MISSING() << "the real-file collection is not there";
  }
  for (auto& r : reported) r[0] -= obs.z[0];
  wind_roads("observed (Meiningen)", obs, [reported](double h) { return linear_wind(reported, h); }, below);
}

namespace {

// An observed ascent of the real-file collection with its reported winds
// (m above its first row, u, v), linear in height between the reports.
struct Observed {
  RefColumn c;
  std::vector<std::array<double, 4>> below;
  zvtest::WindProfile wind;
};

bool observed_with_winds(const std::string& name, Observed& o) {
  std::vector<std::array<double, 3>> reported;
  if (!observed_column(name, o.c, o.below, &reported)) return false;
  for (auto& r : reported) r[0] -= o.c.z[0];
  o.wind = [reported](double h) { return linear_wind(reported, h); };
  return true;
}

// The same ascent launched dz metres higher (its levels under the ground too).
Observed raised(Observed o, double dz) {
  o.c = raised(o.c, dz);
  for (auto& b : o.below) b[1] += dz;
  return o;
}

}  // namespace

// The roads of the test above on observed ascents nobody here wrote, with
// their reported winds (from the real-file collection; skipped when it is
// absent): Madison, Wisconsin (a model sounding, station at 292 m) under a
// north-westerly jet, 39 m/s of 0-6 km shear, dry and stable, launched at
// its own height and at sea level; Topeka, Kansas (270 m) on a Plains
// morning under a capping elevated mixed layer and a southerly low-level
// jet; WAML (the ICAO code of Palu, Sulawesi), a tropical ascent (28 C at
// the ground, a cold-point tropopause of -80 C near 17 km) under light
// winds; and Whenuapai, New Zealand, a cool maritime ascent under a
// surface inversion, south-easterly below a south-westerly jet (southern
// hemisphere: the right mover's helicity is negative).
TEST(ParcelRoads, StormMotionHelicityAndCompositesOnObservedSoundings) {
  Observed msn, top, waml, nzwp;
  if (!observed_with_winds("msn_hrrr_mrg.csv", msn) || !observed_with_winds("top_sigw_hght_unmrg.csv", top) ||
      !observed_with_winds("waml_sigw_pres_unmrg.csv", waml) || !observed_with_winds("nzwp_no_ttcc.csv", nzwp)) {
    ZV_SKIP_MISSING() << "the real-file collection is not there";
  }
  // Enough reported winds to 6 km above the ground.
  for (const Observed* o : {&msn, &top, &waml, &nzwp}) {
    EXPECT_GT(o->c.z.back() - o->c.z[0], 9000.0);
  }
  const zvtest::Vec2 ground = msn.wind(0.0), top6 = msn.wind(6000.0);
  EXPECT_GT(std::hypot(top6.u - ground.u, top6.v - ground.v), 35.0) << "the strong-shear case";
  // Above-ground quantities do not depend on the ground's height (the
  // Bufkit file has no 0-1 km helicity, STP or LCL height).
  auto same_above_ground = [](const std::array<WindAnswer, 4>& own, const std::array<WindAnswer, 4>& low) {
    for (std::size_t r = 0; r < 3; ++r) {
      EXPECT_NEAR(own[r].ru, low[r].ru, 0.05) << r;
      EXPECT_NEAR(own[r].rv, low[r].rv, 0.05) << r;
      EXPECT_NEAR(own[r].h3, low[r].h3, 0.01 * std::fabs(own[r].h3) + 0.5) << r;
      EXPECT_NEAR(own[r].cape, low[r].cape, 0.01 * own[r].cape + 1.0) << r;
      if (r < 2) {
        EXPECT_NEAR(own[r].h1, low[r].h1, 0.01 * std::fabs(own[r].h1) + 0.5) << r;
        EXPECT_NEAR(own[r].stp, low[r].stp, 0.01) << r;
        EXPECT_NEAR(own[r].hlcl, low[r].hlcl, 2.0) << r;
      }
    }
  };
  const Observed sea = raised(msn, -msn.c.z[0]);
  const auto msn_own = wind_roads("observed strong shear (Madison) at 292 m", msn.c, msn.wind, msn.below);
  same_above_ground(msn_own, wind_roads("observed strong shear (Madison) at sea level", sea.c, sea.wind, sea.below));
  // Topeka with the level its file holds under the ground, and on ground
  // 1000 m higher.
  const Observed hill = raised(top, 1000.0);
  const auto top_own = wind_roads("observed Plains (Topeka)", top.c, top.wind, top.below);
  same_above_ground(top_own, wind_roads("observed Plains (Topeka) 1000 m higher", hill.c, hill.wind, hill.below));
  wind_roads("observed tropical (Palu)", waml.c, waml.wind, waml.below);
  wind_roads("observed maritime (Whenuapai)", nzwp.c, nzwp.wind, nzwp.below);
}

// The virtual-temperature switch, one rule on every road: plain
// temperatures unless "VTMP" is written, for CAPE and for every composite
// built on a CAPE (EHI, SCP, STP), on the grid words (dumped), the point
// display's box (which says "VIRTUAL T" when the switch is on) and the
// Bufkit file; written on one line of a macro it holds for the macro's
// later lines.  References: the textbook parcel (plain and virtual) and
// the published composites on the Weisman-Klemp sounding under the
// quarter-circle hodograph.
TEST(ParcelRoads, VirtualTemperatureOneRuleOnEveryRoad) {
  const zvtest::WindProfile quarter = quarter_circle;
  const RefColumn c = weisman_klemp_column();
  RoadFile file(c, {}, quarter);
  zvtest::white_pane(1100, 640, "diagram");
  ASSERT_EQ(file.open(), 0) << file.f.log();
  const zvtest::WindProfile wind = as_written(c, quarter);
  const zvtest::Vec2 rm = zvtest::bunkers_motion(wind, true);
  const double h1 = zvtest::helicity(wind, 1000.0, rm), h3 = zvtest::helicity(wind, 3000.0, rm);
  const double shear6 = std::hypot(wind(6000).u - wind(0).u, wind(6000).v - wind(0).v);
  const double brn_shear = zvtest::brn_shear(wind, column_density(c));
  struct Want {
    double cape, stp, ehi, scp;
  };
  auto want = [&](bool virt) {
    const zvtest::RefResult sb = zvtest::ref_parcel(c, zvtest::ref_surface_parcel(c), virt);
    const zvtest::RefResult mu = zvtest::ref_parcel(c, zvtest::ref_most_unstable_parcel(c), virt);
    return Want{sb.cape, zvtest::stp_fixed(sb.cape, height_of(c, sb.plcl), h1, shear6), zvtest::ehi(sb.cape, h3),
                zvtest::scp(mu.cape, h3, brn_shear)};
  };
  const Want plain = want(false), virt = want(true);
  ASSERT_GT(virt.cape, plain.cape * 1.03);
  auto check = [](double cape, double stp, double ehi, double scp, const Want& w, const std::string& what) {
    near_rel(cape, w.cape, 0.05, 10.0, what + " CAPE");
    near_rel(stp, w.stp, 0.10, 0.02, what + " STP");
    near_rel(ehi, w.ehi, 0.10, 0.02, what + " EHI");
    near_rel(scp, w.scp, 0.10, 0.02, what + " SCP");
  };

  // The grid words: plain, then with the switch, then plain lines after it
  // in the same macro.
  const std::vector<double> d = dump_at_point(
      file.f.fx.dir.path(), {"DUMP CPOS", "DUMP STP", "DUMP EHINDX", "DUMP SCP", "DUMP CPOS VTMP", "DUMP STP VTMP",
                             "DUMP EHINDX VTMP", "DUMP SCP VTMP", "DUMP STP"});
  check(d[0], d[1], d[2], d[3], plain, "grid");
  check(d[4], d[5], d[6], d[7], virt, "grid VTMP");
  EXPECT_NEAR(d[8], d[5], 1e-4) << "a later line of the macro";

  // The box and the Bufkit file, the switch written on the line.
  const bool vtmp = VTMP;
  for (const bool on : {false, true}) {
    VTMP = false;
    const std::string word = on ? " SBSI VTMP" : " SBSI";
    SkewRecord rec;
    std::string msg;
    ASSERT_EQ(skewt(sndtest::slots(std::string("SKEW ") + kPoint + word), 1, msg, &rec), 0) << msg;
    EXPECT_EQ(VTMP, on);
    const auto& r = rec.an.parms;
    check(energy(rec.an.conv[ConvectResults::CAPE]), r[SoundingParms::STP], r[SoundingParms::EHI],
          r[SoundingParms::SCP], on ? virt : plain, on ? "box VTMP" : "box");
    int said = 0;
    for (const BoxLine& l : rec.box) said += l.left == "VIRTUAL T";
    EXPECT_EQ(said, on ? 1 : 0);
    VTMP = false;
    const std::string text = bufkit_text(on ? "SBSI VTMP" : "SBSI");
    near_rel(bufkit_index(text, "CAPE"), (on ? virt : plain).cape, 0.05, 10.0, on ? "Bufkit VTMP" : "Bufkit");
  }
  VTMP = vtmp;
}

namespace {

// A dry desert column from an elevated station: 880 hPa at 1200 m, 38 C
// over a dew point of -27 C (65 K of depression) under a superadiabatic
// surface layer (2 K less potential temperature above), dry-adiabatic with
// the same mixing ratio to 550 hPa, then cooling to -55 C at 250 hPa in
// ln p, isothermal above; the air aloft 25 K below saturation.  Its
// surface parcel condenses near 335 hPa: still unsaturated at 500 hPa.
RefColumn dry_elevated_column() {
  using zvtest::parcelref::mixing;
  RefColumn c;
  const double p0 = 880.0, t0 = 38.0, td0 = -27.0;
  const double theta = (t0 + 273.15) * std::pow(1000.0 / p0, 0.2857) - 2.0;
  const double w = mixing(td0, p0);
  add_row(c, p0, 1200.0, t0, td0);
  const double t550 = theta * std::pow(550.0 / 1000.0, 0.2857) - 273.15;
  for (int p = 850; p >= 100; p -= 25) {
    double t = 0, td = 0;
    if (p >= 550) {
      t = theta * std::pow(p / 1000.0, 0.2857) - 273.15;
      td = dew_point_of(w, p);
    } else {
      t = p >= 250 ? t550 + (-55.0 - t550) * std::log(550.0 / p) / std::log(550.0 / 250.0) : -55.0;
      td = t - 25.0;
    }
    add_row(c, p, 0.0, t, td);
  }
  hypsometric(c);
  return c;
}

// The Weisman-Klemp sounding on the few levels of a coarse model file: the
// ground, 850, 700, 500, 400, 300, 250, 200, 150 and 125 hPa.
RefColumn coarse_column() {
  const RefColumn all = weisman_klemp_column();
  RefColumn c;
  for (std::size_t i = 0; i < all.n(); ++i) {
    const int p = static_cast<int>(all.p[i]);
    if (i == 0 || p == 850 || p == 700 || p == 500 || p == 400 || p == 300 || p == 250 || p == 200 || p == 150 ||
        p == 125)
      add_row(c, all.p[i], all.z[i], all.t[i], all.td[i]);
  }
  return c;
}

// The surface parcel (plain temperatures) of column c on the point
// display, the grid words and the Bufkit file.
std::array<Answer, 3> surface_parcel_roads(const RefColumn& c) {
  RoadFile file(c, {});
  zvtest::white_pane(1100, 640, "diagram");
  EXPECT_EQ(file.open(), 0) << file.f.log();
  const bool vtmp = VTMP;
  VTMP = false;
  std::array<Answer, 3> a = {point_road("SBSI"), grid_road("SBSI"), bufkit_road("SBSI")};
  VTMP = vtmp;
  return a;
}

// Every row of the Bufkit surface table: the 31 values after the station
// number and the time.
std::vector<std::vector<double>> bufkit_surface_rows(const std::string& text) {
  std::vector<std::vector<double>> rows;
  const std::size_t at = text.find("STN YYMMDD/HHMM");
  if (at == std::string::npos) return rows;
  std::stringstream s(text.substr(at));
  std::vector<std::string> words;
  for (std::string w; s >> w;) words.push_back(w);
  for (std::size_t r = 33; r + 33 <= words.size(); r += 33) {
    std::vector<double> v;
    for (std::size_t k = r + 2; k < r + 33; ++k) v.push_back(std::stod(words[k]));
    rows.push_back(v);
  }
  return rows;
}

}  // namespace

// The condensation level of a parcel 65 K from saturation, and the lifted
// index of a parcel still unsaturated at 500 hPa, on every road: the
// textbook reference (Bolton 1980 eq. 22 with Poisson's equation, checked
// against the exact crossing of the dry adiabat with the mixing-ratio line;
// the parcel on its dry adiabat to 500 hPa) against the point display's
// analysis, the grid words and the Bufkit file for the surface, mixed-layer
// and most-unstable parcels, and the LCL height above the ground on the
// dumped grid words and the box, on an elevated station.
TEST(ParcelRoads, DryColumnCondensationLevelAndLiftedIndex) {
  const RefColumn c = dry_elevated_column();
  double pl = 0, tl = 0;
  zvtest::parcelref::lcl(c.p[0], c.t[0], c.td[0], pl, tl);
  const double exact = zvtest::parcelref::exact_lcl(c.p[0], c.t[0], c.td[0]);
  EXPECT_NEAR(pl, exact, 1.0);
  ASSERT_LT(exact, 450.0) << "the parcel must stay unsaturated at 500 hPa";
  const zvtest::RefResult sb = zvtest::ref_parcel(c, zvtest::ref_surface_parcel(c), false);
  std::printf("dry column: surface-parcel LCL %.1f hPa (exact %.1f), %.0f m above the ground, LI %.2f K\n", pl,
              exact, height_of(c, pl), sb.li);
  // The condensation levels within 1 hPa of the exact one on every road.
  {
    const auto [point, grid, buf] = surface_parcel_roads(c);
    std::printf("  quantity | reference | grid | box | Bufkit\n");
    std::printf("  sbLCL (hPa) | %.1f | %.1f | %.1f | %.1f\n", exact, grid.plcl, point.plcl, buf.plcl);
    std::printf("  sbLI (K) | %.2f | %.2f | %.2f | %.2f\n", sb.li, grid.li, point.li, buf.li);
    for (const Answer* a : {&point, &grid, &buf}) {
      EXPECT_NEAR(a->plcl, exact, 1.0);
      EXPECT_NEAR(a->li, sb.li, 0.3);
    }
  }
  three_roads("dry elevated", c);
  const zvtest::WindProfile light = [](double h) { return zvtest::Vec2{3.0 + 0.002 * h, 1.0 + 0.001 * h}; };
  wind_roads("dry elevated", c, light);
}

// A plateau: the ground at 800 hPa everywhere, the file's levels from
// there up (no 850 hPa level).  The lifted index of the default layer (850
// to 500 hPa) has no parcel: the line fails and says why (its parcel level
// under the ground), and names the layer that lifts the surface parcel,
// whose index is the textbook one.
TEST(ParcelRoads, LiftedIndexWithItsParcelLevelUnderTheGround) {
  const RefColumn wk = weisman_klemp_column();
  RefColumn c;
  for (std::size_t i = 0; i < wk.n(); ++i)
    if (wk.p[i] <= 800.0) add_row(c, wk.p[i], wk.z[i], wk.t[i], wk.td[i]);
  ASSERT_GT(c.n(), 10u);
  ASSERT_LT(c.p[0], 850.0);
  RoadFile file(c, {});
  zvtest::white_pane(1100, 640, "diagram");
  ASSERT_EQ(file.open(), 0) << file.f.log();
  const std::string folder = file.f.fx.dir.path();
  const std::string err = folder + "/../lift.err";
  for (const char* form : {"DUMP LIFT", "LIFT DUMP", "HGHT 500\nLIFT"}) {
    SCOPED_TRACE(form);
    EXPECT_EQ(run_lines(folder, {form}, err), 3);
    std::ifstream in(err, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::vector<std::string> said = zvtest::program_lines(text.str());
    ASSERT_EQ(said.size(), 1u) << text.str();
    std::printf("%s: %s\n", form, said[0].c_str());
    EXPECT_NE(said[0].find("850 HPA"), std::string::npos) << said[0];
    EXPECT_NE(said[0].find("BELOW THE GROUND"), std::string::npos) << said[0];
    EXPECT_NE(said[0].find("LAYR SFC 500"), std::string::npos) << said[0];
  }
  std::error_code ec;
  fs::remove(err, ec);
  const zvtest::RefResult sb = zvtest::ref_parcel(c, zvtest::ref_surface_parcel(c), false);
  const std::vector<double> li = dump_at_point(folder, {"DUMP LIFT LAYR SFC 500"});
  EXPECT_NEAR(li[0], sb.li, 0.3);
}

// On a file with few levels the column between them is linear in ln p
// (temperature nearly linear in height): CAPE, CIN and the levels of the
// three parcels on every road against the reference, which interpolates in
// ln p between the rows.
TEST(ParcelRoads, CoarseLevelsBetweenRowsLinearInLnP) {
  const RefColumn c = coarse_column();
  ASSERT_EQ(c.n(), 10u);
  const zvtest::RefResult sb = zvtest::ref_parcel(c, zvtest::ref_surface_parcel(c), false);
  const auto [point, grid, buf] = surface_parcel_roads(c);
  std::printf("coarse column\n  quantity | reference | grid | box | Bufkit\n");
  std::printf("  sbCAPE | %.0f | %.0f | %.0f | %.0f\n", sb.cape, grid.cape, point.cape, buf.cape);
  std::printf("  sbCIN | %.1f | %.1f | %.1f | %.1f\n", sb.cin, grid.cin, point.cin, buf.cin);
  // Its rows at the ground and 850 hPa tie for the most unstable parcel.
  three_roads("coarse Weisman-Klemp", c, {}, false);
}

// Bulk shear and the shear vectors: the wind at the layer's top minus the
// wind at its bottom, both interpolated in height above the ground (the
// definition; a file's levels seldom lie at 3 or 6 km), with their signs,
// at sea level and on ground 1000 m higher; and the 30R75 and 15R85 motions
// of the HODO box over the 0-6 km layer above the ground, the same on both.
TEST(ParcelRoads, BulkShearShearVectorsAndHodographMotionsAboveTheGround) {
  const zvtest::WindProfile quarter = quarter_circle;
  const RefColumn wk = weisman_klemp_column();
  std::array<std::array<double, 4>, 2> motions{};
  for (int raise : {0, 1000}) {
    const RefColumn c = raised(wk, raise);
    SCOPED_TRACE(raise);
    RoadFile file(c, {}, quarter);
    zvtest::white_pane(1100, 640, "diagram");
    ASSERT_EQ(file.open(), 0) << file.f.log();
    const zvtest::WindProfile w = as_written(c, quarter);
    auto shear = [&](double bot, double top) {
      return zvtest::Vec2{w(top).u - w(bot).u, w(top).v - w(bot).v};
    };
    const zvtest::Vec2 s06 = shear(0, 6000), s03 = shear(0, 3000), s36 = shear(3000, 6000);
    const std::vector<double> d =
        dump_at_point(file.f.fx.dir.path(), {"DUMP BLKS", "DUMP SHRVCT03U", "DUMP SHRVCT03V", "DUMP SHRVCT36U",
                                             "DUMP SHRVCT36V"});
    std::printf("ground %d m\n  quantity | reference | grid (DUMP)\n", raise);
    std::printf("  BLKS | %.2f | %.2f\n", s06.speed(), d[0]);
    std::printf("  SHRVCT03 | %.2f %.2f | %.2f %.2f\n", s03.u, s03.v, d[1], d[2]);
    std::printf("  SHRVCT36 | %.2f %.2f | %.2f %.2f\n", s36.u, s36.v, d[3], d[4]);
    EXPECT_NEAR(d[0], s06.speed(), 0.05);
    EXPECT_NEAR(d[1], s03.u, 0.05);
    EXPECT_NEAR(d[2], s03.v, 0.05);
    EXPECT_NEAR(d[3], s36.u, 0.05);
    EXPECT_NEAR(d[4], s36.v, 0.05);

    // The HODO box: 30 degrees to the right of and 75 % of the 0-6 km mean
    // wind above the ground, 15 degrees and 85 % (knots).
    HodoRecord rec;
    std::string msg;
    ASSERT_EQ(hodograph(sndtest::slots(std::string("HODO ") + kPoint), msg, &rec), 0) << msg;
    motions[raise == 0 ? 0 : 1] = {HODSTRM.DIR3075, HODSTRM.SPD3075, HODSTRM.DIR1585, HODSTRM.SPD1585};
    double mu = 0, mv = 0;
    for (int h = 0; h < 6000; h += 10) {
      mu += 0.5 * (w(h).u + w(h + 10).u) / 600.0;
      mv += 0.5 * (w(h).v + w(h + 10).v) / 600.0;
    }
    const double dir = std::atan2(-mu, -mv) * 180.0 / M_PI + 360.0, spd = std::hypot(mu, mv) * KNOTS_PER_MS;
    std::printf("  30R75 | %.1f deg %.1f kt | box %.1f deg %.1f kt\n", std::fmod(dir + 30.0, 360.0), 0.75 * spd,
                std::fmod(HODSTRM.DIR3075, 360.0f), HODSTRM.SPD3075);
    EXPECT_NEAR(std::fmod(HODSTRM.DIR3075, 360.0f), std::fmod(dir + 30.0, 360.0), 5.0);
    EXPECT_NEAR(HODSTRM.SPD3075, 0.75 * spd, 0.1 * spd);
  }
  for (std::size_t k = 0; k < 4; ++k) EXPECT_NEAR(motions[0][k], motions[1][k], 0.1) << k;
}

// A Bufkit file whose hours differ (winds 1, 2 and 3 times the profile, the
// surface dew point falling 1 K an hour step): each hour's row of the
// surface table holds that hour's storm motion (Bunkers et al. 2000),
// 0-3 km helicity and cloud base (the surface parcel's condensation
// pressure, Bolton 1980), not the last hour's.
TEST(ParcelRoads, BufkitRowsHoldTheirOwnHour) {
  const zvtest::WindProfile quarter = quarter_circle;
  const RefColumn c = weisman_klemp_column();
  RoadFile file(c, {}, quarter, true);
  zvtest::white_pane(1100, 640, "diagram");
  ASSERT_EQ(file.open(), 0) << file.f.log();
  const bool vtmp = VTMP;
  VTMP = false;
  const std::string text = bufkit_text("SBSI");
  VTMP = vtmp;
  const std::vector<std::vector<double>> rows = bufkit_surface_rows(text);
  ASSERT_EQ(rows.size(), 3u) << text;
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    const double scale = 1.0 + k;
    const zvtest::WindProfile written = as_written(c, quarter);
    const zvtest::WindProfile w = [written, scale](double h) {
      const zvtest::Vec2 v = written(h);
      return zvtest::Vec2{scale * v.u, scale * v.v};
    };
    const zvtest::Vec2 rm = zvtest::bunkers_motion(w, true);
    const double h3 = zvtest::helicity(w, 3000.0, rm);
    const double lclp = zvtest::parcelref::exact_lcl(c.p[0], c.t[0], c.td[0] - k);
    const std::vector<double>& r = rows[static_cast<std::size_t>(k)];
    std::printf("hour %d: USTM %.2f VSTM %.2f HLCY %.1f CDBP %.2f | reference %.2f %.2f %.1f %.2f\n", 3 * k,
                r[SF_USTM], r[SF_VSTM], r[SF_HLCY], r[SF_CDBP], rm.u, rm.v, h3, lclp);
    EXPECT_LT(std::hypot(r[SF_USTM] - rm.u, r[SF_VSTM] - rm.v), 0.05 * rm.speed() + 0.1);
    EXPECT_NEAR(r[SF_HLCY], h3, 0.05 * std::fabs(h3));
    EXPECT_NEAR(r[SF_CDBP], lclp, 1.0);
  }
}

namespace {

// A capped warm-season column over a station whose pressure is not a whole
// hPa, with the first level of the file at 850 hPa (as on a coarse model
// file), so that the parcel condenses inside the lowest layer, whose top
// the steps of the level of free convection start from the station's
// pressure: 24/19 C at the ground, 16 C at 850 hPa (a cap the surface
// parcel reaches its level of free convection above), cooling by about
// 6.5 K/km above, 10 K of depression.
RefColumn capped_column(double psfc) {
  RefColumn c;
  add_row(c, psfc, 300.0, 24.0, 19.0);
  const double rows[][2] = {{850, 16.0},  {800, 12.5},  {750, 9.0},   {700, 5.5},   {650, 1.5},
                            {600, -2.5},  {550, -7.0},  {500, -12.0}, {400, -24.0}, {300, -40.0},
                            {250, -50.0}, {200, -56.0}, {150, -56.0}, {100, -56.0}};
  for (const auto& r : rows) add_row(c, r[0], 0.0, r[1], r[1] - 10.0);
  hypsometric(c);
  return c;
}

// Lifted index of the surface parcel at 500 hPa from the textbook parcel,
// plain or virtual.
double ref_lifted_index(const RefColumn& c, bool virt) {
  return zvtest::ref_parcel(c, zvtest::ref_surface_parcel(c), virt).li;
}

// A moist midlatitude warm-sector column (the kind of an Oklahoma spring
// afternoon): 28/21 C at 970 hPa under a well-mixed layer to 800 hPa, an
// elevated mixed layer above, moist aloft (8 K of depression).
RefColumn plains_column() {
  RefColumn c;
  add_row(c, 970.0, 380.0, 28.0, 21.0);
  for (int p = 950; p >= 100; p -= 25) {
    double t = 0, td = 0;
    if (p >= 800) {
      t = (28.0 + 273.15) * std::pow(p / 970.0, 0.2857) - 273.15 + 0.8 * (970.0 - p) / 170.0;
      td = 21.0 - 6.0 * (970.0 - p) / 170.0;
    } else {
      t = p >= 200 ? 14.0 + (-58.0 - 14.0) * std::log(800.0 / p) / std::log(800.0 / 200.0) : -58.0;
      td = t - 8.0;
    }
    add_row(c, p, 0.0, t, td);
  }
  hypsometric(c);
  return c;
}

// A sounding on the eight levels of a coarse model file: the ground, 850,
// 700, 500, 400, 300, 200 and 150 hPa.
RefColumn on_eight_levels(const RefColumn& all) {
  RefColumn c;
  for (std::size_t i = 0; i < all.n(); ++i) {
    const int p = static_cast<int>(all.p[i]);
    if (i == 0 || p == 850 || p == 700 || p == 500 || p == 400 || p == 300 || p == 200 || p == 150)
      add_row(c, all.p[i], all.z[i], all.t[i], all.td[i]);
  }
  return c;
}

}  // namespace

// The convective temperature (the surface temperature at which the level of
// free convection comes down to the condensation level, raised by whole
// degrees) on a station whose pressure is not a whole hPa and on the same
// column at a whole hPa: within the degree the search steps by of the
// continuous textbook answer, on the dumped grid word (the program in
// automatic mode) and in the point display's analysis (the box and the
// Bufkit file do not show it).
TEST(ParcelRoads, ConvectiveTemperatureOnAFractionalSurfacePressure) {
  for (const double psfc : {963.98, 963.79, 964.00}) {
    const RefColumn c = capped_column(psfc);
    const double ref = zvtest::ref_convective_temperature(c);
    ASSERT_FALSE(std::isnan(ref));
    ASSERT_GT(ref, c.t[0] + 1.5) << "the parcel must be capped";
    EXPECT_GT(zvtest::parcelref::exact_lcl(c.p[0], ref, c.td[0]), c.p[1]) << "it condenses in the lowest layer";
    RoadFile file(c, {});
    zvtest::white_pane(1100, 640, "diagram");
    ASSERT_EQ(file.open(), 0) << file.f.log();
    const bool vtmp = VTMP;
    VTMP = false;
    SkewRecord rec;
    std::string msg;
    ASSERT_EQ(skewt(sndtest::slots(std::string("SKEW ") + kPoint + " SBSI"), 1, msg, &rec), 0) << msg;
    VTMP = vtmp;
    const double point = rec.an.conv[ConvectResults::TCNV];
    const std::vector<double> d = dump_at_point(file.f.fx.dir.path(), {"DUMP TEMPFCNV", "DUMP TEMPFCNV SBSI"});
    std::printf("surface %.2f hPa: TEMPFCNV | reference %.2f | grid %.2f | point analysis %.2f\n", psfc, ref, d[0],
                point);
    for (const double got : {d[0], d[1], point}) {
      EXPECT_GE(got, ref - 0.15) << psfc;
      EXPECT_LE(got, ref + 1.15) << psfc;
    }
  }
}

// The supercell and significant-tornado composites take their CAPE from the
// parcel analysis that gives the CAPE field, also on a file of eight levels
// where a layer-by-layer integration between the levels falls short: the
// composites of Thompson et al. (2003) on the textbook parcels against the
// grid words, the dumped words and the point display's box.
TEST(ParcelRoads, CompositesOnACoarseEightLevelColumn) {
  const RefColumn c = on_eight_levels(weisman_klemp_column()), plains = on_eight_levels(plains_column());
  ASSERT_EQ(c.n(), 8u);
  ASSERT_EQ(plains.n(), 8u);
  const zvtest::WindProfile quarter = quarter_circle;
  const auto roads = wind_roads("coarse eight-level Weisman-Klemp", c, quarter);
  // Its wind and cloud-base terms agree within a few thousandths, so STP
  // stands to the reference as the surface parcel's CAPE does: its CAPE is
  // the CAPE field's.  SCP's most unstable parcel (the ground and 850 hPa
  // tie) within 3.5 %.
  const WindAnswer ref = reference_winds(c, as_written(c, quarter));
  for (std::size_t r : {0, 1, 3}) {
    const WindAnswer& a = roads[r];
    const double cape = a.cape / ref.cape;
    std::printf("  %s: CAPE %.4f, STP %.4f, SCP %.4f of the reference\n", r == 0 ? "grid" : r == 1 ? "box" : "DUMP",
                cape, a.stp / ref.stp, a.scp / ref.scp);
    EXPECT_NEAR(a.stp / ref.stp, cape, 0.02) << r;
    EXPECT_NEAR(a.scp / ref.scp, 1.0, 0.035) << r;
  }
  const zvtest::WindProfile jet = [](double h) {
    const double j = 15.0 * std::exp(-std::pow((h - 800.0) / 500.0, 2.0));
    return zvtest::Vec2{5.0 + j * 0.5 + 0.002 * std::min(h, 9000.0), -1.0 + j * 0.8};
  };
  wind_roads("coarse eight-level plains", plains, jet);
}

// One virtual lifted index on every road: with "VTMP" the parcel is lifted
// from its own temperature and compared at 500 hPa with the environment,
// both in virtual temperature, each with its own vapour; on a moist
// warm-sector column and on a dry desert column whose parcel is still
// unsaturated at 500 hPa, against the textbook parcel, on the LIFT and
// LFTDX500 grid words (dumped by the program in automatic mode), the point
// display's box and the Bufkit file.
TEST(ParcelRoads, VirtualLiftedIndexOnEveryRoad) {
  const struct {
    const char* name;
    RefColumn c;
  } cases[] = {{"moist warm sector", plains_column()}, {"dry desert", dry_elevated_column()}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    const double plain = ref_lifted_index(k.c, false), virt = ref_lifted_index(k.c, true);
    RoadFile file(k.c, {});
    zvtest::white_pane(1100, 640, "diagram");
    ASSERT_EQ(file.open(), 0) << file.f.log();
    // Written on a line of a macro the switch holds for its later lines:
    // the plain lines first.
    const std::vector<double> d =
        dump_at_point(file.f.fx.dir.path(), {"DUMP LIFT LAYR SFC 500", "DUMP LFTDX500 SBSI",
                                             "DUMP LIFT LAYR SFC 500 VTMP", "DUMP LFTDX500 SBSI VTMP"});
    const bool vtmp = VTMP;
    double box[2] = {NAN, NAN}, buf[2] = {NAN, NAN};
    for (const bool on : {false, true}) {
      VTMP = false;
      SkewRecord rec;
      std::string msg;
      EXPECT_EQ(skewt(sndtest::slots(std::string("SKEW ") + kPoint + (on ? " SBSI VTMP" : " SBSI")), 1, msg, &rec),
                0)
          << msg;
      box[on] = rec.an.parms[SoundingParms::LIFT];
      VTMP = false;
      buf[on] = bufkit_index(bufkit_text(on ? "SBSI VTMP" : "SBSI"), "LIFT");
    }
    VTMP = vtmp;
    std::printf("%s\n  quantity | reference | grid LIFT | grid LFTDX500 | box | Bufkit\n", k.name);
    std::printf("  LI | %.2f | %.2f | %.2f | %.2f | %.2f\n", plain, d[0], d[1], box[0], buf[0]);
    std::printf("  LI VTMP | %.2f | %.2f | %.2f | %.2f | %.2f\n", virt, d[2], d[3], box[1], buf[1]);
    for (const double got : {d[0], d[1], box[0], buf[0]}) EXPECT_NEAR(got, plain, 0.3) << "plain";
    for (const double got : {d[2], d[3], box[1], buf[1]}) EXPECT_NEAR(got, virt, 0.3) << "virtual";
  }
}
