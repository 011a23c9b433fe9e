#include "shell/interp_services.h"

#include <cmath>
#include <cstdlib>

#include "common/gridhdr.h"
#include "common/runlog.h"
#include "data/levels.h"
#include "data/lists.h"
#include "plot/projections/gdswiz.h"
#include "plot/projections/geodesy.h"
#include "shell/usernavset.h"

namespace zv {


InterpTrace& interp_trace() {
  static InterpTrace t;
  return t;
}

InterpServices& interp_services() {
  static InterpServices s;
  return s;
}

namespace {

// The trace keeps the newest entries only.
void keep(std::vector<std::string>& v, std::string_view s) {
  if (v.size() >= 4000) v.erase(v.begin(), v.begin() + 2000);
  v.emplace_back(s);
}

void note(std::string what) { keep(interp_trace().calls, what); }

}  // namespace

void InterpServices::reset() {
  WTQDXLN = [](int, std::string_view t) { keep(interp_trace().textline, rtrim(t)); };
  BLQDXLN = [](int) {};
  WTPROMPT = [](std::string_view t) { keep(interp_trace().textline, rtrim(t)); };
  WTQDXMSG = [](std::string_view t, int) {
    logline(t);
    keep(interp_trace().messages, t);
  };
  TWAIT = [](int n) { note("TWAIT " + std::to_string(n)); };
  wait_event = [](ShellEvent&) { return false; };
  clear_command_field = [] { note("CLEAR COMMAND FIELD"); };
  message_box = [](std::string_view msg, std::string_view title) {
    logline(std::string(title) + ": " + std::string(msg));
    keep(interp_trace().messages, msg);
    return true;
  };
  SETQCN = [](float, float, float, int&) { note("SETQCN"); };
  SETGRAPHICSPARMS = [] {};
  WINSAVELOAD = [](int m) { note("WINSAVELOAD " + std::to_string(m)); };
  WTSPECLN = [] {};
  toolbar = [](int, bool, std::string_view) {};
  ANIMATION = [](GridStack&, ItemArr&, DlmArr&, int, int, int, int mode, int) {
    logline("ANIMATION not available");
    note("ANIMATION " + std::to_string(mode));
  };
  PRINTSCREEN = [] { note("PRINTSCREEN"); };
  PLOTGREATCIRCLE = [](std::span<Item>, int&) { note("PLOTGREATCIRCLE"); };
  GRDOPN = [](bool, GridStack&, int&, int&, int& status) {
    logline("GRDOPN not available");
    note("GRDOPN");
    status = 999;
  };
  GRDDELETE = [](GridStack&, int, int, int& status) {
    logline("GRDDELETE not available");
    note("GRDDELETE");
    status = 999;
  };
  MGRDLST = [](int& status) { status = 0; };
  SETFHR = [](char d) {
    int st = 0;
    zv::SETFHR(d, 1, GRIDHDR.FHR, st);
  };
  GDSWIZ05QDX_pole = [](const Gds& g, float& x, float& y) {
    if (g[0] != 5) {
      x = y = 0.0f;
      return;
    }
    int nret = 0;
    float lon = 60.0f, lat = GDSBLK.IGDSUS[9] == 128 ? -90.0f : 90.0f;
    zv::GDSWIZ05QDX(g, -1, 1, x, y, nret, &lon, &lat);
  };
  USERNAVSET = [] { zv::USERNAVSET(); };
  DOIT = [](std::span<Item> a, std::span<char> b, int c, std::span<const Item> d,
            std::span<const char> e, GridStack& f, int g, int h, const EnsAccum& i,
            std::span<std::int32_t> j, int& k) { zv::DOIT(a, b, c, d, e, f, g, h, i, j, k); };
  MASKDOIT = [](std::string& t, std::span<std::int32_t> m, int& nx, int& ny, int& st) {
    zv::MASKDOIT(t, m, nx, ny, st);
  };
  GRFTXT = [](int, std::string_view t) { keep(interp_trace().textline, rtrim(t)); };
  STMPLBL = [](int, std::string_view) {};
  GTMPLBL = [](std::string&, int& st) { st = -2; };
  SAVLBL = [](std::string_view, int& st) { st = 0; };
  GETLBL = [](int, std::string&, int& st) { st = 2; };
  read_key = [](int& c1, int& c2) {  // a window program has no console: code 255 at once
    c1 = 255;
    c2 = 0;
  };
}

}  // namespace zv
