// The prompt row of the graphics panel after the main window is resized and
// the picture drawn again, in the program's window under a private Xvfb
// display, with a window manager (twm) and without: a map of the 500 hPa
// height, then rounds of a resize (smaller, larger, back to the first size)
// each followed by a redraw as a forecaster makes one (GO with the command
// bar empty, the toolbar's RE, the line typed again).  After every redraw
// the screen's pixels of the panel's top rows hold the prompt alone on its
// row (one line of text, nothing else across the row), a blank row below
// it, then the picture's three title lines, at the rows of every other
// redraw at that text size; back at the first size the prompt row and the
// first title line are, pixel for pixel, those of the first picture: no
// ghost of an older text, nothing printed over the title.  Screenshots are
// kept in the test's working folder (window_prompt_row_*.png).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "common/coltab.h"
#include "common/panels.h"
#include "dialogs/install_dialogs.h"
#include "kit/kit.h"
#include "kit/menuids.h"
#include "kit/window.h"
#include "support/window_program.h"
#include "support/window_steps.h"
#include "support/window_test.h"

namespace prompt_row {

using zvtest::count_of;

// The main window's size change of each round (from the first size) and
// how the picture is drawn again.
enum class Redraw { Go, Re, Typed };
struct Round {
  int dw, dh;
  Redraw redraw;
};
constexpr Round kRounds[] = {
    {-120, -130, Redraw::Go}, {0, 0, Redraw::Go},       {160, -90, Redraw::Re},   {0, 0, Redraw::Re},
    {-60, -150, Redraw::Typed}, {0, 0, Redraw::Typed},
};

// The rows of the panel's top that hold ink (any colour but the panel's
// background) in its left columns, grouped into runs of rows: the text lines.
struct Line {
  int top, bottom;
};

class Driver : public zvtest::WindowDriver {
 public:
  using WindowDriver::WindowDriver;

 private:
  bool idle() const { return zvtest::nothing_holds() && zvtest::waits_for_command(log()); }
  void mark() {
    const std::string l = log();
    runs_ = count_of(l, " CTOUR PLOT ");
    from_ = l.size();
  }
  // What the screen shows of the panel's top rows, noted as <tag>_...:
  // the text size the panel's height and width give, the text lines found
  // (top-bottom, from the panel's top), the ink of the prompt row across
  // the whole panel width that lies beyond the prompt's text, and a digest
  // of the pixels of the prompt row and of the first title line.
  void look(const std::string& tag) {
    kit::Image shot_img;
    int cx = 0, cy = 0;
    if (!kit::window_test::screenshot(shot_img, cx, cy)) return;
    const kit::WindowInfo pi = kit::window_info(zv::PANELS.IWINCUR);
    const int x0 = cx + pi.x, y0 = cy + pi.y;
    const int w = std::min(pi.width, shot_img.width - x0), h = std::min(pi.height, shot_img.height - y0);
    const int bg = zv::COLTAB.IBKGCLR;
    auto ink = [&](int x, int y) { return shot_img.at(x0 + x, y0 + y) != bg; };
    // the text lines: runs of rows with ink in the left 440 columns (where
    // the prompt and the title lines are written, left of the map's labels)
    const int cols = std::min(w, 440);
    std::vector<Line> lines;
    bool in = false;
    // (the panel's first row of pixels is its edge)
    for (int y = 1; y < std::min(h, 90); ++y) {
      bool any = false;
      for (int x = 0; x < cols && !any; ++x) any = ink(x, y);
      if (any && !in) lines.push_back({y, y});
      if (any) lines.back().bottom = y;
      in = any;
    }
    std::ostringstream ls;
    for (const Line& l : lines) ls << l.top << "-" << l.bottom << " ";
    note(tag + "_lines", ls.str());
    // the text cell height of the panel's size: 12 below 700 rows, else 14
    // for a panel at most 1.7 times as wide as high, else 13
    const int cell = pi.height < 700 ? 12 : (10LL * pi.width <= 17LL * pi.height ? 14 : 13);
    note(tag + "_cell", std::to_string(cell));
    note(tag + "_size", std::to_string(pi.width) + "x" + std::to_string(pi.height));
    if (lines.size() < 2) return;
    // the prompt row: its rows, from the panel's top to the first title
    // line; its text ends where the last ink column of its own rows lies
    // left of a gap of three text cells
    const Line p = lines[0];
    int text_end = -1;
    for (int x = 0; x < w; ++x) {
      bool any = false;
      for (int y = p.top; y <= p.bottom && !any; ++y) any = ink(x, y);
      if (any) {
        if (text_end >= 0 && x - text_end > 3 * cell) break;
        text_end = x;
      }
    }
    // ink elsewhere on the prompt row's band (from the first row of the
    // panel to the first title line, as wide as a row's 78 characters): a
    // ghost of an older text
    long stray = 0;
    const int row_width = std::min(w, (text_end + 1) * 78 / 49);
    for (int y = 1; y < lines[1].top; ++y)
      for (int x = 0; x < row_width; ++x)
        if (ink(x, y) && (y < p.top || y > p.bottom || x > text_end)) ++stray;
    note(tag + "_prompt_end", std::to_string(text_end));
    note(tag + "_stray", std::to_string(stray));
    // digests of the pixels (a band of the row's height from the panel's
    // left edge, as wide as the prompt's text)
    auto digest = [&](const Line& l, int right) {
      std::uint64_t d = 1469598103934665603ULL;
      for (int y = l.top; y <= l.bottom; ++y)
        for (int x = 0; x <= right && x < w; ++x) {
          d ^= static_cast<std::uint64_t>(static_cast<unsigned>(shot_img.at(x0 + x, y0 + y))) + 0x9e37u;
          d *= 1099511628211ULL;
        }
      return std::to_string(d);
    };
    note(tag + "_prompt_pixels", digest(p, text_end));
    note(tag + "_title_pixels", digest(lines[1], std::min(cols, text_end) - 1));
  }
  bool drawn(const std::string& tag) {
    if (count_of(log(), " CTOUR PLOT ") <= runs_ || !idle()) return false;
    kit::window_test::pump(500);
    look(tag);
    shot(tag);
    return true;
  }
  void build() override {
    auto& s = steps_;
    s.push_back(zvtest::main_window_up());
    open_model("open", "26121200.SYN");
    s.push_back({"first",
                 [this] {
                   mark();
                   kit::window_test::type_keys("HGHT 500\n");
                 },
                 [this] {
                   if (!drawn("first")) return false;
                   int x = 0, y = 0;
                   kit::window_test::window_place(0, x, y, w0_, h0_);
                   return true;
                 },
                 60000});
    int n = 0;
    for (const Round& r : kRounds) {
      const std::string t = std::to_string(n++);
      s.push_back({"resize" + t,
                   [this, r] {
                     before_ = kit::window_info(zv::PANELS.IWINCUR).width * 10000 +
                               kit::window_info(zv::PANELS.IWINCUR).height;
                     kit::window_test::resize_main(w0_ + r.dw, h0_ + r.dh);
                   },
                   [this, t] {
                     if (kit::window_test::status_shown().find("WINDOW RESIZED") == std::string::npos) return false;
                     const kit::WindowInfo pi = kit::window_info(zv::PANELS.IWINCUR);
                     if (pi.width * 10000 + pi.height == before_) return false;
                     kit::window_test::pump(300);
                     shot("resized" + t);
                     return true;
                   },
                   30000});
      s.push_back({"redraw" + t,
                   [this, r] {
                     mark();
                     if (r.redraw == Redraw::Go) kit::window_test::press_dialog_button(101, 1);
                     else if (r.redraw == Redraw::Re) kit::window_test::click_button(kit::kBtnRedisplay);
                     else kit::window_test::type_keys("HGHT 500\n");
                   },
                   [this, t] { return drawn("redraw" + t); }, 60000});
    }
  }

