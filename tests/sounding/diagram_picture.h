#pragma once
// Thermodynamic diagrams drawn headless for tests: a white pane of the
// given size, the settings colours and switches of the shipped settings
// file, and a diagram drawn as the display commands draw it (background
// colour, frame reset, border and clip, background, traces with thickness
// 3, parcel, wind column outside the clip), empty or with a sounding, saved
// as a PNG.  Also the recorded drawing in frame pixels.
#include <string>
#include <vector>

#include "common/cfgset.h"
#include "common/coltab.h"
#include "common/scrprm.h"
#include "common/soundingframe.h"
#include "kit/kit.h"
#include "sounding/tephigram.h"

namespace sndtest {

// Levels bottom up, -9999 for missing; speeds in knots.
struct DiagramSounding {
  std::vector<float> p, h, t, td, dir, spd;
  float p0 = 0, t0 = 0, td0 = 0;  // parcel start
};

// A fixed analytic sounding 1000 to 100 hPa every 50 hPa: temperature
// linear in ln p from 28 C to a -56 C tropopause at 200 hPa, isothermal
// above; dew point depression growing with height; heights of the
// standard atmosphere; wind veering from 180 to 280 degrees and growing
// from 5 to 85 knots.  The 650 hPa dew point and the 450 hPa temperature
// are missing.  Parcel from the 1000 hPa level.
DiagramSounding analytic_sounding();

// The colours and switches of the shipped settings file (USER/ZORVCFG.DAT):
// ISNDRGB, IWLYRGB, all ten switches on, barbs.
void shipped_sounding_settings();

// A white headless pane of w x h pixels (units 0 to 1), fresh plot state,
// settings as above.
void diagram_pane(int w, int h);

// Draws a tephigram (kind 0: chart edges of the TEPH command, TEPHRNG mode
// 1), skew-T (kind 1) or Stuve (kind 2) diagram into the pane, empty when
// snd is null.
void draw_diagram(int kind, const DiagramSounding* snd);

// diagram_pane + draw_diagram + save as PNG at path; "" or what failed.
std::string diagram_png(const std::string& path, int kind, const DiagramSounding* snd, int w = 800,
                        int h = 600);

// Recorded points in frame pixels (x right, y up from the area's lower
// left): the kit records pixel centres from the window's top left.
struct FramePoint {
  int x = 0, y = 0;
  bool operator==(const FramePoint&) const = default;
};
struct FrameOp {
  kit::DrawOp::Kind kind = kit::DrawOp::Line;
  int colour = 0, style = 0, width = 1;
  std::vector<FramePoint> pts;
  std::string text;
};
// Starts recording (cleared); frame_ops() turns what was recorded since
// into frame pixels of the selected pane.
void start_recording();
std::vector<FrameOp> frame_ops();

// The recorded drawing of one colour and kind.
std::vector<FrameOp> of_colour(const std::vector<FrameOp>& ops, int colour, kit::DrawOp::Kind kind);
// A settings colour triple packed.
int packed(const int c[3]);
// Every ISNDRGB entry a colour of its own, so the recorded drawing tells the
// families and traces apart.
void distinct_sounding_colours();

// The whole text of a file ("" when it cannot be read).
std::string file_text(const std::string& path);

// Keeps the globals the diagrams read and write and gives them back (with
// recording and clip off and the trace flag cleared) when it goes.
struct DiagramGlobals {
  DiagramGlobals();
  ~DiagramGlobals();
  DiagramGlobals(const DiagramGlobals&) = delete;
  DiagramGlobals& operator=(const DiagramGlobals&) = delete;

 private:
  zv::CfgSetBlock cfg_;
  zv::StnCfgBlock stn_;
  zv::SymSetBlock sym_;
  zv::SoundingFrameBlock frame_;
  zv::TephExtBlock ext_;
  zv::TephRngBlock rng_;
  zv::ScrPrmBlock scr_;
};

}  // namespace sndtest
