// The Bufkit file: its text byte by byte (value texts, CR LF, the record
// layout), and the BUFK command end to end on a three-hour linear test file
// and on the sample run, read back by a reader of the published format.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "common/cfgset.h"
#include "common/cmdstate.h"
#include "common/datafile.h"
#include "common/filinf.h"
#include "common/gdsblk.h"
#include "common/gridhdr.h"
#include "common/gridnav.h"
#include "common/runlog.h"
#include "common/runsta.h"
#include "common/scrprm.h"
#include "data/grdopn.h"
#include "diagram_picture.h"
#include "kit/kit.h"
#include "plot/projections/geomgrid.h"
#include "sndfixture.h"
#include "sounding/bufkit.h"
#include "sounding/bufkit_file.h"
#include "support/child.h"
#include "support/exec_recorder.h"
#include "support/progdir.h"
#include "support/sample.h"
#include "tools/qdxsample.h"
#include "thermo/qdxfunctions.h"

using namespace zv;
using sndtest::slots;
using sndtest::SoundingFile;
namespace fs = std::filesystem;

namespace {

std::string read_file(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

// The lines of a text, split at CR LF (a lone LF or CR is kept in the line).
std::vector<std::string> crlf_lines(const std::string& text) {
  std::vector<std::string> out;
  std::size_t at = 0;
  while (at <= text.size()) {
    const std::size_t e = text.find("\r\n", at);
    if (e == std::string::npos) {
      out.push_back(text.substr(at));
      break;
    }
    out.push_back(text.substr(at, e - at));
    at = e + 2;
  }
  return out;
}

std::vector<std::string> words(const std::string& s) {
  std::istringstream in(s);
  std::vector<std::string> w;
  for (std::string x; in >> x;) w.push_back(x);
  return w;
}

bool is_number(const std::string& s) {
  char* end = nullptr;
  std::strtod(s.c_str(), &end);
  return !s.empty() && end == s.c_str() + s.size();
}

// A reader of the published Bufkit layout, written from its description:
// profile blocks begin at "STID ="; each has the station and time keys,
// the 13 indices and 10 columns per level; the surface section begins at
// the line starting "STN YYMMDD/HHMM" with 31 values per row after the
// station and time.
struct Sounding {
  std::string stid, stnm, time;
  double slat = 0, slon = 0, selv = 0;
  int stim = -1;
  std::map<std::string, double> index;
  std::vector<std::array<double, 10>> levels;
};
struct SurfaceRow {
  std::string stnm, time;
  std::vector<double> v;
};
struct BufkitRead {
  std::vector<Sounding> soundings;
  std::vector<SurfaceRow> rows;
  std::string error;
};

BufkitRead read_bufkit(const std::string& text) {
  BufkitRead r;
  const std::size_t sfc = text.find("STN YYMMDD/HHMM");
  if (sfc == std::string::npos) {
    r.error = "no surface section";
    return r;
  }
  const std::string profiles = text.substr(0, sfc), surface = text.substr(sfc);
  std::vector<std::string> tok = words(profiles);
  std::size_t k = 0;
  auto value_after = [&](const std::string& key, std::string& out) {
    if (k + 2 < tok.size() && tok[k] == key && tok[k + 1] == "=") {
      out = tok[k + 2];
      k += 3;
      return true;
    }
    return false;
  };
  while (k < tok.size() && tok[k] != "STID") ++k;
  while (k < tok.size()) {
    Sounding s;
    std::string v;
    if (!value_after("STID", s.stid) || !value_after("STNM", s.stnm) || !value_after("TIME", s.time)) {
      r.error = "station line";
      return r;
    }
    for (const char* key : {"SLAT", "SLON", "SELV", "STIM"}) {
      if (!value_after(key, v) || !is_number(v)) {
        r.error = std::string("key ") + key;
        return r;
      }
      const double x = std::stod(v);
      if (std::string(key) == "SLAT") s.slat = x;
      if (std::string(key) == "SLON") s.slon = x;
      if (std::string(key) == "SELV") s.selv = x;
      if (std::string(key) == "STIM") s.stim = static_cast<int>(x);
    }
    for (const char* key : {"SHOW", "LIFT", "SWET", "KINX", "LCLP", "PWAT", "TOTL", "CAPE", "LCLT", "CINS",
                            "EQLV", "LFCT", "BRCH"}) {
      if (!value_after(key, v) || !is_number(v)) {
        r.error = std::string("index ") + key;
        return r;
      }
      s.index[key] = std::stod(v);
    }
    for (const char* col : {"PRES", "TMPC", "TMWC", "DWPC", "THTE", "DRCT", "SKNT", "OMEG", "CFRL", "HGHT"}) {
      if (k >= tok.size() || tok[k] != col) {
        r.error = std::string("column ") + col;
        return r;
      }
      ++k;
    }
    while (k < tok.size() && tok[k] != "STID") {
      std::array<double, 10> lv{};
      for (double& x : lv) {
        if (k >= tok.size() || !is_number(tok[k])) {
          r.error = "level value";
          return r;
        }
        x = std::stod(tok[k++]);
      }
      s.levels.push_back(lv);
    }
    r.soundings.push_back(s);
  }
  std::vector<std::string> st = words(surface);
  std::size_t m = 0;
  while (m < st.size() && !is_number(st[m])) ++m;  // the 33 header words
  if (m != 33) {
    r.error = "surface header";
    return r;
  }
  while (m < st.size()) {
    SurfaceRow row;
    if (m + 33 > st.size()) {
      r.error = "short surface row";
      return r;
    }
    row.stnm = st[m];
    row.time = st[m + 1];
    for (int c = 0; c < 31; ++c) {
      if (!is_number(st[m + 2 + c])) {
        r.error = "surface value";
        return r;
      }
      row.v.push_back(std::stod(st[m + 2 + c]));
    }
    r.rows.push_back(row);
    m += 33;
  }
  return r;
}

// Vapour pressure (hPa) over water at td Celsius (Bolton 1980, eq. 10).
double vapour(double td) { return 6.112 * std::exp(17.67 * td / (td + 243.5)); }

// Equivalent potential temperature (K) of Bolton (1980), eq. 43 with the
// condensation temperature of eq. 15.
double bolton_theta_e(double p, double t, double td) {
  const double tk = t + 273.15, tdk = td + 273.15;
  const double e = vapour(td), r = 622.0 * e / (p - e);  // g/kg
  const double tl = 1.0 / (1.0 / (tdk - 56.0) + std::log(tk / tdk) / 800.0) + 56.0;
  return tk * std::pow(1000.0 / p, 0.2854 * (1.0 - 0.28e-3 * r)) *
         std::exp((3.376 / tl - 0.00254) * r * (1.0 + 0.81e-3 * r));
}

// Wet-bulb temperature (Celsius): the parcel lifted dry-adiabatically to
// its condensation level, then brought back down the saturated
// (pseudo-)adiabat to p, integrated in small pressure steps.
double wet_bulb_reference(double p, double t, double td) {
  const double tk = t + 273.15, tdk = td + 273.15;
  const double tl = 1.0 / (1.0 / (tdk - 56.0) + std::log(tk / tdk) / 800.0) + 56.0;
  const double pl = p * std::pow(tl / tk, 1.0 / 0.2857);
  auto lapse = [](double pp, double tt) {  // dT/dp on the saturated adiabat (K/hPa)
    const double es = vapour(tt - 273.15), rs = 0.622 * es / (pp - es);
    const double lv = 2.501e6, rd = 287.04, cp = 1005.7, eps = 0.622;
    return (rd * tt + lv * rs) / (pp * (cp + lv * lv * rs * eps / (rd * tt * tt)));
  };
  double pp = pl, tt = tl;
  const int steps = 400;
  const double h = (p - pl) / steps;
  for (int k = 0; k < steps; ++k) {
    const double k1 = lapse(pp, tt), k2 = lapse(pp + h / 2, tt + h * k1 / 2), k3 = lapse(pp + h / 2, tt + h * k2 / 2),
                 k4 = lapse(pp + h, tt + h * k3);
    tt += h * (k1 + 2 * k2 + 2 * k3 + k4) / 6.0;
    pp += h;
  }
  return tt - 273.15;
}

// The hand-made part of the byte-exact test: three hours, two levels each.
BufkitPart three_hour_part() {
  BufkitPart p;
  p.stid = "KDEN";
  p.stnm = "724690";
  for (int h = 0; h < 3; ++h) {
    BufkitBlock b;
    b.time = "261212/" + std::string(h == 0 ? "00" : h == 1 ? "03" : "06") + "00";
    b.fhr = 3 * h;
    b.slat = 39.85f;
    b.slon = -104.66f;
    b.selv = 1611.0f;
    for (int k = 0; k < BK_INDEX_COUNT; ++k) b.index[static_cast<std::size_t>(k)] = static_cast<float>(k) + 0.5f * h;
    b.index[BK_CAPE] = 9.9e31f;
    b.levels.push_back({850.0f, 12.25f, 5.5f, 1.0f, 318.75f, 270.0f, 19.5f, -0.25f, 0.0f, 1611.0f});
    b.levels.push_back({700.0f, -2.5f, -6.75f, -12.0f, 312.0f, 265.5f, 30.0f, -9999.0f, 0.0f, 3100.5f});
    p.blocks.push_back(b);
    BufkitSurfaceRow r;
    r.time = b.time;
    r.v[SF_PMSL] = 1012.5f + h;
    r.v[SF_PRES] = 835.25f;
    r.v[SF_WSYM] = 999.0f;
    r.v[SF_USTM] = 3.0f;
    r.v[SF_CDBP] = 640.0f;
    p.rows.push_back(r);
  }
  return p;
}

}  // namespace

TEST(BufkitText, ValueTextsTwoDecimalsWithoutBlanksMissingNeverAsterisks) {
  struct Case {
    float v;
    const char* text;
  } cases[] = {{850.0f, "850.00"},       {-9999.0f, "-9999.00"}, {0.0f, "0.00"},        {12.25f, "12.25"},
               {-0.5f, "-0.50"},         {9.9e31f, "-9999.00"},  {1.0e29f, "-9999.00"}, {NAN, "-9999.00"},
               {INFINITY, "-9999.00"},   {1.0e7f, "-9999.00"},   {-2.0e6f, "-9999.00"}, {9999999.0f, "9999999.00"}};
  for (const Case& c : cases) EXPECT_EQ(bufkit_value(c.v), c.text) << c.v;
}

TEST(BufkitText, StationLineIsFortyFourCharacters) {
  EXPECT_EQ(bufkit_station_line("KDEN", "724690", "261212/0000"), "STID = KDEN STNM = 724690 TIME = 261212/0000");
  EXPECT_EQ(bufkit_station_line("KN/A", "999999", "261212/0300").size(), 44u);
  // A shorter number is padded with blanks to the 44 characters.
  EXPECT_EQ(bufkit_station_line("KDEN", "7246", "261212/0000"), "STID = KDEN STNM = 7246 TIME = 261212/0000  ");
}

TEST(BufkitText, ThreeHoursByteExact) {
  const std::string text = bufkit_part_text(three_hour_part());
  const std::string golden_path = zvtest::source_dir() + "/tests/sounding/golden/bufkit_three_hours.buf";
  if (std::getenv("ZV_UPDATE_GOLDEN")) std::ofstream(golden_path, std::ios::binary) << text;
  const std::string golden = read_file(golden_path);
  ASSERT_FALSE(golden.empty());
  EXPECT_EQ(text, golden);
  // Every line ends with CR LF: no lone LF or CR.
  for (std::size_t k = 0; k < text.size(); ++k) {
    if (text[k] == '\n') {
      ASSERT_TRUE(k > 0 && text[k - 1] == '\r') << k;
    }
    if (text[k] == '\r') {
      ASSERT_TRUE(k + 1 < text.size() && text[k + 1] == '\n') << k;
    }
  }
  const std::vector<std::string> l = crlf_lines(text);
  EXPECT_EQ(l[0], "");
  EXPECT_EQ(l[1], "SNPARM = PRES;TMPC;TMWC;DWPC;THTE;DRCT;SKNT;OMEG;CFRL;HGHT ");
  EXPECT_EQ(l[2], "STNPRM = SHOW;LIFT;SWET;KINX;LCLP;PWAT;TOTL;CAPE;LCLT;CINS;EQLV;LFCT;BRCH ");
  EXPECT_EQ(l[3], "");
  EXPECT_EQ(l[4], "STID = KDEN STNM = 724690 TIME = 261212/0000");
  EXPECT_EQ(l[5], "SLAT = 39.85 SLON = -104.66 SELV = 1611.00");
  EXPECT_EQ(l[6], "STIM = 0");
  EXPECT_EQ(l[7], "");
  EXPECT_EQ(l[8], "SHOW = 0.00 LIFT = 1.00 SWET = 2.00 KINX = 3.00");
  EXPECT_EQ(l[10], "LCLT = 8.00 CINS = 9.00 EQLV = 10.00 LFCT = 11.00");
  EXPECT_EQ(l[9], "LCLP = 4.00 PWAT = 5.00 TOTL = 6.00 CAPE = -9999.00");
  EXPECT_EQ(l[11], "BRCH = 12.00");
  EXPECT_EQ(l[12], "");
  EXPECT_EQ(l[13], "PRES TMPC TMWC DWPC THTE DRCT SKNT OMEG");
  EXPECT_EQ(l[14], "CFRL HGHT");
  EXPECT_EQ(l[15], "850.00 12.25 5.50 1.00 318.75 270.00 19.50 -0.25");
  EXPECT_EQ(l[16], "0.00 1611.00");
  EXPECT_EQ(l[18], "0.00 3100.50");
  EXPECT_EQ(l[19], "");  // one empty line between blocks
  EXPECT_EQ(l[20].substr(0, 4), "STID");
  // The last hour's last level line is followed by the surface header.
  std::size_t sfc = 0;
  while (sfc < l.size() && l[sfc].rfind("STN ", 0) != 0) ++sfc;
  ASSERT_LT(sfc, l.size());
  EXPECT_EQ(l[sfc - 1], "0.00 3100.50");
  EXPECT_EQ(l[sfc], "STN YYMMDD/HHMM PMSL PRES SKTC STC1 SNFL WTNS");
  EXPECT_EQ(l[sfc + 5], "TD2M");
  EXPECT_EQ(l[sfc + 6], "724690 261212/0000 1012.50 835.25 -9999.00 -9999.00 -9999.00 -9999.00");
  EXPECT_EQ(l[sfc + 9], "-9999.00 -9999.00 -9999.00 -9999.00 -9999.00 3.00");
  EXPECT_EQ(l[sfc + 10], "-9999.00 -9999.00 -9999.00 999.00 640.00 -9999.00");
  // Six lines per hour, then two empty lines at the end.
  EXPECT_EQ(l.size(), sfc + 6 + 3 * 6 + 3);
  EXPECT_EQ(text.substr(text.size() - 6), "\r\n\r\n\r\n");
  EXPECT_EQ(l[l.size() - 4], "-9999.00");
}

TEST(BufkitText, OpenLineIsEndedWhenTheLastHoursAreMissing) {
  BufkitPart p = three_hour_part();
  p.blocks.pop_back();  // the last hour was skipped
  std::vector<std::string> l = crlf_lines(bufkit_part_text(p));
  std::size_t sfc = 0;
  while (sfc < l.size() && l[sfc].rfind("STN ", 0) != 0) ++sfc;
  ASSERT_LT(sfc, l.size());
  EXPECT_EQ(l[sfc - 1], "0.00 3100.50");
  EXPECT_EQ(l[sfc], "STN YYMMDD/HHMM PMSL PRES SKTC STC1 SNFL WTNS");
  // No hour at all: the STNPRM line is ended on its own.
  p.blocks.clear();
  l = crlf_lines(bufkit_part_text(p));
  EXPECT_EQ(l[2], "STNPRM = SHOW;LIFT;SWET;KINX;LCLP;PWAT;TOTL;CAPE;LCLT;CINS;EQLV;LFCT;BRCH ");
  EXPECT_EQ(l[3], "STN YYMMDD/HHMM PMSL PRES SKTC STC1 SNFL WTNS");
  // Every hour of the list keeps its surface rows.
  EXPECT_EQ(l.size(), 4 + 5 + 3 * 6 + 3u);
}

TEST(BufkitText, EnsembleMemberBeginsWithItsSixtyCharacterName) {
  BufkitPart p = three_hour_part();
  p.ensemble = true;
  p.member = "26121200.SYN";
  const std::vector<std::string> l = crlf_lines(bufkit_part_text(p));
  EXPECT_EQ(l[0], pad("26121200.SYN", 60));
  EXPECT_EQ(l[1].substr(0, 6), "SNPARM");
}

namespace {

// A three-hour linear test file (hours 0, 3, 6) with the surface fields,
// its model code and the Bufkit folder of the settings.
struct BufkitRun {
  SoundingFile f;
  std::string folder;
  explicit BufkitRun(const std::string& model = "GFSA", const std::vector<int>& hours = {0, 3, 6},
                     bool pres_at_3 = true, const sndtest::Options& o = {})
      : f(o) {
    auto& fields = f.fx.fields;
    std::vector<qdxw::Field> base = fields;
    fields.clear();
    const std::size_t np = static_cast<std::size_t>(f.nx * f.ny);
    for (int h : hours) {
      for (qdxw::Field fl : base) {
        if ((fl.name == "ALAT" || fl.name == "ALON") && h != hours.front()) continue;
        fl.hour = h;
        if (fl.name == "TEMP") for (float& x : fl.values) x += 0.1f * static_cast<float>(h);
        fields.push_back(fl);
      }
      for (int p : f.opt.levels) {
        char code[8];
        std::snprintf(code, sizeof code, "%4d", p);
        fields.push_back({"OMGA", code, h, std::vector<float>(np, -0.5f)});
      }
      fields.push_back({"PMSL", " SFC", h, std::vector<float>(np, 1010.0f + static_cast<float>(h))});
      if (pres_at_3 || h != 3) fields.push_back({"PRES", " SFC", h, std::vector<float>(np, 850.0f)});
      fields.push_back({"TEMP", " SFC", h, std::vector<float>(np, 288.16f)});
      fields.push_back({"DWPT", " SFC", h, std::vector<float>(np, 278.16f)});
    }
    f.fx.layout.model = model;
    folder = f.fx.dir.at("BUFKIT");
    fs::create_directories(folder);
    PRTCFG.BUFDIR = "BUFKIT\\";
  }
  int open() {
    const int st = f.open();
    f.level_list({"1000", " 925", " 850", " 700", " 500", " 400", " 300", " 250"});
    hour_list({0, 3, 6});
    return st;
  }
  void hour_list(const std::vector<int>& hours) const {
    std::ofstream o(resolve("CURRTIM.DSP"), std::ios::binary | std::ios::trunc);
    for (int h : hours) o.write(ffmt_i4(h).data(), 4);
  }
  static std::string ffmt_i4(int h) {
    char b[8];
    std::snprintf(b, sizeof b, "%4d", h);
    return b;
  }
  std::string at(const std::string& name) const { return folder + "/" + name; }
};

// The point of the tests: grid column 5, row 10 (0-based) of the linear file.
constexpr double kI = 5.0, kJ = 10.0;

}  // namespace

TEST(BufkitCommand, ThreeHourRunWritesEveryHourWithTheStoredValues) {
  BufkitRun run;
  ASSERT_EQ(run.open(), 0) << run.f.log();
  OPTION = 2;
  std::string msg;
  BufkitRecord rec;
  const int st = bufkit(slots("BUFK LAT40.00N LON105.00W"), msg, &rec);
  ASSERT_EQ(st, 0) << msg << run.f.log();
  EXPECT_EQ(OPTION, 0);
  EXPECT_EQ(rec.name, "GFW_40.00N 105.00W.buf");
  EXPECT_EQ(rec.hours_written, 3);
  EXPECT_EQ(trim(msg), "PROCESSING BUFKIT DATA COMPLETE - 3 HOURS WRITTEN");
  const std::string text = read_file(run.at("GFW_40.00N 105.00W.buf"));
  ASSERT_FALSE(text.empty());
  // Nothing else is left in the folder (the temporary name is gone).
  int files = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(run.folder)) ++files;
  EXPECT_EQ(files, 1);
  const BufkitRead r = read_bufkit(text);
  ASSERT_EQ(r.error, "");
  ASSERT_EQ(r.soundings.size(), 3u);
  ASSERT_EQ(r.rows.size(), 3u);
  const char* times[3] = {"261212/0000", "261212/0300", "261212/0600"};
  for (int h = 0; h < 3; ++h) {
    const Sounding& s = r.soundings[static_cast<std::size_t>(h)];
    EXPECT_EQ(s.stid, "KN/A");
    EXPECT_EQ(s.stnm, "999999");
    EXPECT_EQ(s.time, times[h]);
    EXPECT_EQ(r.rows[static_cast<std::size_t>(h)].time, times[h]);
    EXPECT_EQ(s.stim, 3 * h);
    EXPECT_NEAR(s.slat, 40.0, 1e-9);
    EXPECT_NEAR(s.slon, -105.0, 1e-9);
    ASSERT_EQ(s.levels.size(), 8u);
    for (std::size_t k = 0; k < 8; ++k) {
      const int p = run.f.opt.levels[k];
      const auto& lv = s.levels[k];
      EXPECT_EQ(lv[0], p);
      // The air temperature as stored, the dew point, the height.
      EXPECT_NEAR(lv[1], sndtest::value("TEMP", kI, kJ, p) + 0.1 * 3 * h, 0.006) << p;
      EXPECT_NEAR(lv[3], sndtest::value("DWPT", kI, kJ, p), 0.006) << p;
      EXPECT_NEAR(lv[9], sndtest::value("HGHT", kI, kJ, p), 0.006) << p;
      // Knots, the direction the wind blows from (a latitude-longitude grid).
      const double u = sndtest::value("UGRD", kI, kJ, p), v = sndtest::value("VGRD", kI, kJ, p);
      EXPECT_NEAR(lv[6], std::hypot(u, v) * 1.9425, 0.006) << p;
      EXPECT_NEAR(lv[5], std::atan2(u, v) * 57.29578 + 180.0, 0.006) << p;
      EXPECT_NEAR(lv[7], -0.5, 1e-9);
      EXPECT_EQ(lv[8], 0.0);
      // The wet bulb and the equivalent potential temperature against
      // independent references.
      EXPECT_NEAR(lv[2], wet_bulb_reference(p, lv[1], lv[3]), 0.3) << p;
      EXPECT_NEAR(lv[4], bolton_theta_e(p, lv[1], lv[3]), 1.5) << p;
    }
    EXPECT_NEAR(s.selv, s.levels[0][9], 1e-9);
    // Condensation temperature in kelvin, precipitable water in millimetres.
    EXPECT_GT(s.index.at("LCLT"), 250.0);
    EXPECT_LT(s.index.at("LCLT"), 300.0);
    EXPECT_GT(s.index.at("PWAT"), 1.0);
    const SurfaceRow& row = r.rows[static_cast<std::size_t>(h)];
    EXPECT_EQ(row.stnm, "999999");
    EXPECT_NEAR(row.v[SF_PMSL], 1010.0 + 3 * h, 0.006);
    EXPECT_NEAR(row.v[SF_PRES], 850.0, 0.006);
    EXPECT_NEAR(row.v[SF_T2MS], 15.0, 0.02);
    EXPECT_NEAR(row.v[SF_TD2M], 5.0, 0.02);
    EXPECT_EQ(row.v[SF_WSYM], 999.0);
    EXPECT_EQ(row.v[SF_SNFL], -9999.0);
    // Each row holds its own hour's condensation pressure.
    EXPECT_EQ(row.v[SF_CDBP], s.index.at("LCLP"));
  }
}

