#pragma once
// The custom grid file (".grd", USER): 103 lines of one whole number each,
// the 100 integers of the grid description, then the centre latitude, the
// centre longitude and the latitude distance in thousandths of a degree.
// One reader for every program that takes such a file (CSTMGRID and the
// custom map dialog, OBS2QDX's C option), so that a file one of them takes
// is taken by all; each says a fault in its own words.
//
// A line holds one whole number alone: blanks (spaces, tabs) around it and a
// carriage return at its end are allowed, a sign may lead, and the number
// fits 32 bits.  A line that holds anything else (a fraction, a second word,
// bytes that are not text) or nothing is refused by its number, rather than
// read so that the numbers after it shift a line.  Lines after the 103rd are
// not read.  The kind (line 1) must be 0, 3 or 5 and the columns and rows
// (lines 2 and 3) 2 to 1000 each: they size every plane of the program's
// grid stack.
#include <array>
#include <string>

namespace zv {

inline constexpr int GRD_RECORDS = 103;
// Largest number of columns (and of rows) a grid file may describe.
inline constexpr int GRD_MAX_SIDE = 1000;

using GrdRecords = std::array<int, GRD_RECORDS>;

struct GrdFault {
  enum class Kind {
    None,        // the file is sound
    Missing,     // no such file
    Unreadable,  // it cannot be opened
    Short,       // fewer than 103 lines (line: the lines read)
    NotText,     // line `line` holds bytes that are not text
    Empty,       // line `line` is blank
    NotANumber,  // line `line` holds `word`, not one whole number
    OutOfRange,  // line `line` holds `word`, beyond 32 bits
    GridKind,    // line 1 is not 0, 3 or 5
    Size         // lines 2 and 3 are not 2 to GRD_MAX_SIDE each
  };
  Kind kind = Kind::None;
  int line = 0;
  std::string word;  // the line's number as written, without its blanks
  int grid = 0, nx = 0, ny = 0;  // lines 1 to 3 (GridKind, Size)
  explicit operator bool() const { return kind != Kind::None; }
};

// Reads and checks the file at path; the numbers are stored only when all
// of it is sound.
GrdFault read_grid_file(const std::string& path, GrdRecords& records);

}  // namespace zv
