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

// Stability and parcel fields computed column by column (GETSTAB).
inline constexpr std::string_view STABILITY_FIELD_WORDS[] = {
    "LIFT",     "LNDX",     "LFT4",     "LFTS",     "LFTX",     "LIFTLY",   "LNDXLY",   "SHOW",
    "SWET",     "SWTS",     "KINX",     "TOTL",     "CTOT",     "VTOT",     "SMV3075",  "SMV3075U",
    "SMV3075V", "SMV1585",  "SMV1585U", "SMV1585V", "PLPL",     "TLPL",     "DLPL",     "HLPL",
    "THLP",     "TELP",     "PLCL",     "HLCL",     "TLCL",     "DLCL",     "MLCL",     "THLC",
    "TELC",     "PCCL",     "TCCL",     "HCCL",     "THCC",     "TECC",     "PLFC",     "TLFC",
    "DLFC",     "HLFC",     "THLF",     "TELF",     "PEQL",     "TEQL",     "DEQL",     "BRCH",
    "DBRCH",    "CPOS",     "CNEG",     "CPOS1",    "CNEG1",    "HEQL",     "MPCL",     "TEMPFCNV",
    "PRHB",     "HRHB",     "PBINV",    "HBINV",    "EMLFLG",   "HEML",     "THKEML",   "AVGTHTEEML",
    "INVLSI",   "LSILT",    "LSIBT",    "PTINV",    "HTINV",    "TBINV",    "TTINV",    "RHBINV",
    "RHTINV",   "THTATINV", "THTABINV", "THKINV",   "TDIFINV",  "RHDIFINV", "PWATER",   "CONVT",
    "ENERGY",   "HAILSZ",   "DENBUOY",  "VVMAX",    "EHINDX",   "VGP",      "SCP",      "STP",
    "SCP1",     "STP1",     "STP2",     "STP3",     "STP4",     "STP5",     "STP6",     "TDIFLCLF",
    "TDIFCCLF", "CAPE3KM",  "CAPE6KM",  "DCAPE",    "P0C",      "PM10C",    "PM20C",    "PM30C",
    "HGT0C",    "HGTM10C",  "HGTM20C",  "HGTM30C",  "EILBH",    "EILTH",    "EILTHKH",  "EILBP",
    "EILTP",    "EILT",     "EILB",     "EILTHKP",  "DCONVT",   "LFTDX*"};

// The other fields the fetch derives or looks up under another name.
inline constexpr std::string_view DERIVED_FIELD_WORDS[] = {
    "THTA", "THTV", "TMPK", "CAPE", "CINH", "THTE", "EPOT", "SPENT", "PVN",  "PVU",
    "VTMK", "PWA*", "PWBZ", "TWBZ", "HWBZ", "WBTK", "WBTC", "WBTF",  "CNPR", "CNPD",
    "DENS", "OMGA", "OMEG", "VVEL", "VRTV"};

}  // namespace zv
