#pragma once
// Section evaluation inside DOIT: the time and level loops of cross and time
// sections, the sampling of each level into the section array (XSVAL), the
// progress line, and the section display (contours or values of a scalar,
// arrows or barbs of a vector) with its title labels.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "common/text.h"
#include "executor/execstate.h"

namespace zv {

// What the loops of one group collected.
struct SectionRun {
  bool levels = false;       // a section with a level axis is set up
  bool time = false;         // a time section is set up (hours > 1)
  int ntim = 1;              // hours the time loop runs over
  int nlev = 1;              // levels of the level loop
  bool keep = false;         // the group ends in "LAST"/"LSTn": XSVAL is kept, nothing sampled
  int sampled = 0;           // levels sampled so far
  int sampled_depth = 0;     // stack depth at the last sampling
  bool pv_layers = false;    // item 1 is a layer potential-vorticity word
  Name4 layer_saved[2];      // GRIDHDR.LAYER before the layering
  // Each hour and level the loops ran through (hour, level code) and
  // whether the field was found there: a time section's holes are told.
  struct Place {
    int hour = 0;
    Name4 level;
    bool found = false;
  };
  std::vector<Place> places;
  std::string field;         // name of the field last sampled (for the notes)
  bool any() const { return levels || time; }
};

// Set-up before the loops; item1 and last: the group's first and last items,
// macro: the macro flag of the call.
SectionRun section_begin(const Item& item1, const Item& last, int macro);

// Start of time index t (1-based): the hour and the sampled column.
void section_time(const SectionRun& s, int t);

// Start of level index l (1-based) of time t: LEVEL, the potential-vorticity
// layer, and (first hour and level) the clearing of XSVAL.  false when the
// level is skipped (the top level of a layered potential vorticity).
bool section_level(SectionRun& s, int t, int l);

// After the items of level l: samples planes 1 (and 2) of the stack into
// XSVAL unless the level failed or XSVAL is kept.
void section_sample(SectionRun& s, ExecCtx& c, int l, bool failed);

// The progress line "  PROCESSING LEVEL  850 -- FOR TIME   0".
void section_progress();

// Outcome of the section display.
enum class SectionShow { Shown, NoData, Abandon };

// Displays the collected section (scalar through the contour display, a
// vector through the vector display) and writes the title labels.  c.depth
// becomes the section depth.  No point mask is applied: a mask holds map
// grid points, not section points.
SectionShow section_display(SectionRun& s, ExecCtx& c);

// The grid about to be displayed (nx x ny values), with the group's items
// and the current item, to the grid dump ("DUMP").
// plane: the stack plane the grid is (its name heads the block); 0 the top.
void dump_grid(ExecCtx& c, const float* grid, int nx, int ny, int plane = 0);

// The collected values of a scalar section (the first plane of XSVAL,
// ncol by nrow) for a mask term to fold; empty when nothing was sampled.
std::span<float> section_values(const SectionRun& s, const ExecCtx& c, int& ncol, int& nrow);

// Restores what the loops changed for the layering (GRIDHDR.LAYER).
void section_end(const SectionRun& s);

// "XLTN" and "XLNT": "XLTN" becomes the latitude grid "ALAT" when the cross
// section runs more north-south than east-west, else the longitude grid
// "ALON"; "XLNT" the other one.  Answers the replacement word.
const char* section_axis_word(bool xltn);

}  // namespace zv
