// The test of the small tree: the only caller of two of its functions.
int zvtest_tested_only();
int zvtest_test_reset();
int zvtest_test() { return zvtest_tested_only() + zvtest_test_reset(); }
