#pragma once
// The page, picture, panel and map-area words of FLGSET: "AREA"/"ASTN" map
// areas, "NS##" station distance, "SAVS" pictures, page recording and page
// display, "4PNL"/"1PNL"/"WIN1".."WIN4".
#include <cstdint>
#include <span>
#include <string>

#include "common/text.h"
#include "executor/execstate.h"

namespace zv {

// The families of page words, in the order FLGSET offers them an item.
enum class PageFamily {
  MapArea,          // "AREA" and "ASTN" with their operands, first in the group
  WholeMap,         // "AREA" alone: the whole map again
  StationDistance,  // "NS##": the default station distance
  SavePicture,      // "SAVS": the picture saved under a name
  SavedPages,       // "SAVE"/"SAVM", "ENDS"/"ENDM", "REST" and "name;"
  Panels            // "4PNL", "1PNL", "WIN1".."WIN4"
};

// Offers item i to the words of one family.  Answers Rc::NotMine when the
// item is not one of them, else how FLGSET ends it (Applied, EndGroup or
// EndAbandon); skip receives the items consumed to the left.
Rc FLGPAGES(PageFamily family, std::int16_t depth, std::span<Item> items, std::span<char> delims, int i,
            int& skip);

// The picture name composed from the slots after "SAVS" (each item's ten
// characters and its delimiter, in order), without outer blanks.
std::string savs_name(std::span<const Item> items, std::span<const char> delims);
// Longest picture name "SAVS" hands on; a longer one is refused, never cut.
inline constexpr std::size_t SAVS_NAME_MAX = 80;
// A picture name is a plain file name: no folder separators, drive, ".."
// or dots alone.
bool safe_picture_name(std::string_view name);
// Why a name cannot name a picture file; empty when it can.
std::string picture_name_fault(std::string_view name);
// The form of a name that is taken, for the refusals.
inline constexpr std::string_view kPlainNameForm = "write a name of letters, digits, \"_\" and \"-\"";

// Panel count remembered after the first successful "4PNL".
inline int NPNLREM = 0;

}  // namespace zv
