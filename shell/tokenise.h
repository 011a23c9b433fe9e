#pragma once
// The command tokeniser: a command line cut into 10-character items, each
// with the one delimiter character that ended it, and the way back.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "common/text.h"

namespace zv {

using ItemArr = std::array<Item, MAX_ITEMS>;
using DlmArr = std::array<char, MAX_ITEMS>;

// Text of the last raw text line ("TXT", "LTX", "SAVS"), 555 characters.
inline Chars<LEN_CMDLINE> RAWTXT;

// Cut a line into items and delimiters (all 50 blanked first).  Returns the
// item count: one more than the items produced (1 for an empty line) for an
// ordinary line, the last slot filled for a raw text line.  Never more than
// 51; a line that would give more than 50 items keeps the first 50 and the
// rest is dropped with a run-log line.
int CONVSTRG2CMD(std::string_view line, ItemArr& items, DlmArr& dlm);

// What the user is told when a line loses its items past the 50th.
inline constexpr const char* LINE_CUT_REASON = "LINE TOO LONG: ONLY ITS FIRST 50 ITEMS ARE USED";
// The same in automatic mode, where the lost items fail the job.
inline constexpr const char* LINE_CUT_JOB_REASON =
    "LINE TOO LONG: MORE THAN 50 ITEMS - THE ITEMS PAST THE 50TH ARE NOT RUN AND THE JOB FAILS: SPLIT IT INTO LINES OF "
    "AT MOST 50 ITEMS";
// True when the last CONVSTRG2CMD dropped the items past the 50th.
bool last_line_cut();
// The picture names of the SAVS words of the last line CONVSTRG2CMD cut,
// as typed (before "/" in them becomes "&"), in the order written.
const std::vector<std::string>& last_picture_names();

// A line as the interpreter holds it: LEN_CMDLINE characters, blank-padded.
// A line with more than blanks past that is cut there, and the cut is
// remembered for line_chars_cut().
std::string line_of_length(std::string_view line);
// Whether the last line_of_length cut characters off (asked once: the
// answer is then forgotten).
bool line_chars_cut();
// Why a batch job fails when a line loses its characters past the 555th.
inline constexpr const char* LINE_CHARS_CUT_JOB_REASON =
    "LINE TOO LONG: MORE THAN 555 CHARACTERS - THE CHARACTERS PAST THE 555TH ARE NOT RUN AND THE JOB FAILS: SPLIT IT "
    "INTO SHORTER LINES";

// Blank items and delimiters 1 to n.
void CLRCMD(Item* items, char* dlm, int n);

// Rebuild a line from 50 items and delimiters; length returned in len.
std::string COMPRESSSTRING(const ItemArr& items, const DlmArr& dlm, int& len);

// Upper-case a to z in items 1 to n (delimiters untouched).
void UPRCAS(Item* items, int n);
// Upper-case the first n characters of a text.
void UPRCS1(char* text, int n);

// Normalise n slots: commas and brackets to blanks, "/" to "&", the stream
// of 11-character slots left-justified.  in and out may be the same arrays.
void CHSTRP(const Item* in_items, const char* in_dlm, Item* out_items, char* out_dlm, int n);

// The slot form of a line: 49 times item and delimiter, then item 50
// (549 characters), as CMDS.OUT and the history keep it.
std::string slot_form(const ItemArr& items, const DlmArr& dlm, int nslots = 50);

}  // namespace zv
