// Section evaluation in DOIT on analytic fields delivered by the replacement
// fetch: the level and hour loops, the sampling at the section points
// (checked against BILIN of each level's grid), the progress lines, "XLBB"
// and "XLBL", layered potential vorticity, "XLTN"/"XLNT", "LAST", constant
// operators, failed fetches, missing levels and vector sections.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "common/cmdstate.h"
#include "common/dewpoint.h"
#include "common/gridhdr.h"
#include "common/hooks_diag.h"
#include "common/hooks_exec.h"
#include "common/lvltim.h"
#include "common/runlog.h"
#include "common/sectdef.h"
#include "common/sectpts.h"
#include "executor/doit.h"
#include "executor/execstate.h"
#include "executor/group.h"
#include "executor/section.h"
#include "plot/regrid/bilin.h"
#include "support/exec_recorder.h"
#include "support/fetch_stubs.h"
#include "support/progdir.h"

using namespace zv;

namespace {

constexpr int NX = 20, NY = 15;
constexpr float MISSING = 9.9E31f;

// Field value at grid point (i, j) (1-based) of a level and hour: smooth but
// not linear, so that the interpolation is really exercised.
float field(const std::string& name, int p, int h, int i, int j) {
  const float base = name == "HGHT"   ? 10.0f
                     : name == "UGRD" ? 3.0f
                     : name == "VGRD" ? -2.0f
                     : name == "DWPT" ? -7.0f
                     : name == "MIXR" ? -90.0f
                                      : 0.0f;
  return base + static_cast<float>(p) / 10.0f + 0.3f * static_cast<float>(h) +
         std::sin(0.4f * static_cast<float>(i)) * 2.0f + 0.05f * static_cast<float>(i * j);
}

int level_number(const Name4& l) {
  int p = 0;
  std::sscanf(std::string(l.view()).c_str() + (l[0] >= 'A' ? 1 : 0), "%d", &p);
  return p;
}

std::vector<float> grid_of(const std::string& name, const Name4& level, int hour) {
  std::vector<float> g(NX * NY);
  const int p = level_number(level);
  for (int j = 1; j <= NY; ++j)
    for (int i = 1; i <= NX; ++i) g[(j - 1) * NX + (i - 1)] = field(name, p, hour, i, j);
  return g;
}

class SectionEval : public ::testing::Test {
 protected:
  zvtest::ProgDir pd;
  GridStack st{static_cast<std::size_t>(NX * NY * 12)};
  std::vector<std::string> fetched;     // "NAME LEVEL HOUR"
  std::vector<std::string> progress;    // text-line rows
  std::vector<std::string> missing_at;  // "NAME LEVEL" that the fetch refuses
  std::vector<std::string> ipv_layers;  // layers handed to the potential vorticity