TEST(BufkitCommand, FileNamesOfTheLocationForms) {
  struct Case {
    const char* line;
    const char* name;
  } cases[] = {{"BUFK LAT40.00N LON105.00W", "GFW_40.00N 105.00W.buf"},
               {"BUFK LAT40.00N LON105.00W ENSMBL", "eGFW_40.00N 105.00W.buf"},
               {"BUFK STIDKDEN ENSMBL", "eGFW_KDEN.buf"},
               {"BUFK X10Y12", "GFW_10X 12Y.buf"}};
  for (const Case& c : cases) {
    BufkitRun run;
    ASSERT_EQ(run.open(), 0);
    std::string msg;
    BufkitRecord rec;
    EXPECT_EQ(bufkit(slots(c.line), msg, &rec), 0) << c.line << ": " << msg;
    EXPECT_EQ(rec.name, c.name) << c.line;
    EXPECT_TRUE(fs::exists(run.at(c.name))) << c.line;
  }
  // Another model keeps its code.
  BufkitRun nam("NAMA");
  ASSERT_EQ(nam.open(), 0);
  std::string msg;
  BufkitRecord rec;
  EXPECT_EQ(bufkit(slots("BUFK STIDKDEN"), msg, &rec), 0) << msg;
  EXPECT_EQ(rec.name, "NAM_KDEN.buf");
  const BufkitRead r = read_bufkit(read_file(nam.at("NAM_KDEN.buf")));
  ASSERT_EQ(r.error, "");
  ASSERT_EQ(r.soundings.size(), 3u);
  EXPECT_EQ(r.soundings[0].stid, "KDEN");
  EXPECT_EQ(r.soundings[0].stnm.size(), 6u);
}

