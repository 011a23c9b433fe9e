#pragma once
// Decoder of coded reports and writer of observation files: the
// observation converter's reading of its bulletins, and the encoder of
// test, benchmark and sample data.
//
// Input: METAR/SPECI collections as WMO bulletins (FM 15 as the ICAO and
// US practice write it) and upper-air TEMP reports (FM 35, parts TTAA, TTBB,
// PPBB).  Output: the observation file read by the station weather display
// and the sounding displays.
//
// Values of a surface report (positions 1 to 15, -9999 when absent):
//   1 latitude, 2 longitude (west positive), both from DATA/STNID.DAT with
//     its two-decimal text;
//   3 station elevation (not in the station table: -9999);
//   4, 5 temperature and dew point in C (the whole degrees of the body group);
//   6, 7 not used;
//   8 sea-level pressure as the usual three tenth-digits (SLP134: 134);
//   9, 10 wind direction (degrees) and speed in m/s (calm: 0 and 0);
//   11 not used;
//   12 pressure tendency: characteristic x 1000 + amount in tenths of hPa
//      (the 5appp remark);
//   13 sky cover, the largest of the layers: CLR/SKC/NSC/NCD/CAVOK 0, FEW 2,
//      SCT 4, BKN 6, OVC 8, VV 9;
//   14 past weather (not in a METAR: -9999);
//   15 present weather: the highest WMO code table 4677 number of the
//      weather groups (HZ 5, BR 10, FG 45, -DZ 51, DZ 53, -RA 61, RA 63,
//      +RA 65, -SN 71, -SHRA 80, TSRA 95, ...).
// Upper-air levels: type (64 surface, 32 mandatory level, 16 tropopause,
// 4 significant temperature level, 2 wind level by height), pressure (hPa),
// height (m), temperature and dew point (C), direction (degrees) and speed
// (m/s); -9999 when absent.
//
// File layout (fixed columns, every number with its decimal point):
//   surface reports, two lines each: (1X,A4,1X,A5,7F9.2) and (2X,8F9.2):
//     identifier, the first five characters of the station number, values;
//   the end of the surface reports: " **** 99999" and seven -9999.00;
//   one group per upper-air station: " FOUND ..." , exactly one line holding
//     "MESSAGE", the station line (1X,A4,1X,A5), the place (2X,3F10.2:
//     latitude, longitude west positive, elevation), then for each part a
//     name line (1X,A10), a count (1X,I11) and the levels (1X,F3.0,3X,6F9.2).
// Each station appears once, with its latest report.
#include <array>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/gdsblk.h"
#include "common/missing.h"
#include "data/qdxwriter12.h"

