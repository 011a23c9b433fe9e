// The BUFK command.
#include "sounding/bufkit.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "common/cfgset.h"
#include "common/cmdstate.h"
#include "common/datafile.h"
#include "common/datetext.h"
#include "common/ffmt.h"
#include "common/filinf.h"
#include "common/gridhdr.h"
#include "common/gridnavvalue.h"
#include "common/hooks_exec.h"
#include "common/lvltim.h"
#include "common/missing.h"
#include "common/paths.h"
#include "common/projection.h"
#include "common/runlog.h"
#include "common/runsta.h"
#include "common/screen_text.h"
#include "common/scrprm.h"
#include "common/sectdef.h"
#include "common/text.h"
#include "common/vfill.h"
#include "data/dircache.h"
#include "data/grdopn.h"
#include "data/lists.h"
#include "data/selection.h"
#include "kit/kit.h"
#include "sounding/column.h"
#include "sounding/planview.h"
#include "sounding/point.h"
#include "sounding/pointwindow.h"
#include "sounding/skewt.h"
#include "sounding/variant.h"
#include "thermo/humidity.h"
#include "thermo/qdxfunctions.h"
#include "thermo/soundingparms.h"
#include "thermo/soundingroutines.h"

namespace zv {

namespace {

constexpr float kMiss = SND_MISSING;

bool gap(float v) { return !std::isfinite(v) || v >= MISS_T25; }
bool absent(float v) { return v == kMiss || gap(v); }
// A value at the point as the file keeps it: not a number is missing.
float number_or_missing(float v) { return std::isfinite(v) ? v : kMiss; }

// A message of the command: the text into the message buffer, the run log
// and text line 2, and a pause when asked for.
void say(std::string& message, std::string_view text, bool pause) { point_message(message, text, pause); }

// Free-format text of several character items: one leading blank, the
// items run together.
std::string free_text(std::initializer_list<std::string_view> items) {
  std::string s = " ";
  for (std::string_view i : items) s += i;
  return s;
}

// The state the command changes and puts back on every way out: the
// selection its per-hour and per-level fetches set, and the progress
// messages it turns off.
class SavedSelection {
 public:
  SavedSelection() = default;
  ~SavedSelection() { IPRGMSG = 1; }
  SavedSelection(const SavedSelection&) = delete;
  SavedSelection& operator=(const SavedSelection&) = delete;

 private:
  SelectionGuard selection_{SelectionGuard::Selection};
};

// The typed text after a word up to its first letter, and that letter.
void typed_number(const std::string& line, std::string_view word, std::string& text, char& letter) {
  text.clear();
  letter = ' ';
  const std::size_t at = line.find(word);
  if (at == std::string::npos) return;
  for (std::size_t c = at + word.size(); c < line.size(); ++c) {
    const char ch = line[c];
    if (std::isalpha(static_cast<unsigned char>(ch))) {
      letter = ch;
      break;
    }
    if (ch == ' ' && !text.empty()) break;
    if (ch != ' ') text += ch;
  }
}

// The written identifier: right-justified in four characters, a leading
// blank becoming "K" ("DEN" -> "KDEN", "N/A" -> "KN/A").
std::string written_stid(std::string_view id) {
  std::string s = rjust(trim(id), 4);
  if (s.size() > 4) s = s.substr(0, 4);
  if (s[0] == ' ') s[0] = 'K';
  return s;
}

// A station number of five characters gets "0" appended.  A station the
// table lists without a number is written as a point with no station
// ("999999"): readers of the file take this column as an integer.
std::string written_stnm(std::string_view nm) {
  std::string s(trim(nm));
  if (s.empty()) return "999999";
  if (s.size() == 5) s += '0';
  return s;
}

// The request's location after the front end.
struct Location {
  enum Kind { LatLon, Station, Grid } kind = LatLon;
  std::string stid = "N/A ";
  std::string stnm = "999999";
  float lat = 0.0f, lon = 0.0f;  // north +, west +
};

// A file under a temporary name in the target's folder, renamed over the
// target by commit(); removed when it goes out of scope uncommitted.
class StagedFile {
 public:
  explicit StagedFile(std::string target)
      : target_(std::move(target)), temp_(target_ + "." + std::to_string(::getpid()) + ".tmp") {}
  ~StagedFile() {
    if (!committed_) std::remove(temp_.c_str());
  }
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;

