#include "shell/cstmgrid.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "common/cfgset.h"
#include "common/cmdstate.h"
#include "common/cstmap.h"
#include "common/dspsta.h"
#include "common/gridnav.h"
#include "common/navflags.h"
#include "common/paths.h"
#include "common/recfile.h"
#include "common/runlog.h"
#include "common/text.h"
#include "shell/interp_services.h"

namespace zv {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kD2R = kPi / 180.0;
constexpr double kRe = 6371200.0;  // metres

// A grid-file name must be a plain name inside USER.
bool plain_name(std::string_view n) {
  if (n.empty()) return false;
  if (n.find('/') != std::string_view::npos || n.find('\\') != std::string_view::npos ||
      n.find(':') != std::string_view::npos)
    return false;
  return n != "." && n != "..";
}

std::string fmt3(float a, float b, float c) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "%12.4f%12.4f%12.4f", a, b, c);
  return buf;
}

// Leading real of the text, removed with it (INextReal); false if none.
bool next_real(std::string& s, float& v) {
  std::string w = first_word(s);
  s = std::string(ltrim(s));
  if (w.empty()) return false;
  char* end = nullptr;
  double d = std::strtod(w.c_str(), &end);
  if (end == w.c_str() || *end != '\0') {
    logline("INEXTREAL: NOT A NUMBER: " + w);
    return false;
  }
  v = static_cast<float>(d);
  return true;
}

int east_k(double lon) {  // longitude (east positive) to thousandths 0..360000
  double l = std::fmod(lon, 360.0);
  if (l < 0) l += 360.0;
  return static_cast<int>(std::lround(l * 1000.0));
}

int west_pos(int v) {  // the sign rule of the navigation: west-positive degrees * 1000
  if (v >= 180001) v -= 360000;
  return -v;
}

}  // namespace

bool read_grid_file(const std::string& path, Gds& igds, int ctr[3]) {
  TextFile f;
  if (f.open(path, OpenStatus::Old) != 0) return false;
  std::string line;
  for (int k = 0; k < 103; ++k) {
    if (!f.read_line(line)) {
      logline("CSTMGRID: SHORT GRID FILE " + path);
      return false;
    }
    char* end = nullptr;
    long v = std::strtol(line.c_str(), &end, 10);
    if (k < 100) igds[static_cast<std::size_t>(k)] = static_cast<int>(v);
    else ctr[k - 100] = static_cast<int>(v);
  }
  return true;
}

void nav_from_igds() {
  auto& g = GDSBLK.IGDS;
  auto& n = GRIDNAV;
  n.IMAX = g[1];
  n.NXGRD = n.IMAX;
  n.JMAX = g[2];
  n.NYGRD = n.JMAX;
  n.IDX1 = 1;
  n.IDY1 = 1;
  n.IDX2 = n.NXGRD;
  n.IDY2 = n.NYGRD;
  if (g[0] == 0) {
    n.DLONVT = g[4] / 1000.0f;
    n.IPJTYP = "LTLN";
    std::copy_n("LTLN", 4, CSTMAP.CPRJTYP);
    n.DTRULAT = g[6] / 1000.0f;
    n.ALAT11 = n.ALON11 = n.GPOLEI = n.GPOLEJ = n.DPOLEI = n.DPOLEJ = 0.0f;
    n.DMESHL = g[8] / 1000.0f * 111.11111f;
    n.GLONVT = n.DLONVT;
    n.GMESHL = n.DMESHL;
    n.TRULAT = n.DTRULAT;
    set_row_spacing();
    return;
  }
  if (g[0] == 3) {
    n.IPJTYP = "NLCC";
    std::copy_n("NLCC", 4, CSTMAP.CPRJTYP);
  } else if (g[0] == 5) {
    n.IPJTYP = "NPST";
    std::copy_n("NPST", 4, CSTMAP.CPRJTYP);
  }
  n.ALAT11 = g[3] / 1000.0f;
  n.DMESHL = g[7] / 1000.0f;
  n.DTRULAT = g[11] / 1000.0f;
  n.DLONVT = west_pos(g[6]) / 1000.0f;
  n.ALON11 = west_pos(g[4]) / 1000.0f;
  n.GLONVT = n.DLONVT;
  n.GMESHL = n.DMESHL;
  if (g[0] == 5) {
    bool south = GDSBLK.IGDSUS[9] == 128;
    n.TRULAT = n.DTRULAT = south ? -60.0f : 60.0f;
    float x = 0, y = 0;
    interp_services().GDSWIZ05QDX_pole(g, x, y);
    n.GPOLEI = n.DPOLEI = x;
    n.GPOLEJ = n.DPOLEJ = y;
    n.ALAT11 = n.ALON11 = 0.0f;
  } else {
    n.DPOLEI = n.DPOLEJ = 0.0f;
    n.TRULAT = n.DTRULAT;
  }
  set_row_spacing();
}

