/*
 * Keeps the one table of replaceable functions through which the shell code reaches the rest of
 * the program, and fills it with defaults that work without a window. Display and wait entries do
 * nothing or write to the log, a few pass straight on to the routine of the same name, and file or
 * label entries answer with a status that ends the caller's work. Callers may therefore call an
 * entry without testing it first.
 */
#include "shell/interp_services.h"

#include <cmath>
#include <cstdlib>

#include "common/gdsblk.h"
#include "common/gridhdr.h"
#include "common/runlog.h"
#include "data/levels.h"
#include "data/lists.h"
#include "plot/projections/gdswiz.h"
#include "plot/projections/geodesy.h"
#include "shell/usernavset.h"

namespace zv {

InterpServices& interp_services() {
  static InterpServices s;
  return s;
}

[[gnu::weak]] void InterpServices::reset() { set_defaults(); }

// Calling an empty std::function throws, so a service added to the struct needs a default here
// too.
void InterpServices::set_defaults() {
  WTQDXLN = [](int, std::string_view) {};
  BLQDXLN = [](int) {};
  WTPROMPT = [](std::string_view) {};
  WTQDXMSG = [](std::string_view t, int) { logline(t); };
  TWAIT = [](int) {};
  wait_event = [](ShellEvent&) { return false; };
  clear_command_field = [] {};
  message_box = [](std::string_view msg, std::string_view title) {
    logline(std::string(title) + ": " + std::string(msg));
    return true;
  };
  SETQCN = [](float, float, float, int&) {};
  SETGRAPHICSPARMS = [] {};
  WINSAVELOAD = [](int) {};
  WTSPECLN = [] {};
  toolbar = [](int, bool, std::string_view) {};
  ANIMATION = [](GridStack&, ItemArr&, DlmArr&, int, int, int, int, int) { logline("ANIMATION not available"); };
  PRINTSCREEN = [] {};
  PLOTGREATCIRCLE = [](std::span<Item>, int&) {};
  GRDOPN = [](bool, GridStack&, int&, int&, int& status) {
    logline("GRDOPN not available");
    status = 999;
  };
  GRDDELETE = [](GridStack&, int, int, int& status) {
    logline("GRDDELETE not available");
    status = 999;
  };
  MGRDLST = [](int& status) { status = 0; };
  SETFHR = [](char d) {
    int st = 0;
    zv::SETFHR(d, 1, GRIDHDR.FHR, st);
  };
  // Descriptions whose first value is not 5 answer 0, 0. At a pole all longitudes meet, so the 60
  // degrees does not affect the point.
  GDSWIZ05QDX_pole = [](const Gds& g, float& x, float& y) {
    if (g[0] != 5) {
      x = y = 0.0f;
      return;
    }
    int nret = 0;
    float lon = 60.0f, lat = south_pole_grid(GDSBLK.IGDSUS) ? -90.0f : 90.0f;
    zv::GDSWIZ05QDX(g, -1, 1, x, y, nret, &lon, &lat);
  };
  USERNAVSET = [] { zv::USERNAVSET(); };
  // The zv:: is needed: without it the name would mean the member being assigned.
  DOIT = [](std::span<Item> a, std::span<char> b, int c, std::span<const Item> d,
            std::span<const char> e, GridStack& f, int g, int h, const EnsAccum& i,
            std::span<std::int32_t> j, int& k) { zv::DOIT(a, b, c, d, e, f, g, h, i, j, k); };
  MASKDOIT = [](std::string& t, std::span<std::int32_t> m, int& nx, int& ny, int& st) {
    zv::MASKDOIT(t, m, nx, ny, st);
  };
  GRFTXT = [](int, std::string_view) {};
  STMPLBL = [](int, std::string_view) {};
  // Status -2 means the end, so a reading loop stops at its first call.
  GTMPLBL = [](std::string&, int& st) { st = -2; };
  SAVLBL = [](std::string_view, int& st) { st = 0; };
  GETLBL = [](int, std::string&, int& st) { st = 2; };
  read_key = [](int& c1, int& c2) {  // a window program has no console: code 255 at once
    c1 = 255;
    c2 = 0;
  };
}

}  // namespace zv
