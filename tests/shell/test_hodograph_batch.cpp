// The hodograph as a batch job saves it: the sample run's column at 40.3 N
// 104.6 W drawn with rings fixed at 30 knots (winds to about 75 knots run
// past them), saved with SAVS on its own line, alone and after a plan view
// in the same job.  The picture matches the kept one, and every pixel of
// the trace and of its height-band labels ("SFC" to "12KM") lies inside
// the hodograph's frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "kit/kit.h"
#include "support/child.h"
#include "support/golden.h"
#include "support/progdir.h"
#include "support/sample.h"

namespace {

// Replaces lines (1-based) of a text file in the program folder.
void set_lines(const zvtest::ProgDir& pd, const std::string& rel, const std::vector<std::pair<int, std::string>>& repl) {
  const std::string all = pd.read_text(rel);
  std::vector<std::string> lines;
  std::size_t from = 0;
  for (;;) {
    const std::size_t nl = all.find('\n', from);
    lines.push_back(all.substr(from, nl == std::string::npos ? std::string::npos : nl - from));
    if (nl == std::string::npos) break;
    from = nl + 1;
  }
  for (const auto& [number, text] : repl) {
    ASSERT_GE(static_cast<int>(lines.size()), number) << rel;
    lines[static_cast<std::size_t>(number - 1)] = text;
  }
  std::string back;
  for (std::size_t i = 0; i < lines.size(); ++i) back += lines[i] + (i + 1 < lines.size() ? "\n" : "");
  pd.write_text(rel, back);
}

// The hodograph's frame: the outermost rows and columns that hold a run of
// at least `least` pixels other than the background (the frame's sides;
// the axes lie inside them, and text is never that long).
struct Frame {
  int left = -1, right = -1, top = -1, bottom = -1;
};
Frame find_frame(const kit::Image& img, int background, int least) {
  Frame f;
  for (int y = 0; y < img.height; ++y) {
    int run = 0;
    for (int x = 0; x < img.width; ++x) {
      run = img.at(x, y) != background ? run + 1 : 0;
      if (run >= least) {
        if (f.top < 0) f.top = y;
        f.bottom = y;
        break;
      }
    }
  }
  for (int x = 0; x < img.width; ++x) {
    int run = 0;
    for (int y = 0; y < img.height; ++y) {
      run = img.at(x, y) != background ? run + 1 : 0;
      if (run >= least) {
        if (f.left < 0) f.left = x;
        f.right = x;
        break;
      }
    }
  }
  return f;
}

struct Form {
  const char* name;
  const char* macro;
};

class HodographBatch : public ::testing::TestWithParam<Form> {};

TEST_P(HodographBatch, PictureMatchesAndTraceAndLabelsStayInsideTheFrame) {
  const Form form = GetParam();
  zvtest::ProgDir pd;
  pd.copy_default_tree();
  ASSERT_EQ(zvtest::write_sample_run(pd), "");
  // the usual window, the five height bands' colours, rings at a fixed 30
  // knots
  ASSERT_NO_FATAL_FAILURE(set_lines(pd, "USER/ZORVCFG.DAT",
                                    {{73, " 255   0   0"},
                                     {74, "   0 160   0"},
                                     {75, " 200 160   0"},
                                     {76, " 128   0 128"},
                                     {77, "   0   0 255"},
                                     {96, "0"},
                                     {97, "    30"},
                                     {101, "  1366"},
                                     {102, "   768"}}));
  pd.write_text("MACROS/HODJOB.CMD", form.macro);
  std::string why;
  ASSERT_EQ(zvtest::run_program_headless(pd.path(), {"26121200.SYN", "HODJOB."}, 300, why), 0) << why;
  const std::string made = pd.at("PRTFIL/HODO.PNG");
  kit::Image img;
  ASSERT_EQ(kit::read_image(made, img), 0);
  kit::write_image(std::string("hodograph_batch_") + form.name + ".png", img);  // kept to look at
  EXPECT_EQ(zvtest::match_golden(made, "tests/shell/golden/hodograph_batch.png"), "");

  const Frame f = find_frame(img, kit::rgb(255, 255, 255), 300);
  ASSERT_GE(f.left, 0);
  ASSERT_GT(f.right - f.left, 300);
  ASSERT_GT(f.bottom - f.top, 300);
  const int bands[5] = {kit::rgb(255, 0, 0), kit::rgb(0, 160, 0), kit::rgb(200, 160, 0), kit::rgb(128, 0, 128),
                        kit::rgb(0, 0, 255)};
  int seen[5] = {}, outside = 0;
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x)
      for (int b = 0; b < 5; ++b)
        if (img.at(x, y) == bands[b]) {
          ++seen[b];
          if (x < f.left || x > f.right || y < f.top || y > f.bottom) ++outside;
        }
  // the trace and the labels of the bands the column has: its levels
  // reach from the ground to past 12 km with none between 6 and 9 km
  for (int b : {0, 1, 3, 4}) EXPECT_GT(seen[b], 20) << "band " << b + 1;
  EXPECT_EQ(outside, 0) << "frame " << f.left << ".." << f.right << " x " << f.top << ".." << f.bottom;
}

INSTANTIATE_TEST_SUITE_P(
    Forms, HodographBatch,
    ::testing::Values(Form{"alone", "EMAC\nHODO LAT40.30N LON104.60W\nSAVS HODO\n"},
                      Form{"after_a_plan_view", "EMAC\nHGHT 500\nHODO LAT40.30N LON104.60W\nSAVS HODO\n"}),
    [](const ::testing::TestParamInfo<Form>& i) { return std::string(i.param.name); });

}  // namespace
