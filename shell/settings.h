#pragma once
// The settings file USER/ZORVCFG.DAT (104 lines, item N on line N) and its
// load and save; the default fill colours USER/ZORVCONTFILLDEF.DAT; the
// packed colour tables.
#include <string>
#include <string_view>

#include "common/cfgline.h"
#include "common/recfile.h"

namespace zv {

inline constexpr int NCFGLINES = 104;
inline constexpr std::size_t CFGLINELEN = 90;

// Find line n of a line-addressed text file: rewind and skip n-1 lines.
// 0 = positioned, 1 = the file ends before line n (reported through RDERR).
int POSFIL(std::string_view fname, TextFile& f, int n);

// ---- read forms -----------------------------------------------------------
// Free text (T) items: read_free_text and parse_free_item (common/cfgline.h).
// Integer word: [+-]digits (1-10), |value| <= 2147483647; anything else 0.
int int_word(std::string_view w);
// The k-th blank-separated word (0-based) of the first 90 columns.
std::string number_word(std::string_view line, int k);
// N1 / N3 / R1 forms.
int read_n1(std::string_view line);
void read_n3(std::string_view line, int rgb[3]);
// A colour (N3) line: each component brought into 0..255, since a value
// outside would overflow the packed colour; the run log names every value
// changed and where (`where`, e.g. the file and line).
void read_rgb(std::string_view line, const std::string& where, int rgb[3]);
float read_r1(std::string_view line);

// ---- write forms (90-character lines) ---------------------------------------
std::string wr_text_l(std::string_view s);  // leading blanks removed; never cut
std::string wr_text(std::string_view s);    // as stored
// A free-text value written so that it reads back whole: quoted (with inner
// quotes doubled) when it holds a blank, comma, slash or quote, and an empty
// value as "" (a blank line would make the reader take the next line's item).
std::string wr_text_q(std::string_view s, bool ltrim_first);
std::string wr_int(int v, int w);           // I1, I5, I6
std::string wr_3i4(const int rgb[3]);
std::string wr_f104(float v);

// ---- load and save ----------------------------------------------------------
// Who reads or writes the lines: the main loop's load and PROPERTIESSAVE, or
// the properties dialog, which reads line 10 as a free-text item and writes
// line 98 from its check box state and line 99 left-justified.
enum class SettingsForm { Shell, Dialog };
// Reads the open settings file, line n found with POSFIL, into CFGSET and its
// neighbours (line 98 into line98); stops at the first line that cannot be
// read, so the items after it keep their values.  Returns the number of
// lines read (NCFGLINES: all of them); *ended (when given) tells whether
// the file ended there (true) or the next line is there but unreadable.
int read_settings_lines(TextFile& f, SettingsForm form, int& line98, bool* ended = nullptr);
// A settings file is text with at least one visible character.
bool settings_file_is_text(const std::string& path);
// Status 0; 1 when ZORVCFG.DAT cannot be opened; 2 when ZORVCONTFILLDEF.DAT
// cannot be opened.
int PROPERTIESLOAD();
void PROPERTIESLOAD(int& status);
// Status 0; 1 when the file cannot be opened; 3 when a line cannot be written.
// The file is written to a temporary name and renamed over the old one.
int PROPERTIESSAVE();
void PROPERTIESSAVE(int& status);

// The 104 lines as PROPERTIESSAVE (or, in the dialog form, the properties
// dialog with its line-98 state) writes them (line n at index n-1).
void settings_lines(std::string out[NCFGLINES], SettingsForm form = SettingsForm::Shell, int line98 = 0);
// Writes the lines over USER/ZORVCFG.DAT through a temporary file renamed
// over the old one, so a failed write leaves the old file whole.  Status 0;
// 1 when the file does not exist or the temporary file cannot be made; 3
// when a line cannot be written.  Failures show a message box titled
// "Error" naming the file and go to the run log.
int write_settings_file(const std::string lines[NCFGLINES]);

// Default fill colours into CFGFIL; false when the file cannot be opened.
bool read_fill_colours();

// Packed colour tables from the colour settings.
void LOADCOLOR();

}  // namespace zv