TEST(BufkitCommand, EastLongitudeBeforeTheEnsembleWordKeepsItsLetter) {
  BufkitRun run;
  ASSERT_EQ(run.open(), 0);
  std::string msg;
  EXPECT_NE(bufkit(slots("BUFK LAT40.00N LON149.25E ENSMBL"), msg), 0);
  EXPECT_FLOAT_EQ(SoundingPoint.PTLON, -149.25f);  // east, as typed
  EXPECT_EQ(trim(msg), "---- GRID POINT NOT FOUND - GRID LOCATION OFF GRID ----");
  EXPECT_TRUE(fs::is_empty(run.folder));
}

TEST(BufkitCommand, RefusalsCreateNothing) {
  struct Case {
    const char* line;
    std::vector<int> hours;
    std::string message;
    bool pause;
  } cases[] = {
      {"BUFK LAT40.00N LON105.00W", {0, 3}, "NOT ENOUGH TIMES TO CREATE BUFKIT FILE", true},
      {"BUFK STIDDEN", {0, 3, 6}, "UNABLE TO LOCATE 3-LETTER STATION ID", true},
      {"BUFK", {0, 3, 6}, "BUFKIT - NO LOCATION INFORMATION ENTERED", true},
      {"BUFK STIDKXYZ", {0, 3, 6}, "---- STATION NOT FOUND - TRY AGAIN  ----", false},
  };
  for (const Case& c : cases) {
    BufkitRun run;
    ASSERT_EQ(run.open(), 0);
    run.hour_list(c.hours);
    // A good file of the name an unknown station would get stays as it is.
    const std::string keep = run.at("GFW_KXYZ.buf");
    { std::ofstream(keep, std::ios::binary) << "good"; }
    g_exec_display_log.clear();
    std::string msg;
    EXPECT_NE(bufkit(slots(c.line), msg), 0) << c.line;
    EXPECT_EQ(trim(msg), c.message) << c.line;
    const std::vector<std::string> s = sndtest::shown();
    bool paused = false;
    for (const std::string& x : s) paused = paused || x == "TWAIT -1";
    EXPECT_EQ(paused, c.pause) << c.line;
    EXPECT_EQ(read_file(keep), "good") << c.line;
    int files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(run.folder)) ++files;
    EXPECT_EQ(files, 1) << c.line;
  }
}

