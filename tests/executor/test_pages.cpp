// The map-area, station-distance, picture, page and panel words of the flag
// setter, and the user level and hour lists.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/cmdstate.h"
#include "common/dspopts.h"
#include "common/dspsta.h"
#include "common/hooks_exec.h"
#include "common/hooks_map.h"
#include "common/hooks_product.h"
#include "common/lvltim.h"
#include "common/mapctr.h"
#include "common/panels.h"
#include "common/runlog.h"
#include "common/runsta.h"
#include "executor/doit.h"
#include "executor/flgset.h"
#include "executor/pages.h"
#include "executor/recognisers.h"
#include "kit/kit.h"
#include "plot/map_fixture.h"
#include "support/progdir.h"

using namespace zv;

namespace {

struct Station {
  const char* id;
  float lat, lon;
};
const Station STATIONS[] = {{"OUN", 35.22f, 97.46f}, {"DEN", 39.77f, 104.87f}};

class PageWords : public ::testing::Test {
 protected:
  zvtest::ProgDir pd;
  GridStack st{std::size_t{64}};
  std::vector<Item> items;
  std::vector<char> delims;
  std::vector<std::string> saved, recorded, shown, asked, lookups, reports;
  int prompts = 0;
  std::string answer;  // what the user types at a prompt ("" cancels)

