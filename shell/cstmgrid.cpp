#include "shell/cstmgrid.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "common/cfgset.h"
#include "common/cmdstate.h"
#include "common/cstmap.h"
#include "common/customgrid.h"
#include "common/earth.h"
#include "common/gdsblk.h"
#include "common/gdscheck.h"
#include "common/datafile.h"
#include "common/dspsta.h"
#include "common/gridnav.h"
#include "common/navflags.h"
#include "common/paths.h"
#include "common/recfile.h"
#include "common/runlog.h"
#include "common/runsta.h"
#include "common/text.h"
#include "common/words.h"
#include "data/intgrib.h"
#include "kit/menuids.h"
#include "plot/projections/usergrid.h"
#include "shell/interp_services.h"
#include "shell/usernavset.h"

namespace zv {

namespace {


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

int west_pos(int v) {  // the sign rule of the navigation: west-positive degrees * 1000
  if (v >= 180001) v -= 360000;
  // Thousandths read from a file are held at the integer range; the lower
  // end has no negative, so it is held at the upper end.
  if (v == std::numeric_limits<int>::min()) return std::numeric_limits<int>::max();
  return -v;
}

// Points of the user grid that lie inside the open file's grid: a field of
// ones carried over; -1 when there is no file grid to compare with.
long covered_points() {
  const Gds& in = GDSBLK.IGDSSV;
  const Gds& out = GDSBLK.IGDSUS;
  if (!LFILOPN || in[1] < 1 || in[2] < 1 || out[1] < 1 || out[2] < 1) return -1;
  const long long mi = static_cast<long long>(in[1]) * in[2], mo = static_cast<long long>(out[1]) * out[2];
  const std::size_t ni = static_cast<std::size_t>(mi), no = static_cast<std::size_t>(mo);
  std::vector<char> li(ni, 1), lo(no, 0);
  std::vector<float> gi(ni, 1.0f), go(no, 0.0f);
  const int opts[20] = {};
  int ibo = 0, st = 0;
  INTGRIB(0, 0, opts, in, static_cast<int>(mi), 1, reinterpret_cast<const bool*>(li.data()), gi.data(), nullptr,
          out, static_cast<int>(mo), ibo, reinterpret_cast<bool*>(lo.data()), go.data(), nullptr, st);
  if (st == -1) return static_cast<long>(mo);  // the file's own grid
  if (st != 0 && st != 2) return -1;
  long n = 0;
  for (float v : go) n += v < 1.0e29f ? 1 : 0;
  return n;
}

// Says so when the custom grid lies wholly outside the open file's grid
// (every fetch would fail): the centre form reads longitudes east positive.
// "" when the grid covers some of the file (or that cannot be told), else
// what was said.
std::string report_coverage(InterpServices& sv) {
  const long n = covered_points();
  if (n < 0) return {};
  logline("CSTMGRID: " + std::to_string(n) + " OF " + std::to_string(static_cast<long>(GDSBLK.IGDSUS[1]) * GDSBLK.IGDSUS[2]) +
          " CUSTOM GRID POINTS LIE IN THE DATA FILE'S GRID");
  if (n > 0) return {};
  const std::string msg = "CUSTOM GRID COVERS NONE OF THE DATA FILE - LONGITUDES ARE EAST POSITIVE (100W IS -100)";
  sv.BLQDXLN(0);
  sv.WTQDXLN(0, msg);
  logline("CSTMGRID: " + msg);
  return msg;
}

// A custom-grid line refused: the message on the text line and in the run
// log, and the job's record; the grid is left as it was.
bool refused(InterpServices& sv, std::string_view line_in, const std::string& msg) {
  logline("KELDMARA32: " + msg);
  sv.BLQDXLN(0);
  sv.WTQDXLN(0, std::string(80, ' '));
  sv.WTQDXLN(0, msg);
  record_failure("command \"" + std::string(trim(line_in)) + "\" failed: " + msg);
  return false;
}

constexpr const char* kCentreForm =
    "CSTMGRID 40 -100 20 LTLN (OR NPST: CENTRE LATITUDE, LONGITUDE EAST POSITIVE, EXTENT IN DEGREES), OR "
    "CSTMGRID 40 -100 20 30 NLCC (THE TANGENT LATITUDE FOURTH)";

// Bounds of the extent of a centre-form grid, in degrees.
constexpr float kLeastExtent = 0.1f;
constexpr float kMostLtlnExtent = 120.0f;

// The n-th word of the line (0 the first), as written.
std::string word_at(std::string_view line, int n) {
  std::string rest = upper(trim(line));
  std::string w;
  for (int k = 0; k <= n; ++k) {
    w = first_word(rest);
    rest = std::string(ltrim(rest));
  }
  return w;
}

}  // namespace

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
    n.ALAT11 = n.ALON11 = 0.0f;
    // The navigation counts a latitude-longitude grid from 0 at its first
    // point (elements 7 and 5); the grid's columns and rows count from 1
    // there, as a file grid's do.
    n.GPOLEI = n.GPOLEJ = n.DPOLEI = n.DPOLEJ = 1.0f;
    n.DMESHL = g[8] / 1000.0f * static_cast<float>(kKilometresPerDegree);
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
    bool south = south_pole_grid(GDSBLK.IGDSUS);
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

void set_custom_grid_aside() {
  if (!CSTMAP.LCSTMAP) return;
  logline("CSTMGRID: CUSTOM GRID SET ASIDE FOR THE SECTION");
  CSTMAP.LCSTMAP = false;
  CSTMAP.LCSTASIDE = true;
  GDSBLK.IGDS = GDSBLK.IGDSSV;
  nav_from_igds();
  // A latitude-longitude or Mercator file grid counts its points from 1 at
  // its first point, as the file's opening sets it.
  if (GDSBLK.IGDS[0] == 0 || GDSBLK.IGDS[0] == 1) {
    GridNavBlock& n = GRIDNAV;
    n.GPOLEI = n.GPOLEJ = n.DPOLEI = n.DPOLEJ = 1.0f;
  }
  // The map window of the file's grid as a run without the custom grid has
  // it: the area kept in INITMAP.CRD.
  int status = 0;
  interp_services().SETQCN(999.0f, 999.0f, 999.0f, status);
}

void take_custom_grid_back() {
  if (!CSTMAP.LCSTASIDE) return;
  logline("CSTMGRID: CUSTOM GRID TAKEN BACK");
  CSTMAP.LCSTASIDE = false;
  CSTMAP.LCSTMAP = true;
  GDSBLK.IGDS = GDSBLK.IGDSUS;
  nav_from_igds();
  DSPSTA.LNEWMAP = true;
  int status = 0;
  interp_services().SETQCN(CSTMAP.FLATCNT, CSTMAP.FLONCNT, CSTMAP.FLATDST, status);
}

bool CSTMGRID(std::string_view line_in, bool /*from_macro*/, int& status) {
  TraceScope trace("CSTMGRID");
  auto& sv = interp_services();
  logline("KELDMARA32: CSTMGRID = " + std::string(rtrim(line_in)));
  std::string line = upper(rtrim(line_in));
  // The custom grid is a line of its own: on a line of several groups (or
  // behind another word) the rest of the line would be read as its
  // operands and the groups beside it would never run.
  {
    std::string probe = line;
    // (a grid file's name is one word: a slash in it is refused as its name)
    const bool grd_form = line.find(".GRD") != std::string::npos;
    if (first_word(probe) != Word("CSTMGRID") || (!grd_form && line.find_first_of("/&") != std::string::npos))
      return refused(sv, line_in, "CSTMGRID REFUSED - TYPE IT ON A LINE OF ITS OWN");
  }
  // A custom-grid line decides the grid anew.
  CSTMAP.LCSTASIDE = false;
  bool grd = line.find(".GRD") != std::string::npos;
  std::size_t L = line.size();
  first_word(line);
  line = std::string(ltrim(line));
  bool common = false;
  std::string uncovered;  // the grid covers none of the file: why
  if (grd) {
    std::string rest = line;
    std::string name = first_word(rest);
    if (name.size() > 260) name.resize(260);
    Gds igds{};
    int ctr[3] = {0, 0, 0};
    std::string fault = plain_name(name) ? read_grd(grd_path(name), igds, ctr) : "BAD NAME";
    if (!fault.empty()) {
      if (fault != "BAD NAME") logline(fault);
      // A file that is there but cannot be read is damaged, not missing.
      const bool missing = fault == "BAD NAME" || fault.rfind("GRID FILE NOT FOUND", 0) == 0;
      std::string msg = missing ? "ERROR - UNABLE TO FIND " + name : "ERROR - CUSTOM GRID FILE " + name + " DAMAGED";
      sv.BLQDXLN(0);
      sv.WTQDXLN(0, std::string(80, ' '));
      sv.WTQDXLN(0, msg);
      logline(msg);
      record_failure("command \"" + std::string(trim(line_in)) + "\" failed: " +
                     (fault == "BAD NAME" ? "custom grid file name " + name + " refused (a plain name in USER)"
                      : missing         ? "custom grid file " + name + " not found in USER"
                                        : "custom grid file " + name + " damaged: " + fault));
      return false;
    }
    // A latitude-longitude grid is taken as the guide gives it, from the
    // corner its scanning mode names, its longitude step first, as OBS2QDX
    // takes it: in the form the navigation reads.
    if (igds[0] == 0) {
      std::string why = custom_grid_navigable(igds, name);
      if (why.empty()) {
        if (const std::string bad = gds_navigation_problem(igds); !bad.empty())
          why = "the custom grid description " + name + " cannot be navigated: " + bad;
      }
      if (!why.empty()) return refused(sv, line_in, "ERROR - CUSTOM GRID FILE " + name + " REFUSED: " + upper(why));
    }
    GDSBLK.IGDSUS = igds;
    CSTMAP.FLATCNT = ctr[0] / 1000.0f;
    CSTMAP.FLONCNT = ctr[1] / 1000.0f;
    CSTMAP.FLATDST = ctr[2] / 1000.0f;
    for (int k = 0; k < 3; ++k) CSTCTR[k] = ctr[k];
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
    // The centre form names its projection: without one of the three words
    // nothing would be read and the last grid's values taken again.
    if (!ltln && !npst && !nlcc)
      return refused(sv, line_in,
                     "ERROR - CUSTOM GRID WITHOUT ITS PROJECTION WORD LTLN, NLCC OR NPST: WRITE " +
                         std::string(kCentreForm));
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
      // Centre, extent and cone latitude must be numbers on the earth: an
      // infinite longitude or a NaN would reach the grid arithmetic, and a
      // word that is no number would leave the last grid's values in place.
      if (!ok)
        return refused(sv, line_in,
                       "ERROR - CUSTOM GRID CENTRE AND EXTENT MUST BE NUMBERS: WRITE " + std::string(kCentreForm));
      if (!(std::fabs(got[0]) <= 90.0f && std::fabs(got[1]) <= 360.0f && std::isfinite(got[2]) &&
            std::fabs(got[3]) <= 90.0f))
        return refused(sv, line_in,
                       "ERROR - CENTRE WORDS NOT ON THE EARTH (LATITUDE FROM -90 TO 90, LONGITUDE FROM -360 TO 360, A "
                       "FINITE EXTENT, CONE LATITUDE FROM -90 TO 90)");
      // The extent is the map's size in degrees: 0 or less is no map.
      if (!(got[2] > 0.0f))
        return refused(sv, line_in, "ERROR - CUSTOM GRID EXTENT MUST BE ABOVE 0 DEGREES: WRITE " + std::string(kCentreForm));
      const std::string word = [&] {
        std::string rest = line;
        return first_word(rest);
      }();
      if (word != "LTLN" && word != "NPST" && word != "NLCC")
        return refused(sv, line_in,
                       "ERROR - CUSTOM GRID PROJECTION WORD " + (word.empty() ? std::string("MISSING") : word) +
                           ": WRITE " + std::string(kCentreForm));
      // The 50 points of a side are a fiftieth of the map apart, kept in
      // thousandths of a degree: below a tenth of a degree the steps are
      // hardly or not at all above 0 and there is no grid to fetch on.
      if (got[2] < kLeastExtent)
        return refused(sv, line_in,
                       "ERROR - CUSTOM GRID EXTENT " + word_at(line_in, 3) +
                           " TOO SMALL FOR A 50 BY 50 GRID: WRITE AN EXTENT OF AT LEAST 0.1 DEGREES");
      // A latitude-longitude grid runs its 50 rows down from 1.5 times the
      // extent north of the centre (at most the pole), 1.5 times the extent
      // over them: beyond 120 degrees the last rows pass the South Pole and
      // the columns wrap round the earth.
      if (word == "LTLN" && got[2] > kMostLtlnExtent)
        return refused(sv, line_in,
                       "ERROR - CUSTOM GRID EXTENT " + word_at(line_in, 3) +
                           " TAKES THE LTLN GRID OFF THE GLOBE: WRITE AN EXTENT FROM 0.1 TO 120 DEGREES");
      // A Lambert map whose poleward edge would pass over the pole is
      // refused, as the custom-map selection refuses it.
      if (word == "NLCC") {
        float reach = 0.0f;
        CHECKNLCCNSBNDRY(got[0], got[1], got[2], reach);
        if (reach > 5.0f)
          return refused(sv, line_in,
                         "ERROR - CUSTOM LAMBERT GRID WOULD PASS OVER THE POLE: A SMALLER EXTENT OR A CENTRE FARTHER "
                         "FROM THE POLE, OR NPST");
      }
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
    sv.USERNAVSET();
    common = true;
  } else {
    // The short form is "CSTMGRID" alone (the map window rebuilt) or with
    // 9999 (the file's own grid): other words there would be taken silently.
    if (!line.empty() && line.find("9999") == std::string::npos)
      return refused(sv, line_in,
                     "ERROR - CUSTOM GRID WORDS NOT READ: WRITE CSTMGRID 9999 (THE FILE'S GRID), CSTMGRID NAME.GRD OR " +
                         std::string(kCentreForm));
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
    // The planes take the size of the grid description, whatever form set it.
    CSTMAP.NXCST = GDSBLK.IGDSUS[1];
    CSTMAP.NYCST = GDSBLK.IGDSUS[2];
    CSTMAP.LCSTMAP = true;
    GDSBLK.IGDS = GDSBLK.IGDSUS;
    logline(gds_logtext(" NEW GRID DESCRIPTION SECTION =     ", GDSBLK.IGDS));
    nav_from_igds();
    DSPSTA.LNEWMAP = true;
    logline("KELDMARA32:****** FLATCNT,FLONCNT,FLATDST = " +
            fmt3(CSTMAP.FLATCNT, CSTMAP.FLONCNT, CSTMAP.FLATDST));
    sv.SETQCN(CSTMAP.FLATCNT, CSTMAP.FLONCNT, CSTMAP.FLATDST, status);
    DSPSTA.LNEWMAP = false;
    // A grid over none of the file would deliver no field to the lines
    // after it: the job ends here with the reason and the form that works.
    if (const std::string none = report_coverage(sv); !none.empty())
      uncovered = "command \"" + std::string(trim(line_in)) + "\" failed: " + none + ": WRITE " + kCentreForm +
                  " WITH A CENTRE OVER THE DATA FILE'S GRID";
  }
  DSPSTA.LNEWMAP = true;
  static const char* tips[6] = {"Map Zoom Out", "Map Zoom In", "Map Pan West",
                                "Map Pan East", "Map Pan North", "Map Pan South"};
  for (int k = 0; k < 6; ++k) sv.toolbar(kit::kBtnZoomOut + k, true, tips[k]);
  if (!uncovered.empty()) {
    record_failure(uncovered);
    return false;
  }
  return true;
}

}  // namespace zv
