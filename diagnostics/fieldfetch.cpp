/*
 * Reads named grids into a work buffer and hands nx*ny values to the caller only when the status
 * is 0, so a failed fetch leaves the caller's array as it was. The fetches that take a level and
 * hour hold a SelectionGuard while they run; keyword_fetch works at the current selection, and
 * fetch_at sets that selection before calling it.
 */
#include "diagnostics/fieldfetch.h"

#include <algorithm>
#include <string>

#include "common/datafile.h"
#include "common/gridhdr.h"
#include "data/getlvl.h"
#include "data/reader_state.h"
#include "diagnostics/levellist.h"
#include "kernels/fetch.h"

namespace zv {

namespace {

void copy_out(const FetchBuffers& b, float* out) {
  std::copy(b.work.begin(), b.work.begin() + static_cast<std::ptrdiff_t>(b.points()), out);
}

// The memory of the largest buffers dropped on this thread.
thread_local FetchBuffers::Planes t_spare;

}  // namespace

FetchBuffers::FetchBuffers(int nx_, int ny_) : nx(nx_), ny(ny_) {
  // Takes over this thread's spare block, leaving the spare empty. A second buffer made while this
  // one lives therefore allocates its own memory.
  work.swap(t_spare);
  work.assign(points() * 3, 0.0f);
}

FetchBuffers::~FetchBuffers() {
  // Keeps the larger block; the smaller one ends up in work and is freed with it.
  if (work.capacity() > t_spare.capacity()) t_spare.swap(work);
}

int level_fetch(FetchBuffers& b, std::string_view name, const Name4& level, std::int16_t hour, float* out) {
  if (b.nx < 1 || b.ny < 1) return 1;
  SelectionGuard keep;
  Chars<8> n(name);
  Name4 lv = level;
  int st = 0;
  GETLVL(n, b.work.data(), b.nx, b.ny, lv, hour, st);
  if (st == 0) copy_out(b, out);
  return st;
}

int level_fetch_near_ground(FetchBuffers& b, std::string_view name, const Name4& level, std::int16_t hour,
                            float* out) {
  int st = level_fetch(b, name, level, hour, out);
  // Any nonzero status leads to the next level, and the caller sees the status of the last try.
  if (st != 0) st = level_fetch(b, name, Name4("  2M"), hour, out);
  if (st != 0) st = level_fetch(b, name, Name4(" 10M"), hour, out);
  return st;
}

int grid_fetch(FetchBuffers& b, std::string_view name, const Name4& level, std::int16_t hour, float* out) {
  if (b.nx < 1 || b.ny < 1) return 1;
  SelectionGuard keep;
  GRIDHDR.LEVEL = level;
  GRIDHDR.FHR = hour;
  GRIDHDR.LYROPT = 0;
  GRIDHDR.TIMOPT = 0;
  Chars<10> n(name);
  // The nonzero start keeps the planes from being copied if GRDGET leaves st unset.
  int x = b.nx, y = b.ny, st = -999;
  GRDGET(n, b.work.data(), x, y, st);
  if (st == 0) copy_out(b, out);
  return st;
}

int keyword_fetch(FetchBuffers& b, std::string_view name, float* out, bool quiet) {
  if (b.nx < 1 || b.ny < 1) return 1;
  const int st = fetch_grid(Item(name), b.work.data(), b.nx, b.ny, quiet);
  if (st == 0) copy_out(b, out);
  return st;
}

int fetch_at(FetchBuffers& b, std::string_view name, const Name4& level, std::int16_t hour, float* out) {
  if (b.nx < 1 || b.ny < 1) return 1;
  SelectionGuard keep;
  GRIDHDR.LEVEL = level;
  GRIDHDR.FHR = hour;
  GRIDHDR.LYROPT = 0;
  GRIDHDR.TIMOPT = 0;
  return keyword_fetch(b, name, out, true);
}

}  // namespace zv
