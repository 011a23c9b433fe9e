#pragma once
// The page, picture, panel and map-area words of FLGSET: "AREA"/"ASTN" map
// areas, "NS##" station distance, "SAVS" pictures, page recording and page
// display, "4PNL"/"1PNL"/"WIN1".."WIN4".
#include <cstdint>
#include <span>
#include <string>

#include "common/text.h"

namespace zv {

// Offers item i to the words of one FLGSET test (2, 3, 8, 19, 20 or 29 of
// its order).  Answers -1 when the item is not one of them, else the flag
// status (1000, 999 or 900); skip receives the items consumed to the left.
int FLGPAGES(int test, std::int16_t depth, std::span<Item> items, std::span<char> delims, int i,
             int& skip);

// The picture name composed from the slots after "SAVS" (each item's ten
// characters and its delimiter, in order), without outer blanks.
std::string savs_name(std::span<const Item> items, std::span<const char> delims);
// Longest picture name "SAVS" hands on; a longer one is refused, never cut.
inline constexpr std::size_t SAVS_NAME_MAX = 80;
// A picture name is a plain file name: no folder separators, drive, ".."
// or dots alone.
bool safe_picture_name(std::string_view name);

// Panel count remembered after the first successful "4PNL".
inline int NPNLREM = 0;

}  // namespace zv
