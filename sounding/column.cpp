// The model sounding column.
#include "sounding/column.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "common/cmdstate.h"
#include "common/cstmap.h"
#include "common/ffmt.h"
#include "common/gridhdr.h"
#include "common/gridnav.h"
#include "common/hooks_exec.h"
#include "common/lvltim.h"
#include "common/prclset.h"
#include "common/runlog.h"
#include "common/runsta.h"
#include "common/sectdef.h"
#include "data/getit.h"
#include "data/getlvl.h"
#include "data/levels.h"
#include "data/lists.h"
#include "plot/regrid/bilin.h"
#include "sounding/point.h"
#include "sounding/pointwindow.h"
#include "thermo/qdxfunctions.h"
#include "thermo/soundingroutines.h"

namespace zv {

void SoundingColumn::clear() {
  n = 0;
  for (Levels* a : {&pres, &hght, &temp, &dwpt, &drct, &sped, &vtmp, &dwp2}) a->fill(SND_MISSING);
  for (Name4& c : code) c.blank();
}

void order_by_whole_pressure(SoundingColumn& col) {
  // A pressure is a whole number of hPa between 1 and 2000 or it is missing.
  auto whole = [](float p) { return p >= 1.0f && p < 2000.0f ? static_cast<int>(p) : 0; };
  std::vector<int> from;
  int first = -1;
  for (int k = 0; k < col.n && first < 0; ++k)
    if (whole(col.pres[k]) > 0) first = k;
  if (first >= 0) {
    from.push_back(first);
    // From the first level's whole pressure down: a level in the same whole
    // hPa follows when it lies above the first (a pressure level just above
    // the surface row).
    for (int p = whole(col.pres[first]); p >= 1; --p)
      for (int k = first + 1; k < col.n; ++k)
        if (whole(col.pres[k]) == p && col.pres[k] < col.pres[first]) {
          from.push_back(k);
          break;
        }
  }
  SoundingColumn out;
  for (std::size_t m = 0; m < from.size(); ++m) {
    const int k = from[m];
    out.pres[m] = col.pres[k];
    out.hght[m] = col.hght[k];
    out.temp[m] = col.temp[k];
    out.dwpt[m] = col.dwpt[k];
    out.drct[m] = col.drct[k];
    out.sped[m] = col.sped[k];
    out.vtmp[m] = col.vtmp[k];
    out.dwp2[m] = col.dwp2[k];
    out.code[m] = col.code[k];
  }
  out.n = static_cast<int>(from.size());
  col = out;
}

bool read_level_codes(const PointVariant& v, std::vector<Name4>& kept, std::string& message, bool* surface) {
  std::vector<Name4> recs;
  if (!read_list_file("CURRLEV.DSP", recs, 1000)) {
    point_message(message, " ****ERROR OPENING CURRLEV.DSP", false);
    return false;
  }
  if (recs.size() < 6) {
    point_message(message, "NOT ENOUGH LEVELS TO PLOT DISPLAY", true);
    return false;
  }
  std::vector<Name4> ordered;
  std::vector<int> values;
  int nout = 0, second = 0;
  ORDERLEVELNONBL(recs, static_cast<int>(recs.size()), ordered, values, nout, second);
  kept.clear();
  if (surface) *surface = std::any_of(recs.begin(), recs.end(), [](const Name4& c) { return c.view() == " SFC"; });
  for (int k = 0; k < nout && k < 1000; ++k) {
    long long p = 0;
    if (!ffmt::read_int(ordered[k].view(), p) || p < v.min_level_code) break;
    kept.push_back(ordered[k]);
  }
  const std::size_t limit = static_cast<std::size_t>(std::min(v.max_levels, COLUMN_LEVELS));
  if (kept.size() > limit) {
    logline(std::string(v.routine) + ": " + std::to_string(kept.size()) + " PRESSURE LEVELS, THE FIRST " +
            std::to_string(limit) + " USED");
    kept.resize(limit);
  }
  for (std::size_t k = 0; k < kept.size(); ++k) LVLTIM.LVL[k] = kept[k];
  SECTDEF.ICRSST = static_cast<int>(kept.size());
  return true;
}

PointFetcher::PointFetcher(float px, float py) : nx(GRIDHDR.NX), ny(GRIDHDR.NY), x(px), y(py) {
  work.assign(static_cast<std::size_t>(std::max(nx, 1)) * std::max(ny, 1) * 40, RMISSD);
}

int PointFetcher::fetch(const char* name) {
  Chars<10> n(name);
  int wx = nx, wy = ny, st = 0;
  GRDGET(n, work.data(), wx, wy, st);
  return st;
}

float PointFetcher::at_point() const {
  float r = RMISSD;
  BILIN(work.data(), nx, ny, x, y, r);
  return r;
}

namespace {

bool present(float v) { return v != SND_MISSING; }

}  // namespace

bool model_column(const PointVariant& v, SoundingColumn& col, std::string& message, int& status) {
  col.clear();
  std::vector<Name4> kept;
  bool surface_listed = false;
  if (!read_level_codes(v, kept, message, &surface_listed)) return false;
  {
    // The point window puts back the level its per-level fetches set.
    PointWindow win;
    const int w = win.form(v, SoundingPoint.PTLAT, SoundingPoint.PTLON);
    if (w != 0) {
      point_off_grid(message, status);
      return false;
    }
    PointFetcher f(win.x(), win.y());
    if (v.surface_height) {
      std::vector<float> sfc(f.points());
      int nx = 0, ny = 0;
      getit_window(nx, ny);
      sfc.resize(static_cast<std::size_t>(std::max(nx, 1)) * std::max(ny, 1));
      int st = 0;
      GETIT(Chars<8>("HGHT"), sfc.data(), Name4(" SFC"), GRIDHDR.FHR, st);
      if (st == 0) {
        SFCHFLG = 1;
      } else {
        SFCHFLG = 0;
        ESTFLG = 1;
      }
    }
    // The surface row first where the file holds the surface's pressure and
    // temperature.
    if (surface_listed) {
      GRIDHDR.LEVEL = Name4(" SFC");
      if (f.fetch("PRES") == 0 && f.fetch("TEMP") == 0) {
        kept.insert(kept.begin(), Name4(" SFC"));
        if (kept.size() > static_cast<std::size_t>(COLUMN_LEVELS)) kept.pop_back();
        for (std::size_t k = 0; k < kept.size(); ++k) LVLTIM.LVL[k] = kept[k];
        SECTDEF.ICRSST = static_cast<int>(kept.size());
      }
    }
    const int n = static_cast<int>(kept.size());
    int with_data = 0;  // levels with a pressure and a temperature at the point
    for (int k = 0; k < n; ++k) {
      const Name4 c = kept[k];
      col.code[k] = c;
      if (v.fetch_rules) g_exec_hooks.wtqdxln(1, "COLLECTING DATA FOR PRESSURE LEVEL " + c.str());
      GRIDHDR.LEVEL = c;
      // Pressure: the level's own, for every point display.  The derived
      // "PRES" field carries the offsets that keep the ends of a section's
      // level list apart (1000.02, 99.99 hPa); through it one point gave
      // another column to each command, and no standard level matched.
      // The surface row's is the surface pressure field.
      const bool sfc = c.view() == " SFC";
      if (sfc) {
        if (f.fetch("PRES") == 0) {
          const float p = f.at_point();
          if (p > 0.0f && p < MISS_T25) col.pres[k] = p;
        }
      } else {
        long long p = 0;
        if (ffmt::read_int(c.view(), p) && p > 0) col.pres[k] = static_cast<float>(p);
      }
      // Height.
      if (f.fetch("HGHT") == 0) {
        if (v.fetch_rules)
          for (std::size_t q = 0; q < f.points(); ++q)
            if (std::fabs(f.work[q]) > 20000.0f) f.work[q] = 0.0f;
        const float z = f.at_point();
        if (z < MISS_T25) col.hght[k] = z;
      } else if (v.fetch_rules) {
        col.hght[k] = 0.0f;
      }
      // Temperature and dew point, degrees Celsius.
      bool known = false;  // the field has a value at the point (in range or not)
      auto celsius = [&](const char* name, float& out, bool& ok) {
        ok = f.fetch(name) == 0;
        known = false;
        if (ok) {
          const float t = f.at_point();
          known = t < MISS_T25;
          if (std::fabs(t) < 150.0f) out = t;
        }
      };
      bool ok = false;
      celsius("TEMP", col.temp[k], ok);
      if (known && present(col.pres[k])) ++with_data;
      if (!ok && v.fetch_rules) {
        logline("GETPARCEL: ******ERROR GETTING TEMP " + c.str());
        logline("GETPARCEL: TEMP MISS NX,NY = " + free_item(f.nx) + free_item(f.ny));
      }
      celsius("DWPT", col.dwpt[k], ok);
      if (!ok && v.fetch_rules) logline("SKEWT: ******ERROR GETTING DWPT " + free_item(0));
      // Wind.
      float u = RMISSD, vv = RMISSD;
      const bool uok = f.fetch("UGRD") == 0;
      if (uok) u = f.at_point();
      else if (v.fetch_rules) logline("GETPARCEL: ******ERROR GETTING UGRD " + free_item(0));
      const bool vok = f.fetch("VGRD") == 0;
      if (vok) vv = f.at_point();
      else if (v.fetch_rules) logline("GETPARCEL: ******ERROR GETTING VGRD " + free_item(0));
      float ue = u, ve = vv;
      wind_to_earth(SoundingPoint.PTLON, ue, ve);
      float dir = 0.0f, spd = 0.0f;
      DDFF(ue, ve, dir, spd);
      if (std::fabs(u) < 100.0f && std::fabs(vv) < 100.0f && (v.fetch_rules || vok)) {
        col.sped[k] = std::sqrt(u * u + vv * vv) * KNOTS_PER_MS;
      }
      if (std::isfinite(dir)) col.drct[k] = dir;
      // Virtual temperature: without a dew point the temperature itself.
      if (present(col.temp[k]) && present(col.pres[k]))
        col.vtmp[k] = present(col.dwpt[k]) ? TMKC(TVRK(col.temp[k], col.dwpt[k], col.pres[k])) : col.temp[k];
      col.dwp2[k] = col.dwpt[k];
      // A surface row without its temperature is no surface: the ordering
      // below passes over a level without pressure.
      if (sfc && !present(col.temp[k])) col.pres[k] = SND_MISSING;
    }
    col.n = n;
    // A point where the data hold a temperature at fewer than two levels
    // (inside a hole of the data) has no sounding: the diagram would be
    // empty and its indices made of nothing.  (A temperature the range rule
    // leaves out is known all the same: its level is drawn missing.)
    if (with_data < 2) {
      char where[64];
      const float la = SoundingPoint.PTLAT, lo = SoundingPoint.PTLON;  // longitude west positive
      std::snprintf(where, sizeof where, "LAT%.2f%c LON%.2f%c", static_cast<double>(std::fabs(la)), la < 0 ? 'S' : 'N',
                    static_cast<double>(std::fabs(lo)), lo > 0 ? 'W' : 'E');
      const std::string why = "NOT ENOUGH LEVELS TO PLOT DISPLAY - NO DATA AT " + std::string(where) + " (" +
                              std::to_string(with_data) + " LEVEL" + (with_data == 1 ? "" : "S") +
                              " WITH A TEMPERATURE)";
      point_message(message, "NOT ENOUGH LEVELS TO PLOT DISPLAY", false, why);
      fail_command(why);
      return false;
    }
    order_by_whole_pressure(col);
    SECTDEF.ICRSST = col.n;
    for (int k = 0; k < col.n; ++k)
      logline(col.code[k].str() + ffmt::F(col.pres[k], 11, 2) + ffmt::F(col.hght[k], 11, 2) +
              ffmt::F(col.temp[k], 11, 2) + ffmt::F(col.dwpt[k], 11, 2) + ffmt::F(col.drct[k], 11, 2) +
              ffmt::F(col.sped[k], 11, 2));
  }
  return true;
}

bool point_sounding(const PointVariant& v, std::string_view cmdarg, SoundingColumn& col,
                    std::string& message, int& status, PointSource& source) {
  col.clear();
  if (!point_front_end(v, cmdarg, message, status, source)) return false;
  if (source != PointSource::Model) return true;
  return model_column(v, col, message, status);
}

}  // namespace zv
