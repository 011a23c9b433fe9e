#pragma once
// Runs the current test again in a fresh copy of the test program, alone:
// for tests that start the whole program in the process (MAIN__), whose
// global state would otherwise carry what earlier tests left behind.
//
//   TEST(Suite, Name) {
//     if (zvtest::ran_in_fresh_process()) return;
//     ... the test as usual ...
//   }
//
// In the test program's own run the call starts the copy, waits for it
// (killing it after limit_s seconds), reports its failures and answers
// true; in the copy it answers false and the test body runs there.

namespace zvtest {

bool ran_in_fresh_process(int limit_s = 600);

}  // namespace zvtest
