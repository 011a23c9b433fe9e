// What a new user meets in a first session with the sample run: the prompt
// and the messages on the text line, message boxes for cancelled or missing
// dialogs and for printing, the contour colour and pen words, a contour
// configuration carried to a later line, one panel again after four, a map
// area away from the data, and the picture drawn again when the window
// changes size.  Headless, in automatic mode or driven event by event.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "common/coltab.h"
#include "common/cstmap.h"
#include "common/datafile.h"
#include "common/filinf.h"
#include "common/gridhdr.h"
#include "common/gridnav.h"
#include "common/hooks_data.h"
#include "common/invcnt.h"
#include "common/mapctr.h"
#include "common/navflags.h"
#include "common/panels.h"
#include "common/scrprm.h"
#include "common/sectdef.h"
#include "common/text.h"
#include "data/dircache.h"
#include "data/qdxwriter.h"
#include "kit/kit.h"
#include "shell/mainloop.h"
#include "shell/startup.h"
#include "shell/winsvc.h"
#include "support/automatic.h"
#include "support/fresh.h"
#include "support/progdir.h"
#include "support/sample.h"
#include "support/session.h"
#include "tools/climowriter.h"
#include "tools/qdxsample.h"

using namespace zv;
namespace fs = std::filesystem;

namespace {

using zvtest::fresh_kit;
using zvtest::sample_folder;

bool has(const std::string& hay, std::string_view needle) { return hay.find(needle) != std::string::npos; }

int count_of(const std::string& hay, std::string_view needle) {
  int n = 0;
  for (std::size_t p = hay.find(needle); p != std::string::npos; p = hay.find(needle, p + 1)) ++n;
  return n;
}

bool transcript_has(std::string_view needle) {
  for (const auto& l : kit::transcript())
    if (has(l, needle)) return true;
  return false;
}

// The text drawn into a window, with the row of its middle.
struct Shown {
  std::string text;
  double row;
};
std::vector<Shown> texts_in(int window) {
  std::vector<Shown> out;
  for (const auto& op : kit::recorded())
    if (op.kind == kit::DrawOp::Text && op.window == window && !op.pts.empty())
      out.push_back({op.text, op.pts[0][1]});
  return out;
}

// An interactive session: start-up, the sample run opened through the
// file dialog, ready for the main loop's events.
struct Session {
  zvtest::ProgDir pd;
  std::unique_ptr<MainState> ms = std::make_unique<MainState>();
  void start() {
    sample_folder(pd);
    fresh_kit();
    const char* argv[] = {"zorvantix"};
    ASSERT_EQ(START_UP(*ms, 1, argv), -1);
    install_shell_services(*ms);
    kit::script::push_file(pd.at("MODEL/26121200.SYN"));
    int st = 0;
    dispatch_event(*ms, kit::kEvMenu, 40006, st);
    WINSAVELOAD(2);
  }
  // A command line from the command bar, then the start of the next pass.
  void command(const std::string& line) {
    kit::dialog_select(101);
    kit::put_string(1001, line);
    int st = 0;
    dispatch_event(*ms, kit::kEvButton, 1, st);
    WINSAVELOAD(2);
  }
  std::string log() const { return pd.read_text("ZORVANTIX.LOG"); }
  ~Session() { SHUTDOWN(0); }
};

}  // namespace

// The prompt never covers a message written since the last command: after
// "NOT FOUND - TRY AGAIN" it takes the band above, whole inside the window.
TEST(FirstSession, PromptLeavesTheMessageReadable) {
  if (zvtest::ran_in_fresh_process()) return;  // the program starts from a clean process
  Session s;
  s.start();
  s.command("HGHT 500");
  kit::record_drawing(true);
  s.command("XXXX 500");
  kit::record_drawing(false);
  const auto shown = texts_in(PANELS.IWINCUR);
  const Shown* msg = nullptr;
  const Shown* prompt = nullptr;
  for (const auto& t : shown) {
    if (has(t.text, "NOT FOUND - TRY AGAIN")) msg = &t;
    if (has(t.text, "INPUT 4 CHARACTER COMMANDS")) prompt = &t;
  }
  ASSERT_NE(msg, nullptr);
  ASSERT_NE(prompt, nullptr);
  // whole letter heights apart, and the prompt's letters inside the window
  EXPECT_GE(msg->row - prompt->row, 7.0) << "prompt row " << prompt->row << ", message row " << msg->row;
  EXPECT_GE(prompt->row - 3.5, 0.0);

  // a command without a message: the prompt is back in its own place
  kit::record_drawing(true);
  kit::clear_recording();
  s.command("HGHT 500");
  kit::record_drawing(false);
  for (const auto& t : texts_in(PANELS.IWINCUR)) {
    if (has(t.text, "INPUT 4 CHARACTER COMMANDS")) {
      EXPECT_GT(t.row, prompt->row + 5);
    }
  }
}

