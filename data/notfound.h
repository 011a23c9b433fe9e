#pragma once
// Why a field could not be had from the open file, for the line a batch
// caller reads: whether the file lacks the field or the level, and the
// levels at which it holds the field.
#include <string>
#include <string_view>

#include "common/text.h"

namespace zv {

// "THE FILE", followed by the open file's name when more than one file was
// opened in the run (the refusal says which file was looked in).
std::string file_looked_in();

// "HOUR H IS NOT IN THE FILE (HOURS IN THE FILE: ...)" when the file lacks
// the hour; else "NOT FOUND - TRY AGAIN: FIELD X IS NOT IN THE FILE"; or, for
// a field the file holds at other hours only, "X IS NOT IN THE FILE AT
// HOUR H (HOURS OF X IN THE FILE: ...)"; or "LEVEL L IS NOT
// IN THE FILE", or "X IS NOT IN THE FILE AT LEVEL L, HOUR H", each followed
// by the levels at which the file holds X at that hour ("(LEVELS OF X IN
// THE FILE AT HOUR H: ...)").
std::string not_found_reason(std::string_view name, const Name4& level, int hour);

// For a field the program can compute from stored ones (THTE, RELH, ...),
// asked at a pressure level (a number) the file lacks, where neither the
// file nor the computation had it: "NOT FOUND - TRY AGAIN: LEVEL X IS NOT IN THE FILE (LEVELS IN THE
// FILE: ...)"; else "".
std::string computed_level_reason(std::string_view name, const Name4& level);

// "" when the file's level list holds the level (or cannot be read), else
// "LEVEL X IS NOT IN THE FILE (LEVELS IN THE FILE: ...)".
std::string level_not_held(const Name4& level);

}  // namespace zv
