#pragma once
// The start of an in-process session on the sample run: a program folder
// with the default tree and MODEL/26121200.SYN, and the kit and the
// data-file state as a new process has them.
#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "common/cstmap.h"
#include "common/datafile.h"
#include "common/filinf.h"
#include "common/gridhdr.h"
#include "common/gridnav.h"
#include "common/invcnt.h"
#include "common/mapctr.h"
#include "common/navflags.h"
#include "common/runlog.h"
#include "common/sectdef.h"
#include "data/dircache.h"
#include "data/grdopn.h"
#include "data/qdxwriter.h"
#include "kit/kit.h"
#include "support/progdir.h"
#include "support/sample.h"
#include "tools/qdxsample.h"

namespace zvtest {

// A program folder with the sample run MODEL/26121200.SYN (made once in
// the test process and copied, support/sample.h).
inline void sample_folder(const ProgDir& pd) { ASSERT_EQ(write_sample_folder(pd, false), ""); }

// The kit (headless, with an optional event script) and the data-file state
// as a new process has them.
inline void fresh_kit(std::string_view script = {}) {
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
  zv::MAPCTR = {};
  kit::reset();
  kit::start(kit::BackendKind::Headless);
  kit::script::clear();
  if (!script.empty()) {
    ASSERT_TRUE(kit::script::load(script));
  }
}

// The sample run of the program folder opened as the data file.
inline void open_sample_run() {
  zv::DATDIR = "MODEL\\";
  zv::CFILESTRING = "OPEN 26121200.SYN";
  int nx = 0, ny = 0, status = 0;
  zv::GRDOPN(true, nx, ny, nullptr, status);
  ASSERT_EQ(status, 0);
}

// The headless session of the dialog tests: the sample folder, a fresh kit,
// the run log in the folder, a 900 by 600 root window and the sample run
// opened.  Call through ASSERT_NO_FATAL_FAILURE.
inline void open_sample_session(const ProgDir& pd) {
  ASSERT_NO_FATAL_FAILURE(sample_folder(pd));
  ASSERT_NO_FATAL_FAILURE(fresh_kit());
  ASSERT_TRUE(zv::runlog_open(pd.at("ZORVANTIX.LOG")));
  kit::RootOptions r;
  r.title = "ZORVANTIX";
  r.width = 900;
  r.height = 600;
  ASSERT_EQ(kit::open_root(r), kit::kRootWindow);
  ASSERT_NO_FATAL_FAILURE(open_sample_run());
}

}  // namespace zvtest
