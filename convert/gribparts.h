#pragma once
// What the files of the GRIB converter share: the octets of a GRIB2 section,
// the grid helpers the run uses (convert/gribgrid.cpp) and the window of a
// WAFS area (convert/wafs.cpp).
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "common/projection.h"
#include "convert/gribconv.h"
#include "kit/bigendian.h"

namespace zv::gribconv {

// Octets of a section (or of any big-endian run of bytes: a message's
// head, a data value), numbered from 1 as the GRIB2 tables number them;
// reads past the end give 0 (callers check the length first).  The one
// reader of big-endian numbers of the converters.
struct Octets {
  std::span<const unsigned char> s;
  unsigned u8(std::size_t o) const { return o >= 1 && o <= s.size() ? s[o - 1] : 0; }
  unsigned u16(std::size_t o) const { return (u8(o) << 8) | u8(o + 1); }
  std::uint32_t u24(std::size_t o) const { return (std::uint32_t{u8(o)} << 16) | (u8(o + 1) << 8) | u8(o + 2); }
  std::uint32_t u32(std::size_t o) const { return o >= 1 && o + 3 <= s.size() ? kit::be::get_u32(&s[o - 1]) : 0; }
  std::uint64_t u64(std::size_t o) const { return (std::uint64_t{u32(o)} << 32) | u32(o + 4); }
  // sign and magnitude, as GRIB2 writes negative numbers
  std::int64_t s32(std::size_t o) const {
    const std::uint32_t v = u32(o);
    const std::int64_t m = v & 0x7fffffffu;
    return (v & 0x80000000u) ? -m : m;
  }
  int s8(std::size_t o) const {
    const unsigned v = u8(o);
    return (v & 0x80u) ? -static_cast<int>(v & 0x7fu) : static_cast<int>(v);
  }
};

// The projection of a Mercator, polar stereographic or Lambert grid, on the
// sphere the grid is defined on; plane coordinates in metres.
Projection projection_of(const GridDef& g);

// The geometry grids of a file's grid, each in the QDX order: latitude and
// longitude (degrees), the distance in metres between neighbouring points
// where the point is (the grid length over the map factor), the Coriolis
// parameter (1/s) and the turn (degrees) from a direction along the grid's
// axes to one from true north, which the direction words add (0 where the
// grid's winds are east and north components).  Each function taken once a
// point, or once a row or a column where it varies along one only.
struct GridGeometry {
  std::unique_ptr<float[]> store;  // the five grids
  std::span<float> lat, lon, dmap, coriolis, turn;
};
void grid_geometry(const GridDef& g, GridGeometry& geo);

// Whether two grid definitions give the same points, whatever order their
// messages scan them in (the QDX order is one): same template, size, shape
// of the Earth and projection, corners within a hundredth of a mesh.
bool same_points(const GridDef& a, const GridDef& b);

// Latitude-longitude grids: the southern and western edges and the steps.
void latlon_frame(const GridDef& g, double& lats, double& lonw, double& dlat, double& dlon);

// The window of a global latitude-longitude grid that an area covers: the
// area's grid, and the first column and row of the window in the global
// grid (QDX order); an empty text, else why the grid cannot serve it.
std::string wafs_window(const GridDef& g, const std::string& octants, const std::string& code, GridDef& area,
                        int& i0, int& j0);

}  // namespace zv::gribconv
