#pragma once
// The skew-T ("SKEW") and Stuve ("STUV") point displays: the sounding at one
// point (the model column or the station's upper-air report), its analysis
// (parcel, wet-bulb zero, precipitation type, indices), the diagram with
// its traces, the parcel and the level marks, the wind column and the
// index box beside it.
//
// The analysis hand-over is shared by every point display: the column from
// the parcel's starting level up goes into the sounding-analysis module's
// table and the analysis routines run in a fixed order
// (fill_sounding_table, analyse_sounding); the box lines and the marks are
// built from the results (index_box_lines, level_marks).
#include <array>
#include <span>
#include <string>
#include <vector>

#include "sounding/column.h"
#include "sounding/observed.h"
#include "thermo/convect.h"

namespace zv {

// The analysis columns of one sounding: levels s..n of the column (s the
// parcel's starting level, 1 unless OPTION 3 matched CGL), air temperature
// and dew point with their gaps filled in ln p.
struct AnalysisColumn {
  int start = 1;  // s, 1-based level of the column
  int n = 0;      // rows: n - s + 1
  std::vector<float> p, z, t, td, dir, spd;
  std::vector<Name4> code;
};

// The results the marks and the box read.  Missing values are -9999.
struct SoundingAnalysis {
  ConvectResults conv;            // CALCCONVECT positions 9-55 (missing 9.9E31 as computed)
  float pwbz = -9999.0f, hwbz = -9999.0f, twbz = -9999.0f;  // WBZERO
  int precip = 0;                 // PRECIPTYPE code
  // SOUNDINGPARMS positions 9-101 (missing -9999).
  std::array<float, 102> parms{};
  bool parms_done = false;
  float trop = -9999.0f;          // tropopause of an observed report
  float cloud_top_pres = -9999.0f;  // pressure of the maximum parcel level along the column
  float base_pres = -9999.0f;     // pressure of the analysis column's first row (hPa)
  // Thicknesses 1000-500, 1000-700, 1000-850, 700-500, 850-500, 850-700.
  std::array<float, 6> thick{};
  SoundingAnalysis() {
    parms.fill(-9999.0f);
    thick.fill(-9999.0f);
  }
  // A CALCCONVECT result with 9.9E31 read as -9999.
  float convect(int pos) const;
};

// The parcel's starting level: 1, or with OPTION 3 the first level whose
// code equals CGL (an observed level by its whole hPa).
int parcel_start_level(const SoundingColumn& col, bool observed);

// Fills SHARP95_STRUCT's table with levels s..n (air temperature in TEMP),
// the parcel start from row 1, and answers the analysis columns.  Logs
// "SKEWT: OPTION = " and one line per row.
AnalysisColumn fill_sounding_table(const SoundingColumn& col, bool observed);

// CALCCONVECT (every output), WBZERO, PRECIPTYPE and the index routine on
// the analysis columns, in this order; the thicknesses from the whole column.
SoundingAnalysis analyse_sounding(const AnalysisColumn& a, const SoundingColumn& col);

// The six layer thicknesses from the whole column: a standard level is
// the last level at exactly its pressure; a thickness whose level is absent
// is -9999.
std::array<float, 6> layer_thicknesses(const SoundingColumn& col);

// The pressure at height h (m) along the column, linear in ln p between the
// levels around it; -9999 outside the column.
float pressure_at_height(const SoundingColumn& col, float h);

// The level marks: label and pressure, in drawing order; the five parcel
// labels follow OPTION (kept from the last drawing for any other OPTION).
struct LevelMark {
  std::string label;
  float pres = -9999.0f;
};
std::vector<LevelMark> level_marks(const SoundingAnalysis& an);
// The window row a level mark's label is written on: its own row `y`, or,
// when a label already written (rows in `taken`) stands within a line of
// text of it, the first row below them where it stands clear (two levels
// close together, such as the freezing and wet-bulb zero levels, would
// write their labels over each other).  The row is added to `taken`.
int mark_label_row(int y, std::vector<int>& taken);

// One line of the index box: the text of its first column and the text of
// its second column (empty for most lines).
struct BoxLine {
  std::string left, right;
};
// What the box shows of the point.
struct BoxSource {
  bool observed = false;
  bool skew = true;  // the skew-T/Stuve placement of the longitude
  std::string model;  // IMODEL, 4 characters
  std::string file;   // data file name
  std::string date;   // date label
};
// The 38 lines of the box.
std::vector<BoxLine> index_box_lines(const BoxSource& src, const SoundingAnalysis& an);
// Draws the index box beside the diagram's right edge in the sounding text
// colour, its first line `first_line` text lines below the top of the window.
void draw_index_box(const std::vector<BoxLine>& lines, int first_line);

// Column offsets (pixels) of the box from the frame's top row.
void box_offsets(int iytop, int& d1, int& d2);

// What one command drew, for tests.
struct SkewRecord {
  PointSource source = PointSource::None;
  SoundingColumn col;
  AnalysisColumn acol;
  SoundingAnalysis an;
  std::vector<LevelMark> marks;   // the marks drawn
  std::vector<BoxLine> box;
};

// What the point diagrams (skew-T, Stuve, tephigram) differ in; the
// opening, analysis, marks, wind column, index box and record are shared.
struct PointDiagram {
  const PointVariant* variant = nullptr;
  ObservedLog log{};
  const char* ending = "";  // trace line on every return
  int frame_kind = 1;       // RESET_SOUNDING_FRAME's kind
  void (*chart)() = nullptr;
  void (*temps)(std::span<const float>, std::span<const float>, std::span<const float>, int) = nullptr;
  void (*parcel)(float&, float&, float&) = nullptr;
  void (*marks)(const std::vector<LevelMark>&, std::vector<LevelMark>*) = nullptr;
  void (*winds)(std::span<const float>, std::span<const float>, std::span<const float>, std::span<const float>,
                int) = nullptr;
  bool box_helicity_depth = false;  // IHLCYDEP = 1000 before the analysis
  bool frame_as_screen = false;     // SCRPRM.W, H from the frame after the marks, until the display ends
  bool skew_box = true;             // BoxSource::skew
  int box_first_line = 2;
};
// Draws one point diagram after the command's own set-up; answers the
// point status (0 drawn).
int draw_point_diagram(const PointDiagram& d, std::string_view cmdarg, std::string& message, SkewRecord* rec);

// The command: operands from cmdarg (slot form), messages into message;
// kind 1 skew-T, 2 Stuve.  Answers the point status (0 drawn).
int skewt(std::string_view cmdarg, int kind, std::string& message, SkewRecord* rec = nullptr);
int SKEWT(std::span<float> grid, int nx, int ny, std::string_view cmdarg, int kind);

}  // namespace zv
