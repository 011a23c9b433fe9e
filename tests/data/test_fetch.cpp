#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <span>

#include "common/hooks_data.h"
#include "common/missing.h"
#include "data/derive_standin.h"
#include "data/getit.h"
#include "data/getlvl.h"
#include "data/grdopn.h"
#include "data/mpfltn.h"
#include "data/stogrid.h"
#include "fixture.h"
#include "tools/qdxsample.h"

using namespace zv;
using zvtest::QdxFixture;

namespace {

int open_name(const std::string& name) {
  CFILESTRING = "OPEN " + name;
  int nx = 0, ny = 0, st = 0;
  GRDOPN(true, nx, ny, nullptr, st);
  return st;
}

const std::vector<float>& stored(const std::vector<qdxw::Field>& fs, const std::string& n, const std::string& l,
                                 int h) {
  for (const auto& f : fs)
    if (f.name == n && f.level == l && f.hour == h) return f.values;
  static std::vector<float> none;
  return none;
}

struct SampleRun {
  QdxFixture fx;
  qdxw::FileLayout layout;
  std::vector<qdxw::Field> fields;
  SampleRun() {
    qdxsample::make(fx.dir.path(), layout, fields);
    EXPECT_EQ(qdxw::write(layout, fields), "");
    DATDIR = "MODEL\\";
    EXPECT_EQ(open_name("26121200.SYN"), 0);
  }
};

}  // namespace

TEST(SampleRun, OpensWithHeaderLines) {
  SampleRun s;
  const std::string log = s.fx.log();
  EXPECT_NE(log.find(" GSZ,XS/E,YS/E=6045 1 93 1 65"), std::string::npos);
  EXPECT_NE(log.find("GRDDRX3: NPM,NLV,NFH = 13 10 5"), std::string::npos);
  EXPECT_EQ(FILINF.IFLNTH, 12116);
  EXPECT_EQ(GRIDNAV.IPJTYP.str(), "NLCC");
  EXPECT_FLOAT_EQ(GRIDNAV.GLONVT, 95.0f);
  EXPECT_FLOAT_EQ(GRIDNAV.TRULAT, 25.0f);
  EXPECT_EQ(GRIDHDR.NX, 93);
  auto ct = s.fx.dir.read_bytes("CURRTIM.DSP");
  EXPECT_EQ(std::string(ct.begin(), ct.end()), "   0   6  12  18  24");
}