void USERNAVSET_least() {
  auto& us = GDSBLK.IGDSUS;
  if (CSTGRD.LCSTGRD && CSTGRD.LCSTPND) {
    int ctr[3] = {0, 0, 0};
    std::string name(trim(CSTGRD.CSTGRDFIL.view()));
    if (plain_name(name) && read_grid_file(resolve("USER\\" + name), us, ctr)) {
      CSTMAP.FLATCNT = ctr[0] / 1000.0f;
      CSTMAP.FLONCNT = ctr[1] / 1000.0f;
      CSTMAP.FLATDST = ctr[2] / 1000.0f;
    } else {
      logline("USERNAVSET: UNABLE TO READ " + name);
    }
    CSTGRD.LCSTPND = false;
    return;
  }
  const int nx = std::max(CSTMAP.NXCST, 2), ny = std::max(CSTMAP.NYCST, 2);
  const double latc = CSTMAP.FLATCNT, lonc = CSTMAP.FLONCNT;
  const double ext = std::fabs(CSTMAP.FLATDST) > 0 ? std::fabs(CSTMAP.FLATDST) : 20.0;
  us.fill(0);
  us[1] = nx;
  us[2] = ny;
  if (CSTMAP.IGRIDSEL == 0) {  // latitude-longitude: extent in degrees of latitude
    double dlat = ext / (ny - 1);
    double c = std::cos(std::min(std::fabs(latc), 80.0) * kD2R);
    double dlon = dlat / c;
    double lat1 = std::max(-90.0, latc - ext / 2), lat2 = std::min(90.0, latc + ext / 2);
    double lon1 = lonc - dlon * (nx - 1) / 2, lon2 = lonc + dlon * (nx - 1) / 2;
    us[0] = 0;
    us[3] = static_cast<int>(std::lround(lat1 * 1000));
    us[4] = east_k(lon1);
    us[5] = 128;
    us[6] = static_cast<int>(std::lround(lat2 * 1000));
    us[7] = east_k(lon2);
    us[8] = static_cast<int>(std::lround(dlon * 1000));
    us[9] = static_cast<int>(std::lround(dlat * 1000));
    us[10] = 64;
    return;
  }
  // Conformal grids: extent in degrees of latitude across the rows.
  const double dm = ext * 111200.0 / (ny - 1);  // mesh in metres
  const double ci = (nx - 1) / 2.0, cj = (ny - 1) / 2.0;
  double lat1 = latc, lon1 = lonc;
  if (CSTMAP.IGRIDSEL == 5) {  // polar stereographic, true latitude 60
    const double h = latc < 0 ? -1.0 : 1.0;
    const double sf = 1.0 + std::sin(60.0 * kD2R);
    double rc = kRe * sf * std::cos(latc * kD2R) / (1.0 + h * std::sin(latc * kD2R));
    double xc = 0.0, yc = -h * rc;  // the centre lies on the orientation meridian
    double x1 = xc - ci * dm, y1 = yc - cj * dm;
    double r1 = std::hypot(x1, y1);
    double a = std::atan2(x1, -h * y1);
    lat1 = h * (90.0 - 2.0 * std::atan(r1 / (kRe * sf)) / kD2R);
    lon1 = lonc + a / kD2R;
    us[0] = 5;
    us[9] = h < 0 ? 128 : 0;
    us[11] = static_cast<int>(std::lround(h * 60000));
  } else {  // Lambert conformal, tangent at FLATTANCONE
    double t0 = CSTMAP.FLATTANCONE != 0 ? CSTMAP.FLATTANCONE : 40.0;
    double p0 = t0 * kD2R;
    double n = std::sin(p0);
    double F = std::cos(p0) * std::pow(std::tan(kPi / 4 + p0 / 2), n) / n;
    auto rho = [&](double lat) { return kRe * F / std::pow(std::tan(kPi / 4 + lat * kD2R / 2), n); };
    double rc = rho(latc);
    double x1 = -ci * dm, y1 = -rc - cj * dm;  // y measured from the cone's apex
    double r1 = std::copysign(std::hypot(x1, y1), n);
    double th = std::atan2(x1, -y1);
    lat1 = (2.0 * std::atan(std::pow(kRe * F / r1, 1.0 / n)) - kPi / 2) / kD2R;
    lon1 = lonc + th / n / kD2R;
    us[0] = 3;
    us[9] = 0;
    us[11] = static_cast<int>(std::lround(t0 * 1000));
    us[12] = us[11];
  }
  us[3] = static_cast<int>(std::lround(lat1 * 1000));
  us[4] = east_k(lon1);
  us[5] = 8;
  us[6] = east_k(lonc);
  us[7] = static_cast<int>(std::lround(dm));
  us[8] = us[7];
  us[10] = 64;
}

