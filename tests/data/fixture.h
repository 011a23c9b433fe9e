/*
 * Prepares a small gridded data set in a program directory and puts the zv globals into a known
 * state for a test. Construction copies the default tree, clears the globals, opens the run log
 * and fills in the layout. Fields then collect in memory through add() or standard(), and write()
 * hands them to the writer with the layout. Because the globals are shared, constructing a second
 * fixture resets the state the first one was using.
 */
#pragma once
// Small QDX fixtures for the data tests.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/cstmap.h"
#include "common/datafile.h"
#include "common/filinf.h"
#include "common/gridhdr.h"
#include "common/gridnav.h"
#include "common/invcnt.h"
#include "common/navflags.h"
#include "common/runlog.h"
#include "common/sectdef.h"
#include "data/dircache.h"
#include "data/qdxwriter.h"
#include "support/progdir.h"

namespace zvtest {

// Value of field f at point k: distinct for every field, level and hour.
inline float fixture_value(int f, int k) { return static_cast<float>(1000 * f + k) + 0.25f; }

struct QdxFixture {
  ProgDir dir;
  zv::qdxw::FileLayout layout;
  std::vector<zv::qdxw::Field> fields;
  // The constructor copies these into the layout, but add() reads them on each call, so changing
  // them later means updating layout too.
  int nx = 10, ny = 8;

  QdxFixture() {
    dir.copy_default_tree();
    reset_state();
    zv::runlog_open(dir.at("ZORVANTIX.LOG"));
    layout.model = "SYNA";
    layout.ixs = 1;
    layout.ixe = nx;
    layout.jys = 1;
    layout.jye = ny;
    layout.yr = 2023;
    layout.mo = 1;
    layout.da = 1;
    layout.hr = 0;
    layout.gds = zv::qdxw::gds_latlon(nx, ny, 30000, 250000, 1000, 3);
    layout.data_path = dir.at("MODEL/23010100.GFS");
    layout.inv_dir = dir.at("MODEL/2023-01-01-00");
    layout.inv_name = "GFS.INV";
    layout.grid_prefix = "GFS";
  }
  // Runs before dir is destroyed, so the log is closed while its directory object still exists.
  ~QdxFixture() { zv::runlog_close(); }

  static void reset_state() {
    zv::data_reset_run();
    zv::FILINF = {};
    zv::GRIDHDR = {};
    zv::GRIDNAV = {};
    zv::INVCNT = {};
    zv::FILVER = {};
    zv::GRDFIL = {};
    zv::GRDSUB = {};
    zv::CSTMAP = {};
    zv::SECTDEF = {};
    zv::LMENUMODE = zv::LAUTOMODE = false;
    zv::ENSPRBLTY = false;
    zv::OBSFLG = 0;
    zv::IFLDCHK = 0;
    zv::IPRGMSG = 0;
    zv::DATDIR.clear();
    zv::CFILESTRING.clear();
  }

  void add(const std::string& name, const std::string& level, int hour) {
    zv::qdxw::Field f{name, level, hour, {}};
    // Ids start at 1 and match index_of(): the third field added holds 3007.25 at point 7.
    const int id = static_cast<int>(fields.size()) + 1;
    for (int k = 0; k < nx * ny; ++k) f.values.push_back(fixture_value(id, k));
    fields.push_back(f);
  }
  // The standard set: ALAT/ALON, TEMP and HGHT at 850/500, PRES at SFC,
  // hours 0, 6, 12.
  void standard() {
    add("ALAT", " SFC", 0);
    add("ALON", " SFC", 0);
    for (int h : {0, 6, 12})
      for (const char* l : {" 850", " 500"}) {
        add("TEMP", l, h);
        add("HGHT", l, h);
      }
    for (int h : {0, 6, 12}) add("PRES", " SFC", h);
  }
  // Levels must match exactly, leading blank included. The first match wins and 0 means none;
  // after standard() alone, TEMP at " 500" for hour 6 gives 9.
  int index_of(const std::string& name, const std::string& level, int hour) const {
    for (std::size_t i = 0; i < fields.size(); ++i)
      if (fields[i].name == name && fields[i].level == level && fields[i].hour == hour) return static_cast<int>(i) + 1;
    return 0;
  }
  std::string write() { return zv::qdxw::write(layout, fields); }
  std::string log() const {
    std::ifstream f(dir.at("ZORVANTIX.LOG"));
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
  }
};

}  // namespace zvtest
