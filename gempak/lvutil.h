#pragma once
// GEMPAK-style vertical level routines (LV_).  A vertical coordinate is a
// four-character name held as an integer code: "NONE", "PRES", "THTA",
// "HGHT", "SGMA", "DPTH", "HYBL", "PVBL", "PVAB" are 0 to 8, any other name
// of letters and digits is its packed integer (always above 100).  Level
// values are reals; "SFC" is 0 and "TOP" -1.
//
// Statuses: 0 success, 1 list cut at the caller's maximum, -1 invalid level
// or range, -3 invalid vertical coordinate, -5 a range end is 0.
#include <span>
#include <string>
#include <string_view>

namespace zv {

// Name (abbreviations of the table names allowed when the fourth character
// is blank) to code; vparm receives the full table name.
void LV_CORD(std::string_view vcoord, std::string& vparm, int& ivert, int& iret);
// Code to name.
void LV_CCRD(int ivcord, std::string& vcoord, int& iret);
// One level text to its value.
void LV_DECD(std::string_view vlevel, float& rlevel, int& iret);
// The levels from the smaller to the larger end of a range, at most nexp.
void LV_GRNG(std::string_view first, std::string_view last, std::string_view inc, int nexp,
             std::span<float> rlevel, int& nlev, int& iret);
// The mandatory pressure levels (0 first), at most nexp.
void LV_MANL(int nexp, int& nlev, std::span<float> rlevel, int& iret);
// Sort a level list (0 first, -1 last, pressure and sigma decreasing, others
// increasing) and drop repeated values.
void LV_SORT(int ivcord, int& nlev, std::span<float> rlevel, int& iret);

}  // namespace zv
