/*
 * Records the drawing as pages on one shared unit and draws such a page again. While PGSTA.IPGSTA
 * is 1, pen moves and label lines reaching the hooks are appended to the open page file; DRWPAG
 * starts that state, DRWSTP ends it and DRWREW goes back to the first record. SEEPAG reads a page
 * record by record and sends it to the plot surface and the label store, with recording held off
 * meanwhile. SETPOPT switches the print option and with it the working pages. The page routines
 * are reached from elsewhere through the hooks set in install_page_services, which must therefore
 * run first.
 */
#include "shell/pages.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>
#include <vector>

#include "common/coltab.h"
#include "common/datafile.h"
#include "common/endian.h"
#include "common/hooks_exec.h"
#include "common/hooks_plot.h"
#include "common/hooks_product.h"
#include "common/lblsta.h"
#include "common/paths.h"
#include "common/recfile.h"
#include "common/runlog.h"
#include "common/runsta.h"
#include "display/colorbar.h"
#include "display/labels.h"
#include "display/lblfile.h"
#include "display/textline.h"
#include "executor/pages.h"
#include "kit/kit.h"
#include "plot/plot.h"
#include "plot/plotdev.h"
#include "shell/history.h"
#include "shell/messages.h"
#include "shell/winsvc.h"

namespace zv {

namespace {

// A pen record holds x and y as 4-byte floats at 0 and 4, then colour and pen code as 2-byte
// integers at 8 and 10; the size also tells SEEPAG whether a record is damaged.
constexpr std::size_t PEN_RECORD = 16;
// Two bytes of length plus LABEL_TEXT characters: 2 + 132 = 134.
constexpr std::size_t LABEL_RECORD = 134;
constexpr std::size_t LABEL_TEXT = 132;

// The page file on unit 85 and its path as the program names it
// ("PRTFIL\NAME.SVG").
struct PageFile {
  std::string logical;
};
PageFile& page_file() {
  static PageFile p;
  return p;
}

// Null when no page file is attached, so callers test the result before use.
RecordFile* unit85() { return UnitTable::instance().get_as<RecordFile>(PAGE_UNIT); }

void trace(std::string_view s) {
  if (g_trace) logline(s);
}

// A failure the user must see: the text line and the run log.
void report(std::string_view text) {
  logline(text);
  WTQDXLN(1, text);
}

// Pen moves made while no page is being recorded are dropped without a message.
void write_pen_record(const PageRecord& r) {
  RecordFile* f = unit85();
  if (!f || PGSTA.IPGSTA != 1) return;
  if (f->write(r.data(), r.size()) != IO_OK) {
    // A full disk would fail on every pen move, so the failure is logged once per run of the
    // program.
    static bool told = false;
    if (!told) logline("PAGE FILE WRITE FAILED: " + page_file().logical);
    told = true;
  }
}

// The label marker: a pen record with pen code 10 carrying the number of
// label lines and the row word.
void write_label_start(int nlines, int row) {
  if (PGSTA.IPGSTA != 1) return;
  PLOT(static_cast<float>(nlines), static_cast<float>(row), 10);
}

// The record is blank-filled first, so short text ends in spaces; text beyond 132 characters is
// cut, while the length word keeps len as given.
void write_label_line(int len, std::string_view text) {
  RecordFile* f = unit85();
  if (!f || PGSTA.IPGSTA != 1) return;
  std::vector<unsigned char> r(LABEL_RECORD, ' ');
  le::put_i16(r.data(), static_cast<std::int16_t>(len));
  const std::size_t n = std::min(text.size(), LABEL_TEXT);
  std::copy_n(text.data(), n, r.begin() + 2);
  f->write(r);
}

// One label text record read back (the label restore of a replay).
bool read_label_line(int& len, std::string& text) {
  // On end of file, a read error or a record of the wrong size the answer is false, and len and
  // text keep their old values.
  RecordFile* f = unit85();
  if (!f) return false;
  std::vector<unsigned char> r;
  if (f->read(r) != IO_OK) return false;
  if (r.size() != LABEL_RECORD) {
    logline("SEEPAG: DAMAGED LABEL RECORD IN " + page_file().logical);
    return false;
  }
  len = le::get_i16(r.data());
  text.assign(reinterpret_cast<const char*>(r.data() + 2), LABEL_TEXT);
  return true;
}

bool blank_text(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c == ' '; });
}

// The cast to unsigned char is needed because toupper is undefined for negative char values.
std::string upper_text(std::string_view s) {
  std::string u(s);
  for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return u;
}

// Makes the PRTFIL folder when it is missing.
bool page_folder() {
  const std::string dir = resolve("PRTFIL");
  return kit::os::dir_exists(dir) || kit::os::make_dir(dir);
}

}  // namespace

