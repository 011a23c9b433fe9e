// Windows, panes, menus, dialogs, events and message boxes of the headless kit.
#include <gtest/gtest.h>

#include "kit/kit.h"

namespace {

// Drives the kit through its public calls with no display, letting a loaded script stand in for
// the user. Windows, dialogs, pending events and the last error are kept inside the kit, so each
// test begins with a reset followed by a headless start. A typical test opens the root window or
// loads a dialog, loads script lines, then makes the event, dialog or message box calls that use
// those lines up in order. When no line is left, these calls return a close request, a cancel or a
// default answer instead of waiting, so a loop over events can end.
class KitSession : public ::testing::Test {
 protected:
  void SetUp() override {
    kit::reset();
    kit::start(kit::BackendKind::Headless);
  }
};

// The item ids the tests look up, such as 40101 and 40102, need this menu and toolbar to be open.
// Calling it again while a root window exists rebuilds the window, and some tests rely on that.
int open_main() {
  kit::RootOptions r;
  r.menu_id = 30001;
  r.toolbar_id = 30101;
  r.title = " ZORVANTIX  V6.29-T5 08/01/2026";
  return kit::open_root(r);
}

TEST_F(KitSession, ScriptedSessionWithFourTitledPanels) {
  ASSERT_EQ(open_main(), kit::kRootWindow);
  int bar = -1;
  int g = kit::split_command_bar(101, 32, &bar);
  ASSERT_GT(g, 0);
  ASSERT_GT(bar, 0);
  EXPECT_TRUE(kit::dialog_visible(101));

  // Columns are split first and each column then into top and bottom, so the left one holds
  // windows 1 and 3 and the right one 2 and 4.
  auto lr = kit::split_pane(g, kit::SplitMode::SideBySide, 1088, 1024);
  ASSERT_NE(lr.first, -1);
  ASSERT_NE(lr.second, -1);
  auto p13 = kit::split_pane(lr.first, kit::SplitMode::TopBottom, 64, 64, "Window 1", "Window 3");
  auto p24 = kit::split_pane(lr.second, kit::SplitMode::TopBottom, 64, 64, "Window 2", "Window 4");
  // Puts the handles in the order of their titles, so pnl[0] and pnl[1] are the two top panes side
  // by side, which the width comparison below needs.
  int pnl[4] = {p13.first, p24.first, p13.second, p24.second};
  for (int h : pnl) ASSERT_GT(h, 0);
  EXPECT_EQ(kit::window_info(pnl[0]).title, "Window 1");
  EXPECT_EQ(kit::window_info(pnl[3]).title, "Window 4");
  // the left column is wider (1088 : 1024)
  EXPECT_GT(kit::window_info(pnl[0]).width, kit::window_info(pnl[1]).width);
  for (int h : pnl) {
    // Clearing and reading pixels take no handle and work on the selected window, so the selection
    // has to come first.
    ASSERT_TRUE(kit::select_window(h));
    kit::clear_window(kit::rgb(0, 0, 64));
    EXPECT_EQ(kit::area_pixel(0, 0), kit::rgb(0, 0, 64));
  }

  // The command line both fills field 1001 of dialog 101 and presses its button 1. One blank ends
  // the keyword and the second belongs to the text, which is why the field reads back with a
  // leading blank.
  ASSERT_TRUE(kit::script::load(
      "# a little session\n"
      "command  level 500 & temp\n"
      "menu 40101\n"
      "button 101 2\n"
      "answer yes\n"));
  kit::Event ev = kit::wait_event();
  EXPECT_EQ(ev.type, kit::kEvButton);
  EXPECT_EQ(ev.v[0], 101);
  EXPECT_EQ(ev.v[1], 1);
  ASSERT_TRUE(kit::dialog_select(101));
  EXPECT_EQ(kit::get_string(1001), " level 500 & temp");
  ev = kit::wait_event();
  EXPECT_EQ(ev.type, kit::kEvMenu);
  EXPECT_EQ(ev.value(), 40101);
  ev = kit::wait_event();
  EXPECT_EQ(ev.type, kit::kEvButton);
  EXPECT_EQ(ev.value(), 2);
  // The answer line is still unused after three events and is taken by this box. In the transcript
  // the line break of the text becomes a bar, keeping each box on one line, and Yes is logged as
  // 6.
  EXPECT_EQ(kit::message_box("Question", "Delete it?\nReally?", kit::MsgButtons::YesNo,
                             kit::MsgIcon::Question),
            kit::kAnsYes);
  EXPECT_EQ(kit::transcript().back(), "MESSAGE BOX [Question] Delete it?|Really? -> 6");
  // bytes of a damaged file reach the box as printable text only
  kit::message_box("Error", std::string("FIELD: NAME = \x01\xff\0Z", 18));
  EXPECT_EQ(kit::transcript().back(), "MESSAGE BOX [Error] FIELD: NAME = ???Z -> 1");
  // script used up: a close request, and pending queries never block
  ev = kit::wait_event();
  EXPECT_EQ(ev.type, kit::kEvClose);
  kit::Event none;
  EXPECT_FALSE(kit::take_event(none));
}

TEST_F(KitSession, EmptyScriptNeverBlocks) {
  open_main();
  EXPECT_EQ(kit::wait_event().type, kit::kEvClose);
  EXPECT_EQ(kit::message_box("E", "x", kit::MsgButtons::Ok), kit::kAnsOk);
  EXPECT_EQ(kit::message_box("E", "x", kit::MsgButtons::YesNo), kit::kAnsNo);
  EXPECT_EQ(kit::select_file_open("Select QDX Data File"), "");
  EXPECT_FALSE(kit::last_dialog_ok());
  EXPECT_EQ(kit::last_error(), 0);  // cancelling is no error
  EXPECT_EQ(kit::dialog_exit_button(), 2);
  // Without a colour line the colour passed in comes back, so a caller sees its old colour
  // unchanged after a cancel.
  EXPECT_EQ(kit::select_colour(kit::rgb(1, 2, 3)), kit::rgb(1, 2, 3));
  EXPECT_EQ(kit::select_folder("F"), "");
  EXPECT_EQ(kit::prompt_string("P", "name?"), "");
  ASSERT_TRUE(kit::dialog_load(102));
  EXPECT_EQ(kit::dialog_show(kit::ShowMode::Modal), 1003);  // its cancel/OK button
}

TEST_F(KitSession, CommonDialogAnswersFromScript) {
  // The calls below must ask in the order of these lines, since each takes the next one.
  ASSERT_TRUE(kit::script::load("file /data/GFS.QDX\nfile-cancel\ncolour 255 0 0\nprompt abc def\nmodal 1\n"));
  EXPECT_EQ(kit::select_file_open("t"), "/data/GFS.QDX");
  EXPECT_TRUE(kit::last_dialog_ok());
  EXPECT_EQ(kit::dialog_exit_button(), 1);
  EXPECT_EQ(kit::select_file_open("t"), "");
  EXPECT_FALSE(kit::last_dialog_ok());
  // Red sits in the lowest byte of a colour, so 255 0 0 is the plain number 255.
  EXPECT_EQ(kit::select_colour(0), 255);
  EXPECT_EQ(kit::prompt_string("t", "q"), "abc def");
  ASSERT_TRUE(kit::dialog_load(120));
  EXPECT_EQ(kit::dialog_show(kit::ShowMode::Modal), 1);
  EXPECT_FALSE(kit::script::load("bogus 1\n"));
  EXPECT_EQ(kit::last_error(), kit::kErrSyntax);
  EXPECT_EQ(kit::last_error(), 0);  // cleared when read
}

TEST_F(KitSession, ToolbarStatesTipsAndRuntimeItems) {
  open_main();
  EXPECT_TRUE(kit::item_exists(40101));
  EXPECT_TRUE(kit::item_exists(40014));  // menu item Exit
  EXPECT_TRUE(kit::item_state(40102, kit::ItemState::Enabled));
  kit::set_item_state(40102, kit::ItemState::Enabled, false);
  kit::set_item_state(40144, kit::ItemState::Checked, true);
  EXPECT_FALSE(kit::item_state(40102, kit::ItemState::Enabled));
  EXPECT_TRUE(kit::item_state(40144, kit::ItemState::Checked));
  kit::set_tooltip(40102, "Change Forecast File");
  EXPECT_EQ(kit::tooltip(40102), "Change Forecast File");
  EXPECT_EQ(kit::tooltip(40101), "Open QDX File");

  ASSERT_TRUE(kit::insert_menu_item(50000, 50001, "GFS 500 MB"));
  ASSERT_TRUE(kit::insert_menu_item(50000, 50002, "NAM SURFACE"));
  // Children are listed in the order they were inserted.
  EXPECT_EQ(kit::menu_children(50000), (std::vector<int>{50001, 50002}));
  EXPECT_EQ(kit::item_label(50002), "NAM SURFACE");
  EXPECT_FALSE(kit::insert_menu_item(99999, 50003, "no parent"));
  kit::clear_menu_items(50000);
  EXPECT_TRUE(kit::menu_children(50000).empty());

  // rebuilding the windows gives a fresh toolbar: every button enabled
  kit::shutdown_windows();
  // Item 40102 was disabled above, so finding it enabled now shows that the state did not outlive
  // the windows.
  open_main();
  EXPECT_TRUE(kit::item_state(40102, kit::ItemState::Enabled));
  int anim = kit::open_child({"Animation Control", 750, 0, 160, 30, kit::kWinOwned, 30102});
  ASSERT_GT(anim, 0);
  EXPECT_EQ(kit::window_info(anim).title, "Animation Control");
  EXPECT_TRUE(kit::item_exists(40119));

  kit::set_status_text(1, " LEVEL=****");
  EXPECT_EQ(kit::status_text(1), " LEVEL=****");
}

TEST_F(KitSession, WindowBackendFallsBackWithoutDiscardingWindows) {
  open_main();
  // The return value is the backend in use, which need not be the one asked for.
  EXPECT_EQ(kit::start(kit::BackendKind::Window), kit::BackendKind::Headless);
  EXPECT_TRUE(kit::window_exists(kit::kRootWindow));
}

TEST_F(KitSession, SplitFailuresGiveMinusOne) {
  open_main();
  auto r = kit::split_pane(777, kit::SplitMode::SideBySide, 1, 1);
  EXPECT_EQ(r.first, -1);
  EXPECT_EQ(r.second, -1);
  EXPECT_FALSE(kit::select_window(777));
  // Of a height of 60 the command bar takes 32, leaving at most 28, too little for two titled
  // panes one above the other.
  kit::set_headless_screen(40, 60);
  open_main();
  int g = kit::split_command_bar(101, 32);
  ASSERT_GT(g, 0);
  auto s = kit::split_pane(g, kit::SplitMode::TopBottom, 1, 1, "Window 1", "Window 3");
  EXPECT_EQ(s.second, -1);
}

TEST_F(KitSession, DialogFieldsAreTyped) {
  ASSERT_TRUE(kit::dialog_load(119));
  EXPECT_EQ(kit::current_dialog(), 119);
  EXPECT_TRUE(kit::put_string(1092, "ab"));
  EXPECT_EQ(kit::get_string(1092), "AB");  // upper-case field
  EXPECT_TRUE(kit::put_string(1092, "muchtoolong"));
  EXPECT_EQ(kit::get_string(1092), "MUCHTOOLON");  // capacity 10 (a macro name)
  EXPECT_TRUE(kit::put_string(1095, "line 1\r\nline 2\r\n"));
  EXPECT_EQ(kit::get_string(1095), "line 1\r\nline 2\r\n");
  EXPECT_FALSE(kit::put_string(4242, "x"));
  EXPECT_EQ(kit::last_error(), kit::kErrNoField);

  // a general dialog with every kind of field
  ASSERT_TRUE(kit::load_resources_text(
      "dialog 900 \"Test\"\n"
      "  integer 1 range=1:10\n"
      "  real 2 fmt=F8.3\n"
      "  check 3 \"Check\"\n"
      "  radio 4 \"A\"\n  radio 5 \"B\"\n  radio 6 \"C\"\n"
      "  option 7 entries=one|two|three value=2\n"
      "  trackbar 8 range=0:100\n"
      "  progress 9\n"
      "  button 10 \"OK\" default\n"
      "  tab 11 entries=P1|P2\n"
      "end\n"));
  ASSERT_TRUE(kit::dialog_load(900));
  int iv = 0;
  kit::put_integer(1, 42);
  ASSERT_TRUE(kit::get_integer(1, iv));
  EXPECT_EQ(iv, 10);  // clamped to the range
  // Text that is no number makes get_integer return false, so its result has to be tested before
  // the value is used.
  kit::put_string(1, "abc");
  EXPECT_FALSE(kit::get_integer(1, iv));
  kit::put_real(2, 3.14159);
  EXPECT_EQ(kit::get_string(2), "3.142");
  // The number is read back from the formatted text, so the digits cut by F8.3 are lost: 3.14159
  // returns as 3.142.
  double rv = 0;
  ASSERT_TRUE(kit::get_real(2, rv));
  EXPECT_DOUBLE_EQ(rv, 3.142);
  // A format given in the call takes the place of the field's own for this value. The text has 9
  // characters in a width of 10, and the leading blank is not kept.
  kit::put_real(2, 2.5, "(E10.3)");
  EXPECT_EQ(kit::get_string(2), "0.250E+01");
  kit::put_check(3, true);
  EXPECT_TRUE(kit::get_check(3));
  // Radios 4, 5 and 6 form one group, and any member's id can ask for it. The result is the
  // position of the chosen button counted from 1, or 0 when none is chosen; position 4 is refused,
  // as the group has three.
  EXPECT_EQ(kit::get_radio(5), 0);
  kit::put_radio(4, 3);
  EXPECT_EQ(kit::get_radio(5), 3);
  EXPECT_FALSE(kit::put_radio(4, 4));
  EXPECT_EQ(kit::get_option(7), 2);
  EXPECT_EQ(kit::get_string(7), "two");
  // A value out of range is moved to the nearest end here, 150 to 100, where the radio group
  // refuses it.
  kit::put_trackbar(8, 150);
  EXPECT_EQ(kit::get_trackbar(8), 100);
  kit::put_progress(9, 40);
  EXPECT_EQ(kit::get_progress(9), 40);
  kit::set_field_enabled(3, false);
  EXPECT_FALSE(kit::field_enabled(3));
  kit::set_field_colours(3, 0, kit::rgb(255, 0, 0));
  EXPECT_EQ(kit::field_background(3), 255);
  EXPECT_EQ(kit::get_tab(11), 1);
  kit::dialog_unload();
  EXPECT_FALSE(kit::dialog_loaded(900));
}

TEST_F(KitSession, ResourceErrorsAreReported) {
  EXPECT_FALSE(kit::load_resources_text("dialog 5 \"x\"\n  frobnicate 1\nend\n"));
  EXPECT_EQ(kit::last_error(), kit::kErrSyntax);
  // The menu text stops before its end line, which fails the load just as an unknown field kind
  // does.
  EXPECT_FALSE(kit::load_resources_text("menu 1\n popup \"a\"\n"));
  // The failed load above must not leave a half-read dialog 5 behind.
  EXPECT_FALSE(kit::dialog_load(5));
}

TEST_F(KitSession, DialogLoopsEndWhenTheScriptIsUsedUp) {
  open_main();
  kit::script::load("button 119 1094\n");
  ASSERT_TRUE(kit::dialog_load(119));
  kit::dialog_show(kit::ShowMode::Modeless);
  // a viewer loop: Search until another button arrives
  int searches = 0, guard = 0;
  for (;;) {
    kit::Event e = kit::wait_event();
    // Fails the test at the tenth event, so a loop whose closing button never comes cannot hang
    // the run.
    ASSERT_LT(++guard, 10);
    if (e.type != kit::kEvButton) continue;
    if (e.value() != 1094) {
      EXPECT_EQ(e.value(), 1093);  // the Close button answers for the user
      break;
    }
    ++searches;
  }
  EXPECT_EQ(searches, 1);
  kit::dialog_unload();
  // With the dialog unloaded there is no Close button left to press, so an empty script gives the
  // close request again.
  EXPECT_EQ(kit::wait_event().type, kit::kEvClose);
}

TEST_F(KitSession, ModalDialogTakesScriptedFields) {
  ASSERT_TRUE(kit::script::load("field 110 1041 kdca\nmodal 1042\n"));
  ASSERT_TRUE(kit::dialog_load(110));
  EXPECT_EQ(kit::dialog_show(kit::ShowMode::Modal), 1042);
  EXPECT_EQ(kit::get_string(1041), "kdca");
  EXPECT_EQ(kit::dialog_exit_button(), 1042);
  // a scripted button press of the dialog ends it as well
  ASSERT_TRUE(kit::script::load("button 110 1043\nmenu 40014\n"));
  // The dialog stays loaded after its first modal run and can be shown again. Its button line ends
  // this run, and the menu line behind it is left for the next wait_event.
  EXPECT_EQ(kit::dialog_show(kit::ShowMode::Modal), 1043);
  EXPECT_EQ(kit::wait_event().value(), 40014);
}

TEST_F(KitSession, ScriptSetsFieldStatesWithoutChangingTheCurrentDialog) {
  ASSERT_TRUE(kit::load_resources_text(
      "dialog 901 \"Props\"\n  check 1\n  radio 2 \"a\"\n  radio 3 \"b\"\n"
      "  option 4 entries=x|y|z\n  string 5 len=3 upper\nend\n"));
  ASSERT_TRUE(kit::dialog_load(901));
  ASSERT_TRUE(kit::dialog_load(119));
  // Every line names its dialog, so 901 can be changed while 119 is current. Setting radio 3
  // chooses the second button of the group that starts at 2, hence position 2 below, and abcdef is
  // cut to three letters and raised to ABC.
  ASSERT_TRUE(kit::script::load("set 901 1 1\nset 901 3 1\nset 901 4 3\nfield 901 5 abcdef\nbutton 901 7\n"));
  // One call applies all the set and field lines on its way to the button, the first line that
  // makes an event.
  kit::Event e = kit::wait_event();
  EXPECT_EQ(e.value(), 7);
  EXPECT_EQ(kit::current_dialog(), 119);
  ASSERT_TRUE(kit::dialog_select(901));
  EXPECT_TRUE(kit::get_check(1));
  EXPECT_EQ(kit::get_radio(2), 2);
  EXPECT_EQ(kit::get_option(4), 3);
  EXPECT_EQ(kit::get_string(5), "ABC");
}

TEST_F(KitSession, RebuiltMenuIsFresh) {
  open_main();
  kit::set_item_state(40011, kit::ItemState::Checked, true);
  kit::insert_menu_item(50000, 50001, "ENTRY");
  // The root is opened again with no shutdown in between; the tick and the inserted entry must
  // still be gone.
  open_main();
  EXPECT_FALSE(kit::item_state(40011, kit::ItemState::Checked));
  EXPECT_TRUE(kit::menu_children(50000).empty());
}

TEST_F(KitSession, ScriptedResizeLaysThePanesOut) {
  kit::set_headless_screen(1000, 552);  // graphics 1000 x 500 below a 32 bar
  open_main();
  int g = kit::split_command_bar(101, 32);
  auto lr = kit::split_pane(g, kit::SplitMode::SideBySide, 1, 1);
  EXPECT_EQ(kit::window_info(lr.first).width, 500);
  EXPECT_EQ(kit::window_info(lr.first).height, 500);
  // Window 0 is the root. The panes are 52 lower than the screen in both sizes, 552 to 500 and 452
  // to 400, and the 1 : 1 split is kept, so a width of 800 gives 400 each with the second pane
  // starting at 400.
  ASSERT_TRUE(kit::script::load("resize 0 800 452\n"));
  kit::Event e = kit::wait_event();
  EXPECT_EQ(e.type, kit::kEvResize);
  EXPECT_EQ(kit::window_info(kit::kRootWindow).width, 800);
  EXPECT_EQ(kit::window_info(lr.first).width, 400);
  EXPECT_EQ(kit::window_info(lr.second).width, 400);
  EXPECT_EQ(kit::window_info(lr.second).x, 400);
  EXPECT_EQ(kit::window_info(lr.first).height, 400);
  EXPECT_EQ(kit::window_info(lr.first).y, 32);
}

TEST_F(KitSession, PostedEventsComeFirst) {
  // The menu choice is queued before the resize is posted, so arrival order alone would return it
  // first.
  kit::script::push_menu(40014);
  kit::Event e;
  e.type = kit::kEvResize;
  e.v[2] = 800;
  kit::post_event(e);
  EXPECT_EQ(kit::wait_event().type, kit::kEvResize);
  EXPECT_EQ(kit::wait_event().value(), 40014);
}

}  // namespace
