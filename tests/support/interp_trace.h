#pragma once
// What the interpreter's default services were given, for the tests of the
// shell: linking this (any use of interp_trace()) puts a reset of the
// services in place that keeps the texts of the text line and the messages
// besides doing what the program's defaults do.
#include <string>
#include <vector>

#include "shell/interp_services.h"

namespace zv {

struct InterpTrace {
  std::vector<std::string> textline;  // WTQDXLN, WTPROMPT and GRFTXT texts, newest last
  std::vector<std::string> messages;  // message boxes and WTQDXMSG texts
};
InterpTrace& interp_trace();

}  // namespace zv