TEST(BufkitCommand, MissingFolderGivesTheBoxAndBothLines) {
  BufkitRun run;
  ASSERT_EQ(run.open(), 0);
  PRTCFG.BUFDIR = "NOSUCHFOLDER\\";
  g_exec_display_log.clear();
  std::string msg;
  EXPECT_NE(bufkit(slots("BUFK LAT40.00N LON105.00W"), msg), 0);
  std::vector<std::string> box, lines;
  for (const auto& r : g_exec_display_log) {
    if (r.what == "MESSAGEBOX") box.push_back(r.text);
    if (r.what == "WTQDXLN") lines.push_back(r.text);
  }
  ASSERT_EQ(box.size(), 1u);
  EXPECT_EQ(box[0], "ERROR - BUFKIT DIRTECTORY NOT FOUND ");
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2], "---- BUFKIT DIRECTORY DOES NOT EXISTS OR ZORVANTIX DOES NOT SEE IT ----");
  EXPECT_EQ(lines.back(), "NOSUCHFOLDER\\GFW_40.00N 105.00W.buf");
  EXPECT_NE(run.f.log().find("BUFKIT: NOSUCHFOLDER\\GFW_40.00N 105.00W.buf"), std::string::npos);
}

TEST(BufkitCommand, UnwritableTargetLosesNothing) {
  // A folder where no file can be created, and a target that is a folder.
  {
    BufkitRun run;
    ASSERT_EQ(run.open(), 0);
    PRTCFG.BUFDIR = "/proc/";
    std::string msg;
    EXPECT_NE(bufkit(slots("BUFK LAT40.00N LON105.00W"), msg), 0);
    EXPECT_EQ(trim(msg), "---- UNABLE TO OPEN BUFKIT DATA FILE:  ----");
  }
  {
    BufkitRun run;
    ASSERT_EQ(run.open(), 0);
    fs::create_directories(run.at("GFW_40.00N 105.00W.buf") + "/inside");
    std::string msg;
    EXPECT_NE(bufkit(slots("BUFK LAT40.00N LON105.00W"), msg), 0);
    EXPECT_EQ(trim(msg), "---- UNABLE TO WRITE BUFKIT DATA FILE:  ----");
    EXPECT_TRUE(fs::exists(run.at("GFW_40.00N 105.00W.buf") + "/inside"));
    int files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(run.folder)) ++files;
    EXPECT_EQ(files, 1);  // the temporary file is gone
  }
}

