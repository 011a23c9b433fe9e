#pragma once
// Whether the navigation words of a grid description can be used: first
// point and corners on the earth, orientation and standard latitudes in
// range, steps positive, and the grid's rows and columns no longer than the
// earth allows (a step that passes alone may still, times the number of
// points, wrap a grid round the earth many times).  A damaged file read as if valid draws its fields
// over another region or mirrored; the readers refuse it instead.
#include <string>

#include "common/gdsblk.h"
#include "common/gdssteps.h"

namespace zv {

// What makes the words unusable, "" when they can be used.  Projections the
// program does not take are left to their own refusal.
inline std::string gds_navigation_problem(const Gds& g) {
  constexpr long long kLat = 90000, kLon = 360000;  // thousandths of a degree
  constexpr long long kMaxStepM = 20000000;          // half the earth's circumference
  auto lat_ok = [](long long v, bool pole) { return pole ? v >= -kLat && v <= kLat : v > -kLat && v < kLat; };
  auto lon_ok = [](long long v) { return v >= -kLon && v <= kLon; };
  auto step_ok = [](long long v) { return v > 0 && v <= kMaxStepM; };
  // A row or column of a projected grid spans at most the earth's
  // circumference (2 pi x 6371.2 km): no map of the earth is wider.
  constexpr double kCircumferenceM = 2.0 * 3.14159265358979 * 6371200.0;
  auto span_ok = [&g](long long dx, long long dy) {
    return static_cast<double>(g[1] - 1) * static_cast<double>(dx) <= kCircumferenceM &&
           static_cast<double>(g[2] - 1) * static_cast<double>(dy) <= kCircumferenceM;
  };
  constexpr const char* kTooLarge = "GRID EXTENT LARGER THAN THE EARTH";
  if (g[1] < 1 || g[2] < 1) return "GRID SIZE NOT POSITIVE";
  switch (g[0]) {
    case 0: {
      if (!lat_ok(g[3], true) || !lat_ok(g[6], true)) return "LATITUDE OF A CORNER NOT FROM -90 TO 90";
      if (!lon_ok(g[4]) || !lon_ok(g[7])) return "LONGITUDE OF A CORNER NOT FROM -360 TO 360";
      double dlat = 0, dlon = 0;
      latlon_steps(g, dlat, dlon);
      if (!(dlat > 0 && dlat <= 180.0) || !(dlon > 0 && dlon <= 360.0)) return "GRID STEP NOT FROM 0 TO 180 DEGREES";
      // Columns over 360 degrees of longitude (one column more where the
      // first meridian is repeated), rows over 180 of latitude; steps kept
      // to thousandths of a degree may each be short by one thousandth.
      if (static_cast<double>(g[1] - 1) * dlon > 360.0 + dlon + 0.001 * g[1] ||
          static_cast<double>(g[2] - 1) * dlat > 180.0 + 0.001 * g[2])
        return kTooLarge;
      return {};
    }
    case 1:
      if (!lat_ok(g[3], false) || !lat_ok(g[6], false)) return "LATITUDE OF A CORNER NOT BETWEEN -90 AND 90";
      if (!lon_ok(g[4]) || !lon_ok(g[7])) return "LONGITUDE OF A CORNER NOT FROM -360 TO 360";
      if (!lat_ok(g[8], false)) return "TRUE LATITUDE NOT BETWEEN -90 AND 90";
      if (!step_ok(g[11]) || !step_ok(g[12])) return "GRID STEP NOT POSITIVE OR LONGER THAN HALF THE EARTH";
      if (!span_ok(g[11], g[12])) return kTooLarge;
      return {};
    case 3:
      if (!lat_ok(g[3], false)) return "LATITUDE OF THE FIRST POINT NOT BETWEEN -90 AND 90";
      if (!lon_ok(g[4])) return "LONGITUDE OF THE FIRST POINT NOT FROM -360 TO 360";
      if (!lon_ok(g[6])) return "ORIENTATION NOT FROM -360 TO 360";
      if (!step_ok(g[7]) || g[8] < 0 || g[8] > kMaxStepM) return "GRID STEP NOT POSITIVE OR LONGER THAN HALF THE EARTH";
      if (!span_ok(g[7], g[8] > 0 ? g[8] : g[7])) return kTooLarge;
      if (g[11] == 0 || !lat_ok(g[11], true) || !lat_ok(g[12], true))
        return "STANDARD LATITUDE ZERO OR NOT FROM -90 TO 90";
      return {};
    case 5:
      if (!lat_ok(g[3], true)) return "LATITUDE OF THE FIRST POINT NOT FROM -90 TO 90";
      if (!lon_ok(g[4])) return "LONGITUDE OF THE FIRST POINT NOT FROM -360 TO 360";
      if (!lon_ok(g[6])) return "ORIENTATION NOT FROM -360 TO 360";
      if (!step_ok(g[7]) || g[8] < 0 || g[8] > kMaxStepM) return "GRID STEP NOT POSITIVE OR LONGER THAN HALF THE EARTH";
      if (!span_ok(g[7], g[8] > 0 ? g[8] : g[7])) return kTooLarge;
      return {};
    default:
      return {};
  }
}

// Whether the stored window of a data file (first and last column and row
// of its fields) lies on the grid its description gives: a window past the
// description's columns or rows would draw every field shifted over the map
// under it.  "" when it does, else what contradicts what.
inline std::string gds_window_problem(const Gds& g, int ixs, int ixe, int jys, int jye) {
  auto side = [](const char* what, int first, int last, int count) -> std::string {
    if (first >= 1 && last <= count) return {};
    return std::string("STORED WINDOW ") + what + " " + std::to_string(first) + " TO " + std::to_string(last) +
           " BUT THE GRID DESCRIPTION GIVES " + std::to_string(count) + " " + what;
  };
  if (std::string c = side("COLUMNS", ixs, ixe, g[1]); !c.empty()) return c;
  return side("ROWS", jys, jye, g[2]);
}

}  // namespace zv
