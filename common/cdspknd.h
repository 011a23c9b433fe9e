#pragma once
// CDSPKND: the current display kind, 'M' map, 'X' cross section, 'T' time section.
namespace zv {

inline char CDSPKND = 'M';

}  // namespace zv
