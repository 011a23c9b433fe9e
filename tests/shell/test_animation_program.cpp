// Animations in automatic mode on the sample run, typed as the command line
// and as macros: "ANIM" wherever it stands in the line, "ANMA" and "ANFA".
// Every stored frame holds the 500 hPa heights of its own hour: the frame's
// contour display logs the statistics of the stored heights of that hour.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "shell/animation.h"
#include "shell/messages.h"
#include "shell/startup.h"
#include "support/fresh.h"
#include "support/progdir.h"
#include "support/session.h"
#include "tools/qdxsample.h"

using namespace zv;

namespace {

struct Shown {
  int nx = 0, ny = 0;
  double lo = 0, hi = 0, mean = 0, sd = 0;
};

// The contour displays of each stored frame, in order.
std::vector<std::vector<Shown>> frames_in_log(const std::string& log) {
  std::vector<std::vector<Shown>> out;
  std::vector<Shown> pass;
  std::istringstream in(log);
  std::string line;
  const std::string size_key = "CTOUR-NC,NR,CI,SZ,VMN,VMX=>", stat_key = "CTOUR: AM,AX,AMEN,SDEV =";
  while (std::getline(in, line)) {
    if (line.find("ANIMATION: DO THE ANIM LOOP") != std::string::npos) {
      pass.clear();
    } else if (line.find("ANIMATION: STORE THE IMAGE") != std::string::npos) {
      out.push_back(pass);
    } else if (std::size_t p = line.find(size_key); p != std::string::npos) {
      Shown s;
      std::istringstream(line.substr(p + size_key.size())) >> s.nx >> s.ny;
      pass.push_back(s);
    } else if (std::size_t q = line.find(stat_key); q != std::string::npos && !pass.empty()) {
      std::istringstream(line.substr(q + stat_key.size())) >> pass.back().lo >> pass.back().hi >> pass.back().mean >>
          pass.back().sd;
    }
  }
  return out;
}

struct Case {
  const char* name;
  const char* line;   // the command line of automatic mode
  const char* macro;  // MACROS/ANIMTEST.CMD when the line names it
  std::vector<int> hours;
};

class AnimationProgram : public ::testing::TestWithParam<Case> {};

TEST_P(AnimationProgram, EveryFrameHoldsTheFieldOfItsHour) {
  if (zvtest::ran_in_fresh_process()) return;  // the program starts from a clean process
  const Case& c = GetParam();
  zvtest::ProgDir pd;
  zvtest::sample_folder(pd);
  zvtest::fresh_kit();
  if (c.macro) pd.write_text("MACROS/ANIMTEST.CMD", c.macro);
  const char* argv[] = {"zorvantix", "26121200.SYN", c.line};
  EXPECT_EQ(MAIN__(3, argv), 0);

  const AnimationReport& r = animation_report();
  EXPECT_EQ(r.frames, static_cast<int>(c.hours.size()));
  EXPECT_EQ(r.frame_hours, c.hours);
  EXPECT_TRUE(r.played);
  const std::string log = pd.read_text("ZORVANTIX.LOG");
  EXPECT_EQ(log.find("NO ANIMATION BUILT"), std::string::npos);
  const auto frames = frames_in_log(log);
  ASSERT_EQ(frames.size(), c.hours.size());

  qdxw::FileLayout layout;
  std::vector<qdxw::Field> fields;
  qdxsample::make(pd.path(), layout, fields);
  for (std::size_t f = 0; f < frames.size(); ++f) {
    SCOPED_TRACE("frame " + std::to_string(f + 1));
    ASSERT_EQ(frames[f].size(), 1u);  // one display: the heights, nothing else
    const Shown& s = frames[f][0];
    ASSERT_GT(s.nx, 1);
    ASSERT_EQ(92 % (s.nx - 1), 0);
    const int step = 92 / (s.nx - 1);
    const std::vector<float>* z = nullptr;
    for (const qdxw::Field& fl : fields)
      if (fl.name == "HGHT" && fl.level == " 500" && fl.hour == c.hours[f]) z = &fl.values;
    ASSERT_NE(z, nullptr);
    // The statistics of the points shown, every one of them.
    std::vector<double> v;
    for (int j = 0; j < 65; j += step)
      for (int i = 0; i < 93; i += step) v.push_back((*z)[static_cast<std::size_t>(j * 93 + i)]);
    double sum = 0, sq = 0;
    for (double x : v) sum += x;
    const double mean = sum / static_cast<double>(v.size());
    for (double x : v) sq += (x - mean) * (x - mean);
    EXPECT_NEAR(s.lo, *std::min_element(v.begin(), v.end()), 0.05);
    EXPECT_NEAR(s.hi, *std::max_element(v.begin(), v.end()), 0.05);
    EXPECT_NEAR(s.mean, mean, 0.05);
    EXPECT_NEAR(s.sd, std::sqrt(sq / static_cast<double>(v.size())), 0.05);
  }
}

INSTANTIATE_TEST_SUITE_P(
    SampleRun, AnimationProgram,
    ::testing::Values(Case{"AnimLast", "HGHT 500 ANIM", nullptr, {0, 6, 12, 18, 24}},
                      Case{"AnimFirst", "ANIM HGHT 500", nullptr, {0, 6, 12, 18, 24}},
                      Case{"Anma", "ANMA HGHT 500", nullptr, {0, 6, 12, 18, 24}},
                      Case{"AnimMacro", "ANIMTEST.", "ANIM\nLOOP\nHGHT 500\nENDL\n", {0, 6, 12, 18, 24}},
                      Case{"AnfaMacro", "ANIMTEST.", "ANFA\nLOOP\nHGHT 500\nENDL\nLOOP\nFH+1\nHGHT 500\nENDL\n",
                           {0, 6}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AnimationHelp, MacroHelpSaysHowAnAnimationIsMade) {
  zvtest::ProgDir pd;
  pd.copy_default_tree();
  bool found = false;
  const std::string text = macro_help_text("ANIM", &found);
  EXPECT_TRUE(found);
  for (const char* w : {"HGHT 500 ANIM", "ANMA", "ANFA", "LOOP", "ENDL", "FH+1"})
    EXPECT_NE(text.find(w), std::string::npos) << w;
}

}  // namespace
