// One of two libraries that both define zvtest_symcheck_twice(): the
// duplicate-name check must fail on this pair.
int zvtest_symcheck_twice() { return 1; }
int zvtest_symcheck_only_a() { return 2; }