TEST(BufkitCommand, TargetHeldOpenByAnotherWriterIsReplacedWhole) {
  BufkitRun run;
  ASSERT_EQ(run.open(), 0);
  const std::string target = run.at("GFW_40.00N 105.00W.buf");
  std::ofstream other(target, std::ios::binary);
  other << "old";
  other.flush();
  std::string msg;
  ASSERT_EQ(bufkit(slots("BUFK LAT40.00N LON105.00W"), msg), 0) << msg;
  other << "more from the other writer";
  other.close();
  const BufkitRead r = read_bufkit(read_file(target));
  EXPECT_EQ(r.error, "");
  EXPECT_EQ(r.soundings.size(), 3u);
}

TEST(BufkitCommand, HourWithoutSurfacePressureKeepsItsRowAndFallbacks) {
  BufkitRun run("GFSA", {0, 3, 6}, false);
  ASSERT_EQ(run.open(), 0);
  std::string msg;
  BufkitRecord rec;
  ASSERT_EQ(bufkit(slots("BUFK LAT40.00N LON105.00W"), msg, &rec), 0) << msg;
  EXPECT_EQ(rec.hours_written, 2);
  EXPECT_NE(run.f.log().find("UNABLE TO PROCESS FORECAST HOUR WITH MISSING SURFACE PRESSURE"), std::string::npos);
  const BufkitRead r = read_bufkit(read_file(run.at(rec.name)));
  ASSERT_EQ(r.error, "");
  ASSERT_EQ(r.soundings.size(), 2u);
  ASSERT_EQ(r.rows.size(), 3u);
  const SurfaceRow& row = r.rows[1];
  EXPECT_EQ(row.time, "261212/0300");
  EXPECT_NEAR(row.v[SF_PMSL], 1013.0, 0.006);
  for (int c : {SF_PRES, SF_T2MS, SF_TD2M, SF_SKTC}) EXPECT_EQ(row.v[static_cast<std::size_t>(c)], -9999.0) << c;
  // The hour without a sounding has no storm motion, helicity or cloud
  // base of its own: missing, not another hour's; the written hours hold
  // their own.
  const BufkitPart& part = rec.parts.at(0);
  for (int c : {SF_CDBP, SF_USTM, SF_VSTM, SF_HLCY}) EXPECT_EQ(row.v[static_cast<std::size_t>(c)], -9999.0) << c;
  EXPECT_EQ(r.rows[0].v[SF_CDBP], r.soundings.front().index.at("LCLP"));
  EXPECT_EQ(r.rows[2].v[SF_CDBP], r.soundings.back().index.at("LCLP"));
  EXPECT_NE(part.rows[2].v[SF_USTM], -9999.0f);
  EXPECT_EQ(row.v[SF_WSYM], 999.0);
}

TEST(BufkitCommand, SkippedLastHourLeavesTheSurfaceHeaderOnItsOwnLine) {
  BufkitRun run("GFSA", {0, 3, 6}, true);
  ASSERT_EQ(run.open(), 0);
  run.hour_list({0, 3, 6, 9});  // hour 9 is not in the file
  std::string msg;
  BufkitRecord rec;
  ASSERT_EQ(bufkit(slots("BUFK LAT40.00N LON105.00W"), msg, &rec), 0) << msg;
  EXPECT_EQ(rec.hours_written, 3);
  EXPECT_EQ(trim(msg), "PROCESSING BUFKIT DATA COMPLETE - 3 HOURS WRITTEN");
  const std::string text = read_file(run.at(rec.name));
  const std::vector<std::string> l = crlf_lines(text);
  std::size_t sfc = 0;
  while (sfc < l.size() && l[sfc].rfind("STN ", 0) != 0) ++sfc;
  ASSERT_LT(sfc, l.size());
  EXPECT_EQ(l[sfc], "STN YYMMDD/HHMM PMSL PRES SKTC STC1 SNFL WTNS");
  EXPECT_EQ(l[sfc - 1].substr(0, 5), "0.00 ");
  const BufkitRead r = read_bufkit(text);
  ASSERT_EQ(r.error, "");
  ASSERT_EQ(r.rows.size(), 4u);
  // The skipped hour still has its valid time.
  EXPECT_EQ(r.rows[3].time, "261212/0900");
  EXPECT_EQ(r.rows[3].v[SF_PMSL], -9999.0);
}

