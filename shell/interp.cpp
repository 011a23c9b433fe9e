#include "shell/interp.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <iterator>
#include <map>
#include <vector>

#include "common/frame.h"
#include "common/sectpts.h"
#include "common/cfgfil.h"
#include "common/cfgset.h"
#include "common/cmdstate.h"
#include "common/hooks_plot.h"
#include "common/cntset.h"
#include "common/cstmap.h"
#include "common/datafile.h"
#include "common/filinf.h"
#include "common/gridhdr.h"
#include "common/lblsta.h"
#include "common/mapwin.h"
#include "common/paths.h"
#include "common/recfile.h"
#include "common/runlog.h"
#include "common/runsta.h"
#include "common/sectdef.h"
#include "common/linestate.h"
#include "common/lvltim.h"
#include "common/words.h"
#include "data/stogrid.h"
#include "display/colorbar.h"
#include "kit/menuids.h"
#include "executor/pages.h"
#include "shell/alias.h"
#include "shell/cstmgrid.h"
#include "shell/findit.h"
#include "shell/history.h"
#include "shell/interp_services.h"
#include "shell/macro.h"

namespace zv {

InterpState& interp_state() {
  static InterpState s;
  return s;
}

bool automatic_mode() { return LAUTOMODE; }

bool is_quit_item(const Item& it) {
  static const char* words[12] = {"QUIT", "STOP", "Q",    "S", "   Q", "   S",
                                  "EXIT", "END",  "E",    "X", "   E", "   X"};
  for (const char* w : words)
    if (it.view() == Item(w).view()) return true;
  return false;
}

bool is_exit_line(std::string_view line) {
  std::string first = upper(line.substr(0, std::min<std::size_t>(line.size(), LEN_ITEM)));
  return is_quit_item(Item(first));
}

namespace {

bool begins(const Item& it, WordStart p) { return p.begins(it.view()); }

// A line whose first word makes the rest of it text as typed (cut into
// fixed slots, not words).
bool raw_text_line(const Item& first) {
  return begins(first, "TXT") || begins(first, "LTX") || first == Word("TEXT") || first == Word("TUTR") ||
         first == Word("SAVS");
}

// Group arrays, kept for the whole run.
struct GroupArrays {
  std::vector<Item> itm = std::vector<Item>(GROUP_CAPACITY);
  std::vector<char> dlm = std::vector<char>(GROUP_CAPACITY, ' ');
};
GroupArrays& groups() {
  static GroupArrays g;
  return g;
}

void echo_cmds_out(const ItemArr& items, const DlmArr& dlm) {
  if (auto* f = UnitTable::instance().get_as<TextFile>(24)) {
    f->seek_end();
    f->write_line(slot_form(items, dlm));
  }
}

// How a line ends.
enum class End { Prompt, Quiet, Done };

// A refused macro call: the message on the text line and in the run log,
// the reason in the job's record.
void refuse_macro_call(const std::string& msg, const std::string& failure) {
  logline(msg);
  auto& sv = interp_services();
  sv.BLQDXLN(0);
  sv.WTQDXLN(0, msg);
  record_failure(failure);
}

// A macro is named by its name in MACROS: a call whose name holds a folder
// ("/some/where/job.") is refused as typed, not cut into field words.
bool refused_macro_path(std::string_view line, const std::string& where = {}) {
  const std::string_view lj = ltrim(line);
  const std::string_view word = lj.substr(0, lj.find(' '));
  if (word.size() < 2 || (word.back() != '.' && word.back() != ':')) return false;
  const bool folder = word.find_first_of("/\\") != std::string_view::npos;
  // A name longer than an item would be cut, and another macro run.
  const bool too_long = !folder && word.size() - 1 > LEN_ITEM && word.find_first_of(".:") == word.size() - 1;
  if (!folder && !too_long) return false;
  const std::string msg =
      folder ? "ERROR - MACRO NAME REFUSED (A MACRO IS NAMED WITHOUT A FOLDER): " + std::string(word)
             : "ERROR - MACRO NAME REFUSED (AT MOST " + std::to_string(LEN_ITEM) + " CHARACTERS): " + std::string(word);
  refuse_macro_call(msg, "macro name " + std::string(word) + where + " refused: " +
                             (folder ? "a macro is named by its name in MACROS, without a folder"
                                     : "a macro name has at most " + std::to_string(LEN_ITEM) + " characters"));
  return true;
}

// A macro runs its lines one after the other and calls no other macro: a
// line that calls one ("DEMO.") is refused with the way that works (the
// macro on a line of its own, or its lines copied in).  An alias written
// with a full stop (UA500.) is the alias's items.
bool refused_macro_in_macro(const Item& first, char dlm, const std::string& where) {
  if ((dlm != '.' && dlm != ':') || first.is_blank() || is_alias(first)) return false;
  const std::string name = std::string(first.trimmed()) + dlm;
  const std::string file = CMDFNAM(first.view());
  // A quit word names no macro that any line could run.
  if (is_quit_item(first)) {
    const std::string word(first.trimmed());
    refuse_macro_call("ERROR - A MACRO CANNOT CALL A MACRO, AND " + word + " IS A QUIT WORD: " + name + " NOT RUN",
                      "macro call " + name + where + " refused: a macro cannot call a macro, and " + word +
                          " is a quit word (QUIT, STOP, EXIT, END, Q, S, E and X end the program); rename " +
                          macro_file_shown(file) + " (to " + word + "1.CMD, say) and run " + word + "1" + dlm +
                          " on a line of its own");
    return true;
  }
  // A macro that does not exist is named so: no line of its own would run it.
  if (!file_exists(resolve(file))) {
    const std::string shown = macro_file_shown(file);
    refuse_macro_call("ERROR - A MACRO CANNOT CALL A MACRO, AND " + name + " DOES NOT EXIST (NO " + shown + ")",
                      "macro call " + name + where + " refused: there is no macro " + name + " (no file " + shown +
                          "), and a macro cannot call a macro; write the macro " + shown +
                          " and run it on a line of its own, or write its commands into this macro");
    return true;
  }
  const std::string msg = "ERROR - A MACRO CANNOT CALL A MACRO: " + name + " NOT RUN (RUN IT ON A LINE OF ITS OWN)";
  refuse_macro_call(msg, "macro call " + name + where + " refused: a macro cannot call a macro; run " + name +
                             " on a line of its own, or copy its lines into the macro");
  return true;
}

// A line beginning "." runs the macro MACROS/!!!!.CMD.  Typed when that
// macro is not there, or written in a macro (which calls no macro), the
// line is refused as the user wrote it, with what it asks for and the form
// that works.  Returns whether the line was refused.
bool refused_dot_line(std::string_view line, const std::string& where) {
  const std::string_view lj = trim(line);
  if (lj.empty() || lj.front() != '.') return false;
  const std::string file = CMDFNAM("!!!!");
  const std::string shown = macro_file_shown(file);
  const bool there = file_exists(resolve(file));
  const bool in_macro = !where.empty();
  if (!in_macro && there) return false;
  const std::string typed(lj);
  const std::string what = "a line beginning \".\" runs the macro " + shown;
  refuse_macro_call(
      "ERROR - " + typed + " NAMES NO MACRO: A LINE BEGINNING \".\" RUNS " + shown +
          (there ? ", AND A MACRO CANNOT CALL A MACRO" : ", WHICH IS NOT THERE"),
      "line \"" + typed + "\"" + where + " refused: " + what +
          (in_macro ? std::string(there ? "" : ", which is not there,") + " and a macro cannot call a macro"
                    : ", which is not there") +
          "; a macro is run by its name and a full stop on a line of its own (DEMO. runs MACROS/DEMO.CMD)");
  return true;
}

// A macro line "SUBA CMD" calls the macro SUBA as the typed line "SUBA CMD"
// does: read as words, CMD would be sought as a field.  Refused as a macro
// call from a macro, with the way that runs it.
bool refused_macro_file_words(const ItemArr& items, const DlmArr& dlm, const std::string& where, bool in_macro) {
  if (dlm[0] != ' ' || items[0].is_blank() || !(items[1] == Word("CMD")) || !items[2].is_blank()) return false;
  const std::string name(items[0].trimmed());
  const std::string file = CMDFNAM(name);
  if (!file_exists(resolve(file))) return false;
  const std::string shown = macro_file_shown(file);
  const std::string said = name + " CMD";
  if (in_macro)
    refuse_macro_call("ERROR - A MACRO CANNOT CALL A MACRO: " + said + " NAMES " + shown + " (RUN " + name +
                          ". ON A LINE OF ITS OWN)",
                      "macro call \"" + said + "\"" + where + " refused: it names the macro " + shown +
                          ", and a macro cannot call a macro; run " + name +
                          ". on a line of its own, or copy its lines into the macro");
  return in_macro;
}

// A macro line that is one alias standing for a macro call (JET = MYJET.)
// calls that macro as "MYJET." written there would: it is refused the same
// way, naming the alias (its items would otherwise be read as a field).
bool refused_alias_call_in_macro(const ItemArr& items, const DlmArr& dlm, const std::string& where) {
  if (dlm[0] != ' ' || items[0].is_blank() || !items[1].is_blank()) return false;
  Item call = items[0];
  char d = ' ';
  if (!alias_macro_call(call, d)) return false;
  const std::string alias(items[0].trimmed());
  const std::string name = std::string(call.trimmed()) + d;
  const std::string msg =
      "ERROR - A MACRO CANNOT CALL A MACRO: " + alias + " (" + name + ") NOT RUN (RUN IT ON A LINE OF ITS OWN)";
  refuse_macro_call(msg, "macro call " + name + " through the alias " + alias + where +
                             " refused: a macro cannot call a macro; run " + alias +
                             " on a line of its own, or copy the lines of " + name + " into the macro");
  return true;
}

// A macro call stands alone on its line (the line's first item, with its
// full stop): an alias standing for one (JET = MYJET.) written in a line
// of other words or groups ("JET/TEMP 850", "HGHT 500 JET") would be read
// as a field's name, or dropped.  It is refused by name with the way that
// works.  A picture's name after SAVS and the words of a text line are no
// aliases' places.
bool refused_alias_call_in_group(const ItemArr& items, const DlmArr& dlm, const std::string& where) {
  if (begins(items[0], "TXT") || begins(items[0], "LTX")) return false;
  std::size_t used = 0;
  for (std::size_t k = 0; k < MAX_ITEMS; ++k)
    if (!items[k].is_blank()) used = k + 1;
  if (used < 2 && dlm[0] == ' ') return false;
  for (std::size_t k = 0; k < used; ++k) {
    if (items[k].is_blank() || (k > 0 && items[k - 1] == Word("SAVS"))) continue;
    // A macro call (a name and its full stop: what an alias of one leaves
    // on its line) is no alias's name, even where an alias is named so.
    if (dlm[k] == '.' || dlm[k] == ':') continue;
    Item call = items[k];
    char d = ' ';
    if (!alias_macro_call(call, d)) continue;
    const std::string alias(items[k].trimmed());
    const std::string name = std::string(call.trimmed()) + d;
    const std::string msg = "ERROR - A MACRO CALL STANDS ON A LINE OF ITS OWN: " + alias + " (" + name +
                            ") NOT RUN (RUN IT ON A LINE OF ITS OWN)";
    refuse_macro_call(msg, "macro call " + name + " through the alias " + alias + where +
                               " refused: a macro call stands alone on its line; run " + alias +
                               " on a line of its own, and the other commands on lines after it");
    return true;
  }
  return false;
}

using Ens = EnsGrids;

}  // namespace

void scan_ensemble_words(const ItemArr& items) {
  for (const Item& it : items) {
    if (it == Word("EAVG")) ENSSTA.IENSOP = 1;
    else if (it == Word("EVAR")) ENSSTA.IENSOP = 2;
    else if (it == Word("ESTD")) ENSSTA.IENSOP = 3;
  }
}

void ensemble_begin(const ItemArr& items, EnsGrids& ens, int nx, int ny, int& remembered) {
  ENSSTA.LENSM = false;
  ENSSTA.IENSOP = 0;
  ENSSTA.NENS = 1;
  // Every ensemble command starts from empty sums, also after one that
  // ended early.
  ENSSTA.NENSOK = 0;
  ENSSTA.NENSNX = ENSSTA.NENSNY = ENSSTA.NENSKD = 0;
  scan_ensemble_words(items);
  if (ENSSTA.IENSOP > 0) {
    const std::size_t np = static_cast<std::size_t>(std::max(nx, 1)) * std::max(ny, 1);
    for (auto& g : ens.g) g.assign(np, 0.0f);
    ENSSTA.LENSM = true;
    ENSSTA.LENSLAST = false;
    ENSSTA.NENS = std::max(FILINF.IFOPEN, 1);
    remembered = FILINF.NUMFIL;
  } else {
    for (auto& g : ens.g) g.assign(4, 0.0f);
  }
}

void open_member(GridStack& stack, int& nx, int& ny, int k, int remembered, int& status) {
  auto& sv = interp_services();
  FILINF.NUMFIL = k;
  int st = 0;
  sv.GRDOPN(false, stack, nx, ny, st);
  if (st > 0 || st == -99) {
    FILINF.NUMFIL = remembered;
    return;
  }
  if (st == -1) status = 99;
  sv.WTSPECLN();
  int n = 0;
  sv.MGRDLST(n);
  if (n > 0) status = n;
}

std::string group_text(const Item* items, const char* delims, int n) {
  std::string text;
  for (int k = 0; k < n; ++k) {
    if (items[k].is_blank()) continue;
    if (!text.empty()) text += ' ';
    text += std::string(items[k].trimmed());
    if (delims[k] != ' ') text += delims[k];
  }
  // The "&" that ends a group (a "/" or "&" typed between two commands) is
  // no part of the command the user wrote.
  if (!text.empty() && text.back() == '&') text.pop_back();
  return text;
}

void record_group_failure(const std::string& text, int status) {
  std::string why(trim(AUTORUN.REASON));
  if (why.empty()) why = "nothing was done (status " + std::to_string(status) + ")";
  // A line of a macro is named by its place in the file.
  const MacroState& m = macro_state();
  std::string where;
  if (m.flag == 1 && m.line_no > 0)
    where = " (line " + std::to_string(m.line_no) + " of " + macro_file_shown(m.MACFIL.view()) + ")";
  record_failure("command \"" + text + "\"" + where + " failed: " + why);
}

std::string leading_mark_reason(std::string_view line) {
  const std::string_view t = trim(line);
  if (t.empty() || (t.front() != '/' && t.front() != '&')) return {};
  const std::string mark(1, t.front());
  std::string rest(trim(t.substr(1)));
  while (!rest.empty() && (rest.front() == '/' || rest.front() == '&')) rest = std::string(trim(rest.substr(1)));
  if (rest.empty())
    return "A LINE OF ONLY \"" + std::string(t) + "\" HOLDS NO COMMAND: \"" + mark +
           "\" JOINS TWO GROUPS (HGHT 500/TEMP 850)";
  return "THE LINE BEGINS WITH \"" + mark + "\", WHICH JOINS TWO GROUPS: WRITE " + rest + " ALONE, OR OLAY " + rest +
         " TO DRAW IT OVER THE PICTURE BEFORE";
}

// A comma ends a word and the word's characters after it are dropped
// ("500,TEMP" is read as 500): a line with a word joined to the next by a
// comma would lose that word without a word said, so it is refused by
// name.  Text lines (TXT, LTX, TEXT, HELP), a picture's name after SAVS and
// a macro call's arguments are taken as written.
std::string comma_reason(std::string_view line) {
  std::vector<std::string> words;
  std::size_t k = 0;
  while (k < line.size()) {
    while (k < line.size() && line[k] == ' ') ++k;
    const std::size_t b = k;
    while (k < line.size() && line[k] != ' ') ++k;
    if (k > b) words.emplace_back(line.substr(b, k - b));
  }
  if (words.empty()) return {};
  std::string first = words[0];
  for (char& ch : first) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  if (WordStart("TXT").begins(first) || WordStart("LTX").begins(first) || WordStart("SAVS").begins(first) ||
      first == Word("TEXT") || first == Word("HELP") || first == Word("HLPX") || first.find(':') != std::string::npos ||
      (first.back() == '.' && !WordStart("CI").begins(first)))
    return {};
  for (const std::string& w : words) {
    std::string up = w;
    for (char& ch : up) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    if (up.find("SAVS") != std::string::npos) break;  // the picture's name follows
    const std::size_t p = w.find(',');
    if (p == std::string::npos || p + 1 >= w.size()) continue;
    const char next = w[p + 1];
    if (!std::isalnum(static_cast<unsigned char>(next)) && next != '-' && next != '+' && next != '.') continue;
    const std::string kept = w.substr(0, p), lost = w.substr(p + 1);
    return "A COMMA ENDS A WORD: " + w + " WOULD BE READ AS " + (kept.empty() ? std::string("NOTHING") : kept) +
           " WITH " + lost + " LEFT OUT - WRITE BLANKS BETWEEN WORDS (" + kept + " " + lost +
           "), OR \"/\" BETWEEN TWO PICTURES";
  }
  return {};
}

std::string line_form_reason(std::string_view line) {
  if (std::string why = leading_mark_reason(line); !why.empty()) return why;
  return comma_reason(line);
}

std::string picture_name_reason(const std::vector<std::string>& typed) {
  for (const std::string& name : typed) {
    // A "/" inside a name is kept (as "&"); one at either end is judged
    // here, on the name as typed: once "/" has become "&" the line would
    // no longer show what was asked.
    if (name.empty() || (name.front() != '/' && name.back() != '/')) continue;
    // The picture folder as the settings name it ("PRTFIL\\"), shown with "/".
    std::string dir(trim(PRTCFG.PRTDIR.view()));
    std::replace(dir.begin(), dir.end(), '\\', '/');
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return "PICTURE NAME REFUSED: " + name + " - " + upper(picture_name_fault(name)) + ": " +
           upper(kPlainNameForm) + " (A \"/\" INSIDE IT IS SAVED AS \"&\": SAVS MAPS/Z500 WRITES " + dir +
           "MAPS&Z500" + std::string(trim(PRTCFG.PRTTYP.view())) + ")";
  }
  return {};
}

void refuse_marked_line(std::string_view line, const std::string& why) {
  logline(why);
  auto& sv = interp_services();
  sv.BLQDXLN(0);
  sv.WTQDXLN(0, why);
  note_failure_reason(why);
  record_group_failure(std::string(trim(line)), 3);
}

void note_line_cut(std::string_view line) {
  const bool chars = line_chars_cut();
  if (!LAUTOMODE || (!last_line_cut() && !chars)) return;
  note_failure_reason(chars ? LINE_CHARS_CUT_JOB_REASON : LINE_CUT_JOB_REASON);
  // The line's start names it; a line this long would not fit the message.
  std::string named(trim(line));
  if (named.size() > 60) named = named.substr(0, 57) + "...";
  record_group_failure(named, 3);
}

namespace {

// The contour mode and its colour file belong to the command group whose
// words set them: a line, and each of its groups, starts with none (lines,
// no file) and gives none back on every way out, so a fill word and its
// file never reach a later line of a macro, nor the arrows or lines of
// another group drawn over the fill.
class LineContourMode {
 public:
  LineContourMode() : mode_(ICTRMODE), cntmode_(CFGFIL.ICNTMODE), name_(CFGFIL.CCFGNAM) { none(); }
  ~LineContourMode() {
    ICTRMODE = mode_;
    CFGFIL.ICNTMODE = cntmode_;
    CFGFIL.CCFGNAM = name_;
  }
  LineContourMode(const LineContourMode&) = delete;
  LineContourMode& operator=(const LineContourMode&) = delete;

