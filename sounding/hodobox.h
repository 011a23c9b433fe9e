#pragma once
// The HODO command's text box beside the hodograph: the point, the parcel
// indices, the winds and storm motions (each motion row with the marker of
// its mark on the hodograph), the helicities and the other indices, 37
// lines, and the ring scale the command hands to DRAW_HODO.
#include <array>
#include <span>
#include <string>
#include <vector>

namespace zv {

// What the first five lines show of the data and the point.
struct HodoBoxSource {
  bool observed = false;
  std::string model;  // IMODEL, 4 characters
  std::string file;   // data file name (observation file)
  std::string date;   // the date label of the hour
  std::string stnid, stnnum, stnnam;
  float lat = 0.0f, lon = 0.0f;  // north and west positive
  int ixpt = 0, iypt = 0;        // grid point (a model column only)
};

// One line of the box and the marker drawn left of it (0: none).
struct HodoBoxLine {
  std::string text;
  int marker = 0;
};

// The 37 lines.  parms holds the analysis results by argument position
// (9 to 101; CAPE and CIN at 39 and 40), -9999 where missing, with the
// speeds in knots (hodo_speeds_in_knots); the mean wind and storm motions
// are those of HODSTRM.
// The analysis gives its speeds (the mean wind 56, the storm motions 66 and
// 68, the Corfidi vector 90) in m/s; the hodograph's rings, marks and box
// are in knots.  Converts those four in place; a missing value and the
// mean wind's "none" mark 99 stay.
void hodo_speeds_in_knots(std::span<float> parms);

std::vector<HodoBoxLine> hodo_box_lines(const HodoBoxSource& src, std::span<const float> parms);

// Draws the lines in the information-text colour over the whole window,
// the box's left edge hodo_box_offset(top) pixels right of the frame, and
// the markers 0.01 left of it.
void draw_hodo_box(const std::vector<HodoBoxLine>& lines);

// The HODO display of a sounding after its analysis: the frame, the ring
// scale (automatic or manual from IHODSCL), the hodograph with the right
// and left movers and the Corfidi vector of parms marked, and the box.
// Answers the box lines drawn.
std::vector<HodoBoxLine> hodo_display(std::span<const float> heights, std::span<const float> dirs,
                                      std::span<const float> speeds, int n, std::span<const float> parms,
                                      const HodoBoxSource& src);

}  // namespace zv
