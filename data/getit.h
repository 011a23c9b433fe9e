#pragma once
// Reading one stored field (name, level, hour) of the open data file.
#include <cstdint>
#include <span>

#include "common/text.h"

namespace zv {

// GETIT(name, grid, level, hour, status): the field on the GRDSUB window
// (step included), or on the custom grid when one is set; status 0, else
// the reader's status.  A window or custom grid larger than the buffer is
// refused (status 1, a run-log line) before anything is written.
void GETIT(const Chars<8>& name, std::span<float> grid, const Name4& level, std::int16_t hour, int& status);
// The same into a buffer the caller sized for the window or custom grid.
void GETIT(const Chars<8>& name, float* grid, const Name4& level, std::int16_t hour, int& status);
// GETIT1(name, buffer, columns, rows, level, hour, status): 0, 301 (not in
// the directory), 1 (inventory, file or record error, with a message).
// A window of nx by ny values larger than the buffer is refused (status 1,
// a run-log line) before anything is read.
void GETIT1(const Chars<8>& name, std::span<float> buf, int nx, int ny, const Name4& level, std::int16_t hour,
            int& status);
void GETIT1(const Chars<8>& name, float* buf, int nx, int ny, const Name4& level, std::int16_t hour,
            int& status);
// The same read, checked as GETIT1 checks it (the run log names its
// extremes), keeping no value: the open's check that a field is there and
// whole, which takes no grid's memory.
void GETIT1_CHECK(const Chars<8>& name, int nx, int ny, const Name4& level, std::int16_t hour, int& status);
// GETITG(hour, level, name, index, status).
void GETITG(std::int16_t hour, const Name4& level, const Chars<8>& name, int& index, int& status);

// Window size of GETIT on the file grid: columns and rows of GRDSUB with its step.
void getit_window(int& nx, int& ny);

}  // namespace zv
