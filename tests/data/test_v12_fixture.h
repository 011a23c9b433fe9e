/*
 * Extends QdxFixture with a file layout and a list of fields, from which tests write version 1 or
 * 2 files and open them by name. Set the window in s12 first, then add fields, write and open,
 * since each field's values are generated when it is added.
 */
#pragma once
// Version 1 and 2 fixtures for the data tests.
#include <string>
#include <vector>

#include "common/datafile.h"
#include "common/filinf.h"
#include "data/grdopn.h"
#include "data/qdxwriter12.h"
#include "fixture.h"

namespace zvtest {

// Value of field f at column i, row j (0-based): integer steps, coded exactly.
inline float v12_value(int f, int i, int j) { return static_cast<float>(100 * f + i + 2 * j); }

struct V12Fixture : QdxFixture {
  zv::qdxw12::FileLayout s12;
  std::vector<zv::qdxw12::Field> f12;

  V12Fixture() {
    zv::DATDIR = "MODEL\\";
    s12.ixs = 1;
    s12.ixe = nx;
    s12.jys = 1;
    s12.jye = ny;
  }
  // The field number is its 1-based position in f12, so the second field starts at 200. Later
  // changes to the window do not resize values already stored.
  void add12(const std::string& name, const std::string& level, int hour) {
    zv::qdxw12::Field f{name, level, hour, {}, 0, 0.0f, 0.0f};
    const int id = static_cast<int>(f12.size()) + 1;
    for (int j = 0; j < s12.jye - s12.jys + 1; ++j)
      for (int i = 0; i < s12.ixe - s12.ixs + 1; ++i) f.values.push_back(v12_value(id, i, j));
    f12.push_back(f);
  }
  // Gives the same 1-based number as add12, the first match if a field was added twice, and 0 if
  // none fits.
  int index12(const std::string& name, const std::string& level, int hour) const {
    for (std::size_t i = 0; i < f12.size(); ++i)
      if (f12[i].name == name && f12[i].level == level && f12[i].hour == hour) return static_cast<int>(i) + 1;
    return 0;
  }
  // A version 2 grid file on a latitude-longitude grid (marks 0 and 0).
  std::string write_v2(const std::string& file) {
    s12.version = 2;
    s12.gds = zv::qdxw::gds_latlon(s12.ixe, s12.jye, 30000, 250000, 1000, 0);
    s12.gds[99] = 0;
    s12.data_path = dir.at("MODEL/" + file);
    return zv::qdxw12::write(s12, f12);
  }
  std::string write_v1(const std::string& file) {
    s12.version = 1;
    s12.data_path = dir.at("MODEL/" + file);
    return zv::qdxw12::write(s12, f12);
  }
  static int open12(const std::string& name) {
    zv::CFILESTRING = "OPEN " + name;
    int x = 0, y = 0, st = 0;
    zv::GRDOPN(true, x, y, nullptr, st);
    return st;
  }
};

}  // namespace zvtest
