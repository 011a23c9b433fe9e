// The tephigram point display.
#include "sounding/tephigram_cmd.h"

#include <algorithm>
#include <cmath>

#include "common/cfgset.h"
#include "common/cmdstate.h"
#include "common/datetext.h"
#include "common/filinf.h"
#include "common/gridhdr.h"
#include "common/missing.h"
#include "common/panels.h"
#include "common/runlog.h"
#include "common/scrprm.h"
#include "common/soundingframe.h"
#include "common/text.h"
#include "kit/kit.h"
#include "plot/plot.h"
#include "sounding/diagram.h"
#include "sounding/frame_pen.h"
#include "sounding/observed.h"
#include "sounding/planview.h"
#include "sounding/point.h"
#include "sounding/tephigram.h"
#include "sounding/variant.h"
#include "thermo/soundingparms.h"

namespace zv {

namespace {

constexpr float kMiss = SND_MISSING;

bool present(float v) { return v != kMiss && std::fabs(v) < 1.0e25f; }

void draw_marks(const std::vector<LevelMark>& marks, std::vector<LevelMark>* drawn) {
  diagram_colour(4);
  kit::set_text_align(2);
  const int x = SoundingFrame.IXRIGHT - 30;
  std::vector<int> taken;
  for (const LevelMark& m : marks) {
    if (!present(m.pres) || !(m.pres > 0.0f)) continue;  // no place for a missing level
    frame_text(x, mark_label_row(teph_edge_row(m.pres), taken), m.label);
    if (drawn) drawn->push_back(m);
  }
  kit::set_text_align(0);
}

}  // namespace

int teph_edge_row(float p) {
  const float xr = XTEPH(318.16f, 1000.0f);
  int ix = 0, iy = 0;
  XYCM2PIX(xr, YTEPH(FINDT(xr, p), p), ix, iy);
  return iy;
}

int tephigram(std::string_view cmdarg, std::string& message, SkewRecord* rec) {
  if (g_trace) logline("TEPHIGRAM STARTING " + std::string(cmdarg.substr(0, std::min<std::size_t>(cmdarg.size(), 90))));
  SoundingFrame.IDGKIND = kDiagramTephigram;
  TEPHRNG.MODE = 1;
  TEPHRNG.T1 = 233.16f;
  TEPHRNG.T2 = 318.16f;
  constexpr ObservedLog kLog{.looking = "TEPHIGRAM: LOOKING FOR UPPER AIR DATA ",
                             .surface_update = "TEPHIGRAM: GOT SURFACE STATION UPDATE!!"};
  PointDiagram d;
  d.variant = &point_variant(PointCommand::Teph);
  d.log = kLog;
  d.ending = "TEPHIGRAM ENDING ";
  // The tephigram's margin of 50, the frame as the clip.
  d.frame_kind = kDiagramTephigram;
  d.chart = DRAW_TEPHI;
  d.temps = PLOT_TEPHITEMP;
  d.parcel = PLOT_TEPHIPARCEL;
  // Marks at the chart's right edge.
  d.marks = draw_marks;
  // The helicity of the box over the skew-T's depth, never one left by
  // another command.
  d.box_helicity_depth = true;
  // The frame's upper corner stands in for the screen size while the winds
  // are drawn.
  d.frame_as_screen = true;
  d.winds = PLOT_TEPHIWIND;
  // Index box with the tephigram's placement of the longitude, three text
  // lines below the top.
  d.skew_box = false;
  d.box_first_line = 3;
  return draw_point_diagram(d, cmdarg, message, rec);
}

int TEPHIGRAM(std::span<float> /*grid*/, int /*nx*/, int /*ny*/, std::string_view cmdarg) {
  std::string message;
  return tephigram(cmdarg, message);
}

}  // namespace zv
