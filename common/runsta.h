#pragma once
// Run state of the shell shared with the interpreter and the data access:
// RUNSTA, AUTORUN (automatic mode), PRTSET (print mode), the program folder,
// the file-dialog name, the history recall position and the overlay flag.
#include <string>
#include <string_view>

#include "common/datafile.h"
#include "common/text.h"

namespace zv {

// The menu-mode flag LMENUMODE, the command mode CMODE, the run copy DATDIR
// of the processed-data folder, the file-dialog name CDATDIR and the
// automatic-mode flag and argument LAUTOMODE / CAUTOARG live in
// common/datafile.h (the data-file open reads them).

// RUNSTA: the "PMSV" flag.
struct RunStaBlock {
  bool LPMSV = false;
};
inline RunStaBlock RUNSTA;

// AUTORUN: the last argument of automatic mode, run as a command line, and
// what went wrong in the job.
struct AutoRunBlock {
  std::string AUTOMACRO;  // whole, case kept
  // The first command of the job that did not do its work (empty: every
  // one did); automatic mode then ends with status 3 and this text on
  // standard error.
  std::string FAILURE;
  // Why the command being run failed, said by the layer that knows it (the
  // last one said counts); the interpreter names the command with it.
  std::string REASON;
  // The command being run did not do its work although its status says it
  // ran (a display that drew nothing, a file it needed that is missing):
  // set with the reason by the layer that knows it, the interpreter then
  // records the command as failed like one that ended with a status.
  bool LCMDFAIL = false;
  // A set-up the lines after it rely on was refused (a section without its
  // operands, off the grid, or without the hours it needs): the macro ends
  // there, for every line after it would draw in another mode than asked.
  bool LJOBSTOP = false;
  // The display of the last command line failed: a picture saved now would
  // show an older display under the new name.
  bool LDSPFAIL = false;
  // A line that failed drew on the picture on the screen, or left it
  // half-made (its display failed after the picture was begun): until a
  // display starts a new picture, a picture saved would pass a half-made
  // product off as whole.
  bool LPICFAIL = false;
  // The map-geometry grid ("DMAP", "FFFF", ...) a fetch of the command
  // being run found missing (empty: none): the executor names the word
  // that needed it.
  std::string GEOMISS;
  // Fetches refused because the open run's files were converted again
  // since it was opened, or are damaged (never a field the run lacks):
  // counted over the whole job, so that a step that leaves out what it
  // cannot draw can tell a changed run from a missing field.
  int NRUNFAULT = 0;
};
inline AutoRunBlock AUTORUN;

// Records a failure of the job; the first one recorded is the one reported.
inline void record_failure(std::string_view what) {
  if (AUTORUN.FAILURE.empty()) AUTORUN.FAILURE = std::string(what);
}

// A screen text as one line of a reason: line breaks and runs of blanks
// (the columns of a fixed-width message) become one blank, none at the ends.
inline std::string one_line(std::string_view text) {
  std::string out;
  for (char ch : text) {
    const bool blank = ch == ' ' || ch == '\r' || ch == '\n';
    if (!blank) out.push_back(ch);
    else if (!out.empty() && out.back() != ' ') out.push_back(' ');
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// Notes why the command being run fails, for the interpreter's record.
inline void note_failure_reason(std::string_view why) { AUTORUN.REASON = std::string(why); }

// Says that the command being run failed, and why, for the interpreter's
// record (the last one said counts).
inline void fail_command(std::string_view why) {
  AUTORUN.REASON = std::string(why);
  AUTORUN.LCMDFAIL = true;
}

// Why a word cannot run on a file without a map-geometry grid ("DMAP" the
// grid distances, "FFFF" the Coriolis parameter, "EDIR" the north
// direction): one wording for every word that needs one (word "" where the
// caller does not know the word).
inline std::string no_geometry_reason(std::string_view grid, std::string_view word) {
  std::string why = "NO " + std::string(grid) + " GRID (MAP GEOMETRY) IN THE DATA FILE";
  if (!word.empty()) why += " FOR " + std::string(word);
  return why;
}

// The word that failed, said with the geometry grid a fetch found missing
// for it (the fetch itself does not know the word).
inline void name_geometry_word(std::string_view word) {
  if (!AUTORUN.GEOMISS.empty() && AUTORUN.REASON == no_geometry_reason(AUTORUN.GEOMISS, ""))
    note_failure_reason(no_geometry_reason(AUTORUN.GEOMISS, word));
}

// A new command: nothing has been said about it yet.
inline void clear_command_failure() {
  AUTORUN.REASON.clear();
  AUTORUN.LCMDFAIL = false;
  AUTORUN.GEOMISS.clear();
}

// A new job: nothing has failed yet.
inline void clear_failures() {
  AUTORUN.FAILURE.clear();
  clear_command_failure();
  AUTORUN.LJOBSTOP = false;
  AUTORUN.LDSPFAIL = false;
  AUTORUN.LPICFAIL = false;
}

// PRTSET: print value, print option letter and the five print modes.
struct PrtSetBlock {
  float PRTVAL = 0.0f;     // set to 1.0 at start-up when not positive
  Chars<1> CPRTOPT{"P"};   // "N", "I", "S", "D" or "P"
  Chars<1> CPRTLTR[5];     // "N", "I", "S", "D", "P"
  Chars<12> CPRTNAM[5];    // "NO PRINT", "IMMEDIATE", "SAVE", "DELAY", "PRNT"
  int IPICFLG = 0;         // picture flag (SAVEBMP sets 1)
  int IPAGCNT = 0;         // page counter
};
inline PrtSetBlock PRTSET;

inline Chars<256> PROGDIR;  // program folder as recorded at start-up
inline int ICMDPOS = 0;     // history position of the recall buttons

// LOVRLY: the overlay flag (consumed by the next command line) and a
// 16-bit integer beside it.
struct LOvrlyBlock {
  bool LOVRLY = false;
  short IOVRLY2 = 0;
};
inline LOvrlyBlock LOVRLY;

inline bool PANFLG = true;   // false while a zoom or pan button's command runs
inline bool LSTFLG = false;  // true while the toolbar "List" command runs

}  // namespace zv
