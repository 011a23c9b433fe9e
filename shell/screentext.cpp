/*
 * Lays text out on the 80-column display rows, copies label lines from the temporary to the label
 * file, and turns key presses into 2-character codes. Display, label and key access goes through
 * the table that interp_services() returns, so its hooks must be set before a call. SCRNTXT
 * chooses its path by the kind and shares label state with other code through LBLSTA. GETCHAR
 * stands apart from it and loops until a key has a code or its retry limit is reached.
 */
#include "shell/screentext.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <vector>

#include "common/runlog.h"
#include "common/words.h"
#include "shell/interp_services.h"
#include "common/textutil.h"
#include "shell/tokenise.h"

namespace zv {

namespace {

// Cuts the text to 80 characters. Rows below 4 go out at the full width, filled with blanks; from
// row 4 on the trailing blanks are dropped, so a blank text goes out empty.
void put_row(int row, std::string_view text) {
  std::string t(text.substr(0, std::min<std::size_t>(text.size(), 80)));
  if (row < 4) t = pad(t, 80);
  else t = std::string(rtrim(t));
  interp_services().GRFTXT(row, t);
}

}  // namespace

void SCRNTXT(std::string_view kind, int line, const Item* items, const char* dlm, int count) {
  auto& sv = interp_services();
  if (g_trace)
    logline("SCRNTXT start " + std::string(kind) + " " + std::to_string(line) + " " +
            std::to_string(LBLSTA.LBLLEN));
  Chars<132> saved = LBLSTA.CLABEL;
  (void)saved;
  // Three characters decide the kind, so a longer word with the same start takes the same path.
  std::string k(kind.substr(0, std::min<std::size_t>(kind.size(), 3)));
  if (k == Word("LTX")) LBLSTA.LLTXWAIT = true;
  if (k == Word("TXT") || k == Word("LTX")) {
    // The line starts with characters 6 to 10 of the first item in columns 1 to 5 and its
    // delimiter in column 6. items and dlm must therefore hold at least one entry even when count
    // is 0.
    std::string t(80, ' ');
    std::string_view i1 = items[0].view();
    for (std::size_t j = 0; j < 5; ++j) t[j] = i1[5 + j];
    t[5] = dlm[0];
    int n = std::clamp(count, 1, 17);
    for (int i = 2; i <= n; ++i) {
      // Each further item takes 10 columns and one for its delimiter: item 2 starts in column 7,
      // item 3 in column 18. Item 8 starts in column 73 and keeps 8 characters; its delimiter and
      // later items fall past column 80, which the bounds below catch.
      std::size_t col = 7 + 11 * static_cast<std::size_t>(i - 2);  // 1-based
      for (std::size_t j = 0; j < 10 && col - 1 + j < 80; ++j)
        t[col - 1 + j] = items[i - 1][j];
      if (col + 9 < 80) t[col + 9] = dlm[i - 1];
    }
    t = ljust(t, 80);
    if (k == Word("LTX")) {
      sv.STMPLBL(std::max(line, 1), t);
      return;
    }
  }
  if (k == Word("TXT") || k == Word("WRX")) {
    sv.WTQDXLN(0, std::string(80, ' '));
    // The first text goes one row below the line asked for, so 29 is the highest start that still
    // fits row 30.
    int L = std::clamp(line, 1, 29);
    if (k == Word("TXT")) {
      put_row(std::min(L + 1, 30), RAWTXT.view().substr(0, 80));
      return;
    }
    int row = L;
    // The row runs on from the first pass to the second. Status 1 ends a pass and status 2 ends
    // the whole listing.
    for (int pass = 1; pass <= 2; ++pass) {
      for (int guard = 0; guard < 1000; ++guard) {
        std::string text;
        int st = 0;
        sv.GETLBL(pass, text, st);
        if (st == 2) return;
        if (st == 1) break;
        LBLSTA.CLABEL = text;
        LBLSTA.LBLLEN = static_cast<std::int16_t>(rtrim(LBLSTA.CLABEL.view()).size());
        // An empty label still uses up a row. Once row 30 is reached, further labels are written
        // there over one another.
        row = std::min(row + 1, 30);
        if (LBLSTA.LBLLEN > 0) put_row(row, LBLSTA.CLABEL.view().substr(0, 80));
      }
    }
    return;
  }
  // Copies until the temporary file reports -2 or a save fails; the limit keeps a source that
  // never reports its end from looping forever.
  for (int guard = 0; guard < 100000; ++guard) {
    std::string text;
    int st = 0;
    sv.GTMPLBL(text, st);
    if (st == -2) break;
    int s2 = 0;
    sv.SAVLBL(text, s2);
    if (s2 != 0) break;
  }
}

// One key, with the second code of an extended key (a text-console read the
// program's own prompts replaced); nothing here calls it.
void INKEY32(char& key, char& key2) {
  int c1 = 0, c2 = 0;
  interp_services().read_key(c1, c2);
  key = static_cast<char>(c1);
  // A first code of 0 or 224 announces an extended key whose identity is in the second code.
  key2 = (c1 == 0 || c1 == 224) ? static_cast<char>(c2) : ' ';
}

// One key as a code and an extended flag; nothing here calls it.
void DIRIKEYS(int& code, int& extended) {
  int c1 = 0, c2 = 0;
  interp_services().read_key(c1, c2);
  if (c1 == 0 || c1 == 224) {
    code = c2;
    extended = 1;
  } else {
    code = c1;
    extended = 0;
  }
}

void GETCHAR(int keep_case, std::string& code) {
  // Second codes of the Alt keys, indexed by letter: 30 at index 0 gives "AA", 48 at index 1 gives
  // "AB".
  static const int alt[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                              49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
  // After 1000 keys without a code the caller gets "NA" back.
  for (int guard = 0; guard < 1000; ++guard) {
    code = "  ";
    int c1 = 0, c2 = 0;
    interp_services().read_key(c1, c2);
    if (c1 != 0 && c1 != 224) {
      // Escape shares "4F" with the function key whose second code is 62, so callers cannot tell
      // the two apart.
      if (c1 == 13) code = "RE";
      else if (c1 == 8) code = "BS";
      else if (c1 == 9) code = "TB";
      else if (c1 == 27) code = "4F";
      else {
        char c = static_cast<char>(c1);
        if (keep_case != 1) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        code = std::string(1, c) + " ";
      }
      return;
    }
    // "NA" doubles as the mark for no match. The function key ranges count from '1' and end in
    // '0': 59 gives "1F", 68 gives "0F", 84 gives "1S" and 93 gives "0S".
    code = "NA";
    if (c2 == 15) code = "BT";
    else if (c2 == 133) code = "BF";
    else if (c2 == 134) code = "CF";
    else if (c2 >= 59 && c2 <= 68) code = std::string(1, c2 == 68 ? '0' : static_cast<char>('1' + c2 - 59)) + "F";
    else if (c2 == 71) code = "HO";
    else if (c2 == 72) code = "UA";
    else if (c2 == 73) code = "UP";
    else if (c2 == 75) code = "LA";
    else if (c2 == 77) code = "RA";
    else if (c2 == 79) code = "EN";
    else if (c2 == 80) code = "DA";
    else if (c2 == 81) code = "DP";
    else if (c2 == 82) code = "IN";
    else if (c2 == 83) code = "DE";
    else if (c2 >= 84 && c2 <= 93) code = std::string(1, c2 == 93 ? '0' : static_cast<char>('1' + c2 - 84)) + "S";
    else
      for (int k = 0; k < 26; ++k)
        if (alt[k] == c2) code = std::string("A") + static_cast<char>('A' + k);
    if (code != "NA") return;
    logline("GETCHAR: KEY NOT AVAILABLE");  // the bell, then the next key
  }
}

// Text at a text-console position: no visible effect in a window, kept with
// its family; nothing here calls it.
void WRTSTR(std::string_view, int, int, int) {}

void PRTMXN(const float*, int, int, int, int, int) { interp_services().BLQDXLN(0); }

// Black on white: no effect here but its trace lines (the BKWT word writes
// the same two lines itself); nothing here calls it.
void BLKWHT() {
  if (g_trace) logline("blkwht start");
  if (g_trace) logline("blkwht end");
}

}  // namespace zv