  int runs_ = 0;
  int before_ = 0;
  int w0_ = 0, h0_ = 0;
};

class WindowPromptRow : public ::testing::TestWithParam<zvtest::Desktop> {};

TEST_P(WindowPromptRow, ThePromptRowIsDrawnCleanInItsPlaceAfterEveryResize) {
  zvtest::ProgramWindow<Driver> program("prompt_row_", GetParam(), zvtest::Holds::SampleRun, zv::install_dialogs);
  if (!program.run(400)) return;
  zvtest::Facts& f = program.facts();
  std::vector<std::string> tags = {"first"};
  for (std::size_t i = 0; i < std::size(kRounds); ++i) tags.push_back("redraw" + std::to_string(i));
  // the text lines and the prompt's length at each text size, as first seen
  std::map<std::string, std::pair<std::string, int>> at_cell;
  for (const std::string& t : tags) {
    SCOPED_TRACE(t + " at " + f[t + "_size"] + ", lines " + f[t + "_lines"]);
    std::istringstream ls(f[t + "_lines"]);
    std::vector<std::pair<int, int>> lines;
    for (std::string l; ls >> l;) lines.emplace_back(std::stoi(l), std::stoi(l.substr(l.find('-') + 1)));
    const int cell = std::stoi(f[t + "_cell"].empty() ? "0" : f[t + "_cell"]);
    ASSERT_GE(lines.size(), 4u);
    // the prompt: one line of text at the panel's top, then a blank row
    // before the title's first line
    EXPECT_LE(lines[0].first, 2 * cell);
    EXPECT_LE(lines[0].second - lines[0].first + 1, cell);
    EXPECT_GT(lines[1].first, lines[0].second + 1);
    // the title's three lines, each one line of text
    for (std::size_t i = 1; i <= 3; ++i) EXPECT_LE(lines[i].second - lines[i].first + 1, cell) << i;
    // the prompt's text is as long as 49 characters of a cell about 3/5 as
    // wide as high, and nothing else lies on its row
    const int end = std::stoi(f[t + "_prompt_end"]);
    EXPECT_GT(end, 49 * cell / 3);
    EXPECT_LT(end, 49 * cell);
    EXPECT_EQ(f[t + "_stray"], "0");
    // at the same text size the same lines and the prompt as long (a
    // column either way: the text is placed in fractions of the width)
    const auto [it, fresh] = at_cell.emplace(f[t + "_cell"], std::pair{f[t + "_lines"], end});
    if (!fresh) {
      EXPECT_EQ(f[t + "_lines"], it->second.first);
      EXPECT_NEAR(end, it->second.second, 1);
    }
  }
  // back at the first size: the prompt row and the title's first line are,
  // pixel for pixel, those of the first picture, whichever way the picture
  // was drawn again
  for (const std::string t : {"redraw1", "redraw3", "redraw5"}) {
    SCOPED_TRACE(t);
    EXPECT_EQ(f[t + "_size"], f["first_size"]);
    EXPECT_EQ(f[t + "_prompt_pixels"], f["first_prompt_pixels"]);
    EXPECT_EQ(f[t + "_title_pixels"], f["first_title_pixels"]);
  }
  // both text sizes were seen
  EXPECT_GE(at_cell.size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Desktops, WindowPromptRow, ::testing::ValuesIn(zvtest::kDesktops), zvtest::desktop_name);

}  // namespace prompt_row
