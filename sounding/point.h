#pragma once
// The front end of the point commands: the operands of the command line (a
// latitude and longitude, a station, or a grid point, and the parcel
// choice), the station look-ups, the test against the display window and the
// choice of the sounding's source.  Messages for the user go into the
// message buffer, the run log and text line 2 of the graphics window.
#include <string>
#include <string_view>

#include "common/text.h"
#include "sounding/variant.h"

namespace zv {

// The location of a point request.  The fields keep their values between
// commands; STNID4 is blanked, LOCMODE zeroed at the start of every command.
struct SoundingPointBlock {
  int LOCMODE = 0;     // 0 none, 1 latitude/longitude or grid point, 2 identifier, 3 number
  float PTLAT = 0.0f;  // north positive
  float PTLON = 0.0f;  // west positive
  bool LGRDPT = false; // given as a grid point
  int IXPT = 0, IYPT = 0;
  Chars<5> CXPT, CYPT;  // the grid point written back with "(I5)"
  Chars<4> STNID4;      // requested identifier; after a look-up the one found
  Chars<6> STNNUM;      // requested number; after a look-up its first five characters and "0"
  Chars<4> LKPID;       // last look-up: identifier ("N/A " when none at the position)
  Chars<6> LKPNUM;      // number ("N/A   ")
  Chars<30> STNNAM;     // name ("STATION NOT FOUND")
  bool LRAOB = false;   // an upper-air report was found
  Chars<4> CGL;         // level code of the user-selected parcel
};
inline SoundingPointBlock SoundingPoint;

// Length of the message buffer.
inline constexpr std::size_t POINT_MESSAGE_LEN = 90;

// The point status of the handlers.
enum PointStatus : int {
  POINT_DRAWN = 0,
  POINT_OFF_GRID = 1,
  POINT_NO_STATION = 2,
  POINT_NO_WINDOW = 99,
};

// Where the sounding of a resolved point comes from.
enum class PointSource {
  None,      // the display is not the map: no point resolved, no column
  Model,     // the gridded fields of the open file
  Observed,  // the upper-air report of the point's station in the observation file
};

// The front end proper.  cmdarg: the command line in slot form (item k in
// columns 11k-10 .. 11k-1, its delimiter in column 11k).  Answers true when
// the command goes on with `source`; false when it ended with a message in
// `message` (status set where the message calls for it, untouched after an
// operand message).
bool point_front_end(const PointVariant& v, std::string_view cmdarg, std::string& message,
                     int& status, PointSource& source);

// Message helpers shared by the front end, the window and the column:
// the text into the message buffer (left-justified, 90 characters), the run
// log and text line 2, then TWAIT(-1) when pause is set.  log_text, when
// given, is the run-log line in place of the text.
void point_message(std::string& message, std::string_view text, bool pause, std::string_view log_text = {});
// " ---- <word in 7> NOT FOUND - TRY AGAIN  ----  "
std::string station_not_found_line(std::string_view word);
// The off-grid line in the message buffer and on the text line, the
// station-not-found line with "RAOB ST" in the run log; status 1.
void point_off_grid(std::string& message, int& status);
// The station-not-found line with "STATION"; status 2.
void point_no_station(std::string& message, int& status);
// A station of the table whose upper-air report the observation file does
// not hold (surface_only: the file holds surface reports only): the
// station-not-found line on the text line, the reason for the batch caller
// "NO UPPER-AIR REPORT OF STATION X IN THE OBSERVATION FILE"; status 2.
void point_no_upper_air(std::string& message, int& status, bool surface_only);

// Free-format items of the run-log lines: " 12", " 40.5".
std::string free_item(int v);
std::string free_item(long long v);
std::string free_item(double v);

}  // namespace zv
