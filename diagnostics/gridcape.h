#pragma once
// Stability and convective parameters on whole grids, column by column:
// the column collection over the levels of the current level list
// (GETPARCEL), the per-column sounding analysis (CALCCAPE) and the
// dispatcher that turns a parameter name into a grid (GETSTAB).
//
// Grids are nx by ny, x fastest.  Result grids hold 9.9E31 wherever the
// analysis reports a missing value (9.9E31, -9999 or -9.9E31); CAPE -1 and
// CIN 1 (no positive area) are values.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "common/hugepages.h"
#include "common/text.h"

namespace zv {

class ProgressRun;

// The collected columns of one request.  Planes are stored level by level
// and, in each level, slot by slot (pressure hPa, height m, temperature and
// dew point Celsius, east and north wind as stored), so a level's field is
// one contiguous plane as the fetch delivers it.
struct ColumnStore {
  enum Slot : int { P = 0, Z, T, TD, U, V, NSLOT };
  // The most levels a column holds; further levels of the list are left out
  // with one run-log line.
  static constexpr int MAX_LEVELS = 500;

  int nx = 0, ny = 0;
  int nlev = 0;
  std::vector<Name4> codes;     // the collected levels, lowest first
  std::vector<float> origin;    // per level: 1 height read, 10 from a boundary-layer code, 0 none
  std::vector<float, HugePageAllocator<float>> values;  // nlev * NSLOT planes
  std::vector<float> zsfc;      // terrain height (m), one plane

  std::size_t points() const { return static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny); }
  float* plane(int level, Slot s) {
    return values.data() + (static_cast<std::size_t>(level) * NSLOT + s) * points();
  }
  const float* plane(int level, Slot s) const {
    return values.data() + (static_cast<std::size_t>(level) * NSLOT + s) * points();
  }
  float at(int level, Slot s, std::size_t k) const { return plane(level, s)[k]; }
};

// Collects the columns of every grid point over the levels of CURRLEV.DSP
// (rewritten first), ordered without the boundary-layer levels unless iflg
// is 1, at the current forecast hour: pressure, height, temperature, dew
// point and wind, with the surface fallbacks and the repair of missing
// levels.  Sets ESTFLG, SFCHFLG and PRCLLEV.  Status 0; 1 when the level
// list cannot be read or the store does not fit in memory; 2 with fewer
// than 5 levels.  The current level and hour are restored on every path.
int GETPARCEL(ColumnStore& store, int nx, int ny, std::int16_t iflg);

// Fills grid with the quantity of mode code iflg at every column of the
// store.  The progress goes to progress when given, else to a run of its
// own named what.
void CALCCAPE(float* grid, const ColumnStore& store, std::int16_t iflg, ProgressRun* progress = nullptr,
              std::string_view what = "CAPE");

// The mode code of a column-analysis name ("CPOS" 1, "CNEG" -1, ...,
// "RHDIFINV" 221); none for any other name.
std::optional<int> stability_code(std::string_view name);
// True for the names computed from a few fixed levels without columns
// ("LIFT", "SHOW", "SWET", "KINX", "TOTL", "CTOT", "VTOT" and the lifted
// index's other names).
bool classic_index_name(std::string_view name);

// True when the command line names a parcel ("MUSI", "SBSI", "MLSI" or
// "USSI" as a word of its own).
bool line_names_a_parcel(std::string_view line);

// The grid of the parameter name (blank-padded or trimmed) into grid.
// iflg receives the mode code.  Status 0; 1 when the level list fails, the
// name names nothing the dispatcher computes (with a run-log line), or the
// wind-profile names whose routine is not built; 2 with fewer than 5
// levels; a classic index passes its routine's status.  IPRGMSG is 1 after
// every request.  The parcel option is the surface-based one unless the
// command line names a parcel.
// Every name GETSTAB computes, in its own order: the classic indices, the
// Richardson numbers, the column-analysis names and "LFTDX*" (a trailing "*"
// stands for any ending).
std::vector<std::string_view> stability_names();

int GETSTAB(Chars<10>& name, float* grid, int nx, int ny, const Name4& level, std::int16_t hour, int& iflg);

}  // namespace zv
