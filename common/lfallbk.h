#pragma once
// LFALLBK: set to 1 by the grid fetch when it served a field through a
// fallback name (pressure or long precipitation names); 0 otherwise.
#include <cstdint>
namespace zv {

inline std::int16_t LFALLBK = 0;

}  // namespace zv
