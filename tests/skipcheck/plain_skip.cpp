// A planted fault for the skip check: a test that skips with a plain
// GTEST_SKIP when a reference tool is absent.  Not compiled; the check must
// name it.
#include <gtest/gtest.h>

#include <cstdlib>

TEST(SkipCheck, PlainSkipOverATool) {
  if (std::system("command -v cs2cs > /dev/null 2>&1") != 0) GTEST_SKIP() << "no cs2cs";
}
