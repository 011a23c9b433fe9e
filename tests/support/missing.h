#pragma once
// A test that cannot run because something from outside the repository is
// not on this machine: the shared real-file collection (../shared/extdata),
// a reference tool (cs2cs, the eccodes tools, pdftotext) or the private X
// display of the window tests.  It says so with
//
//   if (!have_it) ZV_SKIP_MISSING() << "cs2cs (proj-bin) not installed";
//
// in place of GTEST_SKIP(), in a test body or a fixture's SetUp.  Normally
// that is a skip; where ZV_REQUIRE_ALL is set to anything but 0 (CI sets
// it, see .ci/run) it is a failure, so that there every test either runs or
// fails and a tool or folder the set-up forgot cannot pass unseen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace zvtest {

// Whether a missing tool or missing shared data fails the test.
inline bool require_all() {
  const char* s = std::getenv("ZV_REQUIRE_ALL");
  return s != nullptr && *s != '\0' && std::strcmp(s, "0") != 0;
}

inline ::testing::TestPartResult::Type missing_result() {
  return require_all() ? ::testing::TestPartResult::kFatalFailure : ::testing::TestPartResult::kSkip;
}

inline const char* missing_note() {
  return require_all() ? "Missing what the test needs, and ZV_REQUIRE_ALL is set" : "Skipped";
}

}  // namespace zvtest

// GTEST_SKIP() with the ZV_REQUIRE_ALL rule above; takes a streamed reason.
#define ZV_SKIP_MISSING()                                                                                \
  return ::testing::internal::AssertHelper(::zvtest::missing_result(), __FILE__, __LINE__,              \
                                           ::zvtest::missing_note()) = ::testing::Message()
