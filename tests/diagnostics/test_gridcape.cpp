// Stability and convective parameters on grids: the column collection on the
// convective sample run, the sounding built per column (levels below the
// first one and repeated whole-hPa levels left out), the values against the
// one-column analysis of the same columns, the dispatcher's names, statuses
// and flags, and the classic indices against their formulas and an
// independent moist-adiabat integration.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "common/cdspknd.h"
#include "common/cfgset.h"
#include "common/cmdstate.h"
#include "common/datafile.h"
#include "common/dspopts.h"
#include "common/gridhdr.h"
#include "common/hooks_data.h"
#include "common/hooks_diag.h"
#include "common/prclset.h"
#include "common/runlog.h"
#include "common/sharp95.h"
#include "data/fixture.h"
#include "data/getlvl.h"
#include "data/grdopn.h"
#include "bench/convective_columns.h"
#include "diagnostics/gridcape.h"
#include "diagnostics/install.h"
#include "diagnostics/rowblocks.h"
#include "diagnostics/shear.h"
#include "diagnostics/stability.h"
#include "support/storm_reference.h"
#include "support/weisman_klemp.h"
#include "thermo/convect.h"
#include "thermo/lids.h"
#include "thermo/qdxfunctions.h"
#include "thermo/soundingparms.h"
#include "thermo/soundingroutines.h"
#include "tools/qdxconvect.h"
#include "support/grid_missing.h"

using namespace zv;
using zvtest::QdxFixture;

namespace {

using zvtest::MISS;

// Parcel option, feet setting, display kind and the virtual-temperature
// switch of a test, put back afterwards.
class Settings {
 public:
  Settings() : option_(OPTION), feet_(LFEET), kind_(CDSPKND), vtmp_(VTMP) {
    OPTION = 1;
    LFEET = false;
    CDSPKND = 'M';
    VTMP = false;
  }
  ~Settings() {
    OPTION = option_;
    LFEET = feet_;
    CDSPKND = kind_;
    VTMP = vtmp_;
  }

 private:
  int option_;
  bool feet_;
  char kind_;
  bool vtmp_;
};

// The convective sample run written into a fixture folder and opened, with
// the diagnostics installed; fields may be dropped or changed first.
struct Convective {
  QdxFixture fx;
  Settings settings;
  int nx = qdxconvect::NX, ny = qdxconvect::NY;

