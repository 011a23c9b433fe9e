#pragma once
// The model sounding column: for each pressure level of the open file, the
// fields at the current forecast hour fetched in the window around the point
// and interpolated to it (BILIN), bottom up, one whole hPa per level.
#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "common/missing.h"
#include "common/text.h"
#include "sounding/point.h"
#include "sounding/variant.h"

namespace zv {

// Levels the column holds.
inline constexpr int COLUMN_LEVELS = 200;
// Knots per metre per second of the point displays.
inline constexpr float KNOTS_PER_MS = 1.9425f;

struct SoundingColumn {
  using Levels = std::array<float, COLUMN_LEVELS>;
  int n = 0;
  Levels pres;  // hPa
  Levels hght;  // m
  Levels temp;  // degrees Celsius
  Levels dwpt;  // degrees Celsius
  Levels drct;  // degrees, the direction the wind blows from
  Levels sped;  // knots
  Levels vtmp;  // virtual temperature, degrees Celsius
  Levels dwp2;  // the dew point again, the column the analysis reads
  std::array<Name4, COLUMN_LEVELS> code;

  SoundingColumn() { clear(); }
  // Every level missing (-9999.0), no level codes, n = 0.
  void clear();
};

// Reads CURRLEV.DSP, orders it (ORDERLEVELNONBL) and keeps the pressure
// levels from the highest pressure on, at most the variant's count, into
// kept, LVL and SECTDEF's ICRSST.  false when the command ends: the list
// unreadable, or 5 records or fewer (message given, with a pause).  With
// surface, answers there whether the list holds " SFC" (the model column
// puts the surface row first when the file holds its pressure and
// temperature).
bool read_level_codes(const PointVariant& v, std::vector<Name4>& kept, std::string& message,
                      bool* surface = nullptr);

// The fetch of one field in the point window (GRDGET at GRIDHDR's LEVEL
// and FHR) and its value at the point's fractional position (BILIN).
struct PointFetcher {
  std::vector<float> work;  // 40 grids of the window
  int nx, ny;
  float x, y;

  PointFetcher(float px, float py);
  std::size_t points() const { return static_cast<std::size_t>(nx) * ny; }
  // Status of GRDGET; the first grid holds the field.
  int fetch(const char* name);
  void fill(float value) { std::fill_n(work.begin(), points(), value); }
  float at_point() const;
};

// Collects the column at the point of SoundingPoint (the front end has run
// with a model source).  Answers true with col filled (col.n levels, n may
// be 0 when no level has a pressure); false when the command ends: the level
// list unreadable or too short (message given), or the point outside its
// window (status 1).  Every global the window changes is put back on every
// path; SECTDEF's ICRSST and ITIMST are 1 afterwards.
bool model_column(const PointVariant& v, SoundingColumn& col, std::string& message, int& status);

// One point command's road to its sounding: the column cleared, the front
// end (point.h), then for a model source the column.  Answers true when the
// command goes on with `source` (col filled for PointSource::Model); false
// when it ended with a message.
bool point_sounding(const PointVariant& v, std::string_view cmdarg, SoundingColumn& col,
                    std::string& message, int& status, PointSource& source);

// Keeps the first level with a pressure, then for each whole pressure below
// that level's down to 1 hPa the first later level with that whole
// pressure; levels without a pressure, levels below the first and every
// further level of a whole pressure already kept drop out.
void order_by_whole_pressure(SoundingColumn& col);

}  // namespace zv
