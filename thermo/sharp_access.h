#pragma once
// Access to the sounding table of SHARP95_STRUCT (common/sharp95.h): the
// validity test, column and level lookups and the interpolators every routine
// of the sounding-analysis module reads the table through.
//
// Coordinate codes: 950 means pressure (hPa), 1 height (m above mean sea
// level).  Level indices count from 0 for the lowest row.  Missing results
// are -9999.0; a scalar asked for outside the valid range of its column reads
// 0.0 (callers rely on it), a wind there -9999.0.  Nothing allocates.
#include <cstdint>
#include <string_view>
#include <vector>

#include "common/sharp95.h"

namespace zv {

inline constexpr std::int16_t COORD_PRES = 950;
inline constexpr std::int16_t COORD_HGHT = 1;

// True when -998.0 <= v <= 200000.0.
inline bool QC(float v) { return v >= -998.0f && v <= 200000.0f; }

// Column of a name (blank-padded compare): 0 "PRES", 1 "HGHT", 2 "TEMP",
// 3 "DWPT", 4 "DRCT", 5 "SPED"; -1 for anything else ("OMEG" included).
std::int16_t GETPARMINDEX(std::string_view name);
// Lowest row whose temperature is valid; 0 when none (or the table is empty).
std::int16_t SFC();
// Nearest row at or above (direction 1) or at or below (any other direction)
// the coordinate value whose coordinate and parameter column are valid; -1
// when none, for an unknown code or column, or an empty table.
std::int16_t GETLEVELINDEX(std::int16_t parm, float coord, std::int16_t direction, std::int16_t code);
// The grid kernels write a sounding per column and then call the analysis
// thousands of times on it.  index_sounding_rows examines the table once
// (on this thread): where a coordinate column is valid in every row and
// strictly ordered (pressure falling, height rising) and the parameter
// column valid in every row, GETLEVELINDEX then finds its row by halving
// instead of a scan, with the same answer.  The index holds until the next
// call or drop_sounding_index; only a writer of the table may set it.
void index_sounding_rows();
void drop_sounding_index();
// The most-unstable parcel's start found on the indexed table, kept until
// the index is made again; null without an index.
struct IndexedStart {
  bool known = false, found = false;
  float p = 0.0f, t = 0.0f, td = 0.0f;
};
IndexedStart* indexed_most_unstable_start();
// The last few full lifts of the module on the indexed table (the start,
// the buoyancy measure, the results and the answer), kept until the index
// is made again; null without an index.
struct IndexedLift {
  bool used = false, virtual_buoyancy = false;
  int parts = 0;  // the LiftParts worked out (as a number)
  float p0 = 0.0f, t0 = 0.0f, td0 = 0.0f, answer = 0.0f;
  ParcelResults r;
};
struct IndexedLifts {
  static constexpr int N = 4;
  IndexedLift slot[N];
  int next = 0;
};
IndexedLifts* indexed_lifts();
// The energy answers of a search's row parcels on the indexed table (per
// row: bit 0 asked, bit 1 at least the bounds, bit 2 above them; [0] for
// virtual temperatures, [1] for plain ones) for the bounds given, kept until
// the index is made again; null without an index.
struct IndexedAnswers {
  float cape_min = 0.0f, cin_min = 0.0f;
  bool set = false;
  std::vector<unsigned char> row[2];
};
IndexedAnswers* indexed_energy_answers();
// Drops the index on leaving (the kernels open one around their loop).
struct SoundingIndexScope {
  SoundingIndexScope() = default;
  ~SoundingIndexScope() { drop_sounding_index(); }
  SoundingIndexScope(const SoundingIndexScope&) = delete;
  SoundingIndexScope& operator=(const SoundingIndexScope&) = delete;
};
// Inside the grid kernels' loop nothing reads the module's block after a
// column's analysis (the next column fills it again): the analysis may then
// leave out lifts whose results only the block would keep (the inflow-layer
// search's last parcel, the effective layer's top where only its base is
// read).  Untraced runs only; the kernels' last point runs in full, so the
// block after the call is as a run of every step leaves it.
bool module_results_unread();
struct ModuleResultsUnreadScope {
  explicit ModuleResultsUnreadScope(bool unread);
  ~ModuleResultsUnreadScope();
  ModuleResultsUnreadScope(const ModuleResultsUnreadScope&) = delete;
  ModuleResultsUnreadScope& operator=(const ModuleResultsUnreadScope&) = delete;