  explicit Convective(const std::vector<std::pair<std::string, std::string>>& drop = {}) {
    fx.fields.clear();
    qdxconvect::make(fx.dir.path(), fx.layout, fx.fields);
    for (const auto& d : drop)
      fx.fields.erase(std::remove_if(fx.fields.begin(), fx.fields.end(),
                                     [&](const qdxw::Field& f) {
                                       return f.name == d.first && qdxw::level_code(f.level, false) == d.second;
                                     }),
                      fx.fields.end());
    EXPECT_EQ(fx.write(), "");
    DATDIR = "MODEL";
    CFILESTRING = "OPEN 26121200.CNV";
    int x = 0, y = 0, st = 0;
    GRDOPN(true, x, y, nullptr, st);
    EXPECT_EQ(st, 0) << fx.log();
    g_data_hooks.reset();
    g_diag_hooks.reset();
    diagnostics_install_hooks();
    GRIDHDR.LEVEL = Name4(" 500");
    GRIDHDR.FHR = 0;
  }
  ~Convective() {
    g_data_hooks.reset();
    g_diag_hooks.reset();
  }
  std::size_t np() const { return static_cast<std::size_t>(nx * ny); }
  // The field fetch of a name, as a command item asks for it.
  int get(const char* name, std::vector<float>& out) {
    out.assign(np() * 4, -1.0f);
    GRIDHDR.LYROPT = GRIDHDR.TIMOPT = 0;
    Chars<10> n(name);
    int x = nx, y = ny, st = 0;
    GRDGET(n, out.data(), x, y, st);
    return st;
  }
  // Stored field at a level (kelvin temperatures).
  std::vector<float> stored(const char* name, const char* level) {
    std::vector<float> g(np() * 2);
    Chars<8> n(name);
    Name4 lv(level);
    int st = 0;
    GETLVL(n, g.data(), nx, ny, lv, 0, st);
    EXPECT_EQ(st, 0) << name << " " << level;
    return g;
  }
};

// The sounding of column q of a store built independently of the grid
// loop: the first level, then every level above it (a lower pressure, in
// the same or a lower whole hPa) in falling whole-hPa order (the first of
// equal ones), winds in knots.  A level at exactly the first level's
// pressure repeats it and stays out.
struct RefColumn {
  std::vector<float> p, z, t, td, dir, spd;
  int n() const { return static_cast<int>(p.size()); }
  void fill_table() const {
    Sharp95Block& s = SHARP95_STRUCT;
    for (int r = 0; r < n(); ++r) {
      const auto k = static_cast<std::size_t>(r);
      float* row = s.sounding_table[r];
      row[Sharp95Block::PRES] = p[k];
      row[Sharp95Block::HGHT] = z[k];
      row[Sharp95Block::TEMP] = t[k];
      row[Sharp95Block::DWPT] = td[k];
      row[Sharp95Block::DRCT] = dir[k];
      row[Sharp95Block::SPED] = spd[k];
    }
    s.sounding_level_count = n();
  }
};

RefColumn reference_column(const ColumnStore& s, std::size_t q) {
  std::vector<int> levels;
  const float top = std::trunc(s.at(0, ColumnStore::P, q));
  for (int k = 1; k < s.nlev; ++k) {
    const float w = std::trunc(s.at(k, ColumnStore::P, q));
    if (w > top || w < 1.0f || !(s.at(k, ColumnStore::P, q) < s.at(0, ColumnStore::P, q))) continue;
    bool seen = false;
    for (int m : levels) seen = seen || std::trunc(s.at(m, ColumnStore::P, q)) == w;
    if (!seen) levels.push_back(k);
  }
  std::stable_sort(levels.begin(), levels.end(), [&](int a, int b) {
    return std::trunc(s.at(a, ColumnStore::P, q)) > std::trunc(s.at(b, ColumnStore::P, q));
  });
  levels.insert(levels.begin(), 0);
  RefColumn c;
  for (int k : levels) {
    // Under the ground (heights read from the file).
    if (s.origin[static_cast<std::size_t>(k)] == 1.0f && s.zsfc[q] > s.at(k, ColumnStore::Z, q)) continue;
    c.p.push_back(s.at(k, ColumnStore::P, q));
    c.z.push_back(s.at(k, ColumnStore::Z, q));
    c.t.push_back(s.at(k, ColumnStore::T, q));
    c.td.push_back(s.at(k, ColumnStore::TD, q));
    float d = 0, f = 0;
    DDFF(s.at(k, ColumnStore::U, q), s.at(k, ColumnStore::V, q), d, f);
    c.dir.push_back(d);
    c.spd.push_back(f * 1.9425f);
  }
  return c;
}

// The store of a few columns of a bigger one (one row of points).
ColumnStore pick(const ColumnStore& s, const std::vector<std::size_t>& pts) {
  ColumnStore o;
  o.nx = static_cast<int>(pts.size());
  o.ny = 1;
  o.nlev = s.nlev;
  o.codes = s.codes;
  o.origin = s.origin;
  o.values.resize(pts.size() * static_cast<std::size_t>(s.nlev) * ColumnStore::NSLOT);
  for (std::size_t i = 0; i < pts.size(); ++i) {
    o.zsfc.push_back(s.zsfc[pts[i]]);
    for (int k = 0; k < s.nlev; ++k)
      for (int sl = 0; sl < ColumnStore::NSLOT; ++sl)
        o.plane(k, static_cast<ColumnStore::Slot>(sl))[i] = s.at(k, static_cast<ColumnStore::Slot>(sl), pts[i]);
  }
  return o;
}

float shown(float v) { return v == -9999.0f || std::fabs(v) >= 1.0e25f ? MISS : v; }

// One column analysis as the point displays run it, for code.
float direct(const RefColumn& c, int code) {
  c.fill_table();
  ConvectResults r;
  if (code >= 200) {
    std::vector<float> t = c.t, td = c.td;
    LidResults lr;
    CALCLIDEML(c.p.data(), t.data(), td.data(), c.z.data(), c.n(), lr);
    return shown(lr.value(code == 208 ? 25 : 6));
  }
  CALCCONVECT(static_cast<std::int16_t>(code), 1, c.p.data(), c.t.data(), c.td.data(), c.z.data(), c.n(), 0, r,
              ConvectRun::every_stage);
  if (code < 100) return shown(r[convect_position(code)]);
  SoundingParms sp(r);
  SOUNDINGPARMS(static_cast<std::int16_t>(code), c.p.data(), c.t.data(), c.td.data(), c.dir.data(), c.spd.data(),
                c.z.data(), c.n(), sp);
  return shown(sp[soundingparms_position(code)]);
}

// --- Names ----------------------------------------------------------------------

// The parcel words of a command line, in the slot form the interpreter
// hands on and as typed; a word that only contains one is none.
TEST(GridCapeNames, ParcelWordsOfTheLine) {
  struct Case {
    const char* line;
    bool names;
  };
  const Case cases[] = {{"CPOS      ", false},
                        {"CPOS      MUSI      ", true},
                        {"CPOS SBSI", true},
                        {"PLCL&MLSI", true},
                        {"CPOS USSI 850", true},
                        {"CPOSMUSI", false},
                        {"SKEW LAT35.00N LON97.00W", false},
                        {"", false}};
  for (const Case& c : cases) EXPECT_EQ(line_names_a_parcel(c.line), c.names) << c.line;
}

TEST(GridCapeNames, CodesOfTheDispatcher) {
  struct Case {
    const char* name;
    int code;
  };
  const Case cases[] = {{"CPOS", 1},     {"CNEG", -1},       {"PLPL", 2},        {"TELP", 7},      {"PLCL", 8},
                        {"HLCL", 9},     {"TECC", 19},       {"PLFC", 20},       {"HEQL", 29},     {"MPCL", 30},
                        {"CAPE6KM", 34}, {"HGTM30C", 42},    {"TDIFLCLF", 76},   {"TDIFCCLF", 77}, {"PWATER", 100},
                        {"LFTDX", 106},  {"LFTDX850", 106},  {"STP", 110},       {"DCONVT", 111},  {"STP6", 118},
                        {"EILBH", 119},  {"EILB", 126},      {"PRHB", 200},      {"EMLFLG", 204},  {"AVGTHTEEML", 207},
                        {"INVLSI", 208}, {"RHDIFINV", 221}};
  for (const Case& c : cases) {
    const auto code = stability_code(c.name);
    ASSERT_TRUE(code.has_value()) << c.name;
    EXPECT_EQ(*code, c.code) << c.name;
  }
  for (const char* n : {"SWTS", "CPOS1", "CNEG1", "SMV3075", "BRCH", "LIFT", "KINX", "TEMP"})
    EXPECT_FALSE(stability_code(n).has_value()) << n;
  for (const char* n : {"LIFT", "LNDX", "LFTX", "LFT4", "LFTS", "LIFTLY", "LNDXLY", "SHOW", "SWET", "KINX", "TOTL",
                        "CTOT", "VTOT"})
    EXPECT_TRUE(classic_index_name(n)) << n;
  EXPECT_FALSE(classic_index_name("CPOS"));
}

// --- The sounding of a column ---------------------------------------------------

// A store of one point from rows (pressure, height, temperature, dew point).
struct Row {
  const char* code;
  float p, z, t, td;
};
ColumnStore one_point(const std::vector<Row>& rows) {
  ColumnStore s;
  s.nx = s.ny = 1;
  s.nlev = static_cast<int>(rows.size());
  s.values.assign(rows.size() * ColumnStore::NSLOT, 0.0f);
  s.zsfc = {rows[0].z};
  for (std::size_t k = 0; k < rows.size(); ++k) {
    s.codes.push_back(Name4(rows[k].code));
    s.origin.push_back(1.0f);
    const int kk = static_cast<int>(k);
    s.plane(kk, ColumnStore::P)[0] = rows[k].p;
    s.plane(kk, ColumnStore::Z)[0] = rows[k].z;
    s.plane(kk, ColumnStore::T)[0] = rows[k].t;
    s.plane(kk, ColumnStore::TD)[0] = rows[k].td;
    s.plane(kk, ColumnStore::U)[0] = 5.0f;
    s.plane(kk, ColumnStore::V)[0] = 5.0f;
  }
  return s;
}

std::vector<float> table_pressures() {
  std::vector<float> v;
  for (int r = 0; r < SHARP95_STRUCT.sounding_level_count; ++r)
    v.push_back(SHARP95_STRUCT.sounding_table[r][Sharp95Block::PRES]);
  return v;
}

TEST(GridCapeColumn, LevelsBelowTheGroundAndRepeatedPressuresStayOut) {
  Settings keep;
  const int sfch = SFCHFLG;
  SFCHFLG = 1;
  const ColumnStore s = one_point({{" SFC", 950.4f, 540, 24, 19},
                                   {"1000", 1000, 110, 28, 20},
                                   {" 975", 975, 330, 26, 19},
                                   {" 950", 950, 545, 23.5f, 18},
                                   {" 900", 900, 990, 20, 15},
                                   {"B900", 900.7f, 985, 20, 15},
                                   {" 850", 850, 1460, 16, 11},
                                   {" 700", 700, 3010, 5, -5},
                                   {" 500", 500, 5700, -12, -25},
                                   {" 300", 300, 9300, -38, -50}});
  float g = -5.0f;
  CALCCAPE(&g, s, 8);
  EXPECT_EQ(table_pressures(), (std::vector<float>{950.4f, 950, 900, 850, 700, 500, 300}));
  EXPECT_NE(g, -5.0f);
  // A level at exactly the surface pressure repeats the surface row; the
  // reference column of the comparisons below leaves it out as well.
  const ColumnStore same = one_point({{" SFC", 1000, 0, 24, 19},
                                      {"1000", 1000, 0, 24, 19},
                                      {" 850", 850, 1460, 16, 11},
                                      {" 700", 700, 3010, 5, -5},
                                      {" 500", 500, 5700, -12, -25},
                                      {" 300", 300, 9300, -38, -50}});
  CALCCAPE(&g, same, 8);
  const std::vector<float> want{1000, 850, 700, 500, 300};
  EXPECT_EQ(table_pressures(), want);
  EXPECT_EQ(reference_column(same, 0).p, want);
  SFCHFLG = sfch;
}

// A level at the height of the terrain (to 1 m below it) is at the ground
// and stays after the surface row; one further below stays out.
TEST(GridCapeColumn, LevelAtTheGroundStays) {
  Settings keep;
  const int sfch = SFCHFLG;
  SFCHFLG = 1;
  for (const auto& [z, kept] : std::vector<std::pair<float, bool>>{{0.0f, true}, {-0.9f, true}, {-2.0f, false}}) {
    const ColumnStore s = one_point({{" SFC", 1015.2f, 1.3e-20f, 24, 19},
                                     {"1000", 1000, z, 23, 18},
                                     {" 850", 850, 1460, 16, 11},
                                     {" 700", 700, 3010, 5, -5},
                                     {" 500", 500, 5700, -12, -25},
                                     {" 300", 300, 9300, -38, -50}});
    float g = -5.0f;
    CALCCAPE(&g, s, 8);
    std::vector<float> want{1015.2f, 1000, 850, 700, 500, 300};
    if (!kept) want.erase(want.begin() + 1);
    EXPECT_EQ(table_pressures(), want) << z;
  }
  SFCHFLG = sfch;
}

TEST(GridCapeColumn, SectionsLiftTheParcelOfTheCurrentLevel) {
  Settings keep;
  const ColumnStore s = one_point({{" SFC", 1000, 100, 28, 20},
                                   {" 950", 950, 540, 25, 19},
                                   {" 900", 900, 990, 21, 17},
                                   {" 850", 850, 1460, 17, 14},
                                   {" 700", 700, 3010, 6, -2},
                                   {" 500", 500, 5700, -11, -22},
                                   {" 300", 300, 9300, -38, -50}});
  GRIDHDR.LEVEL = Name4(" 850");
  CDSPKND = 'X';
  float g = 0;
  CALCCAPE(&g, s, 2);
  EXPECT_EQ(g, 850.0f);
  // The option stays for the later soundings of the line.
  EXPECT_EQ(OPTION, 3);
  CDSPKND = 'M';
  OPTION = 1;
  CALCCAPE(&g, s, 2);
  EXPECT_EQ(g, 1000.0f);
}

TEST(GridCapeColumn, FeetForHeightsButNotForTheMixedLayerTop) {
  Settings keep;
  const ColumnStore s = pick(one_point({{" SFC", 1000, 100, 30, 22},
                                        {" 950", 950, 540, 26, 20},
                                        {" 900", 900, 990, 22, 17},
                                        {" 850", 850, 1460, 18, 8},
                                        {" 800", 800, 1950, 20, -5},
                                        {" 700", 700, 3010, 12, -12},
                                        {" 600", 600, 4200, 3, -20},
                                        {" 500", 500, 5700, -8, -30},
                                        {" 400", 400, 7200, -20, -40},
                                        {" 300", 300, 9300, -36, -52}}),
                             {0});
  float m = 0, f = 0;
  CALCCAPE(&m, s, 9);
  LFEET = true;
  CALCCAPE(&f, s, 9);
  EXPECT_FLOAT_EQ(f, m * 3.28f);
  float heml_m = 0, heml_f = 0;
  LFEET = false;
  CALCCAPE(&heml_m, s, 205);
  LFEET = true;
  CALCCAPE(&heml_f, s, 205);
  EXPECT_EQ(heml_m, heml_f);
}

// The downdraft's source layer (100 hPa of lowest mean theta-e) ends
// between rows and its middle lies between them: warm-sector soundings on
// levels 25 hPa apart, each level moved by up to 9 hPa per column and its
// temperature and moisture perturbed per level, so neighbouring layers'
// means come close and the interpolated ends decide the source.  The
// grid's values are the traced run's and the point analysis's.
TEST(GridCapeColumn, DowndraftSourceBetweenRowsAsTracedAndPointRoads) {
  Settings keep;
  SFCHFLG = 1;
  constexpr int nx = 12, ny = 10, levels = 30;
  ColumnStore s;
  s.nx = nx;
  s.ny = ny;
  s.nlev = levels;
  s.values.assign(s.points() * levels * ColumnStore::NSLOT, 0.0f);
  s.zsfc.assign(s.points(), 0.0f);
  s.origin.assign(levels, 1.0f);
  for (int k = 0; k < levels; ++k) s.codes.emplace_back(std::to_string(1000 - 25 * k).c_str());
  std::mt19937 rng(31);
  std::uniform_real_distribution<float> dp(-9.0f, 9.0f), dt(-0.4f, 0.4f), dd(-1.5f, 0.0f);
  const auto& prof = zvbench::profiles();
  for (std::size_t q = 0; q < s.points(); ++q) {
    // The moister half of the warm-sector weights: a free parcel in most.
    const auto& pr = prof[prof.size() / 2 + q % (prof.size() - prof.size() / 2)];
    for (int k = 0; k < levels; ++k) {
      const double p = 1000.0 - 25.0 * k + (k == 0 ? -std::fabs(dp(rng)) : dp(rng));
      double z = 0, t = 0, td = 0;
      pr.at_pressure(p, z, t, td);
      const float tc = static_cast<float>(t - 273.15) + dt(rng);
      s.plane(k, ColumnStore::P)[q] = static_cast<float>(p);
      s.plane(k, ColumnStore::Z)[q] = static_cast<float>(z);
      s.plane(k, ColumnStore::T)[q] = tc;
      s.plane(k, ColumnStore::TD)[q] = std::min(static_cast<float>(td - 273.15) + dd(rng), tc);
      s.plane(k, ColumnStore::U)[q] = 5.0f;
      s.plane(k, ColumnStore::V)[q] = 5.0f;
    }
  }
  std::vector<float> grid(s.points(), -5.0f), traced(s.points(), -5.0f);
  CALCCAPE(grid.data(), s, 32);
  const bool was = g_trace;
  g_trace = true;
  CALCCAPE(traced.data(), s, 32);
  g_trace = was;
  int with_downdraft = 0;
  for (std::size_t q = 0; q < s.points(); ++q) {
    EXPECT_EQ(grid[q], traced[q]) << q;
    EXPECT_EQ(grid[q], direct(reference_column(s, q), 32)) << q;
    with_downdraft += grid[q] > 1.0f;
  }
  EXPECT_GT(with_downdraft, 100);
}

TEST(GridCapeColumn, MixedLayerValuesFollowTheLastSearch) {
  Settings keep;
  // Columns with and without an elevated mixed layer above a moist layer.
  const std::vector<std::vector<Row>> columns = {
      {{" SFC", 1000, 100, 28, 22},   {" 950", 950, 540, 25, 21},   {" 900", 900, 990, 22, 19},
       {" 850", 850, 1460, 24, 2},    {" 800", 800, 1950, 21, -2},  {" 750", 750, 2470, 17, -6},
       {" 700", 700, 3010, 12.5f, -10}, {" 600", 600, 4200, 3, -18}, {" 500", 500, 5700, -9, -28},
       {" 400", 400, 7200, -21, -40}, {" 300", 300, 9300, -37, -52}},
      {{" SFC", 1000, 100, 20, 12},   {" 950", 950, 540, 17, 10},   {" 900", 900, 990, 14, 8},
       {" 850", 850, 1460, 11, 5},    {" 800", 800, 1950, 8, 2},    {" 750", 750, 2470, 5, -1},
       {" 700", 700, 3010, 2, -4},    {" 600", 600, 4200, -5, -10}, {" 500", 500, 5700, -14, -20},
       {" 400", 400, 7200, -26, -32}, {" 300", 300, 9300, -41, -47}}};
  for (const auto& rows : columns) {
    const ColumnStore s = one_point(rows);
    const RefColumn c = reference_column(s, 0);
    c.fill_table();
    std::vector<float> t = c.t, td = c.td;
    LidResults lr;
    CALCLIDEML(c.p.data(), t.data(), td.data(), c.z.data(), c.n(), lr);
    for (int code : {205, 206, 207}) {
      float g = -5.0f;
      CALCCAPE(&g, s, static_cast<std::int16_t>(code));
      const float want = lr.last_flag == 0 || lr.last_flag == 1 ? shown(lr.value(code - 183)) : MISS;
      EXPECT_EQ(g, want) << code << " flag " << lr.last_flag << " " << lr.eml_flag;
    }
    float flag = 0;
    CALCCAPE(&flag, s, 204);
    EXPECT_EQ(flag, static_cast<float>(lr.eml_flag));
  }
}

// --- The convective run ---------------------------------------------------------

TEST(GridCapeRun, CollectionHoldsTheStoredColumns) {
  Convective cv;
  ColumnStore s;
  // The stability columns: the ground first, then the pressure levels,
  // lowest first.
  ASSERT_EQ(GETPARCEL(s, cv.nx, cv.ny, 0), 0) << cv.fx.log();
  EXPECT_EQ(s.nlev, 20);
  EXPECT_EQ(s.codes[0].view(), " SFC");
  EXPECT_EQ(s.codes[1].view(), "1000");
  EXPECT_EQ(SFCHFLG, 1);
  EXPECT_EQ(ESTFLG, 0);
  EXPECT_EQ(PRCLLEV[2].view(), " 950");
  EXPECT_EQ(GRIDHDR.LEVEL.view(), " 500");
  const auto t700 = cv.stored("TEMP", " 700"), z700 = cv.stored("HGHT", " 700"), psfc = cv.stored("PRES", " SFC");
  const auto zsfc = cv.stored("HGHT", " SFC"), u10 = cv.stored("UGRD", " 10M");
  GRIDHDR.LEVEL = Name4(" 500");
  const int k700 = 7;
  ASSERT_EQ(s.codes[k700].view(), " 700");
  for (std::size_t q : {std::size_t{0}, std::size_t{700}, cv.np() - 1}) {
    EXPECT_NEAR(s.at(k700, ColumnStore::T, q), t700[q] - 273.15f, 0.02f) << q;
    EXPECT_EQ(s.at(k700, ColumnStore::Z, q), z700[q]) << q;
    EXPECT_NEAR(s.at(k700, ColumnStore::P, q), 700.0f, 1e-3f);
    EXPECT_EQ(s.zsfc[q], zsfc[q]);
  }
  // The ground's wind from 10 m; the same order when every level is asked
  // for.
  ASSERT_EQ(GETPARCEL(s, cv.nx, cv.ny, 1), 0) << cv.fx.log();
  EXPECT_EQ(s.nlev, 20);
  EXPECT_EQ(s.codes[0].view(), " SFC");
  for (std::size_t q : {std::size_t{0}, std::size_t{700}, cv.np() - 1}) {
    EXPECT_NEAR(s.at(0, ColumnStore::P, q), psfc[q], 0.01f) << q;
    EXPECT_EQ(s.at(0, ColumnStore::U, q), u10[q]) << q;
  }
}

TEST(GridCapeRun, MissingLevelsAreRefilled) {
  Convective cv({{"TEMP", " 700"}, {"DWPT", " 600"}, {"DWPT", " 550"}, {"DWPT", " 100"}});
  ColumnStore s;
  ASSERT_EQ(GETPARCEL(s, cv.nx, cv.ny, 0), 0) << cv.fx.log();
  EXPECT_EQ(ESTFLG, 1);
  auto level = [&](const char* c) {
    for (int k = 0; k < s.nlev; ++k)
      if (s.codes[static_cast<std::size_t>(k)].view() == c) return k;
    return -1;
  };
  const int k700 = level(" 700"), k600 = level(" 600"), k550 = level(" 550"), k100 = level(" 100");
  for (std::size_t q : {std::size_t{0}, std::size_t{1234}, cv.np() - 1}) {
    const float t750 = s.at(k700 - 1, ColumnStore::T, q), t650 = s.at(k700 + 1, ColumnStore::T, q);
    EXPECT_FLOAT_EQ(s.at(k700, ColumnStore::T, q), t750 + 0.5f * (t650 - t750)) << q;
    const float d650 = s.at(k600 - 1, ColumnStore::TD, q), d500 = s.at(k550 + 1, ColumnStore::TD, q);
    EXPECT_NEAR(s.at(k600, ColumnStore::TD, q), d650 + (d500 - d650) / 3.0f, 1e-4f) << q;
    EXPECT_NEAR(s.at(k550, ColumnStore::TD, q), d650 + 2.0f * (d500 - d650) / 3.0f, 1e-4f) << q;
    EXPECT_FLOAT_EQ(s.at(k100, ColumnStore::TD, q), s.at(k100, ColumnStore::T, q) - 30.0f) << q;
  }
}

TEST(GridCapeRun, GridEqualsTheOneColumnAnalysis) {
  Convective cv;
  OPTION = 1;
  ColumnStore s;
  ASSERT_EQ(GETPARCEL(s, cv.nx, cv.ny, 0), 0) << cv.fx.log();
  std::mt19937 rng(53);
  std::vector<std::size_t> pts;
  for (int k = 0; k < 50; ++k) pts.push_back(std::uniform_int_distribution<std::size_t>(0, cv.np() - 1)(rng));
  const ColumnStore some = pick(s, pts);
  for (int code : {1,   -1,  8,   26,  32,  100, 101, 102, 103, 104, 105, 106, 110,
                   111, 112, 113, 114, 118, 119, 120, 121, 123, 124, 125, 208}) {
    std::vector<float> g(pts.size(), -5.0f);
    CALCCAPE(g.data(), some, static_cast<std::int16_t>(code));
    for (std::size_t i = 0; i < pts.size(); ++i) {
      const RefColumn c = reference_column(s, pts[i]);
      float want = direct(c, code);
      if (code == 1 && want == MISS) want = -1.0f;
      if (code == -1 && want == MISS) want = 1.0f;
      EXPECT_EQ(g[i], want) << "code " << code << " point " << pts[i];
    }
    // A traced run analyses every column in full: the same grid.
    std::vector<float> traced(pts.size(), -5.0f);
    const bool keep = g_trace;
    g_trace = true;
    CALCCAPE(traced.data(), some, static_cast<std::int16_t>(code));
    g_trace = keep;
    EXPECT_EQ(traced, g) << "code " << code;
  }
}

// A column without an LFC has no CAPE, so the significant-tornado
// composites of its parcel are 0 (their products hold CAPE), whatever parcel
// the module held before, traced or not, at the last point or inside the
// loop.
TEST(GridCapeRun, TornadoCompositesWithoutFreeConvectionAreZero) {
  Convective cv;
  OPTION = 1;
  ColumnStore s;
  ASSERT_EQ(GETPARCEL(s, cv.nx, cv.ny, 0), 0) << cv.fx.log();
  // Behind the dryline (104W 35N): dew points near freezing under a deep
  // dry column.
  const std::size_t q = static_cast<std::size_t>(qdxconvect::WARM_J * cv.nx + 2);
  ConvectResults r;
  const RefColumn c = reference_column(s, q);
  CALCCONVECT(1, 1, c.p.data(), c.t.data(), c.td.data(), c.z.data(), c.n(), 0, r, ConvectRun::every_stage);
  ASSERT_EQ(r[ConvectResults::CAPE], -1.0f);
  for (const ColumnStore& some : {pick(s, {q}), pick(s, {q, q, q})})
    for (int code : {113, 114, 118})
      for (bool traced : {false, true}) {
        SHARP95_STRUCT.lplvals = LiftedParcel{};
        std::vector<float> g(some.points(), -5.0f);
        const bool keep = g_trace;
        g_trace = traced;
        CALCCAPE(g.data(), some, static_cast<std::int16_t>(code));
        g_trace = keep;
        EXPECT_EQ(g, std::vector<float>(some.points(), 0.0f)) << "code " << code << " traced " << traced;
      }
}

TEST(GridCapeRun, WarmSectorCapeMeetsTheReferenceParcel) {
  Convective cv;
  std::vector<float> g;
  ASSERT_EQ(cv.get("CPOS", g), 0) << cv.fx.log();
  EXPECT_EQ(IPRGMSG, 1);
  EXPECT_EQ(ITHKND, 1);
  // The centre of the warm sector holds the Weisman-Klemp column.
  const std::size_t q = static_cast<std::size_t>(qdxconvect::WARM_J * cv.nx + qdxconvect::WARM_I);
  const auto ref = zvtest::wk_reference_parcel({}, false);
  EXPECT_NEAR(g[q], ref.cape, 0.10 * ref.cape);
  // Cool dry air has none.
  EXPECT_EQ(g[static_cast<std::size_t>(cv.nx * (cv.ny - 1))], -1.0f);
  EXPECT_EQ(GRIDHDR.LEVEL.view(), " 500");
  const std::string log = cv.fx.log();
  EXPECT_NE(log.find("CALCULATING CPOS - PLEASE WAIT..."), std::string::npos);
  EXPECT_NE(log.find("COLLECTING DATA - PLEASE WAIT..."), std::string::npos);
}

TEST(GridCapeRun, LiftedIndexLevelFromTheName) {
  Convective cv;
  std::vector<float> a, b;
  ASSERT_EQ(cv.get("LFTDX850", a), 0);
  EXPECT_EQ(LFTDXP.view(), "850");
  ASSERT_EQ(cv.get("LFTDX", b), 0);
  EXPECT_EQ(LFTDXP.view(), "   ");
  EXPECT_NE(a[0], b[0]);
}

TEST(GridCapeRun, NamesWithoutARoutineFailAndSaySo) {
  Convective cv;
  for (const char* n : {"SWTS", "CPOS1", "SMV3075"}) {
    std::vector<float> g;
    IPRGMSG = 0;
    Chars<10> name(n);
    int iflg = 0;
    std::vector<float> plane(cv.np(), 7.0f);
    EXPECT_EQ(GETSTAB(name, plane.data(), cv.nx, cv.ny, Name4(" 500"), 0, iflg), 1) << n;
    EXPECT_EQ(plane[0], 7.0f);
    EXPECT_EQ(IPRGMSG, 1);
    EXPECT_EQ(name.view().substr(0, std::string(n).size()), n);
    EXPECT_NE(cv.get(n, g), 0) << n;
  }
  const std::string log = cv.fx.log();
  EXPECT_NE(log.find("SWTS IS NOT A STABILITY PARAMETER"), std::string::npos);
  EXPECT_NE(log.find("NOT FOUND - TRY AGAIN"), std::string::npos);
}

TEST(GridCapeRun, ClassicIndicesSkipTheCollection) {
  Convective cv;
  std::vector<float> g;
  ASSERT_EQ(cv.get("SHOW", g), 0);
  EXPECT_EQ(IPRGMSG, 1);
  EXPECT_EQ(cv.fx.log().find("COLLECTING DATA"), std::string::npos);
  ASSERT_EQ(cv.get("TOTL", g), 0);
  EXPECT_EQ(GRIDHDR.LEVEL.view(), " 500");
}

TEST(GridCapeRun, WithoutALevelListStatusOne) {
  Convective cv;
  // A folder where the level list should be: it can neither be written nor read.
  std::filesystem::remove(cv.fx.dir.at("CURRLEV.DSP"));
  std::filesystem::create_directories(cv.fx.dir.at("CURRLEV.DSP"));
  std::vector<float> plane(cv.np(), 7.0f);
  Chars<10> name("CPOS");
  int iflg = 0;
  EXPECT_EQ(GETSTAB(name, plane.data(), cv.nx, cv.ny, Name4(" 500"), 0, iflg), 1);
  EXPECT_EQ(plane[0], 7.0f);
  EXPECT_EQ(IPRGMSG, 1);
  const std::string log = cv.fx.log();
  EXPECT_NE(log.find("****ERROR OPENING CURRLEV.DSP"), std::string::npos);
  EXPECT_NE(log.find("UNABLE TO CALCULATE PARAMETER - UNABLE TO OPEN FILE"), std::string::npos);
}

// A file of three pressure levels: too few for columns, enough for the
// fixed-level indices.
struct ThreeLevels {
  QdxFixture fx;
  Settings settings;
  std::size_t np = 0;
  ThreeLevels() {
    fx.fields.clear();
    np = static_cast<std::size_t>(fx.nx * fx.ny);
    auto add = [&](const char* n, const char* lv, float v) { fx.fields.push_back({n, lv, 0, std::vector<float>(np, v)}); };
    struct L {
      const char* code;
      float t, td, z;
    };
    add("ALAT", " SFC", 40.0f);
    add("ALON", " SFC", -100.0f);
    for (const L& l : {L{" 850", 293.15f, 288.15f, 1500}, L{" 700", 281.15f, 275.15f, 3000},
                       L{" 500", 263.15f, 243.15f, 5600}}) {
      add("TEMP", l.code, l.t);
      add("DWPT", l.code, l.td);
      add("HGHT", l.code, l.z);
      add("UGRD", l.code, 10.0f);
      add("VGRD", l.code, 0.0f);
    }
    EXPECT_EQ(fx.write(), "");
    CFILESTRING = "OPEN MODEL\\23010100.GFS";
    int x = 0, y = 0, st = 0;
    GRDOPN(true, x, y, nullptr, st);
    EXPECT_EQ(st, 0) << fx.log();
    g_data_hooks.reset();
    diagnostics_install_hooks();
    GRIDHDR.LEVEL = Name4(" 850");
    GRIDHDR.LAYER[0] = Name4(" 850");
    GRIDHDR.LAYER[1] = Name4(" 500");
    GRIDHDR.FHR = 0;
  }
  ~ThreeLevels() { g_data_hooks.reset(); }
  int get(const char* name, std::vector<float>& out) {
    out.assign(np * 4, -1.0f);
    GRIDHDR.LYROPT = GRIDHDR.TIMOPT = 0;
    Chars<10> n(name);
    int x = fx.nx, y = fx.ny, st = 0;
    GRDGET(n, out.data(), x, y, st);
    return st;
  }
};

TEST(GridCapeRun, FewerThanFiveLevels) {
  ThreeLevels f;
  std::vector<float> g;
  EXPECT_EQ(f.get("CPOS", g), 2);
  EXPECT_NE(f.fx.log().find("UNABLE TO CALCULATE PARAMETER - NOT ENOUGH LEVELS"), std::string::npos);
  ASSERT_EQ(f.get("KINX", g), 0) << f.fx.log();
  // T850 20, Td850 15, T700 8, Td700 2, T500 -10.
  EXPECT_NEAR(g[0], 39.0f, 0.03f);  // dew points come as kelvin - 273.15
  ASSERT_EQ(f.get("LIFT", g), 0) << f.fx.log();
  EXPECT_NEAR(g[0], lifted_index(850, 20, 15, 500, -10), 0.03f);
}

// --- Classic indices --------------------------------------------------------------

TEST(ClassicIndices, Formulas) {
  EXPECT_FLOAT_EQ(k_index(20, 15, 8, 2, -10), 39.0f);
  // SWEAT: TT 48 has no totals term, TT 55 gives 120; a negative dew point adds nothing.
  EXPECT_FLOAT_EQ(sweat_no_shear(10, 48, 20, 40), 12 * 10 + 2 * 20 + 40.0f);
  EXPECT_FLOAT_EQ(sweat_no_shear(10, 55, 20, 40), 12 * 10 + 120 + 2 * 20 + 40.0f);
  EXPECT_FLOAT_EQ(sweat_no_shear(-4, 48, 20, 40), 2 * 20 + 40.0f);
  EXPECT_FLOAT_EQ(total_totals(20, 15, -10), 55.0f);
}

// Temperature (K) at ptop of the parcel (p, t, td in Celsius) lifted dry to
// its condensation level (Bolton) and then along the pseudo-adiabat by
// fourth-order steps.
double rk4_parcel(double p, double t, double td, double ptop) {
  const double tk = t + 273.15, tdk = td + 273.15;
  const double tl = 1.0 / (1.0 / (tdk - 56.0) + std::log(tk / tdk) / 800.0) + 56.0;
  double pl = p * std::pow(tl / tk, 1.0 / 0.2854);
  double x = tl;
  const int steps = 2000;
  const double h = (ptop - pl) / steps;
  for (int i = 0; i < steps; ++i) {
    const double k1 = zvtest::pseudo_adiabat_dtdp(pl, x);
    const double k2 = zvtest::pseudo_adiabat_dtdp(pl + h / 2, x + h / 2 * k1);
    const double k3 = zvtest::pseudo_adiabat_dtdp(pl + h / 2, x + h / 2 * k2);
    const double k4 = zvtest::pseudo_adiabat_dtdp(pl + h, x + h * k3);
    x += h / 6 * (k1 + 2 * k2 + 2 * k3 + k4);
    pl += h;
  }
  return x;
}

TEST(ClassicIndices, ShowalterAndLiftedAgainstTheMoistAdiabat) {
  struct Case {
    float p, t, td, t500;
  };
  for (const Case& c : {Case{850, 20, 15, -10}, Case{850, 14, 6, -18}, Case{1000, 30, 22, -8}, Case{950, 25, 18, -12}}) {
    const double parcel = rk4_parcel(c.p, c.t, c.td, 500.0);
    EXPECT_NEAR(lifted_index(c.p, c.t, c.td, 500, c.t500), c.t500 + 273.15 - parcel, 0.5) << c.p << " " << c.t;
    if (c.p == 850) {
      EXPECT_NEAR(showalter_index(c.t, c.td, c.t500), c.t500 + 273.15 - parcel, 0.5) << c.t;
    }
  }
}

TEST(ClassicIndices, GridsOfTheConvectiveRun) {
  Convective cv;
  std::vector<float> kinx, totl, show, lift, swet, ctot, vtot;
  ASSERT_EQ(cv.get("KINX", kinx), 0);
  ASSERT_EQ(cv.get("TOTL", totl), 0);
  ASSERT_EQ(cv.get("CTOT", ctot), 0);
  ASSERT_EQ(cv.get("VTOT", vtot), 0);
  ASSERT_EQ(cv.get("SHOW", show), 0);
  ASSERT_EQ(cv.get("SWET", swet), 0);
  GRIDHDR.LAYER[0] = Name4(" SFC");
  GRIDHDR.LAYER[1] = Name4(" 500");
  ASSERT_EQ(cv.get("LIFT", lift), 0) << cv.fx.log();
  const auto t850 = cv.stored("TEMP", " 850"), d850 = cv.stored("DWPT", " 850");
  const auto t700 = cv.stored("TEMP", " 700"), d700 = cv.stored("DWPT", " 700");
  const auto t500 = cv.stored("TEMP", " 500"), u850 = cv.stored("UGRD", " 850"), v850 = cv.stored("VGRD", " 850");
  const auto u500 = cv.stored("UGRD", " 500"), v500 = cv.stored("VGRD", " 500");
  const auto ps = cv.stored("PRES", " SFC"), ts = cv.stored("TEMP", " SFC"), ds = cv.stored("DWPT", " SFC");
  for (std::size_t q : {std::size_t{0}, std::size_t{qdxconvect::WARM_J * qdxconvect::NX + qdxconvect::WARM_I}, cv.np() - 1}) {
    const float a = t850[q] - 273.15f, b = d850[q] - 273.15f, c = t700[q] - 273.15f, d = d700[q] - 273.15f,
                e = t500[q] - 273.15f;
    EXPECT_NEAR(kinx[q], k_index(a, b, c, d, e), 0.02f) << q;
    EXPECT_NEAR(totl[q], total_totals(a, b, e), 0.02f) << q;
    EXPECT_NEAR(ctot[q], b - e, 0.02f) << q;
    EXPECT_NEAR(vtot[q], a - e, 0.02f) << q;
    EXPECT_NEAR(show[q], e + 273.15 - rk4_parcel(850, a, b, 500), 0.5) << q;
    const float f850 = std::hypot(u850[q], v850[q]) * 1.9425f, f500 = std::hypot(u500[q], v500[q]) * 1.9425f;
    EXPECT_NEAR(swet[q], sweat_no_shear(b, total_totals(a, b, e), f850, f500), 0.05f) << q;
    EXPECT_NEAR(lift[q], e + 273.15 - rk4_parcel(ps[q], ts[q] - 273.15f, ds[q] - 273.15f, 500.0), 0.5) << q;
  }
  // With virtual temperatures the parcel, lifted from its own temperature,
  // and the environment are compared at 500 hPa in virtual temperature,
  // each with its own vapour: the parcel saturated there (Bolton's 1980
  // saturation vapour pressure), the environment with its dew point.
  std::vector<float> liftv;
  GRIDHDR.LEVEL = Name4(" 500");
  VTMP = true;
  ASSERT_EQ(cv.get("LIFT", liftv), 0);
  VTMP = false;
  const std::size_t q = qdxconvect::WARM_J * qdxconvect::NX + qdxconvect::WARM_I;
  const auto d500 = cv.stored("DWPT", " 500");
  const double tp = rk4_parcel(ps[q], ts[q] - 273.15, ds[q] - 273.15, 500.0), te = t500[q];
  auto mixing = [](double tk) {
    const double e = 6.112 * std::exp(17.67 * (tk - 273.15) / (tk - 29.65));
    return 0.622 * e / (500.0 - e);
  };
  auto virt = [](double tk, double w) { return tk * (1.0 + w / 0.622) / (1.0 + w); };
  const double want = virt(te, mixing(d500[q])) - virt(tp, mixing(tp));
  EXPECT_NEAR(liftv[q], want, 0.5);
  // The virtual correction itself, the same parcel on both.
  EXPECT_NEAR(liftv[q] - lift[q], want - (te - tp), 0.1);
  EXPECT_EQ(GRIDHDR.LEVEL.view(), " 500");
}


// The column loop on several threads gives the grid of one thread bit for
// bit, and leaves the module's block as one thread leaves it: the last
// point's sounding and analysis.
TEST(GridCapeRun, ThreadsGiveTheGridOfOneThread) {
  Settings settings;
  SFCHFLG = 1;
  const ColumnStore s = zvbench::columns(13, 11);
  struct Run {
    std::vector<float> grid;
    std::vector<float> table;
    int rows = 0;
    ParcelResults parcel;
  };
  auto run = [&](int threads, int code) {
    set_column_thread_count(threads);
    Run r;
    r.grid.assign(s.points(), -5.0f);
    CALCCAPE(r.grid.data(), s, static_cast<std::int16_t>(code));
    r.rows = SHARP95_STRUCT.sounding_level_count;
    for (int k = 0; k < r.rows; ++k)
      r.table.insert(r.table.end(), SHARP95_STRUCT.sounding_table[k], SHARP95_STRUCT.sounding_table[k] + 8);
    r.parcel = SHARP95_STRUCT.parcel_results;
    return r;
  };
  for (int option : {1, 0, 2})
    for (int code : {1, -1, 8, 20, 26, 30, 31, 32, 33, 100, 102, 110, 119, 208}) {
      OPTION = option;
      const Run one = run(1, code);
      const Run many = run(4, code);
      ASSERT_EQ(one.grid.size(), many.grid.size());
      EXPECT_EQ(std::memcmp(one.grid.data(), many.grid.data(), one.grid.size() * sizeof(float)), 0)
          << "code " << code << " option " << option;
      EXPECT_EQ(one.rows, many.rows);
      EXPECT_EQ(one.table, many.table) << "code " << code;
      EXPECT_EQ(std::memcmp(&one.parcel, &many.parcel, sizeof one.parcel), 0) << "code " << code;
    }
  set_column_thread_count(0);
}

}  // namespace

