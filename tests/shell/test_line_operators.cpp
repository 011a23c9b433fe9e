// The level and time operators and the anomaly words in the whole program:
// each typed into the command bar, and each as a line of a macro, on the
// sample run with a climatology beside it.  The grid each line contours is
// read back from the statistics its display writes to the run log (smallest,
// largest, mean, standard deviation) and compared with those of the analytic
// fields the sample run and the climatology were written from.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "kit/kit.h"
#include "shell/startup.h"
#include "support/fresh.h"
#include "support/progdir.h"
#include "support/session.h"
#include "tools/climowriter.h"
#include "tools/qdxsample.h"

using namespace zv;

namespace {

constexpr double KELVIN = 273.15;  // the fetch gives TEMP in Celsius (0 C = 273.15 K)

struct Stats {
  double lo = 0, hi = 0, mean = 0, sd = 0;
};

Stats stats_of(const std::vector<double>& v) {
  Stats s;
  s.lo = 1e300;
  s.hi = -1e300;
  double sum = 0, sq = 0;
  for (double x : v) {
    s.lo = std::min(s.lo, x);
    s.hi = std::max(s.hi, x);
    sum += x;
  }
  s.mean = sum / static_cast<double>(v.size());
  for (double x : v) sq += (x - s.mean) * (x - s.mean);
  s.sd = std::sqrt(sq / static_cast<double>(v.size()));
  return s;
}

// The command text of every display and the statistics it logged, in order.
std::vector<std::pair<std::string, Stats>> logged_displays(const std::string& log) {
  std::vector<std::pair<std::string, Stats>> out;
  std::istringstream in(log);
  std::string line, command;
  int after_marker = -1;
  const std::string key = "CTOUR: AM,AX,AMEN,SDEV =";
  while (std::getline(in, line)) {
    if (line.find("KELDMARA32: WRITE THE COMMANDS...") != std::string::npos) {
      after_marker = 0;
      continue;
    }
    if (after_marker >= 0 && ++after_marker == 2) {
      const std::size_t a = line.find_first_not_of(' ');
      command = a == std::string::npos ? std::string() : line.substr(a, line.find_last_not_of(' ') + 1 - a);
      after_marker = -1;
      continue;
    }
    const std::size_t p = line.find(key);
    if (p == std::string::npos) continue;
    std::istringstream v(line.substr(p + key.size()));
    Stats s;
    v >> s.lo >> s.hi >> s.mean >> s.sd;
    out.emplace_back(command, s);
  }
  return out;
}

struct Case {
  const char* line;
  // value at one point of the sample run's grid from its latitude and longitude
  std::function<double(double lat, double lon)> value;
};

double t(double p, double lat, double lon, int hour) { return qdxsample::temperature(p, lat, lon, hour); }

}  // namespace

