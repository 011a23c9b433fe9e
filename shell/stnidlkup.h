#pragma once
// Station lookup dialogs: the user types one (dialog 110) or two (dialog 111)
// station identifiers or station numbers; the positions come back as text.
#include <array>
#include <string>

namespace zv {

// mode 1 one station, 2 two stations.  text: 8 lines of 72 characters, the
// first station's latitude, its hemisphere letter, its longitude (west
// positive, as stored) and its letter in lines 1-4, the second station's in
// lines 5-8.  status 0 done (text blank when DATA/STNID.DAT cannot be
// opened), 999 cancelled.  With no answer to come (automatic mode, an empty
// headless script, the window closing) the lookup cancels.
void STNIDLKUP(int mode, std::array<std::string, 8>& text, int& status);
// The same, with the identifiers of the stations found (as the table writes
// them; empty when not found or cancelled): a point chosen by its station
// is then named by it, not by its position rounded for the text.
void STNIDLKUP(int mode, std::array<std::string, 8>& text, std::array<std::string, 2>& ids, int& status);

}  // namespace zv