  // Creates the temporary file; false with the reason when it cannot.
  bool open(std::string& why) {
    out_.open(temp_, std::ios::binary | std::ios::trunc);
    if (!out_) {
      why = std::strerror(errno);
      return false;
    }
    return true;
  }
  // Writes text, closes and renames; false with the reason when any step fails.
  bool commit(const std::string& text, std::string& why) {
    out_.write(text.data(), static_cast<std::streamsize>(text.size()));
    out_.flush();
    if (!out_) {
      why = "write failed";
      return false;
    }
    out_.close();
    if (out_.fail()) {
      why = "close failed";
      return false;
    }
    // On the disk before the rename: a power cut leaves the old file or the
    // new one, never an empty one.
    const int fd = ::open(temp_.c_str(), O_RDONLY);
    if (fd < 0 || ::fsync(fd) != 0) {
      why = std::strerror(errno);
      if (fd >= 0) ::close(fd);
      return false;
    }
    ::close(fd);
    if (std::rename(temp_.c_str(), target_.c_str()) != 0) {
      why = std::strerror(errno);
      return false;
    }
    committed_ = true;
    return true;
  }

 private:
  std::string target_, temp_;
  std::ofstream out_;
  bool committed_ = false;
};

// One field fetched in turn at the levels given; the first that works.
struct Attempt {
  const char* name;
  const char* level;
};

struct SurfaceSource {
  BufkitSurface column;
  std::vector<Attempt> chain;
  enum Rule { Plain, Times10, Kelvin } rule = Plain;
};

const std::vector<SurfaceSource>& surface_sources() {
  static const std::vector<SurfaceSource> s = {
      {SF_PMSL, {{"PMSL", " SFC"}}},
      {SF_PRES, {{"PRES", " SFC"}}},
      {SF_SKTC, {{"TSOL", " SFC"}, {"TEMP", "  2M"}, {"TEMP", " 10M"}, {"TEMP", "B015"}}},
      {SF_STC1, {{"TEMP", "  5U"}}, SurfaceSource::Kelvin},
      {SF_SNFL, {{"SNDP", " SFC"}}, SurfaceSource::Times10},
      {SF_WTNS, {{"MSOL", " SFC"}}},
      {SF_P03M, {{"TPCP3", " SFC"}, {"TPCP6", " SFC"}}},
      {SF_C03M, {{"CPCP3", " SFC"}, {"CPCP6", " SFC"}}},
      {SF_STC2, {{"TEMP", " 25U"}}, SurfaceSource::Kelvin},
      {SF_LCLD, {{"LCLD", " SFC"}}},
      {SF_MCLD, {{"MCLD", " SFC"}}},
      {SF_HCLD, {{"HCLD", " SFC"}}},
      {SF_SNRA, {{"SNOL", " SFC"}}},
      {SF_UWND, {{"UGRD", " SFC"}, {"UGRD", "  2M"}, {"UGRD", " 10M"}, {"UGRD", "B015"}}},
      {SF_VWND, {{"VGRD", " SFC"}, {"VGRD", "  2M"}, {"VGRD", " 10M"}, {"VGRD", "B015"}}},
      {SF_R01M, {{"SNOM", " SFC"}}, SurfaceSource::Times10},
      {SF_BFGR, {{"BFGR", " SFC"}}},
      {SF_T2MS, {{"TEMP", " SFC"}, {"TEMP", "  2M"}, {"TEMP", " 10M"}, {"TEMP", "B015"}}},
      {SF_Q2MS, {{"SPFH", " SFC"}, {"SPFH", "  2M"}, {"SPFH", " 10M"}, {"SPFH", "B015"}}},
      {SF_WXTS, {{"CSNO6", " SFC"}}},
      {SF_WXTP, {{"CPEL6", " SFC"}}},
      {SF_WXTZ, {{"CZRN6", " SFC"}}},
      {SF_WXTR, {{"CRAN", " SFC"}}},
      {SF_USTM, {{"USTM", "M030"}}},
      {SF_VSTM, {{"VSTM", "M030"}}},
      {SF_HLCY, {{"HLCY", "M015"}}},
      {SF_SLLH, {{"SLLH", " SFC"}}},
      {SF_VSBK, {{"VSBK", " SFC"}}},
      {SF_TD2M, {{"DWPT", " SFC"}, {"DWPT", "  2M"}, {"DWPT", " 10M"}, {"DWPT", "B015"}}},
  };
  return s;
}

// The profiles of one hour, n levels each, bottom first.
struct Profiles {
  int n = 0;
  std::vector<float> pres, hght, temp, vtmp, dwpt, dwp2, drct, sped, omeg, thte, wetb;
  explicit Profiles(int levels) : n(levels) {
    for (std::vector<float>* p : all()) p->assign(static_cast<std::size_t>(levels), kMiss);
    pres.assign(static_cast<std::size_t>(levels), kMiss);
  }
  // The profiles the fill works on, in its order.
  std::array<std::vector<float>*, 10> all() {
    return {&hght, &temp, &vtmp, &dwpt, &dwp2, &drct, &sped, &omeg, &thte, &wetb};
  }
};

// What the analysis of one hour gives its surface row.
struct RunState {
  float storm_u = 0.0f, storm_v = 0.0f;  // storm motion of the hour analysed
  float hlcy = kMiss;                    // its helicity
  float lclp = kMiss;                    // its condensation pressure
};

enum class HourResult { Written, Skipped, End };

// A value fetched at the point: 9.9E31 for a missing grid point, the
// number otherwise; false when the fetch failed.
bool fetch_at(PointFetcher& f, const char* name, float& value) {
  if (f.fetch(name) != 0) return false;
  const float v = f.at_point();
  value = gap(v) ? RMISSD : v;
  return true;
}

// The level's temperature or dew point (Celsius) with the range rule, or
// at level 1 the surface value when the fetch fails.
float celsius_at(PointFetcher& f, const char* name, bool first, float surface, bool& from_surface) {
  from_surface = false;
  float v = RMISSD;
  if (fetch_at(f, name, v)) {
    if (!gap(v) && (v > 200.0f || v < -200.0f)) v = kMiss;
    return v;
  }
  if (first && surface != kMiss) {
    from_surface = true;
    return surface;
  }
  return RMISSD;
}

class BufkitRun {
 public:
  BufkitRun(const Location& loc, std::vector<Name4> levels, std::vector<std::int16_t> hours, std::string& message)
      : loc_(loc), levels_(std::move(levels)), hours_(std::move(hours)), message_(message) {}