TEST(LineOperators, EachOperatorTypedAndInAMacroGivesItsAnalyticField) {
  if (zvtest::ran_in_fresh_process()) return;  // the program starts from a clean process
  zvtest::ProgDir pd;
  zvtest::sample_folder(pd);
  // The level is 500 hPa, the layer 850 to 500 hPa, the hour pair 0 and 12.
  {
    std::string spc = pd.read_text("USER/INITGRID.SPC");
    spc = " 500 850 500   0   0  12   0   0" + spc.substr(spc.find('\n'));
    pd.write_text("USER/INITGRID.SPC", spc);
  }
  // The December climatologies of the run (30 and 60 years).
  std::filesystem::create_directories(pd.at("CLIMO"));
  ASSERT_EQ(climow::write(pd.at("CLIMO/GRIDRCTYCLIMO.DAT"), pd.at("CLIMO/DEC018500-30.CLM002"),
                          climow::standard_fields()),
            "");
  ASSERT_EQ(climow::write(pd.at("CLIMO/GRIDRCTYCLIMO.DAT"), pd.at("CLIMO/DEC015500-60.CLM002"),
                          climow::standard_fields()),
            "");

  const double tn = 12.0 * 3600.0;
  const std::vector<Case> cases = {
      {"LYDF TEMP", [](double a, double o) { return t(500, a, o, 0) - t(850, a, o, 0); }},
      {"LYSM TEMP", [](double a, double o) { return t(500, a, o, 0) + t(850, a, o, 0) - 2 * KELVIN; }},
      {"LYAV TEMP", [](double a, double o) { return 0.5 * (t(500, a, o, 0) + t(850, a, o, 0)) - KELVIN; }},
      {"TMDF TEMP 500", [](double a, double o) { return t(500, a, o, 12) - t(500, a, o, 0); }},
      {"TMSM TEMP 500", [](double a, double o) { return t(500, a, o, 12) + t(500, a, o, 0) - 2 * KELVIN; }},
      {"TMAV TEMP 500", [](double a, double o) { return 0.5 * (t(500, a, o, 12) + t(500, a, o, 0)) - KELVIN; }},
      {"TMTN TEMP 500", [tn](double a, double o) { return (t(500, a, o, 12) - t(500, a, o, 0)) / tn; }},
      {"ANOMLY30 TEMP 500", [](double a, double o) { return t(500, a, o, 0) - climow::temp_climo(a, o); }},
      {"ANOMLY60 TEMP 500", [](double a, double o) { return t(500, a, o, 0) - climow::temp_climo(a, o); }},
  };
  std::string macro = "EMAC\n";
  // Every second point of the file grid is shown (47 x 33).
  std::string script = "menu 40006\nfile " + pd.at("MODEL/26121200.SYN") + "\ncommand THN2\n";
  for (const Case& c : cases) {
    script += std::string("command ") + c.line + "\n";
    macro += std::string(c.line) + "\n";
  }
  pd.write_text("MACROS/OPERATOR.CMD", macro);
  script += "command OPERATOR.\nclose\n";
  zvtest::fresh_kit(script);
  const char* argv[] = {"zorvantix"};
  EXPECT_EQ(MAIN__(1, argv), 0);

  std::vector<double> lat, lon;
  qdxsample::lambert_211(lat, lon);
  const std::string log = pd.read_text("ZORVANTIX.LOG");
  const auto shown = logged_displays(log);
  EXPECT_EQ(log.find("GROUP REFUSED"), std::string::npos);
  ASSERT_EQ(shown.size(), 2 * cases.size()) << log.substr(log.size() > 6000 ? log.size() - 6000 : 0);
  for (std::size_t k = 0; k < shown.size(); ++k) {
    const Case& c = cases[k % cases.size()];
    SCOPED_TRACE(std::string(k < cases.size() ? "typed: " : "macro: ") + c.line);
    // The display's command is the line with its operand evaluated twice.
    EXPECT_EQ(shown[k].first.rfind(c.line, 0), 0u) << shown[k].first;
    std::vector<double> want;
    // The statistics of a display are those of every point it shows.
    for (std::size_t j = 0; j < 65; j += 2)
      for (std::size_t i = 0; i < 93; i += 2) want.push_back(c.value(lat[j * 93 + i], lon[j * 93 + i]));
    const Stats w = stats_of(want), g = shown[k].second;
    // Single precision on the way; the climatology comes through a bilinear
    // interpolation from its 2.5 degree grid.
    const bool climate = std::string(c.line).find("ANOMLY") != std::string::npos;
    const double tol = climate ? 0.3 : 2e-5 * std::max(std::fabs(w.hi), std::fabs(w.lo)) + 1e-3 * (w.hi - w.lo);
    EXPECT_NEAR(g.lo, w.lo, tol);
    EXPECT_NEAR(g.hi, w.hi, tol);
    EXPECT_NEAR(g.mean, w.mean, tol);
    EXPECT_NEAR(g.sd, w.sd, tol);
  }
}
