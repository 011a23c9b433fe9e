#pragma once
// The sample model run (tools/qdxsample.h) written into a test's program
// folder: MODEL/26121200.SYN with its inventory and grid files; the
// convective sample run (tools/qdxconvect.h) as MODEL/26121200.CNV.
#include <string>
#include <vector>

#include "data/qdxwriter.h"
#include "support/progdir.h"
#include "tools/qdxconvect.h"
#include "tools/qdxsample.h"

namespace zvtest {

// The runs are written once in a test process and copied into each folder
// (support/progdir.h, MadeOnce): making a run is most of the cost of a
// test's set-up in the unoptimised test programs.
inline std::string write_sample_run_afresh(const ProgDir& pd) {
  zv::qdxw::FileLayout layout;
  std::vector<zv::qdxw::Field> fields;
  zv::qdxsample::make(pd.path(), layout, fields);
  return zv::qdxw::write(layout, fields);
}

inline std::string write_convective_run_afresh(const ProgDir& pd) {
  zv::qdxw::FileLayout layout;
  std::vector<zv::qdxw::Field> fields;
  zv::qdxconvect::make(pd.path(), layout, fields);
  return zv::qdxw::write(layout, fields);
}

// Writes the sample run into the folder; answers "" or what went wrong.
inline std::string write_sample_run(const ProgDir& pd) {
  static const MadeOnce run(write_sample_run_afresh);
  return run.copy_into(pd);
}

// Writes the convective sample run into the folder; "" or what went wrong.
inline std::string write_convective_run(const ProgDir& pd) {
  static const MadeOnce run(write_convective_run_afresh);
  return run.copy_into(pd);
}

// The names of the runs write_plain_convective_run writes.
inline constexpr const char* PLAIN_CONVECTIVE = "26121200.CNO";
inline constexpr const char* STABLE_CONVECTIVE = "26121200.CND";

// Writes the convective run as an older converter left it: its first hour
// only and no map-geometry grids but the positions (ALAT, ALON), as
// MODEL/26121200.CNO; "" or what went wrong.  For the words that need the
// geometry or a second hour and must say so.  With stable, as
// MODEL/26121200.CND with every dew point 30 K under the temperature: no
// parcel anywhere is buoyant.
inline std::string write_plain_convective_run(const ProgDir& pd, bool stable = false) {
  zv::qdxw::FileLayout layout;
  std::vector<zv::qdxw::Field> fields, kept;
  zv::qdxconvect::make(pd.path(), layout, fields);
  for (zv::qdxw::Field& f : fields)
    if (f.hour == 0 && f.name != "DMAP" && f.name != "FFFF" && f.name != "EDIR") kept.push_back(std::move(f));
  if (stable)
    for (zv::qdxw::Field& d : kept)
      if (d.name == "DWPT")
        for (const zv::qdxw::Field& t : kept)
          if (t.name == "TEMP" && t.level == d.level)
            for (std::size_t k = 0; k < d.values.size(); ++k) d.values[k] = t.values[k] - 30.0f;
  const std::string ext = stable ? "CND" : "CNO";
  layout.data_path = pd.path() + "/MODEL/26121200." + ext;
  layout.inv_name = ext + ".INV";
  layout.grid_prefix = ext;
  return zv::qdxw::write(layout, kept);
}

// A program folder for a run of the whole program: the default tree, the
// sample run and, when convective, the convective run; "" or what went
// wrong.
inline std::string write_sample_folder_afresh(const ProgDir& pd, bool convective) {
  pd.copy_default_tree();
  std::string wrong = write_sample_run_afresh(pd);
  if (wrong.empty() && convective) wrong = write_convective_run_afresh(pd);
  return wrong;
}

inline std::string write_sample_folder(const ProgDir& pd, bool convective) {
  if (convective) {
    static const MadeOnce with_convective([](const ProgDir& d) { return write_sample_folder_afresh(d, true); });
    return with_convective.copy_into(pd);
  }
  static const MadeOnce sample_only([](const ProgDir& d) { return write_sample_folder_afresh(d, false); });
  return sample_only.copy_into(pd);
}

}  // namespace zvtest
