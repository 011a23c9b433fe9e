#pragma once
// Zoom and pan macro of the map buttons, saved map windows
// (MAPFIL/MAP.IDX with copies of the map cache files) and the great-circle
// line over the plan-view map.
#include <span>
#include <string>

#include "common/text.h"

namespace zv {

// Writes MACROS/0000.CMD for button 1 zoom out, 2 zoom in, 3 pan west,
// 4 pan east, 5 pan north, 6 pan south and puts "0000." into the command
// line (blank-padded to 555 characters).
void ADJMAP(std::string& cmdline, int button);
// The macro's second line for a centre and extent ("AREA  40.00  100.00  20.00").
std::string area_line(float lat, float lon, float ext);

// "SVMP": save the current map window.
void LSDMAP(int option);
// Option 1 saves into slot 1 without an index record; otherwise the index
// is searched.  Returns the slot used (0: the same window was saved already).
int SAVMAP(int option);
// Deletes the cache copies of a slot and marks it free; status 0.
void DELMAP(int slot, int& status);
// Slot code of slot n: n - 1 as three digits.
std::string slot_code(int slot);

// "PLOTGC lat lon direction km": great-circle line in red from the point
// (longitude west positive) over the distance (whole kilometres) on the
// heading plotgc_heading(direction): away from the direction, as a wind
// blows.  Answers "" when drawn, else why nothing was drawn.
std::string PLOTGREATCIRCLE(std::span<const Item> items);
// The heading (degrees clockwise from north, 0 up to but not including 360)
// of the line drawn for a direction from -360 to 540: direction + 180, so
// 90 gives 270, 180 gives 0, 0 gives 180 and 270 gives 90.
double plotgc_heading(double direction);

}  // namespace zv
