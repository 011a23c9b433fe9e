// A custom grid typed into the running program on the sample run: the grid
// description it logs is the user grid of the centre and extent.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "kit/kit.h"
#include "shell/startup.h"
#include "support/fresh.h"
#include "support/progdir.h"
#include "tools/qdxsample.h"

using namespace zv;

TEST(UserGridProgram, CstmgridLatLonBuildsTheUserGrid) {
  if (zvtest::ran_in_fresh_process()) return;  // the program starts from a clean process
  zvtest::ProgDir pd;
  pd.copy_default_tree();
  zv::qdxw::FileLayout layout;
  std::vector<zv::qdxw::Field> fields;
  zv::qdxsample::make(pd.path(), layout, fields);
  ASSERT_EQ(zv::qdxw::write(layout, fields), "");
  kit::reset();
  kit::start(kit::BackendKind::Headless);
  kit::script::clear();
  ASSERT_TRUE(kit::script::load("menu 40006\nfile " + pd.at("MODEL/26121200.SYN") +
                                "\ncommand CSTMGRID 40 -100 20 LTLN\nclose\n"));
  const char* argv[] = {"zorvantix"};
  EXPECT_EQ(MAIN__(1, argv), 0);
  const std::string log = pd.read_text("ZORVANTIX.LOG");
  const std::string key = " NEW GRID DESCRIPTION SECTION =";
  const std::size_t p = log.rfind(key);
  ASSERT_NE(p, std::string::npos);
  std::istringstream in(log.substr(p + key.size(), log.find('\n', p) - p - key.size()));
  std::vector<long> g;
  for (long v; in >> v;) g.push_back(v);
  ASSERT_EQ(g.size(), 100u);
  const long want[11] = {0, 50, 50, 70000, 245000, 128, 25000, 290000, 600, 600, 0};
  for (int k = 0; k < 11; ++k) EXPECT_EQ(g[static_cast<std::size_t>(k)], want[k]) << k;
}
