#pragma once
// Analytic model runs for the section and missing-value tests, written into a
// test's program folder with the program's own QDX writer: the global run of
// tools/qdxglobal.h (columns from 0E eastwards, eleven pressure levels),
// whole or with a hole of missing values.
#include <cstdio>
#include <string>
#include <vector>

#include "data/qdxwriter.h"
#include "support/progdir.h"
#include "tools/qdxglobal.h"

namespace zvtest::sections {

using zv::qdxglobal::Grid;
using zv::qdxglobal::dew_depression;
using zv::qdxglobal::HOLE;
using zv::qdxglobal::lat_of;
using zv::qdxglobal::levels;
using zv::qdxglobal::lon_of;
using zv::qdxglobal::moist_temperature;
using zv::qdxglobal::RAD;
using zv::qdxglobal::surface_pressure;
using zv::qdxglobal::temperature;
using zv::qdxglobal::u_wind;
using zv::qdxglobal::v_wind;

// Writes the run into the folder's MODEL folder; "" or what went wrong.
inline std::string write_run(const ProgDir& pd, const Grid& g) {
  zv::qdxw::FileLayout layout;
  std::vector<zv::qdxw::Field> fields;
  zv::qdxglobal::make(pd.at("MODEL"), g, layout, fields);
  return zv::qdxw::write(layout, fields);
}

// The preset level list of the sections: the run's eleven levels.
inline void write_levels(const ProgDir& pd) { pd.write_text("USER/INITGRID.SPC", zv::qdxglobal::LEVEL_LIST); }

// The preset level list of the sections (the eleven levels) and the given
// preset hours (at most 19).
inline void write_levels_and_hours(const ProgDir& pd, const std::vector<int>& hours) {
  std::string text = " 500 850 500   0   0  12   0   0\n111000 925 850 700 500 400 300 250 200 150 100\n";
  char b[8];
  std::snprintf(b, sizeof b, "%2zu", hours.size());
  text += b;
  for (std::size_t k = 0; k < 19; ++k) {
    std::snprintf(b, sizeof b, "%4d", k < hours.size() ? hours[k] : 0);
    text += b;
  }
  pd.write_text("USER/INITGRID.SPC", text + " 1\n");
}

}  // namespace zvtest::sections
