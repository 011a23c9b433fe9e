// The observed sounding: reader of the upper-air section of an observation
// file, the merge of its parts and the kind-3 surface replacement.
#include "sounding/observed.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "common/datafile.h"
#include "common/ffmt.h"
#include "common/filinf.h"
#include "common/missing.h"
#include "common/paths.h"
#include "common/runlog.h"
#include "common/runsta.h"
#include "common/text.h"
#include "data/obsfile.h"
#include "data/stations.h"
#include "plot/plot.h"
#include "sounding/planview.h"
#include "sounding/point.h"
#include "thermo/soundingparms.h"
#include "thermo/qdxfunctions.h"

namespace zv {

namespace {

constexpr float kMiss = SND_MISSING;

bool present(float v) { return v != kMiss; }

// Columns first..first+width-1 (1-based) of a line; blanks past its end.
std::string_view field(const std::string& s, std::size_t first, std::size_t width) {
  if (s.size() < first) return {};
  return std::string_view(s).substr(first - 1, width);
}

// A numeric field as a fixed-column read takes it: blank is 0.
float number(const std::string& s, std::size_t first, std::size_t width) {
  const std::string t(trim(field(s, first, width)));
  if (t.empty()) return 0.0f;
  char* end = nullptr;
  const double v = std::strtod(t.c_str(), &end);
  if (end == t.c_str() || !std::isfinite(v)) return 0.0f;
  return static_cast<float>(v);
}

bool holds(const std::string& s, std::size_t first, std::size_t width, std::string_view what) {
  return field(s, first, width).find(what) != std::string_view::npos;
}

struct Reader {
  std::istream& in;
  bool next(std::string& s) {
    if (!std::getline(in, s)) return false;
    if (!s.empty() && s.back() == '\r') s.pop_back();
    return true;
  }
};

// One level line (1X,F3.0,3X,6F9.2): code and values 1 to 6.
struct LevelLine {
  int code = 0;
  float v[7] = {};  // v[1]..v[6]
};
LevelLine level_of(const std::string& s) {
  LevelLine l;
  l.code = static_cast<int>(number(s, 2, 3));
  for (int k = 1; k <= 6; ++k) l.v[k] = number(s, 8 + static_cast<std::size_t>(k - 1) * 9, 9);
  return l;
}

// One entry of a part table.
struct Entry {
  float p = kMiss, z = kMiss, t = kMiss, td = kMiss, dir = kMiss, spd = kMiss;
};

// Reads the count line and that many level lines; false at the end of the
// file.  Levels past the table's size are read and left out.
bool read_part(Reader& r, std::vector<LevelLine>& out, std::string_view name) {
  std::string s;
  if (!r.next(s)) return false;
  long count = static_cast<long>(number(s, 2, 11));
  if (count < 0) count = 0;
  bool logged = false;
  for (long k = 0; k < count; ++k) {
    if (!r.next(s)) return false;
    if (static_cast<int>(out.size()) >= OBS_PART_LEVELS) {
      if (!logged) logline("SKEWT: " + std::string(name) + " HAS MORE THAN 200 LEVELS, THE REST IGNORED");
      logged = true;
      continue;
    }
    out.push_back(level_of(s));
  }
  return true;
}

// A significant level at pressure p and height z: code 4 carries a
// temperature and dew point, any other code a wind.
Entry level_entry(const LevelLine& l, float p, float z) {
  Entry e;
  e.p = p;
  e.z = z;
  if (l.code == 4) {
    e.t = l.v[3];
    e.td = l.v[4];
  } else {
    e.dir = l.v[5];
    e.spd = l.v[6];
  }
  return e;
}

float knots(float ms) { return present(ms) ? ms * KNOTS_PER_MS : kMiss; }

// Inserts e after the first level i whose pressure is above e's while the
// next one is below it (past the end counts as missing, so a level above
// the top is appended).  A level not below the first, or at a pressure the
// column already holds, is not inserted.
void insert_level(SoundingColumn& col, const Entry& e) {
  if (col.n <= 0 || !present(e.p) || !(e.p < col.pres[0])) return;
  if (col.n >= COLUMN_LEVELS) {
    logline("SKEWT: MERGED SOUNDING FULL, LEVEL AT " + ffmt::F(e.p, 9, 2) + " IGNORED");
    return;
  }
  for (int i = 0; i < col.n; ++i) {
    const float above = i + 1 < col.n ? col.pres[static_cast<std::size_t>(i + 1)] : kMiss;
    if (col.pres[static_cast<std::size_t>(i)] > e.p && above < e.p) {
      for (int k = col.n; k > i + 1; --k) {
        const auto d = static_cast<std::size_t>(k), s = static_cast<std::size_t>(k - 1);
        col.pres[d] = col.pres[s];
        col.hght[d] = col.hght[s];
        col.temp[d] = col.temp[s];
        col.dwpt[d] = col.dwpt[s];
        col.drct[d] = col.drct[s];
        col.sped[d] = col.sped[s];
      }
      const auto j = static_cast<std::size_t>(i + 1);
      col.pres[j] = e.p;
      col.hght[j] = e.z;
      col.temp[j] = e.t;
      col.dwpt[j] = e.td;
      col.drct[j] = e.dir;
      col.sped[j] = knots(e.spd);
      ++col.n;
      return;
    }
  }
}

void virtual_level(SoundingColumn& col, std::size_t k) {
  col.vtmp[k] = present(col.temp[k]) && present(col.dwpt[k]) && present(col.pres[k])
                    ? TMKC(TVRK(col.temp[k], col.dwpt[k], col.pres[k]))
                    : col.temp[k];
  col.dwp2[k] = col.dwpt[k];
}

// Kind 3: the station's surface report in place of the lowest level.
// Values the report lacks keep the upper-air report's.
bool surface_replacement(Reader& r, SoundingColumn& col, std::string_view id) {
  if (col.n <= 0) return false;
  std::string a, b;
  while (r.next(a)) {
    const std::string rid = pad(field(a, 2, 4), 4);
    if (rid == "****" && trim(field(a, 7, 5)) == "99999") return false;
    if (!r.next(b)) return false;
    if (rid != id) continue;
    const float z = number(a, 12 + 2 * 9, 9), t = number(a, 12 + 3 * 9, 9);
    const float dir = number(b, 3 + 1 * 9, 9), spd = number(b, 3 + 2 * 9, 9), p = number(b, 3 + 3 * 9, 9);
    if (present(p) && p > 0.0f && (col.n < 2 || p > col.pres[1])) col.pres[0] = p;
    if (present(z)) col.hght[0] = z;
    if (present(t)) col.temp[0] = t;
    if (present(dir)) col.drct[0] = dir;
    if (present(spd)) col.sped[0] = knots(spd);
    virtual_level(col, 0);
    return true;
  }
  return false;
}

}  // namespace

void fill_gaps_lnp(const float* p, float* x, int n) {
  int below = -1;
  for (int k = 0; k < n; ++k) {
    if (!present(x[k])) continue;
    if (below >= 0 && k > below + 1 && p[below] > 0.0f && p[k] > 0.0f && p[below] != p[k]) {
      const float lb = std::log(p[below]), lk = std::log(p[k]);
      for (int m = below + 1; m < k; ++m) {
        if (!(p[m] > 0.0f)) continue;
        x[m] = x[k] + (x[below] - x[k]) * (std::log(p[m]) - lk) / (lb - lk);
      }
    }
    below = k;
  }
}

ObservedReport read_observed(std::istream& in, int obsflg, SoundingColumn& col) {
  SoundingPointBlock& pt = SoundingPoint;
  ObservedReport rep;
  col.clear();
  Reader r{in};
  std::string s;
  // The surface section ends at the "****" line.
  bool end_mark = false, any_line = false;
  while (r.next(s)) {
    any_line = true;
    if (holds(s, 2, 4, "****")) {
      end_mark = true;
      break;
    }
  }
  if (!end_mark) {
    // An empty file: an empty column, the diagram drawn without a sounding.
    rep.found = !any_line;
    return rep;
  }

  std::vector<LevelLine> ttaa, ttbb, ppbb;
  bool matched = false;
  while (!matched) {
    // Station search.
    bool found = false;
    while (r.next(s))
      if (holds(s, 2, 10, "FOUND")) {
        found = true;
        break;
      }
    if (!found) return rep;
    std::string station, position;
    if (!r.next(s) || !r.next(station) || !r.next(position)) return rep;
    std::string id = pad(field(station, 2, 4), 4);
    if (id[0] == ' ') id[0] = 'K';
    const std::string num = pad(field(station, 7, 5), 5);
    const float lat = number(position, 3, 10), lon = number(position, 13, 10);
    switch (pt.LOCMODE) {
      case 1: matched = lat == pt.PTLAT && lon == pt.PTLON; break;
      case 2: matched = id == pt.STNID4.view(); break;
      case 3: matched = num == pt.STNNUM.view().substr(0, 5); break;
      default: break;
    }
    if (!matched) continue;
    if (pt.LOCMODE == 2) pt.STNNUM = num;
    if (pt.LOCMODE != 2) pt.STNID4 = id;
    pt.PTLAT = lat;
    pt.PTLON = lon;
    rep.found = true;
    // The parts: a leading TTAA, then TTBB and PPBB when they follow.
    if (!r.next(s)) break;
    if (!holds(s, 2, 10, "TTAA")) {
      matched = false;
      rep.found = false;
      continue;
    }
    if (!read_part(r, ttaa, "TTAA")) break;
    if (!r.next(s)) break;
    if (holds(s, 2, 10, "TTBB")) {
      if (!read_part(r, ttbb, "TTBB")) break;
      if (!r.next(s)) break;
    }
    if (holds(s, 2, 10, "PPBB")) read_part(r, ppbb, "PPBB");
  }
  if (!rep.found) return rep;

  // TTAA: the surface, then the mandatory levels above the ground.
  Entry sfc;
  bool have_sfc = false;
  std::vector<Entry> mand;
  for (const LevelLine& l : ttaa) {
    const Entry e{l.v[1], l.v[2], l.v[3], l.v[4], l.v[5], l.v[6]};
    if (l.code == 64 && !have_sfc) {
      sfc = e;
      have_sfc = true;
    } else if (l.code == 16) {
      rep.trop = l.v[1];
    } else if (l.code == 32) {
      mand.push_back(e);
    }
  }
  if (have_sfc) {
    col.pres[0] = sfc.p;
    col.hght[0] = sfc.z;
    col.temp[0] = sfc.t;
    col.dwpt[0] = sfc.td;
    col.drct[0] = sfc.dir;
    col.sped[0] = knots(sfc.spd);
    col.n = 1;
    for (const Entry& e : mand)
      if (present(e.p) && e.p < sfc.p && e.p < col.pres[static_cast<std::size_t>(col.n - 1)] &&
          col.n < COLUMN_LEVELS) {
        const auto k = static_cast<std::size_t>(col.n++);
        col.pres[k] = e.p;
        col.hght[k] = e.z;
        col.temp[k] = e.t;
        col.dwpt[k] = e.td;
        col.drct[k] = e.dir;
        col.sped[k] = knots(e.spd);
      }
  }
  // The surface line carries no height: taken down from the first
  // mandatory level by the hypsometric equation, so that heights above the
  // ground (storm motions, helicity, freezing level) have their base.
  if (col.n >= 2 && !present(col.hght[0])) {
    const float z0 = surface_height(col.pres.data(), col.temp.data(), col.dwpt.data(), col.hght.data(), col.n);
    if (present(z0)) {
      col.hght[0] = z0;
      logline("SKEWT: SURFACE HEIGHT FROM THE LEVELS ABOVE" + ffmt::F(z0, 9, 2));
    }
  }
  // TTBB: significant temperature levels; other codes but the surface are
  // winds by pressure.  Their heights come from the reported temperatures
  // by the hypsometric equation, anchored on the surface and the mandatory
  // levels' reported heights: the standard atmosphere's heights run
  // hundreds of metres off on a high or a cold station (below the ground or
  // backwards), and the parcel and the freezing level work in height.
  for (const LevelLine& l : ttbb)
    if (l.code != 64) insert_level(col, level_entry(l, l.v[1], kMiss));
  hypsometric_heights(col.pres.data(), col.temp.data(), col.dwpt.data(), col.hght.data(), col.n);
  // Levels the hypsometric fill could not reach (no height below them)
  // fall back on the standard atmosphere.
  for (int k = 0; k < col.n; ++k) {
    const auto i = static_cast<std::size_t>(k);
    if (!present(col.hght[i])) col.hght[i] = PSATOZ(col.pres[i]);
  }
  // PPBB: levels by height, at the pressure the column gives that height
  // (ln p linear in height between the levels that bracket it).
  for (const LevelLine& l : ppbb)
    if ((l.code == 4 || l.code == 2) && present(l.v[2]))
      insert_level(col, level_entry(l, pressure_at_height(col.pres.data(), col.hght.data(), col.n, l.v[2]), l.v[2]));
  for (int k = 0; k < col.n; ++k) virtual_level(col, static_cast<std::size_t>(k));
  fill_gaps_lnp(col.pres.data(), col.vtmp.data(), col.n);
  fill_gaps_lnp(col.pres.data(), col.dwp2.data(), col.n);
  for (int k = 0; k < col.n; ++k) {
    const auto i = static_cast<std::size_t>(k);
    logline(ffmt::F(col.pres[i], 9, 2) + ffmt::F(col.hght[i], 9, 2) + ffmt::F(col.temp[i], 9, 2) +
            ffmt::F(col.dwpt[i], 9, 2) + ffmt::F(col.drct[i], 9, 2) + ffmt::F(col.sped[i], 9, 2));
  }
  if (obsflg == 3) {
    in.clear();
    in.seekg(0);
    rep.surface_update = surface_replacement(r, col, pt.STNID4.view());
  }
  return rep;
}

bool observed_column(SoundingColumn& col, ObservedReport& rep, std::string& message, int& status,
                     const ObservedLog& log) {
  SoundingPointBlock& pt = SoundingPoint;
  const std::string path = observation_file_path();
  if (!log.looking.empty()) logline(std::string(log.looking) + pt.STNID4.str());
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    logline("SKEWT: OBSERVATION FILE NOT FOUND " + path);
    point_no_station(message, status);
    note_failure_reason("OBSERVATION FILE NOT FOUND: " + path);
    return false;
  }
  const int mode_before = pt.LOCMODE;
  rep = read_observed(in, OBSFLG, col);
  if (!rep.found) {
    // The station is in the table; the file holds no upper-air report of it.
    point_no_upper_air(message, status, false);
    return false;
  }
  if (rep.surface_update && !log.surface_update.empty()) logline(log.surface_update);
  // The station's name and numbers.
  Chars<4> id = pt.STNID4;
  Chars<6> number = pt.STNNUM;
  if (number[5] == ' ') number[5] = '0';
  Chars<2> state, country;
  float lat = pt.PTLAT, lon = -pt.PTLON;
  int st = 999;
  STNIDINFO(mode_before == 1 ? 1 : 2, id, pt.LKPID, number, pt.LKPNUM, pt.STNNAM, state, country, lat, lon, st);
  if (st == 0) {
    if (pt.LKPID[3] == '.') pt.LKPID[3] = ' ';
    // A station the table lists without a number keeps none (a Bufkit
    // file names it 999999), not a number made of its blanks and "0".
    pt.STNNUM = pt.LKPNUM.view().substr(0, 5);
    if (!trim(pt.LKPNUM.view().substr(0, 5)).empty()) pt.STNNUM[5] = '0';
    pt.STNID4 = pt.LKPID;
    pt.LRAOB = true;
  } else {
    pt.LKPID = "N/A ";
    pt.LKPNUM = "N/A   ";
    pt.STNNAM = "STATION NOT FOUND";
  }
  return true;
}

bool point_display_sounding(const PointVariant& v, std::string_view cmdarg, const ObservedLog& log,
                            DisplaySounding& out, std::string& message, int& status) {
  status = 0;
  point_plan_view(status);
  HINIT();
  status = 0;
  out.source = PointSource::None;
  out.rep = {};
  bool ok = point_sounding(v, cmdarg, out.col, message, status, out.source);
  if (ok && out.source == PointSource::Observed) ok = observed_column(out.col, out.rep, message, status, log);
  if (!ok && status == 0) status = POINT_NO_STATION;
  return ok;
}

}  // namespace zv
