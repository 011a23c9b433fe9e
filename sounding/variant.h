#pragma once
// The point commands ("SKEW", "STUV", "TEPH", "HODO", "BUFK", "TRAJ") share
// one front end: the operand parse and station look-up (point.h), the 8 by 8
// window around the point (pointwindow.h) and the model column (column.h).
// Where a command behaves differently, the difference is one field of its
// row in this table; no command keeps a copy of the parse or the collector.
//
// Adding a command: give it a row in point_variants() (variant.cpp) and a
// test of the fields that differ from "SKEW".  The rows are constant data;
// nothing writes them at run time.  What the other commands are known to
// change, for the rows still to come:
#include <string_view>

namespace zv {

// Operand words searched in the line.  Every command searches the location
// words ("LAT", "LON", "NL"/"SL", "STID", "X", "Y"); the parcel words
// ("MUSI", "SBSI", "MLSI", "USSI") only where parcel_words is set.
// Longitudes are read by one rule for all commands: the number after "LON"
// up to its first letter, and that letter is the hemisphere.

// A three-character station text ("STIDDEN").
enum class Station3 {
  PrefixK,  // the identifier "K" + the three characters ("SKEW", "STUV", "TEPH")
  Refuse,   // "UNABLE TO LOCATE 3-LETTER STATION ID " ends the command
};

struct PointVariant {
  std::string_view word;     // command word
  std::string_view routine;  // prefix of the run-log lines ("SKEWT")
  // Message of a line with nothing after the command word.
  std::string_view no_location = "SKEW - NO LOCATION INFORMATION ENTERED";
  // Its run-log line when it differs from the message (empty: the same).
  std::string_view no_location_log = {};
  // The seven-line run-log trail of the word search ("SKEWT: ILEN = ", ...).
  bool operand_trail = true;
  Station3 station3 = Station3::PrefixK;
  // Parcel words read: OPTION from "MUSI" 0, "SBSI" 1, "MLSI" 2, "USSI" 3
  // (else 0).  usersel_level: "USSI" also reads the user level CGL and logs
  // it after cgl_label.
  bool parcel_words = true;
  bool usersel_level = true;
  std::string_view cgl_label = "SKEWT: CGL = ";
  // Pressure levels kept for the column (the level arrays hold 200).
  int max_levels = 200;
  // The ordered level codes are kept from the first while they read as a
  // whole number of at least this.
  int min_level_code = 100;
  // "HGHT" at " SFC" fetched before the column; sets the surface-height
  // flags of PRCLSET (SFCHFLG, and ESTFLG when missing).
  bool surface_height = true;
  // Range rules of the column: the progress line per level, the
  // "GETPARCEL: ******ERROR GETTING ..." lines, a failed fetch read as
  // 9.9E31 (heights 0.0), heights above 20000 m read as 0.0.  Without them
  // a failed fetch leaves the level's value missing and the wind speed is
  // taken only after a good "VGRD" fetch.  The common rules (temperatures
  // and dew points below 150 in magnitude, winds below 100 m/s) hold for all.
  bool fetch_rules = true;
  // Run-log lines of the point window: the line after the window bounds
  // ("SUBSET: IXWST,IXEST,IYSTH,IYNTH"), and whether the point and window
  // line ("<routine> - XGRDPT,YGRDPT,IXS,IXE,IYS,IYE = ") is written.
  std::string_view subset_label = "SUBSET: IXWST,IXEST,IYSTH,IYNTH";
  bool point_line = true;
  // The window's own lines beside the window line: "<routine>: VALID DATA
  // POINTS..." and the subset_label line.
  bool window_trail = true;
  // A point outside the display window ends the command with the off-grid
  // message; without it the command ends silently (status 1).
  bool off_display_message = true;
};

enum class PointCommand { Skew, Stuv, Traj, Teph, Hodo, Bufk };

// The row of a command.
const PointVariant& point_variant(PointCommand c);
// The row of a command word ("SKEW"); nullptr for a word without a row.
const PointVariant* point_variant_of(std::string_view word);

}  // namespace zv
