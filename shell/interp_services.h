#pragma once
// Services the command interpreter, the macros, the file commands and the
// custom-grid lines use from other parts of the program (text line, waits,
// events, message boxes, map window, data-file open, animation ...).  Each is
// a replaceable function: start-up installs the real ones; the defaults do
// the least a caller expects (log, answer "not available" / cancel).
#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/gdsblk.h"
#include "common/gridstack.h"
#include "common/text.h"
#include "executor/doit.h"
#include "shell/tokenise.h"

namespace zv {

// One toolkit event as the interpreter looks at it.
struct ShellEvent {
  int type = 0;     // 3 dialog event, 6/7 mouse moves and the like
  int dialog = 0;   // dialog id of a dialog event (101 = command bar)
  int control = 0;  // control id (1 GO, 2 STOP)
  std::string text; // command-bar field 1001 at the time of the event
};

struct InterpServices {
  // Text line of the graphics window.
  std::function<void(int row, std::string_view text)> WTQDXLN;
  std::function<void(int row)> BLQDXLN;
  // The prompt line (row 0, or above a message written since the command began).
  std::function<void(std::string_view text)> WTPROMPT;
  // Message with a mode (press-Enter prompt in modes 2 and 4).
  std::function<void(std::string_view text, int mode)> WTQDXMSG;
  // Timed pause: n seconds with countdown, or silently for negative n.
  std::function<void(int n)> TWAIT;
  // Next toolkit event; false when there is none to come (headless script
  // empty): callers then take the answer that ends their wait.
  std::function<bool(ShellEvent&)> wait_event;
  // Empties the command-bar field once its text was taken as an answer.
  std::function<void()> clear_command_field;
  // Message box; returns true when closed with OK.
  std::function<bool(std::string_view msg, std::string_view title)> message_box;
  // Map window around a centre (999 for defaults).
  std::function<void(float lat, float lon, float ext, int& status)> SETQCN;
  std::function<void()> SETGRAPHICSPARMS;
  std::function<void(int mode)> WINSAVELOAD;
  std::function<void()> WTSPECLN;
  std::function<void(int id, bool enabled, std::string_view tip)> toolbar;
  // Animation of a line or macro.
  std::function<void(GridStack&, ItemArr&, DlmArr&, int nx, int ny, int macflag, int mode,
                     int nrep)>
      ANIMATION;
  std::function<void()> PRINTSCREEN;
  std::function<void(std::span<Item> items, int& status)> PLOTGREATCIRCLE;
  // Data files.
  std::function<void(bool newopen, GridStack&, int& nx, int& ny, int& status)> GRDOPN;
  std::function<void(GridStack&, int nx, int ny, int& status)> GRDDELETE;
  std::function<void(int& status)> MGRDLST;
  // Step the forecast hour one entry of the hour list ('+' or '-').
  std::function<void(char dir)> SETFHR;
  // Pole position of a polar stereographic description.
  std::function<void(const Gds& igds, float& x, float& y)> GDSWIZ05QDX_pole;
  // Builds IGDSUS from the custom-map centre.
  std::function<void()> USERNAVSET;
  // The executor.
  std::function<void(std::span<Item>, std::span<char>, int, std::span<const Item>,
                     std::span<const char>, GridStack&, int, int, const EnsAccum&,
                     std::span<std::int32_t>, int&)>
      DOIT;
  std::function<void(std::string&, std::span<std::int32_t>, int&, int&, int&)> MASKDOIT;
  // Screen text and labels (display layer).
  std::function<void(int row, std::string_view text)> GRFTXT;
  std::function<void(int line, std::string_view text)> STMPLBL;
  // GTMPLBL: next temporary label line; status -2 at the end.
  std::function<void(std::string& text, int& status)> GTMPLBL;
  std::function<void(std::string_view text, int& status)> SAVLBL;
  // GETLBL: next label line of a pass; status 1 end of pass, 2 done.
  std::function<void(int pass, std::string& text, int& status)> GETLBL;
  // Key reading for GETCHAR: first code and, for extended keys, second.
  std::function<void(int& code1, int& code2)> read_key;

  InterpServices() { reset(); }
  // Every service back to its default.  Weak: the tests' support library
  // links one over it that also keeps the texts the defaults were given
  // (tests/support/interp_trace.cpp).
  void reset();
  void set_defaults();
};

InterpServices& interp_services();

}  // namespace zv
