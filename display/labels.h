#pragma once
// Title labels of a display: the label requests of the command line, the
// three default label lines and the drawing of the label page.
#include <span>
#include <string>
#include <string_view>

#include "common/text.h"

namespace zv {

// idraw 0: bookkeeping only.  items/delims: the command line.  k: passed on
// to the screen-text service (13 from all callers).  lat1..lon2: section end
// points (time section: the point and the hour range).  constant_note: what
// the contour display just drawn said of a field of one value (written
// under the title with the default lines), empty for any other display.
void WRTLBL(int idraw, std::span<const Item> items, std::span<const char> delims, int k = 13,
            float lat1 = 0, float lon1 = 0, float lat2 = 0, float lon2 = 0,
            std::string_view constant_note = {});
void WRTDEF(std::span<const Item> items, std::span<const char> delims, int k, float lat1, float lon1,
            float lat2, float lon2, int irow0, std::string_view constant_note = {});
// imode 1: the line goes to text row 0; otherwise it is stored as label line 3.
void WRTSTS(std::string& text, bool lapp, bool lnewpg, int imode);
void GETFNAM(std::string_view name, int& ifirst, int& ilast);

// The texts of the default lines, for the current state (also used by tests).
std::string default_line1(float lat1, float lon1, float lat2, float lon2);
std::string default_line2(std::span<const Item> items, std::span<const char> delims);
std::string statistics_line();
// F9.2, or the exponent form for large and small magnitudes.
std::string stat_value(float v);
// Latitude/longitude pair as the labels write it ("35N/ 97W").
std::string label_latlon(float lat, float lon);

// The label values the current labels describe and the carry-over switch.
struct LabelValues {
  int ihr1 = -999, ihr2 = -999;
  Name4 lvl1{"-999"}, lvl2{"-999"};
  int nfil = 0;
  bool operator==(const LabelValues& o) const {
    return ihr1 == o.ihr1 && ihr2 == o.ihr2 && lvl1 == o.lvl1 && lvl2 == o.lvl2 && nfil == o.nfil;
  }
};
LabelValues& label_saved();   // LBLSAV
bool& label_pending();        // LBLPND
// One ZORVLBL1.TMP record (I4,1X,I4,1X,A4,1X,A4,1X,I4) read back.
bool parse_label_record(std::string_view rec, LabelValues& v);
// Composition of one request into its label text (blank when none).
std::string compose_request(std::string_view code, float lat1, float lon1, float lat2, float lon2);

// The title lines of a fronts picture: the open file's name and run time,
// then the time the fronts are valid (the bulletin section drawn).  None of
// the level, hours or statistics of a grid: the picture drew none.  A new
// picture starts an empty label page; over another picture the first line
// is the picture's own and the valid time is added to its second line.
// idraw 0 (the line's "NLBL"): nothing is written.
void WRTFRNTLBL(int idraw, bool new_picture, std::string_view valid);
std::string fronts_title_line1();

// The label requests of a command line that no title lines of its groups
// took (a group run after the last one that drew, the line's first, drew
// nothing: "FH+2/HGHT 500 LTM"), written at the line's end on its picture:
// on the last title lines written, of the label values they were written
// with.  The requests are cleared.
void write_line_labels();
// Clears the label requests and flags and restarts ZORVLBL1.TMP (CLBLFLG).
void CLBLFLG();
// The label page drawn into the text rows (screen-text service "WRX").
void draw_label_pages();
// The queued screen texts moved into the label store ("TRX").
void transfer_screen_texts();

}  // namespace zv
