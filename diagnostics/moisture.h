#pragma once
// Moisture fields on whole grids, derived from the stored fields when the
// data file does not store the one asked for: the humidity family of MIXR,
// the condensation pressure (CONDPR), the wet-bulb temperature (CALCWBT,
// CWBT) and the wet-bulb-zero level (CALCWBZ).  Grids are nx by ny, x
// fastest; the result goes into the target plane only (work space is the
// routine's own); an input of 1.0E25 or more makes that point 9.9E31.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "common/text.h"
#include "thermo/humidity.h"

namespace zv {

// MIXR(grid, nx, ny, level, hour, name): the field name ("RELH", "DWPT",
// "VAPR", "SVPR", "MIXR", "SMIX", "SDEF", "SPFH", "SSFH", "LVAP", "DPDP",
// "WBPT", "THTAWB", "SWPT", "DEPR", "DPTD") at level and hour.  Status 0,
// 999 when no moisture field can be had (the plane is then 9.9E31), else the
// status of the failed temperature or pressure fetch.  The dew point comes
// back in kelvin (the field fetch converts it).
int MIXR(float* grid, int nx, int ny, const Name4& level, std::int16_t hour, std::string_view name);

// CONDPR: kind 1 the condensation pressure "CNPR", 2 the deficit "CNPD"
// (hPa); status 0 or that of the failed fetch.
int CONDPR(float* grid, int nx, int ny, const Name4& level, std::int16_t hour, int kind);

// CALCWBT: the wet-bulb temperature, kind 1 kelvin "WBTK", 2 Celsius "WBTC",
// 3 Fahrenheit "WBTF"; status 0 or that of the failed fetch.
int CALCWBT(float* grid, int nx, int ny, const Name4& level, std::int16_t hour, int kind);

// CWBT(pres hPa, temp Celsius, relh %, nx, ny, unit, tw): the wet-bulb
// temperature in the unit of CALCWBT's kind.
void CWBT(const float* pres, const float* temp, const float* relh, int nx, int ny, int unit, float* tw);

// CALCWBZ: the wet-bulb-zero level of every column of the levels of 100 hPa
// and more in the current level list: kind 1 its pressure "PWBZ", 2 its
// temperature (Celsius) "TWBZ", 3 its height above ground "HWBZ".  Status 0,
// 1 when the level list cannot be read (plane unchanged).
int CALCWBZ(float* grid, int nx, int ny, const Name4& level, std::int16_t hour, int kind);

}  // namespace zv

namespace zv {

// The point loops of MIXR, for the benchmarks and the routines that already
// hold their ingredients (t kelvin, p hPa, rh percent, td kelvin; n points).
// Dew point from temperature and humidity, humidity from temperature and dew
// point; 9.9E31 where an input is missing.
void dewpoint_grid(const float* t, const float* rh, std::size_t n, float* td);
void humidity_grid(const float* t, const float* td, std::size_t n, float* rh);
// The value of field `name` of the MIXR family from complete ingredients;
// false for a name outside the family (nothing written).
bool moisture_grid(std::string_view name, const float* t, const float* p, const float* rh, const float* td,
                   std::size_t n, float* out);
// The column walk of CALCWBZ over levels already gathered: slots holds, per
// level from the bottom up, four planes of n points (pressure, temperature
// and dew point in kelvin, height); zsfc the surface height or null.  A
// level below the ground or with a missing value is left out of a column.
class WbzColumns {
 public:
  WbzColumns(const float* slots, int nslot, std::size_t n, const float* zsfc);
  // Points k0 .. k1-1 of the result of kind (1 pressure, 2 temperature in
  // Celsius, 3 height above ground) into out.
  void run(int kind, std::size_t k0, std::size_t k1, float* out);

 private:
  const float* slots_;
  int nslot_;
  std::size_t n_;
  const float* zsfc_;
  std::vector<float> p_, z_, t_, td_;
};

// The point loop of CONDPR: p hPa, t Celsius, rh percent.
void condensation_grid(int kind, const float* p, const float* t, const float* rh, std::size_t n, float* out);

}  // namespace zv
