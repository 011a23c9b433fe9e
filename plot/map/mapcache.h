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

// The plan background of the current window needs no new drawing: the last
// one drawn in full was drawn for this window (plan_background_valid) from
// the same `inputs` (what else the drawing reads: the map list, colours and
// line styles), and the cache files it wrote are still there as written.
// Drawing it again would lay the same strokes in the same files and a
// picture that is cleared at once (the first display after opening a file
// sets up the window the open drew).
bool plan_background_current(const std::string& inputs);
// Around a full drawing of the plan background from `inputs`: begun, then
// ended (only an ended drawing whose cache files were all written counts).
void plan_background_drawing_begins();
void plan_background_drawing_ends(const std::string& inputs);

// Colour by number as the toolkit takes it: packed RGB in RGB mode, a palette
// index (refused above 255) in palette mode.
void select_colour_number(int c);

}  // namespace zv
