// Great circles, distances, directions, pole positions and degree texts.
#include "plot/projections/geodesy.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "common/earth.h"
#include "common/ffmt.h"
#include "common/gridnavvalue.h"
#include "common/lblsta.h"
#include "common/navflags.h"
#include "common/runlog.h"
#include "common/text.h"

namespace zv {

namespace {
// Solves points, distances and headings on a spherical earth, turns vectors into components along
// a direction, folds longitudes and converts degrees to and from text. Angles come in as degrees
// and are worked in double radians; results go back as floats through reference arguments. Text
// input runs from IN2RL through DEG2RL to hemi_letter, which RL2DEG also uses, so reading and
// writing share one table of hemisphere letters in LBLSTA. The routines keep no state between
// calls, but ADJLON depends on the current file navigation and WAFSFLG. Several of them leave an
// output untouched in some cases, so callers must preset it.
constexpr double kD2R = 0.017453293005625408;
// The reciprocal of kD2R as written, not of exact pi/180, so a trip to radians and back cancels.
constexpr double kR2D = 57.29577791868205;
constexpr double kRgc = 6371000.0;
// Serves both as a limit on a component and as a limit on its square; the second is far wider,
// about 3.45e-4 on the component itself.
constexpr float kEps = 1.1920929e-07f;

std::string g(double v) {
  char b[32];
  std::snprintf(b, sizeof b, " %g", v);
  return b;
}

// Rounding can push a sine or cosine a hair past 1, where asin and acos would return NaN.
double clamp1(double v) { return std::clamp(v, -1.0, 1.0); }

// Angle of the vector (x, y) in radians, clockwise from +y, from 0 up to 2 pi. atan(x / y) covers
// only half a turn, so each quadrant adds its own offset: (1, -1) gives -pi/4 + pi = 3 pi/4, or
// 135 degrees.
float refdir(float x, float y) {
  constexpr float pi = 3.1415927f, twopi = 6.2831855f;
  float t = 0;
  if (x >= kEps && y >= kEps) t = std::atan(x / y);
  else if (x >= kEps && y <= -kEps) t = std::atan(x / y) + pi;
  else if (x <= -kEps && y <= -kEps) t = std::atan(x / y) + pi;
  else if (x <= -kEps && y >= kEps) t = std::atan(x / y) + twopi;
  // These tests must follow the quadrant cases because they override them: a component below about
  // 3.45e-4 counts as zero and the angle snaps to the axis. The last one gives a vector tiny in
  // both components the angle 0.
  if (x * x < kEps && y >= kEps) t = 0;
  if (x * x < kEps && y <= -kEps) t = pi;
  if (y * y < kEps && x >= kEps) t = pi / 2;
  if (y * y < kEps && x <= -kEps) t = 4.712389f;
  if (x * x < kEps && y * y < kEps) t = 0;
  return t;
}

// Hemisphere letter of a kind (5 latitude, else longitude) and convention.
char hemi_letter(int kind, int conv, bool negative) {
  // Only convention 2 selects the second row; any other number falls back to the first. Within a
  // row come the latitude pair and then the longitude pair, each with the non-negative letter
  // first.
  const int c = conv == 2 ? 1 : 0;
  const int base = kind == 5 ? 0 : 2;
  const int idx = LBLSTA.IHEMI[c][base + (negative ? 1 : 0)];
  // The table holds 1-based positions in CHEMI; an entry outside 1 to 4 yields a blank instead of
  // reading past the letters.
  return (idx >= 1 && idx <= 4) ? LBLSTA.CHEMI[idx - 1] : ' ';
}
}  // namespace

// Spherical law of cosines, used twice: first for the sine of the new latitude, then for the
// longitude difference. dist is in metres and azim in degrees clockwise from north. lon2 is not
// folded, so starting at 170 and going 20 degrees east gives 190.
void GCIRCLE(float lat1, float lon1, float azim, float dist, float& lat2, float& lon2) {
  if (g_trace) logline("GCircle start " + g(lat1) + g(lon1) + g(azim) + g(dist));
  const double p1 = lat1 * kD2R, del = dist / kRgc, th = azim * kD2R;
  const double s = clamp1(std::sin(p1) * std::cos(del) + std::cos(p1) * std::sin(del) * std::cos(th));
  const double p2 = std::asin(s);
  lat2 = static_cast<float>(p2 * kR2D);
  const double cc = std::cos(p1) * std::cos(p2);
  if (cc == 0) {
    lon2 = lon1;
  } else {
    double d = std::acos(clamp1((std::cos(del) - std::sin(p1) * s) / cc)) * kR2D;
    // acos only yields 0 to 180, so the side comes from the azimuth: a negative sine means a
    // westward course.
    if (std::sin(th) < 0) d = -d;
    lon2 = static_cast<float>(lon1 + d);
  }
  if (g_trace) logline("GCircle end " + g(lat2) + g(lon2));
}

void GCDISTHEAD(float lat1, float lon1, float lat2, float lon2, float& head, float& dist) {
  if (g_trace) logline("GCDistHead start " + g(lat1) + g(lon1) + g(lat2) + g(lon2));
  const double p1 = lat1 * kD2R, p2 = lat2 * kD2R, dl = (static_cast<double>(lon2) - lon1) * kD2R;
  const double cd = clamp1(std::sin(p1) * std::sin(p2) + std::cos(p1) * std::cos(p2) * std::cos(dl));
  const double d = std::acos(cd);
  // The factor applies to the returned distance only; the heading below needs the true angle d.
  // One degree of latitude, about 111.2 km, is returned as about 166.8 km.
  dist = static_cast<float>(kRgc * d * 1.5);
  const double den = std::sin(d) * std::cos(p1);
  double h;
  // The heading formula divides by den, which vanishes when the points coincide, lie opposite each
  // other or the start is a pole. Leaving the north pole gives 180; the other cases give 0.
  if (std::fabs(den) <= 1e-6) {
    h = (std::fabs(std::cos(p1)) < 1e-6 && lat1 > 0) ? 180.0 : 0.0;
  } else {
    h = std::acos(clamp1((std::sin(p2) - std::sin(p1) * cd) / den)) * kR2D;
    // West of the start the angle is mirrored: from the equator to a point 10 degrees west, acos
    // gives 90 and the heading becomes 270.
    if (std::sin(dl) < 0) h = 360 - h;
  }
  head = static_cast<float>(h);
  if (g_trace) logline("GCDistHead end " + g(head) + g(dist));
}

// Flat approximation: the longitude difference is shrunk by the cosine of the mean latitude, and
// 0.00872665 is half a degree-to-radian factor, so it averages and converts at once. The
// difference is not folded, so alon and plon must use the same longitude range.
void HDIST(const float* alat, const float* alon, int nc, int nr, float plat, float plon,
           float* dist) {
  if (g_trace) logline("hdist start");
  const long long n = static_cast<long long>(nc) * nr;
  for (long long i = 0; i < n; ++i) {
    const float dx = (alon[i] - plon) * std::cos((plat + alat[i]) * 0.00872665f);
    const float dy = alat[i] - plat;
    const float d2 = dx * dx + dy * dy;
    // At the reference point itself dist[i] is not written and keeps the caller's value.
    if (d2 > 1e-20f) dist[i] = std::sqrt(d2) * static_cast<float>(kMetresPerDegree);
  }
  if (g_trace) logline("hdist end");
}

void CALC_REFDIR(float x, float y, float& dir) { dir = refdir(x, y); }

// Length of the vector times the cosine of its angle to ref, with ref in radians clockwise from
// +y. For (3, 4) and ref = pi/2 the result is 3, the x component.
void PT_DIR(float x, float y, float ref, float& comp) {
  if (x * x == 0 && y * y == 0) {
    comp = 0;
    return;
  }
  comp = std::sqrt(x * x + y * y) * std::cos(ref - refdir(x, y));
}

// A named routine of the program; only tests/plot/test_proj_geo.cpp and tests/plot/test_proj_nav.cpp call
// it.
void GETPOLE(int igrid, float& polei, float& polej) {
  if (g_trace) logline("start getpole " + std::to_string(igrid));
  struct P {
    int g;
    float i, j;
  };
  static const P tab[] = {
      {5, 27.0f, 49.0f},     {6, 27.0f, 49.0f},       {27, 33.0f, 33.0f},
      {28, 33.0f, 33.0f},    {201, 33.0f, 33.0f},     {224, 33.0f, 33.0f},
      {55, 44.0f, 38.0f},    {56, 40.0f, 73.0f},      {87, 31.91f, 112.53f},
      {100, 40.5f, 88.5f},   {105, 40.5f, 88.5f},     {101, 58.5f, 92.5f},
      {103, 25.5f, 84.5f},   {104, 75.5f, 109.5f},    {106, 80.0f, 176.0f},
      {107, 46.0f, 167.0f},  {202, 33.0f, 45.0f},     {203, 27.0f, 37.0f},
      {205, 27.0f, 57.0f},   {207, 25.0f, 51.0f},     {213, 65.0f, 89.0f},
      {214, 49.0f, 101.0f},  {216, 94.909f, 121.198f}, {217, 188.818f, 241.397f},
      {219, 191.0f, 231.0f}, {220, 151.0f, 181.0f},   {223, 65.0f, 65.0f},
      {240, 401.0f, 1601.0f}, {242, 375.636f, 481.792f}};
  // A grid number not in the table leaves polei and polej as the caller set them.
  for (const P& p : tab) {
    if (p.g == igrid) {
      polei = p.i;
      polej = p.j;
      break;
    }
  }
  if (g_trace) logline("end getpole " + g(polei) + g(polej));
}

void CALGRIDINT(const float* dist, float* dx2, float* dy2, int nc, int nr) {
  if (g_trace) logline("clagridint start");
  const long long n = static_cast<long long>(nc) * nr;
  // Each distance is read before either output is written: the callers
  // hand the distance grid in as the first output too.
  for (long long i = 0; i < n; ++i) {
    const float d2 = 2 * dist[i];
    dx2[i] = d2;
    dy2[i] = d2;
  }
  if (g_trace) logline("clagridint end");
}

// Shifts a longitude by whole turns into the range that suits the file's projection. Values above
// 989 pass through unchanged. Each test moves by one turn, so the two passes cover input that is
// up to two turns off.
void ADJLON(float lonin, float& lonout) {
  if (g_trace) logline("adjlon start");
  if (lonin > 989) {
    lonout = lonin;
    if (g_trace) logline("adjlon end");
    return;
  }
  float lon = lonin;
  const FileNav nav = file_nav();
  const float vt = nav.glonvt;
  for (int pass = 0; pass < 2; ++pass) {
    if (nav.ipjtyp == "LTLN") {
      if (lon < 0 || lon > 360) {
        // Longitudes already within 0 to 360 are left alone; others are moved into the 360 degrees
        // ending at r. With r = 89, -280 becomes 80 while -100 stays.
        const float r = WAFSFLG != 0 ? vt : 89.0f;
        if (r - lon > 360) lon += 360;
        if (r - lon < 0) lon -= 360;
      }
    } else if (nav.ipjtyp == "MERC") {
      if (lon < 0) lon += 360;
    } else {
      // Brings lon within 180 degrees of vt: with vt = -100, 260 becomes -100. The last test then
      // lifts anything below -180 by a turn, even if that takes it away from vt again.
      if (vt - lon > 180) lon += 360;
      if (vt - lon < -180) lon -= 360;
      if (lon < -180) lon += 360;
    }
  }
  lonout = lon;
  if (g_trace) logline("adjlon end");
}

// Folds into -180 to 180, both ends kept. Two passes are enough up to 900 either way: 900 goes to
// 540 and then 180. Values of 988 and more are returned unchanged.
void LONGLIM(float lonin, float& lonout) {
  if (g_trace) logline("longlim start");
  float lon = lonin;
  if (lon < 988) {
    for (int pass = 0; pass < 2; ++pass) {
      if (lon > 180) lon -= 360;
      else if (lon < -180) lon += 360;
    }
  }
  lonout = lon;
  if (g_trace) logline("longlim end");
}

void RL2DEG(float value, std::int16_t kind, int conv, std::string& text, char& letter) {
  if (g_trace) logline("rl2deg start ");
  float v = value;
  if (kind < 0) {
    letter = ' ';
  } else {
    // The letter must be chosen before the sign is dropped, since from here on only the letter
    // carries it. Negative kinds skip this and keep the sign in the number.
    letter = hemi_letter(kind, conv, v < 0);
    if (v < 0) v = -v;
  }
  if (kind == 5) v = std::min(v, 90.0f);
  if (kind == 6) v = std::min(v, 180.0f);
  const int w = kind == 5 ? 5 : 6;
  const double ni = v >= 0 ? std::trunc(v + 0.5) : std::trunc(v - 0.5);
  // A value within 0.01 of a whole number is written without decimals: 45.004 becomes 45, while
  // 45.3 keeps one decimal.
  if (std::fabs(v - ni) < 0.01) {
    text = ffmt::I(static_cast<long long>(ni), w);
  } else {
    text = ffmt::F(v, w, 1);
  }
  if (g_trace) logline("rl2deg end ");
}

// Reads a number and applies the sign its hemisphere letter stands for; letter is also upper-cased
// in place for the caller. If the number can't be read, value and err are left untouched, so err
// must be preset to a failure. A letter that doesn't fit the kind gives value 0 and err '1'.
void DEG2RL(std::int16_t kind, std::string_view text, char& letter, int conv, float& value,
            char& err) {
  if (g_trace) logline("deg2rl start " + std::to_string(kind));
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  const std::size_t k = static_cast<std::size_t>(kind < 0 ? -kind : kind);
  // Only the first |kind| characters are searched for a point. That decides between reading an
  // integer from 5 or 6 characters and a real from up to 8.
  const bool has_dot = text.substr(0, std::min(k, text.size())).find('.') != std::string_view::npos;
  double v = 0;
  bool ok;
  if (!has_dot) {
    long long iv = 0;
    const std::size_t w = kind == 5 ? 5 : 6;
    ok = ffmt::read_int(text.substr(0, std::min(w, text.size())), iv);
    v = static_cast<double>(iv);
  } else {
    ok = ffmt::read_real(text.substr(0, std::min<std::size_t>(8, text.size())), v);
  }
  if (!ok) {
    if (g_trace) logline("deg2rl end ");
    return;
  }
  const int kk = (kind == 5) ? 5 : 6;
  // The negative letter forces a negative value even if the text already has a minus sign, so the
  // sign is not applied twice. The positive letter keeps the sign as typed.
  if (letter == hemi_letter(kk, conv, true)) {
    err = '0';
    value = static_cast<float>(v > 0 ? -v : v);
  } else if (letter == hemi_letter(kk, conv, false) || kind < 1) {
    err = '0';
    value = static_cast<float>(v);
  } else {
    value = 0;
    err = '1';
  }
  if (g_trace) logline("deg2rl end ");
}

void IN2RL(std::string_view text, int n, std::vector<float>& vals, char& flag) {
  vals.resize(static_cast<std::size_t>(std::max(n, 0)), 0.0f);
  // Preset to failure, so the early returns below need not set it.
  flag = '1';
  const std::string t = upper(rtrim(text));
  std::vector<std::string> words;
  {
    std::string w;
    for (char c : t) {
      // blanks separate words; so do tabs and line ends of a line read raw
      if (static_cast<unsigned char>(c) <= ' ') {
        if (!w.empty()) words.push_back(w);
        w.clear();
      } else {
        w.push_back(c);
      }
    }
    if (!w.empty()) words.push_back(w);
  }
  if (n < 1 || static_cast<int>(words.size()) < n) return;  // too few: no log line
  auto fail = [&] {
    logline("ERROR:  INPUT DATA HAS INCORRECT FORMAT ");
    flag = '1';
  };
  if (static_cast<int>(words.size()) != n) return fail();
  // Plain numbers, an exponent's E included ("1E9" is a number, not a
  // longitude east): the range checks of the caller then name the value.
  const auto plain = [](const std::string& w, double& v) {
    char* end = nullptr;
    v = std::strtod(w.c_str(), &end);
    return end != w.c_str() && *end == '\0' && std::isfinite(v) && w.find_first_of("NSW") == std::string::npos;
  };
  bool all_plain = true;
  for (const std::string& w : words) {
    double v = 0;
    all_plain = all_plain && plain(w, v);
  }
  // All-numeric input is taken first, so an exponent's E does not count as a hemisphere. Text
  // without N, S, E or W also comes here, and a word such as 12X is then refused in the loop.
  if (all_plain || t.find_first_of("NSEW") == std::string::npos) {
    for (int k = 0; k < n; ++k) {
      double v = 0;
      // Values ahead of the bad word have already been stored when this fails, so vals may be
      // partly new.
      if (!plain(words[static_cast<std::size_t>(k)], v)) return fail();
      // (a value past the float range stays far past any range checked)
      vals[static_cast<std::size_t>(k)] = static_cast<float>(std::clamp(v, -3.0e38, 3.0e38));
    }
    flag = '0';
    return;
  }
  int nlat = 0, nlon = 0, nplain = 0;
  // The letter picks the slot, not the position of the word: "100W 40N" still puts 40 first and
  // 100 second.
  for (const std::string& w : words) {
    const char last = w.back();
    std::int16_t kind = 0;
    std::size_t slot = 0;
    if (last == 'N' || last == 'S') {
      // The limit also protects the slots: with n = 2 a second latitude would get slot 2, past the
      // end of vals.
      if (nlat >= (n == 4 ? 2 : 1)) return fail();
      kind = 5;
      slot = nlat == 0 ? 0 : 2;
      ++nlat;
    } else if (last == 'E' || last == 'W') {
      if (nlon >= (n == 4 ? 2 : 1)) return fail();
      kind = 6;
      slot = nlon == 0 ? 1 : 3;
      ++nlon;
    } else if ((last >= '0' && last <= '9') || last == '.') {
      if (n != 3 || nplain >= 1) return fail();
      kind = -6;
      slot = 2;
      ++nplain;
    } else {
      return fail();
    }
    std::string num = kind == -6 ? w : w.substr(0, w.size() - 1);
    if (num.empty()) return fail();
    // Digits beyond six characters are cut off, not rounded: 123.4567 is read as 123.45.
    if (num.size() > 6) num.resize(6);
    // err starts as '1' because DEG2RL does not set it when the number is unreadable.
    char letter = kind == -6 ? ' ' : last, err = '1';
    float v = 0.0f;
    // Convention 1: south and east are the negative letters, so a lettered
    // longitude reads west-positive like the map window's plain numbers.
    DEG2RL(kind, num, letter, 1, v, err);
    if (err != '0') return fail();
    vals[slot] = v;
  }
  const bool ok = (n == 2 && nlat == 1 && nlon == 1) ||
                  (n == 3 && nlat == 1 && nlon == 1 && nplain == 1) ||
                  (n == 4 && nlat == 2 && nlon == 2);
  if (!ok) return fail();
  flag = '0';
}

// ---------------------------------------------------------------- without callers
// A named routine of the program; only tests/plot/test_proj_geo.cpp calls it.
void W3CALCGRTCIRCL(float lat1, float lon1, float lat2, float lon2, float& dist, float& course) {
  constexpr double r = 6371.2e3, tol = 1e-10;
  const double p1 = lat1 * kD2R, p2 = lat2 * kD2R;
  const double l1 = lon1 * kD2R, l2 = lon2 * kD2R;
  const double dl = l2 - l1;
  const double a = std::sin((p2 - p1) / 2), b = std::sin(dl / 2);
  const double h = a * a + std::cos(p1) * std::cos(p2) * b * b;
  double d = 2 * std::asin(std::sqrt(std::clamp(h, 0.0, 1.0)));
  double c;
  // kD2R is a shade above pi/180, so at 90 degrees the cosine comes out slightly negative; the
  // test catches that without an absolute value.
  if (std::cos(p1) < tol) {
    c = p1 > 0 ? 180.0 : 0.0;  // from a pole every way is south (north)
  } else if (d < 1e-6) {
    // very short: planar
    const double dx = dl * std::cos(p1), dy = p2 - p1;
    d = std::sqrt(dx * dx + dy * dy);
    c = (dx == 0 && dy == 0) ? 0.0 : std::atan2(dx, dy) * kR2D;
  } else if (std::fabs(d - 3.14159265358979) < 1e-6) {
    c = 0.0;  // nearly antipodal: every course leads there
  } else {
    c = std::atan2(std::sin(dl) * std::cos(p2),
                   std::cos(p1) * std::sin(p2) - std::sin(p1) * std::cos(p2) * std::cos(dl)) *
        kR2D;
  }
  dist = static_cast<float>(d * r);
  course = static_cast<float>(c);
}

// Same solution as GCIRCLE with the same radius, but it logs a warning, whether or not tracing is
// on, when the cosine of the longitude difference is beyond 1.1. The value is then clamped and the
// result still returned.
void CLY2LL(float lat1, float lon1, float azim, float dist, float& lat2, float& lon2) {
  const double p1 = lat1 * kD2R, del = dist / 6.371e6, th = azim * kD2R;
  const double s = clamp1(std::sin(p1) * std::cos(del) + std::cos(p1) * std::sin(del) * std::cos(th));
  const double p2 = std::asin(s);
  lat2 = static_cast<float>(p2 * kR2D);
  const double cc = std::cos(p1) * std::cos(p2);
  if (cc == 0) {
    lon2 = lon1;
    return;
  }
  double alpha = (std::cos(del) - std::sin(p1) * s) / cc;
  if (std::fabs(alpha) > 1.1) logline("** WARNING CLY2LL - ALPHA = " + g(alpha));
  double d = std::acos(clamp1(alpha)) * kR2D;
  if (std::sin(th) < 0) d = -d;
  lon2 = static_cast<float>(lon1 + d);
}

// A named routine of the program; only tests/plot/test_proj_geo.cpp calls it.
double CSABVA(double a, double x) {
  const double u = a * x;
  if (u * u <= 0.001) return x * x / 2 * (1 - u * u / 12);
  return (1 - std::cos(u)) / (a * a);
}
// A named routine of the program; only tests/plot/test_proj_geo.cpp calls it.
double SNABVA(double a, double x) {
  const double u = a * x;
  if (std::fabs(u) <= 0.01) return x * (1 - u * u / 6);
  return std::sin(u) / a;
}
// A named routine of the program; only tests/plot/test_proj_geo.cpp calls it.
double LNABVA(double a, double x) {
  const double u = a * x;
  if (u * u / 4 <= 0.001) return x * (1 - u / 2 + u * u / 3 - u * u * u / 4);
  return std::log(1 + u) / a;
}
// A named routine of the program; only tests/plot/test_proj_geo.cpp calls it.
double XPABVA(double a, double x) {
  const double u = a * x;
  if (std::fabs(u) <= 0.01) return x * (1 + u / 2 + u * u / 6);
  return (std::exp(u) - 1) / a;
}
// A named routine of the program; only tests/plot/test_proj_geo.cpp calls it.
double ATNABV(double a, double x, double y) {
  const double disc = 1 - a * y;
  if (disc <= 0) return 0;
  const double u = a * x;
  if (std::fabs(u) <= 0.01 * disc) {
    const double q = x / disc;
    return q * (1 - (a * q) * (a * q) / 3);
  }
  return std::atan2(u, disc) / a;
}

}  // namespace zv
