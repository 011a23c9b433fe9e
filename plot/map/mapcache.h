#pragma once
// The map background cache: strokes recorded per layer in small files
// (QCONTEMP.OUT outlines, QCONLTLN.OUT graticule, QCONTEMP.XST section marks,
// XSCTN.OUT and TSCTN.OUT section frames) and replayed over displays, and the
// background images PLAN.BMP, CROS.BMP and TIME.BMP.
//
// A cache file is a sequence of 8-byte records: x and y as little-endian
// 32-bit reals in plot units; the pen is folded into x (+1000 move, +4000
// dot, unchanged draw; 9999, 9999 ends the drawing).  A record with x at
// 8000 plus a line style and y at 3e21 sets the line style of the strokes
// after it (the graticule's degree labels are drawn solid in a dashed or
// dotted graticule); a reader that does not know it passes over it, as
// over any record with x beyond 100 and y beyond 1e20.
#include <string>

namespace zv {

void PLOTMP(float x, float y, int pen);
// Sets the line style of the map strokes that follow, now and in the cache
// being written (replays set it at the same place).
void map_stroke_style(int style);
void DMPMAP(int kind, int colour);
void XFERMAP(int mode);
void REDRAWBG();
void DUMPMP();
void DMPXYMAP();

// File name of a background image (view kind 1..3).
std::string background_image_name(int view_kind);
// The image name of a view kind without changing the remembered name
// (kinds outside 1 to 3 give PLAN.BMP).
std::string background_image_name_for(int view_kind);
// Closes an open cache file (tests and shutdown).
void reset_map_cache();

// True when PLAN.BMP holds the background of the current map window: it was
// saved for this window, grid, map selection and picture size since the
// last new-map request (LNEWMAP of DSPSTA) and the file is still there.
bool plan_background_valid();
// Forgets the saved plan background (the next plan drawing saves again).
void forget_plan_background();

// Colour by number as the toolkit takes it: packed RGB in RGB mode, a palette
// index (refused above 255) in palette mode.
void select_colour_number(int c);

}  // namespace zv
