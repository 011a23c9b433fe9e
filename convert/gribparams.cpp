// The parameter table of the GRIB converter: a product's name, level code
// and hour in the QDX files.
#include <cmath>
#include <cstdio>
#include <iterator>
#include <string>

#include "convert/gribconv.h"
#include "convert/gribparts.h"

namespace zv::gribconv {

// ------------------------------------------------------------ products

namespace {

struct Param {
  int discipline, category, number;
  const char* name;
  bool mos_only;
};

// The fields the program knows by their four-letter codes.
constexpr Param PARAMS[] = {
    {0, 0, 0, "TEMP", false},  {0, 0, 2, "THTA", false},  {0, 0, 4, "TMAX", false},
    {0, 0, 5, "TMIN", false},  {0, 0, 6, "DWPT", false},  {0, 1, 0, "SPFH", false},
    {0, 1, 1, "RELH", false},  {0, 1, 2, "MIXR", false},  {0, 1, 3, "PWAT", false},
    {0, 1, 8, "TPCP", false},  {0, 1, 10, "CPCP", false}, {0, 2, 2, "UGRD", false},
    {0, 2, 3, "VGRD", false},  {0, 2, 8, "VVEL", false},  {0, 2, 10, "AVOR", false},
    {0, 3, 0, "PRES", false},  {0, 3, 1, "PMSL", false},  {0, 3, 5, "HGHT", false},
    {0, 7, 6, "CAPE", false},  {0, 7, 7, "CINH", false},
};

const char* param_name(int d, int c, int n) {
  for (const Param& p : PARAMS)
    if (p.discipline == d && p.category == c && p.number == n) return p.name;
  return nullptr;
}

// Hours of a time in the units of code table 4.4; -1 when not whole hours.
long long hours_of(long long v, unsigned unit) {
  switch (unit) {
    case 0: return v % 60 == 0 ? v / 60 : -1;
    case 1: return v;
    case 2: return v * 24;
    case 10: return v * 3;
    case 11: return v * 6;
    case 12: return v * 12;
    case 13: return v % 3600 == 0 ? v / 3600 : -1;
    default: return -1;
  }
}

// Hours from the reference time to the end of the period of a statistical
// product: the forecast time (the period's start) and the length of its one
// time range, the unit octet at o (the length follows it).  -1 when there is
// not exactly one range or the times are not whole hours.
long long period_end(const Octets& s4, std::size_t o, long long& length) {
  length = -1;
  if (s4.s.size() < o + 4 || s4.u8(o - 7) != 1) return -1;
  const long long start = hours_of(s4.s32(19), s4.u8(18));
  length = hours_of(s4.u32(o + 1), s4.u8(o));
  if (start < 0 || length < 0) return -1;
  return start + length;
}

// The statistical process of code table 4.10 in words.
std::string process_words(unsigned process) {
  static const char* const WORDS[] = {"average",
                                      "accumulation",
                                      "maximum",
                                      "minimum",
                                      "difference (end minus start)",
                                      "root mean square",
                                      "standard deviation",
                                      "covariance",
                                      "difference (start minus end)",
                                      "ratio",
                                      "standardized anomaly",
                                      "summation"};
  if (process < std::size(WORDS)) return WORDS[process];
  if (process == 255) return "statistic not given";
  return "statistical process " + std::to_string(process);
}

// ECMWF's total precipitation (its local number 193 of the moisture
// category), accumulated from the run in metres of water.
constexpr unsigned ECMWF = 98;
bool ecmwf_total_precipitation(unsigned centre, int discipline, int cat, int num) {
  return centre == ECMWF && discipline == 0 && cat == 1 && num == 193;
}

// The field a statistic over a period is: the maximum or minimum
// temperature parameters are TMAX and TMIN at their level (the gridded MOS
// and NDFD give them at the surface), a maximum or minimum of the
// temperature (extremum set: near the ground only) TMAX or TMIN, an accumulation of
// precipitation from the run's start the run's total (TPCP, CPCP for the
// convective part), one of the whole precipitation over a later period its
// amount over the period (PnnM, nn its hours); an empty name, with why in
// why, for a statistic no field of the program holds.
std::string statistic_name(const std::string& name, unsigned process, long long start, long long length,
                           bool& extremum, std::string& why) {
  extremum = false;
  if ((name == "TMAX" && process == 2) || (name == "TMIN" && process == 3)) return name;
  extremum = name == "TEMP" && (process == 2 || process == 3);
  if (extremum) return process == 2 ? "TMAX" : "TMIN";
  if ((name == "TPCP" || name == "CPCP") && process == 1) {
    if (start == 0) return name;
    if (name == "CPCP") {
      why = "accumulation of CPCP over hours " + std::to_string(start) + " to " + std::to_string(start + length) +
            ": CPCP is the accumulation from the run's start, not converted";
      return {};
    }
    if (length < 1 || length > 99) {
      why = "accumulation of " + std::to_string(length) + " hours from hour " + std::to_string(start) + " not converted";
      return {};
    }
    char b[32];
    std::snprintf(b, sizeof b, "P%02lldM", length);
    return b;
  }
  why = std::to_string(length) + "-hour " + process_words(process) + " of " + name + " from hour " +
        std::to_string(start) + ": no field holds this statistic, not converted";
  return {};
}

double scaled(int scale, std::int64_t value) { return static_cast<double>(value) / std::pow(10.0, scale); }

std::string level_words(unsigned type, double v) {
  char b[64];
  std::snprintf(b, sizeof b, "level type %u value %g", type, v);
  return b;
}

}  // namespace

std::string place_field(int discipline, const std::vector<unsigned char>& s4v, bool mos, Place& p, unsigned centre) {
  const Octets s4{s4v};
  if (s4v.size() < 34) return "product definition section too short";
  const unsigned tpl = s4.u16(8);
  const int cat = static_cast<int>(s4.u8(10)), num = static_cast<int>(s4.u8(11));
  char what[96];
  std::snprintf(what, sizeof what, "discipline %d category %d number %d, template 4.%u", discipline, cat, num, tpl);
  // time: templates 4.0, 4.1 (ensemble member), 4.8 (statistics over a
  // period, hour at its end), 4.9 (probabilities, MOS), 4.11
  // (the period's end: the forecast time and the length of its range, as
  // the period's end time octets are not always consistent with them)
  // (the statistical process, code table 4.10, two octets before the
  // unit of the period's length)
  long long hour = -1, length = 0;
  unsigned process = 255;
  if (tpl == 0 || tpl == 1) {
    hour = hours_of(s4.s32(19), s4.u8(18));
  } else if (tpl == 8) {
    hour = period_end(s4, 49, length);
    process = s4.u8(47);
  } else if (tpl == 9) {
    hour = period_end(s4, 62, length);
  } else if (tpl == 11) {
    hour = period_end(s4, 52, length);
    process = s4.u8(50);
  } else {
    return std::string(what) + ": product template not converted";
  }
  if (hour < 0 || hour > 32767) return std::string(what) + ": forecast time not in whole hours";
  p.hour = static_cast<int>(hour);
  const char* name = param_name(discipline, cat, num);
  std::string nm;
  bool extremum = false;  // a maximum or minimum temperature over the period
  p.factor = 1.0;
  if (tpl == 9) {
    // Probability of precipitation above a threshold over the period: the
    // MOS "PPnn" fields (nn the period in hours).
    if (!(mos && discipline == 0 && cat == 1 && num == 8)) return std::string(what) + ": probability not converted";
    const unsigned ptype = s4.u8(37);
    if (ptype != 1 && ptype != 3) return std::string(what) + ": probability type not converted";
    const long long len = length;
    if (len <= 0 || len > 99) return std::string(what) + ": probability period not in whole hours";
    char b[32];
    std::snprintf(b, sizeof b, "PP%02lld", len);
    nm = b;
  } else if (tpl == 8 || tpl == 11) {
    // a statistic over a period: never the instantaneous field's name
    const bool ec_precip = ecmwf_total_precipitation(centre, discipline, cat, num);
    if (ec_precip) {
      name = "TPCP";
      p.factor = 1000.0;  // metres of water to millimetres (kg m-2)
    }
    if (name == nullptr) return std::string(what) + ": parameter not known";
    std::string why;
    nm = statistic_name(name, process, hour - length, length, extremum, why);
    if (nm.empty()) return std::string(what) + ": " + why;
  } else {
    if (name == nullptr) return std::string(what) + ": parameter not known";
    nm = name;
  }
  const unsigned lt = s4.u8(23);
  const double lv = scaled(s4.s8(24), s4.s32(25));
  const unsigned lt2 = s4.u8(29);
  char code[16] = "";
  if (lt == 100 && (lt2 == 255 || lt2 == 0)) {
    const double hpa = lv / 100.0;
    const long r = std::lround(hpa);
    if (std::fabs(hpa - static_cast<double>(r)) > 1e-6 || r < 1 || r > 1100)
      return std::string(what) + ": isobaric level " + std::to_string(lv) + " Pa not a whole hPa level";
    std::snprintf(code, sizeof code, "%4ld", r);
  } else if (lt == 101) {
    std::snprintf(code, sizeof code, " MSL");
  } else if (lt == 1 || lt == 200 || lt == 10) {
    // surface; the whole atmosphere (precipitable water) is read at the surface
    std::snprintf(code, sizeof code, " SFC");
  } else if (lt == 103 && (lt2 == 255 || lt2 == 0)) {
    const long r = std::lround(lv);
    if (std::fabs(lv - static_cast<double>(r)) > 1e-6 || r < 1 || r > 999)
      return std::string(what) + ": height above ground not a whole metre below 1000 m";
    std::snprintf(code, sizeof code, "%3ldM", r);
  } else {
    return std::string(what) + ": " + level_words(lt, lv) + " not converted";
  }
  // the extremes of the temperature are TMAX and TMIN near the ground
  if (extremum && lt != 103)
    return std::string(what) + ": " + std::to_string(length) + "-hour " + process_words(process) + " of " + name + " at " +
           level_words(lt, lv) + ": no field holds this statistic, not converted";
  // the pressure at mean sea level is the sea-level pressure field
  if (nm == "PRES" && lt == 101) nm = "PMSL";
  p.name = nm;
  p.level = code;
  return {};
}

}  // namespace zv::gribconv
