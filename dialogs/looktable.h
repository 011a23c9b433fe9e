#pragma once
// Lookup lists of named locations (DATA/AREA.DSP plan areas, CROS.DSP
// cross-section paths, TIME.DSP points): fixed columns, one entry a line,
// ended by a line whose first 16 columns read "***DELETED***".  The Display
// setup dialogs' "Lookup" buttons show a list in dialog 108 and take the
// chosen entry's fields as text.
#include <string>
#include <string_view>
#include <vector>

namespace zv {

// Most entries a list shows; further lines are ignored (with a log line).
inline constexpr int LOOKUP_MAX_ENTRIES = 32000;

// kind 1 plan areas, 2 cross-section paths, 3 points.  slots: the caller's
// location slots (72-character texts); the entry's fields after the name
// (5, 8 or 4) go into the first ones, as far as there are slots.  choice:
// the chosen entry's number (from 1; the empty entry after the last name
// is entries + 1 and gives blank fields), or -999 when nothing was chosen
// or the list cannot be read (reported with message 2).
void MENUDISPLAYLOOKTABLE(int kind, int nslots, std::vector<std::string>& slots, int& choice);

// The list file of a kind as the program names it ("DATA\AREA.DSP"); empty
// for an unknown kind.
std::string lookup_file(int kind);
// The fields of one list line in the kind's fixed columns, each exactly as
// in the file (a short line gives blank fields), blank-padded to 72.
std::vector<std::string> lookup_fields(int kind, std::string_view line);
// The text shown after message 2 when a list cannot be opened:
// "DATA\AREA.DSP DSPLOOK 0029".
std::string lookup_error_text(int kind, int code);
// The lines of a list up to its end marker (or its end, or the cap).  false
// when the file cannot be opened; code gets the system's error number.
bool read_lookup_lines(const std::string& path, std::vector<std::string>& lines, int& code);
// The list texts: the names (columns 1-16) padded to the longest trimmed
// one, then one empty entry.
std::vector<std::string> lookup_list_texts(const std::vector<std::string>& lines);

}  // namespace zv
