#pragma once
// Wind-profile quantities on whole grids, column by column: layer mean wind,
// bulk and cumulative shear, the right- and left-moving storm motions,
// storm-relative helicity and storm-relative mean wind (GETSHEAR), and the
// bulk Richardson number with its shear term (CALCBRCH, CALCBRSH).
//
// Grids are nx by ny, x fastest.  A vector result fills two consecutive
// planes (east, then north).  Every point or request that has no value
// holds 9.9E31.
#include <cstdint>
#include <string_view>
#include <vector>

#include "common/text.h"
#include "diagnostics/gridcape.h"

namespace zv {

// The layer one request works on.
struct ShearLayer {
  enum Kind { Pressure, Height, Isentropic } kind = Height;
  float bot = 0.0f, top = 0.0f;  // hPa, metres (above sea level, or above the ground with agl) or kelvin
  bool bot_is_first = false;     // pressure bottom taken as the first level
  bool agl = false;              // a height layer above the ground of each point (the "##KM" layers)
};

// Number of planes the name writes (1 or 2); 0 for a name GETSHEAR does not
// compute.
int shear_planes(std::string_view name);

// The layer the name asks for, from SHRLYR and the two layer codes of the
// current layer; updates SHRLYR as the request sets it ("SHRVCT" names set
// mode 3 and their fixed bounds).
ShearLayer shear_layer(std::string_view name, const Name4& bot, const Name4& top);

// The quantity of name over layer at every column of the store into out
// (one or two planes).  Status 0; 1 for a name without a computation.
int shear_from_store(std::string_view name, const ShearLayer& layer, const ColumnStore& store, float* out);

// The shear term of the bulk Richardson number over SHRLYR's bounds (m):
// 0.5 |V(layer) - V(low)|^2 of pressure-weighted means, the low one up to
// the first level 500 m or more above the terrain.  Modes 1 and 2.
void CALCBRSH(float* out, const ColumnStore& store, int mode);

// The bulk Richardson number (mode 1: 0-6 km shear layer, "BRCH"; mode 2:
// 0-9 km, "DBRCH") from the store's CAPE and a second collection for the
// shear term.  Returns the status of that collection (0 on success).
int CALCBRCH(float* out, const ColumnStore& store, int nx, int ny, int mode);

// The per-point ratio of CALCBRCH: 0 for CAPE of 0 or less, 200.1 above 200
// (and for a zero shear term), 9.9E31 when either input is missing.
float brn_ratio(float cape, float shear);

// The layers of an isentropic request, in kelvin from the bottom: the lower
// bound brought to a multiple of 10 K (down from a last digit of 0 to 5, up
// otherwise), then every 5 K up to the upper bound.
std::vector<int> isentropic_surfaces(const ShearLayer& layer);

// Fills store with one level per surface of the layer (pressure, height and
// wind on it, through MAKTHT); temperatures stay 9.9E31.  Status 0; 1 or 2
// as MAKTHT gives it (2 with too few pressure levels), with a run-log line.
int isentropic_store(ColumnStore& store, const ShearLayer& layer, int nx, int ny);

// The whole request: collects the columns (GETPARCEL, or MAKTHT surfaces for
// an isentropic layer) and writes the name's planes into plane idepth
// (1-based, counted from grid) and, for a vector, idepth + 1.  Status 0; 1
// or 2 from the collection, with a run-log line; 1 for a refused name or
// layer and for idepth below 1.  Every failure fills the planes with
// 9.9E31.  The name is restored on return.
int GETSHEAR(Chars<10>& name, float* grid, std::int16_t idepth, const Name4& bot, const Name4& top, int nx,
             int ny);

}  // namespace zv
