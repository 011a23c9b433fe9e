// Thermodynamic diagrams drawn headless for tests.
#include "diagram_picture.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include "common/cfgset.h"
#include "common/coltab.h"
#include "common/devsta.h"
#include "common/runlog.h"
#include "common/soundingframe.h"
#include "support/pane.h"
#include "plot/plotdev.h"
#include "sounding/diagram.h"
#include "sounding/frame_pen.h"
#include "sounding/tephigram.h"

namespace sndtest {

namespace {

void set_rgb(int (&c)[3], int r, int g, int b) {
  c[0] = r;
  c[1] = g;
  c[2] = b;
}

// Offset of the pane's area in recorded coordinates: pixel (0, 0) of the
// area is recorded at (ox + 0.5, oy - 0.5) counted from the top.
double g_ox = 0, g_oy = 0;

}  // namespace

// Builds 19 levels, k = 0 to 18, so p runs from 1000 down to 100 hPa; f is the fraction of the way
// from 1000 hPa to zero pressure and ends at 0.9.
DiagramSounding analytic_sounding() {
  DiagramSounding s;
  for (int k = 0; k <= 18; ++k) {
    const float p = 1000.0f - 50.0f * static_cast<float>(k);
    const float f = 1.0f - p / 1000.0f;
    // Dividing by ln 5 makes the two branches meet: at 200 hPa, ln(1000/200) / ln 5 is 1, giving
    // 28 - 84 = -56.
    const float t = p >= 200.0f ? 28.0f - 84.0f * std::log(1000.0f / p) / std::log(5.0f) : -56.0f;
    s.p.push_back(p);
    s.h.push_back(static_cast<float>(44330.77 * (1.0 - std::pow(p / 1013.25, 0.190263))));
    // Exact comparison works because these multiples of 50 are held exactly in a float. The gap is
    // put only in the stored value, so the dew point at 450 hPa is still computed from t.
    s.t.push_back(p == 450.0f ? -9999.0f : t);
    // The depression grows from 3 degrees at 1000 hPa to 3 + 25 * 0.9 = 25.5 at 100 hPa.
    s.td.push_back(p == 650.0f ? -9999.0f : t - 3.0f - 25.0f * f);
    s.dir.push_back(180.0f + 100.0f * f);
    s.spd.push_back(5.0f + 80.0f * f / 0.9f);
  }
  s.p0 = s.p[0];
  s.t0 = s.t[0];
  s.td0 = s.td[0];
  return s;
}

// Overwrites global settings, so a test that must leave them as found holds a DiagramGlobals
// first. draw_diagram takes row 0 of the colours as background and row 1 for the frame.
void shipped_sounding_settings() {
  auto& c = zv::CFGSET;
  const int snd[14][3] = {{255, 255, 255}, {0, 0, 0},     {0, 0, 0},     {0, 0, 255},   {128, 128, 128},
                          {128, 128, 128}, {210, 140, 80}, {0, 160, 0},   {0, 160, 160}, {255, 0, 0},
                          {0, 160, 0},     {255, 128, 128}, {0, 0, 255},  {255, 0, 255}};
  for (int k = 0; k < 14; ++k) set_rgb(c.ISNDRGB[k], snd[k][0], snd[k][1], snd[k][2]);
  const int wly[5][3] = {{255, 0, 0}, {0, 160, 0}, {0, 0, 255}, {200, 160, 0}, {128, 0, 128}};
  for (int k = 0; k < 5; ++k) set_rgb(c.IWLYRGB[k], wly[k][0], wly[k][1], wly[k][2]);
  for (int& s : c.ISNDSW) s = 1;
  zv::STNCFG.CWNDDSP = "BARB";
}

void diagram_pane(int w, int h) {
  zvtest::white_pane(w, h, "diagram");
  shipped_sounding_settings();
  zv::frame_clip_off();
}

// Needs a pane and settings already in place, as diagram_pane leaves them. The arrays of snd must
// all be as long as its p, since n is taken from p alone.
void draw_diagram(int kind, const DiagramSounding* snd) {
  const int* bg = zv::CFGSET.ISNDRGB[0];
  kit::clear_window(kit::rgb(bg[0], bg[1], bg[2]));
  zv::RESET_SOUNDING_FRAME(kind);
  const int* fr = zv::CFGSET.ISNDRGB[1];
  kit::set_colour_rgb(fr[0], fr[1], fr[2]);
  kit::set_line_style(0);
  zv::FRAME_BORDER_AND_CLIP();
  const bool teph = kind == zv::kDiagramTephigram;
  if (teph) {
    // Starting from a default block keeps ranges set by an earlier tephigram out of this one.
    zv::TEPHRNG = zv::TephRngBlock{};
    zv::TEPHRNG.MODE = 1;
    zv::DRAW_TEPHI();
  } else {
    zv::DRAW_SKEWT();
  }
  if (snd) {
    // The plot calls work on a copy, so the caller's sounding stays unchanged.
    DiagramSounding s = *snd;
    const int n = static_cast<int>(s.p.size());
    kit::set_line_width(3);
    if (teph) {
      zv::PLOT_TEPHITEMP(s.p, s.t, s.td, n);
      zv::PLOT_TEPHIPARCEL(s.p0, s.t0, s.td0);
    } else {
      zv::PLOT_SKEWTTEMP(s.p, s.t, s.td, n);
      zv::PLOT_SKEWTPARCEL(s.p0, s.t0, s.td0);
    }
    kit::set_line_width(1);
    // The wind column stands outside the frame, so the clip set with the border has to go before
    // it is drawn.
    zv::frame_clip_off();
    if (teph)
      zv::PLOT_TEPHIWIND(s.p, s.h, s.dir, s.spd, n);
    else
      zv::PLOT_SKEWTWIND(s.p, s.h, s.dir, s.spd, n);
  }
  // Also needed for an empty diagram, which skips the block above and would leave the clip on.
  zv::frame_clip_off();
}

std::string diagram_png(const std::string& path, int kind, const DiagramSounding* snd, int w, int h) {
  diagram_pane(w, h);
  draw_diagram(kind, snd);
  const int rc = kit::save_picture(path);
  return rc == 0 ? std::string() : "save_picture failed: " + std::to_string(rc);
}

// Call it once the pane is selected: the offsets found here serve every later frame_ops call until
// the next start.
void start_recording() {
  kit::record_drawing(true);
  kit::clear_recording();
  // A point at units (0, 0) fixes where the area's lower-left pixel is
  // recorded.
  kit::point(0, 0);
  const auto& ops = kit::recorded();
  // If the probe is recorded at (0.5, 599.5), the offsets become 0 and 600. frame_ops then maps it
  // to floor(0.5) = 0 and floor(600 - 599.5) = 0, and the pixel above it, at 598.5, to y = 1.
  g_ox = ops.back().pts[0][0] - 0.5;
  g_oy = ops.back().pts[0][1] + 0.5;
  kit::clear_recording();
}

// Leaves the recording in place, so a second call returns the earlier operations again along with
// newer ones.
std::vector<FrameOp> frame_ops() {
  std::vector<FrameOp> out;
  for (const auto& op : kit::recorded()) {
    FrameOp f;
    f.kind = op.kind;
    f.colour = op.colour;
    f.style = op.style;
    f.width = op.width;
    f.text = op.text;
    for (const auto& p : op.pts)
      f.pts.push_back({static_cast<int>(std::floor(p[0] - g_ox)), static_cast<int>(std::floor(g_oy - p[1]))});
    out.push_back(std::move(f));
  }
  return out;
}

std::vector<FrameOp> of_colour(const std::vector<FrameOp>& ops, int colour, kit::DrawOp::Kind kind) {
  std::vector<FrameOp> r;
  for (const auto& o : ops)
    if (o.colour == colour && o.kind == kind) r.push_back(o);
  return r;
}

int packed(const int c[3]) { return kit::rgb(c[0], c[1], c[2]); }

// Call it after diagram_pane, which would put the shipped colours back; diagram_png does so too.
// Red rises by 10 an entry, from 5 to 135, so no two entries match.
void distinct_sounding_colours() {
  for (int k = 0; k < 14; ++k) set_rgb(zv::CFGSET.ISNDRGB[k], 10 * k + 5, 200 - 7 * k, 3 * k);
}

std::string file_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

DiagramGlobals::DiagramGlobals()
    : cfg_(zv::CFGSET),
      stn_(zv::STNCFG),
      sym_(zv::SYMSET),
      frame_(zv::SoundingFrame),
      ext_(zv::TEPHEXT),
      rng_(zv::TEPHRNG),
      scr_(zv::SCRPRM) {}

// Recording and trace end up off whatever they were before; only the copied blocks return to their
// earlier values.
DiagramGlobals::~DiagramGlobals() {
  kit::record_drawing(false);
  kit::clear_recording();
  zv::frame_clip_off();
  zv::g_trace = false;
  zv::CFGSET = cfg_;
  zv::STNCFG = stn_;
  zv::SYMSET = sym_;
  zv::SoundingFrame = frame_;
  zv::TEPHEXT = ext_;
  zv::TEPHRNG = rng_;
  zv::SCRPRM = scr_;
}

}  // namespace sndtest
