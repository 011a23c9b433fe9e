#pragma once
// Fills the sounding table of SHARP95_STRUCT from parallel arrays, as the
// sounding displays and the grid loop do: row 0 the lowest level, slots
// PRES, HGHT, TEMP, DWPT, DRCT, SPED; then the lowest level's pressure,
// temperature and dew point go to parcel_start.  Arrays that are left empty
// fill their column with -9999.0 (missing).
//
//   zvtest::fill_sounding({1000, 850, 700}, {100, 1500, 3100}, {25, 15, 5},
//                         {18, 10, -5});
#include <algorithm>
#include <cstddef>
#include <vector>

#include "common/sharp95.h"

namespace zvtest {

struct SoundingColumns {
  std::vector<float> pres, hght, temp, dwpt, drct, sped;
};

inline void fill_sounding(const SoundingColumns& c) {
  auto& s = zv::SHARP95_STRUCT;
  const std::size_t n = std::min<std::size_t>(c.pres.size(), zv::Sharp95Block::MAXLEV);
  const std::vector<float>* cols[6] = {&c.pres, &c.hght, &c.temp, &c.dwpt, &c.drct, &c.sped};
  for (std::size_t r = 0; r < zv::Sharp95Block::MAXLEV; ++r)
    for (int k = 0; k < zv::Sharp95Block::NCOL; ++k) s.sounding_table[r][k] = 0.0f;
  for (std::size_t r = 0; r < n; ++r)
    for (int k = 0; k < 6; ++k)
      s.sounding_table[r][k + 1] = r < cols[k]->size() ? (*cols[k])[r] : zv::SND_MISSING;
  s.sounding_level_count = static_cast<int>(n);
  if (n > 0) {
    s.parcel_start[0] = s.sounding_table[0][1];
    s.parcel_start[1] = s.sounding_table[0][3];
    s.parcel_start[2] = s.sounding_table[0][4];
  }
}

inline void fill_sounding(std::vector<float> pres, std::vector<float> hght, std::vector<float> temp,
                          std::vector<float> dwpt, std::vector<float> drct = {}, std::vector<float> sped = {}) {
  fill_sounding(SoundingColumns{std::move(pres), std::move(hght), std::move(temp), std::move(dwpt),
                                std::move(drct), std::move(sped)});
}

// The whole block back to its start-up state (an empty table, no parcel).
inline void reset_sharp95() { zv::SHARP95_STRUCT = zv::Sharp95Block{}; }

}  // namespace zvtest
