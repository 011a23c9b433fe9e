#pragma once
// Copies the open QDX run into a GEMPAK grid file: every field the program's
// fetch (GETIT1) delivers, under the identity the GEMPAK fetch asks for
// (gem_request: TEMP becomes TMPK, UGRD UREL, a pressure level "PRES", the
// surface "NONE" 0, the hour "Fhhh" of the run time), each grid packed
// GRIB-style (16 bits) or as a GRIB2 field (template 5.0, simple packing of
// 16 bits, with a bit map where points are missing).  The navigation block
// describes the run's grid: Lambert conformal ("LCC") or
// latitude-longitude ("CED"), corners from the program's own navigation.
//
// A level the GEMPAK fetch has no code for (" MSL") is stored as the surface
// when the field has no surface grid of its own; other fields it cannot
// request are left out and counted.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "common/filinf.h"
#include "common/gdsblk.h"
#include "common/gridnav.h"
#include "common/longitude.h"
#include "common/missing.h"
#include "common/text.h"
#include "data/getit.h"
#include "data/lists.h"
#include "gempak/dgget.h"
#include "gempak/gemwriter.h"
#include "gempak/lvutil.h"
#include "gempak/tiutil.h"
#include "plot/projections/w3fb.h"

namespace zv::gemw {

enum class CopyPacking { grib, grib2 };

struct CopyResult {
  std::string error;     // empty when the file was written
  int written = 0;       // grids in the file
  int left_out = 0;      // fields the GEMPAK fetch could not request
};

// ------------------------------------------------------------ GRIB2 field

namespace g2 {

inline std::int64_t micro(double deg) { return static_cast<std::int64_t>(std::llround(deg * 1e6)); }
inline std::uint64_t micro_east(double lon_east) {
  double l = fmod360(lon_east);
  if (l < 0) l += 360.0;
  return static_cast<std::uint64_t>(std::llround(l * 1e6));
}

// The grid the copy describes in section 3.
struct GridDef {
  bool lambert = true;
  int nx = 0, ny = 0;
  double lat1 = 0, lon1 = 0;      // first point (south-west), east-positive
  double lat2 = 0, lon2 = 0;      // last point (latitude-longitude only)
  double dx_m = 0, dlat = 0;      // Lambert mesh in metres; lat-lon step in degrees
  double lov = 0, latin = 0;      // Lambert orientation (east-positive) and tangent latitude
};

// Sections 1 to 7 of one field: reference time of the run, the forecast hour,
// simple packing of 16 bits; points of 9.9E31 or more are left out through a
// bit map.
inline Grib2Field field(const GridDef& g, const std::vector<float>& v, int yr, int mo, int da, int hr, int hour) {
  Grib2Field f;
  const std::size_t np = v.size();
  {
    std::vector<unsigned char> b;
    put_octets(b, 7, 2);
    put_octets(b, 0, 2);
    b.push_back(2);
    b.push_back(1);
    b.push_back(1);
    put_octets(b, static_cast<std::uint64_t>(yr), 2);
    for (int x : {mo, da, hr, 0, 0}) b.push_back(static_cast<unsigned char>(x));
    b.push_back(0);
    b.push_back(1);
    f.sec[1] = grib2_section(1, b);
  }
  {
    std::vector<unsigned char> b;
    b.push_back(0);
    put_octets(b, np, 4);
    b.push_back(0);
    b.push_back(0);
    put_octets(b, g.lambert ? 30 : 0, 2);
    b.push_back(6);  // spherical earth of 6371.229 km
    b.push_back(0);
    put_octets(b, 0, 4);
    b.push_back(0);
    put_octets(b, 0, 4);
    b.push_back(0);
    put_octets(b, 0, 4);
    put_octets(b, static_cast<std::uint64_t>(g.nx), 4);
    put_octets(b, static_cast<std::uint64_t>(g.ny), 4);
    if (g.lambert) {
      put_signed_octets(b, micro(g.lat1), 4);
      put_octets(b, micro_east(g.lon1), 4);
      b.push_back(8);  // winds relative to the grid
      put_signed_octets(b, micro(g.latin), 4);
      put_octets(b, micro_east(g.lov), 4);
      put_octets(b, static_cast<std::uint64_t>(std::llround(g.dx_m * 1000.0)), 4);
      put_octets(b, static_cast<std::uint64_t>(std::llround(g.dx_m * 1000.0)), 4);
      b.push_back(0);     // north pole in the projection plane
      b.push_back(0x40);  // rows west to east, from south to north
      put_signed_octets(b, micro(g.latin), 4);
      put_signed_octets(b, micro(g.latin), 4);
      put_signed_octets(b, micro(-90.0), 4);
      put_octets(b, 0, 4);
    } else {
      put_octets(b, 0, 4);
      put_octets(b, 0xffffffffu, 4);
      put_signed_octets(b, micro(g.lat1), 4);
      put_octets(b, micro_east(g.lon1), 4);
      b.push_back(48);
      put_signed_octets(b, micro(g.lat2), 4);
      put_octets(b, micro_east(g.lon2), 4);
      put_octets(b, static_cast<std::uint64_t>(std::llround(g.dlat * 1e6)), 4);
      put_octets(b, static_cast<std::uint64_t>(std::llround(g.dlat * 1e6)), 4);
      b.push_back(0x40);
    }
    f.sec[3] = grib2_section(3, b);
  }
  {
    // Template 4.0; the parameter octets are not what the GEMPAK identity
    // reads, so a generic "analysis" temperature stands for every field.
    std::vector<unsigned char> b;
    put_octets(b, 0, 2);
    put_octets(b, 0, 2);
    for (int x : {0, 0, 2, 0, 96}) b.push_back(static_cast<unsigned char>(x));
    put_octets(b, 0, 2);
    b.push_back(0);
    b.push_back(1);
    put_octets(b, static_cast<std::uint64_t>(hour), 4);
    b.push_back(1);
    put_signed_octets(b, 0, 1);
    put_signed_octets(b, 0, 4);
    b.push_back(255);
    put_signed_octets(b, 0, 1);
    put_signed_octets(b, 0, 4);
    f.sec[4] = grib2_section(4, b);
  }
  std::vector<float> present;
  std::vector<unsigned char> bitmap((np + 7) / 8, 0);
  for (std::size_t k = 0; k < np; ++k)
    if (v[k] < 1.0e25f) {
      present.push_back(v[k]);
      bitmap[k / 8] = static_cast<unsigned char>(bitmap[k / 8] | (0x80 >> (k % 8)));
    }
  float lo = 0, hi = 0;
  if (!present.empty()) {
    const auto [a, b] = std::minmax_element(present.begin(), present.end());
    lo = *a;
    hi = *b;
  }
  // Binary scale E: the range in 16 bits, value = R + X * 2^E.
  int e = -30;
  while (e < 60 && static_cast<double>(hi - lo) / std::ldexp(1.0, e) > 65535.0) ++e;
  {
    std::vector<unsigned char> b;
    put_octets(b, present.size(), 4);
    put_octets(b, 0, 2);
    std::uint32_t rbits = 0;
    std::memcpy(&rbits, &lo, 4);
    put_octets(b, rbits, 4);
    put_signed_octets(b, e, 2);
    put_signed_octets(b, 0, 2);
    b.push_back(16);
    b.push_back(0);
    f.sec[5] = grib2_section(5, b);
  }
  {
    std::vector<unsigned char> b{static_cast<unsigned char>(present.size() == np ? 255 : 0)};
    if (present.size() != np) b.insert(b.end(), bitmap.begin(), bitmap.end());
    f.sec[6] = grib2_section(6, b);
  }
  {
    std::vector<unsigned char> b;
    const double step = std::ldexp(1.0, e);
    std::uint32_t acc = 0;
    int nacc = 0;
    for (float x : present) {
      const double q = std::clamp(std::nearbyint((static_cast<double>(x) - lo) / step), 0.0, 65535.0);
      acc = (acc << 16) | static_cast<std::uint32_t>(q);
      nacc += 16;
      if (nacc == 32) {
        put_octets(b, acc, 4);
        acc = 0;
        nacc = 0;
      }
    }
    if (nacc == 16) put_octets(b, acc, 2);
    f.sec[7] = grib2_section(7, b);
  }
  f.nx = g.nx;
  f.ny = g.ny;
  f.scan = 0x40;
  return f;
}

}  // namespace g2

// GRIB-style record of 16 bits: reference the smallest value, missing
// points (9.9E31 and above) all bits set.
inline std::vector<Word> pack_grib16(std::vector<float> v) {
  bool any_missing = false;
  float lo = 0, hi = 0;
  bool first = true;
  for (float& x : v) {
    if (x >= 1.0e25f) {
      x = -9999.0f;
      any_missing = true;
      continue;
    }
    lo = first ? x : std::min(lo, x);
    hi = first ? x : std::max(hi, x);
    first = false;
  }
  const float scale = hi > lo ? (hi - lo) / 65534.0f : 1.0f;
  return pack_grib(v, 16, lo, scale, any_missing);
}

// The run open in the data layer (GRDOPN done) copied to path.
inline CopyResult copy_open_run(const std::string& path, CopyPacking packing) {
  CopyResult r;
  const int nx = GDSBLK.IGDS[1], ny = GDSBLK.IGDS[2];
  if (nx < 2 || ny < 2) {
    r.error = "no run is open";
    return r;
  }
  const GridNavBlock& n = GRIDNAV;
  const bool lambert = n.IPJTYP == "NLCC";
  if (!lambert && !(n.IPJTYP == "LTLN")) {
    r.error = "projection " + n.IPJTYP.str() + " is not copied (Lambert conformal and latitude-longitude only)";
    return r;
  }
  // Corners from the program's navigation (west-positive longitudes); the
  // latitude-longitude entry counts from its pole position.
  const float x0 = lambert ? 0.0f : n.GPOLEI, y0 = lambert ? 0.0f : n.GPOLEJ;
  float lat1 = 0, lon1w = 0, lat2 = 0, lon2w = 0;
  W3FB05(1.0f - x0, 1.0f - y0, n.GMESHL, n.GLONVT, n.ALAT11, n.ALON11, n.TRULAT, n.IPJTYP.view(), lat1, lon1w);
  W3FB05(static_cast<float>(nx) - x0, static_cast<float>(ny) - y0, n.GMESHL, n.GLONVT, n.ALAT11, n.ALON11,
         n.TRULAT, n.IPJTYP.view(), lat2, lon2w);
  auto east = [](float w) {
    return lon_wrap180_open_west(-static_cast<double>(w));
  };
  std::vector<float> navb(256, 0.0f);
  navb[0] = lambert ? 2.0f : 1.0f;
  navb[4] = static_cast<float>(nx);
  navb[5] = static_cast<float>(ny);
  navb[6] = lat1;
  navb[7] = static_cast<float>(east(lon1w));
  navb[8] = lat2;
  navb[9] = static_cast<float>(east(lon2w));
  g2::GridDef gd;
  gd.lambert = lambert;
  gd.nx = nx;
  gd.ny = ny;
  gd.lat1 = lat1;
  gd.lon1 = east(lon1w);
  gd.lat2 = lat2;
  gd.lon2 = east(lon2w);
  if (lambert) {
    // The Lambert grids of the program are tangent cones (one standard
    // latitude); the orientation is stored west-positive.
    navb[10] = n.TRULAT;
    navb[11] = static_cast<float>(east(n.GLONVT));
    navb[12] = n.TRULAT;
    gd.lov = east(n.GLONVT);
    gd.latin = n.TRULAT;
    gd.dx_m = static_cast<double>(GDSBLK.IGDS[7]);
  } else {
    gd.dlat = ny > 1 ? (static_cast<double>(lat2) - lat1) / (ny - 1) : 0.0;
  }

  std::vector<std::int16_t> hours;
  std::vector<Name4> levels;
  std::vector<Chars<8>> names;
  GDFHRS(hours, 2000);
  GDLVLS(levels, 2000);
  GDPRMS(names, 2000);
  struct Key {
    std::string parm;
    std::string gdtime;
    int lev1, lev2, ivcord;
    bool operator<(const Key& o) const {
      return std::tie(parm, gdtime, lev1, lev2, ivcord) < std::tie(o.parm, o.gdtime, o.lev1, o.lev2, o.ivcord);
    }
  };
  std::set<Key> stored;
  std::vector<Grid> grids;
  std::vector<float> buf(static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny));
  // Surface grids first, so that a mean-sea-level field only takes the
  // surface slot when the field has none.
  std::vector<Name4> order;
  for (const Name4& l : levels)
    if (l.str() != " MSL") order.push_back(l);
  for (const Name4& l : levels)
    if (l.str() == " MSL") order.push_back(l);
  for (const auto& name : names) {
    for (const Name4& level : order) {
      for (std::int16_t hour : hours) {
        int st = 0;
        GETIT1(name, buf.data(), nx, ny, level, hour, st);
        if (st != 0) continue;
        GemRequest rq = gem_request(name.view(), level, hour, FILINF.IRUNYR, FILINF.IRUNMO, FILINF.IRUNDY,
                                    FILINF.IRUNHR);
        if (rq.status == -23 && level.str() == " MSL")
          rq = gem_request(name.view(), Name4(" SFC"), hour, FILINF.IRUNYR, FILINF.IRUNMO, FILINF.IRUNDY,
                           FILINF.IRUNHR);
        int ivcord = 0, ier = 0;
        std::string vparm;
        if (rq.status == 0) LV_CORD(rq.vcoord, vparm, ivcord, ier);
        const int lev1 = rq.nlev > 0 ? rq.level1 : std::atoi(rq.levtext.c_str());
        GridTime3 t{};
        std::array<int, 2> tw{};
        if (rq.status == 0 && ier == 0) TG_CTOI(rq.gdtime, t, ier);
        if (rq.status == 0 && ier == 0) TG_ITOF(t, tw, ier);
        const Key key{rq.parm, rq.gdtime, lev1, rq.nlev > 0 ? rq.level2 : -1, ivcord};
        if (rq.status != 0 || ier != 0 || stored.count(key)) {
          ++r.left_out;
          continue;
        }
        stored.insert(key);
        Grid g;
        g.time1 = {tw[0], tw[1]};
        g.time2 = {0, 0};
        g.lev1 = key.lev1;
        g.lev2 = key.lev2;
        g.vcord = I(ivcord);
        g.parm = std::string(rtrim(rq.parm));
        g.nx = nx;
        g.ny = ny;
        if (packing == CopyPacking::grib) {
          g.data = pack_grib16(buf);
        } else {
          const Grib2Field f = g2::field(gd, buf, FILINF.IRUNYR, FILINF.IRUNMO, FILINF.IRUNDY, FILINF.IRUNHR, hour);
          g.data = pack_grib2(f, 0, -9999.0f);
        }
        grids.push_back(std::move(g));
      }
    }
  }
  if (grids.empty()) {
    r.error = "no field of the run could be read";
    return r;
  }
  if (!write_file(path, build(grid_file(grids, navb, {}, lambert ? "LCC" : "CED")))) {
    r.error = "cannot write " + path;
    return r;
  }
  r.written = static_cast<int>(grids.size());
  return r;
}

}  // namespace zv::gemw