TEST(SampleRun, Temp500Hour12ExactWholeAndWindowStep2) {
  SampleRun s;
  const auto& want = stored(s.fields, "TEMP", " 500", 12);
  ASSERT_EQ(want.size(), 93u * 65);
  std::vector<float> g(93 * 65, -1.0f);
  int st = 0;
  GETIT(Chars<8>("TEMP"), g.data(), Name4(" 500"), 12, st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(g, want);
  // Sub-window 11..29 x 5..21 with step 2.
  GRDSUB.IXSQ = 11;
  GRDSUB.IXEQ = 29;
  GRDSUB.JYSQ = 5;
  GRDSUB.JYEQ = 21;
  GRDSUB.ISBSKP = 2;
  int wx = 0, wy = 0;
  getit_window(wx, wy);
  ASSERT_EQ(wx, 10);
  ASSERT_EQ(wy, 9);
  std::vector<float> w(static_cast<std::size_t>(wx) * wy, -1.0f);
  GETIT(Chars<8>("TEMP"), w.data(), Name4(" 500"), 12, st);
  ASSERT_EQ(st, 0);
  for (int j = 0; j < wy; ++j)
    for (int i = 0; i < wx; ++i)
      EXPECT_EQ(w[j * wx + i], want[(5 - 1 + 2 * j) * 93 + (11 - 1 + 2 * i)]) << i << "," << j;
  // GRDGET: TEMP in Celsius, TMPK in kelvin with the item kept.
  GRDSUB.IXSQ = 1;
  GRDSUB.IXEQ = 93;
  GRDSUB.JYSQ = 1;
  GRDSUB.JYEQ = 65;
  GRDSUB.ISBSKP = 1;
  GRIDHDR.LEVEL = " 500";
  GRIDHDR.FHR = 12;
  std::vector<float> stack(93 * 65 * 6);
  int nx = 93, ny = 65;
  Chars<10> name(" TEMP");
  st = 0;
  GRDGET(name, stack.data(), nx, ny, st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(name.str(), "TEMP      ");
  EXPECT_FLOAT_EQ(stack[100], want[100] - 273.15f);
  name = "TMPK";
  GRDGET(name, stack.data(), nx, ny, st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(name.str(), "TMPK      ");
  EXPECT_EQ(stack[100], want[100]);
}

TEST(SampleRun, LayerAndTimeOperations) {
  SampleRun s;
  std::vector<float> stack(93 * 65 * 6);
  int nx = 93, ny = 65, st = 0;
  GRIDHDR.LEVEL = " 500";
  GRIDHDR.FHR = 12;
  GRIDHDR.LAYER[0] = " 500";
  GRIDHDR.LAYER[1] = " 850";
  GRIDHDR.LYROPT = 4;
  Chars<10> name("HGHT");
  GRDGET(name, stack.data(), nx, ny, st);
  ASSERT_EQ(st, 0);
  const auto& z500 = stored(s.fields, "HGHT", " 500", 12);
  const auto& z850 = stored(s.fields, "HGHT", " 850", 12);
  EXPECT_FLOAT_EQ(stack[777], z850[777] - z500[777]);
  EXPECT_EQ(GRIDHDR.LEVEL.str(), " 850");
  GRIDHDR.LYROPT = 0;
  GRIDHDR.LEVEL = " 500";
  GRIDHDR.TIMOPT = 5;
  GRIDHDR.FHRS[0] = 12;
  GRIDHDR.FHRS[1] = 24;
  GRDGET(name, stack.data(), nx, ny, st);
  ASSERT_EQ(st, 0);
  const auto& z24 = stored(s.fields, "HGHT", " 500", 24);
  EXPECT_NEAR(stack[777], (z24[777] - z500[777]) / 43200.0f, 1e-6);
  GRIDHDR.TIMOPT = 0;
  // A failed fetch clears the operations and reports NOT FOUND.
  GRIDHDR.LYROPT = 3;
  name = "NOPE";
  std::string shown;
  g_data_hooks.wtqdxln = [&](int, std::string_view t) { shown = std::string(t); };
  GRDGET(name, stack.data(), nx, ny, st);
  EXPECT_EQ(st, 301);
  EXPECT_EQ(GRIDHDR.LYROPT, 0);
  EXPECT_NE(shown.find("NOT FOUND - TRY AGAIN"), std::string::npos);
  shown.clear();
  st = -999;  // quiet request
  GRDGET(name, stack.data(), nx, ny, st);
  EXPECT_EQ(st, 301);
  EXPECT_TRUE(shown.empty());
  g_data_hooks.reset();
}

TEST(SampleRun, SurfacePressureInPaBecomesHpa) {
  SampleRun s;
  std::vector<float> stack(93 * 65 * 6);
  int nx = 93, ny = 65, st = 0;
  GRIDHDR.LEVEL = " SFC";
  GRIDHDR.FHR = 0;
  Chars<10> name("PRES");
  GRDGET(name, stack.data(), nx, ny, st);
  ASSERT_EQ(st, 0);
  const auto& ps = stored(s.fields, "PRES", " SFC", 0);
  EXPECT_FLOAT_EQ(stack[5], ps[5] / 100.0f);
  // Sigma level S980: 0.98 x surface pressure.
  Chars<8> pn("PRES");
  Name4 lv("S980");
  GETLVL(pn, stack.data(), nx, ny, lv, 0, st);
  ASSERT_EQ(st, 0);
  EXPECT_NEAR(stack[5], 0.98f * ps[5] / 100.0f, 1e-3);
  EXPECT_EQ(lv.str(), "S980");
  // A pressure level without a stored field is a constant.
  lv = " 400";
  GETLVL(pn, stack.data(), nx, ny, lv, 0, st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(stack[17], 400.0f);
  // PMSL stored in Pa at " MSL".
  Chars<8> pm("PMSL");
  lv = " MSL";
  GETLVL(pm, stack.data(), nx, ny, lv, 6, st);
  ASSERT_EQ(st, 0);
  EXPECT_FLOAT_EQ(stack[3], stored(s.fields, "PMSL", " MSL", 6)[3] / 100.0f);
}

TEST(FetchFixture, FallbacksAndUnits) {
  QdxFixture fx;
  fx.add("ALAT", " SFC", 0);
  fx.add("ALON", " SFC", 0);
  fx.add("TMP2", "  2M", 0);
  fx.add("HGHT", " SFC", 0);
  fx.add("PRES", " SFC", 0);
  fx.add("PRES", " MSL", 0);
  fx.add("RELH", " 500", 0);
  fx.fields[4].values.assign(80, 1000.0f);    // surface pressure 1000 hPa
  fx.fields[3].values.assign(80, 0.0f);       // at height 0
  fx.fields[5].values.assign(80, 101325.0f);  // MSL pressure in Pa
  fx.fields[6].values.assign(80, 0.0f);       // RELH 0
  ASSERT_EQ(fx.write(), "");
  ASSERT_EQ(open_name("MODEL\\23010100.GFS"), 0);
  std::vector<float> stack(80 * 6);
  int nx = 10, ny = 8, st = 0;
  // SFC falls back to 2M and LEVEL reads " SFC" again.
  GRIDHDR.LEVEL = " SFC";
  GRIDHDR.FHR = 0;
  Chars<10> name("TMP2");
  GRDGET(name, stack.data(), nx, ny, st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(stack[7], zvtest::fixture_value(3, 7));
  EXPECT_EQ(GRIDHDR.LEVEL.str(), " SFC");
  // ALTM at 0 m and 1000 hPa.
  Chars<8> alt("ALTM");
  Name4 lv(" SFC");
  GETLVL(alt, stack.data(), nx, ny, lv, 0, st);
  ASSERT_EQ(st, 0);
  EXPECT_NEAR(stack[0], 1000.0f * 29.921f / 1013.25f, 1e-3);
  EXPECT_NEAR(stack[0], 29.53f, 0.005f);
  // MSL PRES in Pa read in hPa.
  std::vector<float> g(80);
  GETIT(Chars<8>("PRES"), g.data(), Name4(" MSL"), 0, st);
  ASSERT_EQ(st, 0);
  EXPECT_FLOAT_EQ(g[0], 1013.25f);
  // RELH 0 comes back as 1.0E-5.
  Chars<8> rh("RELH");
  lv = " 500";
  GETLVL(rh, stack.data(), nx, ny, lv, 0, st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(stack[0], 1.0e-5f);
  // PWAT not stored: GETSTAB's PWATER (cm) x 10, the item renamed.
  g_data_hooks.derive = [](DeriveRequest& r) {
    if (r.routine != "GETSTAB") return 301;
    for (int k = 0; k < r.nx * r.ny; ++k) r.plane[k] = 2.5f;
    return 0;
  };
  name = "PWAT";
  st = 0;
  GRDGET(name, stack.data(), nx, ny, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(name.str(), "PWATER    ");
  EXPECT_FLOAT_EQ(stack[0], 25.0f);
  // Derived fields are not invented when their layer is not installed.
  g_data_hooks.reset();
  name = "THTA";
  st = -999;
  GRDGET(name, stack.data(), nx, ny, st);
  EXPECT_NE(st, 0);
}

TEST(StoredGrids, TransposedRoundTrip) {
  zvtest::ProgDir d;
  EXPECT_EQ(storage_file_name(1, 5), "STOS05");
  EXPECT_EQ(storage_file_name(2, 5), "STOV05");
  EXPECT_EQ(storage_file_name(1, 12), "STOS12");
  // A 3 x 2 grid with rows (1 2 3) and (4 5 6): written 1 4 2 5 3 6.
  std::vector<float> stack = {1, 2, 3, 4, 5, 6, 0, 0, 0, 0, 0, 0};
  ASSERT_EQ(WRITESTORAGEFILE(stack.data(), 3, 2, 1, 1, 5), 0);
  auto b = d.read_bytes("STOS05");
  ASSERT_EQ(b.size(), 4u + 24 + 4);
  const float want[] = {1, 4, 2, 5, 3, 6};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(le::get_f32(b.data() + 4 + 4 * i), want[i]);
  ASSERT_EQ(READSTORAGEFILE(stack.data(), 3, 2, 1, 1, 5), 0);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(stack[6 + i], stack[i]);
  // Vector: first component below the second.
  std::vector<float> v = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  ASSERT_EQ(WRITESTORAGEFILE(v.data(), 3, 2, 2, 2, 12), 0);
  ASSERT_EQ(READSTORAGEFILE(v.data(), 3, 2, 2, 2, 12), 0);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(v[12 + i], v[i]);
  // A number never written: failure, stack unchanged, no file created.
  std::vector<float> before = v;
  EXPECT_NE(READSTORAGEFILE(v.data(), 3, 2, 2, 1, 7), 0);
  EXPECT_EQ(v, before);
  EXPECT_FALSE(std::filesystem::exists(d.at("STOS07")));
}

TEST(Gdstat, Table) {
  const float M = 9.9e31f;
  {
    std::vector<float> g(6, M);
    g[0] = 3.0f;
    auto s = GDSTAT(g.data(), 3, 2, M);
    EXPECT_EQ(s.nmiss, 5);
    EXPECT_EQ(s.status, 999);
  }
  {
    std::vector<float> g = {5.0f, 5.00001f};
    auto s = GDSTAT(g.data(), 2, 1, M);
    EXPECT_EQ(s.status, 998);
    EXPECT_EQ(s.sdev, 0.0f);
  }
  {
    std::vector<float> g = {5.0f, 5.0f, 5.0f};
    auto s = GDSTAT(g.data(), 3, 1, M);
    EXPECT_EQ(s.status, 0);
    EXPECT_EQ(s.sdev, 1.0e-15f);
  }
  {
    std::vector<float> g = {5.0f, -9999.0f};
    auto s = GDSTAT(g.data(), 2, 1, M);
    EXPECT_EQ(s.status, 999);
    EXPECT_EQ(s.nmiss, 1);
    EXPECT_EQ(s.mean, 0.0f);
  }
}

// NaN and infinities stored in a data file reach the program as missing
// values, and the statistics of the field stay numbers.
TEST(FetchFixture, NonFiniteStoredValuesBecomeMissing) {
  QdxFixture fx;
  fx.standard();
  const int t = fx.index_of("TEMP", " 500", 6) - 1;
  fx.fields[t].values[3] = std::numeric_limits<float>::quiet_NaN();
  fx.fields[t].values[4] = std::numeric_limits<float>::infinity();
  fx.fields[t].values[5] = -std::numeric_limits<float>::infinity();
  ASSERT_EQ(fx.write(), "");
  ASSERT_EQ(open_name("MODEL\\23010100.GFS"), 0);
  std::vector<float> g(80);
  int st = 0;
  GETIT(Chars<8>("TEMP"), g.data(), Name4(" 500"), 6, st);
  ASSERT_EQ(st, 0);
  for (int k : {3, 4, 5}) EXPECT_EQ(g[k], RMISSD) << k;
  EXPECT_EQ(g[6], zvtest::fixture_value(t + 1, 6));
  const GridStats s = GDSTAT(g.data(), 10, 8, RMISSD);
  EXPECT_EQ(s.status, 0);
  EXPECT_TRUE(std::isfinite(s.mean));
  EXPECT_EQ(fx.log().find("nan"), std::string::npos);
}

namespace {

// Interpolation to an isentropic surface as a test service: MIXR 0.01 kg/kg,
// PRES 700 hPa, TEMP 290 K, and the failing ones.
struct Isentropic {
  std::vector<std::string> calls;
  int fail_on = 0;  // number of the MAKTHT call that fails (0: none)
};
Isentropic g_ise;

int isentropic_service(DeriveRequest& r) {
  if (r.routine != "MAKTHT") return 301;
  g_ise.calls.push_back(r.name + "@" + std::to_string(r.planeno));
  if (static_cast<int>(g_ise.calls.size()) == g_ise.fail_on) return 2;
  const float v = r.name == "MIXR" ? 0.01f : r.name == "PRES" ? 700.0f : r.name == "TEMP" ? 290.0f : 1.0f;
  for (int k = 0; k < r.nx * r.ny; ++k) r.plane[k] = v;
  r.plane[1] = 9.9E31f;  // one missing point
  return 0;
}

}  // namespace

// Dew point and relative humidity on an isentropic surface: mixing ratio and
// pressure give the dew point, the temperature the humidity.
TEST(FetchFixture, IsentropicDewPointAndHumidity) {
  QdxFixture fx;
  fx.standard();
  ASSERT_EQ(fx.write(), "");
  ASSERT_EQ(open_name("MODEL\\23010100.GFS"), 0);
  g_data_hooks.derive = isentropic_service;
  std::vector<float> stack(80 * 6, 0.0f);
  int nx = 10, ny = 8;
  GRIDHDR.LEVEL = "I300";
  GRIDHDR.FHR = 0;
  // e = 700 * 10 / (10 + 621.97) hPa; Magnus over water.
  const double e = 700.0 * 1000.0 * 0.01 / (1000.0 * 0.01 + 621.97);
  const double c = std::log(e / 6.1078);
  const double td = 237.3 * c / (17.26939 - c);
  auto L = [](double x) { return 26.66082 - 0.009137902 * x - 6106.396 / x; };
  const double rh = 100.0 * std::exp(L(td + 273.16)) / std::exp(L(290.0));
  struct Case {
    const char* name;
    double want;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {"DWPT", td, {"MIXR@1", "PRES@2"}},
      {"RELH", rh, {"MIXR@1", "PRES@2", "TEMP@2"}},
  };
  for (const Case& k : cases) {
    g_ise = {};
    Chars<10> name(k.name);
    int st = 0;
    GRDGET(name, stack.data(), nx, ny, st);
    ASSERT_EQ(st, 0) << k.name;
    EXPECT_EQ(g_ise.calls, k.calls) << k.name;
    EXPECT_NEAR(stack[0], k.want, 1e-3) << k.name;
    EXPECT_EQ(stack[1], 9.9E31f) << k.name;
  }
  EXPECT_NEAR(td, 8.49, 0.05);  // Bolton (1980) inverts e = 11.08 hPa to 8.49 C
  // Saturated air: above 100 percent is stored as 100.1.
  g_data_hooks.derive = [](DeriveRequest& r) {
    const float v = r.name == "MIXR" ? 0.05f : r.name == "PRES" ? 1000.0f : 280.0f;
    for (int k = 0; k < r.nx * r.ny; ++k) r.plane[k] = v;
    return r.routine == "MAKTHT" ? 0 : 301;
  };
  Chars<10> name("RELH");
  int st = 0;
  GRDGET(name, stack.data(), nx, ny, st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(stack[5], 100.1f);
  // A failed interpolation ends with the lookup's status and its message.
  g_data_hooks.derive = isentropic_service;
  for (int fail : {1, 2, 3}) {
    g_ise = {};
    g_ise.fail_on = fail;
    name = "RELH";
    st = 0;
    GRDGET(name, stack.data(), nx, ny, st);
    EXPECT_EQ(st, 301) << fail;
  }
  EXPECT_NE(fx.log().find("RELH             I300    0 NOT FOUND - TRY AGAIN"), std::string::npos);
  g_data_hooks.reset();
}

// The failure pause follows every failed fetch, not only a missing field.
TEST(FetchFixture, FailurePauseForEveryStatus) {
  QdxFixture fx;
  fx.standard();
  ASSERT_EQ(fx.write(), "");
  ASSERT_EQ(open_name("MODEL\\23010100.GFS"), 0);
  int pauses = 0;
  g_data_hooks.twait = [&](int n) {
    EXPECT_EQ(n, -1);
    ++pauses;
  };
  IPRGMSG = 1;
  std::vector<float> stack(80 * 6, 0.0f);
  int nx = 10, ny = 8;
  GRIDHDR.FHR = 0;
  struct Case {
    const char* name;
    const char* level;
    int quiet;
    int status;
    int pauses;
  };
  const Case cases[] = {
      {"NONE", " 500", 0, 301, 1},   // not stored
      {"PRES", " SFC", 0, 0, 0},     // found (statistics 0)
      {"NONE", " 500", -999, 301, 0},  // quiet request
  };
  for (const Case& c : cases) {
    pauses = 0;
    Chars<10> name(c.name);
    GRIDHDR.LEVEL = c.level;
    int st = c.quiet;
    GRDGET(name, stack.data(), nx, ny, st);
    EXPECT_EQ(st, c.status) << c.name;
    EXPECT_EQ(pauses, c.pauses) << c.name;
  }
  IPRGMSG = 0;
  g_data_hooks.reset();
}

// A stored surface pressure of one value everywhere but one nearly equal
// point (statistics status 998, a flat field) is delivered as stored; one
// without two values (statistics status 999) is a failure without the
// not-found line that still pauses.
TEST(FetchFixture, FailurePauseAfterStatisticsFailure) {
  for (const bool flat : {true, false}) {
    SCOPED_TRACE(flat ? "flat" : "no values");
    QdxFixture fx;
    fx.add("ALAT", " SFC", 0);
    fx.add("ALON", " SFC", 0);
    fx.add("PRES", " SFC", 0);
    fx.fields[2].values.assign(80, flat ? 1000.0f : 9.9e31f);
    fx.fields[2].values[9] = flat ? 1000.001f : 1000.0f;
    ASSERT_EQ(fx.write(), "");
    ASSERT_EQ(open_name("MODEL\\23010100.GFS"), 0);
    int pauses = 0;
    g_data_hooks.twait = [&](int) { ++pauses; };
    IPRGMSG = 1;
    std::vector<float> stack(80 * 6, 0.0f);
    int nx = 10, ny = 8;
    Chars<10> name("PRES");
    GRIDHDR.LEVEL = " SFC";
    GRIDHDR.FHR = 0;
    int st = 0;
    GRDGET(name, stack.data(), nx, ny, st);
    if (flat) {
      EXPECT_EQ(st, 0);
      EXPECT_EQ(pauses, 0);
      EXPECT_EQ(stack[0], 1000.0f);
      EXPECT_EQ(stack[9], 1000.001f);
    } else {
      EXPECT_EQ(st, 999);
      EXPECT_EQ(pauses, 1);
    }
    EXPECT_EQ(fx.log().find("NOT FOUND - TRY AGAIN"), std::string::npos);
    IPRGMSG = 0;
    g_data_hooks.reset();
  }
}

// A stored relative humidity comes back from the moisture family's own
// lookup (the macros LOOPDEMO and RH700 plot it).
TEST(SampleRun, StoredRelhThroughTheMoistureStandIn) {
  SampleRun s;
  g_data_hooks.derive = derive_standin;
  std::vector<float> stack(93 * 65 * 6);
  int nx = 93, ny = 65, st = 0;
  GRIDHDR.LEVEL = " 700";
  GRIDHDR.FHR = 12;
  Chars<10> name("RELH");
  GRDGET(name, stack.data(), nx, ny, st);
  ASSERT_EQ(st, 0) << s.fx.log();
  const auto& want = stored(s.fields, "RELH", " 700", 12);
  ASSERT_EQ(want.size(), 93u * 65);
  for (int k : {0, 100, 3000, 6044}) EXPECT_EQ(stack[k], std::max(want[k], 1.0e-5f)) << k;
  EXPECT_EQ(s.fx.log().find("MIXR: RELH not available"), std::string::npos);
  // Surface humidity not stored at " SFC" is taken from "  2M" or " 10M";
  // a name the file lacks stays not available.
  name = "DPDP";
  st = -999;
  GRDGET(name, stack.data(), nx, ny, st);
  EXPECT_EQ(st, 301);
  EXPECT_NE(s.fx.log().find("MIXR: DPDP not available"), std::string::npos);
  g_data_hooks.reset();
}

// A window larger than the caller's buffer is refused before anything is
// written: status 1, a run-log line, the buffer and what lies after it
// untouched (the section's longitude row once took the plan view's window
// of 638 values into a plane of 120).
TEST(SampleRun, WindowLargerThanTheBufferIsRefused) {
  SampleRun s;
  GRDSUB = {11, 32, 5, 33, 1};  // 22 x 29 = 638 values
  std::vector<float> g(200, -7.0f);
  const std::span<float> plane(g.data(), 120);  // the rest stands for what follows the plane
  int st = 0;
  GETIT(Chars<8>("ALON"), plane, Name4(" SFC"), 0, st);
  EXPECT_EQ(st, 1);
  for (float v : g) ASSERT_EQ(v, -7.0f);
  GETIT1(Chars<8>("TEMP"), plane, 22, 29, Name4(" 500"), 12, st);
  EXPECT_EQ(st, 1);
  for (float v : g) ASSERT_EQ(v, -7.0f);
  MPFLTN(plane, "ALON", st);
  EXPECT_EQ(st, 1);
  for (float v : g) ASSERT_EQ(v, -7.0f);
  const std::string log = s.fx.log();
  EXPECT_NE(log.find("GETIT: ALON     - 638 VALUES DO NOT FIT THE BUFFER OF 120: REFUSED"), std::string::npos);
  EXPECT_NE(log.find("GETIT1 : WINDOW OF 22 X 29 VALUES DOES NOT FIT THE BUFFER OF 120: TEMP     REFUSED"),
            std::string::npos);
  // The same window into a buffer that holds it: delivered.
  std::vector<float> whole(638, -7.0f);
  GETIT(Chars<8>("ALON"), std::span<float>(whole), Name4(" SFC"), 0, st);
  EXPECT_EQ(st, 0);
  const auto& want = stored(s.fields, "ALON", " SFC", 0);
  if (!want.empty()) {
    EXPECT_EQ(whole[0], want[(5 - 1) * 93 + (11 - 1)]);
  }
  GRDSUB = {1, 93, 1, 65, 1};
}
