#pragma once
// The grid stack: one large array of grid planes owned by the shell, with the
// names of up to 20 stacked grids: the whole word (up to 10 characters) that
// fetched or computed each, so that a dumped grid says where it came from
// ("PWATER" and "PWATT" are different fields).
#include <cstddef>
#include <vector>

#include "common/gridhdr.h"
#include "common/text.h"
#include "common/zeroed.h"

namespace zv {

struct GridStack {
  static constexpr std::size_t CAPACITY = 5'500'000;  // values
  static constexpr int MAXNAMES = 20;
  ZeroedFloats data;  // zeroed page by page as planes are first used
  Item STKNAM[MAXNAMES];
  // The selection (level, layer, hours) a field was fetched with, and the
  // name it was fetched under: a dump of several fields fetched on one line
  // names each grid's own level and hour, not the last fetch's.
  GridHdrBlock STKHDR[MAXNAMES];
  Item STKHDRNAM[MAXNAMES];
  void note_fetch(int k, const Item& name, const GridHdrBlock& h) {
    if (k < 1 || k > MAXNAMES) return;
    STKHDR[k - 1] = h;
    STKHDRNAM[k - 1] = name;
  }
  // The header plane k was fetched with, when it still holds that field.
  const GridHdrBlock* fetched_header(int k) const {
    if (k < 1 || k > MAXNAMES || STKHDRNAM[k - 1].is_blank()) return nullptr;
    return STKHDRNAM[k - 1] == STKNAM[k - 1] ? &STKHDR[k - 1] : nullptr;
  }
  GridStack() : data(CAPACITY, 0.0f) {}
  // A stack of another size (values), e.g. the private stack of a masked line.
  explicit GridStack(std::size_t values) : data(values, 0.0f) {}
  // Planes of the open file's grid the stack always has room for: an
  // operator's operands, its result and the planes a fetch works in.
  static constexpr std::size_t MIN_PLANES = 10;
  // Grows the stack (it never shrinks) so that `depth` planes of nx*ny fit.
  // Called between command lines after a data file is opened: planes of
  // another grid size mean nothing for the new grid, so a growth starts from
  // zeros (and the old array is released first, which keeps the peak low).
  // Plane pointers do not survive a growth.
  void fit(std::size_t nx, std::size_t ny, std::size_t depth = MIN_PLANES) {
    const std::size_t need = nx * ny * depth;
    if (need <= data.size()) return;
    data.assign(need, 0.0f);  // releases the old array first
  }
  // Planes of nx*ny that fit.
  std::size_t planes(std::size_t nx, std::size_t ny) const {
    return nx * ny == 0 ? 0 : data.size() / (nx * ny);
  }
  float* plane(std::size_t k, std::size_t nxny) { return data.data() + k * nxny; }
};

}  // namespace zv
