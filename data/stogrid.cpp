/*
 * Computes grid statistics, keeps stack planes in numbered files and appends readable grid blocks
 * to GRIDS.OUT. The storage writer turns row-ordered planes into column-ordered records of
 * little-endian floats, and the reader turns them back, so the two loops must stay mirror images.
 * Both FILDMP forms end in the one taking a field name, which opens the dump through
 * begin_grid_dump, builds its block in memory from GRIDHDR and FILINF, and writes it at the end of
 * the file. The open dump file is shared by all calls of the run.
 */
#include "data/stogrid.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "common/datafile.h"
#include "common/endian.h"
#include "common/filinf.h"
#include "common/missing.h"
#include "common/gridhdr.h"
#include "common/paths.h"
#include "common/recfile.h"
#include "common/runlog.h"
#include "data/dircache.h"
#include "data/reader_state.h"

namespace zv {

// Works in one pass, first turning -9999, plus or minus m and magnitudes above 1.0e24 into m.
// Whatever is not below m then counts as missing, so m must lie above every real value of the
// grid.
GridStats GDSTAT(const float* grid, int nx, int ny, float m) {
  if (g_trace) logline("gdstat start " + std::to_string(nx) + " " + std::to_string(ny));
  GridStats s;
  if (ny < 1 || nx < 1) {
    s.status = 999;
    return s;
  }
  double sum = 0, sum2 = 0;
  const long long total = static_cast<long long>(nx) * ny;
  for (long long k = 0; k < total; ++k) {
    float v = grid[k];
    if (v == -9999.0f || std::fabs(v) == m || std::fabs(v) > 1.0e24f) v = m;
    // Written as a negation so that a NaN, which compares false with everything, is counted as
    // missing too.
    if (!(v < m)) {
      ++s.nmiss;
      continue;
    }
    s.vmin = std::min(s.vmin, v);
    s.vmax = std::max(s.vmax, v);
    sum += v;
    sum2 += static_cast<double>(v) * v;
  }
  const double n = static_cast<double>(total - s.nmiss);
  // The count is whole, so 1.01 separates one valid point from two; a single point has no spread
  // to report.
  if (n < 1.01) {
    s.mean = s.sdev = 0;
    s.status = 999;
  } else {
    s.mean = static_cast<float>(sum / n);
    const double d = static_cast<double>(s.vmax) - s.vmin;
    double sc = std::max(std::fabs(s.vmax), std::fabs(s.vmin));
    if (sc < 1.0e-21) sc += 1.0e-21;
    // The range is judged against the largest magnitude: 273.15 to 273.16 gives about 0.01 /
    // 273.16 = 0.00004, below 0.0001, hence 998. A range of exactly 0 goes on to the variance
    // instead.
    if (d != 0 && std::fabs(d / sc) < 0.0001) {
      s.sdev = 0;
      s.status = 998;
    } else {
      const double var = sum2 / n - (sum / n) * (sum / n);
      // Rounding can leave the variance zero or slightly negative; the floor avoids the root of a
      // negative number and keeps the deviation above zero.
      s.sdev = var > 1.0e-30 ? static_cast<float>(std::sqrt(var)) : 1.0e-15f;
      s.status = 0;
    }
  }
  if (g_trace) logline("gdstat end " + std::to_string(s.status));
  return s;
}

std::string storage_file_name(int kind, int number) {
  char b[16];
  std::snprintf(b, sizeof b, "%s%02d", kind == 2 ? "STOV" : "STOS", number);
  return b;
}

namespace {
// One plane in column order (all rows of column 1 first).
std::vector<unsigned char> column_order(const float* p, int nx, int ny) {
  std::vector<unsigned char> r(static_cast<std::size_t>(nx) * ny * 4);
  std::size_t o = 0;
  // With nx 3 and ny 2, the elements at row-order indexes 0 to 5 are written in the order 0, 3, 1,
  // 4, 2, 5.
  for (int i = 0; i < nx; ++i)
    for (int j = 0; j < ny; ++j, o += 4) le::put_f32(r.data() + o, p[static_cast<std::size_t>(j) * nx + i]);
  return r;
}
}  // namespace

int WRITESTORAGEFILE(float* stack, int nx, int ny, int top, int kind, int number) {
  if (g_trace)
    logline("WRITESTORAGEFILE start " + std::to_string(top) + " " + std::to_string(kind) + " " + std::to_string(number));
  const std::size_t np = static_cast<std::size_t>(nx) * ny;
  // Kind 2 also writes the plane below `top`, so `top` must be at least 2 there, or the pointer
  // would fall before the stack.
  if (number < 0 || number > 99 || top < kind || np == 0) return 1;
  RecordFile f;
  const std::string path = resolve(storage_file_name(kind, number));
  // The earlier grid of this number is gone from here on, even if the new write fails.
  remove_file(path);
  if (f.open(path, OpenStatus::New) != IO_OK) return 1;
  int st = 0;
  // The lower plane goes first; the reader puts the records back in the same order, lower plane
  // first.
  if (kind == 2) st = f.write(column_order(stack + (top - 2) * np, nx, ny));
  if (st == IO_OK) st = f.write(column_order(stack + (top - 1) * np, nx, ny));
  f.close();
  if (g_trace) logline("WRITESTORAGEFILE end");
  return st == IO_OK ? 0 : 1;
}

// `top` is the number of planes in use, so the first record lands at stack + top * np, and the
// caller must have room for one plane, or two for kind 2.
int READSTORAGEFILE(float* stack, int nx, int ny, int top, int kind, int number) {
  if (g_trace)
    logline("READSTORAGEFILE start " + std::to_string(top) + " " + std::to_string(kind) + " " + std::to_string(number));
  const std::size_t np = static_cast<std::size_t>(nx) * ny;
  const std::string path = resolve(storage_file_name(kind, number));
  if (number < 0 || number > 99 || np == 0 || !file_exists(path)) {
    logline("READSTORAGEFILE: NO STORED GRID " + storage_file_name(kind, number));
    return 1;
  }
  RecordFile f;
  if (f.open(path, OpenStatus::Old) != IO_OK) return 1;
  // All records are read and checked before the stack is touched, so a bad second record cannot
  // leave half a pair there. The size check also refuses a grid stored with another number of
  // points.
  std::vector<std::vector<unsigned char>> recs(static_cast<std::size_t>(kind == 2 ? 2 : 1));
  for (auto& r : recs)
    if (f.read(r) != IO_OK || r.size() != np * 4) {
      logline("READSTORAGEFILE: DAMAGED STORED GRID " + storage_file_name(kind, number));
      return 1;
    }
  for (std::size_t q = 0; q < recs.size(); ++q) {
    float* p = stack + (static_cast<std::size_t>(top) + q) * np;
    std::size_t o = 0;
    for (int i = 0; i < nx; ++i)
      for (int j = 0; j < ny; ++j, o += 4) p[static_cast<std::size_t>(j) * nx + i] = finite_or_missing(le::get_f32(recs[q].data() + o));
  }
  if (g_trace) logline("READSTORAGEFILE end");
  return 0;
}

std::string dump_value(float v) {
  char b[64];
  const double a = std::fabs(static_cast<double>(v));
  std::snprintf(b, sizeof b, "%11.5f", static_cast<double>(v));
  // Fixed notation stays for zero, for values that are not finite, and from 0.01 up while the text
  // fits 11 places. 100000 needs 12, so it becomes 0.10000E+06.
  if (!std::isfinite(v) || v == 0.0f || (a >= 0.01 && std::string_view(b).size() <= 11)) return b;
  // d.dddd x 10^x is written 0.ddddd x 10^(x+1), the rounding left to the
  // formatter (9.999996 becomes 1.0000E+01, so 0.10000E+02).
  std::snprintf(b, sizeof b, "%.4E", a);
  const std::string t = b;
  const std::size_t epos = t.find('E');
  const int x = std::atoi(t.c_str() + epos + 1) + 1;
  // The point is skipped when taking the five digits: -0.005 formats as 5.0000E-03, giving digits
  // 50000 and x = -2, hence -.50000E-02.
  const std::string digits = t.substr(0, 1) + t.substr(2, 4);
  std::snprintf(b, sizeof b, "%s.%sE%c%02d", v < 0 ? "-" : "0", digits.c_str(), x < 0 ? '-' : '+', x < 0 ? -x : x);
  return b;
}

std::string FILDMP(const float* grid, int nx, int ny, const std::vector<Item>& items, const std::string& delims,
                   int nitems, int current) {
  // An index outside the list gives an empty PARAM instead of reading past the items.
  const std::string_view param =
      current >= 0 && current < static_cast<int>(items.size()) ? items[current].view().substr(0, 4) : "";
  return FILDMP(grid, nx, ny, items, delims, nitems, param);
}

namespace {

TextFile& grids_out() {
  static TextFile out;
  return out;
}

}  // namespace

bool begin_grid_dump() {
  TextFile& out = grids_out();
  // Both the run's flag and the handle must say open; if either does not, the file is removed and
  // started afresh.
  if (g_data_run.grids_out_open && out.is_open()) return true;
  const std::string p = resolve("GRIDS.OUT");
  remove_file(p);
  if (out.open(p, OpenStatus::Unknown) != IO_OK) return false;
  g_data_run.grids_out_open = true;
  return true;
}

std::string FILDMP(const float* grid, int nx, int ny, const std::vector<Item>& items, const std::string& delims,
                   int nitems, std::string_view field) {
  if (g_trace) logline("fildmp start");
  // Cleared so that an error number left by an earlier call is not reported as the reason for this
  // one.
  errno = 0;
  if (!begin_grid_dump()) return errno != 0 ? std::strerror(errno) : "it cannot be opened";
  TextFile& out = grids_out();
  out.seek_end();
  // Remembers where the block starts, so that a failed write can be cut back to exactly this
  // point.
  const std::size_t before = out.position();
  // The block is written to disk in one write once made.
  std::vector<std::string> block;
  const GridHdrBlock& h = GRIDHDR;
  // Options 1 and 2 name the first or second layer level alone, higher ones name both, and
  // otherwise the plain level stands. The hours below follow TIMOPT in the same way.
  Name4 l1 = h.LEVEL, l2;
  if (h.LYROPT == 1) l1 = h.LAYER[0];
  else if (h.LYROPT == 2) l1 = h.LAYER[1];
  else if (h.LYROPT > 2) {
    l1 = h.LAYER[0];
    l2 = h.LAYER[1];
  }
  int h1 = h.FHR, h2 = 0;
  if (h.TIMOPT == 1) h1 = h.FHRS[0];
  else if (h.TIMOPT == 2) h1 = h.FHRS[1];
  else if (h.TIMOPT > 2) {
    h1 = h.FHRS[0];
    h2 = h.FHRS[1];
  }
  RctySlot s;
  if (cache_read_slot(FILINF.NUMFIL, s)) FILINF.CURFIL = s.name.view().substr(0, 45);
  const int nf = FILINF.NUMFIL;
  // Squeezes the file number into one character: 9 stays '9', 10 becomes 'A', 12 becomes 'C', and
  // a negative number shows as '0'.
  const char fc = nf <= 9 ? static_cast<char>('0' + std::max(nf, 0)) : static_cast<char>('A' + nf - 10);
  char b[256];
  std::snprintf(b, sizeof b, " %-4.4s:LVL=%-4.4s:LYR=%-4.4s/%-4.4s:FHR=%3d :FHRS=%3d/%3d::FIL%c=%-22.22s", h.IMODEL.data(),
                h.LEVEL.data(), h.LAYER[0].data(), h.LAYER[1].data(), h.FHR, h.FHRS[0], h.FHRS[1], fc,
                FILINF.CURFIL.data());
  block.emplace_back(b);
  std::string l = [&] {
    char d[64];
    std::snprintf(d, sizeof d, " %4d/%2d/%2d/%2d--", FILINF.IRUNYR, FILINF.IRUNMO, FILINF.IRUNDY, FILINF.IRUNHR);
    return std::string(d);
  }();
  // Each item whole (at least four places), so that the line tells
  // "LAPSP 850-500" from "LAPS 850-".
  for (int i = 0; i < std::min(nitems, 13) && i < static_cast<int>(items.size()); ++i) {
    const std::string_view word = rtrim(items[i].view());
    l += std::string(word) + std::string(word.size() < 4 ? 4 - word.size() : 0, ' ') +
         (i < static_cast<int>(delims.size()) ? delims[i] : ' ');
  }
  block.emplace_back(l);
  // A fixed layout, (2I5, 1X, 3(1X, A4), 2I5) after the "=", that scripts
  // read by column: the name of the word that computed the grid in its first
  // four characters, so that a longer name ("PWATER", "SHRVCT03U") cannot
  // push the levels and hours out of their columns.
  const std::string param(field.substr(0, std::min<std::size_t>(4, field.size())));
  std::snprintf(b, sizeof b, " NX,NY,PARAM,LV1,LV2,HR1,HR2=%5d%5d  %-4.4s %-4.4s %-4.4s%5d", nx, ny, param.c_str(),
                l1.data(), l2.data(), h1);
  std::string l3 = b;
  // The second hour is written only when the time operation uses both; otherwise the line ends
  // after HR1.
  if (h.TIMOPT > 2) {
    std::snprintf(b, sizeof b, "%5d", h2);
    l3 += b;
  }
  block.emplace_back(l3);
  std::string line;
  const long long total = static_cast<long long>(nx) * ny;
  for (long long k = 0; k < total; ++k) {
    line += ' ';
    // One marker for a missing point whichever routine left it: the grid
    // kernels store 1.0E30, the deformation words 1.0E37, most routines
    // 9.9E31, and a value read from a file may be no number at all.
    const float v = grid[k];
    line += dump_value(v > MISS_T25 || !std::isfinite(v) ? RMISSD : v);
    // Ends a line after seven values, and after the last point so that a shorter final row is not
    // lost.
    if ((k + 1) % 7 == 0 || k + 1 == total) {
      block.emplace_back(line);
      line.clear();
    }
  }
  block.emplace_back(" ----END GRID----");
  errno = 0;
  if (out.write_lines(block) != IO_OK) {
    const std::string why = errno != 0 ? std::strerror(errno) : "the write failed";
    out.cut_at(before);
    logline("FILDMP: GRIDS.OUT NOT WRITTEN - " + why);
    return why;
  }
  if (g_trace) logline("fildmp end");
  return {};
}

}  // namespace zv
