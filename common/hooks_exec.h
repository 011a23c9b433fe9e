#pragma once
// Services the command executor reaches through hooks: the plan-view
// displays, the text line and the section and point displays.  The defaults
// do nothing, log messages and answer "not available"; the display, data,
// plot and shell layers install the real ones at start-up.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/coltab.h"
#include "common/mapwin.h"
#include "common/runlog.h"
#include "common/sectaxis.h"
#include "common/text.h"

namespace zv {

// What a contour display tells the title lines written for it.
struct DisplayOutcome {
  // A field of one value: "THE FIELD IS ... AT EVERY POINT SHOWN (A CONSTANT
  // FIELD): NO CONTOURS", written under the title; empty otherwise.
  std::string constant_field_note;
};

struct ExecHooks {
  // Contour display of one grid (may change the grid's values); axis: what
  // a section array holds (empty for any other grid).
  std::function<DisplayOutcome(std::span<float> grid, int nx, int ny,
                     std::span<const std::int32_t> mask, std::string_view option,
                     std::string_view extremum, char kind, const SectionAxis& axis)>
      doqcon;
  // Vector display; returns its status.
  std::function<int(std::span<float> u, std::span<float> v, std::span<float> lat,
                    std::span<const std::int32_t> mask, int nx, int ny, char kind)>
      vector;
  // Title labels of the display just drawn; section: the four values a
  // section's labels show (cross: the end points; time: the point and the
  // first and last hour), empty in plan view; constant_note: the note of
  // the contour display just drawn (DisplayOutcome), empty for any other.
  std::function<void(int label_flag, std::span<const Item> line_items,
                     std::span<const char> line_delims, std::span<const float> section,
                     std::string_view constant_note)>
      wrtlbl;
  std::function<void()> ctmplbl;  // re-create the temporary label file
  std::function<void()> rewlbl;   // a new picture: start an empty label page
  std::function<void()> clblflg;  // clear the label requests and flags
  // The end of a command line whose groups wrote title lines: its label
  // requests no title lines took are written on its picture.
  std::function<void()> line_labels;
  // A mask term's text cut into items and delimiters (aliases expanded);
  // answers the items in use.  Default: items cut at blanks and commas.
  std::function<int(std::string_view text, std::span<Item> items, std::span<char> delims)>
      split_term;
  std::function<void()> dumpmp;   // draw the map background
  std::function<void(int nx, int ny, int kind, std::string_view custom_file)> stationid;
  std::function<void(int nx, int ny)> stationwx;
  std::function<int(std::span<float> stack, int nx, int ny, std::string& answer)> plotfront;
  // Dump of the grid about to be displayed ("DUMP"): its values, the
  // group's items and delimiters and the name of the field it holds.
  // Returns why the dump was not written (empty: written).
  std::function<std::string(std::span<const float> grid, int nx, int ny, int depth,
                     std::span<const Item> items, std::span<const char> delims, std::string_view field)>
      fildmp;
  // Message on the text line (WTQDXMSG mode 0).
  std::function<void(std::string_view msg)> wtqdxmsg;
  // Listings of the opened files ("LFIL") and of the open file ("LIST";
  // the listing knows it runs for the word).
  std::function<void()> lstfil;
  std::function<void(int& status)> mgrdlst;
  // Services of the flag words.
  std::function<void(int seconds)> twait;  // timed pause
  // Typed answer from the command bar; status 0 with the text, non-zero when
  // no answer can come (automatic mode, empty headless script).
  std::function<void(std::string& text, int& status)> getcommand;
  std::function<void(int line, std::string_view text)> wtqdxln;  // graphics text line
  // Text lines at the foot of the graphics area, the last one on its
  // lowest text row: a note that must leave the picture's title rows at the
  // top as they are.
  std::function<void(const std::vector<std::string>& lines)> wtfootln;
  // Graphics text in row irow (GRFTXT; column and mode as the caller gives).
  std::function<void(int irow, int icol, int mode, std::string_view text)> grftxt;
  std::function<void(std::string_view text, std::string_view title)> message_box;
  std::function<void(int n)> clrnum;  // pending plotting colour n (1..35)
  std::function<void()> clrscrn;      // clear the graphics area
  // "ARRAY MIN/MAX =" of a grid on the message line.
  std::function<void(const float* grid, int nx, int ny)> prtmxn;
  // Text of a group rebuilt from its items and delimiters (kept in CMDSAV).
  std::function<std::string(std::span<const Item> items, std::span<const char> delims)> compress;
  // Replacement of the map window set-up (SETQCN); empty: the executor
  // calls the plotting layer.
  std::function<void(float lat, float lon, float extent, int& status)> setqcn;
  // The custom grid set aside (the file's own grid and navigation for a
  // section), and taken back (plan view again); see CSTMAP.LCSTASIDE.
  std::function<void()> custom_grid_aside;
  std::function<void()> custom_grid_back;
  // Section set-ups: status 0 or 1 set up, 2 refused or cancelled, 3 or more
  // set up and the group evaluated in the new mode.  counters: the six
  // section counters; n: the last item of the group (restored by the caller).
  using SectionSetup = std::function<int(
      std::span<Item> items, std::span<char> delims, int item_count,
      std::span<const Item> line_items, std::span<const char> line_delims,
      std::span<float> stack, int nx, int ny, std::span<int> counters, int& n)>;
  SectionSetup crssctnsetup;
  SectionSetup timsctnsetup;
  // Point displays; each returns its status.  cmdarg: the command line in
  // upper case; answer: the executor's answer line.
  std::function<int(std::span<float> stack, int nx, int ny, std::string_view cmdarg, int kind)>
      skewt;  // kind 1 skew-T, 2 Stuve
  std::function<int(std::span<float> stack, int nx, int ny, std::string_view cmdarg)> tephigram;
  std::function<int(std::span<float> stack, int nx, int ny, std::string_view cmdarg)> hodograph;
  std::function<int(std::span<float> stack, int nx, int ny, std::string& answer)> bufkit;
  std::function<int(std::span<float> stack, int nx, int ny, std::string& answer)> plottrajectory;
  // Screen texts and help pages ("TEXT", "TXTn", "LTXn"): kind is the first
  // three characters of the word, page its number.
  std::function<void(std::string_view kind, int page, std::span<const Item> items,
                     std::span<const char> delims, int n)>
      scrntxt;

