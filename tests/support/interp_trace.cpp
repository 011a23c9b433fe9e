// The tests' reset of the interpreter's services (interp_trace.h), linked
// over the program's own: the program's defaults, with the text line and the
// messages kept in interp_trace().
#include "support/interp_trace.h"

#include <string_view>

namespace zv {

InterpTrace& interp_trace() {
  static InterpTrace t;
  return t;
}

namespace {

// The trace keeps the newest entries only.
void keep(std::vector<std::string>& v, std::string_view s) {
  if (v.size() >= 4000) v.erase(v.begin(), v.begin() + 2000);
  v.emplace_back(s);
}

}  // namespace

void InterpServices::reset() {
  set_defaults();
  WTQDXLN = [](int, std::string_view t) { keep(interp_trace().textline, rtrim(t)); };
  WTPROMPT = [](std::string_view t) { keep(interp_trace().textline, rtrim(t)); };
  GRFTXT = [](int, std::string_view t) { keep(interp_trace().textline, rtrim(t)); };
  WTQDXMSG = [shown = WTQDXMSG](std::string_view t, int mode) {
    shown(t, mode);
    keep(interp_trace().messages, t);
  };
  message_box = [shown = message_box](std::string_view msg, std::string_view title) {
    keep(interp_trace().messages, msg);
    return shown(msg, title);
  };
}

}  // namespace zv