// Automatic mode, one macro: the contour colour covers every contour line and
// the labels keep a thin pen under "LNW3"; the fill file of one line does not
// reach the gradient line after it; "1PNL" after "4PNL" builds the windows
// again; a map area centred away from the data is refused and says so.
TEST(FirstSession, ColoursPanelsAndAreaInAutomaticMode) {
  if (zvtest::ran_in_fresh_process()) return;  // the program starts from a clean process
  zvtest::ProgDir pd;
  sample_folder(pd);
  pd.write_text("USER/CFCWARM.DAT", "! fill\n3\n3\n3\n-10\n0\n10\n! colours\n255 0 0\n0 255 0\n0 0 255\n*\n");
  fresh_kit();
  kit::record_drawing(true);
  ASSERT_EQ(zvtest::run_sample_macro(pd, "FIRST",
                      "EMAC\n"
                      "HGHT 500 CLR2 LNW3\n"
                      "SAVS CLRTWO\n"
                      "TEMP 850 CTFC CFCWARM\n"
                      "TEMP 850 CTFG\n"
                      "4PNL\n"
                      "1PNL\n"
                      "HGHT 500\n"
                      "SAVS ONEPANEL\n"
                      "AREA 10 180 10\n"
                      "HGHT 500\n"),
            3);  // the map area was refused: the job failed
  kit::record_drawing(false);
  const std::string log = pd.read_text("ZORVANTIX.LOG");
  fs::copy_file(pd.at("PRTFIL/CLRTWO.PNG"), fs::current_path() / "first_session_clr2.png", fs::copy_options::overwrite_existing);

  // CLR2 LNW3: every wide line over the map (the contours; the colour bar
  // along the bottom edge has its own colours) is in contour colour 2, the
  // label strokes are thin
  const int colour2 = COLTAB.ICONCLR[1];
  const double bottom = kit::screen_height() - 80.0;
  int wide = 0, wide_other = 0;
  for (const auto& op : kit::recorded()) {
    if (op.kind != kit::DrawOp::Line || op.width != 3 || op.pts.empty()) continue;
    if (op.pts[0][1] > bottom) continue;
    ++wide;
    if (op.colour != colour2) ++wide_other;
  }
  EXPECT_GT(wide, 15);
  EXPECT_EQ(wide_other, 0);

  // the fill file of the line before does not reach the gradient line: no
  // file is looked at there, the default colours serve
  EXPECT_FALSE(has(log, "IS NOT A CFG FILE"));
  EXPECT_FALSE(has(log, "IS NOT A CFC FILE"));

  // 1PNL: built again, the later picture has the full panel size
  EXPECT_FALSE(has(log, "1PNL: THE WINDOWS COULD NOT BE BUILT AGAIN"));
  kit::Image one;
  ASSERT_EQ(kit::read_image(pd.at("PRTFIL/ONEPANEL.PNG"), one), 0);
  EXPECT_EQ(one.width, kit::screen_width());
  EXPECT_GT(one.height, kit::screen_height() / 2 + 100);

  // the area centred away from the data: refused, in the log and on the
  // text line, and the heights after it drawn on the area before
  EXPECT_TRUE(has(log, "MAP AREA REFUSED: THE CENTRE 10.00 180.00 LIES OUTSIDE THE GRID"));
  EXPECT_FALSE(has(log, "SUBSET: THE MAP AREA DOES NOT OVERLAP THE DATA"));
  EXPECT_FALSE(has(log, "GRID STACK FULL"));
  bool said = false;
  for (const auto& op : kit::recorded())
    if (op.kind == kit::DrawOp::Text && has(op.text, "MAP AREA REFUSED")) said = true;
  EXPECT_TRUE(said);
}