  void SetUp() override {
    runlog_open(pd.at("ZORVANTIX.LOG"));
    zvtest::sample_grid_211();
    g_exec_hooks.reset();
    g_page_hooks.reset();
    g_map_hooks.reset();
    g_display_hooks.reset();
    FLGST = FlgState{};
    FLGST.LFIRST = false;
    MAPCTR = {};
    PANELS = PanelsBlock{};
    PRTSET = PrtSetBlock{};
    LVLTIM = LvlTimBlock{};
    DSPSTA = DspStaBlock{};
    for (auto& h : SECTHDR) h.blank();
    CMODE = "CMND";
    NPNLREM = 0;
    g_page_hooks.savebmp = [this](std::string_view n) { saved.emplace_back(n); };
    g_page_hooks.drwpag = [this](std::string_view n) { recorded.emplace_back(n); };
    g_page_hooks.seepag = [this](std::string_view n) { shown.emplace_back(n); };
    g_page_hooks.stltln = [this](std::string_view id, float& lat, float& lon) {
      lookups.emplace_back(id);
      for (const Station& s : STATIONS)
        if (id == s.id) {
          lat = s.lat;
          lon = s.lon;
          return 0;
        }
      return 1;
    };
    auto typed = [this](std::string& text, int& status) {
      ++prompts;
      text = answer;
      status = answer.empty() ? 1 : 0;
    };
    g_exec_hooks.getcommand = typed;
    g_map_hooks.getcommand = typed;
    g_exec_hooks.wtqdxmsg = [this](std::string_view t) { asked.emplace_back(t); };
    g_display_hooks.rderr = [this](std::string_view r, std::string_view f, int s) {
      reports.push_back(std::string(r) + " " + std::string(f) + " " + std::to_string(s));
    };
  }
  void TearDown() override {
    g_exec_hooks.reset();
    g_page_hooks.reset();
    g_map_hooks.reset();
    g_display_hooks.reset();
    PANELS = PanelsBlock{};
    NPNLREM = 0;
    kit::reset();
    runlog_close();
  }
  // Offer item i (1-based; 0: the last word) of a group of words to the flag
  // setter.  Words given as {"WORD", 'd'} pairs are not needed: delimiters
  // default to blanks and can be set in dl.
  Rc offer(std::vector<std::string> words, int i = 0, std::int16_t depth = 0, int* skip = nullptr,
            std::vector<char> dl = {}) {
    items.assign(words.begin(), words.end());
    delims = dl;
    delims.resize(words.size(), ' ');
    items.resize(50);
    delims.resize(50, ' ');
    if (i == 0) i = static_cast<int>(words.size());
    int sk = 0;
    std::int16_t d = depth;
    const Rc r = FLGSET(st, 2, 2, d, items, delims, i, sk);
    if (skip) *skip = sk;
    return r;
  }
};

// ---- map area from a station ------------------------------------------------

TEST_F(PageWords, StationAreaUsesTheDefaultDistanceUntilNsChangesIt) {
  EXPECT_EQ(offer({"ASTN", "OUN"}, 1), Rc::EndGroup);
  EXPECT_EQ(lookups, std::vector<std::string>{"OUN"});
  EXPECT_FLOAT_EQ(MAPCTR.FLAT, 35.22f);
  EXPECT_FLOAT_EQ(MAPCTR.FLON, 97.46f);
  EXPECT_FLOAT_EQ(MAPCTR.BLOWUP, 30.0f);
  EXPECT_EQ(prompts, 0);

  EXPECT_EQ(offer({"NS45"}, 1), Rc::EndGroup);
  EXPECT_EQ(FLGST.defdist.view(), "  45");
  EXPECT_EQ(offer({"ASTN", "DEN"}, 1), Rc::EndGroup);
  EXPECT_FLOAT_EQ(MAPCTR.FLAT, 39.77f);
  EXPECT_FLOAT_EQ(MAPCTR.BLOWUP, 45.0f);

  // A distance given with the station wins over the default.
  EXPECT_EQ(offer({"ASTN", "OUN", "12"}, 1), Rc::EndGroup);
  EXPECT_FLOAT_EQ(MAPCTR.BLOWUP, 12.0f);
  EXPECT_EQ(FLGST.defdist.view(), "  45");
  EXPECT_FALSE(MAPSTA.LAREA);  // set only while the window is built
}

TEST_F(PageWords, StationAreaAsksWhenItCannotBeFormed) {
  // An unknown station, a missing station and an unreadable distance all
  // leave the area to the user: the map window asks for it.
  const struct {
    std::vector<std::string> words;
    bool looked_up;
  } cases[] = {
      {{"ASTN", "XXXX"}, true},
      {{"ASTN"}, false},
      {{"ASTN", "OUN", "FAR"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.words.size() > 1 ? c.words[1] : "(none)");
    prompts = 0;
    lookups.clear();
    answer = "40 100 20";
    EXPECT_EQ(offer(c.words, 1), Rc::EndGroup);
    EXPECT_EQ(prompts, 1);
    EXPECT_EQ(!lookups.empty(), c.looked_up);
    EXPECT_FLOAT_EQ(MAPCTR.FLAT, 40.0f);  // the typed answer
    EXPECT_FLOAT_EQ(MAPCTR.BLOWUP, 20.0f);
  }
}

TEST_F(PageWords, StationDistanceWords) {
  const struct {
    const char* word;
    bool taken;
  } cases[] = {
      {"NS45", true}, {"NS05", true}, {"NS99", true}, {"NS4", false},
      {"NS4X", false}, {"NSX5", false}, {"NS456", false}, {"MS45", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    FLGST.defdist = "  30";
    const Rc r = offer({c.word}, 1);
    if (c.taken) {
      EXPECT_EQ(r, Rc::EndGroup);
      EXPECT_EQ(FLGST.defdist.view(), "  " + std::string(c.word).substr(2));
    } else {
      EXPECT_EQ(FLGST.defdist.view(), "  30");  // left to the other words
    }
  }
  // Only as the first item of a group.
  FLGST.defdist = "  30";
  offer({"TEMP", "NS45"}, 2);
  EXPECT_EQ(FLGST.defdist.view(), "  30");
}

// ---- pictures ---------------------------------------------------------------

// The slots of a raw "SAVS" line: the text after the word in slots of ten
// characters and a delimiter, as the command tokeniser cuts it.
std::vector<std::string> raw_slots(const std::string& text, std::vector<char>& dl) {
  std::vector<std::string> w = {"SAVS"};
  dl.assign(1, ' ');
  for (std::size_t b = 0; b == 0 || b < text.size(); b += 11) {
    w.push_back(b < text.size() ? text.substr(b, 10) : std::string());
    dl.push_back(b + 10 < text.size() ? text[b + 10] : ' ');
  }
  return w;
}

TEST_F(PageWords, PictureNamesAreKeptWhole) {
  const char* names[] = {"PLAN", "T850 TODAY", "PICTURE_ONE", "A_RATHER_LONG_PICTURE_NAME_2026"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    saved.clear();
    std::vector<char> dl;
    auto words = raw_slots(name, dl);
    EXPECT_EQ(offer(words, 1, 0, nullptr, dl), Rc::EndGroup);
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0], name);
    // nothing of the line is left to evaluate
    for (int k = 0; k < 15; ++k) EXPECT_TRUE(items[static_cast<std::size_t>(k)].is_blank());
    EXPECT_EQ(prompts, 0);
  }
}

TEST_F(PageWords, PictureNamesThatAreRefused) {
  const std::string too_long(SAVS_NAME_MAX + 1, 'P');
  const char* names[] = {"../OUTSIDE", "SUB/PLAN", "C:PLAN", "..", too_long.c_str(), "/TMP/Z3", "PRTFIL/"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    std::vector<std::string> lines;
    g_exec_hooks.wtqdxln = [&](int, std::string_view t) { lines.emplace_back(t); };
    std::vector<char> dl;
    auto words = raw_slots(name, dl);
    EXPECT_EQ(offer(words, 1, 0, nullptr, dl), Rc::EndGroup);
    EXPECT_TRUE(saved.empty());
    ASSERT_EQ(lines.size(), 1u);  // the user is told
    EXPECT_NE(lines[0].find("PICTURE NAME"), std::string::npos);
    EXPECT_NE(lines[0].find(name), std::string::npos);  // whole, not cut
  }
}

// A name that begins or ends with "/" is a path from the disk's top or a
// folder; one with "&" (what a "/" inside a typed name becomes) is a name,
// the print page's "&PRT" too.
TEST_F(PageWords, PictureNameEndsThatArePaths) {
  const struct {
    const char* name;
    const char* why;  // "" for a name taken
  } cases[] = {
      {"/tmp/z3", "a name beginning with \"/\" is a path from the top of the disk"},
      {"PRTFIL/", "a name ending with \"/\" names a folder, not a picture"},
      {"A.", "a name ending with \".\" runs into the \".\" of the picture's type"},
      {"A-.", "a name ending with \".\" runs into the \".\" of the picture's type"},
      {"T850.12Z", ""},
      {"DATA&T850", ""},
      {"&PRT", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string why = picture_name_fault(c.name);
    if (c.why[0] == 0) EXPECT_EQ(why, "");
    else EXPECT_EQ(why.rfind(c.why, 0), 0u) << why;
  }
}

TEST_F(PageWords, PictureNameAskedForWhenMissing) {
  answer = "MYPLOT";
  EXPECT_EQ(offer({"SAVS"}, 1), Rc::EndGroup);
  EXPECT_EQ(prompts, 1);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], "SAVE-->> --Input file name or [Enter]" + std::string(17, ' ') +
                          "to quit after command:");
  EXPECT_EQ(saved, std::vector<std::string>{"MYPLOT"});
  // Enter alone saves nothing.
  answer.clear();
  EXPECT_EQ(offer({"SAVS"}, 1), Rc::EndGroup);
  EXPECT_EQ(saved.size(), 1u);
}

