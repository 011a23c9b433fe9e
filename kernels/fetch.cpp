// Field fetch of the grid operators.
#include "kernels/fetch.h"

#include <cstddef>
#include <span>

#include "common/hooks_exec.h"
#include "data/getlvl.h"
#include "data/mpfltn.h"

namespace zv {

int fetch_grid(const Item& name, float* plane, int nx, int ny) {
  if (nx < 1 || ny < 1) return 1;
  if (g_exec_hooks.grdget) {
    const std::size_t n = static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny);
    return g_exec_hooks.grdget(name, {plane, n}, nx, ny);
  }
  Chars<10> nm = name.view();
  int x = nx, y = ny, st = 0;
  GRDGET(nm, plane, x, y, st);
  return st;
}

int geometry_grid(std::string_view name, float* plane, int nx, int ny) {
  if (nx < 1 || ny < 1) return 1;
  const std::size_t n = static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny);
  if (g_exec_hooks.grdget) return g_exec_hooks.grdget(Item(name), {plane, n}, nx, ny);
  int st = 0;
  // The plane holds the working grid: a reader window of another size is
  // refused rather than written past it.
  MPFLTN(std::span<float>(plane, n), Chars<8>(name).view(), st);
  return st;
}

}  // namespace zv