// The wind composites of the warm sector's Weisman-Klemp column under the
// quarter-circle hodograph against the published definitions worked on the
// analytic profile (the storm motion of Bunkers et al. 2000, helicity on
// 10 m steps, the bulk Richardson number shear from density-weighted
// means), with the grid's own CAPE for the two indices that take the
// parcel analysis's CAPE (BRN and EHI).
TEST(GridCapeRun, WindCompositesOfTheWarmSector) {
  Convective cv;
  const ShrLyrBlock saved = SHRLYR;
  std::vector<float> cpos, ehi, scp, stp, brch;
  ASSERT_EQ(cv.get("CPOS", cpos), 0) << cv.fx.log();
  ASSERT_EQ(cv.get("EHINDX", ehi), 0) << cv.fx.log();
  ASSERT_EQ(cv.get("SCP", scp), 0) << cv.fx.log();
  ASSERT_EQ(cv.get("STP", stp), 0) << cv.fx.log();
  ASSERT_EQ(cv.get("BRCH", brch), 0) << cv.fx.log();
  SHRLYR = saved;
  const std::size_t q = static_cast<std::size_t>(qdxconvect::WARM_J * cv.nx + qdxconvect::WARM_I);
  ASSERT_NEAR(qdxconvect::warm_weight(qdxconvect::WARM_I, qdxconvect::WARM_J), 1.0, 1e-9);
  const zvtest::WindProfile wind = [](double h) {
    zvtest::Vec2 w;
    qdxconvect::wind(h, 1.0, w.u, w.v);
    return w;
  };
  const zvtest::WkParams wk;
  std::vector<double> rho;
  for (double h = 0; h <= 6010; h += 10) {
    const zvtest::WkState st = zvtest::wk_state(wk, h);
    rho.push_back(st.p / (st.t * (1 + 0.61 * st.w)));
  }
  const zvtest::DensityProfile density = [&](double h) {
    return rho[std::min(rho.size() - 1, static_cast<std::size_t>(h / 10.0))];
  };
  const zvtest::Vec2 rm = zvtest::bunkers_motion(wind, true);
  const double h3 = zvtest::helicity(wind, 3000, rm), h1 = zvtest::helicity(wind, 1000, rm);
  const double shear = zvtest::brn_shear(wind, density);
  const zvtest::WkParcel sb = zvtest::wk_reference_parcel(wk, false);
  double lo = 0, hi = 6000;
  for (int k = 0; k < 40; ++k) (zvtest::wk_state(wk, 0.5 * (lo + hi)).p > sb.p_lcl ? lo : hi) = 0.5 * (lo + hi);
  const double shear6 = std::hypot(wind(6000).u - wind(0).u, wind(6000).v - wind(0).v);
  const double want_stp = zvtest::stp_fixed(sb.cape, 0.5 * (lo + hi), h1, shear6);
  const zvtest::WkParcel mu = zvtest::wk_reference_parcel(wk, false, zvtest::wk_most_unstable_height(wk));
  const double want_scp = zvtest::scp(mu.cape, h3, shear);
  const double want_ehi = zvtest::ehi(cpos[q], h3), want_brn = zvtest::brn(cpos[q], shear);
  ASSERT_GT(cpos[q], 1000.0f);
  EXPECT_NEAR(brch[q], want_brn, 0.05 * want_brn);
  // The surface parcel lifted through the 50 hPa levels of the collected
  // column, whose lowest wind is the 950 hPa one (451 m), so that the
  // turning below it is not in its 0-1 km helicity: within 10 %.
  EXPECT_NEAR(stp[q], want_stp, 0.10 * want_stp);
  // EHI and SCP from the collected column, whose lowest wind here is the
  // 950 hPa one (451 m): the one-column analysis of that column, and the
  // reference within 10 % (EHI) and 25 % (SCP, whose most-unstable parcel
  // starts below 451 m on the analytic profile).
  ColumnStore cs;
  ASSERT_EQ(GETPARCEL(cs, cv.nx, cv.ny, 0), 0) << cv.fx.log();
  const RefColumn c = reference_column(cs, q);
  EXPECT_NEAR(ehi[q], direct(c, 107), 1e-4f * ehi[q]);
  EXPECT_NEAR(scp[q], direct(c, 109), 1e-4f * scp[q]);
  EXPECT_NEAR(ehi[q], want_ehi, 0.10 * want_ehi);
  EXPECT_NEAR(scp[q], want_scp, 0.25 * want_scp);
}