// ---- page recording and display ---------------------------------------------

TEST_F(PageWords, PageRecordingNamesByPrintMode) {
  g_page_hooks.autonam = [](std::string& name, int& status) {
    name = "AUTO0001";
    status = 0;
  };
  const struct {
    const char* mode;
    std::vector<std::string> words;
    Rc answer;
    const char* name;  // recorded name, "" when none
  } cases[] = {
      {"S", {"SAVE", "pg01"}, Rc::EndGroup, "PG01"},    // first four characters upper-cased
      {"S", {"SAVE"}, Rc::EndAbandon, ""},         // no name: the group is abandoned
      {"D", {"SAVE", "MINE"}, Rc::EndGroup, "AUTO0001"},  // "D" ignores the name
      {"N", {"SAVE", "ab"}, Rc::EndGroup, "AB"},
      {"P", {"SAVE", "PRNT"}, Rc::EndGroup, "PRNT"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + " " + c.words.back());
    recorded.clear();
    PRTSET.CPRTOPT = c.mode;
    EXPECT_EQ(offer(c.words, 1), c.answer);
    if (*c.name) EXPECT_EQ(recorded, std::vector<std::string>{c.name});
    else EXPECT_TRUE(recorded.empty());
  }
  // A failed automatic name abandons the group.
  g_page_hooks.autonam = [](std::string& name, int& status) {
    name.clear();
    status = 1;
  };
  recorded.clear();
  PRTSET.CPRTOPT = "D";
  EXPECT_EQ(offer({"SAVE", "X"}, 1), Rc::EndAbandon);
  EXPECT_TRUE(recorded.empty());
  // "SAVM", the macro word, records the page in command mode as well (the
  // mode of every macro of a batch job).
  PRTSET.CPRTOPT = "S";
  EXPECT_EQ(offer({"SAVM", "X"}, 1), Rc::EndGroup);
  EXPECT_FALSE(recorded.empty());
  // "SAVE" after the second item abandons the group.
  EXPECT_EQ(offer({"TEMP", "HGHT", "SAVE"}, 3), Rc::EndAbandon);
}