  // One data file's part; false when the command ends.
  bool part(BufkitPart& out) {
    out.stid = written_stid(loc_.stid);
    out.stnm = written_stnm(loc_.stnm);
    out.rows.assign(hours_.size(), BufkitSurfaceRow{});
    for (std::size_t t = 0; t < hours_.size(); ++t) {
      out.rows[t].time = valid_time(hours_[t]);
      out.rows[t].v[SF_WSYM] = 999.0f;
    }
    for (std::size_t t = 0; t < hours_.size(); ++t) {
      const HourResult r = hour(t, out);
      if (r == HourResult::End) return false;
      if (r == HourResult::Written) ++written_;
    }
    return true;
  }
  int written() const { return written_; }

 private:
  const Location& loc_;
  std::vector<Name4> levels_;
  std::vector<Name4> codes_;  // the levels of the hour's profiles
  std::vector<std::int16_t> hours_;
  std::string& message_;
  RunState st_;
  int written_ = 0;

  static std::string valid_time(int fhr) {
    int yr = 0, mo = 0, da = 0, hr = 0;
    GTPLTTIM(fhr, yr, mo, da, hr);
    char b[24];
    std::snprintf(b, sizeof b, "%02d%02d%02d/%02d00", ((yr % 100) + 100) % 100, mo, da, hr);
    return b;
  }

  void skip(std::string_view why) {
    say(message_, free_text({"UNABLE TO PROCESS FORECAST HOUR WITH ", why}), true);
  }

  HourResult hour(std::size_t t, BufkitPart& out) {
    const std::int16_t fhr = hours_[t];
    message_.assign(POINT_MESSAGE_LEN, ' ');
    g_exec_hooks.wtqdxln(3, "");
    g_exec_hooks.wtqdxln(3, "PROCESSING BUFKIT DATA...PLEASE WAIT -     FORECAST HOUR " + ffmt::I(fhr, 4));
    LVLTIM.LVLCUR = GRIDHDR.LEVEL;
    GRIDHDR.FHR = fhr;
    IFHRCUR = fhr;
    for (const Name4& c : levels_) logline("BUFKIT: LVL = " + c.str());
    const int n = static_cast<int>(levels_.size());
    if (n < 5) {
      skip("LESS THAN 5 LEVELS");
      return HourResult::Skipped;
    }
    for (int k = 0; k < n; ++k) LVLTIM.LVL[k] = levels_[static_cast<std::size_t>(k)];
    LVLTIM.NLVL = n;
    SECTDEF.ICRSST = n;

    BufkitSurfaceRow& row = out.rows[t];
    Profiles pr(n);
    {
      PointWindow win;
      if (win.form(point_variant(PointCommand::Bufk), loc_.lat, loc_.lon) != 0) {
        int status = 0;
        point_off_grid(message_, status);
        return HourResult::End;
      }
      PointFetcher f(win.x(), win.y());
      if (!surface(f, row)) return HourResult::Skipped;
      profiles(f, row, pr);
    }
    above_surface(pr);
    const int n_kept = pr.n;
    // The window is back; the fill, the run log and the analysis.
    for (std::vector<float>* p : pr.all()) VFILL(p->data(), 1, n_kept);
    for (std::vector<float>* p : pr.all())
      if (gap((*p)[0])) (*p)[0] = kMiss;
    for (int k = 0; k < n_kept; ++k) {
      const auto i = static_cast<std::size_t>(k);
      logline(ffmt::F(pr.pres[i], 9, 2) + ffmt::F(pr.hght[i], 9, 2) + ffmt::F(pr.temp[i], 9, 2) +
              ffmt::F(pr.dwpt[i], 9, 2) + ffmt::F(pr.drct[i], 9, 2) + ffmt::F(pr.sped[i], 9, 2));
    }
    SECTDEF.ICRSST = 1;
    SECTDEF.ITIMST = 1;
    out.blocks.push_back(analyse(pr, fhr, out.rows[t].time));
    // Each hour's row holds that hour's storm motion, helicity and cloud
    // base (a field the file gives stands), not the last hour's.
    if (row.v[SF_USTM] == kMiss) row.v[SF_USTM] = st_.storm_u;
    if (row.v[SF_VSTM] == kMiss) row.v[SF_VSTM] = st_.storm_v;
    if (row.v[SF_HLCY] == kMiss) row.v[SF_HLCY] = st_.hlcy;
    row.v[SF_CDBP] = st_.lclp;
    return HourResult::Written;
  }

