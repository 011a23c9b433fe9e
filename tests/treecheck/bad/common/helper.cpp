#include "common/helper.h"

// Defined and never used: a finding of the unreferenced-function check.
int zvtest_never_called() { return 2; }

int zvtest_called_once() { return 1; }
int zvtest_caller() { return zvtest_called_once(); }

// Called by a test alone, and no word of why it is kept: a finding of the
// test-only check.
int zvtest_tested_only() { return 3; }
// Only the tests call it: a test reset (said so, so no finding).
int zvtest_test_reset() { return 4; }
