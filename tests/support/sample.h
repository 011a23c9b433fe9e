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

// Writes the sample run into the folder; answers "" or what went wrong.
inline std::string write_sample_run(const ProgDir& pd) {
  zv::qdxw::FileLayout layout;
  std::vector<zv::qdxw::Field> fields;
  zv::qdxsample::make(pd.path(), layout, fields);
  return zv::qdxw::write(layout, fields);
}

// Writes the convective sample run into the folder; "" or what went wrong.
inline std::string write_convective_run(const ProgDir& pd) {
  zv::qdxw::FileLayout layout;
  std::vector<zv::qdxw::Field> fields;
  zv::qdxconvect::make(pd.path(), layout, fields);
  return zv::qdxw::write(layout, fields);
}

// A program folder for a run of the whole program: the default tree, the
// sample run and, when convective, the convective run; "" or what went
// wrong.
inline std::string write_sample_folder(const ProgDir& pd, bool convective) {
  pd.copy_default_tree();
  std::string wrong = write_sample_run(pd);
  if (wrong.empty() && convective) wrong = write_convective_run(pd);
  return wrong;
}

}  // namespace zvtest