 private:
  static void none() {
    ICTRMODE = 0;
    CFGFIL.ICNTMODE = 0;
    CFGFIL.CCFGNAM = "NULL";
  }
  int mode_, cntmode_;
  Chars<80> name_;
};

// The level, layer and hours of the picture shown.  A line that fails
// leaves the picture before it on the screen; what the failed line set on
// its way (a level read before its field was not found, an hour stepped to
// before the display failed) goes back with it, so that the status line
// describes the picture shown and the next line starts where it does.
class ShownPicture {
 public:
  ShownPicture() { take(); }
  // After a group that ran: once the line has drawn, its picture is shown.
  void after_group() {
    if (current_line().drawn) take();
  }
  void put_back() {
    // The label requests of the failed line (LTM2 ...) were for its own
    // display: they go with it rather than title the next picture.
    LBLSTA.NLBLRQ = 0;
    // A line that changed the open file (a file step to another grid
    // answers 99) shows that file at the level and hour it opened at: the
    // old file's hour may not be in it.
    if (FILINF.NUMFIL != numfil_) {
      take();
      return;
    }
    GRIDHDR.LEVEL = level_;
    std::copy(std::begin(layer_), std::end(layer_), std::begin(GRIDHDR.LAYER));
    GRIDHDR.FHR = fhr_;
    std::copy(std::begin(fhrs_), std::end(fhrs_), std::begin(GRIDHDR.FHRS));
    LVLTIM.LVLCUR = levelcur_;
    IFHRCUR = fhrcur_;
  }

