#pragma once
// The field names the fetch by name derives when a data file does not hold
// them.  The fetch tests names against these tables and the word-list tool
// prints them for the user guide.  A trailing "*" in a name stands for any
// ending.
#include <string_view>

namespace zv {

// Moisture fields computed from the mixing ratio, temperature and pressure.
inline constexpr std::string_view MOISTURE_FIELD_WORDS[] = {
    "RELH", "DWPT", "VAPR", "SVPR", "MIXR", "SMIX", "SDEF",  "SPFH",
    "SSFH", "LVAP", "DPDP", "WBPT", "THTAWB", "SWPT", "DEPR", "DPTD"};

// Stability and parcel fields, one row per name.  The fetch by name sends
// these names to the stability dispatcher (GETSTAB) when the file does not
// hold them, the dispatcher takes the road and code of a name from the same
// row, and the word list prints them: a name is listed here exactly when the
// program computes it.
enum class StabilityRoad : unsigned char {
  Index,       // a classic index from a few fixed levels, no columns collected
  Richardson,  // the bulk Richardson number over the collected columns
  Column,      // the column analysis of every grid column, with the row's code
};
// The routine of a classic index (the code of an Index row).
enum class StabilityIndex : int { Lift, Showalter, Sweat, KIndex, TotalTotals, CrossTotals, VerticalTotals };
struct StabilityName {
  std::string_view name;
  StabilityRoad road;
  int code;  // Index: the StabilityIndex; Richardson: 1 "BRCH", 2 "DBRCH";
             // Column: the mode code of the column analysis
};
inline constexpr StabilityName STABILITY_NAMES[] = {
    {"LIFT", StabilityRoad::Index, static_cast<int>(StabilityIndex::Lift)},
    {"LNDX", StabilityRoad::Index, static_cast<int>(StabilityIndex::Lift)},
    {"LFTX", StabilityRoad::Index, static_cast<int>(StabilityIndex::Lift)},
    {"LFT4", StabilityRoad::Index, static_cast<int>(StabilityIndex::Lift)},
    {"LFTS", StabilityRoad::Index, static_cast<int>(StabilityIndex::Lift)},
    {"LIFTLY", StabilityRoad::Index, static_cast<int>(StabilityIndex::Lift)},
    {"LNDXLY", StabilityRoad::Index, static_cast<int>(StabilityIndex::Lift)},
    {"SHOW", StabilityRoad::Index, static_cast<int>(StabilityIndex::Showalter)},
    {"SWET", StabilityRoad::Index, static_cast<int>(StabilityIndex::Sweat)},
    {"KINX", StabilityRoad::Index, static_cast<int>(StabilityIndex::KIndex)},
    {"TOTL", StabilityRoad::Index, static_cast<int>(StabilityIndex::TotalTotals)},
    {"CTOT", StabilityRoad::Index, static_cast<int>(StabilityIndex::CrossTotals)},
    {"VTOT", StabilityRoad::Index, static_cast<int>(StabilityIndex::VerticalTotals)},
    {"BRCH", StabilityRoad::Richardson, 1},
    {"DBRCH", StabilityRoad::Richardson, 2},
    {"CPOS", StabilityRoad::Column, 1},
    {"CNEG", StabilityRoad::Column, -1},
    {"PLPL", StabilityRoad::Column, 2},
    {"TLPL", StabilityRoad::Column, 3},
    {"DLPL", StabilityRoad::Column, 4},
    {"HLPL", StabilityRoad::Column, 5},
    {"THLP", StabilityRoad::Column, 6},
    {"TELP", StabilityRoad::Column, 7},
    {"PLCL", StabilityRoad::Column, 8},
    {"HLCL", StabilityRoad::Column, 9},
    {"TLCL", StabilityRoad::Column, 10},
    {"DLCL", StabilityRoad::Column, 11},
    {"MLCL", StabilityRoad::Column, 12},
    {"THLC", StabilityRoad::Column, 13},
    {"TELC", StabilityRoad::Column, 14},
    {"PCCL", StabilityRoad::Column, 15},
    {"TCCL", StabilityRoad::Column, 16},
    {"HCCL", StabilityRoad::Column, 17},
    {"THCC", StabilityRoad::Column, 18},
    {"TECC", StabilityRoad::Column, 19},
    {"PLFC", StabilityRoad::Column, 20},
    {"TLFC", StabilityRoad::Column, 21},
    {"DLFC", StabilityRoad::Column, 22},
    {"HLFC", StabilityRoad::Column, 23},
    {"THLF", StabilityRoad::Column, 24},
    {"TELF", StabilityRoad::Column, 25},
    {"PEQL", StabilityRoad::Column, 26},
    {"TEQL", StabilityRoad::Column, 27},
    {"DEQL", StabilityRoad::Column, 28},
    {"HEQL", StabilityRoad::Column, 29},
    {"MPCL", StabilityRoad::Column, 30},
    {"TEMPFCNV", StabilityRoad::Column, 31},
    {"DCAPE", StabilityRoad::Column, 32},
    {"CAPE3KM", StabilityRoad::Column, 33},
    {"CAPE6KM", StabilityRoad::Column, 34},
    {"P0C", StabilityRoad::Column, 35},
    {"PM10C", StabilityRoad::Column, 36},
    {"PM20C", StabilityRoad::Column, 37},
    {"PM30C", StabilityRoad::Column, 38},
    {"HGT0C", StabilityRoad::Column, 39},
    {"HGTM10C", StabilityRoad::Column, 40},
    {"HGTM20C", StabilityRoad::Column, 41},
    {"HGTM30C", StabilityRoad::Column, 42},
    {"TDIFLCLF", StabilityRoad::Column, 76},
    {"TDIFCCLF", StabilityRoad::Column, 77},
    {"PWATER", StabilityRoad::Column, 100},
    {"CONVT", StabilityRoad::Column, 101},
    {"ENERGY", StabilityRoad::Column, 102},
    {"HAILSZ", StabilityRoad::Column, 103},
    {"DENBUOY", StabilityRoad::Column, 104},
    {"VVMAX", StabilityRoad::Column, 105},
    {"LFTDX", StabilityRoad::Column, 106},
    {"EHINDX", StabilityRoad::Column, 107},
    {"VGP", StabilityRoad::Column, 108},
    {"SCP", StabilityRoad::Column, 109},
    {"STP", StabilityRoad::Column, 110},
    {"DCONVT", StabilityRoad::Column, 111},
    {"SCP1", StabilityRoad::Column, 112},
    {"STP1", StabilityRoad::Column, 113},
    {"STP2", StabilityRoad::Column, 114},
    {"STP3", StabilityRoad::Column, 115},
    {"STP4", StabilityRoad::Column, 116},
    {"STP5", StabilityRoad::Column, 117},
    {"STP6", StabilityRoad::Column, 118},
    {"EILBH", StabilityRoad::Column, 119},
    {"EILTH", StabilityRoad::Column, 120},
    {"EILTHKH", StabilityRoad::Column, 121},
    {"EILBP", StabilityRoad::Column, 122},
    {"EILTP", StabilityRoad::Column, 123},
    {"EILTHKP", StabilityRoad::Column, 124},
    {"EILT", StabilityRoad::Column, 125},
    {"EILB", StabilityRoad::Column, 126},
    {"PRHB", StabilityRoad::Column, 200},
    {"HRHB", StabilityRoad::Column, 201},
    {"PBINV", StabilityRoad::Column, 202},
    {"HBINV", StabilityRoad::Column, 203},
    {"EMLFLG", StabilityRoad::Column, 204},
    {"HEML", StabilityRoad::Column, 205},
    {"THKEML", StabilityRoad::Column, 206},
    {"AVGTHTEEML", StabilityRoad::Column, 207},
    {"INVLSI", StabilityRoad::Column, 208},
    {"LSILT", StabilityRoad::Column, 209},
    {"LSIBT", StabilityRoad::Column, 210},
    {"PTINV", StabilityRoad::Column, 211},
    {"HTINV", StabilityRoad::Column, 212},
    {"TBINV", StabilityRoad::Column, 213},
    {"TTINV", StabilityRoad::Column, 214},
    {"RHBINV", StabilityRoad::Column, 215},
    {"RHTINV", StabilityRoad::Column, 216},
    {"THTATINV", StabilityRoad::Column, 217},
    {"THTABINV", StabilityRoad::Column, 218},
    {"THKINV", StabilityRoad::Column, 219},
    {"TDIFINV", StabilityRoad::Column, 220},
    {"RHDIFINV", StabilityRoad::Column, 221},
};
// Stability names whose value is the column's own (the downdraft energy,
// the pressures and heights of 0, -10, -20 and -30 C) but which the column
// analysis works out only where the parcel reaches free convection.  A
// section lifts the parcel of each of its levels: such a name would come
// out the same at the levels whose parcel does and blank at the others, a
// picture of the parcels and not of the field.
inline constexpr std::string_view FREE_CONVECTION_COLUMN_NAMES[] = {
    "DCAPE", "P0C", "PM10C", "PM20C", "PM30C", "HGT0C", "HGTM10C", "HGTM20C", "HGTM30C"};

// True when the name (trailing blanks ignored) is one of
// FREE_CONVECTION_COLUMN_NAMES.
constexpr bool free_convection_column_name(std::string_view name) {
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  for (std::string_view n : FREE_CONVECTION_COLUMN_NAMES)
    if (n == name) return true;
  return false;
}

// "LFTDX" followed by a pressure ("LFTDX850") is the "LFTDX" row: the lifted
// index to that level.
inline constexpr std::string_view STABILITY_PREFIX_NAME = "LFTDX";

// The row of a name (trailing blanks ignored), or nullptr.
constexpr const StabilityName* stability_row(std::string_view name) {
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  if (name.substr(0, STABILITY_PREFIX_NAME.size()) == STABILITY_PREFIX_NAME) name = STABILITY_PREFIX_NAME;
  for (const StabilityName& r : STABILITY_NAMES)
    if (r.name == name) return &r;
  return nullptr;
}

// The other fields the fetch derives or looks up under another name.
inline constexpr std::string_view DERIVED_FIELD_WORDS[] = {
    "THTA", "THTV", "TMPK", "CAPE", "CINH", "THTE", "EPOT", "SPENT", "PVN",  "PVU",
    "VTMK", "PWA*", "PWBZ", "TWBZ", "HWBZ", "WBTK", "WBTC", "WBTF",  "CNPR", "CNPD",
    "DENS", "OMGA", "OMEG", "VVEL", "VRTV"};

// The model's own grids the fetch and the diagnostics name (read as the
// file stores them, the altimeter settings among them), and the wind speed
// shear the potential-vorticity surfaces give.
inline constexpr std::string_view FIELD_NAME_WORDS[] = {"PRES", "HGHT", "TEMP", "UGRD", "VGRD",
                                                        "DWPT", "RELH", "MIXR", "SPDSHR", "ALTI", "ALTM"};

}  // namespace zv
