#pragma once
// Services the data layer reaches through hooks: text lines and message boxes
// (shell, displays), the map window (plot), the GEMPAK reader, and the
// derived fields of the thermodynamic and diagnostic layers.  Every default
// does the least the caller expects: it logs and answers "not available" /
// No / cancel.  The higher layers install the real services at start-up.
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <utility>
#include <string>
#include <string_view>
#include <vector>

#include "common/gdsblk.h"
#include "common/gridnavvalue.h"
#include "common/runlog.h"
#include "common/text.h"

namespace zv {

// Arguments of one derivation request of the field fetch.
struct DeriveRequest {
  std::string routine;   // "THETA", "MIXR", "GETSTAB", "GETOMEGAVVEL", "MAKTHT", ...
  std::string name;      // parameter name asked for
  float* plane = nullptr;  // output plane (further planes after it are work space)
  int planeno = 1;       // number of the output plane counted from the fetch's output grid
  int nx = 0, ny = 0;
  Name4 level;
  std::int16_t hour = 0;
  int kind = 0;          // ITHKND / mode / surface kind as the routine takes it
  int kind2 = 0;         // field kind of MAKEPV
  GridNav nav;           // the open grid's navigation
};

// One derivation routine of the field fetch: status 0 with the field in
// req.plane, non-zero when it cannot deliver it.
using DeriveRoutine = std::function<int(DeriveRequest& req)>;

// One grid of a GEMPAK grid file as the directory lists it.
struct GemField {
  Chars<8> name;
  Name4 level;
  std::int16_t hour = 0;
};

// What the GEMPAK grid-file layer tells the directory builder about a file:
// its grid description, the grids the fetch can request, the run time (year
// as stored in the grid times, two digits) and, when the file is refused,
// the reason in words.
struct GemInventory {
  Gds gds{};
  std::vector<GemField> fields;
  int yr = 0, mo = 0, da = 0, hr = 0;
  std::string reason;
};

struct DataHooks {
  // Text line of the graphics window (WTQDXLN).
  std::function<void(int row, std::string_view text)> wtqdxln;
  // Message line with a wait mode (WTQDXMSG).
  std::function<void(std::string_view text, int row, int mode)> wtqdxmsg;
  // Message box: buttons 0 OK, 1 Yes/No, 2 Yes/No with No the default button
  // (for questions whose Yes deletes something); icon 0 none, 1 stop/error,
  // 2 exclamation.  Answer 1 OK/Yes, 2 No.
  std::function<int(std::string_view title, std::string_view text, int buttons, int icon)> msgbox;
  // Message n of the message file (blank when missing).
  std::function<std::string(int n)> getmsg;
  // Pause of n seconds (negative: silent).
  std::function<void(int n)> twait;
  // Map window set-up (SETQCN) and grid window refresh (SUBSET).
  std::function<void(float lat, float lon, float mag)> setqcn;
  std::function<void()> subset;
  // GEMPAK grid files: the listing of a file for its directory (GDINFO:
  // full path in, status 0 or a negative code with inv.reason) and the field
  // read (GETITGEMPK: the grid of nx x ny values, missing points 9.9E31).
  std::function<int(std::string_view path, GemInventory& inv)> gdinfo;
  std::function<int(std::string_view name, float* buf, int nx, int ny, const Name4& level,
                    std::int16_t hour)>
      getitgempk;
  // Map-geometry grid computed from the grid description (MKLTLNGMPK), for
  // GEMPAK files, which store none: name (8 characters), result grid, its
  // columns and rows, points of the full grid; answers the status.
  std::function<int(std::string_view name, float* grid, int nx, int ny, int npts)> geometry_grid;
  // Derived fields (thermodynamics, diagnostics); status 0 on success.  The
  // default looks the request's routine up in derive_routines, so each layer
  // installs its own routines by name in any order; a routine nobody has
  // installed is logged and answers 301 ("not available").
  DeriveRoutine derive;
  std::map<std::string, DeriveRoutine, std::less<>> derive_routines;
  // One line appended to the label field list ZORVLBL1.TMP.
  std::function<void(std::string_view line)> lblline;
  // Interpolation between two grids (the regridding library): iv 0 one
  // scalar field (gi), 1 a vector pair (gi, vi); bitmaps of mi input and mo
  // output points; answers the library status (0 success) and the number
  // of points produced in no.
  std::function<int(int iv, const int* gdsi, const int* gdso, int mi, int mo, const bool* li,
                    const float* gi, const float* vi, bool* lo, float* go, float* vo, int& no)>
      regrid;

  DataHooks() { reset(); }
  void reset();
};

inline DataHooks g_data_hooks;

// The derivation service of the field fetch: the routine installed under the
// request's name, else "not available" (301).
inline int derive_by_routine(DeriveRequest& r) {
  const auto it = g_data_hooks.derive_routines.find(r.routine);
  if (it != g_data_hooks.derive_routines.end() && it->second) return it->second(r);
  logline(r.routine + ": " + r.name + " not available");
  return 301;
}

// Installs (or replaces) the derivation routine of one name.
inline void install_derive(std::string routine, DeriveRoutine f) {
  g_data_hooks.derive_routines[std::move(routine)] = std::move(f);
}

inline void DataHooks::reset() {
  wtqdxln = [](int, std::string_view text) { logline(text); };
  wtqdxmsg = [](std::string_view text, int, int) { logline(text); };
  msgbox = [](std::string_view title, std::string_view text, int buttons, int) {
    logline(std::string(title) + ": " + std::string(text));
    return buttons == 1 || buttons == 2 ? 2 : 1;
  };
  getmsg = [](int n) {
    if (n == 61) return std::string("ENTER THE NAME OF THE DATA FILE TO OPEN");
    return std::string();
  };
  twait = [](int) {};
  setqcn = [](float, float, float) {};
  subset = [] {};
  gdinfo = [](std::string_view path, GemInventory& inv) {
    logline("GDINFO: GEMPAK grid files not available: " + std::string(path));
    inv.reason = "GEMPAK GRID FILES NOT AVAILABLE";
    return -1;
  };
  getitgempk = [](std::string_view, float*, int, int, const Name4&, std::int16_t) {
    logline("GETITGEMPK: not a GEMPAK file");
    return 1;
  };
  geometry_grid = [](std::string_view name, float*, int, int, int) {
    logline("MKLTLNGMPK: " + std::string(name) + " not available");
    return 1;
  };
  regrid = [](int, const int*, const int*, int, int, const bool*, const float*, const float*, bool*,
              float*, float*, int& no) {
    logline("IPOLATES: interpolation not available");
    no = 0;
    return 1;
  };
  derive = derive_by_routine;
  derive_routines.clear();
  lblline = [](std::string_view line) { logline("LABEL: " + std::string(line)); };
}

}  // namespace zv