  // The surface row at the point; false when the hour is skipped.
  bool surface(PointFetcher& f, BufkitSurfaceRow& row) {
    for (const SurfaceSource& src : surface_sources()) {
      float v = kMiss;
      bool got = false;
      for (const Attempt& a : src.chain) {
        GRIDHDR.LEVEL = a.level;
        float x = RMISSD;
        if (fetch_at(f, a.name, x)) {
          v = gap(x) ? kMiss : x;
          got = true;
          break;
        }
      }
      GRIDHDR.LEVEL = " SFC";
      if (got && v != kMiss) {
        if (src.rule == SurfaceSource::Times10) v *= 10.0f;
        if (src.rule == SurfaceSource::Kelvin) v = std::fabs(v) > 300.0f ? kMiss : TMCK(v);
      }
      row.v[src.column] = v;
      if (!got && src.column == SF_PMSL) {
        skip("MISSING MSL PRESSURE");
        return false;
      }
      if (!got && src.column == SF_PRES) {
        skip("MISSING SURFACE PRESSURE");
        return false;
      }
    }
    // The surface wind as the profiles have it: earth-relative.
    float& u = row.v[SF_UWND];
    float& v = row.v[SF_VWND];
    if (u != kMiss && v != kMiss) wind_to_earth(loc_.lon, u, v);
    return true;
  }

  // With the surface as the first level, the pressure levels at or below
  // the surface pressure leave the hour's profiles (and its level codes).
  void above_surface(Profiles& pr) {
    codes_ = levels_;
    if (pr.n < 1 || levels_[0].view() != " SFC") return;
    const float ps = pr.pres[0];
    const bool at_ground = !gap(ps) && ps > 0.0f && !absent(pr.temp[0]);
    std::vector<std::size_t> keep;
    if (at_ground) keep.push_back(0);
    for (int k = 1; k < pr.n; ++k) {
      const auto i = static_cast<std::size_t>(k);
      if (!at_ground || pr.pres[i] < ps) keep.push_back(i);
    }
    std::vector<std::vector<float>*> arrays{&pr.pres};
    for (std::vector<float>* a : pr.all()) arrays.push_back(a);
    for (std::vector<float>* a : arrays)
      for (std::size_t m = 0; m < keep.size(); ++m) (*a)[m] = (*a)[keep[m]];
    std::vector<Name4> codes;
    for (std::size_t i : keep) codes.push_back(levels_[i]);
    codes_ = codes;
    pr.n = static_cast<int>(keep.size());
  }