 private:
  bool saved_;
};
// On an indexed table whose pressures fall and whose heights, temperatures
// and dew points are valid in every row: the height, temperature and dew
// point at pressure p as I_HGHT, I_TEMP and I_DWPT give them (the level
// pair found once); false (nothing written) on any other table.
bool indexed_levels_at(float p, float& z, float& t, float& td);
// On a table indexed_levels_at answers for: the height and the sounding's
// virtual (or plain) temperature at p, as I_HGHT and I_VTMP (I_TEMP) give
// them; false on any other table.
bool indexed_env_at(float p, bool virtual_t, float& h, float& env);
// On a table indexed_levels_at answers for: the height and the sounding's
// potential temperature at p (1000 hPa reference; its virtual temperature
// when virtual_t), as the lift's dry ascent works them out from I_HGHT,
// I_TEMP and I_DWPT, kept per pressure for the column (the lifts of a
// column's row parcels meet the same pressures); false on any other table.
bool indexed_dry_env(float p, bool virtual_t, float& h, float& th);
// On a table indexed_levels_at answers for, at the pressure p where a lift
// leaves its dry ascent: the height, the dry ascent's potential temperature
// (as indexed_dry_env gives it; not kept) and the sounding's value the moist
// ascent compares with (as indexed_env_at gives it), from one
// interpolation; theta_f is theta_factor(p, 1000) (thermo/qdxfunctions.h).
// False on any other table.
bool indexed_lcl_env(float p, bool virtual_t, float theta_f, float& h, float& dry_th, float& env);
// On an indexed table ordered in pressure and height with valid heights,
// temperatures and dew points, for p_top..p_bottom within its rows: an
// upper bound of the virtual potential temperature indexed_dry_env gives at
// any pressure from p_top to p_bottom (kept per pair of rows for the
// column); false on any other table or where the bound's ranges are left
// (dew points -100 to 45 C, pressures 250 to 1100 hPa).
bool indexed_dry_env_max(float p_top, float p_bottom, float& vmax);
// On an indexed table whose pressures fall, with valid temperatures and dew
// points: the sounding's virtual (or plain) temperature at row r, as I_VTMP
// (I_TEMP) gives it at the row's pressure; false on any other table.
bool indexed_row_env(int r, bool virtual_t, float& env);
// On a table indexed_row_env answers for: every row's virtual temperature
// as indexed_row_env gives it, indexed by row, valid until the index is
// made again; null for plain temperatures and on any other table.
const float* indexed_row_envs(bool virtual_t);
// On an indexed table ordered in pressure and height with valid
// temperatures and dew points: the lowest of the sounding's values the lift
// compares with at the rows (virtual temperatures, or plain ones); false on
// any other table.
bool indexed_lowest_env(bool virtual_t, float& lowest);
// Interpolation between two levels: linear in height (code 1), linear in
// ln p (code 950); -9999.0 when a value or level coordinate is invalid or the
// code is unknown.
float INTERP_GEN(float v_above, float v_below, float target, float c_above, float c_below, std::int16_t code);

// The named quantity at a coordinate (see the header comment).
float I_VAR(std::string_view name, float coord, std::int16_t code);
float I_HGHT(float coord, std::int16_t code);
float I_TEMP(float coord, std::int16_t code);
float I_DWPT(float coord, std::int16_t code);
float I_WSPD(float coord, std::int16_t code);
float I_WDIR(float coord, std::int16_t code);
float I_OMEG(float coord, std::int16_t code);
// Pressure (hPa) at a height (m above mean sea level), log-linear in height.
float I_PRES(float hght);
// Virtual temperature (Celsius); with code 950 only (the coordinate is used
// as a pressure).
float I_VTMP(float coord, std::int16_t code);
// Wind components (knots) at a pressure, pointing to where the wind comes
// from: u = speed sin(direction), v = speed cos(direction).  The code is
// ignored (always pressure); -9999.0 when the wind there is missing.
float I_WNDU(float pres, std::int16_t code);
float I_WNDV(float pres, std::int16_t code);
// Both components at once: the values of I_WNDU and I_WNDV (the wind
// interpolated once).
void I_WNDUV(float pres, float& u, float& v);
// Height above the surface level of a height above mean sea level; 0.0 for a
// height <= 0.
float AGL(float hght);
// Height above mean sea level of a height above the surface level.
float MSL(float hght);

}  // namespace zv