  void SetUp() override {
    runlog_open(pd.at("ZORVANTIX.LOG"));
    reset_group_state();
    g_exec_hooks.reset();
    g_test_fields = {};
    g_diag_hooks.reset();
    g_exec_display_log.clear();
    EXECST.ISTUFK = 0;
    EXECST.COPTDQ = "MXN";
    // The hour a section line starts at and the one its display restores:
    // both 0, whatever an earlier test left.
    GRIDHDR.FHR = 0;
    IFHRCUR = 0;
    DSPSET.IFRAME = 0;
    g_test_fields.grdget = [this](const Item& name, std::span<float> g, int nx, int ny) {
      const std::string nm(name.trimmed());
      const std::string lv(GRIDHDR.LEVEL.view());
      fetched.push_back(nm + " " + lv + " " + std::to_string(GRIDHDR.FHR));
      for (const std::string& m : missing_at)
        if (m == nm + " " + lv) return 1;
      if (nm == "ALAT" || nm == "ALON" || nm == "TEMP" || nm == "HGHT" || nm == "PRES" ||
          nm == "UGRD" || nm == "VGRD" || nm == "DWPT" || nm == "MIXR") {
        const auto v = grid_of(nm, GRIDHDR.LEVEL, GRIDHDR.FHR);
        for (int k = 0; k < nx * ny && k < static_cast<int>(v.size()); ++k) g[k] = v[k];
        if (nm == "ALAT") std::fill(g.begin(), g.begin() + nx * ny, -10.0f);  // southern
        return 0;
      }
      // The map geometry the potential-vorticity words need.
      if (nm == "DMAP" || nm == "FFFF") {
        std::fill(g.begin(), g.begin() + nx * ny, nm == "DMAP" ? 1.0E5f : -2.5E-5f);
        return 0;
      }
      return 1;
    };
    g_exec_hooks.wtqdxln = [this](int row, std::string_view t) {
      if (row == 0) progress.emplace_back(t);
    };
    g_diag_hooks.CALCIPV = [this](DiagCall& d) {
      ipv_layers.push_back(std::string(d.level.view()) + "-" + std::string(d.level2.view()));
      float* top = d.stack.data() + static_cast<std::size_t>(d.depth - 1) * d.nx * d.ny;
      std::fill(top, top + d.nx * d.ny, 1.5f);
      d.status = 0;
    };
  }
  void TearDown() override {
    g_exec_hooks.reset();
    g_test_fields = {};
    g_diag_hooks.reset();
    reset_group_state();
    SECTPTS = SectPtsBlock{};
    for (int& c : EXECST.ISECT) c = 0;
    runlog_close();
  }

  // A cross section over the given levels with 12 points on a slanted line.
  void cross(const std::vector<std::string>& levels) {
    const int nl = static_cast<int>(levels.size());
    for (int k = 0; k < nl; ++k) LVLTIM.LVL[k] = levels[k];
    LVLTIM.NLVL = nl;
    LVLTIM.LVLCUR = " 500";
    GRIDHDR.LEVEL = " 500";
    SECTDEF.ICRSST = nl;
    SECTDEF.ITIMST = 1;
    SECTDEF.XLAT1 = 50.0f;
    SECTDEF.XLON1 = 100.0f;
    SECTDEF.XLAT2 = 40.0f;
    SECTDEF.XLON2 = 95.0f;
    const int m = 12;
    for (int k = 0; k < m; ++k) {
      SECTPTS.XSLAT[k] = 2.3f + 1.37f * static_cast<float>(k);
      SECTPTS.XSLON[k] = 3.1f + 0.71f * static_cast<float>(k);
    }
    const int n = std::max(static_cast<int>(1.7f * static_cast<float>(nl)), m) + 1;
    int c[6] = {nl + 1, m, n, m, 1, m};
    for (int k = 0; k < 6; ++k) EXECST.ISECT[k] = c[k];
  }

  // A time section of the given hours at one point over the given levels.
  void time(const std::vector<int>& hours, const std::vector<std::string>& levels) {
    const int nl = static_cast<int>(levels.size());
    for (int k = 0; k < nl; ++k) LVLTIM.LVL[k] = levels[k];
    LVLTIM.NLVL = nl;
    const int nt = static_cast<int>(hours.size());
    for (int k = 0; k < nt; ++k) LVLTIM.ITIMLST[k] = static_cast<std::int16_t>(hours[k]);
    LVLTIM.NTIM = nt;
    LVLTIM.LVLCUR = " 500";
    IFHRCUR = 0;
    SECTDEF.ICRSST = nl;
    SECTDEF.ITIMST = nt;
    SECTDEF.TLAT = -35.0f;
    SECTDEF.TLON = 100.0f;
    for (int k = 0; k < nt; ++k) {
      SECTPTS.XSLAT[k] = 7.4f;
      SECTPTS.XSLON[k] = 5.6f;
    }
    EXECST.ISECT[0] = nl + 1;
    EXECST.ISECT[1] = nt;
    EXECST.ISECT[2] = std::max(static_cast<int>(1.7f * static_cast<float>(nl)), nt) + 1;
  }