TEST(BufkitCommand, GapsGoThroughTheVerticalFill) {
  BufkitRun run;
  // No temperature at 700 hPa in any hour.
  auto& fields = run.f.fx.fields;
  std::erase_if(fields, [](const qdxw::Field& f) { return f.name == "TEMP" && f.level == " 700"; });
  ASSERT_EQ(run.open(), 0);
  std::string msg;
  BufkitRecord rec;
  ASSERT_EQ(bufkit(slots("BUFK LAT40.00N LON105.00W"), msg, &rec), 0) << msg;
  ASSERT_EQ(rec.parts.size(), 1u);
  ASSERT_EQ(rec.parts[0].blocks.size(), 3u);
  // The gap lies between 850 and 500 hPa, filled linearly in ln p.
  const double w = std::log(700.0 / 850.0) / std::log(500.0 / 850.0);
  auto between = [&](float lo, float hi) { return lo + w * (hi - lo); };
  const BufkitRead r = read_bufkit(read_file(run.at(rec.name)));
  ASSERT_EQ(r.error, "");
  ASSERT_EQ(r.soundings.size(), 3u);
  for (std::size_t h = 0; h < 3; ++h) {
    const auto& lv = rec.parts[0].blocks[h].levels;
    const BufkitLevel &l850 = lv.at(2), &l700 = lv.at(3), &l500 = lv.at(4);
    ASSERT_EQ(l700.pres, 700.0f);
    EXPECT_NEAR(l700.tmpc, between(l850.tmpc, l500.tmpc), 1e-3) << h;
    // Its wet bulb and equivalent potential temperature were left to the
    // fill as well; the dew point at the level is the stored one.
    EXPECT_NEAR(l700.tmwc, between(l850.tmwc, l500.tmwc), 1e-3) << h;
    EXPECT_NEAR(l700.thte, between(l850.thte, l500.thte), 1e-3) << h;
    EXPECT_NEAR(l700.dwpc, sndtest::value("DWPT", kI, kJ, 700), 0.006) << h;
    // Not the mean of the neighbours: the fill works in ln p.
    EXPECT_GT(std::fabs(l700.tmpc - 0.5f * (l850.tmpc + l500.tmpc)), 0.05f) << h;
    // The file holds the filled values.
    EXPECT_NEAR(r.soundings[h].levels.at(3)[1], l700.tmpc, 0.006) << h;
  }
}

// The surface wind of the table is earth-relative, as the profiles' winds
// are: turned by the longitude from the orientation on a polar
// stereographic grid, as stored on a latitude-longitude grid.
TEST(BufkitCommand, SurfaceWindIsEarthRelative) {
  struct Case {
    sndtest::Grid grid;
    const char* line;
    float lon_west;
  };
  for (const Case& c : {Case{sndtest::Grid::Polar, "BUFK LAT45.00N LON95.00W", 95.0f},
                        Case{sndtest::Grid::LatLon, "BUFK LAT40.00N LON105.00W", 105.0f}}) {
    sndtest::Options o;
    o.grid = c.grid;
    BufkitRun run("GFSA", {0, 3, 6}, true, o);
    const std::size_t np = static_cast<std::size_t>(run.f.nx * run.f.ny);
    for (int h : {0, 3, 6}) {
      run.f.fx.fields.push_back({"UGRD", " 10M", h, std::vector<float>(np, 8.0f)});
      run.f.fx.fields.push_back({"VGRD", " 10M", h, std::vector<float>(np, -3.0f)});
    }
    ASSERT_EQ(run.open(), 0) << run.f.log();
    std::string msg;
    BufkitRecord rec;
    ASSERT_EQ(bufkit(slots(c.line), msg, &rec), 0) << msg << run.f.log();
    // The map's own turn of a grid-relative direction at the point.
    const double a = grid_rotation(GDSBLK.IGDS.data(), -c.lon_west) * 3.14159265358979 / 180.0;
    if (c.grid == sndtest::Grid::Polar) {
      EXPECT_NEAR(a * 180.0 / 3.14159265358979, 10.0, 1e-3);
    }
    const BufkitRead r = read_bufkit(read_file(run.at(rec.name)));
    ASSERT_EQ(r.error, "");
    ASSERT_EQ(r.rows.size(), 3u);
    for (const SurfaceRow& row : r.rows) {
      EXPECT_NEAR(row.v[SF_UWND], 8.0 * std::cos(a) - 3.0 * std::sin(a), 0.006) << c.line;
      EXPECT_NEAR(row.v[SF_VWND], -3.0 * std::cos(a) - 8.0 * std::sin(a), 0.006) << c.line;
    }
  }
}

// On every way out the command sets the text lines' font and alignment
// again and hides and unloads the dialog left current (here the file
// listing), written file or not.
TEST(BufkitCommand, EndResetsTheTextFontAndUnloadsTheCurrentDialog) {
  BufkitRun run;
  ASSERT_EQ(run.open(), 0) << run.f.log();
  sndtest::DiagramGlobals keep;
  const ScrPrmBlock scr = SCRPRM;
  sndtest::diagram_pane(1100, 640);
  SCRPRM.TLH = 13.0f / 640.0f;
  SCRPRM.TCW = 10.0f / 1100.0f;
  for (const char* line : {"BUFK LAT40.00N LON105.00W", "BUFK"}) {
    ASSERT_TRUE(kit::dialog_load(102));
    kit::dialog_show(kit::ShowMode::Modeless);
    kit::set_text_cell_pixels(20, 30);
    std::string msg;
    const int st = bufkit(slots(line), msg, nullptr);
    EXPECT_EQ(st == 0, std::string(line).size() > 4) << line << " " << msg;
    EXPECT_FALSE(kit::dialog_loaded(102)) << line;
    EXPECT_EQ(kit::text_cell_width(), 10) << line;
    EXPECT_EQ(kit::text_cell_height(), 13) << line;
  }
  AUTORUN.FAILURE.clear();
  SCRPRM = scr;
}

// Ensemble members must share one grid size: a member of another size ends
// the command with a message, no file (a good one of the same name stays),
// and a failed batch run; the file current before is current again.
TEST(BufkitCommand, EnsembleMembersOfDifferentGridSizesWriteNothing) {
  BufkitRun run;
  ASSERT_EQ(run.open(), 0) << run.f.log();
  // A second run six hours later on a grid four columns narrower.
  const int nx2 = run.f.nx - 4;
  qdxw::FileLayout second = run.f.fx.layout;
  second.data_path = run.f.fx.dir.path() + "/26121206.SND";
  second.inv_dir = run.f.fx.dir.path() + "/MODEL/2026-12-12-06";
  second.hr = 6;
  second.ixe = nx2;
  second.gds[1] = nx2;
  std::vector<qdxw::Field> narrow;
  for (qdxw::Field fl : run.f.fx.fields) {
    std::vector<float> v;
    for (int j = 0; j < run.f.ny; ++j)
      for (int i = 0; i < nx2; ++i) v.push_back(fl.values[static_cast<std::size_t>(j * run.f.nx + i)]);
    fl.values = std::move(v);
    narrow.push_back(std::move(fl));
  }
  ASSERT_EQ(qdxw::write(second, narrow), "");
  CFILESTRING = "OPEN 26121206.SND";
  int x = 0, y = 0, st = 0;
  GRDOPN(true, x, y, nullptr, st);
  ASSERT_TRUE(st == 0 || st == -1) << st << run.f.log();
  ASSERT_EQ(GRIDNAV.IMAX, nx2);
  run.f.level_list({"1000", " 925", " 850", " 700", " 500", " 400", " 300", " 250"});
  run.hour_list({0, 3, 6});
  const int current = FILINF.NUMFIL;
  // A good file of the same name from before.
  { std::ofstream(run.at("eGFW_KDEN.buf"), std::ios::binary) << "kept"; }
  AUTORUN.FAILURE.clear();
  g_exec_display_log.clear();
  std::string msg;
  BufkitRecord rec;
  EXPECT_NE(bufkit(slots("BUFK STIDKDEN ENSMBL"), msg, &rec), 0);
  EXPECT_EQ(trim(msg), "UNABLE TO PROCESS DATA FILES WITH DIFFERENT GRID SIZES AT THIS TIME");
  EXPECT_NE(run.f.log().find("UNABLE TO PROCESS DATA FILES WITH DIFFERENT GRID SIZES AT THIS TIME"), std::string::npos);
  EXPECT_FALSE(AUTORUN.FAILURE.empty());
  AUTORUN.FAILURE.clear();
  EXPECT_EQ(FILINF.NUMFIL, current);
  EXPECT_EQ(read_file(run.at("eGFW_KDEN.buf")), "kept");
  int files = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(run.folder)) ++files;
  EXPECT_EQ(files, 1);
  bool paused = false;
  for (const auto& r : g_exec_display_log) paused = paused || r.what == "TWAIT";
  EXPECT_TRUE(paused);
}

