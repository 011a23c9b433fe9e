/*
 * Fetches one grid from an open GEMPAK file for a field name, level code and forecast hour, and
 * lists the files in use. DG_NFIL fills a table of files held in one static state, and a fetch
 * needs it to have run first. GETITGEMPK then turns the request into GEMPAK wording with
 * gem_request, stores it in the first table entry and calls DG_GETS. From there DG_TOPS resolves
 * the wording to a grid identity, and DG_GRDR and DG_NRDT read the grid with it. Failures travel
 * back as negative codes, some of which have a log text.
 */
#include "gempak/dgget.h"

#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "common/filinf.h"
#include "common/missing.h"
#include "common/runlog.h"
#include "common/runsta.h"
#include "gempak/gdfile.h"
#include "gempak/gdread.h"
#include "gempak/lvutil.h"
#include "gempak/st_util.h"

namespace zv {

namespace {

// One entry of the request file table.
struct DgEntry {
  std::string name;
  bool wrtflg = false;
  std::string firstm = std::string(20, ' '), lasttm = std::string(20, ' ');
  std::string gdtime, levtext, vcoord;
  int ifn = 0;
};

// Shared by the DG_ calls, so a request is spread over this state instead of being passed along:
// GETITGEMPK writes the levels and the entry's texts, DG_TOPS reads them. File numbers (icrntf,
// istack, ifn) count from 1, with 0 for none, and index e after subtracting 1.
struct DgState {
  std::array<DgEntry, DG_MAXFIL> e;
  int nfiles = 0;
  int icrntf = 0;
  int ltop = 0;
  int istack = 0;
  // The level words of the request keep their values between requests.
  int level1 = -1, level2 = -1;
};

DgState& dg() {
  static DgState s;
  return s;
}

bool all_digits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

// Returns -1 unless both characters are digits, so a negative result marks a malformed code: '1'
// and '5' give 15, ' ' and '5' give -1.
int two_digits(char a, char b) {
  if (!std::isdigit(static_cast<unsigned char>(a)) || !std::isdigit(static_cast<unsigned char>(b))) return -1;
  return (a - '0') * 10 + (b - '0');
}

// Level code to coordinate and levels; false for a code the table does not know.
bool translate_level(const Name4& code, GemRequest& rq) {
  const std::string c = code.str();
  // The count n decides how gem_request_id finds the levels: above 0 it takes level1 and level2 as
  // numbers, at 0 it parses levtext. A level of -1 stands for no level.
  auto set = [&](const char* vc, int l1, int l2, int n) {
    rq.vcoord = vc;
    rq.level1 = l1;
    rq.level2 = l2;
    rq.nlev = n;
    return true;
  };
  // Whole-word codes are compared before the general rules. "0000" in particular consists of
  // digits and would otherwise end up as a pressure of 0 at the bottom.
  if (c == "TROP") return set("TROP", 0, -1, 1);
  if (c == "0DEG") return set("FRZH", 0, -1, 1);
  if (c == " SFC") return set("NONE", 0, -1, 1);
  // "0   " as a 32-bit integer, as the stored grids of this code have it.
  if (c == "0000") return set("NONE", 538976304, -1, 1);
  const std::string rest = c.substr(1);
  switch (c[0]) {
    case 'B': {
      // The coordinate is set before the table is searched, so an unknown code of this family
      // still shows it in the trace line of GETITGEMPK. The other families do the same.
      rq.vcoord = "PDLY";
      static const struct {
        const char* code;
        int l1, l2;
      } pdly[] = {{"015", 30, 0},   {"045", 60, 30},   {"075", 90, 60},  {"090", 180, 0},
                  {"105", 120, 90}, {"135", 150, 120}, {"165", 180, 150}};
      for (const auto& r : pdly)
        if (rest == r.code) return set("PDLY", r.l1, r.l2, 2);
      return false;
    }
    case 'S': {
      rq.vcoord = "SGMA";
      if (rest == "995") return set("SGMA", 9950, -1, 1);
      static const struct {
        const char* code;
        int l1, l2;
      } sgma[] = {{"830", 7200, 9400}, {"720", 4400, 10000}, {"665", 3300, 10000}, {"580", 4400, 7200}};
      for (const auto& r : sgma)
        if (rest == r.code) return set("SGMA", r.l1, r.l2, 2);
      return false;
    }
    case 'P': {
      rq.vcoord = "POTV";
      const int nn = two_digits(c[2], c[3]);
      if ((c[1] != '+' && c[1] != '-') || nn < 0) return false;
      // Numbers below 5 are kept and larger ones are multiplied by 100: "P+15" gives 1500, "P-02"
      // gives -2.
      const int v = nn < 5 ? nn : nn * 100;
      return set("POTV", c[1] == '+' ? v : -v, -1, 1);
    }
    case 'H': {
      rq.vcoord = "HGHT";
      if (rest == "036") return set("HGHT", 3658, -1, 2);
      if (rest == "027") return set("HGHT", 2743, -1, 2);
      if (rest == "018") return set("HGHT", 1829, -1, 2);
      return false;
    }
    default:
      break;
  }
  if (c[3] == 'M') {
    rq.vcoord = "HGHT";
    if (c == "100M") return set("HGHT", 100, -1, 2);
    if (c == " 80M") return set("HGHT", 80, -1, 2);
    if (c == " 10M") return set("HGHT", 10, -1, 2);
    if (c == "  2M") return set("HGHT", 2, -1, 2);
    return false;
  }
  // A pressure in hPa: the four characters as a decimal number.
  const auto first = c.find_first_not_of(' ');
  // Leading blanks are allowed, but a blank or letter after the first digit refuses the code: "
  // 500" passes, "5 0 " does not.
  if (first == std::string::npos || !all_digits(std::string_view(c).substr(first))) return false;
  const int p = std::atoi(c.c_str() + first);
  rq.vcoord = "PRES";
  rq.level1 = p;
  rq.level2 = -1;
  // Zero sends gem_request_id to the text in levtext, so " 500" becomes "500" there and is parsed
  // by GR_LEVL.
  rq.nlev = 0;
  rq.levtext = std::to_string(p);
  return true;
}

}  // namespace

// Never fails outright: a bad time or level is left in status, and the caller must test it before
// using the other members. yr, mo, da and hr are the run time, hour is the forecast hour.
GemRequest gem_request(std::string_view name, const Name4& level, int hour, int yr, int mo, int da, int hr) {
  GemRequest rq;
  std::string p = pad(name, 8);
  const std::string head = p.substr(0, 4);
  static const struct {
    const char* from;
    const char* to;
  } renames[] = {{"UGRD", "UREL"}, {"VGRD", "VREL"}, {"TEMP", "TMPK"}, {"DWPT", "DWPK"}, {"DPDP", "DPDK"}};
  for (const auto& r : renames)
    if (head == r.from) p = pad(r.to, 8);
  // head still holds the name as it came in, so a renamed field is not renamed twice. Only the
  // first four characters change here and the last four stay, whereas the table above replaces the
  // whole name.
  if (head == "TPCP") p.replace(0, 4, "APCP");
  rq.parm = pad(p, 12);

  // The text has a two-digit year, so 2026 gives 26. A negative year becomes -1 and is refused by
  // the range check.
  const int y2 = yr >= 0 ? yr % 100 : -1;
  if (hour < 0 || hour > 999 || y2 < 0 || mo < 1 || mo > 12 || da < 1 || da > 31 || hr < 0 || hr > 23) {
    rq.status = -22;
  } else {
    char t[32];
    // Run 2026-12-12 00 with hour 6 gives "261212/0000F006". The range check above keeps each
    // number within its width.
    std::snprintf(t, sizeof t, "%02d%02d%02d/%02d00F%03d", y2, mo, da, hr, hour);
    rq.gdtime = t;
  }
  // The level is translated even after a bad time, but the time's -22 is kept, so the first
  // failure is the one reported.
  if (!translate_level(level, rq) && rq.status == 0) rq.status = -23;
  return rq;
}

// Steps run in the order time, level, coordinate, and the first failure returns -22, -23 or -24.
// id may then be partly filled and must not be used.
int gem_request_id(const GemRequest& rq, std::string_view firstm, std::string_view lasttm, GemGridId& id) {
  int ier = 0;
  GR_GTIM(rq.gdtime, firstm, lasttm, id.time1, id.time2, ier);
  if (ier != 0 || rq.gdtime.empty()) return -22;
  if (rq.nlev > 0) {
    id.level1 = rq.level1;
    id.level2 = rq.level2;
    if (id.level1 == -1) return -23;
  } else {
    GR_LEVL(rq.levtext, id.level1, id.level2, ier);
    if (ier != 0 || id.level1 == -1) return -23;
  }
  std::string vparm;
  LV_CORD(rq.vcoord, vparm, id.ivcord, ier);
  if (ier != 0) return -24;
  id.parm = pad(rq.parm, 12);
  return 0;
}

// Codes without a text, such as -30, -33 and -62 from the calls below, give an empty string, which
// DG_GETS does not log.
std::string dg_status_text(int code) {
  switch (code) {
    case -7: return "-7 = grid cannot be found";
    case -8: return "-8 = grid is the wrong size";
    case -10: return "-10 = internal grid list full";
    case -12: return "-12 = grid must be a scalar";
    case -13: return "-13 = grid must be in file";
    case -16: return "-16 = map proj is invalid";
    case -17: return "-17 = LEVEL must be a layer";
    case -20: return "-20 = stack is full";
    case -21: return "-21 = stack is empty";
    case -22: return "-22 = TIME is invalid";
    case -23: return "-23 = LEVEL is invalid";
    case -24: return "-24 = IVCORD is invalid";
    case -32: return "-32 = invalid file number";
    default: return {};
  }
}

// gdfile is a list joined by '+': "A+B" opens A as file 1 and B as file 2. An output file already
// in the list is marked writable there, otherwise it is added at the end and counts towards
// DG_MAXFIL.
void DG_NFIL(std::string_view gdfile, std::string_view gdoutf, int& iret) {
  iret = 0;
  DgState& s = dg();
  // Cleared first, so a refused list leaves no file in use. If opening fails at the third name,
  // the count stays at 2 and those two remain readable.
  s.nfiles = 0;
  std::vector<std::string> names;
  std::string cur;
  for (char c : gdfile) {
    if (c == '+') {
      names.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  names.push_back(cur);
  if (names.size() > DG_MAXFIL) {
    iret = -33;
    return;
  }
  std::vector<bool> wrt(names.size(), false);
  const std::string outf(rtrim(gdoutf));
  if (!outf.empty()) {
    bool found = false;
    for (std::size_t k = 0; k < names.size(); ++k)
      if (std::string(rtrim(names[k])) == outf) wrt[k] = found = true;
    if (!found) {
      if (names.size() >= DG_MAXFIL) {
        iret = -33;
        return;
      }
      names.push_back(outf);
      wrt.push_back(true);
    }
  }
  for (std::size_t k = 0; k < names.size(); ++k) {
    DgEntry& e = s.e[k];
    e = DgEntry{};
    e.name = std::string(rtrim(names[k]));
    e.wrtflg = wrt[k];
    int iacss = 0, maxgrd = 0, ier = 0;
    GD_OPEN(e.name, e.wrtflg, 0, 0, iacss, {}, {}, maxgrd, ier);
    if (ier != 0) {
      iret = -62;
      return;
    }
    int ngrd = 0;
    // The first and last times of the file are kept with its entry because GR_GTIM needs them
    // later to resolve a request time.
    GD_NGRD(iacss, ngrd, e.firstm, e.lasttm, ier);
    if (ier != 0) {
      iret = -30;
      return;
    }
    e.ifn = static_cast<int>(k) + 1;
    s.nfiles = static_cast<int>(k) + 1;
  }
}

// Makes the file on top of the stack the current one, which DG_GRDR then reads from, so it has to
// run before DG_GRDR. The levels come from the shared state and the time, level text and
// coordinate from the file's entry.
void DG_TOPS(std::string_view parm, int nlev, GemGridId& id, int& iret) {
  DgState& s = dg();
  iret = 0;
  if (s.ltop <= 0) {
    iret = -21;
    return;
  }
  if (s.istack < 1 || s.istack > DG_MAXFIL) {
    iret = -32;
    return;
  }
  const DgEntry& e = s.e[static_cast<std::size_t>(s.istack - 1)];
  s.icrntf = e.ifn;
  GemRequest rq;
  rq.parm = std::string(parm);
  rq.gdtime = std::string(rtrim(e.gdtime));
  rq.levtext = e.levtext;
  rq.vcoord = e.vcoord;
  rq.level1 = s.level1;
  rq.level2 = s.level2;
  rq.nlev = nlev;
  iret = gem_request_id(rq, e.firstm, e.lasttm, id);
}

void DG_NRDT(int ifn, const GemGridId& id, std::vector<float>& grid, int nx, int ny, int& iret) {
  DgState& s = dg();
  iret = 0;
  if (ifn < 1 || ifn > s.nfiles) {
    iret = -30;
    return;
  }
  const DgEntry& e = s.e[static_cast<std::size_t>(ifn - 1)];
  int iacss = 0, maxgrd = 0, ier = 0;
  std::array<float, GD_MXNAV> nav{};
  // The file is opened by name for each read, since the table keeps no access number from DG_NFIL.
  GD_OPEN(e.name, e.wrtflg, 0, GD_MXNAV, iacss, {}, nav, maxgrd, ier);
  if (ier != 0) {
    iret = -30;
    return;
  }
  int igx = 0, igy = 0;
  std::vector<std::int32_t> ighdr;
  GD_RDAT(iacss, id.time1, id.time2, id.level1, id.level2, id.ivcord, id.parm, grid, igx, igy, ighdr, ier);
  // Analyses and guesses are stored without an "F" forecast: hour 0 matches
  // them when the field has no F000 grid.
  GridTime3 t{};
  int terr = 0;
  TG_CTOI(id.time1, t, terr);
  // The third time word is the type times 100000 plus the forecast time, so 100000 is an "F" at
  // hour 0. The loop tries 0, 200000 and 300000 in its place and stops at the first answer other
  // than -12, be it a grid or another error.
  if (ier == -12 && terr == 0 && t[2] == 100000) {
    for (int type : {0, 2, 3}) {
      GridTime3 ta = t;
      ta[2] = type * 100000;
      std::string alt(20, ' ');
      TG_ITOC(ta, alt, terr);
      GD_RDAT(iacss, alt, id.time2, id.level1, id.level2, id.ivcord, id.parm, grid, igx, igy, ighdr, ier);
      if (ier != -12) break;
    }
  }
  if (ier != 0) {
    iret = -7;
    return;
  }
  if (igx != nx || igy != ny) {
    grid.clear();
    iret = -8;
  }
}

// Folds the read errors into -7 but lets -8 through, because GETITGEMPK reports a wrong size to
// the user separately.
void DG_GRDR(const GemGridId& id, std::vector<float>& grid, int nx, int ny, int& iret) {
  DG_NRDT(dg().icrntf, id, grid, nx, ny, iret);
  if (iret != 0 && iret != -8) iret = -7;
}

void DG_GETS(std::string_view parm, int nlev, std::vector<float>& grid, int nx, int ny, int& iret) {
  DgState& s = dg();
  iret = 0;
  // A stack of one entry that names file 1, so requests are served from the first file of the
  // list. It is emptied again below on success and failure alike.
  s.ltop = 1;
  s.istack = 1;
  GemGridId id;
  DG_TOPS(parm, nlev, id, iret);
  if (iret == 0) {
    iret = -7;
    DG_GRDR(id, grid, nx, ny, iret);
  }
  s.ltop = 0;
  if (iret != 0) {
    const std::string t = dg_status_text(iret);
    if (!t.empty()) logline(t);
  }
}

// grid must have room for nx times ny values. It is written only after a successful read of
// exactly that size, so a failure leaves it untouched.
void GETITGEMPK(std::string_view name, float* grid, int nx, int ny, const Name4& level, std::int16_t hour,
                int& iret) {
  DgState& s = dg();
  s.e[0].ifn = 1;
  const GemRequest rq = gem_request(name, level, hour, FILINF.IRUNYR, FILINF.IRUNMO, FILINF.IRUNDY, FILINF.IRUNHR);
  if (g_trace)
    logline("GETITGEMPK: " + rq.parm + " " + rq.gdtime + " " + rq.vcoord + " " + std::to_string(rq.level1) + " " +
            std::to_string(rq.level2) + " " + std::to_string(nx) + " " + std::to_string(ny));
  if (rq.status != 0) {
    iret = rq.status;
    logline(dg_status_text(iret));
    return;
  }
  s.level1 = rq.level1;
  s.level2 = rq.level2;
  s.e[0].gdtime = pad(rq.gdtime, 48);
  // Other levels leave an older text in place, which does no harm as gem_request_id ignores it
  // when nlev is above 0.
  if (rq.nlev == 0) s.e[0].levtext = rq.levtext;
  s.e[0].vcoord = rq.vcoord;
  std::vector<float> g;
  DG_GETS(rq.parm, rq.nlev, g, nx, ny, iret);
  if (iret == -8) {
    // A GEMPAK grid is read whole on its own navigation: a working grid of
    // another size (a custom grid) cannot take it.
    fail_command("GEMPAK GRID IS THE WRONG SIZE FOR THE WORKING GRID " + std::to_string(nx) + "X" +
                 std::to_string(ny) + " - A CUSTOM GRID CANNOT BE USED WITH A GEMPAK FILE");
  }
  if (iret != 0) return;
  const float miss = dm_record_missing();
  // The file's missing value is replaced by the program's own, so callers need to test for RMISSD
  // alone.
  for (std::size_t k = 0; k < g.size(); ++k) grid[k] = g[k] == miss ? RMISSD : g[k];
}

// Only the tests call it: test reset: the GEMPAK tests forget the grid requests between tests with it.
void dg_reset() { dg() = DgState{}; }

// Gives the opened files in the '+' form that DG_NFIL takes, an added output file included, and an
// empty string when none is open.
std::string dg_file_list() {
  const DgState& s = dg();
  std::string list;
  for (int k = 0; k < s.nfiles && k < DG_MAXFIL; ++k) {
    if (k > 0) list += '+';
    list += s.e[static_cast<std::size_t>(k)].name;
  }
  return list;
}

}  // namespace zv