bool CSTMGRID(std::string_view line_in, bool from_macro, int& status) {
  TraceScope trace("CSTMGRID");
  auto& sv = interp_services();
  logline("KELDMARA32: CSTMGRID = " + std::string(rtrim(line_in)));
  std::string line = upper(rtrim(line_in));
  bool grd = line.find(".GRD") != std::string::npos;
  std::size_t L = line.size();
  first_word(line);
  line = std::string(ltrim(line));
  bool common = false;
  if (grd) {
    std::string rest = line;
    std::string name = first_word(rest);
    if (name.size() > 260) name.resize(260);
    Gds igds{};
    int ctr[3] = {0, 0, 0};
    bool ok = plain_name(name) && file_exists(resolve("USER\\" + name)) &&
              read_grid_file(resolve("USER\\" + name), igds, ctr);
    if (!ok) {
      std::string msg = "ERROR - UNABLE TO FIND " + name;
      sv.BLQDXLN(0);
      sv.WTQDXLN(0, std::string(80, ' '));
      sv.WTQDXLN(0, msg);
      logline(msg);
      return false;
    }
    GDSBLK.IGDSUS = igds;
    CSTMAP.FLATCNT = ctr[0] / 1000.0f;
    CSTMAP.FLONCNT = ctr[1] / 1000.0f;
    CSTMAP.FLATDST = ctr[2] / 1000.0f;
    for (int k = 0; k < 3; ++k) CSTCTR[k] = ctr[k];
    CSTMAP.NXCST = CSTMAP.NYCST = from_macro ? 100 : 50;
    switch (igds[0]) {
      case 0: CMAPTYPE = "LTLN"; CSTMAP.IGRIDSEL = 0; break;
      case 3: CMAPTYPE = "NLCC"; CSTMAP.IGRIDSEL = 3; break;
      case 5: CMAPTYPE = "NPST"; CSTMAP.IGRIDSEL = 5; break;
      default: break;
    }
    common = true;
  } else if (L > 15) {
    bool ltln = line.find("LTLN") != std::string::npos, npst = line.find("NPST") != std::string::npos,
         nlcc = line.find("NLCC") != std::string::npos;
    float v[4] = {CSTMAP.FLATCNT, CSTMAP.FLONCNT, CSTMAP.FLATDST, CSTMAP.FLATTANCONE};
    int nread = 0;
    if (!ltln && !npst && nlcc) {
      logline("KELDMARA32: NLCC ONLY");
      nread = 4;
    } else if (ltln || npst) {
      logline("KELDMARA32: LTLN OR NPST");
      nread = 3;
    }
    if (nread > 0) {
      bool ok = true;
      float got[4] = {0, 0, 0, 0};
      for (int k = 0; k < nread && ok; ++k) ok = next_real(line, got[k]);
      if (ok)
        for (int k = 0; k < nread; ++k) v[k] = got[k];
      CSTMAP.FLATCNT = v[0];
      CSTMAP.FLONCNT = v[1];
      CSTMAP.FLATDST = v[2];
      CSTMAP.FLATTANCONE = v[3];
      std::string w = first_word(line);
      CMAPTYPE = w;
      if (w == "NLCC") CSTMAP.IGRIDSEL = 3;
      else if (w == "LTLN") CSTMAP.IGRIDSEL = 0;
      else if (w == "NPST") CSTMAP.IGRIDSEL = 5;
    }
    CSTMAP.NXCST = CSTMAP.NYCST = from_macro ? 100 : 50;
    sv.USERNAVSET();
    common = true;
  } else {
    if (line.find("9999") != std::string::npos) {
      CSTMAP.LCSTMAP = false;
      LFULG = false;
      GDSBLK.IGDS = GDSBLK.IGDSSV;
      nav_from_igds();
    }
    DSPSTA.LNEWMAP = true;
    sv.SETQCN(CSTMAP.FLATCNT, CSTMAP.FLONCNT, CSTMAP.FLATDST, status);
  }
  if (common) {
    CSTMAP.LCSTMAP = true;
    GDSBLK.IGDS = GDSBLK.IGDSUS;
    std::string s = " NEW GRID DESCRIPTION SECTION =     ";
    for (int k : GDSBLK.IGDS) s += " " + std::to_string(k);
    logline(s);
    nav_from_igds();
    DSPSTA.LNEWMAP = true;
    logline("KELDMARA32:****** FLATCNT,FLONCNT,FLATDST = " +
            fmt3(CSTMAP.FLATCNT, CSTMAP.FLONCNT, CSTMAP.FLATDST));
    sv.SETQCN(CSTMAP.FLATCNT, CSTMAP.FLONCNT, CSTMAP.FLATDST, status);
    DSPSTA.LNEWMAP = false;
  }
  DSPSTA.LNEWMAP = true;
  static const char* tips[6] = {"Map Zoom Out", "Map Zoom In", "Map Pan West",
                                "Map Pan East", "Map Pan North", "Map Pan South"};
  for (int k = 0; k < 6; ++k) sv.toolbar(40137 + k, true, tips[k]);
  return true;
}

}  // namespace zv