 private:
  void take() {
    level_ = GRIDHDR.LEVEL;
    std::copy(std::begin(GRIDHDR.LAYER), std::end(GRIDHDR.LAYER), std::begin(layer_));
    fhr_ = GRIDHDR.FHR;
    std::copy(std::begin(GRIDHDR.FHRS), std::end(GRIDHDR.FHRS), std::begin(fhrs_));
    levelcur_ = LVLTIM.LVLCUR;
    fhrcur_ = IFHRCUR;
    numfil_ = FILINF.NUMFIL;
  }
  int numfil_ = 0;
  Name4 level_, layer_[2], levelcur_;
  std::int16_t fhr_ = 0, fhrs_[2] = {0, 0}, fhrcur_ = 0;
};

}  // namespace

GroupsEnd run_line_groups(GridStack& stack, int& nx, int& ny, int macflag, EnsGrids& ens,
                          std::vector<std::int32_t>& mask, int& status, GroupCounts* counts) {
  auto& sv = interp_services();
  auto& st = interp_state();
  auto& g = groups();
  CLRCMD(g.itm.data(), g.dlm.data(), GROUP_CAPACITY);
  int last_item = 0, ndlm = 0;
  for (int k = 1; k <= static_cast<int>(MAX_ITEMS); ++k) {
    if (!st.LINITM[static_cast<std::size_t>(k - 1)].is_blank()) last_item = k;
    if (st.LINDLM[static_cast<std::size_t>(k - 1)] != ' ') ++ndlm;
  }
  int N = std::max(last_item, ndlm);
  // Groups: start at slot 1 and after every "&"; run last first.
  std::vector<std::pair<int, int>> grp;
  int s = 1;
  for (int k = 1; k <= N; ++k) {
    if (st.LINITM[static_cast<std::size_t>(k - 1)] == Word("SAVS") && k > s && !raw_text_line(st.LINITM[0])) {
      // "HGHT 500 SAVS X": the picture's name begins a group of its own.
      grp.emplace_back(s, k - 1);
      s = k;
    }
    if (st.LINDLM[static_cast<std::size_t>(k - 1)] == '&' || k == N) {
      grp.emplace_back(s, k);
      s = k + 1;
    }
  }
  // A line that begins with SAVS is the picture's name whole ("SAVS
  // data/t850"): a "/" in it, turned into "&", may stand where a delimiter
  // goes, and separates no groups.
  if (st.LINITM[0] == Word("SAVS") && N > 0) grp.assign(1, {1, N});
  // SAVS on the line of a drawing saves the picture the line draws: the
  // line's other groups run first (the last first), then its SAVS groups
  // in the order written.
  std::vector<std::pair<int, int>> order;
  const auto is_savs = [&](const std::pair<int, int>& span) {
    return st.LINITM[static_cast<std::size_t>(span.first - 1)] == Word("SAVS");
  };
  // The words that choose a section's levels or hours ("THRS ABC/TSCT 40
  // 100", "ALVL/XSCT ...") are for the section the line sets up: they run
  // before the line's other groups, in the order written.  Run last, as the
  // groups' order would have it, they would come after the section they
  // name and set it up again over what the line drew in it.
  const auto is_list = [&](const std::pair<int, int>& span) {
    const Item& w = st.LINITM[static_cast<std::size_t>(span.first - 1)];
    return w == Word("XLVL") || w == Word("THRS") || w == Word("ULVL") || w == Word("UTIM") || w == Word("ALVL") ||
           w == Word("ATIM");
  };
  if (!raw_text_line(st.LINITM[0]))
    for (const auto& span : grp)
      if (is_list(span)) order.push_back(span);
  for (auto it = grp.rbegin(); it != grp.rend(); ++it)
    if (!is_savs(*it) && (raw_text_line(st.LINITM[0]) || !is_list(*it))) order.push_back(*it);
  const std::size_t drawing_groups = order.size();
  for (const auto& span : grp)
    if (is_savs(span)) order.push_back(span);
  // The line as its drawing groups write it: the picture's title names the
  // drawing, not the SAVS that saves it ("HGHT 500/SAVS X" is titled as
  // "HGHT 500" is).
  ItemArr drawn_itm = st.LINITM;
  DlmArr drawn_dlm = st.LINDLM;
  if (drawing_groups < order.size() && drawing_groups > 0) {
    CLRCMD(drawn_itm.data(), drawn_dlm.data(), static_cast<int>(MAX_ITEMS));
    std::size_t d = 0;
    for (const auto& span : grp) {
      if (is_savs(span)) continue;
      for (int k = span.first; k <= span.second && d < MAX_ITEMS; ++k, ++d) {
        drawn_itm[d] = st.LINITM[static_cast<std::size_t>(k - 1)];
        drawn_dlm[d] = st.LINDLM[static_cast<std::size_t>(k - 1)];
      }
    }
    // The mark before a SAVS written last joins no drawing to anything.
    if (is_savs(grp.back()) && d > 0 && drawn_dlm[d - 1] == '&') drawn_dlm[d - 1] = ' ';
  }
  // A group of one word right after a picture's name ("HGHT 500/SAVS DIR/X")
  // is most likely the rest of a name that held "/": when it fails, the
  // split is said with the reason.
  std::map<int, std::string> after_picture_name;
  for (std::size_t k = 1; k < grp.size(); ++k)
    if (is_savs(grp[k - 1]) && grp[k - 1].second == grp[k - 1].first + 1 && grp[k].second == grp[k].first &&
        st.LINDLM[static_cast<std::size_t>(grp[k - 1].second - 1)] == '&')
      after_picture_name[grp[k].first] =
          std::string(st.LINITM[static_cast<std::size_t>(grp[k - 1].second - 1)].trimmed());
  const auto say_split = [&](const std::pair<int, int>& span) {
    const auto named = after_picture_name.find(span.first);
    if (named == after_picture_name.end()) return;
    const std::string rest(st.LINITM[static_cast<std::size_t>(span.first - 1)].trimmed());
    const std::string why(trim(AUTORUN.REASON));
    AUTORUN.REASON = "THE LINE WAS SPLIT AT \"/\" AFTER SAVS " + named->second + ", AND " + rest +
                     " RAN AS A COMMAND OF ITS OWN: A PICTURE'S NAME CANNOT HOLD \"/\" (WRITE SAVS " + named->second +
                     "_" + rest + ")" + (why.empty() ? std::string() : " - " + why);
  };
  const std::span<const Item> line_items(drawn_itm);
  const std::span<const char> line_dlms(drawn_dlm);
  ICTRMODE = 0;
  // The line's state (its new-picture decision) lives until its last group.
  const LineScope line(line_items, line_dlms);
  ShownPicture shown;
  for (std::size_t at = 0; at < order.size(); ++at) {
    const auto it = order.begin() + static_cast<std::ptrdiff_t>(at);
    const LineContourMode group_mode;
    // The labels of a drawing wait for the drawing groups still to come,
    // never for a SAVS group.
    line_groups_left(at < drawing_groups ? static_cast<int>(drawing_groups - at) - 1 : 0);
    int m = it->second - it->first + 1;
    if (m <= 0) continue;
    for (int j = 0; j < m; ++j) {
      g.itm[static_cast<std::size_t>(j)] = st.LINITM[static_cast<std::size_t>(it->first - 1 + j)].view();
      g.dlm[static_cast<std::size_t>(j)] = st.LINDLM[static_cast<std::size_t>(it->first - 1 + j)];
    }
    int n = m;
    const std::string asked = group_text(g.itm.data(), g.dlm.data(), m);
    clear_command_failure();
    // A picture's name is no alias's place (SAVS T850 names the picture T850).
    if (!is_savs(*it) && ALIAS(g.itm.data(), g.dlm.data(), GROUP_CAPACITY, m, n) != 0) {
      // An alias that expands into itself: the group is not run.
      status = 3;
      if (counts) ++counts->failed;
      record_group_failure(asked, status);
      break;
    }
    if (m == 0) continue;
    status = 0;
    if (is_quit_item(st.LINITM[0])) return GroupsEnd::Quit;
    if (!LFILOPN && !(st.LINITM[0] == Word("OPEN")) && !(st.LINITM[0] == Word("DELETE"))) {
      sv.message_box("Data File Must be Opened First", "Error");
      record_failure("no data file open: command \"" + group_text(g.itm.data(), g.dlm.data(), n) +
                     "\" needs one (name the file before the command line)");
      return GroupsEnd::NoFile;  // however the box was closed
    }
    clear_command_failure();
    // The group as asked for (the commands rewrite their items).
    const std::string text = group_text(g.itm.data(), g.dlm.data(), n);
    FINDIT(g.itm.data(), g.dlm.data(), n, stack, nx, ny, status);
    if (status == -98 || status == -99 || status == 9999 || status == 999) {
      record_group_failure(text, status);
      return GroupsEnd::FileFailed;
    }
    if (status >= 0) return GroupsEnd::FileCommand;  // a file command: no further group
    status = macflag;
    if (g.itm[0] == Word("PLOTGC")) {
      sv.PLOTGREATCIRCLE(std::span<Item>(g.itm.data(), static_cast<std::size_t>(n)), status);
    } else {
      // A group before this one may have changed the working grid (a
      // section set-up, an area, a point display): the grids of this group
      // are fetched and laid out in the grid as it is now.
      nx = GRIDHDR.NX;
      ny = GRIDHDR.NY;
      // The whole group buffer: the level and time operators extend the
      // group's items into its free slots; the count stays the group's.
      sv.DOIT(std::span<Item>(g.itm.data(), g.itm.size()), std::span<char>(g.dlm.data(), g.dlm.size()), n,
              line_items, line_dlms, stack, nx, ny,
              ens.acc(), std::span<std::int32_t>(mask), status);
      if ((status != 0 && status != 998) || AUTORUN.LCMDFAIL) shown.put_back();
      else shown.after_group();
      sv.WTSPECLN();
    }
    // What the group drew across the colour key of the picture (contours,
    // barbs, labels over a fill's key) goes under the key again.
    if (!is_savs(*it)) redraw_picture_key();
    // A command can fail with status 0: the layer that knew it said so.
    // Why goes on the text line once the display (titles and all) is done.
    const bool said_failed = AUTORUN.LCMDFAIL;
    if (said_failed && !trim(AUTORUN.REASON).empty()) sv.WTQDXLN(1, " " + std::string(trim(AUTORUN.REASON)));
    if (counts) {
      if (status == 0 && !said_failed) ++counts->ok;
      else ++counts->failed;
    }
    // A member before the last of an ensemble only adds to the sums.  A
    // picture line leaves the state of the display before it; 998: a
    // listing was shown instead of a display; 99 after a file item: the
    // file changed to one on another grid, as asked.
    const bool collecting = ENSSTA.LENSM && !ENSSTA.LENSLAST;
    if (!collecting && g.itm[0] == Word("SAVS")) {
      if (said_failed) record_group_failure(text, status);
    } else if (!collecting) {
      const bool other_grid = status == 99 && (g.itm[0] == Word("SFIL") || g.itm[0].sub(1, 2) == WordStart("FI"));
      const bool failed = (status != 0 && status != 998 && !other_grid) || said_failed;
      AUTORUN.LDSPFAIL = failed;
      if (failed) AUTORUN.LPICFAIL = true;
      if (failed) say_split(*it);
      if (failed) record_group_failure(text, status);
    } else if (said_failed) {
      // A member the sums could not take: the statistic of the last member
      // would be over fewer members than the job named.
      record_group_failure(text, status);
    }
    // A file step to a file on another grid ("HGHT 500/FI-1"): the groups
    // before it on the line run on the file stepped to, in a stack fitted
    // to its grid.
    const bool more = at + 1 < order.size();
    if (status == 99 && more && !said_failed && !collecting &&
        (g.itm[0] == Word("SFIL") || g.itm[0].sub(1, 2) == WordStart("FI"))) {
      stack.fit(static_cast<std::size_t>(std::max(GRIDHDR.NX, 1)), static_cast<std::size_t>(std::max(GRIDHDR.NY, 1)));
      status = 0;
    }
    if (status != 0 || said_failed) break;
    // Every slot a group used, its extension included.
    CLRCMD(g.itm.data(), g.dlm.data(), GROUP_CAPACITY);
  }
  return GroupsEnd::Done;
}

int mask_split(std::string& line, MaskTexts& pending, ItemArr& items, DlmArr& dlm) {
  auto& m = macro_state();
  while (true) {
    std::string mac(m.flag ? std::string(m.MACLIN.view()) : std::string());
    std::size_t cp = line.find("POSMASK"), cn = line.find("NEGMASK");
    std::size_t mp = mac.find("POSMASK"), mn = mac.find("NEGMASK");
    if (cp == std::string::npos && cn == std::string::npos && mp == std::string::npos &&
        mn == std::string::npos)
      return 0;
    if (cp != std::string::npos || cn != std::string::npos) {
      std::size_t at = cp != std::string::npos ? cp : cn;
      pending.texts.push_back(line.substr(at));
      pending.typed = true;
      line = pad(std::string_view(line).substr(0, at), LEN_CMDLINE);
      return 1;
    }
    std::size_t at = mp != std::string::npos ? mp : mn;
    pending.texts.push_back(mac.substr(at));
    m.MACLIN = std::string_view(mac).substr(0, at);
    macro_prepare(items, dlm);
  }
}

namespace {

// A mask text refused (its terms unreadable) in a batch job: the line is
// not drawn unmasked in its place; the job fails with the reason.
bool mask_refused_in_batch(const std::string& line) {
  if (!LAUTOMODE || !AUTORUN.LCMDFAIL) return false;
  record_group_failure(std::string(trim(line)), 11);
  AUTORUN.LDSPFAIL = true;
  AUTORUN.LPICFAIL = true;
  clear_command_failure();
  return true;
}

}  // namespace

void run_masks(const MaskTexts& pending, std::vector<std::int32_t>& mask, int macflag, int& status) {
  auto& sv = interp_services();
  for (const std::string& t : pending.texts) {
    const int gx = std::max(GRIDHDR.NX, 1), gy = std::max(GRIDHDR.NY, 1);
    // Large enough for the section values a mask term folds in a section.
    mask.assign(std::max<std::size_t>(static_cast<std::size_t>(4) * gx * gy, SECT_PLANE), 0);
    MSKSTAT.FLAG = t.find('/') != std::string::npos || t.find('&') != std::string::npos;
    std::string text = pad(t, LEN_CMDLINE);
    int mx = GRIDHDR.NX, my = GRIDHDR.NY;
    status = macflag;
    sv.MASKDOIT(text, std::span<std::int32_t>(mask), mx, my, status);
  }
}

namespace {

// The group loop of one line.  Returns Done to go on, Prompt/Quiet to end.
End run_groups(GridStack& stack, int& nx, int& ny, int macflag, Ens& ens,
               std::vector<std::int32_t>& mask, int& status) {
  switch (run_line_groups(stack, nx, ny, macflag, ens, mask, status, nullptr)) {
    case GroupsEnd::Quit:
    case GroupsEnd::FileFailed: return End::Prompt;
    case GroupsEnd::NoFile: return End::Quiet;
    default: return End::Done;
  }
}

// A line of a macro that asks for an animation of its own ("ANIM"
// anywhere, or "ANMA"/"ANFA" first, with a command besides the word) builds
// it as the same line typed does, every frame the line at its hour; the
// macro then goes on with its next line.  An animation word alone on a line
// hands the rest of the macro to the animation: its mode is answered in
// `rest` (0 otherwise).  Answers whether the line was animated on its own.
bool animate_macro_line(GridStack& stack, int& nx, int& ny, const MaskTexts& masks,
                        std::vector<std::int32_t>& mask, int& status, int& rest) {
  auto& sv = interp_services();
  auto& st = interp_state();
  rest = 0;
  const Item& first = st.LINITM[0];
  int mode = first == Word("ANMA") ? 2 : first == Word("ANFA") ? 3 : 0;
  bool others = false;
  for (std::size_t k = 0; k < MAX_ITEMS; ++k) {
    const Item& it = st.LINITM[k];
    if (it.is_blank()) continue;
    if (it == Word("ANIM")) {
      if (mode == 0) mode = 1;
    } else if (k != 0 || mode == 0) {
      others = true;
    }
  }
  if (mode == 0) return false;
  if (!others) {
    rest = mode;
    return false;
  }
  if (!masks.texts.empty()) run_masks(masks, mask, 0, status);
  if (mode > 1) frame_back();
  sv.ANIMATION(stack, st.LINITM, st.LINDLM, nx, ny, 0, mode, 1);
  return true;
}

}  // namespace

namespace {

// One command line (typed, or the call of a macro with every line it reads):
// the state its steps share, and the steps.  Each step answers what comes
// next: go on, leave the loop it is in, read the line again from the start
// (a mask term rewrote it), or end the line (how: end_).
class LineRun {
 public:
  LineRun(GridStack& stack, int& nx, int& ny, std::string& line, int& status)
      : stack_(stack), nx_(nx), ny_(ny), line_(line), status_(status) {}
  End run();

