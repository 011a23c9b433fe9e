#pragma once
// Field fetches of the thermodynamic grid routines.  Each fetch works in the
// routine's own buffers (never in stack planes above the target) and leaves
// the selection it changed as it found it: the current level and hour, the
// layer and hour-pair selectors, the label state, the derivation selector and
// the name of the field being read.
#include <cstdint>
#include <string_view>
#include <vector>

#include "common/hugepages.h"
#include "common/text.h"

namespace zv {

// Work space of the fetches: three planes of nx*ny, made once per routine.
// The planes come cleared.  Their memory is mapped on its own (outside the
// heap) and handed on to the next routine's buffers of the same thread: a
// fetch inside a fetch makes and drops buffers of the grid's size per level,
// and fresh memory each time costs page faults.
struct FetchBuffers {
  using Planes = std::vector<float, HugePageAllocator<float, 64u << 10>>;
  int nx = 0, ny = 0;
  Planes work;
  FetchBuffers(int nx_, int ny_);
  ~FetchBuffers();
  FetchBuffers(const FetchBuffers&) = delete;
  FetchBuffers& operator=(const FetchBuffers&) = delete;
  std::size_t points() const { return static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny); }
};

// The level-fallback fetch (stored field or its substitutes; temperatures and
// dew points in kelvin) of name at level and hour into out.  Status 0 or the
// reader's status.
int level_fetch(FetchBuffers& b, std::string_view name, const Name4& level, std::int16_t hour, float* out);

// The same, trying "  2M" and then " 10M" after level when the field is not
// there.
int level_fetch_near_ground(FetchBuffers& b, std::string_view name, const Name4& level, std::int16_t hour,
                            float* out);

// The grid fetch (derivations included; "TEMP" and "DWPT" in Celsius, "TMPK"
// in kelvin) of name at level and hour, without layer or hour-pair
// operations and without messages.
int grid_fetch(FetchBuffers& b, std::string_view name, const Name4& level, std::int16_t hour, float* out);

// The grid fetch through the executor's fetch at the current selection
// (layer and hour-pair operations included), for the keyword routines;
// quiet: no "not found" message line.
int keyword_fetch(FetchBuffers& b, std::string_view name, float* out, bool quiet = false);

// The executor's fetch (as keyword_fetch, quiet) of name at level and hour,
// without layer or hour-pair operations; the selection is restored.
int fetch_at(FetchBuffers& b, std::string_view name, const Name4& level, std::int16_t hour, float* out);

}  // namespace zv
