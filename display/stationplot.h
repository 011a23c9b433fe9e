#pragma once
// The station model: one observation drawn around its place on the map
// (STATIONPLOT, SFMPLT), the size of its box (SFMCOF) and the boxed cross
// marker of the grid-value display (PLTBOX).
//
// A report is at least 15 values, -9999 (within 0.1) meaning missing:
//  1 latitude, 2 longitude (west positive), 4 temperature and 5 dew point
//  (Celsius as filed), 8 the upper-right value, 9 wind direction, 10 wind
//  speed (m/s as filed), 12 pressure tendency code, 13 sky cover code,
//  14 past weather, 15 present weather.
#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zv {

// Boxed cross at (x, y) in plot units: outline, both diagonals and the
// centre lines, 2/3 of size wide and size high (at least 0.002 high).  A
// size from 10000 up to 100000 only moves the pen.
void PLTBOX(float x, float y, float size);

// Box of the station model in pixels from its position: left, right, up,
// down (the order SFMOVR takes).  count: entries of the position box table
// used (12); widen: half a character more on every side; s: spacing factor.
void SFMCOF(int count, bool widen, float s, std::array<float, 4>& ext, int& status);

// The report with its values in display units: wind speed in the wind unit
// setting (exact factors, nearest whole unit), temperature and dew point in
// the temperature unit setting.
std::array<float, 15> station_display_values(std::span<const float> report);

// East-positive longitude of a report filed west positive, folded to lie
// within 180 degrees of the map centre (east positive as well).
float station_longitude(float filed_lonw, float centre_lone);

// One drawing of the model, in the order SFMPLT makes them.
struct ModelItem {
  enum Kind { Text, Barb, Arrow, Tendency, Sky, PastWeather, Weather } kind;
  int position;       // report position (1-based)
  std::string text;   // Text: the integer written
  float code = 0;     // symbol code; Barb/Arrow: speed
  float direction = 0;
  int ixoff = 0, iyoff = 0;
};
// The items of a report in display units; skip: only the wind.
std::vector<ModelItem> station_model_items(std::span<const float> values, bool skip);

// Draws the model of a report in display units at (x, y) device pixels.
void SFMPLT(int npos, float x, float y, std::span<const float> values, bool skip, int& status);

// The pixels a station model covers (device pixels, x0 <= x1, y0 <= y1).
struct ModelBox {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};
// Two models closer than this (pixels) are taken to run into each other.
inline constexpr float MODEL_GAP = 3.0f;
// The box of the model SFMPLT would draw at (x, y) device pixels, measured
// from the lines and fills it is made of; an empty model is its point.
ModelBox model_box(float x, float y, std::span<const float> values, bool skip);
bool boxes_overlap(const ModelBox& a, const ModelBox& b, float gap);

// Places one report on the map and draws it: answers true when drawn.
// drawn: the boxes of the models drawn so far in this display; thin false
// switches the overlap test off (the box list is then not kept); kind: the
// report kind ("QKSA" and "SATW" draw only their wind).  overlap is set when
// the model would come closer than MODEL_GAP to a model drawn before: it is
// then left out.
bool STATIONPLOT(std::span<const float> report, std::vector<ModelBox>& drawn, bool thin, std::string_view kind,
                 bool& overlap);

}  // namespace zv
