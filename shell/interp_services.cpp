#include "shell/interp_services.h"

#include <cmath>
#include <cstdlib>

#include "common/runlog.h"

namespace zv {

void USERNAVSET_least();  // cstmgrid.cpp

InterpTrace& interp_trace() {
  static InterpTrace t;
  return t;
}

InterpServices& interp_services() {
  static InterpServices s;
  return s;
}

namespace {

void note(std::string what) { interp_trace().calls.push_back(std::move(what)); }

// Polar stereographic pole position, true latitude 60, Earth radius 6371.2 km.
void pole_of(const Gds& g, float& x, float& y) {
  x = 0.0f;
  y = 0.0f;
  if (g[0] != 5) return;
  const double d2r = std::acos(-1.0) / 180.0;
  const double re = 6371200.0;
  const bool south = (g[9] & 128) != 0;
  const double h = south ? -1.0 : 1.0;
  const double lat1 = g[3] / 1000.0, lon1 = g[4] / 1000.0, lov = g[6] / 1000.0;
  const double dx = g[7] != 0 ? g[7] : 1.0, dy = g[8] != 0 ? g[8] : dx;
  const double sf = 1.0 + std::sin(60.0 * d2r);
  const double r = re * sf * std::cos(lat1 * d2r) / (1.0 + h * std::sin(lat1 * d2r));
  const double a = (lon1 - lov) * d2r;
  const double x1 = r * std::sin(a);
  const double y1 = -h * r * std::cos(a);
  x = static_cast<float>(1.0 - x1 / dx);
  y = static_cast<float>(1.0 - y1 / dy);
}

}  // namespace

void InterpServices::reset() {
  WTQDXLN = [](int, std::string_view t) { interp_trace().textline.emplace_back(rtrim(t)); };
  BLQDXLN = [](int) {};
  WTQDXMSG = [](std::string_view t, int) {
    logline(t);
    interp_trace().messages.emplace_back(t);
  };
  TWAIT = [](int n) { note("TWAIT " + std::to_string(n)); };
  wait_event = [](ShellEvent&) { return false; };
  message_box = [](std::string_view msg, std::string_view title) {
    logline(std::string(title) + ": " + std::string(msg));
    interp_trace().messages.emplace_back(msg);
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
  SETFHR = [](char d) { note(std::string("SETFHR ") + d); };
  GTPLTTIM = [](int, int&, int&, int&, int&) { return false; };
  DEG2RL = [](int kind, std::string_view text, char letter, float& value, char& flag) {
    std::string t(trim(text));
    char* end = nullptr;
    double v = t.empty() ? 0.0 : std::strtod(t.c_str(), &end);
    if (t.empty() || end == nullptr || *end != '\0') {
      flag = '1';
      return;
    }
    if ((kind == 5 && letter == 'S') || (kind == 6 && letter == 'W')) v = -v;
    value = static_cast<float>(v);
    flag = '0';
  };
  GDSWIZ05QDX_pole = pole_of;
  USERNAVSET = USERNAVSET_least;
  DOIT = [](std::span<Item> a, std::span<char> b, int c, std::span<const Item> d,
            std::span<const char> e, GridStack& f, int g, int h, const EnsAccum& i,
            std::span<std::int32_t> j, int& k) { zv::DOIT(a, b, c, d, e, f, g, h, i, j, k); };
  MASKDOIT = [](std::string& t, std::span<std::int32_t> m, int& nx, int& ny, int& st) {
    zv::MASKDOIT(t, m, nx, ny, st);
  };
  GRFTXT = [](int, std::string_view t) { interp_trace().textline.emplace_back(rtrim(t)); };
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