// Bulk Richardson number and wind-profile words on the convective run.
TEST(GridShearRun, BulkRichardsonNumberOnTheConvectiveRun) {
  Convective cv;
  const ShrLyrBlock saved = SHRLYR;
  std::vector<float> brch, dbrch;
  ASSERT_EQ(cv.get("BRCH", brch), 0) << cv.fx.log();    // shear layer 0-6000 m
  ASSERT_EQ(cv.get("DBRCH", dbrch), 0) << cv.fx.log();  // shear layer 0-9000 m
  int differ = 0;
  for (std::size_t k = 0; k < cv.np(); ++k) {
    if (brch[k] != MISS) {
      EXPECT_GE(brch[k], 0.0f);
      EXPECT_LE(brch[k], 200.1f);
    }
    differ += brch[k] != dbrch[k];
  }
  EXPECT_GT(differ, 0);
  SHRLYR = saved;
}

TEST(GridShearRun, RefusedStormMotionsAndCollectedShear) {
  Convective cv;
  const ShrLyrBlock saved = SHRLYR;
  SHRLYR = ShrLyrBlock{};
  for (const char* n : {"SMV3075", "SMV1585U"}) {
    std::vector<float> planes(cv.np() * 2, 7.0f);
    Chars<10> name(n);
    EXPECT_EQ(GETSHEAR(name, planes.data(), 1, Name4("1000"), Name4(" 500"), cv.nx, cv.ny), 1) << n;
    const std::size_t used = std::string(n).size() == 7 ? 2 : 1;
    for (std::size_t k = 0; k < cv.np() * used; ++k) ASSERT_EQ(planes[k], MISS) << n;
    EXPECT_NE(cv.fx.log().find(std::string("GETSHEAR: ") + n + " IS NOT AVAILABLE"), std::string::npos);
  }
  // BLKS (layer 0-6000 m) over the collected columns: values everywhere.
  std::vector<float> blks(cv.np(), 7.0f);
  Chars<10> name("BLKS");
  ASSERT_EQ(GETSHEAR(name, blks.data(), 1, Name4("1000"), Name4(" 500"), cv.nx, cv.ny), 0) << cv.fx.log();
  int present = 0;
  for (float b : blks) present += b != MISS && b >= 0.0f && b < 200.0f;
  EXPECT_GT(present, static_cast<int>(cv.np()) / 2);
  SHRLYR = saved;
}