bool page_name_ok(std::string_view name) { return picture_name_fault(name).empty(); }

// Builds the page path and attaches the opened file to the unit. Status 'O' asks for an existing
// file; any other status makes the folder if needed and may create the file. Each failure gives
// error 20 and leaves the unit as it was, but path is set even then so that callers can report it.
void NAM2FIL(std::string_view name, int unit, char status, std::string& path, int& error) {
  const std::string_view t = trim(name);
  path = "PRTFIL\\" + std::string(t) + ".SVG";
  // A four-character name fits exactly: 7 for the folder and backslash, 4 for the name, 4 for the
  // extension.
  if (path.size() > 15) path.resize(15);
  error = 0;
  if (!page_name_ok(name)) {
    error = 20;
    return;
  }
  if (status != 'O' && !page_folder()) {
    error = 20;
    return;
  }
  auto f = std::make_unique<RecordFile>();
  if (f->open(resolve(path), status == 'O' ? OpenStatus::Old : OpenStatus::Unknown) != IO_OK) {
    error = 20;
    return;
  }
  UnitTable::instance().attach(unit, std::move(f));
}

// Takes what stands between the first backslash and the extension: "PRTFIL\PG01.SVG" gives "PG01".
// A path without either mark, or with nothing between them, gives four blanks.
std::string FIL2NAM(std::string_view path) {
  const std::size_t b = path.find('\\');
  const std::size_t e = path.find(".SVG");
  if (b == std::string_view::npos || e == std::string_view::npos || e <= b + 1) return "    ";
  return std::string(path.substr(b + 1, e - b - 1));
}

// Starts recording under the first four characters of name. Asking again for the page already open
// leaves the file and its position alone, so recording simply goes on; any other name closes the
// old page first.
void DRWPAG(std::string_view name) {
  trace("drwpag start " + std::string(name));
  const std::string nm(rtrim(name.substr(0, std::min<std::size_t>(4, name.size()))));
  RecordFile* open = unit85();
  const bool same = PGSTA.IPGSTA != 0 && open && nm == CPAGNAM;
  if (!same) {
    UnitTable::instance().close(PAGE_UNIT);
    PGSTA.IPGSTA = 0;
    // Set before the name is checked or the file opened. After a failure IPGSTA is still 0, so the
    // same name is tried afresh next time.
    CPAGNAM = nm;
    if (!page_name_ok(nm)) {
      // The pages that follow would be recorded nowhere: the command fails.
      const std::string why = "INVALID PAGE NAME: " + nm + " - " + upper(picture_name_fault(nm));
      report(why);
      fail_command(why + " (WRITE A NAME OF LETTERS, DIGITS, \"_\" AND \"-\", AS SAVE PG01)");
    } else {
      std::string path;
      int err = 0;
      NAM2FIL(nm, PAGE_UNIT, 'U', path, err);
      page_file().logical = path;
      if (err != 0) report("UNABLE TO OPEN PAGE FILE " + path);
      else PGSTA.IPGSTA = 1;
    }
  }
  REWLBL();
  trace("drwpag end");
}

// Ends recording and closes the page; without a page being recorded only the labels are rewound.
void DRWSTP() {
  trace("drwstp start");
  if (PGSTA.IPGSTA == 1) {
    PGSTA.IPGSTA = 0;
    UnitTable::instance().close(PAGE_UNIT);
  }
  REWLBL();
  trace("drwstp end");
}

// Keeps the page open and recording, but the next record goes to the start of the file.
void DRWREW() {
  trace("drwrew start");
  if (PGSTA.IPGSTA == 1) {
    PRTSET.IPAGCNT = 0;
    if (RecordFile* f = unit85()) f->rewind();
  }
  REWLBL();
  trace("drwrew end");
}

// A named routine of the program; only tests/executor/test_pages.cpp calls it.
void ERSCRN() {
  trace("erscrn start");
  const char opt = PRTSET.CPRTOPT[0];
  if (opt == PRTSET.CPRTLTR[1][0] || opt == PRTSET.CPRTLTR[4][0]) DRWREW();
  else DRWSTP();
  RSETLBL();
  trace("erscrn end");
}

