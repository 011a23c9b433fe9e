#pragma once
// SHARP95_STRUCT: the sounding-analysis state.  One sounding at a time: a
// writer fills `sounding_table` and `sounding_level_count` (and copies its
// lowest level into `parcel_start`), then calls the analysis routines of
// thermo/sharp_*.h, which define a parcel in `lplvals` and lift it into
// `parcel_results`.  Nothing here allocates: the grid loop refills the table
// for every column.
#include <cstdint>

#include "common/missing.h"
#include "common/text.h"

namespace zv {

// The parcel definition, written only by DEFINE_PARCEL.
struct LiftedParcel {
  Chars<40> desc;                // "SFC PARCEL" after a surface parcel
  float pres = SND_MISSING;      // start pressure (hPa)
  float temp = SND_MISSING;      // start temperature (Celsius)
  float dwpt = SND_MISSING;      // start dew point (Celsius)
  float request = 0.0f;          // second argument of the last DEFINE_PARCEL
  std::int16_t flag = -9999;     // parcel kind of the last call; -9999 undefined
};

// The results of one parcel lift (36 values; the reserved slots keep their
// place and nothing reads them).  Pressures hPa, heights m above mean sea
// level, energies J/kg.
struct ParcelResults {
  float start_pres = SND_MISSING, start_temp = SND_MISSING, start_dwpt = SND_MISSING;
  float layer_bottom = SND_MISSING, layer_top = SND_MISSING;
  float reserved5 = SND_MISSING;
  float lcl_pres = SND_MISSING;      // lifting condensation level
  float lcl_env_vtmp = SND_MISSING;  // the sounding's virtual temperature there
  float lcl_hght = SND_MISSING;
  float lfc_pres = SND_MISSING;  // level of free convection
  float el_pres = SND_MISSING;   // equilibrium level
  float reserved11 = SND_MISSING;
  float cape = SND_MISSING;   // positive buoyant energy
  float cin = SND_MISSING;    // negative buoyant energy (<= 0)
  float dcape = SND_MISSING;  // downdraft CAPE, stored by the composites
  float reserved15 = SND_MISSING;
  float cape_3km = SND_MISSING, cape_6km = SND_MISSING;  // below 3 and 6 km above the surface
  float p_0c = SND_MISSING, p_m10c = SND_MISSING, p_m20c = SND_MISSING, p_m30c = SND_MISSING;
  float h_0c = SND_MISSING, h_m10c = SND_MISSING, h_m20c = SND_MISSING, h_m30c = SND_MISSING;
  float reserved26[10] = {SND_MISSING, SND_MISSING, SND_MISSING, SND_MISSING, SND_MISSING,
                          SND_MISSING, SND_MISSING, SND_MISSING, SND_MISSING, SND_MISSING};
};
static_assert(sizeof(ParcelResults) == 36 * sizeof(float));

struct Sharp95Block {
  static constexpr int MAXLEV = 500;
  static constexpr int NCOL = 8;
  // Slots of a table row (slot 0 and slot 7 are never used).
  static constexpr int PRES = 1, HGHT = 2, TEMP = 3, DWPT = 4, DRCT = 5, SPED = 6;

  float convect_pair[2] = {0.0f, 0.0f};  // final CAPE and CIN of the parcel driver
  float parcel_start[3] = {0.0f, 0.0f, 0.0f};  // default parcel: p (hPa), T, Td (Celsius)
  float dcape_entrain = 0.0f;
  LiftedParcel lplvals;
  ParcelResults parcel_results;
  // Requests for re-defining a saved parcel: kind 5, kind 4, kinds 3 and 6.
  float restore_depths[3] = {0.0f, 0.0f, 0.0f};
  // Row 0 is the lowest level; slots PRES (hPa), HGHT (m above mean sea
  // level), TEMP, DWPT (Celsius), DRCT (degrees, from), SPED (knots);
  // -9999.0 marks a missing value.
  float sounding_table[MAXLEV][NCOL] = {};
  int sounding_level_count = 0;
};

// One block per thread: the program's is the main thread's; the grid
// kernels' worker threads analyse their columns in blocks of their own.
// Its initial contents are constants (constinit), so a read of the block
// is a plain thread-local access, without a start-up check at every use.
inline constinit thread_local Sharp95Block SHARP95_STRUCT;

// The module's debug switch: with the trace flag it adds the detailed lines
// of the table access routines.  Nothing sets it.
inline thread_local bool LNSDBG = false;

}  // namespace zv
