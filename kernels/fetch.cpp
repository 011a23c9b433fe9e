// Field fetch of the grid operators and the executor.
#include "kernels/fetch.h"

#include <cstddef>
#include <span>

#include "data/filestep.h"
#include "data/getlvl.h"
#include "data/mpfltn.h"

namespace zv {

[[gnu::weak]] int fetch_grid(const Item& name, float* plane, int nx, int ny, bool quiet) {
  if (nx < 1 || ny < 1) return 1;
  Chars<10> nm = name.view();
  int x = nx, y = ny, st = quiet ? -999 : 0;
  GRDGET(nm, plane, x, y, st);
  return st;
}

[[gnu::weak]] int geometry_grid(std::string_view name, float* plane, int nx, int ny) {
  if (nx < 1 || ny < 1) return 1;
  const std::size_t n = static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny);
  int st = 0;
  // The plane holds the working grid: a reader window of another size is
  // refused rather than written past it.
  MPFLTN(std::span<float>(plane, n), Chars<8>(name).view(), st);
  return st;
}

[[gnu::weak]] int map_latitudes(float* plane, int /*nx*/, int /*ny*/) {
  int st = 0;
  MPFLTN(plane, "ALAT    ", st);
  return st;
}

[[gnu::weak]] int change_data_file(std::string_view item, int& nx, int& ny, float* plane) {
  int st = 0;
  REOPEN(item, nx, ny, plane, st);
  return st;
}

}  // namespace zv