// Boxes a person sees: a cancelled open dialog brings up none (a cancel is
// no error), the run log says no file was chosen; a menu
// item whose dialog is not built says so; the print button says where the
// picture went; bytes of a damaged file are shown as printable text.
TEST(FirstSession, BoxesSayWhatHappened) {
  if (zvtest::ran_in_fresh_process()) return;  // the program starts from a clean process
  zvtest::ProgDir pd;
  pd.copy_default_tree();
  fresh_kit("file-cancel\nmenu 40006\nmenu 40011\nmenu 40104\nclose\n");
  // no print command on the path: the picture stays in the program folder
  const std::string old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
  ::setenv("PATH", pd.path().c_str(), 1);
  const char* argv[] = {"zorvantix"};
  const int st = MAIN__(1, argv);
  ::setenv("PATH", old_path.c_str(), 1);
  EXPECT_EQ(st, 0);
  EXPECT_FALSE(transcript_has("File Open Error"));
  EXPECT_NE(pd.read_text("ZORVANTIX.LOG").find("IERROR6 MSG = No file chosen"), std::string::npos);
  EXPECT_FALSE(transcript_has("No error"));
  EXPECT_TRUE(transcript_has("MESSAGE BOX [Not available] The plan-view display dialog is not available"));
  EXPECT_TRUE(transcript_has("MESSAGE BOX [Print] No printer could be used; the picture is kept in"));
}

// The window changes size: the last picture is drawn again at the new size
// from its drawing (not stretched, not cut, no white margins), and no
// command runs again.
TEST(FirstSession, ResizeDrawsTheLastPictureAgain) {
  if (zvtest::ran_in_fresh_process()) return;  // the program starts from a clean process
  Session s;
  s.start();
  s.command("TEMP 850 CTFC");
  kit::select_window(PANELS.IWINCUR);
  const kit::Image before = kit::grab_area();
  kit::write_image((fs::current_path() / "first_session_before.png").string(), before);
  const int runs = count_of(s.log(), "TEMP 850 CTFC");
  const int bg = COLTAB.IBKGCLR & 0xFFFFFF;
  auto ink = [&](const kit::Image& img, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += img.at(x, y) != bg;
    return n;
  };
  struct Size {
    int w, h;
  } sizes[] = {{1800, 1000}, {900, 560}};
  for (const Size& z : sizes) {
    ASSERT_TRUE(kit::resize_window(kit::kRootWindow, z.w, z.h));
    int st = 0;
    dispatch_event(*s.ms, kit::kEvResize, 0, st);
    WINSAVELOAD(2);  // the next pass of the main loop
    kit::select_window(PANELS.IWINCUR);
    const kit::Image after = kit::grab_area();
    EXPECT_EQ(after.width, kit::area_width());
    EXPECT_GT(after.width, 0);
    // the right tenth (the colour key and its labels) and the bottom tenth
    // hold as much of the picture as before: no white margin, nothing cut
    const int w = after.width, h = after.height;
    auto share = [&](const kit::Image& img, double fx0, double fy0, double fx1, double fy1) {
      const int x0 = static_cast<int>(fx0 * img.width), x1 = static_cast<int>(fx1 * img.width);
      const int y0 = static_cast<int>(fy0 * img.height), y1 = static_cast<int>(fy1 * img.height);
      return double(ink(img, x0, y0, x1, y1)) / std::max(1, (x1 - x0) * (y1 - y0));
    };
    for (auto [fx0, fy0, fx1, fy1] : {std::array<double, 4>{0.9, 0.25, 1.0, 0.75}, {0.25, 0.9, 0.75, 1.0}}) {
      const double was = share(before, fx0, fy0, fx1, fy1), now = share(after, fx0, fy0, fx1, fy1);
      EXPECT_GT(was, 0.2);
      EXPECT_NEAR(now, was, 0.15 * was) << z.w << " at " << fx0 << "," << fy0;
    }
    // the key's labels stand in the right tenth, whole: none reaches the
    // last columns (the key clears its own column, so nothing of the map
    // stands there either)
    EXPECT_GT(ink(after, w * 9 / 10, h / 2, w - 1, h * 3 / 5), 0) << z.w;
    EXPECT_EQ(ink(after, w - 3, h / 2, w, h * 3 / 5), 0) << z.w;
    kit::write_image((fs::current_path() / ("first_session_resized" + std::to_string(z.w) + ".png")).string(), after);
    if (z.w == 900) {
      EXPECT_NE(after.px.size(), before.px.size());
    }
  }
  EXPECT_EQ(count_of(s.log(), "TEMP 850 CTFC"), runs);  // nothing ran again
  // the status bar says how to have it drawn anew at the new size, once;
  // the next command's status replaces the note
  EXPECT_EQ(count_of(kit::status_text(1), "WINDOW RESIZED - PRESS GO TO REDRAW"), 1);
  s.command("TEMP 850 CTFC");
  EXPECT_EQ(count_of(kit::status_text(1), "WINDOW RESIZED"), 0);
}

