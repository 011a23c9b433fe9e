#pragma once
// Cross-section and time-section set-up: the section words of the executor
// ("XSCT" ... "CRSH", "TSCT" ... "TIMH").  Each defines the section (ends or
// point, levels, hours), writes XSCT.INF or TSCT.INF, computes the section
// points and counters and switches the display state into the section mode.
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "common/sectpos.h"
#include "common/text.h"

namespace zv {

// Status: 0 or 1 set up, 2 refused, cancelled or reset, 11 the hour list
// could not be read.
// counters (six, 0-based here): [0] NL rows, [1] M points, [2] N columns,
// [3] last point, [4] first point, [5] NPTS (the time section fills the
// first three).
int CRSSCTNSETUP(std::span<Item> items, std::span<char> delims, int item_count,
                 std::span<const Item> line_items, std::span<const char> line_delims,
                 std::span<float> stack, int nx, int ny, std::span<int> counters, int& n);
int TIMSCTNSETUP(std::span<Item> items, std::span<char> delims, int item_count,
                 std::span<const Item> line_items, std::span<const char> line_delims,
                 std::span<float> stack, int nx, int ny, std::span<int> counters, int& n);

// The section's default command set, run for a newly defined section (kind
// 'X' cross, 'T' time, over the working grid nx by ny): twice over its lines,
// it draws the frame of the section picture.  Answers 0, or 11 when one of
// its lines failed.  The shell installs the runner (it evaluates the lines
// through the executor); without one nothing is drawn and the run log says
// so.
inline std::function<int(char kind, int nx, int ny)> g_section_defaults;
int section_default_commands(char kind, int nx, int ny);

// The saved section files (XSCT.INF, TSCT.INF) and the point file of the
// point dialog are free-format text: numbers and apostrophe-quoted texts
// separated by blanks or commas.  The items of one record (a text keeps its
// leading apostrophe), the first three records of a file (at most 4 KB
// read; none when it is missing), and an item read as a number or as a
// 4-character text (a number item gives blanks).
std::vector<std::string> saved_fields(const std::string& line);
std::vector<std::vector<std::string>> read_saved(const char* name);
bool saved_real(const std::string& f, float& v);
bool saved_int(const std::string& f, int& v);
std::string saved_text4(const std::string& f);

// True when a section end (latitude, west-positive longitude) lies on the
// open grid's display window, as the cross-section set-up judges its ends.
bool section_end_on_grid(float lat, float lon);

// Installs the two set-ups behind the executor's hooks.
void install_section_setups();

}  // namespace zv
