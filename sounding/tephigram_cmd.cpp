// The tephigram point display.
#include "sounding/tephigram_cmd.h"

#include <algorithm>
#include <cmath>

#include "common/cfgset.h"
#include "common/cmdstate.h"
#include "common/datetext.h"
#include "common/filinf.h"
#include "common/gridhdr.h"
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

constexpr float kMiss = -9999.0f;

bool present(float v) { return v != kMiss && std::fabs(v) < 1.0e25f; }

void draw_marks(const std::vector<LevelMark>& marks, std::vector<LevelMark>* drawn) {
  diagram_colour(4);
  kit::set_text_align(2);
  const int x = SoundingFrame.IXRIGHT - 30;
  for (const LevelMark& m : marks) {
    if (!present(m.pres) || !(m.pres > 0.0f)) continue;  // no place for a missing level
    frame_text(x, teph_edge_row(m.pres), m.label);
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
  DisplaySounding ds;
  int status = 0;
  if (!point_display_sounding(point_variant(PointCommand::Teph), cmdarg, kLog, ds, message, status)) {
    if (g_trace) logline("TEPHIGRAM ENDING ");
    return status;
  }
  const SoundingColumn& col = ds.col;
  const ObservedReport& rep = ds.rep;
  const PointSource source = ds.source;
  const bool observed = ds.observed();

  // Frame: the tephigram's margin of 50, the frame as the clip.
  std::string date;
  FMTDAT(0, GRIDHDR.FHR, date);
  const int* bg = CFGSET.ISNDRGB[0];
  kit::clear_window(kit::rgb(bg[0], bg[1], bg[2]));
  RESET_SOUNDING_FRAME(kDiagramTephigram);
  diagram_colour(2);
  kit::set_line_style(0);
  FRAME_BORDER_AND_CLIP();

  // Background, traces (the air temperature), analysis, parcel.
  DRAW_TEPHI();
  kit::set_line_width(3);
  const std::size_t n = static_cast<std::size_t>(col.n);
  const std::span<const float> p(col.pres.data(), n);
  PLOT_TEPHITEMP(p, std::span<const float>(col.temp.data(), n), std::span<const float>(col.dwpt.data(), n), col.n);
  // The helicity of the box over the skew-T's depth, never one left by
  // another command.
  IHLCYDEP = 1000;
  const AnalysisColumn a = fill_sounding_table(col, observed);
  SoundingAnalysis an = analyse_sounding(a, col);
  an.trop = rep.trop;
  float p0 = an.convect(ConvectResults::PLPL), t0 = an.convect(ConvectResults::TLPL),
        td0 = an.convect(ConvectResults::DLPL);
  if (present(p0) && present(t0) && present(td0)) PLOT_TEPHIPARCEL(p0, t0, td0);
  kit::set_line_width(1);

  // Marks at the chart's right edge.
  std::vector<LevelMark> drawn;
  draw_marks(level_marks(an), rec ? &drawn : nullptr);

  // The frame's upper corner becomes the screen size until the next line.
  SCRPRM.W = SoundingFrame.IXRIGHT;
  SCRPRM.H = SoundingFrame.IYTOP;

  // Winds outside the frame's clip.
  frame_clip_off();
  if (PANELS.L4PNL) kit::set_line_width(1);
  PLOT_TEPHIWIND(p, std::span<const float>(col.hght.data(), n), std::span<const float>(col.drct.data(), n),
                 std::span<const float>(col.sped.data(), n), col.n);
  kit::set_line_width(1);

  // Index box with the tephigram's placement of the longitude.
  BoxSource src;
  src.observed = observed;
  src.skew = false;
  src.model = GRIDHDR.IMODEL.str();
  src.file = std::string(trim(FILINF.CURFIL.view()));
  src.date = date;
  const std::vector<BoxLine> box = index_box_lines(src, an);
  draw_index_box(box, 3);  // three text lines below the top

  if (rec) {
    rec->source = source;
    rec->col = col;
    rec->acol = a;
    rec->an = an;
    rec->marks = drawn;
    rec->box = box;
  }
  if (g_trace) logline("TEPHIGRAM ENDING ");
  return POINT_DRAWN;
}

int TEPHIGRAM(std::span<float> /*grid*/, int /*nx*/, int /*ny*/, std::string_view cmdarg) {
  std::string message;
  return tephigram(cmdarg, message);
}

}  // namespace zv
