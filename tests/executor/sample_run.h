#pragma once
// The sample model run opened for an executor test, a command group run
// through DOIT and a field fetched directly, for the tests that compare a
// group's result with the routines called on the same fields.
#include <string>
#include <vector>

#include "common/datafile.h"
#include "common/gridhdr.h"
#include "common/gridstack.h"
#include "common/text.h"
#include "data/fixture.h"
#include "data/getlvl.h"
#include "data/grdopn.h"
#include "data/mpfltn.h"
#include "executor/doit.h"
#include "tools/qdxsample.h"

namespace zvtest {

// Writes the sample run into the fixture's folder and opens it; nx, ny get
// the grid size.  Answers "" or what went wrong.
inline std::string open_sample_run(const QdxFixture& fx, int& nx, int& ny) {
  zv::qdxw::FileLayout layout;
  std::vector<zv::qdxw::Field> fields;
  zv::qdxsample::make(fx.dir.path(), layout, fields);
  if (std::string err = zv::qdxw::write(layout, fields); !err.empty()) return err;
  zv::DATDIR = "MODEL\\";
  zv::CFILESTRING = "OPEN 26121200.SYN";
  int status = 0;
  zv::GRDOPN(true, nx, ny, nullptr, status);
  if (status != 0) return "GRDOPN status " + std::to_string(status);
  nx = zv::GRIDHDR.NX;
  ny = zv::GRIDHDR.NY;
  if (nx * ny != 93 * 65) return "unexpected grid size";
  return "";
}

// Runs the words as one group and line; answers the status.
inline int run_words(zv::GridStack& st, int nx, int ny, const std::vector<std::string>& words) {
  std::vector<zv::Item> items(words.begin(), words.end());
  items.resize(50);
  std::vector<char> delims(50, ' ');
  int status = 0;
  zv::DOIT(items, delims, 50, items, delims, st, nx, ny, {}, {}, status);
  return status;
}

// A field of the open file at the current LEVEL and FHR ({} when the fetch
// fails), and a map-geometry field ("DMAP    ", ...).
inline std::vector<float> fetch_field(const char* name, int nx, int ny) {
  const std::size_t n = static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny);
  std::vector<float> g(3 * n);
  zv::Chars<10> nm(name);
  int x = nx, y = ny, s = 0;
  zv::GRDGET(nm, g.data(), x, y, s);
  if (s != 0) return {};
  g.resize(n);
  return g;
}
inline std::vector<float> geometry_field(const char* name, int nx, int ny) {
  std::vector<float> g(static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny));
  int s = 0;
  zv::MPFLTN(g.data(), name, s);
  if (s != 0) return {};
  return g;
}

}  // namespace zvtest
