#pragma once
// The numbered text rows at the top of the graphics window (WTQDXLN, GRFTXT)
// and the small console-era routines around them.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zv {

// Set while a grid listing writes its lines: rows are cut to 74 characters.
inline bool LNARRW = false;
// The listing row: the row BLQDXLN set last.
inline int LSTROW = 0;

// The prompt "INPUT 4 CHARACTER COMMANDS..." is written like row 0, whose
// text position it shares with row 1.  A message written into row 0 or 1
// since the last command began is never covered: the prompt then takes the
// band above it, at the top edge of the graphics area.
void WTPROMPT(std::string_view text);
// A command line begins: the messages of the previous one may be covered.
void text_rows_new_command();

// Writes text (trailing blanks removed, cut to 78 / 74 characters) into row
// irow.  A longer message in row 0 or 1 of the window is cut after a word
// with " ..." and written whole at the foot (WTFOOTLN).
void WTQDXLN(int irow, std::string_view text);
// Writes lines into the text rows at the foot of the graphics area (the last
// line on the row above the lowest), clear of the picture's title rows at its
// top; with too few rows, from row 3 down as WTQDXLN would.
void WTFOOTLN(const std::vector<std::string>& lines);
// Clears the band of row irow and draws text in it; icol and iattr are ignored.
void GRFTXT(int irow, int icol, int iattr, std::string_view text);
// Sets the listing row to irow + 1; draws nothing.
void BLQDXLN(int irow);
void LOCATE(int irow, int icol);
void POSLIN(std::int16_t& irow, std::int16_t& icol);
void CLRMSG(std::int16_t irow);
void CHRWRT();
void CWRITE(int a, int b, int& iret);

// The row metrics the text rows use, taken from the graphics set-up.
struct RowMetrics {
  int rowpix = 13;     // height of a row in pixels
  int txtsiz = 8;      // 6 below 700 pixels, otherwise 8
  float pixwid = 0;    // width of one pixel in user units
  float rowhgt = 0;    // height of one row in user units
  float rowcnt = 0;    // whole rows in the graphics area
  int height = 0;      // graphics area height in pixels
};
RowMetrics row_metrics();
// Pixel rows (from the top) of the band GRFTXT clears for row irow; row
// PROMPT_TOP_ROW is the band the prompt takes above a message.
constexpr int PROMPT_TOP_ROW = -1;
void row_band(int irow, const RowMetrics& m, int& top, int& bottom);
// While alive, the kit draws text in the cell of the text rows (the colour
// keys of the fills and of the speed classes label in it, whatever text a
// command drew before); the cell in force before comes back at the end.
class RowTextCell {
 public:
  RowTextCell();
  ~RowTextCell();
  RowTextCell(const RowTextCell&) = delete;
  RowTextCell& operator=(const RowTextCell&) = delete;

 private:
  int width_ = 0, height_ = 0;
};
// Progress lines: hold_text_row keeps the pixels of the picture under row
// irow's band (rows 0 and 1 together: each clears the other) unless they are
// already kept for this picture; text_rows_back puts every kept band back
// while its window still shows the picture it was kept from, and forgets
// them.  A line written between the two is thus never part of the picture.
void hold_text_row(int irow);
void text_rows_back();
// The text a row receives from WTQDXLN.
std::string_view wtqdxln_text(std::string_view text);

}  // namespace zv
