#include "common/helper.h"

// Defined and never used: a finding of the unreferenced-function check.
int zvtest_never_called() { return 2; }

int zvtest_called_once() { return 1; }
int zvtest_caller() { return zvtest_called_once(); }