namespace zv::obsenc {

inline constexpr float kMiss = SND_MISSING;

// ---- station table ----------------------------------------------------------

struct Station {
  std::string id;      // four characters
  std::string number;  // five characters or blank
  float lat = 0, lon = 0;  // lon west positive, as the table holds it
};

struct StationTable {
  std::map<std::string, Station> by_id, by_number;
  bool empty() const { return by_id.empty(); }
};

// The stations of a station table file with four-character identifiers
// (empty when the file cannot be read).
StationTable load_stations(const std::string& path);

// ---- text helpers -------------------------------------------------------------

// s is digits only (n of them when n is not 0).
bool digits(std::string_view s, std::size_t n = 0);
// The value of a group of digits (checked by the caller); -1 for a group of
// more than nine.
int num(std::string_view s);

// ---- METAR --------------------------------------------------------------------

struct Metar {
  std::string id;
  int day = 0, hour = 0, minute = 0;
  std::array<float, 15> v{};
  float altimeter = kMiss;  // hPa, from the Aoooo (inches of mercury) or Qpppp group
  std::string fault;        // why the report cannot be used ("" when it can)
  bool variable = false;    // a VRB wind: a speed without a direction
  std::vector<std::string> groups_left_out;  // "group: why" of groups not understood
};

// Decodes one report (its groups, the ending "=" allowed); false when it is
// no report (no identifier and time, or "NIL").
bool decode_metar(const std::string& text, Metar& m);

// The reports of a bulletin collection, each as its groups in one line.
std::vector<std::string> split_reports(std::string_view text);

// ---- TEMP ---------------------------------------------------------------------

// One upper-air level (its values as the file layout above says).
struct Level {
  int type = 0;
  float p = kMiss, z = kMiss, t = kMiss, td = kMiss, dir = kMiss, spd = kMiss;
};

struct Part {
  std::string name;
  std::vector<Level> levels;
};

struct Temp {
  std::string number;  // IIiii
  int day = 0, hour = 0;
  std::vector<Part> parts;
  std::vector<std::string> groups_left_out;  // "PART: what, left out"
};

// The parts of the TEMP reports of a text, grouped by station; refused (when
// given) names the parts left out whole and why.
std::vector<Temp> decode_temps(std::string_view text, std::vector<std::string>* refused = nullptr);

// ---- the observation file -----------------------------------------------------

struct Encoded {
  std::vector<std::pair<Station, Metar>> surface;
  std::vector<std::pair<Station, Temp>> upper;
  int obsflg() const { return upper.empty() ? 1 : (surface.empty() ? 2 : 3); }
};

// What the observation converter's quality control left out of a METAR
// collection: whole reports, groups of reports kept and the identifiers of
// reports of stations the station table does not hold (each once).
struct MetarCheck {
  std::vector<std::string> left_out;  // "ID ddhhmmZ: why"
  std::vector<std::string> groups;    // "ID ddhhmmZ: what, left out"
  std::vector<std::string> unknown;   // identifiers
};

// Adds the reports of a METAR collection (stations of the table only, each
// once with its latest report); keep chooses the reports taken, check (the
// converter's quality control) receives what was left out and why.  Answers
// the number of stations added.
int add_metars(Encoded& e, const StationTable& st, std::string_view text,
               const std::function<bool(const Metar&)>& keep = {}, MetarCheck* check = nullptr);

// Whether text holds TEMP parts (a part's name TTAA, TTBB, PPBB, ... as a
// group of its own).
bool holds_temp_parts(std::string_view text);

// Adds the TEMP reports of text that keep accepts (stations of the table
// only, each station's last); the parts of a report already added from
// another text (its TTAA in one file, its TTBB or PPBB in another) are
// joined to it.  left_out receives "NNNNN: why" of what was left out.
// Answers the number of stations whose reports text gave.
int add_temps(Encoded& e, const StationTable& st, std::string_view text,
              const std::function<bool(const Temp&)>& keep = {}, std::vector<std::string>* left_out = nullptr);

// The two lines of a surface report and the line of one upper-air level.
std::string surface_lines(const std::string& id, const std::string& number, const std::array<float, 15>& v);
std::string level_line(const Level& l);

// The observation file's text.
std::string file_text(const Encoded& e);

// The grid of the observation-kind data file: a 1-degree latitude-longitude
// grid over North America, 71 columns from 130W eastwards to 60W and 36
// rows from 20N northwards to 55N.
inline constexpr int OBS_GRID_NX = 71, OBS_GRID_NY = 36;
inline constexpr int OBS_GRID_SOUTH = 20, OBS_GRID_WEST = -130;  // degrees, east positive; 1 degree apart
Gds obs_grid_gds();

// The observation-kind data file that goes with an observation file: QDX
// version 2, kind obsflg (1 surface, 2 upper air, 3 both), dated yr-mo-da
// hr, on the grid of obs_grid_gds, holding the grid's ALAT and ALON (east
// positive), the grids analysed from the reports on that grid (analysed:
// any but ALAT and ALON are written) and, at the surface and each mandatory
// level where no temperature was analysed, a TEMP of missing values, so that
// those levels can be chosen and say they hold no value.  Answers "" or
// what went wrong.
std::string write_data_file(const std::string& path, int obsflg, int yr, int mo, int da, int hr,
                            const std::vector<qdxw12::Field>& analysed = {});

}  // namespace zv::obsenc