  int run(std::vector<std::string> words) {
    Group g(std::move(words));
    return run_group(g, st, NX, NY);
  }
  int count(const std::string& what) const {
    int k = 0;
    for (auto& r : g_exec_display_log) k += r.what == what;
    return k;
  }
  const ExecDisplayRecord* last(const std::string& what) const {
    for (auto it = g_exec_display_log.rbegin(); it != g_exec_display_log.rend(); ++it)
      if (it->what == what) return &*it;
    return nullptr;
  }
  // Column of section point k (1-based) in an n-column plane of m points.
  static int column(int k, int n, int m) { return k + std::max((n - m) / 2, 0) + 1; }
};

const std::vector<std::string> TEN = {"1000", " 925", " 850", " 700", " 600",
                                      " 500", " 400", " 300", " 250", " 200"};

TEST_F(SectionEval, TenLevelsSampledAtTheSectionPoints) {
  cross(TEN);
  EXPECT_EQ(run({"TEMP"}), 0);
  EXPECT_EQ(fetched.size(), 10u);
  ASSERT_EQ(progress.size(), 10u);
  EXPECT_EQ(progress[0], "  PROCESSING LEVEL 1000 -- FOR TIME   0           ");
  EXPECT_EQ(progress[2], "  PROCESSING LEVEL  850 -- FOR TIME   0           ");
  ASSERT_EQ(count("DOQCON"), 1);
  const ExecDisplayRecord& d = *last("DOQCON");
  const int n = EXECST.ISECT[2], m = EXECST.ISECT[1];
  EXPECT_EQ(d.nx, n);
  EXPECT_EQ(d.ny, 11);
  EXPECT_EQ(d.text, "MXN     X");
  for (int l = 1; l <= 10; ++l) {
    const auto g = grid_of("TEMP", Name4(TEN[l - 1]), 0);
    for (int k = 1; k <= m; ++k) {
      float want = 0;
      BILIN(g.data(), NX, NY, SECTPTS.XSLAT[k - 1], SECTPTS.XSLON[k - 1], want);
      EXPECT_FLOAT_EQ(d.grid[static_cast<std::size_t>(l * n + column(k, n, m) - 1)], want)
          << "level " << l << " point " << k;
    }
  }
  // The bottom label row and the margins stay missing.
  EXPECT_EQ(d.grid[0], MISSING);
  EXPECT_EQ(d.grid[static_cast<std::size_t>(n + 1)], MISSING);
  // Labels carry the section ends; LEVEL is back at the working level.
  EXPECT_EQ(count("WRTLBL"), 1);
  EXPECT_EQ(std::string(GRIDHDR.LEVEL.view()), " 500");
  EXPECT_EQ(EXECST.ISTUFK, 1);
}

TEST_F(SectionEval, XlbbSamplesTheFirstLevelOfEveryHour) {
  time({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, {" 850", " 700", " 500"});
  EXPECT_EQ(run({"XLBB", "TEMP"}), 0);
  ASSERT_EQ(fetched.size(), 12u);
  for (int t = 0; t < 12; ++t) EXPECT_EQ(fetched[t], "TEMP  850 " + std::to_string(t));
  EXPECT_TRUE(progress.empty());
  const ExecDisplayRecord& d = *last("DOQCON");
  EXPECT_EQ(d.text, "DATO    X");
  // Row 1 holds each hour's value; the level rows are cleared.
  const int n = EXECST.ISECT[2];
  for (int t = 1; t <= 12; ++t) {
    const auto g = grid_of("TEMP", Name4(" 850"), t - 1);
    float want = 0;
    BILIN(g.data(), NX, NY, 7.4f, 5.6f, want);
    EXPECT_FLOAT_EQ(d.grid[static_cast<std::size_t>(column(t, n, 12) - 1)], want) << t;
  }
  for (std::size_t k = static_cast<std::size_t>(n); k < d.grid.size(); ++k) EXPECT_EQ(d.grid[k], MISSING);
  EXPECT_EQ(GRIDHDR.FHR, 0);
}

TEST_F(SectionEval, XlblEvaluatesTheFirstHourOnly) {
  time({0, 6, 12, 18}, {" 850", " 700", " 500"});
  EXPECT_EQ(run({"XLBL", "TEMP"}), 0);
  EXPECT_EQ(fetched, (std::vector<std::string>{"TEMP  850 0", "TEMP  700 0", "TEMP  500 0"}));
  EXPECT_EQ(last("DOQCON")->text, "DATA    X");
}

TEST_F(SectionEval, LayeredPotentialVorticityTakesEachLevelToTheNext) {
  cross({"I290", "I300", "I310", "I320", "I330"});
  EXPECT_EQ(run({"IPVO"}), 0);
  EXPECT_EQ(ipv_layers, (std::vector<std::string>{"I290-I300", "I300-I310", "I310-I320", "I320-I330"}));
  EXPECT_EQ(progress.size(), 4u);
  EXPECT_EQ(count("DOQCON"), 1);
}

TEST_F(SectionEval, AxisWordsFollowTheSectionDirection) {
  cross(TEN);
  // 10 degrees of latitude, 5 of longitude near 45N: north-south.
  EXPECT_STREQ(section_axis_word(true), "ALAT");
  EXPECT_STREQ(section_axis_word(false), "ALON");
  EXPECT_EQ(run({"XLTN"}), 0);
  EXPECT_EQ(fetched.front(), "ALAT 1000 0");
  SECTDEF.XLAT2 = 48.0f;  // 2 degrees of latitude, 5 of longitude: east-west
  EXPECT_STREQ(section_axis_word(true), "ALON");
  EXPECT_STREQ(section_axis_word(false), "ALAT");
}

TEST_F(SectionEval, LastShowsThePreviousSectionWithItsOwnOptions) {
  cross(TEN);
  EXPECT_EQ(run({"PRES"}), 0);
  const std::vector<float> first = last("DOQCON")->grid;
  fetched.clear();
  EXPECT_EQ(run({"DATA", "LAST"}), 0);
  EXPECT_TRUE(fetched.empty());
  ASSERT_EQ(count("DOQCON"), 2);
  EXPECT_EQ(last("DOQCON")->grid, first);
  EXPECT_EQ(last("DOQCON")->text, "DATA    X");
}

TEST_F(SectionEval, ConstantOperatorAddsToEveryLevel) {
  cross({" 850", " 700"});
  EXPECT_EQ(run({"PRES"}), 0);
  const std::vector<float> plain = last("DOQCON")->grid;
  EXPECT_EQ(run({"SADC", "5", "PRES"}), 0);
  const std::vector<float>& more = last("DOQCON")->grid;
  ASSERT_EQ(more.size(), plain.size());
  for (std::size_t k = 0; k < plain.size(); ++k) {
    if (plain[k] == MISSING) EXPECT_EQ(more[k], MISSING);
    else EXPECT_NEAR(more[k], plain[k] + 5.0f, 1e-3f);
  }
}

TEST_F(SectionEval, FieldMissingEverywhereFailsAndOneLevelStaysMissing) {
  cross({" 850", " 700", " 500"});
  EXPECT_EQ(run({"NOSUCH"}), 11);
  EXPECT_EQ(count("DOQCON"), 0);
  missing_at = {"TEMP  700"};
  EXPECT_EQ(run({"TEMP"}), 0);
  const ExecDisplayRecord& d = *last("DOQCON");
  const int n = EXECST.ISECT[2], m = EXECST.ISECT[1];
  for (int k = 1; k <= m; ++k) {
    EXPECT_LT(d.grid[static_cast<std::size_t>(n + column(k, n, m) - 1)], 1e25f);       // 850
    EXPECT_EQ(d.grid[static_cast<std::size_t>(2 * n + column(k, n, m) - 1)], MISSING);  // 700
    EXPECT_LT(d.grid[static_cast<std::size_t>(3 * n + column(k, n, m) - 1)], 1e25f);   // 500
  }
  EXPECT_EQ(progress.size(), 6u);  // a failed level shows its progress line too
}

TEST_F(SectionEval, ThreeGridsDrawPlanesOneAndTwoAsAVector) {
  cross({" 850", " 700"});
  EXPECT_EQ(run({"UGRD", "VGRD", "TEMP"}), 0);
  EXPECT_EQ(count("DOQCON"), 0);
  ASSERT_EQ(count("VECTOR"), 1);
  const ExecDisplayRecord& v = *last("VECTOR");
  EXPECT_EQ(v.text, "X");
  const int n = EXECST.ISECT[2], m = EXECST.ISECT[1];
  // Planes 1 and 2 are the bottom of the stack: the last fetched item
  // (TEMP) is plane 1, VGRD plane 2.
  const auto t = grid_of("TEMP", Name4(" 850"), 0);
  const auto vv = grid_of("VGRD", Name4(" 850"), 0);
  float wu = 0, wv = 0;
  BILIN(t.data(), NX, NY, SECTPTS.XSLAT[0], SECTPTS.XSLON[0], wu);
  BILIN(vv.data(), NX, NY, SECTPTS.XSLAT[0], SECTPTS.XSLON[0], wv);
  const std::size_t k = static_cast<std::size_t>(n + column(1, n, m) - 1);
  EXPECT_FLOAT_EQ(v.grid[k], wu);
  // The v component carries the southern-hemisphere mark (latitude -10).
  EXPECT_NEAR(v.grid2[k], wv, 1e-5f);
  EXPECT_EQ(std::bit_cast<std::uint32_t>(v.grid2[k]) & 1u, 1u);
  // The section values themselves come back unmarked.
  EXPECT_EQ(SECTPTS.XSVAL[SECT_PLANE + k], wv);
}

TEST_F(SectionEval, TimeSectionVectorTakesKindT) {
  time({0, 6, 12}, {" 850", " 700"});
  EXPECT_EQ(run({"UGRD", "VGRD"}), 0);
  ASSERT_EQ(count("VECTOR"), 1);
  EXPECT_EQ(last("VECTOR")->text, "T");
}

// The parcel words of a time section reach the point transforms with the
// level's own temperature, dew point and pressure (and, for "CNVT", the
// surface pressure), in argument order.  The stand-in transforms here are
// plain sums, so each section value shows which planes went where.
TEST_F(SectionEval, ParcelWordsOfATimeSectionTakeEachLevelsOwnFields) {
  auto each = [](DiagCall& d, auto f) {
    for (int k = 0; k < d.nx * d.ny; ++k) f(k);
    d.status = 0;
  };
  g_diag_hooks.TPLCL = [each](DiagCall& d) {
    each(d, [&](int k) {
      d.plane[3][k] = d.plane[0][k] - d.plane[1][k];         // T - TD
      d.plane[4][k] = d.plane[2][k] + 2.0f * d.plane[1][k];  // P + 2 TD
    });
  };
  g_diag_hooks.THTMPP = [each](DiagCall& d) { each(d, [&](int k) { d.plane[2][k] = d.plane[0][k] + d.plane[1][k]; }); };
  g_diag_hooks.TMPTHP = [each](DiagCall& d) {
    each(d, [&](int k) { d.plane[2][k] = 3.0f * d.plane[0][k] - d.plane[1][k]; });
  };
  const std::vector<int> hours = {0, 6, 12};
  const std::vector<std::string> levels = {" 850", " 700", " 500"};
  time(hours, levels);
  auto at = [&](const std::string& name, const std::string& level, int hour) {
    const auto g = grid_of(name, Name4(level), hour);
    float v = 0;
    BILIN(g.data(), NX, NY, 7.4f, 5.6f, v);
    return v;
  };
  struct Case {
    const char* word;
    std::function<float(const std::string&, int)> want;
  };
  const Case cases[] = {
      {"TLCL", [&](const std::string& l, int h) { return at("TEMP", l, h) - at("DWPT", l, h); }},
      {"PLCL", [&](const std::string& l, int h) { return at("PRES", l, h) + 2.0f * at("DWPT", l, h); }},
      {"DWPT", [&](const std::string& l, int h) { return at("DWPT", l, h); }},
      {"CNVT",
       [&](const std::string& l, int h) {
         return 3.0f * (at("TEMP", l, h) + at("PRES", l, h)) - at("PRES", " SFC", h) - 273.15f;
       }},
  };
  for (const Case& c : cases) {
    fetched.clear();
    ASSERT_EQ(run({c.word}), 0) << c.word;
    const ExecDisplayRecord& d = *last("DOQCON");
    const int n = EXECST.ISECT[2];
    for (int l = 1; l <= 3; ++l)
      for (int t = 1; t <= 3; ++t)
        EXPECT_NEAR(d.grid[static_cast<std::size_t>(l * n + column(t, n, 3) - 1)],
                    c.want(levels[l - 1], hours[t - 1]), 2e-3f)
            << c.word << " level " << levels[l - 1] << " hour " << hours[t - 1];
    if (std::string(c.word) != "DWPT") {
      for (const std::string& f : fetched) EXPECT_NE(f.substr(0, 4), c.word) << "fetched as a field";
    }
  }
  // "CNVT" takes the surface pressure and leaves the level as it was.
  fetched.clear();
  ASSERT_EQ(run({"CNVT"}), 0);
  EXPECT_EQ(fetched[0], "TEMP  850 0");
  EXPECT_EQ(fetched[1], "PRES  850 0");
  EXPECT_EQ(fetched[2], "PRES  SFC 0");
  EXPECT_EQ(fetched[3], "TEMP  700 0");
}

// Without a dew point the level's mixing ratio and pressure give it; a level
// with neither stays missing in the section (shown as values: one level of
// values has no contour, and the contours are refused), and "LNDX" is left
// to the field fetch (the lifted index of the level's parcel).
TEST_F(SectionEval, ParcelDewPointFromMixingRatioAndMissingLevels) {
  time({0, 6}, {" 850", " 700"});
  missing_at = {"DWPT  850", "DWPT  700", "MIXR  700"};
  EXPECT_EQ(run({"DWPT"}), 11);
  ASSERT_EQ(run({"DATA", "DWPT"}), 0);
  const ExecDisplayRecord& d = *last("DOQCON");
  const int n = EXECST.ISECT[2];
  for (int t = 1; t <= 2; ++t) {
    const int h = t == 1 ? 0 : 6;
    const auto w = grid_of("MIXR", Name4(" 850"), h), p = grid_of("PRES", Name4(" 850"), h);
    std::vector<float> td(w.size());
    DPTEMP(w.data(), p.data(), NX, NY, td.data());
    float want = 0;
    BILIN(td.data(), NX, NY, 7.4f, 5.6f, want);
    EXPECT_NEAR(d.grid[static_cast<std::size_t>(n + column(t, n, 2) - 1)], want, 1e-4f) << t;
    EXPECT_EQ(d.grid[static_cast<std::size_t>(2 * n + column(t, n, 2) - 1)], MISSING) << t;
  }
  fetched.clear();
  EXPECT_EQ(run({"LNDX"}), 11);
  ASSERT_FALSE(fetched.empty());
  EXPECT_EQ(fetched[0], "LNDX  850 0");
}

// Outside a time section the words are fields like any other.
TEST_F(SectionEval, ParcelWordsOfACrossSectionAreFields) {
  cross({" 850", " 700"});
  for (const char* w : {"TLCL", "PLCL", "CNVT"}) {
    fetched.clear();
    EXPECT_EQ(run({w}), 11) << w;
    ASSERT_EQ(fetched.size(), 2u) << w;
    EXPECT_EQ(fetched[0], std::string(w) + "  850 0");
  }
}

}  // namespace
