#pragma once
// The sample model run (tools/qdxsample.h) written into a test's program
// folder: MODEL/26121200.SYN with its inventory and grid files.
#include <string>
#include <vector>

#include "support/progdir.h"
#include "tools/qdxsample.h"
#include "tools/qdxwriter.h"

namespace zvtest {

// Writes the sample run into the folder; answers "" or what went wrong.
inline std::string write_sample_run(const ProgDir& pd) {
  zv::qdxw::FileLayout layout;
  std::vector<zv::qdxw::Field> fields;
  zv::qdxsample::make(pd.path(), layout, fields);
  return zv::qdxw::write(layout, fields);
}

}  // namespace zvtest