TEST_F(PageWords, PagesAreShownByNameOrAfterRest) {
  int skip = -1;
  EXPECT_EQ(offer({"TEMP", "PAGE0001"}, 2, 1, &skip, {' ', ';'}), Rc::Applied);
  EXPECT_EQ(shown, std::vector<std::string>{"PAGE0001"});
  EXPECT_EQ(skip, 0);
  shown.clear();
  EXPECT_EQ(offer({"REST", "PAGE0002"}, 2, 0, &skip), Rc::EndGroup);  // nothing left to evaluate
  EXPECT_EQ(shown, std::vector<std::string>{"PAGE0002"});
  EXPECT_EQ(skip, 1);
  shown.clear();
  EXPECT_EQ(offer({"REST", "PAGE0002"}, 2, 1, &skip), Rc::Applied);
  EXPECT_EQ(skip, 1);
  EXPECT_EQ(offer({"REST"}, 1), Rc::EndAbandon);  // no page named
}

// ---- panels -----------------------------------------------------------------

TEST_F(PageWords, PanelWordsWithoutFourPanelsChangeNothing) {
  PANELS.IWINCUR = 7;
  for (const char* w : {"WIN1", "WIN2", "WIN3", "WIN4", "1PNL"}) {
    SCOPED_TRACE(w);
    EXPECT_EQ(offer({w}, 1), Rc::Applied);
    EXPECT_FALSE(PANELS.L4PNL);
    EXPECT_EQ(PANELS.IWINCUR, 7);
  }
  // Already in four-panel mode: "4PNL" answers at once.
  PANELS.L4PNL = true;
  EXPECT_EQ(offer({"4PNL"}, 1), Rc::Applied);
  EXPECT_EQ(PANELS.IWINCUR, 7);
}

TEST_F(PageWords, FourPanelsThenCurrentPanelThenOnePanel) {
  kit::reset();
  kit::start(kit::BackendKind::Headless);
  kit::RootOptions r;
  r.menu_id = 30001;
  ASSERT_EQ(kit::open_root(r), kit::kRootWindow);
  const int pane = kit::split_command_bar(101, 32, nullptr);
  ASSERT_GT(pane, 0);
  PANELS.IWINPNL[0] = PANELS.IWINCUR = pane;

  EXPECT_EQ(offer({"4PNL"}, 1), Rc::Applied);
  ASSERT_TRUE(PANELS.L4PNL);
  EXPECT_EQ(NPNLREM, 4);
  for (int k = 0; k < 4; ++k) {
    EXPECT_GT(PANELS.IWINPNL[k], 0);
    for (int q = 0; q < k; ++q) EXPECT_NE(PANELS.IWINPNL[k], PANELS.IWINPNL[q]);
  }
  EXPECT_EQ(PANELS.IWINCUR, PANELS.IWINPNL[0]);
  EXPECT_EQ(kit::window_info(PANELS.IWINPNL[0]).title, "Window 1");
  EXPECT_EQ(kit::window_info(PANELS.IWINPNL[1]).title, "Window 2");
  EXPECT_EQ(kit::window_info(PANELS.IWINPNL[2]).title, "Window 3");
  EXPECT_EQ(kit::window_info(PANELS.IWINPNL[3]).title, "Window 4");
  for (int k = 1; k <= 4; ++k) EXPECT_TRUE(std::filesystem::exists(pd.at("DA" + std::to_string(k) + ".BMP")));

  EXPECT_EQ(offer({"WIN3"}, 1), Rc::Applied);
  EXPECT_EQ(PANELS.IWINCUR, PANELS.IWINPNL[2]);
  EXPECT_TRUE(kit::item_state(40147, kit::ItemState::Checked));
  EXPECT_EQ(offer({"WIN2"}, 1), Rc::Applied);
  EXPECT_EQ(PANELS.IWINCUR, PANELS.IWINPNL[1]);
  EXPECT_TRUE(kit::item_state(40146, kit::ItemState::Checked));
  EXPECT_FALSE(kit::item_state(40147, kit::ItemState::Checked));

  int rebuilt = 0;
  g_page_hooks.rebuild_one_panel = [&] {
    ++rebuilt;
    return pane;
  };
  EXPECT_EQ(offer({"1PNL"}, 1), Rc::Applied);
  EXPECT_EQ(rebuilt, 1);
  EXPECT_FALSE(PANELS.L4PNL);
  EXPECT_EQ(PANELS.IWINCUR, pane);
  for (int k = 1; k < 4; ++k) EXPECT_EQ(PANELS.IWINPNL[k], -1);
  EXPECT_FALSE(kit::item_state(40146, kit::ItemState::Enabled));
  EXPECT_TRUE(kit::item_state(40145, kit::ItemState::Checked));
}