  void profiles(PointFetcher& f, const BufkitSurfaceRow& row, Profiles& pr) {
    for (int k = 0; k < pr.n; ++k) {
      const auto i = static_cast<std::size_t>(k);
      const Name4 code = levels_[i];
      GRIDHDR.LEVEL = code;
      long long pcode = 0;
      ffmt::read_int(code.view(), pcode);
      // The surface row has the hour's surface pressure.
      const bool sfc = code.view() == " SFC";
      const float p = sfc ? row.v[SF_PRES] : static_cast<float>(pcode);
      pr.pres[i] = p;
      // Height, with the 1000 and 500 hPa stand-ins.
      float z = RMISSD;
      bool zok = fetch_at(f, "HGHT", z);
      if (!zok && pcode == 1000) zok = fetch_at(f, "HGTA", z);
      if (!zok && pcode == 500) zok = fetch_at(f, "HGT5", z);
      if (!zok) z = RMISSD;
      if (!gap(z) && (z > 40000.0f || z < -500.0f)) z = kMiss;
      pr.hght[i] = z;
      // Temperature and dew point.
      bool t_sfc = false, td_sfc = false;
      const float t = celsius_at(f, "TEMP", k == 0, row.v[SF_T2MS], t_sfc);
      const float td = celsius_at(f, "DWPT", k == 0, row.v[SF_TD2M], td_sfc);
      pr.temp[i] = pr.vtmp[i] = t;
      pr.dwpt[i] = pr.dwp2[i] = td;
      // Wet bulb.  A missing temperature or dew point leaves the level
      // for the fill.
      float tw = RMISSD;
      if (!td_sfc && !absent(t) && !absent(td)) {
        float tdv = td;
        const float e = VAPRP(tdv);
        const float es = sat_vapour_pressure(TMCK(t));
        const float rh = std::min(100.0f * e / es, 100.0f);
        tw = TMKC(wet_bulb_k(p, t, rh));
        if (!std::isfinite(tw)) tw = RMISSD;
      }
      pr.wetb[i] = tw;
      // Vertical velocity as stored.
      float w = RMISSD;
      if (fetch_at(f, "OMGA", w)) w = number_or_missing(w);
      pr.omeg[i] = w;
      // Wind, earth-relative, knots.
      float u = RMISSD, v = RMISSD;
      if (!fetch_at(f, "UGRD", u)) u = RMISSD;
      if (!fetch_at(f, "VGRD", v)) v = RMISSD;
      if (u <= 500.0f && v <= 500.0f) {
        float ue = u, ve = v;
        wind_to_earth(loc_.lon, ue, ve);
        pr.sped[i] = number_or_missing(std::sqrt(u * u + v * v) * KNOTS_PER_MS);
        pr.drct[i] = number_or_missing(kDegPerRadF * std::atan2(ue, ve) + 180.0f);
      } else {
        pr.sped[i] = pr.drct[i] = kMiss;
      }
      // Virtual temperature.
      if (!absent(t) && !absent(td)) {
        pr.vtmp[i] = TMKC(TVRK(t, td, p));
      } else {
        pr.vtmp[i] = RMISSD;
        pr.dwp2[i] = RMISSD;
      }
      // Equivalent potential temperature through the condensation level.
      float te = RMISSD;
      if (!absent(t) && !absent(td)) {
        float plcl = 0.0f, tlcl = 0.0f, dz = 0.0f;
        DRYLIFT(p, t, td, t > 0.0f ? 1.0f : -1.0f, plcl, tlcl, dz);
        const float t100 = WETLIFT(plcl, tlcl, 100.0f);
        te = THTA(t100, 100.0f);
        if (!std::isfinite(te) || te > 600.0f) te = RMISSD;
      }
      pr.thte[i] = te;
    }
  }

