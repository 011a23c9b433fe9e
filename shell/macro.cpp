#include "shell/macro.h"

#include <algorithm>
#include <cstdio>

#include "common/cmdstate.h"
#include "common/hooks_plot.h"
#include "common/datafile.h"
#include "common/paths.h"
#include "common/runlog.h"
#include "common/runsta.h"
#include "common/textutil.h"
#include "common/words.h"
#include "shell/cstmgrid.h"
#include "shell/history.h"
#include "shell/interp.h"
#include "shell/interp_services.h"
#include "shell/tokenise.h"

namespace zv {

MacroState& macro_state() {
  static MacroState m;
  return m;
}

// MACFIL, MACLIN and anim_mode keep their values, so a macro can still be named after it ended. A
// second call finds no file and just clears the counters again.
void MacroState::close() {
  if (file) file->close();
  file.reset();
  flag = 0;
  loop = 0;
  line_no = 0;
}

// The folder and extension take 11 of the 25 characters, which leaves 14 for the name; a longer
// one loses the end of its extension.
std::string CMDFNAM(std::string_view name) {
  std::string f = "MACROS\\" + std::string(trim(name)) + ".CMD";
  if (f.size() > 25) f.resize(25);
  return f;
}

std::string macro_file_shown(std::string_view file) {
  std::string t(trim(file));
  std::replace(t.begin(), t.end(), '\\', '/');
  return t;
}

namespace {

bool starts_hash(const Item& it) { return it.view()[0] == '#'; }

// (a line with more than blanks past the 555th character is remembered as
// cut, and the job fails when it runs)
std::string cut555(std::string s) {
  // line_of_length has to see the whole text: after the resize the excess would be gone and the
  // cut could not be noticed.
  s = tabs_as_blanks(std::move(s));
  line_of_length(s);
  if (s.size() > LEN_CMDLINE) s.resize(LEN_CMDLINE);
  return s;
}

// Accepts a bare file name only, since CMDFNAM puts the name behind the macro folder: "..\X",
// "A/B" and "C:X" would point elsewhere.
bool macro_name_ok(std::string_view name) {
  std::string_view n = trim(name);
  if (n.empty()) return false;
  return n.find('/') == std::string_view::npos && n.find('\\') == std::string_view::npos &&
         n.find("..") == std::string_view::npos && n.find(':') == std::string_view::npos;
}

struct MissingMacros {
  int count = 0;
  std::string last;
};
MissingMacros& missing_macros() {
  static MissingMacros m;
  return m;
}

// Whether a line that is neither blank nor a comment follows in the file.
bool command_line_ahead(TextFile& f) {
  // Reads forward and does not go back: on true the found line is already consumed, so a caller
  // that still needs it must rewind.
  std::string line;
  while (f.read_line(line)) {
    const std::string_view t = trim(line);
    if (!t.empty() && t[0] != '#') return true;
  }
  return false;
}

// A macro with nothing to run did not do what its call asked.
void no_command_line(const std::string& file) {
  const std::string fname = macro_file_shown(file);
  auto& sv = interp_services();
  const std::string msg = "ERROR - NO COMMAND LINE IN " + fname;
  sv.BLQDXLN(0);
  sv.WTQDXLN(0, msg);
  logline(msg);
  record_failure("macro " + fname + " holds no command line (empty, or only EMAC, blank and comment lines)");
}

// A custom-grid line after the first command line of a macro.
void refuse_late_grid_line(const MacroState& m) {
  const std::string where = "line " + std::to_string(m.line_no) + " of " + macro_file_shown(m.MACFIL.view());
  const std::string msg = "CSTMGRID REFUSED - ONLY BEFORE THE FIRST COMMAND LINE OF A MACRO (" + where + ")";
  logline(msg);
  interp_services().WTQDXLN(1, msg);
  record_failure("custom grid line (" + where + ") refused: a custom grid is set only before a macro's first command line");
}

}  // namespace

int macro_missing_count() { return missing_macros().count; }
const std::string& macro_missing_name() { return missing_macros().last; }

// On true the file is open at its first line, with flag 1 and status 0. Every false return has
// closed the macro again; status stays 10 when the file could not be opened and is 0 when the
// first-line pass ended the call.
bool macro_open(const ItemArr& items, const DlmArr& dlm, int& status, bool& prompt) {
  auto& m = macro_state();
  auto& sv = interp_services();
  // A blank delimiter counts as ".", the calling form for which macro_line_form adds no "&".
  m.MACDLM = dlm[0] == ' ' ? '.' : dlm[0];
  m.flag = 1;
  m.loop = 0;
  m.anim_mode = 0;
  std::string fname = CMDFNAM(items[0].view());
  m.MACFIL = fname;
  logline(" OPENING COMMAND FILE " + fname);
  status = 10;
  auto f = std::make_unique<TextFile>();
  // The name test comes first, so a refused name never reaches the disk; it is then reported and
  // counted just like a missing file.
  bool opened = macro_name_ok(items[0].view()) && file_exists(resolve(fname)) &&
                f->open(resolve(fname), OpenStatus::Old) == 0;
  if (!opened) {
    logline("***** NO COMMAND MACRO FILE TO OPEN!!!");
    ++missing_macros().count;
    missing_macros().last = macro_file_shown(fname);
    std::string msg = "ERROR - UNABLE TO FIND " + macro_file_shown(fname);
    sv.BLQDXLN(0);
    sv.WTQDXLN(0, std::string(80, ' '));
    sv.WTQDXLN(0, msg);
    logline(msg);
    m.close();
    prompt = false;
    return false;
  }
  m.file = std::move(f);
  status = 0;
  // First-line pass: custom-grid lines before the first command line set
  // the grid.  EMAC, which opens nearly every macro, counts as no line here
  // (blank lines after it neither); it stays the macro's first line for
  // the words that look at that line.
  std::string line;
  bool grid_lines = false;  // custom-grid lines applied
  bool emac = false;        // the first line was EMAC
  ItemArr emac_items{};
  DlmArr emac_dlm{};
  int pass_lines = 0;
  while (true) {
    m.MACLIN.blank();
    m.MACCPY.blank();
    if (!m.file->read_line(line)) {
      m.close();
      prompt = true;
      // A macro made up of custom-grid lines has done its work by the end of the file, so it is no
      // failure. One with just EMAC, blanks and comments is.
      if (!grid_lines) no_command_line(fname);
      return false;
    }
    ++pass_lines;
    line = cut555(line);
    m.MACLIN = line;
    m.MACCPY = line;
    if (line.find("CSTMGRID") != std::string::npos) {
      int st = 0;
      // When CSTMGRID answers false the whole call ends here, before any command line has run.
      if (!CSTMGRID(line, true, st)) {
        m.close();
        prompt = false;
        return false;
      }
      grid_lines = true;
      continue;
    }
    CONVSTRG2CMD(line, m.first_items, m.first_dlm);
    if (starts_hash(m.first_items[0])) continue;
    // The items are not upper-cased yet, hence upper() for the comparison. The first EMAC line is
    // kept aside because later lines overwrite first_items.
    if (upper(m.first_items[0].trimmed()) == Word("EMAC")) {
      if (!emac) {
        emac_items = m.first_items;
        emac_dlm = m.first_dlm;
      }
      emac = true;
      continue;
    }
    // Without EMAC a blank line ends the pass and counts as the first line.
    if (emac && m.MACLIN.is_blank()) continue;
    break;
  }
  if (emac) {
    m.first_items = emac_items;
    m.first_dlm = emac_dlm;
    m.MACLIN = "EMAC";
  }
  // This applies when the pass stopped at a blank line. The search moves the read position, which
  // the rewind below puts right. The macro is still opened, and its lines are then skipped one by
  // one.
  if (!grid_lines && m.MACLIN.is_blank() && !command_line_ahead(*m.file)) no_command_line(fname);
  m.grid_pass_lines = pass_lines - 1;  // the line that ended the pass is a command
  m.file->rewind();
  m.line_no = 0;
  UPRCAS(m.first_items.data(), 1);
  const Item& f1 = m.first_items[0];
  if (f1.view().substr(0, 3) == WordStart("CLR")) LCLRMAC = true;
  if (f1 == Word("ANIM")) m.anim_mode = 1;
  else if (f1 == Word("ANMA")) m.anim_mode = 2;
  else if (f1 == Word("ANFA")) m.anim_mode = 3;
  return true;
}

// The search for a further command line consumes what it reads and the macro stays open, so this
// belongs after the last macro_read of a run.
bool macro_past_limit() {
  auto& m = macro_state();
  if (!m.flag || !m.file || !command_line_ahead(*m.file)) return false;
  auto& sv = interp_services();
  const std::string msg = "MACRO LONGER THAN " + std::to_string(MACRO_LINE_LIMIT) + " LINES";
  const std::string fname = macro_file_shown(m.MACFIL.view());
  sv.BLQDXLN(0);
  sv.WTQDXLN(0, msg + ": " + fname);
  logline(msg + ": " + fname);
  record_failure("macro " + fname + ": " + msg + " (the command lines after line " +
                 std::to_string(MACRO_LINE_LIMIT) + " were not run)");
  return true;
}

// Works from MACLIN alone and reads nothing, which is why it can be called again after MACLIN was
// shortened. Skip leaves the macro open for its next line; End has already closed it. The items
// are in their final form only when the answer is Run.
MacroRead macro_prepare(ItemArr& items, DlmArr& dlm) {
  auto& m = macro_state();
  CMDARG = m.MACLIN.view();
  CONVSTRG2CMD(m.MACLIN.view(), items, dlm);
  logline(slot_form(items, dlm));
  // Comments and blank lines leave before note_line_cut, so a comment of more than 50 words cannot
  // fail the job.
  if (starts_hash(items[0]) || m.MACLIN.is_blank()) return MacroRead::Skip;
  note_line_cut(m.MACLIN.view());
  if (const std::string why = leading_mark_reason(m.MACLIN.view()); !why.empty()) {
    refuse_marked_line(m.MACLIN.view(), why);
    return MacroRead::Skip;
  }
  // A picture name refused is said, and the macro's other lines run, as
  // after any picture SAVS could not save.
  if (const std::string why = picture_name_reason(last_picture_names()); !why.empty()) {
    refuse_marked_line(m.MACLIN.view(), why);
    return MacroRead::Skip;
  }
  // A line that would lose a word ends the macro, as a failed line does:
  // the lines after it would draw on without what was asked.
  if (const std::string why = line_form_reason(m.MACLIN.view()); !why.empty()) {
    refuse_marked_line(m.MACLIN.view(), why);
    logline("MACRO ENDED BY A REFUSED LINE");
    m.close();
    return MacroRead::End;
  }
  UPRCAS(items.data(), 1);
  if (items[0] == Word("CSTMGRID")) {
    // Set by the pass that opened the macro; after a command line the grid
    // of the lines before it would change under the lines after it.
    if (m.line_no > m.grid_pass_lines) refuse_late_grid_line(m);
    return MacroRead::Skip;
  }
  // The OPEN line itself is not run; it just ends the macro.
  if (items[0] == Word("OPEN")) {
    logline("MACRO ENDED BY OPEN LINE");
    m.close();
    return MacroRead::End;
  }
  macro_line_form(items, dlm, m.MACDLM);
  return MacroRead::Run;
}

// Works in place on both arrays. The order of the tests matters: each early return leaves the line
// without the later steps, including the closing "&".
void macro_line_form(ItemArr& items, DlmArr& dlm, char call_dlm) {
  UPRCAS(items.data(), 1);
  std::string_view i1 = items[0].view();
  // Text lines keep the case of their words; only the first item has been upper-cased by now.
  if (i1.substr(0, 3) == WordStart("TXT") || i1.substr(0, 3) == WordStart("LTX")) return;
  UPRCAS(items.data(), static_cast<int>(MAX_ITEMS));
  UPRCS1(dlm.data(), 49);
  // Lines starting with one of these words are upper-cased but not normalised, and get no "&".
  for (Word w : std::initializer_list<Word>{"AREA", "BSMP", "XSCT", "TSCT", "XSCI", "TSCI", "XSCH", "TSCH"})
    if (items[0] == w) return;
  CHSTRP(items.data(), dlm.data(), items.data(), dlm.data(), static_cast<int>(MAX_ITEMS));
  // Marks the last filled item as the end of a group. With items 0 to 2 filled, the scan down from
  // 48 stops at k = 2 and sets dlm[2] to "&". An empty line gets no mark.
  if (!(items[0] == Word("LOOP")) && call_dlm != '.' && call_dlm != ' ') {
    if (!items[49].is_blank()) {
      dlm[49] = '&';
    } else {
      for (int k = 48; k >= 0; --k)
        if (!items[static_cast<std::size_t>(k)].is_blank()) {
          dlm[static_cast<std::size_t>(k)] = '&';
          break;
        }
    }
  }
}

std::vector<std::pair<ItemArr, DlmArr>> macro_command_lines(std::string_view name, char call_dlm) {
  std::vector<std::pair<ItemArr, DlmArr>> out;
  const std::string fname = CMDFNAM(name);
  if (!macro_name_ok(name) || !file_exists(resolve(fname))) return out;
  TextFile f;
  if (f.open(resolve(fname), OpenStatus::Old) != 0) return out;
  // An animation word on the macro's first command line animates the lines
  // after it: each of them is given that word, as a typed line animates.
  Item anim;
  // Cleared by the first line that is no comment, blank or grid line. EMAC clears it too, so an
  // ANIM line after EMAC is treated as an ordinary line, in step with macro_open, which keeps EMAC
  // as the first line.
  bool first = true;
  std::string line;
  for (int n = 0; n < MACRO_LINE_LIMIT && f.read_line(line); ++n) {
    line = cut555(line);
    if (line.find("CSTMGRID") != std::string::npos) continue;
    std::pair<ItemArr, DlmArr> ml{};
    auto& [items, dlm] = ml;
    CONVSTRG2CMD(line, items, dlm);
    if (starts_hash(items[0]) || trim(line).empty()) continue;
    UPRCAS(items.data(), 1);
    const Item& a = items[0];
    if (a == Word("OPEN") || (a == Word("STOP") && (items[1] == Word("COMM") || items[2] == Word("MAND")))) break;
    const bool anim_word = a == Word("ANIM") || a == Word("ANMA") || a == Word("ANFA");
    // The word must stand alone. With more items behind it, the line is itself a command and is
    // listed as such.
    if (first && anim_word && items[1].is_blank()) {
      anim = a;
      first = false;
      continue;
    }
    first = false;
    if (a == Word("LOOP") || a == Word("ENDL") || a == Word("EMAC") || (a == Word("STOP") && items[1] == Word("LOOP")))
      continue;
    // Moves the items up one place, from the end so that none is overwritten before it is copied.
    // After a first line ANIM, the items HGHT, 500 become ANIM, HGHT, 500. A line that already
    // starts with the word is left as it is.
    if (!anim.is_blank() && !(a == anim)) {
      for (std::size_t k = MAX_ITEMS - 1; k > 0; --k) {
        items[k] = items[k - 1];
        dlm[k] = dlm[k - 1];
      }
      items[0] = anim;
      dlm[0] = ' ';
    }
    // Done after the insertion, so that the "&" lands behind the last item in its new place.
    macro_line_form(items, dlm, call_dlm);
    out.push_back(ml);
  }
  f.close();
  return out;
}

MacroRead macro_read(ItemArr& items, DlmArr& dlm) {
  auto& m = macro_state();
  m.MACLIN.blank();
  std::string line;
  if (!m.file || !m.file->read_line(line)) {
    m.close();
    return MacroRead::End;
  }
  // Counts blank and comment lines as well, so messages give the line's number in the file and the
  // comparison with grid_pass_lines holds.
  ++m.line_no;
  m.MACLIN = cut555(line);
  return macro_prepare(items, dlm);
}

// Expects items already upper-cased by macro_prepare. Besides its answer it sets m.loop, which
// stays in force for the following lines until ENDL, STOP LOOP or close() clears it.
MacroCtl macro_control(const ItemArr& items) {
  auto& m = macro_state();
  const Item& a = items[0];
  if (a == Word("STOP") && (items[1] == Word("COMM") || items[2] == Word("MAND"))) return MacroCtl::EndMacro;
  if (a == Word("LOOP")) {
    m.loop = 1;
    return MacroCtl::NoRunNoPause;
  }
  if (a == Word("ENDL")) m.loop = 0;
  if (a == Word("EMAC")) {
    m.loop = 1;
    return MacroCtl::NoRunNoPause;
  }
  // With a third item the line falls through to Run, but the loop flag is cleared all the same.
  // ENDL below does likewise with a second item.
  if (a == Word("STOP") && items[1] == Word("LOOP")) {
    m.loop = 0;
    if (items[2].is_blank()) return MacroCtl::NoRunPause;
  }
  if (a == Word("ENDL") && items[1].is_blank())
    return automatic_mode() ? MacroCtl::NoRunNoPause : MacroCtl::NoRunPause;
  return MacroCtl::Run;
}

// k picks the matching entry in words, names and REPTIM, so the three must keep the same order. A
// true answer means the line was handled, even if the value was left unchanged.
bool repeat_time_word(const ItemArr& items) {
  static const char* words[3] = {"BEGT", "ENDT", "DELT"};
  static const char* names[3] = {"(BEGIN)", "(END)", "(DELTA)"};
  int k = -1;
  for (int i = 0; i < 3; ++i)
    if (items[0] == words[i]) k = i;
  if (k < 0) return false;
  auto& sv = interp_services();
  std::string value(items[1].view());
  if (items[1].is_blank()) {
    sv.WTQDXMSG(std::string("Input repeat time parameter ") + names[k] +
                    "                       or [Q] to quit->",
                0);
    std::string typed;
    int st = 0;
    GETCOMMAND(typed, st);
    // Padded to ten characters, so that the four-column read below treats a typed answer like an
    // item.
    value = pad(typed, 10);
  }
  std::string v = upper(trim(value));
  // A blank answer, or one starting with Q, keeps the old value.
  if (!v.empty() && v[0] != 'Q') {
    // "1 2" gives 12 and "12345" gives 1234, as just four columns are read. "12X" leaves strtol
    // stopped at the X, so the old value stays. The range -999 to 9999 is what four columns can
    // hold, and it fits the 16-bit REPTIM.
    std::string digits;  // 4 columns, blanks ignored
    for (char c : std::string_view(value).substr(0, 4))
      if (c != ' ') digits.push_back(c);
    char* end = nullptr;
    long n = digits.empty() ? 0 : std::strtol(digits.c_str(), &end, 10);
    if (!digits.empty() && end != nullptr && *end == '\0' && n >= -999 && n <= 9999)
      REPTIM[k] = static_cast<std::int16_t>(n);
  }
  char buf[64];
  std::snprintf(buf, sizeof buf, "%3d%3d%3d", REPTIM[0], REPTIM[1], REPTIM[2]);
  sv.WTQDXMSG(std::string("Repeat times (begin, end, delta):") + buf, 0);
  return true;
}

// True means go on with the next line. Reading ahead first ends the macro straight after its last
// line, with no prompt for a line that does not exist.
bool macro_pause(int& status) {
  auto& m = macro_state();
  auto& sv = interp_services();
  std::string look;
  if (!m.file || !m.file->read_line(look)) {
    m.close();
    return false;
  }
  // Gives the line just looked at back to macro_read.
  m.file->backspace();
  // After a failed line, waits three seconds without a countdown, then clears the status so that
  // the failure is not carried into the next line.
  if (status != 0) {
    sv.TWAIT(-3);
    status = 0;
  }
  if (automatic_mode()) {
    // Nothing waits, so no prompt is drawn (it would end up in saved pictures).
    logline("MACRO PAUSE: AUTOMATIC MODE - CONTINUING");
    return true;
  }
  sv.WTQDXLN(0, std::string(80, ' '));
  sv.WTQDXLN(0, "PRESS [Enter] OR CLICK [GO] TO CONTINUE -OR- CLICK [STOP] TO STOP SEQUENCE");
  ShellEvent ev;
  // Events of types 6 and 7, such as mouse moves, are no answer and are passed over.
  do {
    if (!sv.wait_event(ev)) {
      logline("MACRO PAUSE: NO EVENTS TO COME - CONTINUING");
      return true;
    }
  } while (ev.type == 6 || ev.type == 7);
  // Any event that is not a dialog event continues, and so does GO (dialog 101, control 1). Other
  // dialog events, such as STOP with control 2, close the macro.
  if (ev.type != 3 || (ev.dialog == 101 && ev.control == 1)) return true;
  m.close();
  return false;
}

}  // namespace zv