TEST_F(PageWords, FourPanelsWithoutBanner) {
  kit::reset();
  kit::start(kit::BackendKind::Headless);
  kit::RootOptions r;
  ASSERT_EQ(kit::open_root(r), kit::kRootWindow);
  const int pane = kit::split_command_bar(101, 32, nullptr);
  PANELS.IWINPNL[0] = PANELS.IWINCUR = pane;
  PANELS.CWINDSPBANNER = "NOBANNER";
  EXPECT_EQ(offer({"4PNL"}, 1), Rc::Applied);
  ASSERT_TRUE(PANELS.L4PNL);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(kit::window_info(PANELS.IWINPNL[k]).title, "");
}

// ---- user level and hour lists ----------------------------------------------

TEST_F(PageWords, UserLevelAndHourLists) {
  pd.write_text("USER/MINE.LVL", " 3 850 700 500\n");
  pd.write_text("USER/MINE.HRS", " 4   0   6  12  18\n");
  EXPECT_EQ(offer({"XLVL", "MINE"}, 1), Rc::EndGroup);
  EXPECT_EQ(LVLTIM.NLVL, 3);
  EXPECT_EQ(LVLTIM.LVL[1].view(), " 700");
  EXPECT_EQ(LVLTIM.IULVL, 10);
  EXPECT_EQ(std::string(DSPSTA.CULVNM, 4), "MINE");
  EXPECT_EQ(SECTHDR[3].view(), "USER\\MINE.LVL");
  EXPECT_EQ(offer({"THRS", "MINE"}, 1), Rc::EndGroup);
  EXPECT_EQ(LVLTIM.NTIM, 4);
  EXPECT_EQ(LVLTIM.ITIMLST[3], 18);
  EXPECT_EQ(LVLTIM.IUTIM, 10);
  EXPECT_EQ(std::string(DSPSTA.CUTMNM, 4), "MINE");
  EXPECT_EQ(SECTHDR[4].view(), "USER\\MINE.HRS");
  EXPECT_TRUE(reports.empty());
  EXPECT_EQ(offer({"ULVL"}, 1), Rc::EndGroup);
  EXPECT_EQ(LVLTIM.IULVL, 1);
  EXPECT_EQ(offer({"UTIM"}, 1), Rc::EndGroup);
  EXPECT_EQ(LVLTIM.IUTIM, 1);
  EXPECT_EQ(LVLTIM.NLVL, 3);  // the lists stay
}

// ALVL and ATIM on lines of their own before a time section keep each
// other in either order; any other word between them and the section
// clears both.
TEST_F(PageWords, AllLevelsAndAllHoursKeepEachOther) {
  for (const auto& order : {std::vector<const char*>{"ATIM", "ALVL"}, std::vector<const char*>{"ALVL", "ATIM"}}) {
    SCOPED_TRACE(order[0]);
    EXPECT_EQ(offer({order[0]}, 1), Rc::Applied);
    EXPECT_EQ(offer({order[1]}, 1), Rc::Applied);
    EXPECT_TRUE(DSPSTA.LALLLV);
    EXPECT_TRUE(DSPSTA.LALLTM);
    EXPECT_EQ(offer({"STON"}, 1), Rc::Applied);
    EXPECT_FALSE(DSPSTA.LALLLV);
    EXPECT_FALSE(DSPSTA.LALLTM);
  }
}

