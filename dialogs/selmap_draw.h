#pragma once
// Map drawing of the selection windows and the custom map preview: the pen
// filter PLOTMAPSELECT, the outline files of 1000-byte records, the polyline
// rules, the dotted graticule with degree labels and the zoom step.  The
// drawing takes its projection as a function from the earth to window units
// (0..1 across the target), so any grid and any target can use it.
#include <functional>
#include <string>
#include <vector>

#include "plot/map/mapdraw.h"

namespace zv {

// Pen filter of the selection drawings (units 0..1): pen 3 moves, pen 4
// marks a single point, pen 999 resets (the next call's pen 0 is taken as
// 4), any other pen draws a line to the point.  Points left of the window
// given with pen 4 become moves; far-away points are dropped.
void PLOTMAPSELECT(float x, float y, int ipen);

// Earth (latitude, west-positive longitude) to window units; false when
// the point has no place on the map.
using ToWindow = std::function<bool(float lat, float lonw, float& wx, float& wy)>;
// Where the drawing goes: (x, y, pen) as PLOTMAPSELECT takes it.
using PenOut = std::function<void(float x, float y, int pen)>;

// Reads an outline file of 1000-byte records (250 pairs of 16-bit latitude
// and longitude codes in tenths, 6666 ending a record's points, a record
// starting with 6666 ending the file).  A short last record or a value out
// of range ends the reading at that record with a run-log line; the records
// before it are kept.  false when the file cannot be opened.
bool read_selection_map(const std::string& path, std::vector<std::vector<OutlinePoint>>& records);

// The polyline rules of the selection drawings: a line ends after a pen-up
// point; a point more than 0.6 window widths right or left of the previous
// one is dropped and the line ends before it; a segment wholly beyond one
// edge (or between opposite edges) ends the line before its second point;
// a full buffer of 249 points is drawn and its last point starts the next
// line.  Lines go to out with pen 3 for the first point and 2 after it.
class SelectionLines {
 public:
  explicit SelectionLines(PenOut out) : out_(std::move(out)) {}
  // Adds a point; true when the next point must be used whatever the
  // thinning (a line ended here).
  bool add(float x, float y, bool penup);
  // Draws what is still buffered (a line open at the end of the file).
  void finish() { flush(); }

 private:
  void flush();
  PenOut out_;
  std::vector<std::pair<float, float>> buf_;
};

// Draws the records: every stride-th point of a record (and its last, the
// pen-up points and the points after a line end) through to_window.
void draw_selection_records(const std::vector<std::vector<OutlinePoint>>& records, int stride,
                            const ToWindow& to_window, const PenOut& out);

// Graticule interval, point thinning, dot step, label period and offset of a
// latitude span.
struct SelGraticule {
  int G = 10, T = 1, m = 1, L = 10, O = 5;
};
SelGraticule selection_graticule(double span);

// Latitude and longitude range of the drawn window (west-positive
// longitudes) and the graticule lines over it.
struct SelBounds {
  double latmin = -90, latmax = 90, lonmin = -180, lonmax = 180;
};
struct SelGratLines {
  int lon1 = -180, lon2 = 180, lat1 = -90, lat2 = 90;
};
SelGratLines selection_graticule_lines(const SelBounds& b, int G);

// Dotted meridians and parallels with their labels (PLDGMP through the
// selection pen filter when out is PLOTMAPSELECT; label drawing goes through
// `label`, which gets position, value and kind 1 latitude / 2 longitude).
using LabelOut = std::function<void(float x, float y, float value, int kind)>;
void draw_selection_graticule(const SelGraticule& g, const SelGratLines& lines, const SelBounds& b,
                              const ToWindow& to_window, const PenOut& dot, const LabelOut& label);

// Zoom and pan step for a latitude distance.
double selection_zoom_step(double distance);

}  // namespace zv
