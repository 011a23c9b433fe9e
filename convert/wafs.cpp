// The WAFS areas: the octants of an area code, the frame they make up and
// the window of a global grid they cover.
#include <cmath>
#include <string_view>

#include "common/longitude.h"
#include "convert/gribconv.h"
#include "convert/gribparts.h"

namespace zv::gribconv {

namespace {

// ------------------------------------------------------------ WAFS areas

// The WAFS areas by their codes and the octants that make them up: I, J, K,
// L the northern octants, M, N, O, P the southern ones, each 90 degrees of
// longitude (I and M from 30W, J and N from 60E, K and O from 150E, L and P
// from 120W), listed from the west.
struct WafsArea {
  const char* code;
  const char* octants;
};
constexpr WafsArea WAFS_AREAS[] = {
    {"WFG", "OPMNKLIJ"}, {"WFD", "MNOPIJKL"}, {"WFW", "NOPMJKLI"}, {"WFE", "PMNOLIJK"}, {"WNG", "KLIJ"},
    {"WND", "IJKL"},     {"WNW", "JKLI"},     {"WNE", "LIJK"},     {"WSG", "OPMN"},     {"WSD", "MNOP"},
    {"WSW", "NOPM"},     {"WSE", "PMNO"},     {"PL2", "PL"},       {"OK4", "OPKL"},     {"MI4", "MNIJ"},
    {"WI1", "I"},        {"WI2", "IJ"},       {"WI3", "IJK"},      {"WI4", "IJKL"},     {"WJ1", "J"},
    {"WJ2", "JK"},       {"WJ3", "JKL"},      {"WJ4", "JKLI"},     {"WK1", "K"},        {"WK2", "KL"},
    {"WK3", "KLI"},      {"WK4", "KLIJ"},     {"WL1", "L"},        {"WL2", "LI"},       {"WL3", "LIJ"},
    {"WL4", "LIJK"},     {"WM1", "M"},        {"WM2", "MN"},       {"WM3", "MNO"},      {"WM4", "MNOP"},
    {"WN1", "N"},        {"WN2", "NO"},       {"WN3", "NOP"},      {"WN4", "NOPM"},     {"WO1", "O"},
    {"WO2", "OP"},       {"WO3", "OPM"},      {"WO4", "OPMN"},     {"WP1", "P"},        {"WP2", "PM"},
    {"WP3", "PMN"},      {"WP4", "PMNO"},     {"MI2", "MI"},       {"MI6", "MNOIJK"},   {"MI8", "MNOPIJKL"},
    {"NJ2", "NJ"},       {"NJ4", "NOJK"},     {"NJ6", "NOPJKL"},   {"NJ8", "NOPMJKLI"}, {"OK2", "OK"},
    {"OK6", "OPMKLI"},   {"OK8", "OPMNKLIJ"}, {"PL4", "PMLI"},     {"PL6", "PMNLIJ"},   {"PL8", "PMNOLIJK"},
};

}  // namespace

std::string wafs_octants(const std::string& code) {
  for (const WafsArea& a : WAFS_AREAS)
    if (code == a.code) return a.octants;
  return {};
}

bool wafs_frame(const std::string& octants, double& west, double& span, double& south, double& north) {
  auto index = [](char c) { return std::string_view("IJKL").find(c) != std::string_view::npos
                                       ? static_cast<int>(std::string_view("IJKL").find(c))
                                       : static_cast<int>(std::string_view("MNOP").find(c)); };
  std::string north_row, south_row;
  for (char c : octants) {
    if (std::string_view("IJKL").find(c) != std::string_view::npos) north_row += c;
    else if (std::string_view("MNOP").find(c) != std::string_view::npos) south_row += c;
    else return false;
  }
  const std::string& row = north_row.empty() ? south_row : north_row;
  if (row.empty()) return false;
  for (std::size_t k = 1; k < row.size(); ++k)
    if (index(row[k]) != (index(row[k - 1]) + 1) % 4) return false;  // each the next octant east
  if (!north_row.empty() && !south_row.empty() &&
      (north_row.size() != south_row.size() || index(north_row[0]) != index(south_row[0])))
    return false;
  constexpr double WEST[] = {330.0, 60.0, 150.0, 240.0};
  west = WEST[index(row[0])];
  span = 90.0 * static_cast<double>(row.size());
  south = south_row.empty() ? 0.0 : -90.0;
  north = north_row.empty() ? 0.0 : 90.0;
  return true;
}

// The window of a global latitude-longitude grid that an area covers: the
// area's grid, and the first column and row of the window in the global
// grid (QDX order); an empty text, else why the grid cannot serve it.
std::string wafs_window(const GridDef& g, const std::string& octants, const std::string& code, GridDef& area,
                        int& i0, int& j0) {
  if (g.tpl != 0) return "WAFS area " + code + ": not a latitude-longitude grid";
  double lats = 0, lonw = 0, dlat = 0, dlon = 0;
  latlon_frame(g, lats, lonw, dlat, dlon);
  const double latn = lats + (g.ny - 1) * dlat;
  if (std::fabs(g.nx * dlon - 360.0) > dlon * 0.01 || lats > -90.0 + 1e-6 || latn < 90.0 - 1e-6)
    return "WAFS area " + code + ": not a global grid";
  double west = 0, span = 0, south = 0, north = 0;
  if (!wafs_frame(octants, west, span, south, north)) return "WAFS area " + code + ": octants not usable";
  auto whole = [](double v, long& n) {
    n = std::lround(v);
    return std::fabs(v - static_cast<double>(n)) < 1e-4;
  };
  long di0 = 0, cols = 0, dj0 = 0, rows = 0;
  const double off = lon_wrap360(west - lonw);
  if (!whole(off / dlon, di0) || !whole(span / dlon, cols) || !whole((south - lats) / dlat, dj0) ||
      !whole((north - south) / dlat, rows))
    return "WAFS area " + code + ": octant edges do not fall on grid points";
  area = g;
  area.nx = span >= 360.0 ? g.nx : static_cast<int>(cols) + 1;
  area.ny = static_cast<int>(rows) + 1;
  area.scan = 0x40;
  area.la1 = south;
  area.la2 = north;
  area.lo1 = fmod360(lonw + static_cast<double>(di0) * dlon);
  area.lo2 = fmod360(area.lo1 + (area.nx - 1) * dlon);
  area.di = dlon;
  area.dj = dlat;
  area.key.insert(area.key.end(), code.begin(), code.end());
  i0 = static_cast<int>(di0 % g.nx);
  j0 = static_cast<int>(dj0);
  return {};
}

}  // namespace zv::gribconv
