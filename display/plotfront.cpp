// The surface fronts display: the bulletin that the data-file open matched
// (FRNTMTCH) is read for its section and drawn over the current map: cold,
// warm, stationary and occluded fronts as patterned special lines, troughs
// as dashed brown lines, highs and lows as filled H and L with their
// pressures.
#include <cstdio>
#include <string>

#include "common/cfgline.h"
#include "common/coltab.h"
#include "common/datafile.h"
#include "common/devsta.h"
#include "common/frntclr.h"
#include "common/hooks_exec.h"
#include "common/paths.h"
#include "common/runlog.h"
#include "common/runsta.h"
#include "common/text.h"
#include "data/dirshared.h"
#include "display/fronts.h"
#include "plot/layerguard.h"
#include "plot/penguard.h"
#include "plot/plot.h"
#include "plot/plotdev.h"
#include "plot/solidpen.h"

namespace zv {

namespace {

constexpr int rgb(int r, int g, int b) { return r + 256 * g + 65536 * b; }
constexpr int kBlue = rgb(0, 0, 255), kRed = rgb(255, 0, 0), kPurple = rgb(145, 44, 238),
              kBrown = rgb(139, 71, 38);

// The attribute layer's line settings and the device's together: the pen
// guard sets the device alone, so the attribute layer's memory of the last
// type asked for may not be what the device draws with.
void set_line(int type, int width) {
  GATTR.LTYPE = type;
  GATTR.LWIDTH = width;
  int a, b, c, e, ier;
  DSLINE(type, 0, width, 0, a, b, c, e, ier);
}
void trough_dashes() { set_line(25, 2); }
void solid_line() { set_line(1, 2); }

std::string& valid_title() {
  static std::string t;
  return t;
}

// The bulletin section's time: the match is the data file's run time or up
// to three hours before it (the bulletin's VALID word MMDDHH), in the year
// of the match.
std::string valid_text(const FrntMtchBlock& m) {
  static constexpr const char* kMonths[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                              "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
  const char* month = m.IMO >= 1 && m.IMO <= 12 ? kMonths[m.IMO - 1] : "???";
  char b[64];
  std::snprintf(b, sizeof b, "SURFACE FRONTS VALID %02d UTC %02d %s %04d", m.IHR, m.IDA, month, m.IYR);
  return b;
}

void not_found() { logline("***** ASUS FRONT DATA NOT FOUND!!! "); }

// No fronts are drawn: the command fails with the reason (a batch job then
// ends with status 3).
void no_fronts(const std::string& why) {
  const std::string msg = "NO FRONTS DRAWN: " + why;
  logline("PLOTFRONT: " + msg);
  if (g_exec_hooks.wtqdxln) g_exec_hooks.wtqdxln(1, " " + msg);
  fail_command(msg);
}

void draw_fronts(FrontKind kind, int code) {
  FrontTable& t = FRNTSTO.kind[static_cast<std::size_t>(kind)];
  DEVSTA.IFCODE = code;
  for (int k = 1; k <= t.count; ++k) {
    int ier = 0;
    GFRNT(t.pos, k, t.npts[static_cast<std::size_t>(k - 1)], ier);
  }
}

void draw_centres(bool highs) {
  const int n = highs ? FRNTSTO.nhigh : FRNTSTO.nlow;
  const auto& tab = highs ? FRNTSTO.high : FRNTSTO.low;
  const int colour = highs ? kBlue : kRed;
  int ier = 0;
  GSSPCL(1.5f * DEVSTA.TXSIZE, 2, ier);
  GSCOLR(colour, ier);
  plot::surface().colour_rgb(colour);  // the labels' colour
  for (int i = 0; i < n; ++i) {
    const auto& c = tab[static_cast<std::size_t>(i)];
    const float lat = c[1];
    const float lon = c[2];
    GSPCL({&lat, 1}, {&lon, 1}, i + 1, c[0], 1, highs ? 12.0f : 13.0f, ier);
    plot::surface().colour_rgb(colour);
  }
}

}  // namespace

int PLOTFRONT(std::span<float> /*grid*/, int /*nx*/, int /*ny*/, std::string& /*answer*/) {
  if (g_trace) logline("PLOTFRONT start ");
  valid_title().clear();
  const PlotLayerGuard layers;
  // Fronts, the trough dashes and the pressure boxes set their own line
  // style: whatever the map or an earlier display left (dashed borders, a
  // dashed contour) is put aside for the drawing and given back after it.
  const SolidPen pen;
  // The fronts' colours are their own: the colour in force and the pending
  // slot go back before the line style.
  const PenGuard colours(PenGuard::ColourSlot | PenGuard::SurfaceColour);
  clear_front_store();
  FRNTCLR.ICOLD = kBlue;
  FRNTCLR.IWARM = kRed;
  FRNTCLR.IOCLD = kPurple;
  DINIT();
  GINIT();
  HINIT();

  auto finish = [&] {
    close_bulletin();
    if (g_trace) logline("PLOTFRONT end ");
  };

  std::string obsdir;
  if (!settings_text(4, obsdir)) {
    not_found();
    no_fronts("THE OBSERVATION FOLDER (SETTINGS LINE 4) CANNOT BE READ");
    finish();
    return 0;
  }
  // the same listing, in name order, as the data-file match used
  const dirshared::FrontBulletins fb = dirshared::front_bulletins();
  const std::string folder = std::string(rtrim(obsdir)) + "\\Surface\\Front";
  if (fb.folder.empty() || !dir_exists(fb.folder))
    logline("PLOTFRONT: CANT FIND FRONT DIR - " + folder);
  // The bulletin the match recorded when the data file was opened: the
  // listing position alone could name another file once the folder has
  // changed since (a bulletin deleted before it shifts the rest).
  std::string path = FRNTMTCH.CFILE;
  if (path.empty() && FRNTMTCH.IFILE >= 1 && FRNTMTCH.IFILE <= static_cast<int>(fb.files.size()))
    path = fb.folder + "/" + fb.files[static_cast<std::size_t>(FRNTMTCH.IFILE - 1)];
  if (!FRNTMTCH.LFOUND || path.empty()) {
    not_found();
    no_fronts("NO FRONT BULLETIN FOR THE OPEN FILE'S TIME IN " + (fb.folder.empty() ? folder : fb.folder));
    finish();
    return 0;
  }
  if (const int st = open_bulletin(path); st != 0) {
    logline("ERROR: Unable to open " + path);
    logline("ISTAT = " + std::to_string(st));
    no_fronts("UNABLE TO OPEN THE FRONT BULLETIN " + path);
    finish();
    return 0;
  }

  int kind = 0;
  CHECKFRNTFILE(kind);
  bool found = false;
  if (kind == -1) {
    logline("HIGH-RES ASUS FILE");
    found = READFNTHR(FRNTMTCH.IMO, FRNTMTCH.IDA, FRNTMTCH.IHR);
    DEVSTA.ISMTYP = 0;
  } else {
    logline("REGULAR ASUS FILE");
    found = READFNT(FRNTMTCH.IMO, FRNTMTCH.IDA, FRNTMTCH.IHR);
    DEVSTA.ISMTYP = 2;
  }
  if (!found) {
    not_found();
    no_fronts("THE BULLETIN " + path + " HOLDS NO SECTION FOR THE OPEN FILE'S TIME");
    finish();
    return 0;
  }

  const auto& k = FRNTSTO.kind;
  logline("TOTAL FRONTAL FINDINGS");
  logline("WARM = " + std::to_string(k[kWarm].count));
  logline("COLD = " + std::to_string(k[kCold].count));
  logline("OCLD = " + std::to_string(k[kOcld].count));
  logline("STNR = " + std::to_string(k[kStnr].count));
  logline("TROF = " + std::to_string(k[kTrof].count));
  logline("HIGH = " + std::to_string(FRNTSTO.nhigh));
  logline("LOWS = " + std::to_string(FRNTSTO.nlow));

  int ier = 0;
  GSCOLR(kBlue, ier);
  draw_fronts(kCold, 400);
  GSCOLR(kRed, ier);
  draw_fronts(kWarm, 200);
  GSCLR2(kBlue, kRed, ier);
  draw_fronts(kStnr, 6);
  GSCOLR(kPurple, ier);
  draw_fronts(kOcld, 600);

  // troughs: dashed brown lines
  plot::surface().colour_rgb(kBrown);
  DEVSTA.IFCODE = 6;
  FrontTable& tr = FRNTSTO.kind[kTrof];
  for (int t = 1; t <= tr.count; ++t) {
    trough_dashes();
    plot::surface().colour_rgb(kBrown);
    GLINE(tr.pos, t, tr.npts[static_cast<std::size_t>(t - 1)], ier);
  }
  solid_line();

  draw_centres(true);
  draw_centres(false);
  valid_title() = valid_text(FRNTMTCH);
  logline("PLOTFRONT: " + valid_title() + " - " + path);
  finish();
  return 0;
}

const std::string& fronts_valid_title() { return valid_title(); }

}  // namespace zv
