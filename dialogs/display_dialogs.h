#pragma once
// The Display menu's setup dialogs: plan view (dialog 109), cross section
// (112), time section (113) and the point displays (133: Skew-T, Stuve,
// tephigram, hodograph, Bufkit, trajectory).  Each collects a location and
// a few options, writes the scratch macro MACROS/0000.CMD and hands back
// the command line "0000." with status 0; Cancel gives 999 and writes
// nothing.  A macro that cannot be written is reported in a message box
// naming the file, and the status is 999.
//
// Locations are shown as a magnitude and a hemisphere letter; the signed
// values written into commands are north-positive and west-positive.
#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zv {

void MENUDISPLAYPLANENTRY(std::string& command, int& status);
void MENUDISPLAYCROSSENTRY(std::string& command, int& status);
void MENUDISPLAYTIMEENTRY(std::string& command, int& status);
void MENUDISPLAYSNDHDOBUFTRJENTRY(std::string& command, int& status);

// Called whenever one of these dialogs is about to wait for the next event,
// with its dialog id (selected): tests and window drivers read its fields.
inline std::function<void(int dialog)> g_display_dialog_waiting;

// ---------------------------------------------------------------- building blocks
// A magnitude with its letter as a signed value (kind 5 latitude, 6
// longitude): taken to two decimals; "S" and "E" (any case) negative, "N"
// and "W" positive, any other letter (a blank included) 0.
float signed_degrees(double magnitude, char letter, int kind);
// The fixed number fields of the macros: " %6.2f" for a latitude and
// " %7.2f" for a longitude (Fortran rounding and overflow).
std::string lat_field(float v);
std::string lon_field(float v);
// Level kinds: U 1, A 2, I 3, H 4, X 10; time kinds U 1, A 2, X 10.  0 for
// any other letter; the letter of a kind (' ' for an unknown one).
int level_kind_of(char letter);
int time_kind_of(char letter);
char level_letter(int kind);
char time_letter(int kind);

// The macro lines of each dialog.
std::vector<std::string> plan_lines(float lat, float lon, float dist);
std::vector<std::string> cross_lines(int level_kind, std::string_view list_name, float lat1, float lon1,
                                     float lat2, float lon2);
std::vector<std::string> time_lines(int time_kind, int level_kind, std::string_view time_name,
                                    std::string_view level_name, float lat, float lon);
// Display types 1 Skew-T, 2 Stuve, 3 tephigram, 4 hodograph, 5 Bufkit, 6
// trajectory; direction 0 forward, 1 backward.
struct PointChoice {
  int type = 1;
  float lat_mag = 0, lon_mag = 0;
  char lat_letter = 'N', lon_letter = 'W';
  bool animate = false;
  int direction = 0;
  bool ensemble = false;
  // The station the point was chosen by (its identifier, left as the
  // lookup found it): the line names the station (SKEW STIDKOKC), so the
  // display finds it by identifier, not by a position rounded to a tenth.
  std::string station;
};
std::vector<std::string> point_lines(const PointChoice& c);

// Writes the lines over MACROS/0000.CMD (through a temporary file renamed
// over it, so a failed write leaves the old macro whole).  0 written; 999
// not written (message box and run-log line naming the file).
int write_scratch_macro(const std::vector<std::string>& lines);

// GDPNT.INF: the last point of each point group (1 soundings, 2
// hodograph, 3 Bufkit, 4 trajectory; latitude north-positive, longitude
// west-positive), the display type last used and a second value carried
// over as read.
struct PointMemory {
  std::array<float, 4> lat{}, lon{};
  int type = 1;
  int extra = 0;
};
// The group of a display type (1..4).
int point_group(int type);
// false when the file is missing; a short file keeps the values given for
// what it lacks.
bool read_point_memory(PointMemory& m);
bool write_point_memory(const PointMemory& m);

}  // namespace zv
