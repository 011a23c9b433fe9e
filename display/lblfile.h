#pragma once
// The label files: the page store ZORVLBL.DAT (direct access, 136-byte
// records), the label values of the fetched grids ZORVLBL1.TMP, the queue of
// screen texts ZORVLBL.TMP and the user settings USER\ZORVLBL.USR.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zv {

// Start-up: ZORVLBL1.TMP started, ZORVLBL.USR read, ZORVLBL.DAT recreated.
void LBINIT(int& ierr);
void LBINIT();
// Stores text as label line iline (negative: read line |iline| from the page
// file) of the open page; closes the page when lclose is set.
void SAVLBL(int iline, int irow, std::string_view text, bool lapp, bool& lclose, int& ierr);
// Pages and lines for the screen-text service: imode 1 first page, 2 next
// page, 0 next line.
void GETLBL(int& imode, int& irow0, bool& llast, bool& lend, bool& lgot, std::int16_t& ipage,
            std::string& text);
void SVGLBL();
// Reopens the last closed page of the store (the open page after it still
// empty) for more texts, lines `blank` of it marked unwritten so that the
// texts stored on them start afresh; false when there is no such page.
// SAVLBL closes it again.
bool reopen_last_page(std::span<const int> blank);
void RSTLBL(int n, int irow, int& nout, bool& lout);
void REWLBL();
void RSETLBL();
void STMPLBL(int iline, std::string_view text);
void CTMPLBL();
void GTMPLBL(std::int16_t& imode, int& iline, std::string& text);

// ZORVLBL1.TMP: "--START" and one record per fetched grid.
void lblgrid_restart();
void lblgrid_append(std::string_view record);
std::vector<std::string> lblgrid_records();  // the records after "--START"

// The store's record 1 and a page header, for tests.
struct LabelStoreHead {
  int start = 0, prev = 0, npages = 0;
};
struct LabelPageHead {
  int next = 0, nlines = 0, row0 = 0;
};
bool label_store_head(LabelStoreHead& h);
bool label_page_head(int rec, LabelPageHead& h);
// Line rec of the store: length and text.
bool label_line(int rec, int& len, std::string& text);
// Closes the label files (tests).
void close_label_files();

}  // namespace zv
