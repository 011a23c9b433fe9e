#pragma once
// Selection map windows: a child window with a toolbar dialog over a map of
// the current display grid, on which the user drags a plan area
// (MAPSELECTPLAN), drags a cross-section path (MAPSELECTCROS) or clicks a
// point (MAPSELECTTSHBT).  Each runs its own event loop until "OK" (status
// 0) or "Cancel" (status 1); results are magnitudes with one-letter
// hemispheres ("N"/"S", "E"/"W"; 0 counts as "N" and "E").
#include <functional>

namespace zv {

void MAPSELECTPLAN(float& FLAT, char& CNS, float& FLON, char& CEW, float& FDIST, int& ISTAT);
void MAPSELECTCROS(float& SLAT, char& SNS, float& SLON, char& SEW, float& ELAT, char& ENS, float& ELON,
                   char& EEW, int& ISTAT);
void MAPSELECTTSHBT(float& FLAT, char& CNS, float& FLON, char& CEW, int& ISTAT);

// The map shown: centre (latitude, west-positive longitude) and latitude
// distance; a centre latitude of 999 means "the middle of the display
// window", a distance of 0.01 or less "the whole display window".
struct SelView {
  float clat = 999.0f, clonw = 0.0f, dist = 0.0f;
};

// Sets the selection window (MAPSEL and the selection part of MAPWIN) for
// a view; clip limits the integer corners to the display window.  Answers
// the centre's grid position.
void selection_window(const SelView& v, bool clip, float& xc, float& yc);
// Earth (latitude, west-positive longitude) to window units of the
// selection window, and window units back to latitude and east-positive
// longitude (-180..180).
bool selection_to_window(float lat, float lonw, float& wx, float& wy);
bool selection_from_window(float wx, float wy, float& lat, float& lone);

// Hemisphere letters of a latitude and an east-positive longitude (0 is
// "N" and "E").
char selection_ns(float lat);
char selection_ew(float lone);

// Zoom and pan buttons, in the order of the toolbars.
enum class SelMove { ZoomIn, ZoomOut, PanLeft, PanRight, PanUp, PanDown };
void selection_move(SelMove m, SelView& v);

// Called whenever a selection window is about to wait for the next event,
// with its map pane, its view and whether the map was drawn again since the
// last call: tests and window drivers find the pane and where a position
// lies on it.
inline std::function<void(int pane, const SelView& view, bool drawn)> g_selmap_waiting;

}  // namespace zv
