#pragma once
// Automatic mode on the sample run: a macro written into the program folder
// and the whole program run with the sample file and that macro, in this
// process (callers start from a fresh process, support/fresh.h).  Needs the
// shell layer linked (test_shell).
#include <string>

#include "shell/startup.h"
#include "support/progdir.h"

namespace zvtest {

// Writes MACROS/<name>.CMD with text and runs "zorvantix 26121200.SYN
// <name>."; answers the exit status.
inline int run_sample_macro(const ProgDir& pd, const std::string& name, const std::string& text) {
  pd.write_text("MACROS/" + name + ".CMD", text);
  const std::string arg = name + ".";
  const char* argv[] = {"zorvantix", "26121200.SYN", arg.c_str()};
  return zv::MAIN__(3, argv);
}

}  // namespace zvtest