// The lines a command leaves on the text rows and the prompt written after
// it lie apart, whole letter heights: the progress line of a cross section
// ("PROCESSING LEVEL"), the line CMD2 shows and the title of the CMDS
// listing.  Pictures of the top of the window are kept for a person
// (text_rows_*.png).
TEST(FirstSession, PromptDoesNotCoverTheLinesOfTheCommand) {
  if (zvtest::ran_in_fresh_process()) return;
  Session s;
  s.start();
  s.command("HGHT 500");
  s.command("TEMP 850");
  struct Case {
    const char* tag;
    const char* line;
    const char* text;
  };
  const Case cases[] = {{"section", "THTA/XSCT 30 95 50 80", "PROCESSING LEVEL"},
                        {"cmd2", "CMD2", ""},
                        {"cmds", "CMDS", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    kit::record_drawing(true);
    kit::clear_recording();
    s.command(c.line);
    kit::record_drawing(false);
    // the last prompt written, the band it cleared first, and the lines of
    // the command on the text rows before it
    const auto& ops = kit::recorded();
    int prompt = -1;
    for (int i = 0; i < static_cast<int>(ops.size()); ++i)
      if (ops[i].window == PANELS.IWINCUR && ops[i].kind == kit::DrawOp::Text &&
          has(ops[i].text, "INPUT 4 CHARACTER COMMANDS"))
        prompt = i;
    ASSERT_GE(prompt, 0);
    int band = prompt - 1;
    while (band >= 0 && (ops[band].window != PANELS.IWINCUR || ops[band].kind != kit::DrawOp::Clear)) --band;
    ASSERT_GE(band, 0);
    const double band_bottom = ops[band].pts[1][1];
    int lines = 0;
    for (int i = 0; i < band; ++i) {
      const auto& op = ops[i];
      if (op.window != PANELS.IWINCUR || op.kind != kit::DrawOp::Text || op.pts.empty()) continue;
      if (has(op.text, "INPUT 4") || !has(op.text, c.text) || op.pts[0][1] > 30) continue;
      ++lines;
      // the letters (their middle half a letter below their top) lie below the band
      EXPECT_GE(op.pts[0][1] - band_bottom, 5.0) << op.text << " at row " << op.pts[0][1] << ", band to row "
                                                 << band_bottom;
    }
    EXPECT_GT(lines, 0);
    kit::select_window(PANELS.IWINCUR);
    const kit::Image top = kit::grab_area();
    kit::write_image((fs::current_path() / (std::string("text_rows_") + c.tag + ".png")).string(), top);
  }
}

// A section word without its point asks for it; an answer that is not a
// point (a station name typed at the latitude/longitude prompt, or keys
// left over from elsewhere run into it) says so instead of ending silently.
TEST(FirstSession, SectionPromptSaysWhenTheAnswerIsNotAPoint) {
  if (zvtest::ran_in_fresh_process()) return;
  Session s;
  s.start();
  s.command("HGHT 500");
  struct Case {
    const char* line;
    const char* answer;
    const char* said;
  };
  const Case cases[] = {{"TSCT", "kdenTEMP", " NOT A LAT/LON POINT: kdenTEMP"},
                        {"XSCT", "40 100 kden", " NOT FOUR NUMBERS: 40 100 kden"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    kit::script::push_command(c.answer);
    s.command(c.line);
    EXPECT_TRUE(has(s.log(), c.said)) << s.log().substr(s.log().size() > 3000 ? s.log().size() - 3000 : 0);
  }
}

// The status bar says what the picture shown is: a line that fails (a typo,
// a level the file lacks) leaves the picture before it, and its level and
// hour with it, on the status bar and for the next line; a group of the line
// that drew before another failed makes the picture shown.
TEST(FirstSession, StatusBarStaysWithThePictureAfterAFailedLine) {
  if (zvtest::ran_in_fresh_process()) return;  // the program starts from a clean process
  Session s;
  s.start();
  s.command("TEMP 850");
  const std::string drawn = kit::status_text(1);
  ASSERT_TRUE(has(drawn, "LEVEL= 850 ")) << drawn;
  ASSERT_TRUE(has(drawn, "FHR=   0 ")) << drawn;
  struct Case {
    const char* line;
    const char* shown;  // the level on the status bar after it
  };
  for (const Case& c : {Case{"HGTH 500", "LEVEL= 850 "}, Case{"HGHT 500/FI+9", "LEVEL= 850 "},
                        Case{"HGHT 123", "LEVEL= 850 "}, Case{"TEMP 500/SFHR 777", "LEVEL= 850 "},
                        Case{"HGTH 500/TEMP 700", "LEVEL= 700 "}, Case{"XXXX 300", "LEVEL= 700 "}}) {
    SCOPED_TRACE(c.line);
    s.command(c.line);
    const std::string bar = kit::status_text(1);
    EXPECT_TRUE(has(bar, c.shown)) << bar;
    EXPECT_TRUE(has(bar, "FHR=   0 ")) << bar;
    EXPECT_EQ(std::string(GRIDHDR.LEVEL.view()), std::string(c.shown).substr(6, 4));
  }
  // the next line without a level draws at the level shown
  s.command("HGHT");
  EXPECT_TRUE(has(kit::status_text(1), "LEVEL= 700 ")) << kit::status_text(1);
  // a line that draws moves the status bar with it
  s.command("HGHT 500");
  EXPECT_TRUE(has(kit::status_text(1), "LEVEL= 500 ")) << kit::status_text(1);
}

// A climatology drawn (the climate of the field, or the field less it) is
// a picture like any other: the status bar moves with it to its level and
// hour and still names the run's file, typed or as a line of a macro, and
// the next line moves it on.
TEST(FirstSession, StatusBarFollowsAClimatologyPicture) {
  if (zvtest::ran_in_fresh_process()) return;  // the program starts from a clean process
  Session s;
  s.start();
  std::filesystem::create_directories(s.pd.at("CLIMO"));
  ASSERT_EQ(climow::write(s.pd.at("CLIMO/GRIDRCTYCLIMO.DAT"), s.pd.at("CLIMO/DEC018500-30.CLM002"),
                          climow::standard_fields()),
            "");
  s.pd.write_text("MACROS/CLIMATE.CMD", "EMAC\nTEMP 700\nCLIMO30 HGHT 500\n");
  s.command("TEMP 700");
  ASSERT_TRUE(has(kit::status_text(1), "LEVEL= 700 ")) << kit::status_text(1);
  struct Case {
    const char* line;
    const char* shown;  // the level on the status bar after it
  };
  for (const Case& c : {Case{"CLIMO30 HGHT 500", "LEVEL= 500 "}, Case{"TEMP 700", "LEVEL= 700 "},
                        Case{"ANOMLY30 TEMP 850", "LEVEL= 850 "}, Case{"CLIMATE.", "LEVEL= 500 "},
                        Case{"HGHT 850", "LEVEL= 850 "}}) {
    SCOPED_TRACE(c.line);
    const int drawn = count_of(s.log(), "CTOUR: AM,AX,AMEN,SDEV =");
    s.command(c.line);
    EXPECT_GT(count_of(s.log(), "CTOUR: AM,AX,AMEN,SDEV ="), drawn) << "nothing drawn";
    const std::string bar = kit::status_text(1);
    EXPECT_TRUE(has(bar, c.shown)) << bar;
    EXPECT_TRUE(has(bar, "FHR=   0 ")) << bar;
    EXPECT_TRUE(has(bar, "26121200.SYN")) << bar;
  }
}

// A field of one value is said under the title of its own picture, on the
// map and in a section, and under no title after it (another field, a wind).
TEST(FirstSession, ConstantFieldNoteStaysWithItsPicture) {
  if (zvtest::ran_in_fresh_process()) return;  // the program starts from a clean process
  Session s;
  s.start();
  constexpr std::string_view note = "AT EVERY POINT SHOWN (A CONSTANT FIELD): NO CONTOURS";
  struct Case {
    const char* line;
    bool noted;  // the note under the picture's title
  };
  auto notes = [&](const char* line) {
    kit::record_drawing(true);
    kit::clear_recording();
    s.command(line);
    kit::record_drawing(false);
    int n = 0;
    for (const Shown& t : texts_in(PANELS.IWINCUR)) n += has(t.text, note) ? 1 : 0;
    return n;
  };
  for (const Case& c : {Case{"SMLC 0 TEMP 850", true}, Case{"HGHT 500", false}, Case{"SADC 5 SMLC 0 TEMP 850", true},
                        Case{"WIND 500", false}, Case{"XSCT 35 100 45 90", false}, Case{"SMLC 0 TEMP", true},
                        Case{"TEMP", false}, Case{"SADC 5 SMLC 0 TEMP", true}, Case{"XREL WIND", false},
                        Case{"PLAN", false}, Case{"SMLC 0 TEMP 700", true}, Case{"TEMP 700", false}}) {
    SCOPED_TRACE(c.line);
    const int n = notes(c.line);
    if (c.noted) EXPECT_GE(n, 1);
    else EXPECT_EQ(n, 0);
  }
}

// A file of another grid opened after a picture: the status bar names it as
// soon as it is open (while the map of its grid is drawn, not only once the
// open has ended); the first file opened again is refused on one line
// naming it, and the next line draws from the file that is open.
TEST(FirstSession, StatusBarNamesTheNewFileOnceItIsOpen) {
  if (zvtest::ran_in_fresh_process()) return;  // the program starts from a clean process
  Session s;
  s.start();
  ASSERT_EQ(zvtest::write_convective_run(s.pd), "");
  s.command("HGHT 500");
  ASSERT_TRUE(has(kit::status_text(1), "26121200.SYN"));
  std::vector<std::string> while_drawn;
  const auto keep = g_data_hooks.setqcn;
  g_data_hooks.setqcn = [&](float lat, float lon, float mag) {
    while_drawn.push_back(kit::status_text(1));
    keep(lat, lon, mag);
  };
  kit::script::push_file(s.pd.at("MODEL/26121200.CNV"));
  int st = 0;
  dispatch_event(*s.ms, kit::kEvMenu, 40006, st);
  g_data_hooks.setqcn = keep;
  WINSAVELOAD(2);
  ASSERT_FALSE(while_drawn.empty());
  for (const std::string& bar : while_drawn) EXPECT_TRUE(has(bar, "26121200.CNV")) << bar;
  EXPECT_TRUE(has(kit::status_text(1), "26121200.CNV")) << kit::status_text(1);
  // the first file again: refused, its name after a blank
  kit::script::push_file(s.pd.at("MODEL/26121200.SYN"));
  kit::record_drawing(true);
  kit::clear_recording();
  dispatch_event(*s.ms, kit::kEvMenu, 40006, st);
  kit::record_drawing(false);
  WINSAVELOAD(2);
  int refusals = 0;
  for (const auto& t : texts_in(PANELS.IWINCUR))
    if (has(t.text, "FILE ALREADY OPENED")) {
      ++refusals;
      EXPECT_TRUE(has(t.text, "FILE ALREADY OPENED 26121200.SYN")) << t.text;
    }
  EXPECT_EQ(refusals, 1);
  EXPECT_TRUE(has(kit::status_text(1), "26121200.CNV")) << kit::status_text(1);
  const int before = count_of(s.log(), "NOT FOUND");
  s.command("HGHT 500");
  EXPECT_EQ(count_of(s.log(), "NOT FOUND"), before);
  EXPECT_TRUE(has(kit::status_text(1), "LEVEL= 500 ")) << kit::status_text(1);
}