// Finds the next free name from "!AAB" up to "!ZZY", counting on from the last one listed. The
// answer is padded to 8 characters; on failure it is 8 blanks with error 1.
void AUTONAM(std::string& name, int& error) {
  trace("autonam start");
  error = 0;
  name = "        ";
  // The dummy page occupies "!AAA", which is therefore not handed out.
  const std::string dummy = resolve("PRTFIL\\!AAA.SVG");
  if (!kit::os::file_exists(dummy)) {
    TextFile f;
    if (!page_folder() || f.open(dummy, OpenStatus::Unknown) != 0 || f.write_line(" DUMMY SVG FILE ") != 0) {
      RDERR("AUTONAM", "PRTFIL\\!AAA.SVG", 1);
      error = 1;
      return;
    }
  }
  // The last automatic name of the sorted listing.
  std::string cand = "!AAA";
  for (const std::string& n : kit::os::list_dir(resolve("PRTFIL"), "!???.SVG")) {
    if (n.size() < 4 || n[0] != '!') continue;
    if (n[1] == ' ' || n[2] == ' ' || n[3] == ' ') continue;
    cand = n.substr(0, 4);
  }
  cand = upper_text(cand);
  char x = cand[1], y = cand[2], z = cand[3];
  auto letter = [](char c) { return c >= 'A' && c <= 'Z'; };
  // A listed name with a digit or sign in it cannot be counted on from, so the count restarts at
  // the beginning.
  if (!letter(x) || !letter(y) || !letter(z)) x = y = z = 'A';
  // One full cycle of the names at most.
  for (int tries = 0; tries <= 26 * 26 * 26; ++tries) {
    // Counts like an odometer with the last letter fastest: "!ABZ" becomes "!ACA" and "!AZZ"
    // becomes "!BAA".
    if (!(x == 'Z' && y == 'Z' && z == 'Z')) {
      if (y == 'Z' && z == 'Z') {
        y = z = 'A';
        ++x;
      } else if (z == 'Z') {
        z = 'A';
        ++y;
      } else {
        ++z;
      }
    }
    // Both ends of the range wrap to "!AAB". From "!ZZY" the step gives "!ZZZ", which is turned
    // into "!AAB" at once, so gaps left by deleted pages are found on the next round.
    if ((x == 'A' && y == 'A' && z == 'A') || (x == 'Z' && y == 'Z' && z == 'Z')) {
      x = 'A';
      y = 'A';
      z = 'B';
    }
    const std::string next = std::string("!") + x + y + z;
    if (!kit::os::file_exists(resolve("PRTFIL\\" + next + ".SVG"))) {
      name = next + "    ";
      trace("autonam end");
      return;
    }
  }
  logline("AUTONAM: EVERY AUTOMATIC PAGE NAME IS TAKEN");
  error = 1;
  trace("autonam end");
}

// Replays a page and puts colour, line pattern and recording state back afterwards. empty becomes
// 0 once at least one record was read, and stays 1 for a missing page. Damage ends the replay
// early, but what was drawn stays and the restoring steps still run.
void SEEPAG(std::string_view name, int& empty) {
  trace("seepag start " + std::string(name));
  const int kept_colour = COLTAB.ICLRSEL;
  const int kept_pattern = COLTAB.ILINPAT;
  const std::int16_t kept_state = PGSTA.IPGSTA;
  empty = 1;
  long counter = 0;
  std::string shown(rtrim(name.substr(0, std::min<std::size_t>(4, name.size()))));
  RecordFile* f = unit85();
  if (kept_state == 1 && f) {
    // the page being recorded is the one replayed, whatever the name
    shown = FIL2NAM(page_file().logical);
    // Without this the replayed moves would be written back into the very file being read.
    PGSTA.IPGSTA = 0;
  } else {
    std::string path;
    int err = 0;
    NAM2FIL(shown, PAGE_UNIT, 'O', path, err);
    f = unit85();
    if (err != 0 || !f) {
      logline("SEEPAG: NO PAGE " + path);
      // A missing MENU page in MENU mode is only logged; it does not fail the command.
      if (!(shown == "MENU" && CMODE == "MENU")) {
        // A page that was never recorded is no picture: the command fails.
        fail_command("no page " + shown + " to restore (record it with SAVE or SAVM first)");
        WTQDXLN(1, "");
        TWAIT(-3);
        WTQDXLN(1, "");
      }
      UnitTable::instance().close(PAGE_UNIT);
      trace("seepag end");
      return;
    }
  }
  f->rewind();
  LBLSTA.LBLVEW = true;
  REWLBL();
  g_exec_hooks.dumpmp();

  auto& s = plot::surface();
  bool labels = false;
  std::vector<unsigned char> r;
  for (;;) {
    const int st = f->read(r);
    if (st == IO_EOF) break;
    if (st != IO_OK || r.size() != PEN_RECORD) {
      logline("SEEPAG: DAMAGED PAGE " + shown + " AFTER " + std::to_string(counter) + " RECORDS");
      break;
    }
    ++counter;
    const float x = le::get_f32(r.data());
    const float y = le::get_f32(r.data() + 4);
    const int colour = le::get_i16(r.data() + 8);
    const int pen = le::get_i16(r.data() + 10);
    // Only pens 2 to 4 use the position, so colour records are not rejected for odd coordinates.
    if (pen >= 2 && pen <= 4 && !(std::isfinite(x) && std::isfinite(y))) {
      logline("SEEPAG: DAMAGED PAGE " + shown + " AFTER " + std::to_string(counter) + " RECORDS");
      break;
    }
    if (pen == 3) {
      s.move_to(x, y);
    } else if (pen == 2) {
      s.line_to(x, y);
    } else if (pen == 4) {
      s.move_to(x, y);
      s.line_to(x, y);
    } else if (pen >= 5 && pen <= 9) {
      CLRNUM(0);
      SETCOLR(static_cast<std::int16_t>(colour));
    } else if (pen == 10) {
      // Checked before rounding, because converting a NaN or a huge float to an integer gives no
      // usable count.
      if (!(std::isfinite(x) && std::isfinite(y)) || x < -0.5f || x > 10000.0f ||
          std::fabs(y) > 1.0e6f) {
        logline("SEEPAG: DAMAGED LABEL MARKER IN PAGE " + shown);
        break;
      }
      int nout = 0;
      bool lout = false;
      // The marker's x is the number of label lines and y the row word: 3.0 and 12.0 ask for 3
      // lines with row word 12. The label records follow the marker in the file and must be
      // consumed here, or the loop would take them for damaged pen records.
      RSTLBL(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)), nout, lout);
      counter += nout;
      labels = labels || lout;
    }
  }
  COLTAB.ILINPAT = kept_pattern;
  SETCOLR(static_cast<std::int16_t>(kept_colour));
  if (counter > 0) empty = 0;
  // Labels are drawn once, after the whole page has been read.
  if (labels) {
    if (g_display_hooks.scrntxt) g_display_hooks.scrntxt("WRX", 13);
    else draw_label_pages();
  }
  PGSTA.IPGSTA = kept_state;
  if (kept_state != 1) UnitTable::instance().close(PAGE_UNIT);
  else f->seek_end();  // recording goes on after the last record
  trace("seepag end");
}