 private:
  enum class Next { Go, Leave, Restart, End };
  Next stop(End e) {
    end_ = e;
    return Next::End;
  }
  void begin_pass();
  Next read_line();
  Next plan_repeats();
  Next repeat_line(int r);
  Next member_line(int k, bool& pause_after);
  void write_commands();
  Next dispatch_line();
  End finish_line();

  GridStack& stack_;
  int& nx_;
  int& ny_;
  std::string& line_;
  int& status_;
  InterpServices& sv_ = interp_services();
  InterpState& st_ = interp_state();
  MacroState& mac_ = macro_state();
  End end_ = End::Prompt;
  int pass_ = 0;
  int hour_shift_ = 0;  // "<", "^", ">": the last macro again one hour back, at this hour, one on
  int anim_ = 0;
  int nrep_ = 1;
  Ens ens_;
  std::vector<std::int32_t> mask_;
  MaskTexts masks_;
  int remembered_file_ = FILINF.NUMFIL;
};

End LineRun::run() {
  for (;;) {
    begin_pass();
    if (read_line() == Next::End || plan_repeats() == Next::End) return end_;
    Next n = Next::Go;
    for (int r = 1; r <= nrep_; ++r) {
      const LineContourMode line_mode;
      n = repeat_line(r);
      if (n != Next::Go) break;
    }
    if (n == Next::Restart) continue;
    if (n == Next::End) return end_;
    return finish_line();
  }
}

// The settings every pass over the line starts from.
void LineRun::begin_pass() {
  ICLMSEL = 0;
  if (status_ != 0) sv_.TWAIT(-1);
  anim_ = 0;
  status_ = 0;
  CNTSET.LBLOPT = 0;
  VTMP = false;
  OPTION = 1;
  ICMDPOS = 0;
  ICTRMODE = 0;
  CFGFIL.CCFGNAM = "NULL";
  ENSSTA.LENSM = false;
  ENSSTA.LENSLAST = true;
  sv_.SETGRAPHICSPARMS();
  logline("** KELDMARA32 - BEGIN LOOP TO PROCESS COMMANDS  ");
  static const char* tips[6] = {"Map Zoom Out", "Map Zoom In", "Map Pan West",
                                "Map Pan East", "Map Pan North", "Map Pan South"};
  for (int k = 0; k < 6; ++k) sv_.toolbar(kit::kBtnZoomOut + k, !CSTMAP.LCSTMAP, tips[k]);
}

// The line cut into items and delimiters, upper case; a custom-grid line, a
// refused macro path and an exit word end it here.
LineRun::Next LineRun::read_line() {
  if (line_.find("CSTMGRID") != std::string::npos)
    return stop(CSTMGRID(line_, false, status_) ? End::Prompt : End::Quiet);
  CLRCMD(st_.LINITM.data(), st_.LINDLM.data(), static_cast<int>(MAX_ITEMS));
  CMDSAV = line_;
  CONVSTRG2CMD(line_, st_.LINITM, st_.LINDLM);
  note_line_cut(line_);
  logline("");
  logline(rtrim(line_));
  logline("");
  CMDARG = line_;
  sv_.BLQDXLN(0);
  ++pass_;
  if (pass_ == 1 && refused_macro_path(line_)) {
    status_ = 10;  // as for a macro that cannot be opened
    return stop(End::Quiet);
  }
  // A group mark before the first command would be read as part of it
  // ("/HGHT 500" as the field "&HGHT"): the line is refused by name.
  if (const std::string why = line_form_reason(line_); !why.empty()) {
    refuse_marked_line(line_, why);
    status_ = 3;
    return stop(End::Quiet);
  }
  if (const std::string why = picture_name_reason(last_picture_names()); !why.empty()) {
    refuse_marked_line(line_, why);
    status_ = 3;
    return stop(End::Quiet);
  }
  if (pass_ == 1) {
    std::string_view lj = ltrim(line_);
    char c = lj.empty() ? ' ' : lj[0];
    if (c == '.') {
      if (refused_dot_line(line_, {})) {
        status_ = 10;  // as for a macro that cannot be opened
        return stop(End::Quiet);
      }
      st_.LINITM[0] = "!!!!";
      st_.LINDLM[0] = '.';
    } else if (c == '<' || c == '^' || c == '>') {
      st_.LINITM[0] = st_.LASTMAC.view();
      st_.LINDLM[0] = '.';
      if (SECTDEF.ITIMST <= 1) hour_shift_ = c == '<' ? 1 : (c == '^' ? 2 : 3);
    }
  }
  UPRCAS(st_.LINITM.data(), 1);
  if (!begins(st_.LINITM[0], "TXT") && !begins(st_.LINITM[0], "LTX")) {
    UPRCAS(st_.LINITM.data(), static_cast<int>(MAX_ITEMS));
    UPRCS1(st_.LINDLM.data(), 49);
  }
  if (is_quit_item(st_.LINITM[0]) && (st_.LINDLM[0] == '.' || st_.LINDLM[0] == ':')) {
    // "S." asks for a macro whose name is a quit word: it would only end
    // the line, silently.
    const std::string name(st_.LINITM[0].trimmed());
    const std::string file = macro_file_shown(CMDFNAM(name));
    refuse_macro_call("ERROR - " + name + " IS A QUIT WORD, NO MACRO NAME: " + name + st_.LINDLM[0] + " NOT RUN",
                      "macro call " + name + st_.LINDLM[0] + " refused: " + name +
                          " is a quit word (QUIT, STOP, EXIT, END, Q, S, E and X end the program), so no macro of "
                          "that name can be called; rename " + file + " (to " + name + "1.CMD, say) and run " + name +
                          "1" + st_.LINDLM[0]);
    status_ = 10;  // as for a macro that cannot be opened
    return stop(End::Quiet);
  }
  if (is_quit_item(st_.LINITM[0])) return stop(End::Prompt);
  if (pass_ == 1 &&
      std::any_of(st_.LINITM.begin(), st_.LINITM.end(), [](const Item& it) { return it == Word("DUMP"); }))
    begin_grid_dump();
  return Next::Go;
}

// How often the line runs: once, a repeat count, or a macro's lines (the
// macro opened here); a line or macro animated as a whole ends here.
LineRun::Next LineRun::plan_repeats() {
  logline("KELDMARA: ELSE...");
  echo_cmds_out(st_.LINITM, st_.LINDLM);
  // A line that is one alias standing for a macro call runs the macro.
  if (st_.LINDLM[0] == ' ' && st_.LINITM[1].is_blank()) alias_macro_call(st_.LINITM[0], st_.LINDLM[0]);
  if (refused_alias_call_in_group(st_.LINITM, st_.LINDLM, "")) return stop(End::Prompt);
  {
    const Item& a = st_.LINITM[0];
    bool keep = a == Word("OPEN") || a == Word("AREA") || a == Word("XSCT") || a == Word("TSCT") || a == Word("BSMP") ||
                begins(a, "TXT") || begins(a, "LTX") || st_.LINDLM[0] == '.' || st_.LINDLM[0] == ':';
    if (!keep)
      CHSTRP(st_.LINITM.data(), st_.LINDLM.data(), st_.LINITM.data(), st_.LINDLM.data(),
             static_cast<int>(MAX_ITEMS));
  }
  nrep_ = 1;
  const bool macro_call = st_.LINDLM[0] == '.' || st_.LINDLM[0] == ':' || st_.LINITM[1] == Word("CMD");
  if (macro_call && st_.LINITM[0] == SCRATCH_MACRO) {
    // The scratch macro is written anew by every dialog and map button: its
    // call would redo only the last of them.  The history holds the
    // command lines it runs instead, each of which redoes its part.
    history_record(macro_command_lines(SCRATCH_MACRO, st_.LINDLM[0] == ':' ? ':' : '.'));
  } else {
    int hs = 0;
    LSTCMD(st_.LINITM, st_.LINDLM, nrep_, hs);
    if (hs != 0) return stop(End::Prompt);
  }
  if (macro_call) {
    bool prompt = true;
    if (!macro_open(st_.LINITM, st_.LINDLM, status_, prompt)) return stop(prompt ? End::Prompt : End::Quiet);
    st_.LASTMAC = st_.LINITM[0].view();
    if (hour_shift_ == 1) sv_.SETFHR('-');
    if (hour_shift_ == 3) sv_.SETFHR('+');
    IFHRCUR = GRIDHDR.FHR;
    nrep_ = MACRO_LINE_LIMIT;
    anim_ = mac_.anim_mode;
  }
  IWNDKND = 0;
  ICLMSEL = 0;
  for (const Item& it : st_.LINITM) {
    if (it == Word("ANIM")) anim_ = 1;
    else if (it == Word("WIND")) IWNDKND = 1;
    else if (it == Word("GEOS")) IWNDKND = 2;
    else if (it == Word("AGEO")) IWNDKND = 3;
  }
  if (anim_ >= 1 && anim_ <= 3) {
    sv_.ANIMATION(stack_, st_.LINITM, st_.LINDLM, nx_, ny_, mac_.flag, anim_, nrep_);
    anim_ = 0;
    return stop(End::Quiet);
  }
  return Next::Go;
}

// One repeat of the line (for a macro: its next line), over every member of
// an ensemble; Leave after a typed line, which runs once.
LineRun::Next LineRun::repeat_line(int r) {
  IDUMP = 0;
  ENSSTA.LENS5 = false;
  IOPTDQ = 1;
  if (mac_.flag) {
    MacroRead rd = macro_read(st_.LINITM, st_.LINDLM);
    if (rd == MacroRead::End) return stop(End::Prompt);
    if (rd == MacroRead::Skip) return Next::Go;
    // A line calling a macro by a path is refused, not cut into words.
    const std::string where =
        " (line " + std::to_string(mac_.line_no) + " of " + macro_file_shown(mac_.MACFIL.view()) + ")";
    // A refused call is a failed line: the lines after it run, and a
    // picture saved right after it is refused (it would not hold what the
    // call was to draw).
    if (refused_macro_path(mac_.MACLIN.view(), where) || refused_dot_line(mac_.MACLIN.view(), where) ||
        refused_macro_in_macro(st_.LINITM[0], st_.LINDLM[0], where) ||
        refused_macro_file_words(st_.LINITM, st_.LINDLM, where, true) ||
        refused_alias_call_in_macro(st_.LINITM, st_.LINDLM, where) ||
        refused_alias_call_in_group(st_.LINITM, st_.LINDLM, where)) {
      AUTORUN.LDSPFAIL = true;
      AUTORUN.LPICFAIL = true;
      return Next::Go;
    }
  }
  if (begins(st_.LINITM[0], "CLR")) LCLRMAC = true;
  if (mask_split(line_, masks_, st_.LINITM, st_.LINDLM) == 1) return Next::Restart;
  if (mac_.flag) {
    int rest = 0;
    if (animate_macro_line(stack_, nx_, ny_, masks_, mask_, status_, rest)) {
      masks_ = MaskTexts{};
      return Next::Go;
    }
    if (rest > 0) anim_ = rest;
  }
  if (st_.LINITM[0] == Word("ANMA")) anim_ = 2;
  if (st_.LINITM[0] == Word("ANFA")) anim_ = 3;
  if (anim_ > 0) {
    if (!masks_.texts.empty()) run_masks(masks_, mask_, mac_.flag, status_);
    frame_back();
    sv_.ANIMATION(stack_, st_.LINITM, st_.LINDLM, nx_, ny_, mac_.flag, anim_, nrep_);
    anim_ = 0;
    return stop(End::Quiet);
  }
  ensemble_begin(st_.LINITM, ens_, nx_, ny_, remembered_file_);
  bool pause_after = true;
  for (int k = 1; k <= ENSSTA.NENS; ++k) {
    const Next n = member_line(k, pause_after);
    if (n == Next::End) return n;
    if (n == Next::Leave) break;
  }
  masks_ = MaskTexts{};  // the next line has its own
  if (mac_.flag && pause_after && r != nrep_ && mac_.loop != 1)
    if (!macro_pause(status_)) return stop(End::Prompt);
  return mac_.flag ? Next::Go : Next::Leave;
}

// The line on ensemble member k (the current file when there is no
// ensemble); Leave when the line is done before the last member.
LineRun::Next LineRun::member_line(int k, bool& pause_after) {
  if (ENSSTA.IENSOP > 0 && FILINF.NUMFIL != k) open_member(stack_, nx_, ny_, k, remembered_file_, status_);
  if (k == ENSSTA.NENS) ENSSTA.LENSLAST = true;
  const Item& a = st_.LINITM[0];
  if (a == Word("PRNT")) {
    sv_.PRINTSCREEN();
    return stop(End::Quiet);
  }
  if (a == Word("STOP") && (st_.LINITM[1] == Word("COMM") || st_.LINITM[2] == Word("MAND"))) return stop(End::Prompt);
  MacroCtl ctl = macro_control(st_.LINITM);
  if (ctl == MacroCtl::EndMacro) return stop(End::Prompt);
  if (ctl == MacroCtl::NoRunNoPause) {
    pause_after = false;
    return Next::Leave;
  }
  if (ctl == MacroCtl::NoRunPause) return Next::Leave;
  if (!masks_.texts.empty()) {
    // Each member's mask terms run on that member's file; a member
    // before the last only adds its terms to the sums (status 11).
    run_masks(masks_, mask_, mac_.flag, status_);
    if (mask_refused_in_batch(line_)) return stop(End::Prompt);
    const bool collecting = ENSSTA.LENSM && !ENSSTA.LENSLAST;
    if (status_ != 0 && masks_.typed && !collecting) sv_.TWAIT(-1);
    status_ = 0;
  }
  write_commands();
  if (repeat_time_word(st_.LINITM)) return Next::Leave;
  return dispatch_line();
}

// The line's commands kept and logged, the line rebuilt from its items, and
// the working grid's size taken from the file.
void LineRun::write_commands() {
  scan_ensemble_words(st_.LINITM);
  int len = 0;
  CMDSAV = COMPRESSSTRING(st_.LINITM, st_.LINDLM, len);
  logline("KELDMARA32: WRITE THE COMMANDS...");
  logline("");
  logline(CMDSAV.trimmed());
  logline("");
  CFILESTRING = std::string(rtrim(line_));
  line_ = pad(slot_form(st_.LINITM, st_.LINDLM), LEN_CMDLINE);
  CMDARG = line_;
  nx_ = GRIDHDR.NX;
  ny_ = GRIDHDR.NY;
  // Until a member has been added the sums take the size of the member
  // file's grid (the file current before the command may have another).
  if (ENSSTA.IENSOP > 0 && ENSSTA.NENSOK == 0) {
    const std::size_t np = static_cast<std::size_t>(std::max(nx_, 1)) * std::max(ny_, 1);
    for (auto& g : ens_.g) g.assign(np, 0.0f);
  }
}

// Text and help pages go to the executor whole; every other line runs group
// by group.
LineRun::Next LineRun::dispatch_line() {
  Item& i1 = st_.LINITM[0];
  if (i1 == Word("TUTR")) i1 = "TEXT";
  if (i1 == Word("HLP=") || i1 == Word("HLPC") || i1 == "????" || i1.view() == Item("   ?").view()) i1 = "HELP";
  if (begins(i1, "TXT") || i1 == Word("TEXT") || i1 == Word("HELP") || i1 == Word("HLPX")) {
    status_ = mac_.flag;
    ItemArr gi = st_.LINITM;
    DlmArr gd = st_.LINDLM;
    sv_.DOIT(std::span<Item>(gi), std::span<char>(gd), static_cast<int>(MAX_ITEMS),
             std::span<const Item>(st_.LINITM), std::span<const char>(st_.LINDLM), stack_, nx_, ny_,
             ens_.acc(), std::span<std::int32_t>(mask_), status_);
    return Next::Go;
  }
  const End e = run_groups(stack_, nx_, ny_, mac_.flag, ens_, mask_, status_);
  if (e != End::Done) return stop(e);
  if (mac_.flag && AUTORUN.LJOBSTOP) {
    logline("MACRO ENDED: THE LINES AFTER A REFUSED SET-UP WOULD DRAW IN ANOTHER MODE");
    return stop(End::Prompt);
  }
  return Next::Go;
}

// Every repeat ran: a macro that read its last allowed line with more after
// it fails the job; the file current before an ensemble comes back.
End LineRun::finish_line() {
  if (mac_.flag && macro_past_limit()) status_ = 3;
  logline("KELDMARA32: END OF REGULAR PROCESSING LOOP");
  if (ENSSTA.IENSOP > 0 && FILINF.NUMFIL != remembered_file_)
    open_member(stack_, nx_, ny_, remembered_file_, remembered_file_, status_);
  return End::Prompt;
}

}  // namespace

void KELDMARA32(GridStack& stack, int& nx, int& ny, std::string& line, int& status) {
  if (g_trace) logline("KELDMARA32 STARTING " + std::to_string(nx) + " " + std::to_string(ny));
  auto& sv = interp_services();
  auto& st = interp_state();
  auto& mac = macro_state();
  line = pad(tabs_as_blanks(std::move(line)), LEN_CMDLINE);
  CMODE = "CMND";
  // A refused set-up ends the macro it was in, not the lines typed after it.
  AUTORUN.LJOBSTOP = false;
  MSKSTAT.I1 = MSKSTAT.I2 = 0;
  WNDFLT[0] = 0.0f;
  WNDFLT[1] = 360.0f;
  WNDFLT[2] = 0.0f;
  WNDFLT[3] = 99999.0f;
  // The ensemble statistic belongs to the line that asked for it: every way
  // out of this call leaves none in progress for whatever runs next.
  struct EnsembleLineScope {
    ~EnsembleLineScope() {
      ENSSTA.IENSOP = 0;
      ENSSTA.LENSM = false;
      ENSSTA.LENSLAST = true;
    }
  } const ensemble_scope;
  const End end = LineRun(stack, nx, ny, line, status).run();

  if (end == End::Prompt) {
    mac.close();
    sv.BLQDXLN(0);
    line = pad("INPUT 4 CHARACTER COMMANDS AND DELIMITERS OR EXIT ", LEN_CMDLINE);
    // Nobody types in automatic mode: the prompt would only end up in the
    // job's pictures, over the text lines of the next display.
    if (!LAUTOMODE) sv.WTPROMPT(line);
  }
  mac.close();  // every way out closes a macro that is still open
  line.assign(LEN_CMDLINE, ' ');
  sv.WINSAVELOAD(1);
  sv.WTSPECLN();
  if (LOVRLY.LOVRLY) {
    LOVRLY.LOVRLY = false;
    st.LINDLM[0] = ' ';
  }
  IOPTDQ = 1;
  if (g_trace) logline("keldmara32 end ");
}

}  // namespace zv
