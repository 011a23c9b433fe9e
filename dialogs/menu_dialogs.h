#pragma once
// The three small dialogs of the main window that change the current
// selection directly: the forecast hour and hour pair, the level and layer,
// and the processed data file (one of those opened in this session).
#include <string>
#include <string_view>
#include <vector>

#include "common/gridstack.h"

namespace zv {

// Dialog 105: FHR and FHRS of GRIDHDR, with the hours of CURRTIM.DSP as a
// reference list.  No dialog when the list file is missing or empty.
void MENUSPECSFORECASTENTRY(int& status);
// Dialog 106: LEVEL and LAYER of GRIDHDR, with the levels of CURRLEV.DSP
// (at most 1000) as a reference list.  No dialog when the list is missing
// or empty.
void MENUSPECSVERTICALENTRY(int& status);
// Dialog 104: the files of the directory-cache slots 1..IFILSLT; another
// file is opened through REOPEN with the item "FInn".
void CHANGEFORECASTFILE(GridStack& stack, int& nx, int& ny);

// A typed level: upper case, right-justified in 4 characters.
std::string level_text(std::string_view typed);
// Why a typed level is no level ("" when it is one, or blank): a level is
// one of the open file's levels, or written with digits (850, 2M, I300).
std::string level_refusal(std::string_view level, const std::vector<std::string>& levels);
// The REOPEN item for a slot: "FI" and the slot in two digits.
std::string file_item(int slot);
// The 4-character records of a list file, at most max; false when the file
// cannot be opened or has no readable record.
bool reference_list(const char* name, int max, std::vector<std::string>& entries);

}  // namespace zv