// Takes the first letter of option, or asks for it when option is blank and prompt is 1. A letter
// not allowed in the current mode, or the option already set, changes nothing.
void SETPOPT(std::string_view option, int prompt) {
  trace("setpopt start");
  char letter = ' ';
  if (!blank_text(option)) {
    letter = trim(option)[0];
  } else if (prompt == 1) {
    WTQDXLN(1, "Option status: " + std::string(1, PRTSET.CPRTOPT[0]) +
                   "  --Type first letter of option (NPSD) or [Enter] to QUIT-->");
    std::string reply;
    int st = 0;
    GETCOMMAND(reply, st);
    const std::string_view t = trim(reply);
    if (!t.empty()) letter = t[0];
  }
  letter = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
  const char old = PRTSET.CPRTOPT[0];
  const bool cmnd = CMODE == "CMND";
  const bool menu = CMODE == "MENU";
  if (cmnd && letter == 'I') letter = 'P';
  if (menu && !LMENUMODE && letter == 'P') letter = 'I';
  bool ok = letter == 'N' || letter == 'S' || letter == 'D';
  if (letter == 'I' && menu) ok = true;
  if (letter == 'P' && (cmnd || LMENUMODE)) ok = true;
  if (ok) PRTSET.CPRTOPT = std::string(1, letter);
  const bool changed = ok && letter != old;
  trace(std::string("setpopt: CHGOPT = ") + (changed ? "T" : "F"));
  if (changed) {
    if (!LMENUMODE) CLRSCRN();
    // Leaving an option removes its working page. DRWSTP comes first so that the file is closed
    // before it is deleted.
    if (old == 'N' || old == 'I') {
      DRWSTP();
      remove_file(resolve("PRTFIL\\MENU.SVG"));
    }
    if (old == 'P') {
      DRWSTP();
      remove_file(resolve("PRTFIL\\&PRT.SVG"));
    }
    if (letter == 'P' || (letter == 'N' && menu && !LMENUMODE)) DRWPAG("&PRT");
  }
  trace("setpopt end");
}

void install_page_services() {
  g_plot_hooks.page_write = write_pen_record;
  g_plot_hooks.page_rewind = [] { DRWREW(); };
  g_display_hooks.page_label_start = write_label_start;
  g_display_hooks.page_label_line = write_label_line;
  g_display_hooks.page_label_read = read_label_line;
  PageHooks& p = g_page_hooks;
  p.autonam = [](std::string& name, int& status) { AUTONAM(name, status); };
  p.drwpag = [](std::string_view n) { DRWPAG(n); };
  p.drwstp = [] { DRWSTP(); };
  // The hook has no way to return the empty flag, so it is dropped here.
  p.seepag = [](std::string_view n) {
    int empty = 0;
    SEEPAG(n, empty);
  };
  p.setpopt = [](std::string_view w, int mode) { SETPOPT(w, mode); };
}

}  // namespace zv