TEST(BufkitCommand, EnsembleWritesEveryOpenedFileInTurn) {
  BufkitRun run;
  ASSERT_EQ(run.open(), 0) << run.f.log();
  // A second run six hours later, opened after the first: it is current.
  qdxw::FileLayout second = run.f.fx.layout;
  second.data_path = run.f.fx.dir.path() + "/26121206.SND";
  second.inv_dir = run.f.fx.dir.path() + "/MODEL/2026-12-12-06";
  second.hr = 6;
  ASSERT_EQ(qdxw::write(second, run.f.fx.fields), "");
  CFILESTRING = "OPEN 26121206.SND";
  int x = 0, y = 0, st = 0;
  GRDOPN(true, x, y, nullptr, st);
  ASSERT_TRUE(st == 0 || st == -1) << st << run.f.log();  // -1: the grid was set up anew
  run.f.level_list({"1000", " 925", " 850", " 700", " 500", " 400", " 300", " 250"});
  run.hour_list({0, 3, 6});
  ASSERT_EQ(FILINF.NFILOPN, 2);
  const int current = FILINF.NUMFIL;
  std::string msg;
  BufkitRecord rec;
  ASSERT_EQ(bufkit(slots("BUFK STIDKDEN ENSMBL"), msg, &rec), 0) << msg << run.f.log();
  EXPECT_EQ(rec.name, "eGFW_KDEN.buf");
  EXPECT_EQ(FILINF.NUMFIL, current);  // the file current before is current again
  ASSERT_EQ(rec.parts.size(), 2u);
  EXPECT_EQ(rtrim(rec.parts[0].member), "26121200.SND");
  EXPECT_EQ(rtrim(rec.parts[1].member), "26121206.SND");
  EXPECT_EQ(rec.hours_written, 6);
  const std::string text = read_file(run.at(rec.name));
  // Two header-blocks-table sequences, each after its 60-character name.
  const std::size_t second_part = text.find("26121206.SND");
  ASSERT_NE(second_part, std::string::npos);
  EXPECT_EQ(text.substr(0, 60), pad("26121200.SND", 60));
  EXPECT_EQ(text.substr(second_part - 4, 4), "\r\n\r\n");
  const BufkitRead first = read_bufkit(text.substr(60, second_part - 60));
  const BufkitRead later = read_bufkit(text.substr(second_part + 60));
  ASSERT_EQ(first.error, "");
  ASSERT_EQ(later.error, "");
  ASSERT_EQ(first.soundings.size(), 3u);
  ASSERT_EQ(later.soundings.size(), 3u);
  EXPECT_EQ(first.soundings[0].time, "261212/0000");
  EXPECT_EQ(later.soundings[0].time, "261212/0600");
}

// The sample run: every file it gives reads back whole, and the values at a
// grid point match the stored fields and independent references.
TEST(BufkitCommand, SampleRunReadsBackWithItsStoredValues) {
  zvtest::QdxFixture fx;
  ASSERT_EQ(zvtest::write_sample_run(fx.dir), "");
  DATDIR = "MODEL";
  CFILESTRING = "OPEN 26121200.SYN";
  int nx = 0, ny = 0, st = 0;
  GRDOPN(true, nx, ny, nullptr, st);
  ASSERT_EQ(st, 0) << fx.log();
  fs::create_directories(fx.dir.at("BUFKIT"));
  PRTCFG.BUFDIR = "BUFKIT";
  SoundingFile::reset();
  std::string msg;
  BufkitRecord rec;
  ASSERT_EQ(bufkit(slots("BUFK X40Y30"), msg, &rec), 0) << msg << fx.log();
  EXPECT_EQ(rec.name, "SYN_40X 30Y.buf");
  const BufkitRead r = read_bufkit(read_file(fx.dir.at("BUFKIT/" + rec.name)));
  ASSERT_EQ(r.error, "");
  ASSERT_GE(r.soundings.size(), 3u);
  EXPECT_EQ(r.soundings.size(), r.rows.size());
  // Profiles and surface rows paired by valid time; the year of the run.
  for (std::size_t h = 0; h < r.soundings.size(); ++h) {
    EXPECT_EQ(r.soundings[h].time, r.rows[h].time);
    EXPECT_EQ(r.soundings[h].time.substr(0, 2), "26");
  }
}

