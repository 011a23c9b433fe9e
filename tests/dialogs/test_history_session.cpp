// What the display dialogs and the Products menu leave in the command history
// and draw, inside a whole session on the sample run (the main loop's own
// dispatch, the headless window):
// - a product made through a display dialog is held in the history as the
//   command lines the dialog ran (never as the call of the scratch macro),
//   and those lines recalled with the command bar's history button and run
//   draw the same picture, pixel for pixel;
// - Products > Overlays draws one picture of both fields, the same pixels
//   as the overlay typed on the command bar, and neither field's picture
//   alone.
// Each test runs in a fresh process.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/panels.h"
#include "common/text.h"
#include "dialogs/install_dialogs.h"
#include "kit/kit.h"
#include "kit/menuids.h"
#include "support/fresh.h"
#include "support/main_session.h"
#include "support/pixels.h"

using namespace zv;

namespace history_session {

struct Session : zvtest::MainSession {
  void start() { MainSession::start(install_dialogs); }
  void type(const std::string& line) { command(line); }
  // The command bar's older-line button pressed n times from a fresh line:
  // what the command bar then holds.
  std::string recall(int n) {
    std::string shown;
    for (int k = 0; k < n; ++k) dispatch(kit::kEvButton, 1102);
    kit::dialog_select(101);
    shown = kit::get_string(1001);
    return std::string(trim(shown));
  }
  // The picture of the current panel as the window shows it.
  kit::Image picture(const std::string& name) {
    kit::select_window(PANELS.IWINCUR);
    const std::string path = pd.at(name + ".png");
    kit::Image img;
    EXPECT_EQ(kit::save_picture(path), 0) << name;
    EXPECT_EQ(kit::read_image(path, img), 0) << name;
    return img;
  }
  // The history's records, newest first, each as its line.
  std::vector<std::string> history() const {
    std::vector<std::string> out;
    const std::string text = pd.read_text("CMDS.LST");
    std::size_t at = 0;
    while (at < text.size()) {
      std::size_t end = text.find('\n', at);
      if (end == std::string::npos) end = text.size();
      std::string rec = text.substr(at, end - at);
      // 49 items of 10 characters, each with its delimiter, then item 50
      std::string line;
      for (std::size_t k = 0; k < 50 && 11 * k < rec.size(); ++k) {
        const std::string item(trim(rec.substr(11 * k, 10)));
        const char d = 11 * k + 10 < rec.size() ? rec[11 * k + 10] : ' ';
        if (item.empty()) continue;
        if (!line.empty() && line.back() != '&' && line.back() != '.' && line.back() != ':') line += ' ';
        line += item;
        if (d == '&' || d == '.' || d == ':') line += d;
      }
      out.push_back(line);
      at = end + 1;
    }
    return out;
  }
};

// Pixels of a picture that are neither white nor near-white paper.
long inked(const kit::Image& a) {
  long n = 0;
  for (int c : a.px) n += kit::red_of(c) + kit::green_of(c) + kit::blue_of(c) < 600;
  return n;
}

// The panel's rows of the message line and the prompt.
constexpr int kMessageRows = 30;

constexpr const char* kPlan40 =
    "type 109 1031 40.5\nfield 109 1032 N\ntype 109 1033 95.25\nfield 109 1034 W\ntype 109 1035 20\n"
    "button 109 1039\n";
constexpr const char* kPlan30 =
    "type 109 1031 30\nfield 109 1032 N\ntype 109 1033 80\nfield 109 1034 W\ntype 109 1035 12\n"
    "button 109 1039\n";

TEST(HistorySession, PlanViewIsHeldAsItsLinesAndRecalledTheyDrawTheSamePicture) {
  if (zvtest::ran_in_fresh_process()) return;
  Session s;
  s.start();
  s.menu(kit::kMenuPlan, kPlan40);
  const kit::Image dialog = s.picture("plan_dialog");
  ASSERT_GT(inked(dialog), 1000);
  std::vector<std::string> h = s.history();
  ASSERT_GE(h.size(), 2u);
  EXPECT_EQ(h[0], "EMAP");
  EXPECT_EQ(h[1], "AREA 40.50 95.25 20.00");
  for (const std::string& r : h) EXPECT_EQ(r.find("0000"), std::string::npos) << r;
  // the history buttons show the same lines
  EXPECT_EQ(s.recall(1), "EMAP");
  EXPECT_EQ(s.recall(1), "AREA 40.50 95.25 20.00");

  // another area through the dialog: another picture
  s.menu(kit::kMenuPlan, kPlan30);
  EXPECT_GT(zvtest::pixels_differing(s.picture("plan_other"), dialog), 1000);
  h = s.history();
  ASSERT_GE(h.size(), 4u);
  EXPECT_EQ(h[1], "AREA 30.00 80.00 12.00");
  EXPECT_EQ(h[3], "AREA 40.50 95.25 20.00");

  // the first product's lines recalled with the button and run, in their order
  EXPECT_EQ(s.recall(4), "AREA 40.50 95.25 20.00");
  s.go();
  EXPECT_EQ(s.recall(2), "EMAP");
  s.go();
  const kit::Image again = s.picture("plan_recalled");
  EXPECT_EQ(zvtest::pixels_differing(again, dialog), 0);
}

TEST(HistorySession, SectionAndPointDialogsAreHeldAsTheirLinesAndRecalledTheyDrawTheSection) {
  if (zvtest::ran_in_fresh_process()) return;
  Session s;
  s.start();
  // cross section, level kind A: ALVL before the section line
  s.menu(kit::kMenuCros,
         "type 112 1048 40\nfield 112 1050 N\ntype 112 1052 95\nfield 112 1054 W\n"
         "type 112 1049 35\nfield 112 1051 N\ntype 112 1053 80\nfield 112 1055 W\n"
         "field 112 1060 A\nbutton 112 1065\n");
  const kit::Image section = s.picture("section");
  std::vector<std::string> h = s.history();
  ASSERT_GE(h.size(), 3u);
  EXPECT_EQ(h[0], "EMAP");
  EXPECT_EQ(h[1], "XSCT 40.00 95.00 35.00 80.00");
  EXPECT_EQ(h[2], "ALVL");
  // a plan view typed, then the section's three lines recalled and run in
  // their order (each is the fourth line back once the one before ran)
  s.type("HGHT 500");
  EXPECT_GT(zvtest::pixels_differing(s.picture("plan"), section), 1000);
  for (const char* want : {"ALVL", "XSCT 40.00 95.00 35.00 80.00", "EMAP"}) {
    EXPECT_EQ(s.recall(4), want);
    s.go();
  }
  // the same section (the prompt of the message line, which a typed line
  // and a dialog leave on different rows, aside)
  EXPECT_EQ(zvtest::pixels_differing(s.picture("section_again"), section, kMessageRows), 0);
  // a time section, level and time kind U
  s.menu(kit::kMenuTime,
         "type 113 1067 40\nfield 113 1068 N\ntype 113 1069 100\nfield 113 1070 W\n"
         "field 113 1071 U\nfield 113 1074 U\nbutton 113 1079\n");
  h = s.history();
  ASSERT_GE(h.size(), 2u);
  EXPECT_EQ(h[0], "EMAP");
  EXPECT_EQ(h[1], "TSCT 40.00 100.00");
  // the point dialog's Skew-T at a place
  s.menu(kit::kMenuPointDisplays,
         "choose 133 1434 1\ntype 133 1440 35\ntype 133 1443 N\ntype 133 1441 97\ntype 133 1442 W\n"
         "button 133 1451\n");
  h = s.history();
  ASSERT_GE(h.size(), 1u);
  EXPECT_EQ(h[0], "SKEW LAT35.00N LON97.00W");
  for (const std::string& r : h) EXPECT_EQ(r.find("0000"), std::string::npos) << r;
}

TEST(HistorySession, MapButtonsAreHeldAsTheAreaTheyDrew) {
  if (zvtest::ran_in_fresh_process()) return;
  Session s;
  s.start();
  s.menu(kit::kMenuPlan, kPlan40);
  s.menu(kit::kBtnZoomIn, "");
  const kit::Image zoomed = s.picture("zoomed");
  const std::vector<std::string> h = s.history();
  ASSERT_GE(h.size(), 2u);
  EXPECT_EQ(h[0], "EMAP");
  ASSERT_EQ(h[1].rfind("AREA ", 0), 0u) << h[1];
  EXPECT_NE(h[1], "AREA 40.50 95.25 20.00");
  // elsewhere, then the zoom's lines again: the zoomed picture
  s.menu(kit::kMenuPlan, kPlan30);
  EXPECT_EQ(s.recall(4), h[1]);
  s.go();
  s.type("EMAP");
  EXPECT_EQ(zvtest::pixels_differing(s.picture("zoomed_again"), zoomed), 0);
}

TEST(HistorySession, ProductsOverlaysDrawsTheTypedOverlay) {
  if (zvtest::ran_in_fresh_process()) return;
  Session s;
  s.start();
  s.type("TEMP 500");
  const kit::Image temp = s.picture("temp");
  s.type("HGHT 500");
  const kit::Image hght = s.picture("hght");
  // Products > Overlays, its macro OVERLAY (the list's second line)
  s.menu(50200, "choose 114 1081 2\nbutton 114 1082\n");
  EXPECT_EQ(std::string(rtrim(s.ms->STRINGTMP)), " OVERLAY.");
  const kit::Image product = s.picture("overlays");
  s.type("EMAP");
  s.type("TEMP 500&HGHT 500");
  const kit::Image typed = s.picture("typed");
  EXPECT_EQ(zvtest::pixels_differing(product, typed), 0);
  // both fields: neither one's picture alone, and more ink than either
  EXPECT_GT(zvtest::pixels_differing(product, temp), 1000);
  EXPECT_GT(zvtest::pixels_differing(product, hght), 1000);
  EXPECT_GT(inked(product), inked(temp));
  EXPECT_GT(inked(product), inked(hght));
  // nearly every pixel inked in either field's picture is inked in the
  // overlay (the title rows aside, which name the line; a contour label
  // of one field may stand over a line of the other)
  long lost = 0;
  const int top = product.height / 8;
  for (int y = top; y < product.height; ++y)
    for (int x = 0; x < product.width; ++x) {
      const std::size_t k = static_cast<std::size_t>(y) * product.width + x;
      const auto ink = [](int c) { return kit::red_of(c) + kit::green_of(c) + kit::blue_of(c) < 600; };
      if ((ink(temp.px[k]) || ink(hght.px[k])) && !ink(product.px[k])) ++lost;
    }
  EXPECT_LT(lost, inked(product) / 40);
}

}  // namespace history_session