  ExecHooks() { reset(); }
  // The defaults: the displays do nothing, a message goes to the run log,
  // a service that is not built answers "not available"; then the table is
  // handed to g_exec_hooks_defaults when someone has set it.
  void reset();
  // Default of a service that is not built yet: a run-log line and the
  // answer the caller treats as "not available".
  static int not_available(std::string_view routine, int answer) {
    logline(std::string(routine) + " NOT AVAILABLE");
    return answer;
  }
};

// Called last by every ExecHooks::reset() when set: the place where a
// program that wants other defaults (the tests' recording stand-ins)
// installs them, so that each reset gives them again.  Null in the program,
// which replaces the slots it serves at start-up.
inline void (*g_exec_hooks_defaults)(ExecHooks&) = nullptr;

inline void ExecHooks::reset() {
  doqcon = [](std::span<float>, int, int, std::span<const std::int32_t>, std::string_view,
              std::string_view, char, const SectionAxis&) { return DisplayOutcome{}; };
  vector = [](std::span<float>, std::span<float>, std::span<float>, std::span<const std::int32_t>,
              int, int, char) { return 0; };
  wrtlbl = [](int, std::span<const Item>, std::span<const char>, std::span<const float>, std::string_view) {};
  ctmplbl = [] {};
  rewlbl = [] {};
  line_labels = nullptr;
  clblflg = [] {};
  split_term = [](std::string_view text, std::span<Item> items, std::span<char> delims) {
    std::size_t n = 0;
    std::string word;
    auto flush = [&](char d) {
      if (!word.empty() && n < items.size() && n < delims.size()) {
        items[n] = std::string_view(word).substr(0, std::min<std::size_t>(word.size(), 10));
        delims[n++] = ' ';
      }
      word.clear();
      if (d == '&' && n > 0) delims[n - 1] = '&';
    };
    for (char ch : text) {
      if (ch == ' ' || ch == ',') flush(' ');
      else if (ch == '&' || ch == '/') flush('&');
      else word += ch;
    }
    flush(' ');
    return static_cast<int>(n);
  };
  dumpmp = [] {};
  stationid = [](int, int, int, std::string_view) {};
  stationwx = [](int, int) {};
  plotfront = [](std::span<float>, int, int, std::string&) { return 0; };
  fildmp = [](std::span<const float>, int, int, int, std::span<const Item>, std::span<const char>,
              std::string_view) { return std::string(); };
  wtqdxmsg = [](std::string_view msg) { logline(msg); };
  lstfil = [] {};
  mgrdlst = [](int& status) { status = 0; };
  twait = [](int) {};
  getcommand = [](std::string& text, int& status) {
    text.clear();
    status = 1;
  };
  wtqdxln = [](int, std::string_view) {};
  grftxt = [](int, int, int, std::string_view) {};
  message_box = [](std::string_view text, std::string_view title) {
    logline(std::string(title) + ": " + std::string(text));
  };
  clrnum = [](int n) { COLTAB.ICURCLR = n; };
  clrscrn = [] {};
  prtmxn = [](const float*, int, int) {};
  compress = [](std::span<const Item> items, std::span<const char> delims) {
    std::string t;
    for (std::size_t k = 0; k < items.size() && k < delims.size(); ++k) {
      if (items[k].is_blank()) continue;
      t += std::string(items[k].trimmed());
      t += delims[k];
    }
    return std::string(rtrim(t));
  };
  setqcn = nullptr;
  crssctnsetup = [](std::span<Item>, std::span<char>, int, std::span<const Item>,
                    std::span<const char>, std::span<float>, int, int, std::span<int>,
                    int&) { return not_available("CRSSCTNSETUP", 2); };
  timsctnsetup = [](std::span<Item>, std::span<char>, int, std::span<const Item>,
                    std::span<const char>, std::span<float>, int, int, std::span<int>,
                    int&) { return not_available("TIMSCTNSETUP", 2); };
  skewt = [](std::span<float>, int, int, std::string_view, int kind) {
    return not_available(kind == 2 ? "SKEWT (STUVE)" : "SKEWT", 1);
  };
  tephigram = [](std::span<float>, int, int, std::string_view) { return not_available("TEPHIGRAM", 1); };
  hodograph = [](std::span<float>, int, int, std::string_view) { return not_available("HODOGRAPH", 1); };
  bufkit = [](std::span<float>, int, int, std::string&) { return not_available("BUFKIT", 1); };
  plottrajectory = [](std::span<float>, int, int, std::string&) {
    return not_available("PLOTTRAJECTORY", 1);
  };
  scrntxt = [](std::string_view, int, std::span<const Item>, std::span<const char>, int) {};
  if (g_exec_hooks_defaults) g_exec_hooks_defaults(*this);
}

inline ExecHooks g_exec_hooks;

}  // namespace zv
