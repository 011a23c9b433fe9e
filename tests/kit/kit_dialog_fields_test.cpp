// Tab pages, list boxes, spin fields with ranges, live fields, trackbars,
// option buttons, run-time menu separators, child windows split into a
// dialog pane and a graphics pane, mouse reporting and memory bitmaps, all
// driven headless by script lines.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "kit/kit.h"
#include "support/progdir.h"
#include "support/resource_dialogs.h"
#include "tests/kit/dialog_test_resources.h"

namespace {

class KitFields : public ::testing::Test {
 protected:
  void SetUp() override {
    kit::reset();
    ASSERT_TRUE(kit::load_resources_text(kTestDialogs));
  }
  void TearDown() override { kit::reset(); }

  void open_frame() {
    ASSERT_TRUE(kit::dialog_load(990));
    kit::dialog_select(991);
    kit::put_options(9101, {"KOKC  OKLAHOMA CITY  35.40N  97.60W", "KDFW  DALLAS         32.90N  97.00W",
                            "KDEN  DENVER         39.80N 104.90W"});
    kit::dialog_select(990);
    kit::dialog_show(kit::ShowMode::Modeless);
  }
  static std::vector<kit::Event> events() {
    std::vector<kit::Event> v;
    for (;;) {
      kit::Event e = kit::wait_event();
      if (e.type == kit::kEvClose || (e.type == kit::kEvButton && e.v[1] == 9003)) break;
      v.push_back(e);
    }
    return v;
  }
};

TEST_F(KitFields, LoadingTheFrameLoadsItsPagesAndFieldsAreReachedByPage) {
  open_frame();
  for (int p : {991, 992, 993}) {
    EXPECT_TRUE(kit::dialog_loaded(p));
    EXPECT_EQ(kit::page_frame(p), 990);
  }
  EXPECT_EQ(kit::page_frame(990), -1);
  kit::dialog_select(990);
  EXPECT_EQ(kit::tab_pages(9001), (std::vector<int>{991, 992, 993}));
  EXPECT_EQ(kit::get_tab(9001), 1);
  EXPECT_EQ(kit::tab_page(9001), 991);
  ASSERT_TRUE(kit::put_tab(9001, 993));  // by page id
  EXPECT_EQ(kit::get_tab(9001), 3);
  EXPECT_FALSE(kit::field_exists(9201));
  ASSERT_TRUE(kit::dialog_select(992));
  int v = 0;
  ASSERT_TRUE(kit::get_integer(9201, v));
  EXPECT_EQ(v, 15);
  kit::dialog_unload(990);
  for (int p : {991, 992, 993}) EXPECT_FALSE(kit::dialog_loaded(p));
}

TEST_F(KitFields, ScriptedUserActionsDeliverTheEventsTheDialogsUse) {
  open_frame();
  ASSERT_TRUE(kit::script::load(
      "choose 990 9001 2\n"        // tab by position: the page id comes back
      "choose 990 9001 993\n"      // tab by page id
      "spin 992 9202 up\n"         // a spin arrow: type 10
      "type 992 9202 41.5\n"       // a typed change of a live field: type 10
      "type 992 9202 95\n"         // outside 0..90: refused, no event
      "type 992 9201 40\n"         // outside 1..31: refused (not live anyway)
      "type 992 9201 7\n"          // accepted, not live: no event
      "spin 992 9201 pageup\n"     // integer spin, large step 10: type 10
      "type 992 9203 s\n"          // live text field: type 10
      "choose 991 9101 2\n"        // list choice
      "choose 991 9102 -35\n"      // vertical trackbar
      "spin 991 9103 pageup\n"     // horizontal trackbar, page step
      "choose 993 9302 1\n"        // option button set by the user
      "choose 993 9302 0\n"        // ... and not cleared: no event
      "button 990 9003\n"));
  auto ev = events();
  struct Want {
    int type, dialog, field, v2;
  };
  const std::vector<Want> want = {
      {kit::kEvTabChanged, 990, 9001, 992}, {kit::kEvTabChanged, 990, 9001, 993},
      {kit::kEvFieldChanged, 992, 9202, 0}, {kit::kEvFieldChanged, 992, 9202, 0},
      {kit::kEvFieldChanged, 992, 9201, 0}, {kit::kEvFieldChanged, 992, 9203, 0},
      {kit::kEvFieldChanged, 991, 9101, 0}, {kit::kEvFieldChanged, 991, 9102, 0},
      {kit::kEvFieldChanged, 991, 9103, 0}, {kit::kEvFieldChanged, 993, 9302, 0},
  };
  ASSERT_EQ(ev.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(ev[i].type, want[i].type) << i;
    EXPECT_EQ(ev[i].v[0], want[i].dialog) << i;
    EXPECT_EQ(ev[i].v[1], want[i].field) << i;
    if (want[i].type == kit::kEvTabChanged) {
      EXPECT_EQ(ev[i].v[2], want[i].v2) << i;
    }
  }
  kit::dialog_select(990);
  EXPECT_EQ(kit::tab_page(9001), 993);
  kit::dialog_select(992);
  double r = 0;
  ASSERT_TRUE(kit::get_real(9202, r));
  EXPECT_DOUBLE_EQ(r, 41.5);  // 95 was refused, the old value stays
  int n = 0;
  ASSERT_TRUE(kit::get_integer(9201, n));
  EXPECT_EQ(n, 17);  // 40 refused, 7 typed, +10
  EXPECT_EQ(kit::get_string(9203), "S");
  kit::dialog_select(991);
  EXPECT_EQ(kit::get_option(9101), 2);
  EXPECT_EQ(kit::get_string(9101), "KDFW  DALLAS         32.90N  97.00W");
  EXPECT_EQ(kit::get_trackbar(9102), -35);
  EXPECT_TRUE(kit::trackbar_vertical(9102));
  EXPECT_EQ(kit::get_trackbar(9103), 10);
  kit::dialog_select(993);
  EXPECT_EQ(kit::get_radio(9302), 1);
}

TEST_F(KitFields, SpinStepsRangesAndPutsOfTheProgram) {
  open_frame();
  kit::dialog_select(992);
  // small and large steps of a real spin, kept within its range
  kit::put_real(9202, 89.5, "F6.2");
  ASSERT_TRUE(kit::script::load("spin 992 9202 up\nspin 992 9202 pageup\nspin 992 9202 down\n"));
  kit::Event e;
  std::vector<double> seen;
  while (kit::take_event(e)) {
    double v = 0;
    kit::dialog_select(992);
    ASSERT_TRUE(kit::get_real(9202, v));
    seen.push_back(v);
  }
  EXPECT_EQ(seen, (std::vector<double>{89.51, 90.0, 89.99}));
  // the program's own values are clamped into the range
  kit::put_real(9202, -3.0);
  double v = 1;
  ASSERT_TRUE(kit::get_real(9202, v));
  EXPECT_EQ(v, 0.0);
  kit::set_spin_steps(9202, 0.5, 5.0);
  kit::set_real_range(9202, -10.0, 10.0);
  double lo = 0, hi = 0;
  ASSERT_TRUE(kit::field_range(9202, lo, hi));
  EXPECT_EQ(lo, -10.0);
  EXPECT_EQ(hi, 10.0);
  ASSERT_TRUE(kit::script::load("spin 992 9202 down\ntype 992 9202 -10.5\ntype 992 9202 abc\n"));
  while (kit::take_event(e)) {
  }
  kit::dialog_select(992);
  ASSERT_TRUE(kit::get_real(9202, v));
  EXPECT_EQ(v, -0.5);
  // a field made live at run time reports typing; a plain one does not
  EXPECT_FALSE(kit::field_live(9204));
  kit::set_field_live(9204, true);
  ASSERT_TRUE(kit::script::load("type 992 9204 5\n"));
  ASSERT_TRUE(kit::take_event(e));
  EXPECT_EQ(e.type, kit::kEvFieldChanged);
  EXPECT_EQ(e.v[1], 9204);
  // a field that is no spin field does not step
  ASSERT_TRUE(kit::script::load("spin 992 9204 up\n"));
  EXPECT_FALSE(kit::take_event(e));
}

TEST_F(KitFields, ModalListReadsTheChosenEntryAndNothingChosenReadsZero) {
  const std::vector<std::string> rows = {"AREA1  CONUS        ", "AREA2  GREAT PLAINS ", "       (heading)    "};
  struct Case {
    const char* script;
    int button, chosen;
    const char* text;
  } cases[] = {
      {"choose 994 9401 2\nbutton 994 9402\n", 9402, 2, "AREA2  GREAT PLAINS "},
      {"button 994 9402\n", 9402, 0, ""},
      {"choose 994 9401 1\nbutton 994 9403\n", 9403, 1, "AREA1  CONUS        "},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(kit::dialog_load(994));
    kit::put_options(9401, rows);
    EXPECT_TRUE(kit::list_fixed_pitch(9401));
    EXPECT_EQ(kit::get_option(9401), 0);
    ASSERT_TRUE(kit::script::load(c.script));
    EXPECT_EQ(kit::dialog_show(kit::ShowMode::Modal), c.button) << c.script;
    EXPECT_EQ(kit::get_option(9401), c.chosen) << c.script;
    EXPECT_EQ(kit::get_string(9401), c.text) << c.script;
    kit::dialog_unload(994);
    kit::Event e;
    EXPECT_FALSE(kit::take_event(e));  // a modal dialog sends no field events
  }
}

TEST_F(KitFields, SeparatorInsertedAtRunTimeShowsBetweenTwoItems) {
  kit::RootOptions r;
  r.menu_id = 30001;
  ASSERT_EQ(kit::open_root(r), kit::kRootWindow);
  ASSERT_TRUE(kit::insert_menu_item(50000, 50100, "SEVERE"));
  ASSERT_TRUE(kit::insert_menu_separator(50000));
  ASSERT_TRUE(kit::insert_menu_item(50000, 50300, "WINTER"));
  EXPECT_EQ(kit::menu_listing(50000), (std::vector<std::string>{"50100 SEVERE", "----", "50300 WINTER"}));
  EXPECT_EQ(kit::menu_children(50000), (std::vector<int>{50100, 50300}));
  EXPECT_FALSE(kit::insert_menu_separator(99999));
  kit::clear_menu_items(50000);
  EXPECT_TRUE(kit::menu_listing(50000).empty());
}

class KitChild : public KitFields {
 protected:
  int open_selection(int* bar = nullptr) {
    kit::RootOptions r;
    r.width = 1000;
    r.height = 700;
    EXPECT_EQ(kit::open_root(r), kit::kRootWindow);
    int child = kit::open_child({"Map Plan Area Select", 150, 0, 711, 551, kit::kWinOwned | kit::kWinCaption});
    EXPECT_GT(child, 0);
    child_ = child;
    return kit::split_child_dialog(child, 995, 40, bar);
  }
  int child_ = -1;
};

TEST_F(KitChild, GraphicsPaneGetsPressDragAndReleaseInOrderAndMovesOnlyWhenSwitchedOn) {
  int bar = -1;
  int pane = open_selection(&bar);
  ASSERT_GT(pane, 0);
  ASSERT_GT(bar, 0);
  EXPECT_EQ(kit::window_info(pane).width, 711);
  EXPECT_EQ(kit::window_info(pane).height, 511);
  EXPECT_EQ(kit::window_info(pane).parent, child_);
  EXPECT_TRUE(kit::dialog_visible(995));
  const char* script =
      "mouse move %d 5 5\n"  // reporting off: dropped
      "mouse down %d 100 120\n"
      "mouse move %d 150 160\n"
      "mouse move %d 200 210 1\n"
      "mouse up %d 200 210\n"
      "mouse down %d 10 20 3\n"
      "button 995 9506\n";
  char buf[512];
  std::snprintf(buf, sizeof buf, script, pane, pane, pane, pane, pane, pane);
  // first without move and release reporting, then with it
  struct Case {
    bool on;
    std::vector<std::array<int, 4>> want;  // type, x, y, button
  } cases[] = {
      {false, {{kit::kEvMouseDown, 100, 120, 1}, {kit::kEvMouseDown, 10, 20, 3}}},
      {true,
       {{kit::kEvMouseMove, 5, 5, 1},
        {kit::kEvMouseDown, 100, 120, 1},
        {kit::kEvMouseMove, 150, 160, 1},
        {kit::kEvMouseMove, 200, 210, 1},
        {kit::kEvMouseUp, 200, 210, 1},
        {kit::kEvMouseDown, 10, 20, 3}}},
  };
  for (const Case& c : cases) {
    kit::set_mouse_reporting(pane, c.on, c.on);
    EXPECT_EQ(kit::mouse_moves_reported(pane), c.on);
    ASSERT_TRUE(kit::script::load(buf));
    std::vector<std::array<int, 4>> got;
    for (;;) {
      kit::Event e = kit::wait_event();
      if (e.type == kit::kEvButton) {
        EXPECT_EQ(e.v[0], 995);
        EXPECT_EQ(e.v[1], 9506);
        break;
      }
      ASSERT_NE(e.type, kit::kEvClose);
      EXPECT_EQ(e.v[0], pane);
      got.push_back({e.type, e.v[2], e.v[3], e.v[1]});
    }
    EXPECT_EQ(got, c.want);
  }
  // closing the child closes its panes
  ASSERT_TRUE(kit::close_window(child_));
  EXPECT_FALSE(kit::window_exists(pane));
  EXPECT_FALSE(kit::window_exists(bar));
}

TEST_F(KitChild, RubberRectangleDrawnTwiceInXorLeavesThePaneUnchanged) {
  int pane = open_selection();
  ASSERT_TRUE(kit::select_window(pane));
  // a map-like picture under the rubber band
  kit::set_units(0, 0, 1, 1);
  kit::set_colour_rgb(0, 90, 200);
  kit::set_fill_style(4);
  kit::rectangle(0.1, 0.1, 0.6, 0.5);
  kit::set_colour_rgb(0, 0, 0);
  kit::move_to(0, 0);
  kit::line_to(1, 1);
  kit::text(0.2, 0.8, "MAP");
  const kit::Image before = kit::grab_area();
  kit::set_draw_mode(3);
  kit::set_colour_rgb(255, 255, 0);
  kit::set_fill_style(0);
  for (int k = 0; k < 2; ++k) kit::rectangle(0.3, 0.3, 0.8, 0.7);
  kit::set_draw_mode(0);
  const kit::Image after = kit::grab_area();
  EXPECT_EQ(before.px, after.px);
  // drawn once, it shows
  kit::set_draw_mode(3);
  kit::rectangle(0.3, 0.3, 0.8, 0.7);
  kit::set_draw_mode(0);
  EXPECT_NE(before.px, kit::grab_area().px);
}

TEST_F(KitFields, MemoryBitmapCopiedIntoAPictureFieldReloadsPixelIdentical) {
  int bm = kit::create_bitmap(314, 187);
  ASSERT_GT(bm, 0);
  EXPECT_TRUE(kit::is_bitmap(bm));
  EXPECT_EQ(kit::create_bitmap(0, 10), -1);
  ASSERT_TRUE(kit::select_window(bm));
  EXPECT_EQ(kit::area_width(), 314);
  EXPECT_EQ(kit::area_height(), 187);
  kit::clear_window(kit::rgb(255, 255, 255));
  kit::set_colour_rgb(0, 0, 0);
  for (int i = 0; i <= 10; ++i) {  // a dotted graticule and a coast-like line
    kit::move_to(i / 10.0, 0);
    kit::line_to(i / 10.0, 1);
  }
  kit::set_colour_rgb(200, 0, 0);
  kit::move_to(0.05, 0.2);
  kit::line_to(0.4, 0.6);
  kit::line_to(0.9, 0.3);
  kit::set_colour_rgb(0, 0, 120);
  kit::text(0.1, 0.9, "100W");
  const kit::Image img = kit::bitmap_image(bm);
  ASSERT_EQ(img.width, 314);
  ASSERT_EQ(img.height, 187);
  int dark = 0;
  for (int c : img.px)
    if (c != kit::rgb(255, 255, 255)) ++dark;
  EXPECT_GT(dark, 1500);
  // into the picture field and back, and through a file
  ASSERT_TRUE(kit::dialog_load(994));
  ASSERT_TRUE(kit::load_resources_text("dialog 996 \"Custom Map\" 400 260\n  picture 9601 at=8,8,316,189\nend\n"));
  ASSERT_TRUE(kit::dialog_load(996));
  ASSERT_TRUE(kit::put_bitmap(9601, bm));
  kit::Image back = kit::get_picture(9601);
  EXPECT_EQ(back.width, img.width);
  EXPECT_EQ(back.px, img.px);
  const std::string f = ::testing::TempDir() + "kit_bitmap_preview.png";
  ASSERT_EQ(kit::write_image(f, back), 0);
  kit::Image file;
  ASSERT_EQ(kit::read_image(f, file), 0);
  EXPECT_EQ(file.px, img.px);
  std::remove(f.c_str());
  ASSERT_TRUE(kit::destroy_bitmap(bm));
  EXPECT_FALSE(kit::is_bitmap(bm));
  EXPECT_FALSE(kit::put_bitmap(9601, bm));
}

// Each built-in dialog loaded alone (a batch run loads only the command
// bar, the others' text left unparsed) is the dialog loaded after the whole
// resource text was parsed: the same title, fields and values.
TEST(KitBuiltinDialogs, EachLoadedAloneIsTheDialogOfTheWholeText) {
  const std::vector<zvtest::ResourceDialog> dialogs = zvtest::resource_dialogs();
  ASSERT_GE(dialogs.size(), 7u);
  auto look = [](const zvtest::ResourceDialog& d) {
    std::string seen;
    if (!kit::dialog_load(d.id)) return std::string("not loaded");
    kit::dialog_select(d.id);
    seen = kit::dialog_title() + "\n";
    for (int f : d.fields)
      seen += std::to_string(f) + (kit::field_exists(f) ? " [" + kit::get_string(f) + "]\n" : " none\n");
    return seen;
  };
  for (const zvtest::ResourceDialog& d : dialogs) {
    kit::reset();
    const std::string alone = look(d);
    kit::reset();
    ASSERT_TRUE(kit::load_resources_text(""));  // every dialog parsed
    EXPECT_EQ(alone, look(d)) << "dialog " << d.id;
    EXPECT_NE(alone, "not loaded") << "dialog " << d.id;
  }
  kit::reset();
}

}  // namespace
