#pragma once
// Station tables (DATA/STNID.DAT, the priority table DATA/STNID-PRIME.DAT and
// custom station files in USER/): the fixed-column line, a bounded line
// reader, and the lookups STLTLN (identifier to position) and STNIDINFO (by
// position, identifier or station number).
//
// Line layout, 1-based columns:
//   1-5 identifier, 6-11 latitude (F6.2, north +), 12-18 longitude (F7.2,
//   west +), 19-23 an integer nobody uses (I5), 26-31 station number (6),
//   33-62 name (30), 64-65 state (2), 67-68 country (2).
// STNID.DAT writes the identifier left-justified ("KDEN "), the priority table
// right-justified (" KDEN").
#include <cstdio>
#include <string>
#include <string_view>

#include "common/text.h"

namespace zv {

// No pass over a station file reads more lines than this.
inline constexpr long STATION_MAX_LINES = 1000000;
// Characters of a line that are kept; the rest of a longer line is skipped.
inline constexpr std::size_t STATION_LINE_KEEP = 128;

// Fields of a table line in reading order.
enum StationField : int {
  STN_ID = 1, STN_LAT, STN_LON, STN_INT, STN_NUMBER, STN_NAME, STN_STATE, STN_COUNTRY
};

struct StationLine {
  Chars<5> id;
  float lat = 0.0f;  // north positive
  float lon = 0.0f;  // west positive, as stored
  int unused = 0;
  Chars<6> number;
  Chars<30> name;
  Chars<2> state;
  Chars<2> country;
};

// Largest latitude and longitude a table line may hold (degrees); a line
// beyond them is refused like a line whose number cannot be read.
inline constexpr double STATION_MAX_LAT = 90.0;
inline constexpr double STATION_MAX_LON = 360.0;

// Reads the fields of one line in order up to and including `last`; a
// short line reads as blank-padded.  Answers 0 when every field read, else
// the field that could not be read (a number column holding anything but a
// number, a latitude outside -90..90, a longitude outside -360..360); the
// fields before it hold this line's values, the fields from it on keep what
// they held.
int read_station_line(std::string_view line, StationLine& out, int last = STN_COUNTRY);

// The run-log text for line `line` (1-based) of `table` refused at field
// `field` (read_station_line's answer): "STATION TABLE <table> LINE <n>
// REFUSED: <why>".
std::string station_line_refused(std::string_view table, long line, int field);

// Keys of the lookups: equal ignoring case, and a blank key equals nothing.
bool station_key_equal(std::string_view key, std::string_view column);

// One number of a fixed column as a formatted read takes it: blank reads 0,
// a field without a decimal point has `decimals` implied decimals; letters,
// non-finite values and stray characters are refused.
bool read_fixed_real(std::string_view field, int decimals, double& v);
bool read_fixed_int(std::string_view field, long long& v);

// Sequential reader of a station file opened as an existing file: lines
// without their line end (CR LF or LF), at most STATION_LINE_KEEP characters
// each, at most STATION_MAX_LINES a pass.
class StationFile {
 public:
  StationFile() = default;
  ~StationFile() { close(); }
  StationFile(const StationFile&) = delete;
  StationFile& operator=(const StationFile&) = delete;

  // false when the file does not exist or cannot be read.
  bool open(const std::string& path);
  void close();
  bool is_open() const { return f_ != nullptr; }
  // Next line; false at the end of the file or after STATION_MAX_LINES
  // lines of this pass.
  bool next(std::string& line);
  void rewind();
  // Lines of the file (at most STATION_MAX_LINES); leaves it rewound.
  long count_lines();
  // Number (1-based) of the line next() gave last in this pass.
  long line_number() const { return read_; }

 private:
  std::FILE* f_ = nullptr;
  long read_ = 0;
};

// Identifier (right-justified in place in 8 characters; its last four and a
// blank form the key) to latitude and longitude (east positive) from
// DATA/STNID.DAT.  Three passes: as given, with a leading "K" blanked, with
// a leading blank made "K".  Answers 0 when found; 1 when the table cannot be
// opened or read or the station is not in it (latitude and longitude 0.0).
// A blank identifier is never found.
int STLTLN(std::string& id, float& lat, float& lon);

// Lookup in DATA/STNID.DAT: mode 1 by exact position (lat, lon east
// positive, in), 2 by identifier (id, 4 characters; a second pass with a
// leading "K" removed changes id in place), 3 by station number (number, 6
// characters).  Modes 2 and 3 return the position (east positive).  Status 0
// found, 1 table cannot be opened, 999 not found.  Blank keys never match.
void STNIDINFO(int mode, Chars<4>& id, Chars<4>& idfound, const Chars<6>& number,
               Chars<6>& numfound, Chars<30>& name, Chars<2>& state, Chars<2>& country,
               float& lat, float& lon, int& status);

}  // namespace zv
