// Layer mean winds.
#include "diagnostics/meanwind.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "common/gridhdr.h"
#include "common/hooks_data.h"
#include "common/runlog.h"
#include "common/text.h"
#include "diagnostics/fieldfetch.h"
#include "diagnostics/levellist.h"
#include "diagnostics/missing_rules.h"
#include "thermo/soundingroutines.h"

namespace zv {

namespace {

// The plain mean of the entries that are not missing; 9.9E31 when all are.
struct Mean {
  // The sums are kept in double so that adding many float entries loses little. One count serves
  // both components, so u and v are averaged over the same entries.
  double su = 0, sv = 0;
  int count = 0;
  // An entry counts only when both components are present: u = 10 with v missing adds nothing to
  // either sum.
  void add(float u, float v) {
    if (is_missing(u) || is_missing(v)) return;
    su += u;
    sv += v;
    ++count;
  }
  float u() const { return count == 0 ? DIAG_MISSING : static_cast<float>(su / count); }
  float v() const { return count == 0 ? DIAG_MISSING : static_cast<float>(sv / count); }
};

}  // namespace

// Parses the layer, fetches the wind at every pressure level, then averages either the levels
// inside the layer or winds interpolated to heights inside it. Results are gathered in mu and mv,
// and planes is written only through finish or fail; the exits for too little room leave it
// untouched.
int CALCMNWND(std::span<float> planes, int& depth, int nx, int ny, std::string_view word, std::string_view layer) {
  if (g_trace) {
    logline("CALCMNWND start " + std::to_string(depth) + " " + std::string(word) + " " + std::string(layer));
  }
  auto done = [&](int st) {
    if (g_trace) logline("CALCMNWND end " + std::to_string(depth));
    return st;
  };
  const std::size_t n = nx < 1 || ny < 1 ? 0 : static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny);
  if (n == 0 || planes.size() < n) return done(1);
  // In "MWNDPU" item 4 is "P" and item 5 is "U". A shorter word reads as blanks, which means no
  // layer kind and the vector form.
  const char kind = word.size() > 4 ? word[4] : ' ';
  const char comp = word.size() > 5 ? word[5] : ' ';
  const bool pair = comp != 'U' && comp != 'V';
  if (pair && planes.size() < 2 * n) {
    logline("CALCMNWND: GRID STACK FULL, NO ROOM FOR THE VECTOR");
    return done(1);
  }
  float* first = planes.data();
  float* second = pair ? first + n : nullptr;
  // Marks both planes of a vector request but leaves depth alone: only finish counts the second
  // plane.
  auto fail = [&](int st) {
    std::fill(first, first + (pair ? 2 : 1) * n, DIAG_MISSING);
    return done(st);
  };
  auto finish = [&](const std::vector<float>& mu, const std::vector<float>& mv) {
    if (pair) {
      std::copy(mu.begin(), mu.end(), first);
      std::copy(mv.begin(), mv.end(), second);
      ++depth;
    } else {
      const std::vector<float>& m = comp == 'U' ? mu : mv;
      std::copy(m.begin(), m.end(), first);
    }
    return done(0);
  };
  // The layer: bottom and top around the first "-" of its first 8 characters.
  const std::string_view head = layer.substr(0, std::min<std::size_t>(8, layer.size()));
  // The dash must lie in the first 8 characters, but the top is read from all the text after it.
  // "850-300" has its dash at 3 and gives bottom 850, top 300.
  const std::size_t dash = head.find('-');
  int bottom = 0, top = 0;
  if (dash == std::string_view::npos || !whole_number(layer.substr(0, dash), bottom) ||
      !whole_number(layer.substr(dash + 1), top)) {
    const std::string msg = "CALCMNWND: LAYER " + std::string(trim(layer)) + " IS NOT BOTTOM-TOP (850-300 OR 0-6)";
    logline(msg);
    g_data_hooks.wtqdxln(0, msg);
    return fail(1);
  }
  // Another kind leaves with zeros once the layer text has been accepted, before the level list is
  // read or a field fetched.
  if (kind != 'P' && kind != 'H') return finish(std::vector<float>(n, 0.0f), std::vector<float>(n, 0.0f));
  const bool heights = kind == 'H';

