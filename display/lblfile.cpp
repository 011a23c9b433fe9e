// Label page store and the label side files.
#include "display/lblfile.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "common/datafile.h"
#include "common/endian.h"
#include "common/hooks_product.h"
#include "common/lblsta.h"
#include "common/paths.h"
#include "common/recfile.h"
#include "common/runlog.h"
#include "common/text.h"
#include "kit/kit.h"

namespace zv {

namespace {

// Keeps display label lines in numbered pages on disk, along with a list of grid label records and
// a queue of screen texts. Record 1 of the page store holds the open page's header record, the
// last closed page and a page count. A page is a header record (next page, line count, first text
// row) followed by its lines, so line k sits at header + k. LBINIT recreates the store, SAVLBL
// fills and closes pages, and GETLBL walks them from record 2. The queue is a separate file whose
// first record counts its texts: STMPLBL adds and GTMPLBL drains. The open files and both read
// positions are static, so one walk of each kind can run at a time.
constexpr std::size_t RECLEN = 136;
// A line record is a 2-byte length and 132 characters, 134 of the 136 bytes.
constexpr std::size_t TEXTLEN = 132;

struct LabelFiles {
  DirectFile dat;    // ZORVLBL.DAT (unit 63)
  TextFile grids;    // ZORVLBL1.TMP (unit 698)
};
LabelFiles& files() {
  static LabelFiles f;
  return f;
}

void report(std::string_view routine, std::string_view file, int status) {
  g_display_hooks.rderr(routine, file, status);
}

// Opens the store on first use and keeps an existing file, so the record helpers also work after
// the file has been closed.
bool ensure_dat() {
  LabelFiles& f = files();
  if (f.dat.is_open()) return true;
  return f.dat.open(resolve("ZORVLBL.DAT"), RECLEN, OpenStatus::Unknown) == 0;
}

// Reads the three integers that record 1 and page headers share. On failure a, b and c keep the
// caller's values, so the status must be tested before they are used.
int read3(int rec, int& a, int& b, int& c) {
  if (!ensure_dat()) return IO_ERROR;
  unsigned char buf[12] = {};
  int st = files().dat.read(rec, buf, 12);
  if (st != IO_OK) return st;
  a = le::get_i32(buf);
  b = le::get_i32(buf + 4);
  c = le::get_i32(buf + 8);
  return IO_OK;
}

int write3(int rec, int a, int b, int c) {
  if (!ensure_dat()) return IO_ERROR;
  unsigned char buf[12];
  le::put_i32(buf, a);
  le::put_i32(buf + 4, b);
  le::put_i32(buf + 8, c);
  return files().dat.write(rec, buf, 12);
}

// A length of -3 marks a line that was skipped over or blanked and has had no text yet; SAVLBL
// depends on that mark.
int read_line_rec(int rec, int& len, std::string& text) {
  if (!ensure_dat()) return IO_ERROR;
  unsigned char buf[2 + TEXTLEN] = {};
  int st = files().dat.read(rec, buf, sizeof buf);
  if (st != IO_OK) return st;
  len = le::get_i16(buf);
  text = le::get_text(buf + 2, TEXTLEN);
  return IO_OK;
}

int write_line_rec(int rec, int len, std::string_view text) {
  if (!ensure_dat()) return IO_ERROR;
  unsigned char buf[2 + TEXTLEN];
  le::put_i16(buf, len);
  le::put_text(buf + 2, text, TEXTLEN);
  return files().dat.write(rec, buf, sizeof buf);
}

// List-directed integers from line `first` (1-based) on: up to n values,
// continuing over lines, ended early by a slash.
std::vector<int> read_ints(const std::vector<std::string>& lines, std::size_t first, int n, bool& ok) {
  std::vector<int> v;
  ok = true;
  for (std::size_t l = first; l <= lines.size() && static_cast<int>(v.size()) < n; ++l) {
    std::string s = lines[l - 1];
    std::size_t k = 0;
    while (k < s.size() && static_cast<int>(v.size()) < n) {
      while (k < s.size() && (s[k] == ' ' || s[k] == ',' || s[k] == '\t' || s[k] == '\r')) ++k;
      // Runs of separators count as one, so "1,,2" gives two values and no empty one between them.
      if (k >= s.size()) break;
      // A slash ends the list with ok still true, even when fewer than n values were read.
      if (s[k] == '/') return v;
      std::size_t e = k;
      while (e < s.size() && s[e] != ' ' && s[e] != ',' && s[e] != '\t' && s[e] != '/' && s[e] != '\r') ++e;
      std::string w = s.substr(k, e - k);
      char* end = nullptr;
      long x = std::strtol(w.c_str(), &end, 10);
      // A word that is not wholly a number stops the reading; the values before it are still
      // returned.
      if (end == w.c_str() || *end != '\0') {
        ok = false;
        return v;
      }
      v.push_back(static_cast<int>(x));
      k = e;
    }
  }
  if (static_cast<int>(v.size()) < n) ok = false;  // the file ended first
  return v;
}

// The title: one list-directed value (quoted, or up to a blank or comma).
std::string read_title(std::string_view line) {
  std::string_view s = ltrim(line);
  if (s.empty()) return {};
  if (s[0] == '"' || s[0] == '\'') {
    const char q = s[0];
    std::string out;
    for (std::size_t k = 1; k < s.size(); ++k) {
      if (s[k] == q) {
        // A doubled quote inside the quoted title stands for one: 'A''B' gives A'B. Without a
        // closing quote the rest of the line is taken.
        if (k + 1 < s.size() && s[k + 1] == q) {
          out += q;
          ++k;
          continue;
        }
        break;
      }
      out += s[k];
    }
    return out;
  }
  std::size_t e = s.find_first_of(" ,\t\r");
  return std::string(s.substr(0, e));
}

// ZORVLBL.TMP, direct formatted, record length 136.
bool tmp_open(DirectFile& f) {
  return f.open(resolve("ZORVLBL.TMP"), RECLEN, OpenStatus::Unknown) == 0;
}
// Number of queued texts from the first four columns of record 1. Blank counts as 0; an
// unreadable, non-numeric, negative or too large count gives -1.
int tmp_count(DirectFile& f) {
  unsigned char buf[4] = {' ', ' ', ' ', ' '};
  if (f.read(1, buf, 4) != IO_OK) return -1;
  std::string t(reinterpret_cast<char*>(buf), 4);
  std::string w(trim(t));
  if (w.empty()) return 0;
  char* end = nullptr;
  long n = std::strtol(w.c_str(), &end, 10);
  if (*end != '\0' || n < 0 || n > 100000) return -1;
  return static_cast<int>(n);
}
void tmp_put_count(DirectFile& f, int n) {
  char b[16];  // room for any int
  std::snprintf(b, sizeof b, "%4d", n);
  std::string r = pad(b, RECLEN);
  f.write(1, r.data(), RECLEN);
}

}  // namespace

// ---- ZORVLBL1.TMP --------------------------------------------------------

void lblgrid_restart() {
  // A fresh list takes the next fetch's record: the fetch writes one record
  // per display (the first grid of a section's loops), so the flag that
  // stops the later ones belongs to the list, not to the run.
  LBLSTAT.LWRITTEN = false;
  LabelFiles& f = files();
  if (!f.grids.is_open()) f.grids.open(resolve("ZORVLBL1.TMP"), OpenStatus::Unknown);
  if (!f.grids.is_open()) return;
  f.grids.rewind();
  f.grids.write_line("--START");
}

// If the list is not open it is started first, which also clears LBLSTAT.LWRITTEN. The move to the
// end is needed because reading the records rewinds the file.
void lblgrid_append(std::string_view record) {
  LabelFiles& f = files();
  if (!f.grids.is_open()) lblgrid_restart();
  if (!f.grids.is_open()) return;
  f.grids.seek_end();
  f.grids.write_line(record);
}

std::vector<std::string> lblgrid_records() {
  std::vector<std::string> out;
  LabelFiles& f = files();
  if (!f.grids.is_open()) return out;
  f.grids.rewind();
  std::string line;
  bool first = true;
  while (f.grids.read_line(line)) {
    if (first) {
      first = false;
      // The start mark is dropped as the first line alone; the same text further down would be
      // returned as a record.
      if (line.rfind("--START", 0) == 0) continue;
    }
    out.push_back(line);
  }
  f.grids.seek_end();
  return out;
}

// ---- start-up ---------------------------------------------------------------

void LBINIT(int& ierr) {
  if (g_trace) logline("lbinit start");
  ierr = 0;
  LblStaBlock& L = LBLSTA;
  // The grid list is restarted and the title blanked before the settings are read, so both are
  // fresh even when the settings file is absent or too short.
  lblgrid_restart();
  L.CTITLE.blank();
  L.NLBTTL = 0;
  const std::string usr = resolve("USER\\ZORVLBL.USR");
  std::ifstream in(usr);
  if (!in) {
    report("LBINIT", "USER\\ZORVLBL.USR", 2);
    files().dat.close();
    ierr = 1;
    if (g_trace) logline("lbinit end");
    return;
  }
  kit::str::skip_bom(in);
  std::vector<std::string> lines;
  for (std::string s; std::getline(in, s);) lines.push_back(s);
  if (lines.size() < 8) {
    report("LBINIT", "USER\\ZORVLBL.USR", -1);
    files().dat.close();
    ierr = 1;
    if (g_trace) logline("lbinit end");
    return;
  }
  L.CTITLE = read_title(lines[0]);
  L.NLBTTL = static_cast<std::int16_t>(rtrim(L.CTITLE.view()).size());
  bool ok1 = true, ok2 = true;
  std::vector<int> p = read_ints(lines, 7, 15, ok1);
  std::vector<int> fl = read_ints(lines, 8, 15, ok2);
  int np = 0, nf = 0;
  for (int v : p) {
    if (v == -1 || np >= 15) break;
    char b[16];
    // Pressures stay right-aligned in four columns (850 becomes " 850"), while the levels below
    // get at least three digits and lose the leading blank (50 becomes "050").
    std::snprintf(b, sizeof b, "%4d", v);
    L.FLPRES[np++] = std::string(b).substr(0, 4);
  }
  for (int v : fl) {
    if (v == -1 || nf >= 15) break;
    char b[16];
    std::snprintf(b, sizeof b, "%4.3d", v);
    L.FLLEVL[nf++] = std::string(ltrim(std::string(b).substr(0, 4)));
  }
  // The two lists are used in pairs, so the shorter one sets the count: three pressures with two
  // levels give 2.
  L.NFLLST = static_cast<std::int16_t>(std::min(np, nf));
  L.CHEMI[0] = 'N';
  L.CHEMI[1] = 'S';
  L.CHEMI[2] = 'E';
  L.CHEMI[3] = 'W';
  LabelFiles& f = files();
  // The old store is closed and deleted before it is opened as new, so no pages of an earlier run
  // remain.
  f.dat.close();
  const std::string dat = resolve("ZORVLBL.DAT");
  remove_file(dat);
  if (f.dat.open(dat, RECLEN, OpenStatus::New) != 0) {
    report("LBINIT", "ZORVLBL.DAT", 1);
    ierr = 1;
    if (g_trace) logline("lbinit end");
    return;
  }
  // REWLBL must come after the new file is open: it writes the head and the empty first page that
  // SAVLBL expects to find.
  REWLBL();
  RSETLBL();
  L.LBLGRD = false;
  L.LBLMIX = false;
  if (g_trace) logline("lbinit end");
}

// For callers that need no status; failures are still reported inside.
void LBINIT() {
  int ierr = 0;
  LBINIT(ierr);
}

// Only the tests call it: test reset: the label tests close the label files between tests with it.
void close_label_files() {
  files().dat.close();
  files().grids.close();
}

// ---- the page store -----------------------------------------------------------

void REWLBL() {
  if (g_trace) logline("rewlbl start");
  // The empty store: the open page is at record 2, no page is closed yet (0) and the count is 1,
  // as it includes the open page. Next = -1 in the page header means that no page follows.
  write3(1, 2, 0, 1);
  write3(2, -1, 0, 0);
  if (g_trace) logline("rewlbl end");
}

void SAVLBL(int iline, int irow, std::string_view text, bool lapp, bool& lclose, int& ierr) {
  if (g_trace) logline("savlbl start ");
  ierr = 0;
  // The unit number serves the error report alone: 63 is the page store, 85 the page file read
  // through the hook.
  int unit = 63, st = IO_OK;
  auto fail = [&](int s) {
    report("SAVLBL", "UNIT=" + std::to_string(unit), s);
    ierr = 1;
  };
  int start = 0, prev = 0, npages = 0;
  if ((st = read3(1, start, prev, npages)) != IO_OK) return fail(st);
  // Record 1 is the store's head, so a page cannot start below record 2.
  if (start < 2) return fail(IO_ERROR);
  int next = 0, nlines = 0, row0 = 0;
  if ((st = read3(start, next, nlines, row0)) != IO_OK) return fail(st);
  // The bounds keep a damaged header from driving the line loops and record numbers out of range.
  if (nlines < 0 || nlines > 10000) return fail(IO_ERROR);
  // A row of 0 or less keeps the row already stored for the page.
  if (irow > 0) row0 = irow;
  int n = std::abs(iline);
  if (n > 0) {
    std::string buf(TEXTLEN, ' ');
    int len = 0;
    bool newline = false;
    // A negative iline copies a line from the page file with its own length; the text argument is
    // not used.
    if (iline < 0) {
      unit = 85;
      std::string t;
      if (!g_display_hooks.page_label_read(len, t)) return fail(IO_EOF);
      buf = pad(t, TEXTLEN);
      len = std::clamp(len, -3, static_cast<int>(TEXTLEN));
    } else if (n > nlines) {
      for (int k = nlines + 1; k < n; ++k)
        if ((st = write_line_rec(start + k, -3, std::string(TEXTLEN, ' '))) != IO_OK) return fail(st);
      newline = true;
    } else {
      std::string t;
      if ((st = read_line_rec(start + n, len, t)) != IO_OK) return fail(st);
      buf = pad(t, TEXTLEN);
      newline = len == -3;
    }
    if (iline > 0) {
      if (newline) {
        buf.assign(TEXTLEN, ' ');
        len = 0;
      }
      // a new line starts with one blank, further texts after four blanks
      std::size_t col = static_cast<std::size_t>(std::max(len, 0)) + 5;
      if (newline) col = 2;
      std::string_view t = rtrim(text);
      for (std::size_t k = 0; k < t.size() && col - 1 + k < TEXTLEN; ++k) buf[col - 1 + k] = t[k];
      len = static_cast<int>(rtrim(buf).size());
    }
    // A line that already has text changes only when lapp is set. Otherwise the new text is
    // dropped and n = 0 leaves the line count as it was, but the row and the closing below still
    // take effect.
    if (newline || lapp || iline < 0) {
      unit = 63;
      if ((st = write_line_rec(start + n, len, buf)) != IO_OK) return fail(st);
    } else {
      n = 0;
    }
  }
  unit = 63;
  nlines = std::max(nlines, n);
  if (lclose) {
    // The request is used up here, so a caller that passes the same variable again does not close
    // the next page too.
    lclose = false;
    // An empty page is not closed; its header is rewritten and it stays open.
    if (nlines > 0) {
      // The next page starts right after the last line: closing page 2 with 3 lines writes its
      // header as (6, 3, row), the head as (6, 2, count + 1) and an empty header at record 6.
      if ((st = write3(start, start + nlines + 1, nlines, row0)) != IO_OK) return fail(st);
      npages += 1;
      prev = start;
      start = start + nlines + 1;
      if ((st = write3(1, start, prev, npages)) != IO_OK) return fail(st);
      if ((st = write3(start, -1, 0, 0)) != IO_OK) return fail(st);
    } else if ((st = write3(start, next, nlines, row0)) != IO_OK) {
      return fail(st);
    }
  } else if ((st = write3(start, next, nlines, row0)) != IO_OK) {
    return fail(st);
  }
  if (g_trace) logline("savlbl end " + std::to_string(iline));
}

bool reopen_last_page(std::span<const int> blank) {
  int start = 0, prev = 0, npages = 0;
  // prev < 2 refuses a store without a closed page and also a page that SVGLBL has marked by a
  // negative number. prev >= start refuses a page that is already reopened.
  if (read3(1, start, prev, npages) != IO_OK || prev < 2 || prev >= start || npages < 1) return false;
  int next = 0, nlines = 0, row0 = 0;
  // The open page must still be empty, because the reopened page will grow over its header record.
  if (read3(start, next, nlines, row0) != IO_OK || nlines != 0) return false;
  if (read3(prev, next, nlines, row0) != IO_OK || next != start || nlines < 0 || nlines > 10000) return false;
  for (int n : blank)
    if (n >= 1 && n <= nlines && write_line_rec(prev + n, -3, std::string(TEXTLEN, ' ')) != IO_OK) return false;
  // The page is the open one again; closing it counts it once more.
  return write3(1, prev, prev, npages - 1) == IO_OK;
}

namespace {
// Position of the page walk between GETLBL calls: prev is the last closed page as read at the
// walk's start, counter the lines of the current page already returned.
struct GetState {
  int prev = 0;
  int page = 0;
  int next = -1, nlines = 0;
  int counter = 0;
};
GetState& getst() {
  static GetState g;
  return g;
}
}  // namespace

void GETLBL(int& imode, int& irow0, bool& llast, bool& lend, bool& lgot, std::int16_t& ipage,
            std::string& text) {
  if (g_trace) logline("getlbl start " + std::to_string(imode));
  GetState& g = getst();
  lgot = false;
  // Both end flags are set on failure so that a caller looping on them stops.
  auto fail = [&](int s) {
    report("GETLBL", "ZORVLBL.DAT", s);
    llast = true;
    lend = true;
  };
  int st = IO_OK;
  if (imode == 1 || imode == 2) {
    if (imode == 1) {
      int start = 0, npages = 0;
      if ((st = read3(1, start, g.prev, npages)) != IO_OK) {
        imode = 0;
        return fail(st);
      }
      // The first page is at record 2, straight after the head.
      g.page = 2;
    } else {
      if (g.next == -1 || g.next < 2) {
        llast = true;
        lend = true;
        imode = 0;
        if (g_trace) logline("getlbl end ");
        return;
      }
      g.page = g.next;
    }
    // Set to 0 so that the caller's next call reads a line. The call that opens a page also
    // returns its first line.
    imode = 0;
    int row0 = 0;
    if ((st = read3(g.page, g.next, g.nlines, row0)) != IO_OK) return fail(st);
    if (g.nlines < 0 || g.nlines > 10000) return fail(IO_ERROR);
    irow0 = row0;
    ipage = static_cast<std::int16_t>(g.page);
    // abs is needed because SVGLBL negates the stored number of the last closed page.
    llast = g.page >= std::abs(g.prev) || g.next == -1;
    // An empty page ends at once, with lgot false and no text.
    lend = g.nlines == 0;
    g.counter = 0;
  }
  // Between lines lend is also an input: the caller must pass back the value it was given, and a
  // true value returns no line.
  if (!lend) {
    text.assign(TEXTLEN, ' ');
    int len = 0;
    std::string t;
    if ((st = read_line_rec(g.page + g.counter + 1, len, t)) != IO_OK) return fail(st);
    text = t;
    g.counter += 1;
    lgot = true;
    lend = g.counter == g.nlines;
  }
  if (g_trace) logline("getlbl end ");
}

void SVGLBL() {
  if (g_trace) logline("svglbl start");
  int start = 0, prev = 0, npages = 0, st = IO_OK;
  if ((st = read3(1, start, prev, npages)) != IO_OK) {
    report("SVGLBL", "ZORVLBL.DAT", st);
  } else if (prev > 0) {
    int next = 0, nlines = 0, row0 = 0;
    if ((st = read3(prev, next, nlines, row0)) != IO_OK || nlines < 0 || nlines > 10000) {
      report("SVGLBL", "ZORVLBL.DAT", st == IO_OK ? IO_ERROR : st);
    } else if (row0 != 0) {
      g_display_hooks.page_label_start(nlines, row0);
      for (int k = 1; k <= nlines; ++k) {
        int len = 0;
        std::string t;
        if ((st = read_line_rec(prev + k, len, t)) != IO_OK) {
          report("SVGLBL", "ZORVLBL.DAT", st);
          break;
        }
        g_display_hooks.page_label_line(len, t);
      }
      // The negated number marks the page as passed on, so a second call does nothing until SAVLBL
      // closes another page.
      write3(1, start, -prev, npages);
    }
  }
  if (g_trace) logline("svglbl end");
}

void RSTLBL(int n, int irow, int& nout, bool& lout) {
  if (g_trace) logline("rstlbl start");
  nout = n;
  for (int i = 1; i <= n; ++i) {
    bool close = i == n;
    int ierr = 0;
    SAVLBL(-i, irow, "", false, close, ierr);
  }
  LBLSTA.LLTXWAIT = false;
  lout = n > 0;
  if (g_trace) logline("rstlbl end");
}

void RSETLBL() {
  if (g_trace) logline("******rsetlbl start");
  LBLSTA.LLABEL = false;
  LBLSTA.LLTXWAIT = false;
  // Dropping the label requests also empties the screen-text queue.
  CTMPLBL();
  LBLSTA.NLBLRQ = 0;
  if (g_trace) logline("rsetlbl end");
}

// ---- the screen-text queue ---------------------------------------------------------

void CTMPLBL() {
  if (g_trace) logline("ctmplbl start");
  DirectFile f;
  if (tmp_open(f)) {
    // Setting the count to 0 is enough to empty the queue: the old text records stay in the file
    // but are not counted.
    tmp_put_count(f, 0);
    f.close();
  }
  if (g_trace) logline("ctmplbl end");
}

void STMPLBL(int iline, std::string_view text) {
  if (g_trace) logline("stmplbl start " + std::to_string(iline) + " " + std::string(text));
  DirectFile f;
  if (tmp_open(f)) {
    int n = tmp_count(f);
    // An unreadable count starts the queue again from its first text.
    if (n < 0) n = 0;
    tmp_put_count(f, n + 1);
    std::string_view t = rtrim(text);
    if (t.size() > RECLEN - 9) t = t.substr(0, RECLEN - 9);  // texts are at most 80 long
    char b[16];
    std::snprintf(b, sizeof b, "%4d%4d ", iline, static_cast<int>(t.size()));
    std::string r = pad(std::string(b) + std::string(t), RECLEN);
    // Record 1 holds the count, so text k is in record k + 1. With two texts queued the count
    // becomes 3 and the new text goes to record 4.
    f.write(n + 2, r.data(), RECLEN);
    f.close();
  }
  if (g_trace) logline("stmplbl end");
}

namespace {
// State of one pass through the queue: n texts in all, counter the 1-based number of the next one.
struct TmpQueue {
  DirectFile f;
  int n = 0, counter = 1;
};
TmpQueue& queue() {
  static TmpQueue q;
  return q;
}
}  // namespace

void GTMPLBL(std::int16_t& imode, int& iline, std::string& text) {
  if (g_trace) logline("gtmplbl start");
  TmpQueue& q = queue();
  // Ending a pass also empties the queue on disk, so each text is handed out in one pass.
  auto end_queue = [&](std::int16_t mode) {
    if (q.f.is_open()) {
      tmp_put_count(q.f, 0);
      q.f.close();
    }
    imode = mode;
  };
  // Mode 1 starts a pass and goes on to return the first text in the same call.
  if (imode == 1) {
    q.f.close();
    if (!tmp_open(q.f)) {
      imode = -2;
      if (g_trace) logline("gtmplbl end");
      return;
    }
    q.n = tmp_count(q.f);
    q.counter = 1;
    if (q.n <= 0) {
      end_queue(-2);
      if (g_trace) logline("gtmplbl end");
      return;
    }
  }
  if (!q.f.is_open()) {
    imode = -2;
    return;
  }
  text.assign(80, ' ');
  unsigned char buf[RECLEN];
  if (q.f.read(q.counter + 1, buf, RECLEN) != IO_OK) {
    // an unreadable record ends the queue as after its last text
    end_queue(-2);
    if (g_trace) logline("gtmplbl end");
    return;
  }
  std::string r(reinterpret_cast<char*>(buf), RECLEN);
  // Columns 1-4 hold the line number, 5-8 the text length, and the text starts in column 10, as
  // STMPLBL wrote them.
  iline = std::atoi(r.substr(0, 4).c_str());
  int len = std::clamp(std::atoi(r.substr(4, 4).c_str()), 0, static_cast<int>(RECLEN - 9));
  text = r.substr(9, static_cast<std::size_t>(len));
  imode = 0;
  // On return 0 means more texts follow, -1 that this text is valid and the last, -2 that there is
  // no text. A caller must use the text before stopping on -1.
  if (q.counter == q.n) end_queue(-1);
  q.counter += 1;
  if (g_trace) logline("gtmplbl end");
}

// Only the tests call it: test reader: the label tests read the label file's head with it.
bool label_store_head(LabelStoreHead& h) { return read3(1, h.start, h.prev, h.npages) == IO_OK; }
// Only the tests call it: test reader: the label tests read a page head of the label file with it.
bool label_page_head(int rec, LabelPageHead& h) { return read3(rec, h.next, h.nlines, h.row0) == IO_OK; }
// Only the tests call it: test reader: the label tests read a line record of the label file with it.
bool label_line(int rec, int& len, std::string& text) { return read_line_rec(rec, len, text) == IO_OK; }

}  // namespace zv
