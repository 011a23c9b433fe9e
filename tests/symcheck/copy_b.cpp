// The second definition of zvtest_symcheck_twice() (see copy_a.cpp).
int zvtest_symcheck_twice() { return 3; }