  SelectionGuard keep;
  LevelList list;
  if (read_level_list(LevelOrder::NonBoundary, list, true, true) != 0) return fail(1);
  for (const Name4& code : list.codes) logline("CALCMNWND: LEVEL = " + code.str());
  std::vector<Name4> codes;
  std::vector<float> pres;
  // codes and pres grow together, so pres[l] is the pressure of codes[l] in everything that
  // follows.
  for (std::size_t k = 0; k < list.codes.size() && k < list.values.size(); ++k) {
    if (list.values[k] <= 0) continue;  // " SFC" and the other non-pressure codes
    codes.push_back(list.codes[k]);
    pres.push_back(static_cast<float>(list.values[k]));
  }
  const std::size_t nl = codes.size();
  // The height step is a difference between two levels, so a height layer needs two of them; a
  // pressure layer can do with one.
  if (nl == 0 || (heights && nl < 2)) {
    logline("CALCMNWND: TOO FEW PRESSURE LEVELS (" + std::to_string(nl) + ")");
    return fail(1);
  }
  FetchBuffers b(nx, ny);
  const std::int16_t hour = GRIDHDR.FHR;
  // Level l of point k sits at l * n + k: with n = 100, level 2 of point 5 is entry 205. z stays
  // empty for a pressure layer.
  std::vector<float> u(nl * n), v(nl * n), z(heights ? nl * n : 0);
  for (std::size_t l = 0; l < nl; ++l) {
    // Each fetch runs only if the one before it worked, and one failed level ends the whole
    // request; there is no mean over the levels that did arrive.
    int st = fetch_at(b, "UGRD", codes[l], hour, u.data() + l * n);
    if (st == 0) st = fetch_at(b, "VGRD", codes[l], hour, v.data() + l * n);
    if (st == 0 && heights) st = fetch_at(b, "HGHT", codes[l], hour, z.data() + l * n);
    if (st != 0) {
      logline("CALCMNWND: FETCH FAILED AT LEVEL " + codes[l].str());
      return fail(st);
    }
  }
  std::vector<float> mu(n), mv(n);
  if (!heights) {
    // Both ends belong to the layer, and the bottom must be the larger pressure: 850-300 takes 850
    // and 300 themselves, while 300-850 selects nothing and gives 0.
    std::vector<std::size_t> inside;
    for (std::size_t l = 0; l < nl; ++l)
      if (pres[l] >= static_cast<float>(top) && pres[l] <= static_cast<float>(bottom)) inside.push_back(l);
    for (std::size_t k = 0; k < n; ++k) {
      Mean m;
      for (std::size_t l : inside) m.add(u[l * n + k], v[l * n + k]);
      mu[k] = inside.empty() ? 0.0f : m.u();
      mv[k] = inside.empty() ? 0.0f : m.v();
    }
    return finish(mu, mv);
  }
  // Height layer: the surface, the height step and the targets.
  std::vector<float> zs(n), ps(n), us(n), vs(n);
  const Name4 sfc(" SFC");
  int st = fetch_at(b, "HGHT", sfc, hour, zs.data());
  if (st == 0) st = fetch_at(b, "PRES", sfc, hour, ps.data());
  if (st == 0) st = fetch_at(b, "UGRD", sfc, hour, us.data());
  if (st == 0) st = fetch_at(b, "VGRD", sfc, hour, vs.data());
  if (st != 0) {
    logline("CALCMNWND: FETCH FAILED AT LEVEL  SFC");
    return fail(st);
  }
  // Turns the 1-based centre into an offset: a 5 by 5 grid has centre (2, 2), so 1 * 5 + 1 = 6.
  // The max keeps a grid one point wide at offset 0.
  const std::size_t centre = static_cast<std::size_t>(std::max(ny / 2, 1) - 1) * static_cast<std::size_t>(nx) +
                             static_cast<std::size_t>(std::max(nx / 2, 1) - 1);
  // Ten levels give m = 5, so z is read at levels 4 and 3 counted from 0; two or three levels give
  // m = 2. The earlier test for two levels keeps both inside z.
  const std::size_t m = std::max<std::size_t>(nl / 2, 2);  // 1-based level m and m - 1
  const float za = z[(m - 1) * n + centre], zb = z[(m - 2) * n + centre];
  const float dz = za - zb;
  // Written as a negated comparison so that a step that is zero, negative or not a number is
  // refused.
  if (is_missing(za) || is_missing(zb) || !(dz > 0.0f)) {
    logline("CALCMNWND: NO HEIGHT STEP AT THE GRID CENTRE");
    return fail(1);
  }
  std::vector<float> target(nl);
  std::vector<std::size_t> inside;
  for (std::size_t t = 0; t < nl; ++t) {
    // Targets are metres, the layer kilometres. With dz = 1500 and layer 0-6, the targets 0, 1500,
    // 3000, 4500 and 6000 qualify, provided there are at least five levels.
    target[t] = static_cast<float>(t) * dz;
    if (target[t] >= 1000.0f * static_cast<float>(bottom) && target[t] <= 1000.0f * static_cast<float>(top))
      inside.push_back(t);
  }
  const float mv_marker = DIAG_MISSING;
  std::vector<float> zc(nl), pc(nl), ac(nl), aout(nl), bout(nl), uo(nl), vo(nl);
  // Gathers one point's values over all levels and brings every missing input to the single marker
  // that ZINTERP1 is given.
  auto column = [&](const std::vector<float>& g, std::size_t k, std::vector<float>& c) {
    for (std::size_t l = 0; l < nl; ++l) {
      const float x = g[l * n + k];
      c[l] = is_missing(x) ? mv_marker : x;
    }
  };
  for (std::size_t k = 0; k < n; ++k) {
    // Tested before the surface values, so a layer without targets gives 0 even where the surface
    // is missing.
    if (inside.empty()) {
      mu[k] = mv[k] = 0.0f;
      continue;
    }
    // Height and pressure of the surface are required here; a missing surface wind is passed on as
    // the marker instead.
    if (any_missing({zs[k], ps[k]})) {
      mu[k] = mv[k] = DIAG_MISSING;
      continue;
    }
    column(z, k, zc);
    for (std::size_t l = 0; l < nl; ++l) pc[l] = pres[l];
    const int nin = static_cast<int>(nl);
    float zsfc = zs[k];
    column(u, k, ac);
    ZINTERP1(mv_marker, nin, zsfc, ps[k], is_missing(us[k]) ? mv_marker : us[k], ac.data(), pc.data(), zc.data(), nin,
             target.data(), uo.data(), bout.data());
    // Set again so that the v call starts from the same surface height as the u call, whatever the
    // first call did with its argument.
    zsfc = zs[k];
    column(v, k, ac);
    ZINTERP1(mv_marker, nin, zsfc, ps[k], is_missing(vs[k]) ? mv_marker : vs[k], ac.data(), pc.data(), zc.data(), nin,
             target.data(), vo.data(), bout.data());
    Mean mean;
    for (std::size_t t : inside) mean.add(uo[t], vo[t]);
    mu[k] = mean.u();
    mv[k] = mean.v();
  }
  return finish(mu, mv);
}

}  // namespace zv
