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
#include "common/sectdef.h"
#include "data/dircache.h"
#include "kit/kit.h"
#include "support/progdir.h"
#include "tools/qdxsample.h"
#include "tools/qdxwriter.h"

namespace zvtest {

// A program folder with the sample run MODEL/26121200.SYN.
inline void sample_folder(const ProgDir& pd) {
  pd.copy_default_tree();
  zv::qdxw::FileLayout layout;
  std::vector<zv::qdxw::Field> fields;
  zv::qdxsample::make(pd.path(), layout, fields);
  ASSERT_EQ(zv::qdxw::write(layout, fields), "");
}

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

}  // namespace zvtest