// A list name shorter than four characters names its file without the
// blanks that pad it to four.
TEST_F(PageWords, ShortListNamesReadTheirFiles) {
  const struct {
    const char *word, *name, *file, *text;
    int slot;
  } lists[] = {
      {"XLVL", "AB", "USER\\AB.LVL", " 2 850 500\n", 3},
      {"THRS", "H", "USER\\H.HRS", " 3   0   3   6\n", 4},
  };
  for (const auto& l : lists) {
    SCOPED_TRACE(l.name);
    std::string rel = l.file;
    rel[4] = '/';
    pd.write_text(rel, l.text);
    EXPECT_EQ(offer({l.word, l.name}, 1), Rc::EndGroup);
    EXPECT_EQ(SECTHDR[l.slot].trimmed(), l.file);
  }
  EXPECT_EQ(LVLTIM.NLVL, 2);
  EXPECT_EQ(LVLTIM.LVL[1].view(), " 500");
  EXPECT_EQ(LVLTIM.NTIM, 3);
  EXPECT_EQ(LVLTIM.ITIMLST[2], 6);
  EXPECT_TRUE(reports.empty());
}

// A list that cannot be had is refused (the word fails) and leaves the
// lists in force: a list file that is damaged (with its line and what is
// wrong in it), empty or missing, and a name that would leave USER or is
// longer than the four characters a name keeps (it would read another
// list's file).
TEST_F(PageWords, UserListsThatCannotBeReadLeaveTheListsInForce) {
  pd.write_text("USER/GOOD.LVL", " 2 850 500\n");
  pd.write_text("USER/BAD.LVL", "XX 850 500\n");  // the count does not read
  pd.write_text("USER/EMPT.LVL", "");
  pd.write_text("USER/LONG.LVL", " 1 700\n");
  pd.write_text("USER/BAD.HRS", "99\n");
  ASSERT_EQ(offer({"XLVL", "GOOD"}, 1), Rc::EndGroup);
  const struct {
    const char* name;
    bool opened;  // the file was looked for (the run log names it)
  } cases[] = {{"BAD", true}, {"EMPT", true}, {"NONE", true}, {"../X", false}, {"LONGER", false}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    reports.clear();
    LVLTIM.IULVL = 0;
    EXPECT_EQ(offer({"XLVL", k.name}, 1), Rc::EndAbandon);
    EXPECT_EQ(LVLTIM.NLVL, 2);
    EXPECT_EQ(LVLTIM.LVL[0].view(), " 850");
    EXPECT_EQ(LVLTIM.LVL[1].view(), " 500");
    // A refused word changes nothing.
    EXPECT_EQ(LVLTIM.IULVL, 0);
    EXPECT_EQ(std::string(DSPSTA.CULVNM, 4), "GOOD");
    EXPECT_EQ(SECTHDR[3].trimmed(), "USER\\GOOD.LVL");
    ASSERT_EQ(reports.size(), k.opened ? 1u : 0u) << pd.read_text("ZORVANTIX.LOG");
    if (k.opened) {
      EXPECT_EQ(reports[0].substr(0, 7), "FLGSET ");
    }
  }
  LVLTIM.NTIM = 2;
  LVLTIM.ITIMLST[0] = 6;
  LVLTIM.ITIMLST[1] = 12;
  reports.clear();
  // A count of 99 hours is more than the record holds: damaged.
  EXPECT_EQ(offer({"THRS", "BAD"}, 1), Rc::EndAbandon);
  EXPECT_EQ(LVLTIM.NTIM, 2);
  EXPECT_EQ(LVLTIM.ITIMLST[1], 12);
  EXPECT_EQ(reports.size(), 1u);
  // No such hour list, and a name of eight letters: the hours stay.
  for (const char* name : {"NOPE", "ABCDEFGH"}) {
    SCOPED_TRACE(name);
    LVLTIM.IUTIM = 0;
    EXPECT_EQ(offer({"THRS", name}, 1), Rc::EndAbandon);
    EXPECT_EQ(LVLTIM.NTIM, 2);
    EXPECT_EQ(LVLTIM.ITIMLST[0], 6);
    EXPECT_EQ(LVLTIM.ITIMLST[1], 12);
    EXPECT_EQ(LVLTIM.IUTIM, 0);
  }
}

}  // namespace