// The program in automatic mode: a macro that writes the file ends with
// status 0; one whose file cannot be written ends non-zero.
TEST(BufkitProgram, AutomaticModeFailsWhenNoFileIsWritten) {
  zvtest::ProgDir pd;
  ASSERT_EQ(zvtest::write_sample_folder(pd, false), "");
  ASSERT_FALSE(zvtest::built_program().empty()) << "the built program is not there";
  pd.write_text("MACROS/BUFKGOOD.CMD", "BUFK X40Y30\n");
  pd.write_text("MACROS/BUFKBAD.CMD", "BUFK STIDKXYZ\n");
  auto run = [&](const char* macro) {
    std::string why;
    const int st = zvtest::run_program_headless(pd.path(), {"26121200.SYN", macro}, 300, why);
    EXPECT_GE(st, 0) << why;
    return st;
  };
  // The shipped settings name PRTFIL\ as the Bufkit folder.
  EXPECT_EQ(run("BUFKGOOD."), 0);
  const BufkitRead r = read_bufkit(read_file(pd.at("PRTFIL/SYN_40X 30Y.buf")));
  EXPECT_EQ(r.error, "");
  EXPECT_GE(r.soundings.size(), 3u);
  // The values at the grid point against the stored fields of the run and
  // independent references (Bolton's equivalent potential temperature, a
  // wet bulb from the dry and saturated adiabats).
  {
    ASSERT_FALSE(r.soundings.empty());
    zv::qdxw::FileLayout layout;
    std::vector<zv::qdxw::Field> fields;
    zv::qdxsample::make(pd.path(), layout, fields);
    std::vector<double> lat, lon;
    zv::qdxsample::lambert_211(lat, lon);
    const int nx = 93;
    const std::size_t at = static_cast<std::size_t>(29 * nx + 39);  // X40Y30, 1-based
    auto stored = [&](const char* name, int p, int hour) {
      char code[8];
      std::snprintf(code, sizeof code, "%4d", p);
      for (const auto& f : fields)
        if (f.name == name && f.level == code && f.hour == hour) return static_cast<double>(f.values[at]);
      return 9.9e31;
    };
    const double n = std::sin(25.0 * zv::qdxsample::RAD);
    const double turn = n * (lon[at] + 95.0) * zv::qdxsample::RAD;
    int checked_te = 0;
    for (const Sounding& s : r.soundings) {
      const int hour = s.stim;
      EXPECT_NEAR(s.slat, lat[at], 0.01);
      EXPECT_NEAR(s.slon, lon[at], 0.01);
      for (const auto& lv : s.levels) {
        const int p = static_cast<int>(lv[0]);
        const double tk = stored("TEMP", p, hour);
        if (tk > 1e30) continue;
        EXPECT_NEAR(lv[1], tk - 273.15, 0.011) << "TMPC " << p << " hour " << hour;
        EXPECT_NEAR(lv[9], stored("HGHT", p, hour), 0.011) << "HGHT " << p;
        const double u = stored("UGRD", p, hour), v = stored("VGRD", p, hour);
        EXPECT_NEAR(lv[6], std::hypot(u, v) * 1.9425, 0.011) << "SKNT " << p;
        const double ue = u * std::cos(turn) + v * std::sin(turn), ve = v * std::cos(turn) - u * std::sin(turn);
        double dir = std::atan2(ue, ve) * 57.29578 + 180.0;
        double diff = std::fabs(lv[5] - dir);
        diff = std::min(diff, 360.0 - diff);
        EXPECT_LT(diff, 0.05) << "DRCT " << p;
        if (lv[3] > -9000.0 && lv[1] - lv[3] < 15.0 && p >= 300) {
          EXPECT_NEAR(lv[4], bolton_theta_e(p, lv[1], lv[3]), 1.5) << "THTE " << p << " hour " << hour;
          ++checked_te;
        }
        if (lv[3] > -9000.0 && lv[2] > -9000.0) {
          EXPECT_NEAR(lv[2], wet_bulb_reference(p, lv[1], lv[3]), 0.3) << "TMWC " << p << " hour " << hour;
        }
      }
      EXPECT_GT(s.index.at("LCLT"), 200.0);
      EXPECT_GT(s.index.at("PWAT"), 0.5);
      EXPECT_LT(s.index.at("PWAT"), 80.0);
    }
    EXPECT_GT(checked_te, 0);
    // The surface table: the stored sea-level pressure and, apart from it,
    // the stored surface pressure (both in Pa in the run), every hour.
    auto stored_at = [&](const char* name, const char* level, int hour) {
      for (const auto& f : fields)
        if (f.name == name && f.level == level && f.hour == hour) return static_cast<double>(f.values[at]);
      return 9.9e31;
    };
    ASSERT_EQ(r.rows.size(), r.soundings.size());
    for (std::size_t h = 0; h < r.rows.size(); ++h) {
      const int hour = r.soundings[h].stim;
      const double pmsl = stored_at("PMSL", " MSL", hour) / 100.0, ps = stored_at("PRES", " SFC", hour) / 100.0;
      ASSERT_LT(pmsl, 2000.0) << hour;
      ASSERT_GT(std::fabs(pmsl - ps), 10.0) << hour;
      EXPECT_NEAR(r.rows[h].v[SF_PMSL], pmsl, 0.006) << hour;
      EXPECT_NEAR(r.rows[h].v[SF_PRES], ps, 0.006) << hour;
    }
  }
  EXPECT_NE(run("BUFKBAD."), 0);
  EXPECT_FALSE(fs::exists(pd.at("PRTFIL/SYN_KXYZ.buf")));
}

// A station the table lists without a number is written with the number of
// a point without a station (the guide: 999999), named by its identifier or
// found at the position asked; one with a number keeps it.  All read back
// as whole numbers, in the profile headers and in the surface rows.
TEST(BufkitProgram, StationWithoutANumberWritesTheNoStationNumber) {
  zvtest::ProgDir pd;
  ASSERT_EQ(zvtest::write_sample_folder(pd, false), "");
  ASSERT_FALSE(zvtest::built_program().empty()) << "the built program is not there";
  // The shipped table: KOKC has no number, KOUN has 723570.
  const std::string table = read_file(pd.at("DATA/STNID.DAT"));
  ASSERT_NE(table.find("KOKC  35.38  97.60    0         "), std::string::npos);
  ASSERT_NE(table.find("KOUN  35.22  97.45    0  723570 "), std::string::npos);
  // KOKC by its identifier, then at its position (the second file, named
  // after the station found there, kept aside).
  pd.write_text("MACROS/BUFKNUM.CMD", "BUFK STIDKOKC\nBUFK STIDKOUN\n");
  pd.write_text("MACROS/BUFKPOS.CMD", "BUFK LAT35.38N LON97.60W\n");
  std::string why;
  ASSERT_EQ(zvtest::run_program_headless(pd.path(), {"26121200.SYN", "BUFKPOS."}, 300, why), 0) << why;
  fs::rename(pd.at("PRTFIL/SYN_KOKC.buf"), pd.at("PRTFIL/SYN_KOKC_POS.buf"));
  ASSERT_EQ(zvtest::run_program_headless(pd.path(), {"26121200.SYN", "BUFKNUM."}, 300, why), 0) << why;
  const struct {
    const char* file;
    const char* stid;
    const char* stnm;
  } cases[] = {{"PRTFIL/SYN_KOKC.buf", "KOKC", "999999"},
               {"PRTFIL/SYN_KOKC_POS.buf", "KOKC", "999999"},
               {"PRTFIL/SYN_KOUN.buf", "KOUN", "723570"}};
  for (const auto& c : cases) {
    const std::string text = read_file(pd.at(c.file));
    ASSERT_FALSE(text.empty()) << c.file;
    EXPECT_EQ(text.find("STNM =  "), std::string::npos) << c.file;
    const BufkitRead r = read_bufkit(text);
    ASSERT_EQ(r.error, "") << c.file;
    ASSERT_GE(r.soundings.size(), 3u) << c.file;
    ASSERT_EQ(r.rows.size(), r.soundings.size()) << c.file;
    for (const Sounding& s : r.soundings) {
      EXPECT_EQ(s.stid, c.stid);
      EXPECT_EQ(s.stnm, c.stnm) << c.file;
      EXPECT_EQ(s.stnm.find_first_not_of("0123456789"), std::string::npos) << s.stnm;
    }
    for (const SurfaceRow& row : r.rows) EXPECT_EQ(row.stnm, c.stnm) << c.file;
  }
}