  BufkitBlock analyse(const Profiles& pr, int fhr, const std::string& time) {
    // The analysis reads the column with -9999 for missing.
    SoundingColumn col;
    auto sv = [](float x) { return gap(x) ? kMiss : x; };
    const int n = std::min(pr.n, COLUMN_LEVELS);
    for (int k = 0; k < n; ++k) {
      const auto i = static_cast<std::size_t>(k);
      col.pres[i] = pr.pres[i];
      col.hght[i] = sv(pr.hght[i]);
      col.temp[i] = sv(pr.temp[i]);
      col.dwpt[i] = sv(pr.dwpt[i]);
      col.drct[i] = sv(pr.drct[i]);
      col.sped[i] = sv(pr.sped[i]);
      col.vtmp[i] = sv(pr.vtmp[i]);
      col.dwp2[i] = sv(pr.dwp2[i]);
      col.code[i] = codes_[i];
    }
    col.n = n;
    const AnalysisColumn a = fill_sounding_table(col, false);
    const SoundingAnalysis an = analyse_sounding(a, col);
    auto parm = [&](int pos) { return an.parms[static_cast<std::size_t>(pos)]; };

    BufkitBlock b;
    b.time = time;
    b.fhr = fhr;
    b.slat = loc_.lat;
    b.slon = -loc_.lon;
    b.selv = col.hght[0];
    b.index[BK_SHOW] = parm(SoundingParms::SHOW);
    b.index[BK_LIFT] = parm(SoundingParms::LIFT);
    b.index[BK_SWET] = parm(SoundingParms::SWEAT);
    b.index[BK_KINX] = parm(SoundingParms::KINDEX);
    b.index[BK_LCLP] = an.convect(17);
    const float pw = parm(SoundingParms::PWAT);
    b.index[BK_PWAT] = pw == kMiss ? kMiss : pw * 10.0f;  // centimetres to millimetres
    b.index[BK_TOTL] = parm(SoundingParms::TOTALS);
    // The markers of "no positive area" (CAPE -1) and "no inhibition to
    // measure" (CIN 1) are written as 0; an inhibition below a free level
    // whose positive area is under 1 J/kg is written as the other roads
    // show it.
    const float cape = an.convect(39), cin = an.convect(40);
    b.index[BK_CAPE] = cape == -1.0f ? 0.0f : cape;
    const float tl = an.convect(19);
    b.index[BK_LCLT] = tl == kMiss ? kMiss : tl + 273.15f;
    b.index[BK_CINS] = cin == 1.0f ? 0.0f : cin;
    b.index[BK_EQLV] = an.convect(35);
    b.index[BK_LFCT] = an.convect(29);
    b.index[BK_BRCH] = parm(SoundingParms::BRN);
    for (int k = 0; k < pr.n; ++k) {
      const auto i = static_cast<std::size_t>(k);
      BufkitLevel l;
      l.pres = pr.pres[i];
      l.tmpc = pr.temp[i];
      l.tmwc = pr.wetb[i];
      l.dwpc = pr.dwpt[i];
      l.thte = pr.thte[i];
      l.drct = pr.drct[i];
      l.sknt = pr.sped[i];
      l.omeg = pr.omeg[i];
      l.cfrl = 0.0f;
      l.hght = pr.hght[i];
      b.levels.push_back(l);
    }
    // What the surface table's row of this hour takes.
    const float d = parm(SoundingParms::RMDIR), s = parm(SoundingParms::RMSPD);
    if (d >= 0.0f && d <= 360.0f && s >= 0.0f && s <= 250.0f) {
      st_.storm_u = -s * std::sin(d * kRadPerDegSix);
      st_.storm_v = -s * std::cos(d * kRadPerDegSix);
    } else {
      st_.storm_u = st_.storm_v = kMiss;
    }
    st_.hlcy = parm(SoundingParms::SRH_RM);
    st_.lclp = b.index[BK_LCLP];
    return b;
  }
};

// The hour list of CURRTIM.DSP; false when the command ends (message given).
bool hour_list(std::vector<std::int16_t>& hours, std::string& message) {
  std::vector<Name4> recs;
  hours.clear();
  if (!read_list_file("CURRTIM.DSP", recs, 1000)) {
    message = ljust(" ****ERROR READING PARMETERS FROM CURRTIM.DSP", POINT_MESSAGE_LEN);
    logline(" ****ERROR READING PARMETERS FROM CURRTIM.DSP");
    return false;
  }
  for (const Name4& r : recs) {
    long long h = 0;
    if (!ffmt::read_int(r.view(), h) || h < -32768 || h > 32767) {
      message = ljust(" ****ERROR READING PARMETERS FROM CURRTIM.DSP", POINT_MESSAGE_LEN);
      logline(" ****ERROR READING PARMETERS FROM CURRTIM.DSP");
      return false;
    }
    hours.push_back(static_cast<std::int16_t>(h));
  }
  if (hours.size() <= 2) {
    say(message, "NOT ENOUGH TIMES TO CREATE BUFKIT FILE", true);
    return false;
  }
  for (std::int16_t h : hours) logline("BUFKIT: FHR = " + free_item(static_cast<int>(h)));
  return true;
}

// Removes the word "ENSMBL" from the line; true when it was there.
bool take_ensemble_word(std::string& line) {
  const std::size_t at = line.find("ENSMBL");
  if (at == std::string::npos) return false;
  line.replace(at, 6, 6, ' ');
  return true;
}

// The name's middle part, from the typed operands or the station.
std::string name_middle(const Location& loc, const std::string& line) {
  const SoundingPointBlock& pt = SoundingPoint;
  switch (loc.kind) {
    case Location::Station:
      return std::string(trim(pt.LOCMODE == 3 ? pt.STNNUM.view() : pt.STNID4.view()));
    case Location::Grid:
      return std::string(trim(pt.CXPT.view())) + "X " + std::string(trim(pt.CYPT.view())) + "Y";
    case Location::LatLon:
      break;
  }
  std::string lat, lon;
  char ns = ' ', ew = ' ';
  typed_number(line, "LAT", lat, ns);
  typed_number(line, "LON", lon, ew);
  return lat + ns + " " + lon + ew;
}

// What the command's end puts back for the text lines and dialogs: the
// text font and alignment the window's text lines use, and no dialog left
// current (a set-up dialog the command came from, the file listing).
void restore_window_text() {
  use_screen_text_cell();
  kit::set_text_align(0);
  if (kit::current_dialog() >= 0) {
    kit::dialog_hide();
    kit::dialog_unload();
  }
}

bool safe_name(std::string_view name) {
  return name.find('/') == std::string_view::npos && name.find('\\') == std::string_view::npos &&
         name.find("..") == std::string_view::npos;
}

void file_failure(std::string& message, std::string_view what, const std::string& path, const std::string& why) {
  message = ljust(ltrim(" ---- " + std::string(what) + " ----  "), POINT_MESSAGE_LEN);
  g_exec_hooks.wtqdxln(2, rtrim(message));
  g_exec_hooks.wtqdxln(3, path);
  logline("BUFKIT: " + std::string(rtrim(message)));
  logline("BUFKIT: " + path + (why.empty() ? "" : " (" + why + ")"));
}

// Opens slot f of the directory cache as the current file; false when it
// cannot be opened (the previous slot stays current).
bool open_slot(int f) {
  const int before = FILINF.NUMFIL;
  FILINF.NUMFIL = f;
  int nx = 0, ny = 0, st = 0;
  GRDOPN(false, nx, ny, nullptr, st);
  if (st > 0 || st == -99) {
    FILINF.NUMFIL = before;
    return false;
  }
  return true;
}

}  // namespace

std::string bufkit_model_code(std::string_view imodel) {
  std::string m = pad(imodel, 3).substr(0, 3);
  if (m == "GFS") m = "GFW";
  return m;
}

int bufkit(std::string_view cmdarg, std::string& message, BufkitRecord* rec) {
  if (g_trace) logline("BUFKIT STARTING ");
  SavedSelection saved;
  int status = 0;
  point_plan_view(status);
  status = 0;
  IPRGMSG = 0;
  auto ending = [&](int st) {
    // A batch run that asked for a file and got none fails.
    // The message line holds its first 90 characters; a point refusal
    // noted its whole reason (what was written and the forms that work).
    if (st != 0) {
      const std::string_view said = trim(message), noted = trim(AUTORUN.REASON);
      const std::string_view why = !said.empty() && noted.starts_with(said) ? noted : said;
      record_failure("BUFK wrote no file: " + std::string(why));
    }
    restore_window_text();
    if (g_trace) logline("BUFKIT ENDING ");
    return st;
  };

  // Operands.
  std::string line = upper(cmdarg);
  const bool ensemble = take_ensemble_word(line);
  const PointVariant& v = point_variant(PointCommand::Bufk);
  PointSource source = PointSource::None;
  if (!point_front_end(v, line, message, status, source)) return ending(status != 0 ? status : POINT_NO_STATION);
  if (source != PointSource::Model) {
    say(message, "BUFKIT: A GRIDDED DATA FILE IS NEEDED", true);
    return ending(POINT_NO_STATION);
  }
  const SoundingPointBlock& pt = SoundingPoint;
  Location loc;
  loc.lat = pt.PTLAT;
  loc.lon = pt.PTLON;
  if (pt.LGRDPT) {
    loc.kind = Location::Grid;
    logline("BUFKIT: PROCESS GRID LOCATION ENTERED ");
    logline("BUFKIT: CX/YLOC = " + pt.CXPT.str() + pt.CYPT.str());
  } else if (pt.LOCMODE == 1) {
    logline("BUFKIT: PROCESS LAT/LON ENTERED ");
    if (pt.LKPID != Chars<4>("N/A ")) {
      // A station at the position: the point is that station.
      loc.kind = Location::Station;
      loc.stid = pt.STNID4.str();
      loc.stnm = pt.STNNUM.str();
      loc.lat = pt.PTLAT;
      loc.lon = pt.PTLON;
      logline("BUFKIT: STATION FOUND FOR GRID-POINT EXTRACTION");
    }
  } else {
    logline("BUFKIT: PROCESS STATION ID ENTERED ");
    loc.kind = Location::Station;
    loc.stid = pt.STNID4.str();
    loc.stnm = pt.LKPNUM.str();
  }

  // The level and hour lists, before anything is created.
  std::vector<Name4> levels;
  bool surface_listed = false;
  if (!read_level_codes(v, levels, message, &surface_listed)) return ending(POINT_NO_STATION);
  // The surface as the first level where the file lists it (an hour whose
  // surface row has no temperature leaves the row out).
  if (surface_listed) levels.insert(levels.begin(), Name4(" SFC"));
  std::vector<std::int16_t> hours;
  if (!hour_list(hours, message)) return ending(POINT_NO_STATION);

  message.assign(POINT_MESSAGE_LEN, ' ');
  g_exec_hooks.wtqdxln(3, " PROCESSING BUFKIT DATA...PLEASE WAIT");

  // File name and path.
  std::string name = bufkit_model_code(GRIDHDR.IMODEL.view()) + "_" + name_middle(loc, line) + ".buf";
  if (ensemble) name = "e" + name;
  if (!safe_name(name)) {
    say(message, " ---- BUFKIT FILE NAME NOT USABLE: " + name + " ----  ", true);
    return ending(POINT_NO_STATION);
  }
  const std::string bufdir(rtrim(PRTCFG.BUFDIR.view()));
  logline("BUFKIT: BUFDIR = " + bufdir);
  const std::string folder = bufdir.empty() ? std::string() : resolve(bufdir);
  const std::string path = folder + "/" + name;
  if (folder.empty() || !dir_exists(folder)) {
    g_exec_hooks.message_box("ERROR - BUFKIT DIRTECTORY NOT FOUND ", "Error");
    message = ljust(free_text({" ---- BUFKIT DIRECTORY DOES NOT EXISTS OR ZORVANTIX ", "DOES NOT SEE IT ----  "}),
                    POINT_MESSAGE_LEN);
    g_exec_hooks.wtqdxln(2, rtrim(message));
    g_exec_hooks.wtqdxln(3, bufdir + name);
    logline("BUFKIT: " + std::string(rtrim(message)));
    logline("BUFKIT: " + bufdir + name);
    return ending(3);
  }
  StagedFile file(path);
  std::string why;
  if (!file.open(why)) {
    file_failure(message, "UNABLE TO OPEN BUFKIT DATA FILE: ", path, why);
    return ending(3);
  }

  // The data files: the current one, or in ensemble mode every opened one.
  const int current = FILINF.NUMFIL;
  std::vector<int> members;
  if (ensemble) {
    for (int f = 1; f <= FILINF.NFILOPN; ++f) members.push_back(f);
  } else {
    members.push_back(current);
  }
  std::string text;
  BufkitRun run(loc, levels, hours, message);
  bool ended = false;
  // The grid size every member must share: the first member's.
  int imax = 0, jmax = 0;
  for (int f : members) {
    BufkitPart part;
    part.ensemble = ensemble;
    if (ensemble) {
      if (f != FILINF.NUMFIL && !open_slot(f)) {
        say(message, free_text({"BUFKIT: UNABLE TO OPEN DATA FILE ", std::to_string(f)}), true);
        continue;
      }
      RctySlot slot;
      if (cache_read_slot(f, slot)) part.member = slot.name.str();
      const FileNav member_nav = file_nav();
      if (imax == 0) {
        imax = member_nav.imax;
        jmax = member_nav.jmax;
      } else if (member_nav.imax != imax || member_nav.jmax != jmax) {
        // One file holds one point's soundings: members on grids of other
        // sizes would place a grid point elsewhere, so none is written.
        logline("BUFKIT: DATA FILE " + std::string(rtrim(part.member)) + " HAS " + std::to_string(member_nav.imax) +
                " X " + std::to_string(member_nav.jmax) + " POINTS, THE FIRST MEMBER " + std::to_string(imax) + " X " +
                std::to_string(jmax));
        say(message, free_text({"UNABLE TO PROCESS DATA FILES WITH ", "DIFFERENT GRID SIZES AT THIS TIME"}), true);
        ended = true;
        break;
      }
    }
    if (!run.part(part)) {
      ended = true;
      break;
    }
    text += bufkit_part_text(part);
    if (rec) rec->parts.push_back(std::move(part));
  }
  if (ensemble && FILINF.NUMFIL != current && current > 0) open_slot(current);
  if (ended) return ending(3);

  const int written = run.written();
  if (rec) {
    rec->name = name;
    rec->path = path;
    rec->hours_written = written;
  }
  if (written == 0) {
    message = ljust(" PROCESSING BUFKIT DATA COMPLETE - NO HOUR WRITTEN, NO FILE", POINT_MESSAGE_LEN);
    g_exec_hooks.wtqdxln(3, rtrim(message));
    logline("BUFKIT: NO FORECAST HOUR COULD BE PROCESSED, " + path + " NOT WRITTEN");
    g_exec_hooks.twait(-1);
    return ending(3);
  }
  if (!file.commit(text, why)) {
    file_failure(message, "UNABLE TO WRITE BUFKIT DATA FILE: ", path, why);
    return ending(3);
  }
  message = ljust(free_text({"PROCESSING BUFKIT DATA COMPLETE - ", std::to_string(written),
                             written == 1 ? " HOUR WRITTEN" : " HOURS WRITTEN"}),
                  POINT_MESSAGE_LEN);
  g_exec_hooks.wtqdxln(3, rtrim(message));
  logline("BUFKIT: " + path);
  g_exec_hooks.twait(-1);
  return ending(0);
}

int BUFKIT(std::span<float> /*grid*/, int /*nx*/, int /*ny*/, std::string& answer) {
  // The section state carries the column's level count while the levels are
  // collected and each hour is read; every way out of the command (refused,
  // skipped, off the grid, written) leaves the plan view state a written hour
  // ends with, so no later command sees a section that was never set up.
  struct PlanViewOnExit {
    ~PlanViewOnExit() {
      SECTDEF.ICRSST = 1;
      SECTDEF.ITIMST = 1;
    }
  } plan_view_on_exit;
  std::string message;
  const int st = bufkit(CMDARG.str(), message, nullptr);
  answer = std::string(rtrim(message));
  return st;
}

}  // namespace zv
