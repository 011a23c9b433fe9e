#pragma once
// Recorded display pages: PRTFIL\<name>.SVG, the program's own sequential
// records (each framed by its 4-byte little-endian length before and after)
// of pen moves, colour changes and title-label blocks.  While a page is
// recorded (IPGSTA = 1) the plotting library and the label writer append to
// it through the hooks that install_page_services() sets; SEEPAG draws a
// page again.  SETPOPT sets the print option and starts or ends the print
// page "&PRT".
#include <cstdint>
#include <string>
#include <string_view>

namespace zv {

// The page file stays on unit 85 while it is recorded.
inline constexpr int PAGE_UNIT = 85;

// Name of the page last started by DRWPAG (blank at program start).
inline std::string CPAGNAM;

// A page name is a plain file name: not empty, no folder separator, no
// drive colon, no "..".  Names of the program ("&PRT", "!AAB") qualify.
bool page_name_ok(std::string_view name);

// "PRTFIL\" + the name without leading and trailing blanks + ".SVG", and the
// file opened on the unit (status "O": the file must exist; anything else:
// opened or created).  error 20 when the name is refused or the open fails.
void NAM2FIL(std::string_view name, int unit, char status, std::string& path, int& error);
// The characters between the first backslash and ".SVG" (blank when none).
std::string FIL2NAM(std::string_view path);
// The next free automatic page name ("!AAB" ...); error 1 when the folder
// cannot be used or every name is taken.
void AUTONAM(std::string& name, int& error);
void DRWPAG(std::string_view name);
void DRWSTP();
void DRWREW();
void ERSCRN();
// Replays a page; empty is 1 when no record was replayed.
void SEEPAG(std::string_view name, int& empty);
void SETPOPT(std::string_view option, int prompt);

// Installs the page writer, the label block writer and reader, and the page
// words' services.
void install_page_services();

}  // namespace zv
