// The outside programs the File menu starts, run as a forecaster runs them
// in a program folder: the observation converter on the shared METAR
// collection and upper-air report (the data file it writes opened by the
// program and its analysis read back with DUMP against the reports), and
// the downloader against an HTTP server of the test's own (a whole file, a
// missing one, a refused connection, a body cut short).
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "common/folderlock.h"
#include "support/child.h"
#include "convert/fetchwx.h"
#include "support/griddump.h"
#include "support/mapframe.h"
#include "support/missing.h"
#include "support/progdir.h"

namespace fs = std::filesystem;

namespace {

std::string tool(const std::string& name) { return zvtest::built_tool(name); }

// How a program with its arguments runs in folder (its working folder):
// output and errors into folder/out_name, or errors into folder/err_name
// when one is given; the settings of env added to the test's.
zvtest::ToolRun in_folder(const std::string& folder, int limit_s, const std::map<std::string, std::string>& env,
                          const std::string& out_name, const std::string& err_name) {
  const std::string out = folder + "/" + out_name;
  zvtest::ToolRun how(folder, out, err_name.empty() ? out : folder + "/" + err_name, limit_s);
  for (const auto& [k, v] : env) how.env.push_back(k + "=" + v);
  return how;
}

// Starts a program with its arguments in folder, output into
// folder/out_name; its process number.
pid_t start_in(const std::string& folder, const std::vector<std::string>& argv,
               const std::map<std::string, std::string>& env = {}, const std::string& out_name = "out.txt",
               const std::string& err_name = "") {
  return zvtest::start_tool(argv, in_folder(folder, 0, env, out_name, err_name));
}

// Runs a program with its arguments in folder, output into folder/out.txt;
// the exit status, -1 when it had to be killed.
int run_in(const std::string& folder, const std::vector<std::string>& argv, int limit_s = 120,
           const std::map<std::string, std::string>& env = {}, const std::string& out_name = "out.txt",
           const std::string& err_name = "") {
  return zvtest::run_tool(argv, in_folder(folder, limit_s, env, out_name, err_name));
}

std::string slurp(const std::string& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The data file's name for day dd and hour hh: this month, or the last one
// when the day is still to come (as the converter dates it).
std::string obs_name(int dd, int hh) {
  const std::time_t now = std::time(nullptr);
  std::tm u{};
  gmtime_r(&now, &u);
  int yr = u.tm_year + 1900, mo = u.tm_mon + 1;
  if (dd > u.tm_mday && --mo == 0) {
    mo = 12;
    --yr;
  }
  char b[16];
  std::snprintf(b, sizeof b, "%02d%02d%02d%02d", yr % 100, mo, dd, hh);
  return b;
}

// A latitude-longitude grid over the middle of North America, 25N to 50N
// and 125W to 65W at one degree, as a custom grid description (61 by 26
// points, rows from the south), small enough to be dumped whole.
void write_custom_grid(const zvtest::ProgDir& pd) {
  std::vector<long long> g(103, 0);
  g[1] = 61;
  g[2] = 26;
  g[3] = 50000;
  g[4] = -125000;
  g[5] = 128;
  g[6] = 25000;
  g[7] = -65000;
  g[8] = 1000;
  g[9] = 1000;
  g[100] = 37500;
  g[101] = -95000;
  g[102] = 12500;
  std::string t;
  for (long long x : g) t += std::to_string(x) + "\n";
  pd.write_text("USER/CUS.grd", t);
}

// Bilinear value of a dumped grid of the custom grid at a place.
double at_place(const zvtest::DumpedGrid& d, double lat, double lon_east) {
  const double c = lon_east + 125.0, r = lat - 25.0;
  const int c0 = static_cast<int>(c), r0 = static_cast<int>(r);
  const double fc = c - c0, fr = r - r0;
  auto v = [&](int i, int j) { return d.v[static_cast<std::size_t>(j * d.nx + i)]; };
  return v(c0, r0) * (1 - fc) * (1 - fr) + v(c0 + 1, r0) * fc * (1 - fr) + v(c0, r0 + 1) * (1 - fc) * fr +
         v(c0 + 1, r0 + 1) * fc * fr;
}

// The temperature group "TT/TdTd" of a station's 12 UTC report in the raw
// text.
double metar_temperature(const std::string& text, const std::string& id) {
  const std::size_t at = text.find("\n" + id + " 0111");
  if (at == std::string::npos) return NAN;
  std::istringstream line(text.substr(at + 1, text.find('\n', at + 1) - at - 1));
  for (std::string w; line >> w;) {
    const std::size_t slash = w.find('/');
    if (slash == std::string::npos || w.find_first_not_of("M0123456789/") != std::string::npos) continue;
    const std::string t = w.substr(0, slash);
    if (t.size() < 2 || t.size() > 3) continue;
    return t[0] == 'M' ? -std::stod(t.substr(1)) : std::stod(t);
  }
  return NAN;
}

struct DumpRun {
  int rc = 0;
  std::vector<zvtest::DumpedGrid> grids;
};

DumpRun dump(const zvtest::ProgDir& pd, const std::string& file, const std::string& line) {
  DumpRun r;
  std::string why;
  r.rc = zvtest::run_program_headless(pd.path(), {file, line}, 120, why);
  r.grids = zvtest::read_grid_dump(pd.read_text("GRIDS.OUT"));
  return r;
}

class ObsConverter : public ::testing::Test {
 protected:
  void SetUp() override {
    metar_ = zvtest::extdata_dir() + "/obs/metar_20190701_1200.txt";
    temp_ = zvtest::extdata_dir() + "/obs/SLE_20180620_00Z_TextRaw.dat";
    if (!fs::exists(metar_) || !fs::exists(temp_)) ZV_SKIP_MISSING() << "no shared observations";
    exe_ = tool("OBS2QDX");
    ASSERT_TRUE(fs::exists(exe_)) << exe_;
    pd_.copy_default_tree();
    fs::copy_file(metar_, pd_.at("OBS/metar_20190701_1200.txt"));
    fs::copy_file(temp_, pd_.at("OBS/SLE_20180620_00Z_TextRaw.dat"));
    write_custom_grid(pd_);
  }
  zvtest::ProgDir pd_;
  std::string metar_, temp_, exe_;
};

// The 12 UTC METARs of 1 July analysed onto the grid: the data file opens,
// and the analysed temperature and sea-level pressure at stations spread
// over the grid lie within the smoothing of a one-degree Barnes analysis of
// their own reports.  Edited reports analysed again (R) move the analysis.
TEST_F(ObsConverter, MetarCollectionAnalysedNearItsReportsAndAgainAfterAnEdit) {
  ASSERT_EQ(run_in(pd_.path(), {exe_, "D01", "S12", "CCUS"}), 0) << pd_.read_text("out.txt");
  const std::string name = obs_name(1, 12);
  ASSERT_TRUE(fs::exists(pd_.at("MODEL/" + name + ".OBS"))) << pd_.read_text("out.txt");
  const std::string obs = pd_.read_text("MODEL/OBS/" + name + ".DAT");
  EXPECT_NE(obs.find(" KOKC "), std::string::npos);
  EXPECT_TRUE(fs::exists(pd_.at("OBS2QDX.LOG")));
  for (const auto& e : fs::directory_iterator(pd_.at("MODEL")))  // no temporary left
    if (!e.is_directory() && e.path().filename().string()[0] != '.') {
      EXPECT_EQ(e.path().extension(), ".OBS") << e.path();
    }

  const DumpRun t = dump(pd_, name + ".OBS", "DUMP TEMP SFC");
  ASSERT_EQ(t.rc, 0);
  ASSERT_EQ(t.grids.size(), 1u);
  ASSERT_EQ(t.grids[0].nx, 61);
  ASSERT_EQ(t.grids[0].ny, 26);
  const std::string raw = "\n" + slurp(metar_);
  // station, latitude, longitude (published airport positions)
  const struct {
    const char* id;
    double lat, lon;
  } stations[] = {{"KOKC", 35.39, -97.60}, {"KDFW", 32.90, -97.04}, {"KDEN", 39.86, -104.67},
                  {"KORD", 41.98, -87.90}, {"KATL", 33.64, -84.43}, {"KMSP", 44.88, -93.22},
                  {"KMEM", 35.04, -89.98}, {"KSTL", 38.75, -90.37}};
  double worst = 0;
  for (const auto& s : stations) {
    const double rep = metar_temperature(raw, s.id);
    ASSERT_FALSE(std::isnan(rep)) << s.id;
    const double an = at_place(t.grids[0], s.lat, s.lon);
    EXPECT_NEAR(an, rep, 3.5) << s.id;
    worst = std::max(worst, std::fabs(an - rep));
  }
  std::printf("largest difference analysis - report at the stations: %.2f K\n", worst);
  // SLP155 at KOKC, SLP166 at KATL, SLP173 at KMEM, SLP171 at KSTL (hPa)
  const DumpRun p = dump(pd_, name + ".OBS", "DUMP PMSL MSL");
  ASSERT_EQ(p.rc, 0);
  ASSERT_EQ(p.grids.size(), 1u);
  const double pm = at_place(p.grids[0], 35.39, -97.60);
  const double scale = pm > 5000 ? 0.01 : 1.0;  // Pa or hPa as DUMP gives it
  EXPECT_NEAR(pm * scale, 1015.5, 2.0);
  EXPECT_NEAR(at_place(p.grids[0], 35.04, -89.98) * scale, 1017.3, 2.0);

  // The forecaster sets every surface temperature of the observation file
  // to 40 C and analyses again: a weighted mean of equal reports is that
  // value everywhere.
  std::istringstream lines(obs);
  std::string edited, a, b;
  while (std::getline(lines, a)) {
    if (a.compare(0, 5, " ****") == 0 || !std::getline(lines, b)) {
      edited += a + "\n";
      break;
    }
    ASSERT_GE(a.size(), 47u);
    edited += a.substr(0, 38) + "    40.00" + a.substr(47) + "\n" + b + "\n";
  }
  for (std::string rest; std::getline(lines, rest);) edited += rest + "\n";
  pd_.write_text("MODEL/OBS/" + name + ".DAT", edited);
  ASSERT_EQ(run_in(pd_.path(), {exe_, "D01", "S12", "CCUS", "R"}), 0) << pd_.read_text("out.txt");
  EXPECT_EQ(pd_.read_text("MODEL/OBS/" + name + ".DAT"), edited);  // the edit is kept
  const DumpRun t2 = dump(pd_, name + ".OBS", "DUMP TEMP SFC");
  ASSERT_EQ(t2.grids.size(), 1u);
  for (const auto& s : stations) EXPECT_NEAR(at_place(t2.grids[0], s.lat, s.lon), 40.0, 0.1) << s.id;
}

// On NCEP grid 211 (93 by 65, Lambert conformal) the stored grids come back
// whole to the far corner: the grid's north-east point, published at
// 57.29N 49.385W, and the analysis there near the reports of the Labrador
// coast, not a value drifted along 93 coded steps.
TEST_F(ObsConverter, WideGridComesBackWholeToItsFarCorner) {
  ASSERT_EQ(run_in(pd_.path(), {exe_, "D01", "S12", "N211"}), 0) << pd_.read_text("out.txt");
  const std::string name = obs_name(1, 12);
  pd_.write_text("MACROS/CORNER.CMD", "EMAC\nFULG\nDUMP ALAT SFC\nDUMP ALON SFC\nDUMP TEMP SFC\n");
  std::string why;
  ASSERT_EQ(zvtest::run_program_headless(pd_.path(), {name + ".OBS", "CORNER."}, 120, why), 0) << why;
  const auto g = zvtest::read_grid_dump(pd_.read_text("GRIDS.OUT"));
  ASSERT_EQ(g.size(), 3u);
  ASSERT_EQ(g[0].nx, 93);
  EXPECT_NEAR(g[0].v.back(), 57.29, 0.02);
  EXPECT_NEAR(std::fabs(g[1].v.back()), 49.385, 0.02);
  // the whole temperature grid within the range of the reports
  for (double t : g[2].v) {
    EXPECT_GT(t, -5.0);
    EXPECT_LT(t, 40.0);
  }
}

// An analysis on NCEP's global grid 3 (1 degree, rows from 90 S): the map
// of the whole grid is framed from pole to pole (rows 1 and 181) and as
// wide as the grid, and the analysed field fills the picture's height.
TEST_F(ObsConverter, GlobalGridMapIsFramedFromPoleToPole) {
  ASSERT_EQ(run_in(pd_.path(), {exe_, "D01", "S12", "N3"}), 0) << pd_.read_text("out.txt");
  const std::string name = obs_name(1, 12);
  pd_.write_text("MACROS/FRAME.CMD", "EMAC\nTEMP SFC CTFC\nSAVS FRAME\n");
  std::string why;
  ASSERT_EQ(zvtest::run_program_headless(pd_.path(), {name + ".OBS", "FRAME."}, 300, why), 0) << why;
  const zvtest::MapFrame f = zvtest::last_map_frame(pd_.read_text("ZORVANTIX.LOG"));
  ASSERT_TRUE(f.found);
  EXPECT_NEAR(f.bottom, 1.0, 1e-3);  // 90 S
  EXPECT_NEAR(f.top, 181.0, 1e-3);   // 90 N
  EXPECT_LT(f.left, 1.5);
  EXPECT_GT(f.right, 359.5);
  EXPECT_GT(zvtest::filled_height(pd_.at("PRTFIL/FRAME.PNG")), 0.8);
}

// DRCT on the analysis of NCEP grid 211 (Lambert conformal, its winds
// turned onto the grid's axes): the direction of the analysed wind from true
// north, the grid components turned by the bearing of the grid's y axis,
// which the stored latitudes and longitudes of neighbouring points give.
TEST_F(ObsConverter, DirectionWordsOnTheLambertAnalysisTurnToTrueNorth) {
  ASSERT_EQ(run_in(pd_.path(), {exe_, "D01", "S12", "N211"}), 0) << pd_.read_text("out.txt");
  const std::string name = obs_name(1, 12);
  pd_.write_text("MACROS/DIR.CMD",
                 "EMAC\nFULG\nDUMP UGRD SFC\nDUMP VGRD SFC\nDUMP ALAT SFC\nDUMP ALON SFC\nDUMP DRCT WIND SFC\n");
  std::string why;
  ASSERT_EQ(zvtest::run_program_headless(pd_.path(), {name + ".OBS", "DIR."}, 120, why), 0) << why;
  const auto g = zvtest::read_grid_dump(pd_.read_text("GRIDS.OUT"));
  ASSERT_EQ(g.size(), 5u) << pd_.read_text("ZORVANTIX.LOG");
  const int nx = g[0].nx, ny = g[0].ny;
  ASSERT_EQ(nx, 93);
  constexpr double rad = 3.14159265358979323846 / 180;
  double worst = 0;
  int compared = 0;
  // initial bearing from point a to point b (longitudes west-positive as
  // DUMP gives them)
  auto bearing = [&](std::size_t a, std::size_t b) {
    const double p1 = g[2].v[a] * rad, p2 = g[2].v[b] * rad, dl = -(g[3].v[b] - g[3].v[a]) * rad;
    return std::atan2(std::sin(dl) * std::cos(p2), std::cos(p1) * std::sin(p2) - std::sin(p1) * std::cos(p2) * std::cos(dl)) /
           rad;
  };
  for (int j = 1; j + 1 < ny; ++j)
    for (int i = 0; i < nx; ++i) {
      const std::size_t k = static_cast<std::size_t>(j * nx + i), n = static_cast<std::size_t>(nx);
      const double u = g[0].v[k], v = g[1].v[k];
      if (std::fabs(u) > 1e20 || std::fabs(v) > 1e20 || std::hypot(u, v) < 0.5) continue;
      // the grid's y axis at the point: the mean of the bearings toward the
      // row above and away from the row below (81 km apart)
      const double up = bearing(k, k + n), away = bearing(k, k - n) + 180.0;
      const double beta = up + 0.5 * std::remainder(away - up, 360.0);
      double want = std::fmod(std::atan2(-u, -v) / rad + beta + 720.0, 360.0);
      double diff = std::fabs(g[4].v[k] - want);
      diff = std::min(diff, 360.0 - diff);
      worst = std::max(worst, diff);
      ++compared;
    }
  EXPECT_GT(compared, 100);
  EXPECT_LE(worst, 0.5);
  std::printf("grid 211 analysis: DRCT at %d points, largest difference from the turned components %.3g degrees\n",
              compared, worst);
}

// A custom polar stereographic grid over North America (50 by 30 points
// 100 km apart, true at 60N about 95W, the first point 25N 120W): the
// program reads its first point back there, and the analysed temperature at
// the stations' grid positions (where cs2cs +proj=stere +lat_0=90 +lat_ts=60
// +lon_0=-95 +R=6371200 places them) lies within the smoothing of their own
// reports: the converter places the grid's points from its first point.
TEST_F(ObsConverter, CustomPolarGridAnalysedWhereTheProgramDrawsIt) {
  std::vector<long long> d(103, 0);
  const long long head[] = {5, 50, 30, 25000, -120000, 8, -95000, 100000, 100000, 0, 64};
  std::copy(std::begin(head), std::end(head), d.begin());
  d[100] = 40000;
  d[101] = -95000;
  d[102] = 12500;
  std::string t;
  for (long long x : d) t += std::to_string(x) + "\n";
  pd_.write_text("USER/POL.grd", t);
  ASSERT_EQ(run_in(pd_.path(), {exe_, "D01", "S12", "CPOL"}), 0) << pd_.read_text("out.txt");
  const std::string name = obs_name(1, 12);
  pd_.write_text("MACROS/POLAR.CMD", "EMAC\nFULG\nDUMP ALAT SFC\nDUMP ALON SFC\nDUMP TEMP SFC\n");
  std::string why;
  ASSERT_EQ(zvtest::run_program_headless(pd_.path(), {name + ".OBS", "POLAR."}, 120, why), 0) << why;
  const auto g = zvtest::read_grid_dump(pd_.read_text("GRIDS.OUT"));
  ASSERT_EQ(g.size(), 3u) << pd_.read_text("ZORVANTIX.LOG");
  ASSERT_EQ(g[0].nx, 50);
  ASSERT_EQ(g[0].ny, 30);
  EXPECT_NEAR(g[0].v.front(), 25.0, 0.01);
  EXPECT_NEAR(std::fabs(g[1].v.front()), 120.0, 0.01);
  const std::string raw = "\n" + slurp(metar_);
  const struct {
    const char* id;
    double col, row;  // grid position from 1
  } stations[] = {{"KOKC", 30.2250, 8.3311},  {"KDFW", 30.7065, 4.9994}, {"KDEN", 23.6673, 14.8187},
                  {"KORD", 39.5548, 17.0927}, {"KATL", 44.6930, 7.0308}, {"KMSP", 34.5433, 20.2767},
                  {"KMEM", 38.4201, 8.0445},  {"KSTL", 37.6123, 12.8045}};
  const auto& tg = g[2];
  auto v = [&](int i, int j) { return tg.v[static_cast<std::size_t>(j * tg.nx + i)]; };
  for (const auto& st : stations) {
    const double rep = metar_temperature(raw, st.id);
    ASSERT_FALSE(std::isnan(rep)) << st.id;
    const double c = st.col - 1, r = st.row - 1;
    const int c0 = static_cast<int>(c), r0 = static_cast<int>(r);
    const double fc = c - c0, fr = r - r0;
    const double an = v(c0, r0) * (1 - fc) * (1 - fr) + v(c0 + 1, r0) * fc * (1 - fr) + v(c0, r0 + 1) * (1 - fc) * fr +
                      v(c0 + 1, r0 + 1) * fc * fr;
    EXPECT_NEAR(an, rep, 3.5) << st.id;
  }
}

// The upper-air report of Salem (72694) at 00 UTC on the 20th: taken into
// the observation file with its mandatory levels; one station is too few
// to analyse, which the log says, while the file still opens.
TEST_F(ObsConverter, UpperAirReportTakenAndTooFewReportsNamed) {
  // one station analyses nothing: status 1, the data file written for its sounding
  ASSERT_EQ(run_in(pd_.path(), {exe_, "D20 U00 CCUS"}), 1) << pd_.read_text("out.txt");
  const std::string name = obs_name(20, 0);
  const std::string obs = pd_.read_text("MODEL/OBS/" + name + ".DAT");
  EXPECT_NE(obs.find("72694"), std::string::npos);
  EXPECT_NE(obs.find("TTAA"), std::string::npos);
  const std::string out = pd_.read_text("out.txt");
  EXPECT_NE(out.find("TEMP at  500: 1 report(s) on the grid, left out (3 needed)"), std::string::npos) << out;
  // no surface hour asked: no METAR taken
  EXPECT_NE(out.find("metar_20190701_1200.txt: 0 surface station(s) of the time"), std::string::npos) << out;
  std::string why;
  EXPECT_EQ(zvtest::run_program_headless(pd_.path(), {name + ".OBS", "DUMP ALAT SFC"}, 120, why), 0);
}

// The parts of one TEMP report in two files (TTAA and TTCC in one, TTBB and
// PPBB in another, as bulletins of the parts arrive): joined into one
// report, the 48 significant levels of its TTBB kept, and neither file read
// as METARs.  The observation file's group of the station is the one the
// report in a single file gives; its first TTBB levels are those coded
// (00007 30672: 1007 hPa 30.6 C, depression 72 - 50 = 22 C; 11002 29470: 1002
// hPa 29.4 C, depression 70 - 50 = 20 C; 22908 21266: 908 hPa 21.2 C,
// depression 16 C).
TEST_F(ObsConverter, TempPartsInSeparateFilesAreJoined) {
  const std::string text = slurp(temp_);
  const std::size_t bb = text.find(" TTBB"), cc = text.find(" TTCC");
  ASSERT_TRUE(bb != std::string::npos && cc != std::string::npos && bb < cc);
  const std::string name = obs_name(20, 0);
  const auto station_group = [](const std::string& obs) {
    const std::size_t at = obs.find(" FOUND 72694");
    return at == std::string::npos ? std::string() : obs.substr(at);
  };
  // the report in one file
  fs::remove(pd_.at("OBS/metar_20190701_1200.txt"));
  ASSERT_EQ(run_in(pd_.path(), {exe_, "D20", "U00", "CCUS"}), 1) << pd_.read_text("out.txt");
  const std::string whole = station_group(pd_.read_text("MODEL/OBS/" + name + ".DAT"));
  ASSERT_NE(whole.find(" TTBB      \n          48\n"), std::string::npos) << whole;
  // its parts in two files
  fs::remove(pd_.at("OBS/SLE_20180620_00Z_TextRaw.dat"));
  fs::remove(pd_.at("MODEL/OBS/" + name + ".DAT"));
  pd_.write_text("OBS/ttaa.txt", text.substr(0, bb) + text.substr(cc));
  pd_.write_text("OBS/ttbb.txt", text.substr(bb, cc - bb));
  ASSERT_EQ(run_in(pd_.path(), {exe_, "D20", "U00", "CCUS"}), 1) << pd_.read_text("out.txt");
  const std::string out = pd_.read_text("out.txt");
  EXPECT_NE(out.find("ttbb.txt: 1 upper-air station(s) of the time"), std::string::npos) << out;
  EXPECT_EQ(out.find("ttbb.txt: 0 surface station(s)"), std::string::npos) << out;
  const std::string joined = station_group(pd_.read_text("MODEL/OBS/" + name + ".DAT"));
  EXPECT_EQ(joined, whole);
  for (const char* level : {" 64.     1007.00 -9999.00    30.60     8.60 -9999.00 -9999.00\n",
                            "  4.     1002.00 -9999.00    29.40     9.40 -9999.00 -9999.00\n",
                            "  4.      908.00 -9999.00    21.20     5.20 -9999.00 -9999.00\n"})
    EXPECT_NE(joined.find(level), std::string::npos) << level << joined;
  EXPECT_NE(joined.find(" PPBB      \n"), std::string::npos) << joined;
}

// A data file the disk has no room for: the run ends 1 with the file and
// the fault on standard error (not only in its log), and no data file or
// temporary is left.  The room is cut by the file-size limit of the run
// (prlimit), which fails a write as a full disk does.
TEST_F(ObsConverter, AFullDiskIsNamedOnStandardError) {
  if (!fs::exists("/usr/bin/prlimit")) ZV_SKIP_MISSING() << "prlimit";
  fs::remove(pd_.at("OBS/metar_20190701_1200.txt"));
  // a write past the limit fails rather than ending the run by signal
  const auto old = std::signal(SIGXFSZ, SIG_IGN);
  const int rc = run_in(pd_.path(), {"/usr/bin/prlimit", "--fsize=16000", "--", exe_, "D20", "U00", "N211"}, 120, {},
                        "out.txt", "err.txt");
  std::signal(SIGXFSZ, old);
  EXPECT_EQ(rc, 1) << pd_.read_text("out.txt");
  const std::string err = pd_.read_text("err.txt");
  const std::string data = pd_.at("MODEL/" + obs_name(20, 0) + ".OBS");
  EXPECT_NE(err.find("OBS2QDX: cannot write " + data + ": File too large (its temporary file removed, nothing written)"),
            std::string::npos)
      << err;
  EXPECT_FALSE(fs::exists(data));
  for (const auto& e : fs::recursive_directory_iterator(pd_.at("MODEL")))
    EXPECT_NE(e.path().extension(), ".tmp") << e.path();
}

// Reports that cannot be right are left out and named: a later KBIS report
// whose dew point group overflows (17/144294967296), and KSDY and KDVL whose
// sea-level pressures (SLP575: 957.5 hPa, SLP759: 975.9 hPa) contradict
// their altimeter settings (A3008: 1018.6 hPa, A3006: 1017.9 hPa).  The
// observation file holds no overflowed number, KBIS keeps its whole report,
// and the analysed pressure over North Dakota stays near the 1017 hPa of the
// altimeter settings instead of two lows.
TEST_F(ObsConverter, ReportsThatCannotBeRightAreLeftOutAndNamed) {
  pd_.write_text("OBS/mutant.txt", "KBIS 011158Z 01004KT 10SM OVC110 17/144294967296 A3006 RMK AO2 SLP172\n");
  ASSERT_EQ(run_in(pd_.path(), {exe_, "D01", "S12", "CCUS"}), 0) << pd_.read_text("out.txt");
  const std::string out = pd_.read_text("out.txt");
  EXPECT_NE(out.find("mutant.txt: report KBIS 011158Z: temperature group 17/144294967296 out of range, left out"),
            std::string::npos) << out;
  EXPECT_NE(out.find("report KSDY 011156Z: sea-level pressure 957.5 hPa contradicts the altimeter setting 1018.6 hPa, "
                     "left out"), std::string::npos) << out;
  EXPECT_NE(out.find("report KDVL 011156Z: sea-level pressure 975.9 hPa contradicts"), std::string::npos) << out;
  EXPECT_NE(out.find("(the day of this month, or of the last one when it is still to come)"), std::string::npos);
  const std::string name = obs_name(1, 12);
  const std::string obs = pd_.read_text("MODEL/OBS/" + name + ".DAT");
  EXPECT_EQ(obs.find("*****"), std::string::npos);
  EXPECT_NE(obs.find(" KBIS "), std::string::npos);
  EXPECT_EQ(obs.find(" KSDY "), std::string::npos);
  EXPECT_EQ(obs.find(" KDVL "), std::string::npos);
  EXPECT_NE(obs.find(" KXMR "), std::string::npos);  // "27/M": a dew point not reported, the report kept
  EXPECT_EQ(out.find("KXMR"), std::string::npos) << out;
  const DumpRun p = dump(pd_, name + ".OBS", "DUMP PMSL MSL");
  ASSERT_EQ(p.rc, 0);
  ASSERT_EQ(p.grids.size(), 1u);
  const double scale = at_place(p.grids[0], 35.39, -97.60) > 5000 ? 0.01 : 1.0;
  for (const auto& [lat, lon] : {std::pair{47.70, -104.20}, std::pair{48.12, -98.92}})
    EXPECT_GT(at_place(p.grids[0], lat, lon) * scale, 1010.0) << lat << " " << lon;
}

// The shared METAR collection decoded report by report as written: every
// station of the table with a report of the time other than "NIL" (found
// here by its identifier and ddhhmmZ groups wherever they stand) is in the
// observation file or named as left out, and the stations whose reports
// are laid out awkwardly keep their own values: GMTT's real report against
// the "GMTT 011200Z NIL=" after it, VEBN's temperature group on the line its
// report wraps onto ("39/24 Q0993 NOSIG="), MDST's report that lost its "="
// before "METAR MDPC 011200Z" on the same line (26/24, not MDPC's 28/23),
// EDLW's corrected report ("METAR COR EDLW").  CXHM's "91/" stays in the
// file as written and is named when the analysis leaves it out.
TEST_F(ObsConverter, EveryReportDecodedAsWrittenAndWhatIsLeftOutNamed) {
  ASSERT_EQ(run_in(pd_.path(), {exe_, "D01", "S12", "CCUS"}), 0) << pd_.read_text("out.txt");
  const std::string out = pd_.read_text("out.txt");
  const std::string obs = pd_.read_text("MODEL/OBS/" + obs_name(1, 12) + ".DAT");
  // the station table's identifiers
  std::set<std::string> table;
  {
    std::istringstream in(pd_.read_text("DATA/STNID.DAT"));
    for (std::string l; std::getline(in, l);)
      if (l.size() > 5 && l[4] == ' ' && l[0] != ' ') table.insert(l.substr(0, 4));
  }
  std::set<std::string> expected;
  {
    std::istringstream in(slurp(metar_));
    std::vector<std::string> w;
    for (std::string x; in >> x;) w.push_back(x);
    for (std::size_t k = 0; k + 2 < w.size(); ++k) {
      const std::string &id = w[k], &tm = w[k + 1];
      if (id.size() != 4 || !std::isalpha(static_cast<unsigned char>(id[0])) || tm.size() != 7 || tm[6] != 'Z' ||
          tm.find_first_not_of("0123456789") != 6 || w[k + 2].rfind("NIL", 0) == 0 ||
          !std::all_of(id.begin(), id.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }))
        continue;
      const int off = ((std::stoi(tm.substr(0, 2)) - 1) * 24 + std::stoi(tm.substr(2, 2)) - 12) * 60 + std::stoi(tm.substr(4, 2));
      if (off >= -30 && off <= 15 && table.count(id)) expected.insert(id);
    }
  }
  // the observation file's stations, with their temperature and dew point
  std::map<std::string, std::pair<double, double>> got;
  {
    std::istringstream in(obs);
    for (std::string a, b; std::getline(in, a) && a.compare(0, 5, " ****") != 0 && std::getline(in, b);)
      got[a.substr(1, 4)] = {std::atof(a.substr(38, 9).c_str()), std::atof(a.substr(47, 9).c_str())};
  }
  std::set<std::string> seen;
  for (const auto& [id, v] : got) seen.insert(id);
  for (std::size_t p = out.find(": report "); p != std::string::npos; p = out.find(": report ", p + 1))
    if (out.compare(p + 13, 2, " 0") == 0) seen.insert(out.substr(p + 9, 4));  // "report ID ddhhmmZ: ..., left out"
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(expected.size(), 4267u);
  std::printf("%zu stations of the table reported at 12 UTC, %zu in the observation file\n", expected.size(), got.size());
  const struct {
    const char* id;
    double t, td;
  } named[] = {{"GMTT", 25, 16}, {"VEBN", 39, 24}, {"MDST", 26, 24}, {"MDPC", 28, 23}, {"EDLW", 24, 12},
               {"CXHM", 91, -9999}, {"KOKC", 21, 21}};
  for (const auto& n : named) {
    ASSERT_TRUE(got.count(n.id)) << n.id;
    EXPECT_EQ(got[n.id].first, n.t) << n.id;
    EXPECT_EQ(got[n.id].second, n.td) << n.id;
  }
  EXPECT_NE(out.find("CXHM: surface temperature (C) 91 out of range (-90 to 60), left out"), std::string::npos)
      << out;
}

// Grid numbers as the guide lists them (N2 as N002), and a day's date
// stated in the log.
TEST_F(ObsConverter, ShortGridNumbersTaken) {
  for (const char* n : {"N2", "N03", "N004"}) {
    // one upper-air station: nothing analysed (status 1), the grid written
    EXPECT_EQ(run_in(pd_.path(), {exe_, "D20", "U00", n}), 1) << n << pd_.read_text("out.txt");
    EXPECT_NE(pd_.read_text("out.txt").find("onto the NWS grid " + std::to_string(std::atoi(n + 1))), std::string::npos)
        << pd_.read_text("out.txt");
  }
}

// Command lines and settings it cannot use end 2 with the reason; a time
// without reports ends 1; neither leaves a data file.
TEST_F(ObsConverter, RefusalsSayWhy) {
  const struct {
    std::vector<std::string> args;
    int rc;
    const char* says;
  } rows[] = {
      {{}, 2, "the day is missing"},
      {{"D05"}, 2, "give the surface hour"},
      {{"D05", "S12", "N999"}, 2, "NWS grid 999 is not one OBS2QDX knows"},
      {{"D05", "S12", "WIJM"}, 2, "do not make a rectangle"},
      {{"D05", "S12", "C../../etc/passwd"}, 2, "must be the name of a file of USER"},
      {{"D05", "S12", "CNOSUCH"}, 2, "cannot read the custom grid description NOSUCH.grd"},
      {{"D05", "S12", "X1"}, 2, "option 'X1' is not understood"},
      {{"D02", "S03", "CCUS"}, 1, "no reports of the time asked for"},
  };
  for (const auto& r : rows) {
    std::vector<std::string> a = {exe_};
    a.insert(a.end(), r.args.begin(), r.args.end());
    EXPECT_EQ(run_in(pd_.path(), a), r.rc) << a.size();
    EXPECT_NE(pd_.read_text("out.txt").find(r.says), std::string::npos) << pd_.read_text("out.txt");
  }
  for (const auto& e : fs::directory_iterator(pd_.at("MODEL")))
    EXPECT_TRUE(e.is_directory() || e.path().filename().string()[0] == '.') << e.path();
}

// The surface values of an observation file by station: temperature and
// dew point (C), wind direction (degrees) and speed (m/s), -9999 missing.
struct SurfaceValues {
  double t, td, dir, spd;
};
std::map<std::string, SurfaceValues> surface_values(const std::string& obs) {
  std::map<std::string, SurfaceValues> got;
  std::istringstream in(obs);
  for (std::string a, b; std::getline(in, a) && a.compare(0, 5, " ****") != 0 && std::getline(in, b);)
    got[a.substr(1, 4)] = {std::atof(a.substr(38, 9).c_str()), std::atof(a.substr(47, 9).c_str()),
                           std::atof(b.substr(11, 9).c_str()), std::atof(b.substr(20, 9).c_str())};
  return got;
}

// One report per station, each decoded as the METAR code (WMO FM 15) has
// it or, where a group is no group the code allows, that group (or the
// report) left out and named in the log.  A variable wind (VRB) has a speed
// and no direction: it is kept without a direction, named, and left out of
// UGRD and VGRD, whose count is that of the winds with a direction (VRB00KT
// is a calm, a wind of no speed).  A dew point above the temperature
// cannot be: the dew point is named and left out.  A station missing from
// the station table is named.  A report whose time group is no ddhhmmZ is
// named; a wind in KTS is read as knots.
TEST(ObsConverterDecoding, MetarGroupsDecodedAsCodedOrLeftOutAndNamed) {
  const std::string exe = tool("OBS2QDX");
  ASSERT_TRUE(fs::exists(exe)) << exe;
  zvtest::ProgDir pd;
  pd.copy_default_tree();
  constexpr double M = -9999;
  const struct {
    const char* report;
    const char* id;
    double t, td, dir, spd;  // the observation file's values (3 kt = 1.54 m/s)
    const char* log;          // the log line naming what was left out ("" none)
  } rows[] = {
      {"KDEN 011153Z VRB03KT 10SM CLR 30/05 A3000=", "KDEN", 30, 5, M, 1.54, ""},
      {"KOMA 011152Z VRB00KT 10SM SCT040 31/18 A2995=", "KOMA", 31, 18, 0, 0, ""},
      {"KORD 011151Z 27005KT 10SM CLR 12/18 A3000=", "KORD", 12, M, 270, 2.57,
       "report KORD 011151Z: dew point 18 C above the temperature 12 C, the dew point left out"},
      {"KATL 011152Z 27005KT 10SM CLR 3O/05 A3000=", "KATL", M, M, 270, 2.57,
       "report KATL 011152Z: temperature group 3O/05 not understood, left out"},
      {"KSEA 011153Z 27005KT 10SM CLR 30/05/07 A3000=", "KSEA", M, M, 270, 2.57,
       "report KSEA 011153Z: temperature group 30/05/07 not understood (more than one '/'), left out"},
      {"KMIA 011153Z 27005KT 10SM CLR -05/-07 A3000=", "KMIA", M, M, 270, 2.57,
       "report KMIA 011153Z: temperature group -05/-07 not understood, left out"},
      {"KBOS 011154Z 27005KT 10SM CLR 123/05 A3000=", nullptr, 0, 0, 0, 0,
       "report KBOS 011154Z: temperature group 123/05 out of range, left out"},
      {"KDFW 011153Z 180P99KT 10SM FEW030 34/21 A2990=", "KDFW", 34, 21, M, M,
       "report KDFW 011153Z: wind group 180P99KT gives no speed (P: above the code's largest), left out"},
      {"KMSP 011153Z 18010KT 10SM CLR M05/M07 A3000=", "KMSP", -5, -7, 180, 5.14, ""},
      {"KJFK COR 011154Z 09010KT 10SM CLR 10/05 A3000=", "KJFK", 10, 5, 90, 5.14, ""},
      {"KOKC 011152Z 27015G25KT 10SM CLR 21/M02 A3000=", "KOKC", 21, -2, 270, 7.72, ""},
      {"KPHX 011151Z 18010KT 10SM CLR 30/M A3000=", "KPHX", 30, M, 180, 5.14, ""},
      {"KSTL 011151Z VRB12G20KT 10SM CLR 25/20 A3000=", "KSTL", 25, 20, M, 6.17, ""},
      {"EDDT 011150Z 29008KT 230V330 CAVOK 25/12 Q1013 NOSIG=", nullptr, 0, 0, 0, 0, ""},
      // a time group of five figures, and one without its Z: the reports
      // are named, not passed over nor taken into the report before them
      {"KSLC 01115Z 27010KT 10SM CLR 20/05 A3000=", nullptr, 0, 0, 0, 0,
       "report KSLC 01115Z: time group 01115Z not understood (ddhhmmZ), left out"},
      {"KLAS 011154 27010KT 10SM CLR 20/05 A3000", nullptr, 0, 0, 0, 0,
       "report KLAS 011154: time group 011154 not understood (ddhhmmZ), left out"},
      // KTS for knots
      {"KBNA 011153Z 27010KTS 10SM CLR 20/05 A3000=", "KBNA", 20, 5, 270, 5.14, ""},
  };
  std::string text = "SAUS70 KWBC 011200\nMETAR\n";
  for (const auto& r : rows) text += std::string(r.report) + "\n";
  pd.write_text("OBS/odd.txt", text);
  ASSERT_EQ(run_in(pd.path(), {exe, "D01", "S12", "N211"}), 0) << pd.read_text("out.txt");
  const std::string out = pd.read_text("out.txt");
  const auto got = surface_values(pd.read_text("MODEL/OBS/" + obs_name(1, 12) + ".DAT"));
  int directions = 0;
  for (const auto& r : rows) {
    if (*r.log) {
      EXPECT_NE(out.find("OBS2QDX: odd.txt: " + std::string(r.log) + "\n"), std::string::npos) << r.log << "\n" << out;
    }
    if (!r.id) {
      EXPECT_EQ(got.count(std::string(r.report, 4)), 0u) << r.report;
      continue;
    }
    ASSERT_TRUE(got.count(r.id)) << r.id;
    const SurfaceValues& v = got.at(r.id);
    EXPECT_EQ(v.t, r.t) << r.id;
    EXPECT_EQ(v.td, r.td) << r.id;
    EXPECT_EQ(v.dir, r.dir) << r.id;
    EXPECT_NEAR(v.spd, r.spd, 0.005) << r.id;
    if (r.dir != M) ++directions;
  }
  // every line the log has about a report is one of the table's
  int named = 0;
  for (std::size_t p = out.find(": report "); p != std::string::npos; p = out.find(": report ", p + 1)) ++named;
  EXPECT_EQ(named, 8) << out;
  EXPECT_NE(out.find("OBS2QDX: odd.txt: 1 station(s) of the time not in the station table DATA\\STNID.DAT, their "
                     "reports left out:\nOBS2QDX:   EDDT\n"),
            std::string::npos) << out;
  EXPECT_NE(out.find("OBS2QDX: surface wind of 2 station(s) with a speed but no direction (variable, VRB): left out "
                     "of UGRD and VGRD:\nOBS2QDX:   KDEN KSTL\n"),
            std::string::npos) << out;
  EXPECT_NE(out.find("UGRD at the surface: " + std::to_string(directions) + " reports"), std::string::npos) << out;
  EXPECT_NE(out.find("VGRD at the surface: " + std::to_string(directions) + " reports"), std::string::npos) << out;
}

// Variable winds alone give no wind analysis, the report's other values
// are analysed (the run ends 0); with fewer than three reports nothing is
// analysed at all: the run ends 1 and the log's last line says why (the
// data file is still written for its station plots).
TEST(ObsConverterDecoding, VariableWindsAreNoWindsAndARunThatAnalysedNothingEndsOne) {
  const std::string exe = tool("OBS2QDX");
  ASSERT_TRUE(fs::exists(exe)) << exe;
  zvtest::ProgDir pd;
  pd.copy_default_tree();
  pd.write_text("OBS/vrb.txt", "SAUS70 KWBC 011200\nMETAR\n"
                               "KDEN 011153Z VRB03KT 10SM CLR 30/05 A3000=\n"
                               "KOMA 011152Z VRB04KT 10SM SCT040 31/18 A2995=\n"
                               "KDFW 011153Z VRB05KT 10SM FEW030 34/21 A2990=\n");
  ASSERT_EQ(run_in(pd.path(), {exe, "D01", "S12", "N211"}), 0) << pd.read_text("out.txt");
  std::string out = pd.read_text("out.txt");
  EXPECT_NE(out.find("TEMP at the surface: 3 reports"), std::string::npos) << out;
  EXPECT_NE(out.find("UGRD at the surface: 0 report(s) on the grid, left out (3 needed)"), std::string::npos) << out;
  EXPECT_EQ(out.find("VGRD at the surface: 3"), std::string::npos) << out;
  // the data file holds the temperature and no wind
  const DumpRun t = dump(pd, obs_name(1, 12) + ".OBS", "DUMP TEMP SFC");
  ASSERT_EQ(t.rc, 0);
  ASSERT_EQ(t.grids.size(), 1u);
  fs::remove(pd.at("GRIDS.OUT"));
  const DumpRun u = dump(pd, obs_name(1, 12) + ".OBS", "DUMP UGRD SFC");
  EXPECT_TRUE(u.grids.empty());

  pd.write_text("OBS/vrb.txt", "KDEN 011153Z 18010KT 10SM CLR 30/05 A3000=\nKOMA 011152Z VRB04KT 10SM 31/18 A2995=\n");
  EXPECT_EQ(run_in(pd.path(), {exe, "D01", "S12", "N211"}), 1) << pd.read_text("out.txt");
  out = pd.read_text("out.txt");
  EXPECT_NE(out.find("OBS2QDX: nothing analysed: no quantity had 3 reports on the grid (2 surface, 0 upper-air "
                     "station(s) with a mandatory level); the data file holds only the grid and the station reports"),
            std::string::npos) << out;
  EXPECT_TRUE(fs::exists(pd.at("MODEL/" + obs_name(1, 12) + ".OBS")));
  const std::string log = pd.read_text("OBS2QDX.LOG");
  EXPECT_NE(log.rfind("nothing analysed"), std::string::npos);
  EXPECT_EQ(log.find('\n', log.rfind("nothing analysed")), log.size() - 1) << log;  // the last line
}

// TEMP parts (WMO FM 35) decoded group by group: a group holding anything
// but figures and '/' is no value and is named; a date group that is not
// YYGGI leaves the part out, named; a part stops, named, at a group it
// cannot place.  Values decoded by hand: 99007 surface at 1007 hPa; 30672:
// 30.6 C (tenths figure even: above zero), depression 72 - 50 = 22 C, dew
// point 8.6 C; 34507: 345 degrees, 7 kt = 3.60 m/s; 00129 29270: 1000 hPa
// at 129 m, 29.2 C, dew point 29.2 - 20 = 9.2 C.
TEST(ObsConverterDecoding, TempGroupsThatAreNotFiguresAreLeftOutAndNamed) {
  const std::string exe = tool("OBS2QDX");
  ASSERT_TRUE(fs::exists(exe)) << exe;
  zvtest::ProgDir pd;
  pd.copy_default_tree();
  const struct {
    const char* temp;
    int rc;
    const char* log;       // a line the log must hold ("" none)
    const char* surface;   // the TTAA surface line of the observation file ("" no report)
    const char* thousand;  // the 1000 hPa line ("" none)
  } rows[] = {
      {"TTAA 70001 72694 99007 30672 34507 00129 29270 34508=", 1, "",
       " 64.     1007.00 -9999.00    30.60     8.60   345.00     3.60",
       " 32.     1000.00   129.00    29.20     9.20   345.00     4.12"},
      {"TTAA 7000A 72694 99007 30672 34507 00129 29270 34508=", 1,
       "OBS2QDX: temp.txt: TEMP TTAA 7000A 72694: date group 7000A not understood, the part left out", "", ""},
      {"TTAA 70001 72694 99007 3067X 34507 00129 29270 34508=", 1,
       "OBS2QDX: temp.txt: TEMP 72694 TTAA: group 3067X is not a group of figures, left out",
       " 64.     1007.00 -9999.00 -9999.00 -9999.00   345.00     3.60",
       " 32.     1000.00   129.00    29.20     9.20   345.00     4.12"},
      {"TTAA 70001 72694 99007 30672 34507 0012 29270 34508=", 1,
       "OBS2QDX: temp.txt: TEMP 72694 TTAA: group 0012 not understood, the part's 3 group(s) from it left out",
       " 64.     1007.00 -9999.00    30.60     8.60   345.00     3.60", ""},
      {"TTAA 70001 72694 99007 30672 34507 00129 2927O 34508=", 1,
       "OBS2QDX: temp.txt: TEMP 72694 TTAA: group 2927O is not a group of figures, left out",
       " 64.     1007.00 -9999.00    30.60     8.60   345.00     3.60",
       " 32.     1000.00   129.00 -9999.00 -9999.00   345.00     4.12"},
      {"TTAA 70001 99999 99007 30672 34507=", 1,
       "OBS2QDX: temp.txt: TEMP 99999: station not in the station table, its report left out", "", ""},
  };
  for (const auto& r : rows) {
    pd.write_text("OBS/temp.txt", r.temp);
    EXPECT_EQ(run_in(pd.path(), {exe, "D20", "U00", "N211"}), r.rc) << r.temp << "\n" << pd.read_text("out.txt");
    const std::string out = pd.read_text("out.txt");
    if (*r.log) {
      EXPECT_NE(out.find(std::string(r.log) + "\n"), std::string::npos) << r.temp << "\n" << out;
    } else {
      EXPECT_EQ(out.find("TEMP 72694"), std::string::npos) << r.temp << "\n" << out;
    }
    const std::string obs = pd.read_text("MODEL/OBS/" + obs_name(20, 0) + ".DAT");
    if (!*r.surface) {
      EXPECT_EQ(obs.find(" FOUND 72694"), std::string::npos) << r.temp;
    } else {
      EXPECT_NE(obs.find(std::string(r.surface) + "\n"), std::string::npos) << r.temp << "\n" << obs;
      if (*r.thousand) {
        EXPECT_NE(obs.find(std::string(r.thousand) + "\n"), std::string::npos) << r.temp << "\n" << obs;
      } else {
        EXPECT_EQ(obs.find(" 32. "), std::string::npos) << r.temp << "\n" << obs;
      }
    }
    fs::remove(pd.at("MODEL/OBS/" + obs_name(20, 0) + ".DAT"));
  }
}

// A custom grid file of 103 lines from its first numbers (the rest 0, line
// 20 255), with lines replaced by text as given (line number from 1).
std::string grid_file(const std::vector<long long>& first, const std::map<int, std::string>& lines = {}) {
  std::string t;
  for (int n = 1; n <= 103; ++n) {
    if (const auto it = lines.find(n); it != lines.end()) {
      t += it->second + "\n";
      continue;
    }
    const long long v = n <= static_cast<int>(first.size()) ? first[static_cast<std::size_t>(n - 1)] : n == 20 ? 255 : 0;
    char b[16];
    std::snprintf(b, sizeof b, "%10lld\n", v);
    t += b;
  }
  return t;
}

// Custom grid files the converter cannot take are refused by what is wrong
// with them, with status 2 and no data file: a line that holds a fraction,
// a second word, bytes that are not text or nothing; a pole flag that is
// neither 0 nor 128; a Lambert grid given two cone latitudes (the maps
// place a Lambert grid on the cone tangent at one latitude); a mesh longer
// than half the earth.  Longitudes given from 0 to 360 or past 360 are
// taken, and the file opens with its corners where the grid is.
TEST_F(ObsConverter, CustomGridFilesRefusedByTheirFaultOrTakenInAnyTurnOfLongitude) {
  const std::vector<long long> us = {0, 121, 51, 25000, -125000, 128, 50000, -65000, 500, 500, 64};
  const std::vector<long long> lcc = {3, 60, 40, 20000, -120000, 8, -95000, 80000, 80000, 0, 64, 30000, 30000};
  const std::vector<long long> pst = {5, 50, 40, 30000, -125000, 8, -105000, 100000, 100000, 0, 64};
  auto with = [](std::vector<long long> v, int line, long long x) {
    v[static_cast<std::size_t>(line - 1)] = x;
    return v;
  };
  const struct {
    const char* what;
    std::string file;
    const char* says;
  } rows[] = {
      {"a fraction", grid_file(us, {{9, "     500.5"}}), "its line 9 holds \"500.5\", not one whole number"},
      {"a second word", grid_file(us, {{2, "       121 junk"}}), "its line 2 holds \"121 junk\", not one whole number"},
      {"bytes that are not text", grid_file(us, {{4, std::string("  25\x01\xff", 6)}}),
       "its line 4 holds bytes that are not text"},
      {"an empty line", grid_file(us, {{3, ""}}), "its line 3 is empty"},
      {"too few lines", grid_file(us).substr(0, 11 * 50), "holds 50 lines of numbers (103 are taken"},
      {"a pole flag of 1", grid_file(with(pst, 10, 1)), "gives the pole flag (line 10) 1 (0 north or 128 south"},
      {"1500 columns, more than the program takes", grid_file(with(pst, 2, 1500)),
       "gives 1500 by 40 points (2 to 1000 each way)"},
      {"two cone latitudes", grid_file(with(lcc, 13, 60000)),
       "gives two cone latitudes, 30.000 (line 12) and 60.000 (line 13)"},
      {"a mesh of 2,000,000 km", grid_file(with(with(lcc, 8, 2000000000), 9, 2000000000)),
       "gives a mesh length of 2000000000 m, longer than half the earth"},
      {"columns over 360 degrees", grid_file({0, 400, 11, 40000, 0, 128, 50000, 39900, 1000, 1000, 64}),
       "spans more than 360 degrees of longitude"},
      {"a first point beyond the pole", grid_file(with(pst, 4, 95000)),
       "gives the first point's latitude 95.000 (line 4), beyond a pole"},
      {"a mesh of 0", grid_file(with(pst, 8, 0)), "gives a mesh length of 0 m (lines 8 and 9 must be above 0)"},
      {"a negative mesh", grid_file(with(with(pst, 8, -100000), 9, -100000)),
       "gives a mesh length of -100000 m (lines 8 and 9 must be above 0)"},
      {"rows past the pole", grid_file({0, 11, 11, 85000, 0, 128, 95000, 10000, 1000, 1000, 64}),
       "reaches beyond a pole (latitudes 85.000 to 95.000 from lines 3, 4 and 10)"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    pd_.write_text("USER/BAD.GRD", r.file);
    EXPECT_EQ(run_in(pd_.path(), {exe_, "D01", "S12", "CBAD.GRD"}), 2);
    EXPECT_NE(pd_.read_text("out.txt").find(std::string("the custom grid description BAD.GRD")), std::string::npos)
        << pd_.read_text("out.txt");
    EXPECT_NE(pd_.read_text("out.txt").find(r.says), std::string::npos) << pd_.read_text("out.txt");
    for (const auto& e : fs::directory_iterator(pd_.at("MODEL")))
      EXPECT_TRUE(e.is_directory() || e.path().filename().string()[0] == '.') << e.path();
  }
  // Europe 40N to 70N, 10W to 10E (every half degree of longitude, every
  // degree of latitude) from its south-west corner 350E; 60W to 60E from
  // 300E to 420E; 40E to 100E from 400E to 460E.
  const struct {
    std::vector<long long> lines;
    double west;
  } turns[] = {{{0, 41, 31, 40000, 350000, 128, 70000, 10000, 500, 1000, 64}, -10},
               {{0, 121, 31, 40000, 300000, 128, 70000, 420000, 1000, 1000, 64}, -60},
               {{0, 121, 51, 25000, 400000, 128, 50000, 460000, 500, 500, 64}, 40}};
  const std::string name = obs_name(1, 12);
  for (const auto& t : turns) {
    SCOPED_TRACE(t.west);
    pd_.write_text("USER/TURN.GRD", grid_file(t.lines));
    std::error_code ec;
    fs::remove(pd_.at("MODEL/" + name + ".OBS"), ec);
    for (const auto& e : fs::recursive_directory_iterator(pd_.path(), ec))  // no map kept from the run before
      if (e.path().filename() == "INITMAP.CRD") fs::remove(e.path(), ec);
    ASSERT_EQ(run_in(pd_.path(), {exe_, "D01", "S12", "CTURN.GRD"}), 0) << pd_.read_text("out.txt");
    pd_.write_text("MACROS/TURN.CMD", "EMAC\nFULG\nDUMP ALAT SFC\nDUMP ALON SFC\n");
    std::string why;
    ASSERT_EQ(zvtest::run_program_headless(pd_.path(), {name + ".OBS", "TURN."}, 120, why), 0) << why;
    const auto d = zvtest::read_grid_dump(pd_.read_text("GRIDS.OUT"));
    ASSERT_EQ(d.size(), 2u) << pd_.read_text("ZORVANTIX.LOG");
    const int nx = static_cast<int>(t.lines[1]), ny = static_cast<int>(t.lines[2]);
    ASSERT_EQ(d[0].nx, nx);
    ASSERT_EQ(d[0].ny, ny);
    const double dlon = t.lines[8] / 1000.0, dlat = t.lines[9] / 1000.0, south = t.lines[3] / 1000.0;
    const std::size_t ne = static_cast<std::size_t>(nx) * ny - 1;
    EXPECT_NEAR(d[0].v[0], south, 0.005);
    EXPECT_NEAR(d[0].v[ne], south + (ny - 1) * dlat, 0.005);
    // DUMP gives longitudes west positive
    EXPECT_NEAR(std::remainder(-d[1].v[0] - t.west, 360.0), 0.0, 0.005);
    EXPECT_NEAR(std::remainder(-d[1].v[ne] - (t.west + (nx - 1) * dlon), 360.0), 0.0, 0.005);
  }
}

// ---- custom grids from every corner ---------------------------------------------

// cs2cs (PROJ) on one point: "x y" in, the two numbers out; false when it
// cannot be run.  Places on the navigation's sphere of radius 6371.2 km.
bool cs2cs(const std::string& from, const std::string& to, double a, double b, double& x, double& y) {
  char cmd[512];
  std::snprintf(cmd, sizeof cmd, "echo '%.9f %.9f' | cs2cs -f %%.9f %s +to %s 2>/dev/null", a, b, from.c_str(),
                to.c_str());
  FILE* f = ::popen(cmd, "r");
  if (!f) return false;
  const int n = std::fscanf(f, "%lf %lf", &x, &y);
  ::pclose(f);
  return n == 2 && std::isfinite(x) && std::isfinite(y);
}

struct Place {
  double lat, lon;  // east positive
};

// A custom grid of the table: its south-west point, size, step (degrees,
// or metres on a projected grid), and for a projected one its PROJ map.
struct CustomGrid {
  const char* what;
  int kind;  // 0 latitude-longitude, 3 Lambert conformal, 5 polar stereographic
  double lat_sw, lon_sw;
  int nx, ny;
  double step;
  double lov, latin;  // orientation and (Lambert) tangent latitude
  bool south;         // polar: about the south pole
  std::string proj() const {
    char b[200];
    if (kind == 3)
      std::snprintf(b, sizeof b, "+proj=lcc +lat_1=%g +lat_2=%g +lat_0=%g +lon_0=%g +R=6371200", latin, latin, latin, lov);
    else
      std::snprintf(b, sizeof b, "+proj=stere +lat_0=%d +lat_ts=%d +lon_0=%g +R=6371200", south ? -90 : 90,
                    south ? -60 : 60, lov);
    return b;
  }
  // The place of grid position (i, j), from 1 at the south-west point.
  bool at(double i, double j, Place& p) const {
    if (kind == 0) {
      p = {lat_sw + (j - 1) * step, lon_sw + (i - 1) * step};
      return true;
    }
    double x = 0, y = 0, lo = 0, la = 0;
    if (!cs2cs("+proj=lonlat +R=6371200", proj(), lon_sw, lat_sw, x, y)) return false;
    if (!cs2cs(proj(), "+proj=lonlat +R=6371200", x + (i - 1) * step, y + (j - 1) * step, lo, la)) return false;
    p = {la, lo};
    return true;
  }
};

// The 103 numbers of a custom grid description file for grid g given from
// the corner the scanning mode names (bit 128: the first column the east
// one; bit 64: the first row the south one; bit 32 orders nothing here),
// the corners as corner[south][east].
std::string custom_file(const CustomGrid& g, int scan, const Place corner[2][2]) {
  const bool east = (scan & 128) != 0, south = (scan & 64) != 0;
  const Place first = corner[south ? 1 : 0][east ? 1 : 0], last = corner[south ? 0 : 1][east ? 0 : 1];
  std::vector<long long> d(103, 0);
  d[0] = g.kind;
  d[1] = g.nx;
  d[2] = g.ny;
  d[3] = std::llround(first.lat * 1000);
  d[4] = std::llround(first.lon * 1000);
  d[10] = scan;
  d[19] = 255;
  if (g.kind == 0) {
    d[5] = 128;
    d[6] = std::llround(last.lat * 1000);
    d[7] = std::llround(last.lon * 1000);
    d[8] = std::llround(g.step * 1000);  // longitude step
    d[9] = std::llround(g.step * 1000);  // latitude step
  } else {
    d[5] = 8;
    d[6] = std::llround(g.lov * 1000);
    d[7] = d[8] = std::llround(g.step);
    d[9] = g.south ? 128 : 0;
    if (g.kind == 3) d[11] = d[12] = std::llround(g.latin * 1000);
  }
  d[100] = std::llround(0.5 * (first.lat + last.lat) * 1000);
  d[101] = std::llround(0.5 * (first.lon + last.lon) * 1000);
  d[102] = 10000;
  std::string t;
  for (long long x : d) {
    char b[16];
    std::snprintf(b, sizeof b, "%10lld\n", x);
    t += b;
  }
  return t;
}

// The last number on the last run-log line that begins with key.
std::vector<double> last_logged(const std::string& log, const std::string& key) {
  const std::size_t p = log.rfind(key);
  std::vector<double> v;
  if (p == std::string::npos) return v;
  std::istringstream in(log.substr(p + key.size(), log.find('\n', p) - p - key.size()));
  for (double x; in >> x;) v.push_back(x);
  return v;
}

// Custom grids over North America, Europe and the southern hemisphere,
// latitude-longitude, Lambert conformal and polar stereographic, each given
// from every corner its scanning mode allows (0, 32, ..., 224): the
// converter places the analysis' latitudes and longitudes where the grid
// definition puts the corners (PROJ's cs2cs for the projected grids), and
// the program draws the map under it centred on the grid's middle (the
// centre its map set-up logs, " FLAT,FLON,..." with the longitude west
// positive), not thousands of kilometres off.
TEST(ObsCustomGrids, EveryCornerAndScanningModePlacedWhereTheGridIs) {
  const std::string exe = tool("OBS2QDX");
  ASSERT_TRUE(fs::exists(exe)) << exe;
  ASSERT_FALSE(zvtest::built_program().empty());
  double tx = 0, ty = 0;
  if (!cs2cs("+proj=lonlat +R=6371200", "+proj=stere +lat_0=90 +lat_ts=60 +lon_0=0 +R=6371200", 0, 60, tx, ty))
    ZV_SKIP_MISSING() << "no cs2cs";
  zvtest::ProgDir pd;
  pd.copy_default_tree();
  // reports of the time at a few stations of the table, on every continent
  pd.write_text("OBS/few.txt",
                "KOKC 011152Z 18010KT 10SM CLR 25/20 A3000=\nEGLL 011150Z 24008KT 9999 FEW030 18/10 Q1015=\n"
                "YSSY 011200Z 27015KT 9999 FEW030 12/05 Q1020=\nSAEZ 011200Z 36005KT 9999 SCT020 08/04 Q1012=\n");
  const CustomGrid grids[] = {
      {"latitude-longitude North America", 0, 25, -125, 61, 26, 1.0, 0, 0, false},
      {"latitude-longitude Europe", 0, 35, -10, 51, 36, 1.0, 0, 0, false},
      {"latitude-longitude southern hemisphere", 0, -45, 110, 46, 36, 1.0, 0, 0, false},
      {"Lambert North America", 3, 20, -120, 40, 30, 100000, -95, 40, false},
      {"Lambert Europe", 3, 35, -15, 40, 30, 100000, 10, 50, false},
      {"polar stereographic North America", 5, 25, -120, 50, 30, 100000, -95, 0, false},
      {"polar stereographic Europe", 5, 35, -20, 40, 30, 100000, 10, 0, false},
  };
  const std::string name = obs_name(1, 12);
  for (const CustomGrid& g : grids) {
    Place corner[2][2], centre{};  // [south][east]: 0 north / west
    ASSERT_TRUE(g.at(1, g.ny, corner[0][0]) && g.at(g.nx, g.ny, corner[0][1]) && g.at(1, 1, corner[1][0]) &&
                g.at(g.nx, 1, corner[1][1]) && g.at(0.5 * (g.nx + 1), 0.5 * (g.ny + 1), centre));
    for (int scan = 0; scan < 256; scan += 32) {
      SCOPED_TRACE(std::string(g.what) + ", scanning mode " + std::to_string(scan));
      pd.write_text("USER/CORNER.grd", custom_file(g, scan, corner));
      // a few reports, one on the grid: nothing analysed (status 1), the
      // grid's places written all the same
      ASSERT_EQ(run_in(pd.path(), {exe, "D01", "S12", "CCORNER"}), 1) << pd.read_text("out.txt");
      std::error_code ec;
      for (const auto& e : fs::recursive_directory_iterator(pd.path(), ec))  // no map kept from the run before
        if (e.path().filename() == "INITMAP.CRD") fs::remove(e.path(), ec);
      fs::remove(pd.at("ZORVANTIX.LOG"), ec);
      pd.write_text("MACROS/CORNERS.CMD", "EMAC\nFULG\nDUMP ALAT SFC\nDUMP ALON SFC\n");
      std::string why;
      ASSERT_EQ(zvtest::run_program_headless(pd.path(), {name + ".OBS", "CORNERS."}, 120, why), 0) << why;
      const auto d = zvtest::read_grid_dump(pd.read_text("GRIDS.OUT"));
      ASSERT_EQ(d.size(), 2u) << pd.read_text("ZORVANTIX.LOG");
      ASSERT_EQ(d[0].nx, g.nx);
      ASSERT_EQ(d[0].ny, g.ny);
      // rows from the south: corner [south][east] at row 0 or ny-1, column 0 or nx-1
      for (int sj = 0; sj < 2; ++sj)
        for (int ei = 0; ei < 2; ++ei) {
          const std::size_t k = static_cast<std::size_t>((sj ? 0 : g.ny - 1) * g.nx + (ei ? g.nx - 1 : 0));
          EXPECT_NEAR(d[0].v[k], corner[sj][ei].lat, 0.005) << "corner " << sj << ei;
          // DUMP gives longitudes west positive
          EXPECT_NEAR(std::remainder(-d[1].v[k] - corner[sj][ei].lon, 360.0), 0.0, 0.005) << "corner " << sj << ei;
        }
      const std::vector<double> c = last_logged(pd.read_text("ZORVANTIX.LOG"), "FLAT,FLON,BLOWUP,YJ,XI");
      ASSERT_GE(c.size(), 2u) << pd.read_text("ZORVANTIX.LOG");
      EXPECT_NEAR(c[0], centre.lat, 0.05) << "map centre latitude";
      EXPECT_NEAR(std::remainder(-c[1] - centre.lon, 360.0), 0.0, 0.05) << "map centre longitude";
    }
  }
  // Scanning bits the description has no meaning for, and a last point the
  // first point, scanning mode and steps do not lead to, are refused by name.
  const CustomGrid& na = grids[0];
  Place corner[2][2];
  ASSERT_TRUE(na.at(1, na.ny, corner[0][0]) && na.at(na.nx, na.ny, corner[0][1]) && na.at(1, 1, corner[1][0]) &&
              na.at(na.nx, 1, corner[1][1]));
  std::string bad = custom_file(na, 64, corner);
  bad.replace(10 * 11, 10, "        80");  // line 11: 10 columns and its newline each
  pd.write_text("USER/BAD.grd", bad);
  EXPECT_EQ(run_in(pd.path(), {exe, "D01", "S12", "CBAD"}), 2);
  EXPECT_NE(pd.read_text("out.txt").find("the custom grid description BAD.grd gives the scanning mode 80"),
            std::string::npos) << pd.read_text("out.txt");
  pd.write_text("USER/BAD.grd", custom_file(na, 0, corner).replace(10 * 11, 10, "        64"));
  EXPECT_EQ(run_in(pd.path(), {exe, "D01", "S12", "CBAD"}), 2);
  EXPECT_NE(pd.read_text("out.txt").find("the custom grid description BAD.grd: its last point 25.000 -65.000 is not "
                                         "where its first point 50.000 -125.000, scanning mode 64"),
            std::string::npos) << pd.read_text("out.txt");
  // Southern projected grids, which the maps cannot draw, are refused by name.
  const CustomGrid southern[] = {{"polar stereographic south", 5, -45, 100, 40, 30, 100000, 135, 0, true},
                                 {"Lambert south", 3, -45, 110, 40, 30, 100000, 145, -35, false}};
  for (const CustomGrid& g : southern) {
    Place c[2][2];
    ASSERT_TRUE(g.at(1, g.ny, c[0][0]) && g.at(g.nx, g.ny, c[0][1]) && g.at(1, 1, c[1][0]) && g.at(g.nx, 1, c[1][1]));
    pd.write_text("USER/SOUTH.grd", custom_file(g, 64, c));
    EXPECT_EQ(run_in(pd.path(), {exe, "D01", "S12", "CSOUTH"}), 2) << g.what;
    EXPECT_NE(pd.read_text("out.txt").find("the custom grid description SOUTH.grd is a southern "), std::string::npos)
        << pd.read_text("out.txt");
  }
}

// cs2cs (PROJ) on many points at once: "a b" pairs in, pairs out; false
// when it cannot be run or answers fewer.
bool cs2cs_many(const std::string& folder, const std::string& from, const std::string& to,
                const std::vector<std::pair<double, double>>& in, std::vector<std::pair<double, double>>& out) {
  const std::string file = folder + "/cs2cs-in.txt";
  {
    std::ofstream o(file);
    o.precision(12);
    for (const auto& [a, b] : in) o << a << ' ' << b << '\n';
  }
  const std::string cmd = "cs2cs -f %.9f " + from + " +to " + to + " < " + file + " 2>/dev/null";
  FILE* f = ::popen(cmd.c_str(), "r");
  if (!f) return false;
  out.clear();
  char line[256];
  while (std::fgets(line, sizeof line, f)) {
    double a = 0, b = 0;
    if (std::sscanf(line, "%lf %lf", &a, &b) == 2) out.emplace_back(a, b);
  }
  ::pclose(f);
  return out.size() == in.size();
}

// Custom grids that hold the date line or the north pole: a latitude-
// longitude grid 40N to 70N, 160E to 160W every degree, a Lambert grid
// tangent at 50N about 150W whose first point is 40N 170E, and a polar
// stereographic grid of 61 by 61 points 100 km apart centred on the pole.
// Every point's ALAT and ALON read back with DUMP is where the grid puts it
// (the latitude-longitude grid's own steps, cs2cs for the projected ones),
// and EDIR is the bearing of the grid's y axis (cs2cs: the place 100 m up
// the y axis), away from the pole itself; the longitudes are compared as
// directions (any turn of the earth).
TEST(ObsCustomGrids, DateLineAndPoleGridsKeepEveryLongitude) {
  const std::string exe = tool("OBS2QDX");
  ASSERT_TRUE(fs::exists(exe)) << exe;
  ASSERT_FALSE(zvtest::built_program().empty());
  double tx = 0, ty = 0;
  if (!cs2cs("+proj=lonlat +R=6371200", "+proj=stere +lat_0=90 +lat_ts=60 +lon_0=0 +R=6371200", 0, 60, tx, ty))
    ZV_SKIP_MISSING() << "no cs2cs";
  zvtest::ProgDir pd;
  pd.copy_default_tree();
  pd.write_text("OBS/few.txt",
                "PANC 011153Z 18010KT 10SM CLR 15/10 A3000=\nPADK 011156Z 24008KT 9999 FEW030 08/05 A2990=\n"
                "PAOM 011153Z 27015KT 9999 FEW030 10/05 A2995=\nUHMA 011200Z 36005KT 9999 SCT020 08/04 Q1012=\n");
  struct Case {
    const char* what;
    std::string lines;  // lines 1 to 13 of the description
    std::string proj;   // the PROJ map ("" latitude-longitude)
    double x0, y0, step;  // plane place of the first point and the mesh
  };
  double ax = 0, ay = 0;
  const std::string lcc = "+proj=lcc +lat_1=50 +lat_2=50 +lon_0=-150 +R=6371200";
  ASSERT_TRUE(cs2cs("+proj=lonlat +R=6371200", lcc, 170, 40, ax, ay));
  // the polar grid's first point 3000 km below and left of the pole, as the
  // file holds it (to thousandths of a degree), and its plane place
  const std::string pst = "+proj=stere +lat_0=90 +lat_ts=60 +lon_0=0 +R=6371200";
  double plo = 0, pla = 0, px = 0, py = 0;
  ASSERT_TRUE(cs2cs(pst, "+proj=lonlat +R=6371200", -3000000, -3000000, plo, pla));
  plo = std::round(plo * 1000) / 1000;
  pla = std::round(pla * 1000) / 1000;
  ASSERT_TRUE(cs2cs("+proj=lonlat +R=6371200", pst, plo, pla, px, py));
  const std::vector<Case> cases = {
      {"latitude-longitude 40N to 70N, 160E to 160W", "0 41 31 40000 160000 128 70000 -160000 1000 1000 64 0 0", "",
       0, 0, 1},
      {"Lambert tangent at 50N about 150W from 40N 170E", "3 50 40 40000 170000 8 -150000 100000 100000 0 64 50000 50000",
       lcc, ax, ay, 100000},
      {"polar stereographic centred on the pole",
       "5 61 61 " + std::to_string(std::lround(pla * 1000)) + " " + std::to_string(std::lround(plo * 1000)) +
           " 8 0 100000 100000 0 64 0 0",
       pst, px, py, 100000},
  };
  const std::string name = obs_name(1, 12);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::istringstream in(c.lines);
    std::string file;
    int count = 0;
    for (long long v; in >> v; ++count) {
      char b[16];
      std::snprintf(b, sizeof b, "%10lld\n", v);
      file += b;
    }
    for (; count < 103; ++count) file += count == 19 ? "       255\n" : "         0\n";
    pd.write_text("USER/EDGE.GRD", file);
    std::error_code ec;
    fs::remove(pd.at("MODEL/" + name + ".OBS"), ec);
    for (const auto& e : fs::recursive_directory_iterator(pd.path(), ec))  // no map kept from the run before
      if (e.path().filename() == "INITMAP.CRD") fs::remove(e.path(), ec);
    ASSERT_EQ(run_in(pd.path(), {exe, "D01", "S12", "CEDGE.GRD"}), 0) << pd.read_text("out.txt");
    pd.write_text("MACROS/EDGE.CMD", "EMAC\nFULG\nDUMP ALAT SFC\nDUMP ALON SFC\nDUMP EDIR SFC\n");
    std::string why;
    ASSERT_EQ(zvtest::run_program_headless(pd.path(), {name + ".OBS", "EDGE."}, 120, why), 0) << why;
    const auto d = zvtest::read_grid_dump(pd.read_text("GRIDS.OUT"));
    ASSERT_EQ(d.size(), 3u) << pd.read_text("ZORVANTIX.LOG");
    const int nx = d[0].nx, ny = d[0].ny;
    ASSERT_EQ(d[1].v.size(), static_cast<std::size_t>(nx) * ny);
    // the places of every point and of the point 100 m up the y axis
    std::vector<std::pair<double, double>> at, up;
    if (c.proj.empty()) {
      for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) at.emplace_back(160.0 + i, 40.0 + j);
    } else {
      std::vector<std::pair<double, double>> xy, xy_up;
      for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
          xy.emplace_back(c.x0 + i * c.step, c.y0 + j * c.step);
          xy_up.emplace_back(c.x0 + i * c.step, c.y0 + j * c.step + 100.0);
        }
      ASSERT_TRUE(cs2cs_many(pd.path(), c.proj, "+proj=lonlat +R=6371200", xy, at));
      ASSERT_TRUE(cs2cs_many(pd.path(), c.proj, "+proj=lonlat +R=6371200", xy_up, up));
    }
    constexpr double rad = 3.14159265358979323846 / 180;
    double worst_lat = 0, worst_lon = 0, worst_dir = 0;
    for (std::size_t k = 0; k < at.size(); ++k) {
      const double lat = at[k].second, lon = at[k].first;
      worst_lat = std::max(worst_lat, std::fabs(d[0].v[k] - lat));
      if (lat > 89.99) continue;  // the pole has every longitude
      // DUMP gives longitudes west positive
      worst_lon = std::max(worst_lon, std::fabs(std::remainder(-d[1].v[k] - lon, 360.0)));
      double dir = 0;
      if (!c.proj.empty()) {
        const double p1 = lat * rad, p2 = up[k].second * rad, dl = (up[k].first - lon) * rad;
        dir = std::atan2(std::sin(dl) * std::cos(p2), std::cos(p1) * std::sin(p2) - std::sin(p1) * std::cos(p2) * std::cos(dl)) /
              rad;
      }
      worst_dir = std::max(worst_dir, std::fabs(std::remainder(d[2].v[k] - dir, 360.0)));
    }
    EXPECT_LE(worst_lat, 0.005);
    EXPECT_LE(worst_lon, 0.005);
    EXPECT_LE(worst_dir, 0.01);
    std::printf("%s: largest difference ALAT %.4f, ALON %.4f, EDIR %.4f degrees\n", c.what, worst_lat, worst_lon,
                worst_dir);
  }
}

// A custom map (CSTMGRID) over Alaska and the date line that reaches past
// the analysis' grid (NWS grid 211): the points off the data are missing
// in ALON as in ALAT, with the missing value itself (9.9E31), not turned to
// -9.9E31 with the longitudes' sign.
TEST_F(ObsConverter, CustomMapPointsOffTheDataKeepTheMissingValue) {
  ASSERT_EQ(run_in(pd_.path(), {exe_, "D01", "S12", "N211"}), 0) << pd_.read_text("out.txt");
  const std::string name = obs_name(1, 12);
  const zvtest::ProgDir& pd = pd_;
  pd.write_text("USER/AKLCC.GRD", grid_file({3, 50, 40, 40000, 170000, 8, -150000, 100000, 100000, 0, 64, 50000, 50000}));
  pd.write_text("MACROS/CG.CMD", "EMAC\nCSTMGRID AKLCC.GRD\nFULG\nDUMP ALAT\nDUMP ALON\n");
  std::string why;
  ASSERT_EQ(zvtest::run_program_headless(pd.path(), {name + ".OBS", "CG."}, 120, why), 0) << why;
  const auto d = zvtest::read_grid_dump(pd.read_text("GRIDS.OUT"));
  ASSERT_EQ(d.size(), 2u) << pd.read_text("ZORVANTIX.LOG");
  ASSERT_EQ(d[0].v.size(), 50u * 40u);
  ASSERT_EQ(d[1].v.size(), d[0].v.size());
  int missing = 0, placed = 0, wrong = 0;
  for (std::size_t k = 0; k < d[0].v.size(); ++k) {
    if (d[0].v[k] > 1e30) {
      ++missing;
      if (d[1].v[k] != 0.99e32) ++wrong;
    } else {
      ++placed;
      if (!(std::fabs(d[1].v[k]) < 360.5)) ++wrong;
    }
  }
  EXPECT_EQ(wrong, 0) << "points whose ALON is not the missing value where ALAT is, or no longitude where it is not";
  EXPECT_GT(missing, 0);
  EXPECT_GT(placed, 0);
}

// ---- the downloader ------------------------------------------------------------

// A one-connection-at-a-time HTTP server on the loopback: /whole answers a
// body, /short promises more than it sends, /endless sends without end (no
// length), /big announces 3 MB, /slow sends 2 bytes a second, /steady 40 kB
// a second without end; anything else is 404.  The endless answers stop
// when the client goes away or the server ends (at most 180 s).
class Server {
 public:
  explicit Server(std::string body) : body_(std::move(body)) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t l = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &l);
    port_ = ntohs(a.sin_port);
    ::listen(fd_, 8);
    th_ = std::thread([this] { loop(); });
  }
  ~Server() {
    stop_ = true;
    ::shutdown(fd_, SHUT_RDWR);
    ::close(fd_);
    th_.join();
  }
  int port() const { return port_; }
  int requests() const { return requests_; }

 private:
  void loop() {
    while (!stop_) {
      const int c = ::accept(fd_, nullptr, nullptr);
      if (c < 0) return;
      std::string req;
      char b[2048];
      while (req.find("\r\n\r\n") == std::string::npos) {
        const ssize_t n = ::recv(c, b, sizeof b, 0);
        if (n <= 0) break;
        req.append(b, static_cast<std::size_t>(n));
      }
      ++requests_;
      if (req.rfind("GET /endless ", 0) == 0 || req.rfind("GET /slow ", 0) == 0 || req.rfind("GET /steady ", 0) == 0) {
        stream(c, req);
        ::close(c);
        continue;
      }
      std::string out;
      if (req.rfind("GET /whole ", 0) == 0) {
        out = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body_.size()) + "\r\nConnection: close\r\n\r\n" +
              body_;
      } else if (req.rfind("GET /big ", 0) == 0) {
        out = "HTTP/1.1 200 OK\r\nContent-Length: 3145728\r\nConnection: close\r\n\r\n" + body_;
      } else if (req.rfind("GET /short ", 0) == 0) {
        out = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body_.size() * 4) +
              "\r\nConnection: close\r\n\r\n" + body_;
      } else {
        out = "HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\nConnection: close\r\n\r\nnot found";
      }
      for (std::size_t s = 0; s < out.size();) {
        const ssize_t n = ::send(c, out.data() + s, out.size() - s, MSG_NOSIGNAL);
        if (n <= 0) break;
        s += static_cast<std::size_t>(n);
      }
      ::close(c);
    }
  }
  // An answer without end, at the pace its path asks for.
  void stream(int c, const std::string& req) {
    const bool slow = req.rfind("GET /slow ", 0) == 0, steady = req.rfind("GET /steady ", 0) == 0;
    const std::string head = "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n";
    if (::send(c, head.data(), head.size(), MSG_NOSIGNAL) <= 0) return;
    const std::string chunk(slow ? 2 : steady ? 2000 : 65536, 'x');
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(180);
    while (!stop_ && std::chrono::steady_clock::now() < until) {
      if (::send(c, chunk.data(), chunk.size(), MSG_NOSIGNAL) <= 0) return;
      if (slow) std::this_thread::sleep_for(std::chrono::seconds(1));
      if (steady) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  std::string body_;
  int fd_ = -1, port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> requests_{0};
  std::thread th_;
};

// A port nothing listens on.
int closed_port() {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t l = sizeof a;
  ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &l);
  ::close(s);
  return ntohs(a.sin_port);
}

TEST(Downloader, WholeFilesArriveAndFailuresLeaveNothingHalfWritten) {
  const std::string exe = tool("FETCHWX");
  ASSERT_TRUE(fs::exists(exe)) << exe;
  zvtest::ProgDir pd;
  pd.copy_default_tree();
  std::string body(300000, '\0');
  for (std::size_t k = 0; k < body.size(); ++k) body[k] = static_cast<char>((k * 7919) % 251);
  Server srv(body);
  const std::string base = "http://127.0.0.1:" + std::to_string(srv.port());
  const std::map<std::string, std::string> env = {{"FETCHWX_TIME", "2026121406"}};

  // A whole file, named from the run time and each forecast hour.
  pd.write_text("GRIB/USER/GFS TEST.DAT",
                "# a test selection\nFOLDER GRIB\nHOURS 0 6 6\nWAIT 0\nGET " + base +
                    "/whole gfs.t{HH}z.{YYYY}{MM}{DD}.f{FFF}\n");
  ASSERT_EQ(run_in(pd.path(), {exe, "GFS TEST.DAT   "}, 120, env), 0) << pd.read_text("out.txt");
  EXPECT_EQ(pd.read_text("GRIB/gfs.t06z.20261214.f000"), body);
  EXPECT_EQ(pd.read_text("GRIB/gfs.t06z.20261214.f006"), body);
  EXPECT_NE(pd.read_text("FETCHWX.LOG").find("all 2 file(s) whole"), std::string::npos);

  // Failures: 404 (not tried again), a refused connection (tried again),
  // a body cut short: each ends 1, names the file, and leaves the earlier
  // whole copy as it was and no partial file.
  pd.write_text("OBS/sao.txt", "EARLIER WHOLE COPY");
  const struct {
    std::string url;
    const char* says;
  } rows[] = {
      {base + "/missing", "the server answered 404"},
      {"http://127.0.0.1:" + std::to_string(closed_port()) + "/whole", "FAILED"},
      {base + "/short", "the transfer ended early"},
  };
  for (const auto& r : rows) {
    pd.write_text("GRIB/USER/OBS1.DAT", "FOLDER OBS\nRUN 1 0\nRETRIES 2\nWAIT 0\nGET " + r.url + " sao.txt\n");
    EXPECT_EQ(run_in(pd.path(), {exe, "OBS1.DAT"}, 120, env), 1) << r.url;
    EXPECT_NE(pd.read_text("out.txt").find(r.says), std::string::npos) << pd.read_text("out.txt");
    EXPECT_EQ(pd.read_text("OBS/sao.txt"), "EARLIER WHOLE COPY") << r.url;
    EXPECT_FALSE(fs::exists(pd.at("OBS/sao.txt.part"))) << r.url;
  }

  // Selection files it will not use: end 2, nothing fetched.
  const int before = srv.requests();
  const struct {
    std::string text;
    const char* says;
  } bad[] = {
      {"GET file:///etc/passwd x\n", "not an http or https address"},
      {"GET " + base + "/whole ../outside\n", "not a plain file name"},
      {"GET " + base + "/whole .hidden\n", "not a plain file name"},
      {"GET " + base + "/whole f{FFF}\n", "needs a HOURS line"},
      {"FOLDER /tmp\nGET " + base + "/whole x\n", "FOLDER takes one of"},
      {"SHELL rm -rf /\n", "unknown keyword"},
  };
  for (const auto& b : bad) {
    pd.write_text("GRIB/USER/BAD.DAT", b.text);
    EXPECT_EQ(run_in(pd.path(), {exe, "BAD.DAT"}, 60, env), 2) << b.text;
    EXPECT_NE(pd.read_text("out.txt").find(b.says), std::string::npos) << pd.read_text("out.txt");
  }
  EXPECT_EQ(run_in(pd.path(), {exe, "../../x.DAT"}, 60, env), 2);
  EXPECT_EQ(run_in(pd.path(), {exe, "NONE.DAT"}, 60, env), 2);
  EXPECT_EQ(srv.requests(), before);
  EXPECT_FALSE(fs::exists(pd.at("GRIB/outside")));
}

// The limits of one file: an endless answer stops at the largest size, an
// announced size past it is refused at once, a server too slow is given up
// after the rate's time and one steady but too long after the longest time;
// each ends 1, names the limit and leaves no file.  A selection that
// expands past 5000 downloads, or names a download after one of the
// program's own files, ends 2 before anything is fetched.
TEST(Downloader, LimitsOfSizeTimeRateCountAndNames) {
  const std::string exe = tool("FETCHWX");
  ASSERT_TRUE(fs::exists(exe)) << exe;
  zvtest::ProgDir pd;
  pd.copy_default_tree();
  Server srv(std::string(1000, 'b'));
  const std::string base = "http://127.0.0.1:" + std::to_string(srv.port());
  const std::map<std::string, std::string> env = {{"FETCHWX_TIME", "2026121406"}};
  const struct {
    std::string limits, path;
    const char* says;
  } rows[] = {
      {"MAXSIZE 1\n", "/endless", "larger than the largest size of 1 MB"},
      {"MAXSIZE 1\n", "/big", "larger than the largest size of 1 MB"},
      {"MINRATE 100 5\n", "/slow", "slower than 100 bytes a second for 5 s"},
      {"MAXTIME 10\nMINRATE 100 5\n", "/steady", "not whole after the longest time of 10 s"},
  };
  for (const auto& r : rows) {
    pd.write_text("GRIB/USER/LIMIT.DAT", "FOLDER GRIB\nRETRIES 1\nWAIT 0\n" + r.limits + "GET " + base + r.path + " f.grb2\n");
    EXPECT_EQ(run_in(pd.path(), {exe, "LIMIT.DAT"}, 120, env), 1) << r.path;
    const std::string out = pd.read_text("out.txt");
    EXPECT_NE(out.find(r.says), std::string::npos) << out;
    EXPECT_FALSE(fs::exists(pd.at("GRIB/f.grb2"))) << r.path;
    EXPECT_FALSE(fs::exists(pd.at("GRIB/f.grb2.part"))) << r.path;
  }
  // refused before a request
  const int before = srv.requests();
  const std::string grid_table = pd.read_text("GRIB/GRID.DAT");
  std::string many = "HOURS 0 9999 1\n";
  for (int k = 0; k < 9990; ++k) many += "GET " + base + "/whole f" + std::to_string(k) + ".{FFF}\n";
  const struct {
    std::string text;
    const char* says;
  } bad[] = {
      {many, "more than 5000 downloads"},
      {"HOURS 0 6000 1\nGET " + base + "/whole f{FFF}\n", "more than 5000 downloads"},
      {"GET " + base + "/whole GRID.DAT\n", "GRID.DAT is a name of the program's own files"},
      {"GET " + base + "/whole grid.dat\n", "is a name of the program's own files"},
      {"FOLDER OBS\nGET " + base + "/whole FETCHWX.LOG\n", "is a name of the program's own files"},
      {"MAXSIZE 0\nGET " + base + "/whole x\n", "MAXSIZE takes"},
      {"MINRATE 100\nGET " + base + "/whole x\n", "MINRATE takes"},
  };
  for (const auto& b : bad) {
    pd.write_text("GRIB/USER/BAD.DAT", b.text);
    EXPECT_EQ(run_in(pd.path(), {exe, "BAD.DAT"}, 60, env), 2) << b.says;
    EXPECT_NE(pd.read_text("out.txt").find(b.says), std::string::npos) << pd.read_text("out.txt");
  }
  EXPECT_EQ(srv.requests(), before);
  EXPECT_EQ(pd.read_text("GRIB/GRID.DAT"), grid_table);
  // the limits that fit let a whole file through
  pd.write_text("GRIB/USER/FITS.DAT", "MAXSIZE 1\nMAXTIME 10\nMINRATE 100 5\nGET " + base + "/whole f.grb2\n");
  EXPECT_EQ(run_in(pd.path(), {exe, "FITS.DAT"}, 60, env), 0) << pd.read_text("out.txt");
  EXPECT_EQ(pd.read_text("GRIB/f.grb2"), std::string(1000, 'b'));
}

// Every selection file shipped in GRIB/USER reads, names a list entry of
// its menu, and asks for web addresses and plain names at a run time.
TEST(Downloader, ShippedSelectionFilesReadAndAreListed) {
  const fs::path dir = fs::path(zvtest::source_dir()) / "program" / "GRIB" / "USER";
  std::string lists;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().extension() != ".DAT") lists += slurp(e.path().string());
  int n = 0;
  for (const auto& e : fs::directory_iterator(dir)) {
    if (e.path().extension() != ".DAT") continue;
    ++n;
    std::ifstream in(e.path());
    zv::fetch::Selection s;
    ASSERT_EQ(zv::fetch::read_selection(in, s), "") << e.path();
    std::vector<zv::fetch::Download> d;
    ASSERT_EQ(zv::fetch::downloads(s, {2026, 12, 14, 6}, d), "") << e.path();
    EXPECT_FALSE(d.empty());
    for (const auto& x : d) EXPECT_EQ(x.url.rfind("https://", 0), 0u) << x.url;
    const std::string name = e.path().stem().string();
    EXPECT_LE(name.size(), 28u) << name;  // the menu's command line keeps ".DAT" whole
    EXPECT_NE(lists.find(name + "\n"), std::string::npos) << name << " is in no selection list";
  }
  EXPECT_GE(n, 7);
  // the newest whole run: runs every 6 hours, whole 5 hours after
  const zv::fetch::RunTime r = zv::fetch::newest_run(1797222000, 6, 5);  // 2026-12-14 04:20 UTC
  EXPECT_EQ(r.yr * 1000000 + r.mo * 10000 + r.da * 100 + r.hr, 2026121318);
}

// ---- one run at a time, own files in the folder --------------------------------

// The outside programs, each with a command line that does little.
struct Outside {
  const char* program;
  std::vector<std::string> args;
};
const Outside kOutside[] = {
    {"NGRB2QDX32", {}},       {"NMOSGRB2QDX32", {}}, {"GRIB2QDX32", {"OCTETS.WFG"}},
    {"OBS2QDX", {"D02", "S03"}}, {"FETCHWX", {"NONE.DAT"}},
};

// While another run holds a program's lock, a second run ends 3 at once
// with the reason, its log as the first run left it and nothing written.
TEST(OutsidePrograms, SecondRunRefusedWhileTheFirstHoldsTheFolder) {
  zvtest::ProgDir pd;
  pd.copy_default_tree();
  for (const Outside& o : kOutside) {
    const std::string exe = tool(o.program);
    ASSERT_TRUE(fs::exists(exe)) << exe;
    const std::string name = o.program;
    pd.write_text(name + ".LOG", "THE FIRST RUN'S LOG\n");
    zv::FolderLock first;
    long holder = 0;
    std::string why;
    ASSERT_TRUE(first.take(pd.at(name + ".LCK"), holder, why)) << why;
    std::vector<std::string> argv = {exe};
    argv.insert(argv.end(), o.args.begin(), o.args.end());
    EXPECT_EQ(run_in(pd.path(), argv), 3) << name;
    EXPECT_NE(pd.read_text("out.txt").find(name + ": ANOTHER " + name + " RUN IS AT WORK IN THIS PROGRAM FOLDER"),
              std::string::npos) << pd.read_text("out.txt");
    EXPECT_EQ(pd.read_text(name + ".LOG"), "THE FIRST RUN'S LOG\n") << name;
    first.release();
    // the lock free again: the program runs (and writes its log)
    EXPECT_NE(run_in(pd.path(), argv), 3) << name;
    EXPECT_NE(pd.read_text(name + ".LOG"), "THE FIRST RUN'S LOG\n") << name;
  }
  for (const auto& e : fs::directory_iterator(pd.at("MODEL"))) EXPECT_TRUE(e.is_directory() || e.path().filename().string()[0] == '.') << e.path();
}

// A log (and the decoder's trace) that is a link to a file outside the
// program folder is replaced by a file of the folder: the outside file is
// never written.
TEST(OutsidePrograms, LogsAreNeverWrittenThroughLinksOutOfTheFolder) {
  zvtest::ProgDir pd, elsewhere;
  pd.copy_default_tree();
  const std::string ext = zvtest::extdata_dir();
  const bool grib = !ext.empty() && fs::exists(ext + "/grib2/regular_latlon_surface.grib2");
  if (grib) fs::copy_file(ext + "/grib2/regular_latlon_surface.grib2", pd.at("GRIB/surface.grib2"));
  for (const Outside& o : kOutside) {
    const std::string name = o.program;
    std::vector<std::string> own = {name + ".LOG"};
    if (name == "NGRB2QDX32" && grib) own.push_back("ZORVANTIX-C.TXT");
    for (const std::string& f : own) {
      elsewhere.write_text(f, "NOT THE PROGRAM'S\n");
      fs::remove(pd.at(f));
      fs::create_symlink(elsewhere.at(f), pd.at(f));
    }
    std::vector<std::string> argv = {tool(name)};
    argv.insert(argv.end(), o.args.begin(), o.args.end());
    EXPECT_NE(run_in(pd.path(), argv), 3) << name;
    for (const std::string& f : own) {
      EXPECT_EQ(elsewhere.read_text(f), "NOT THE PROGRAM'S\n") << f;
      EXPECT_FALSE(fs::is_symlink(pd.at(f))) << f;
      EXPECT_TRUE(fs::is_regular_file(pd.at(f))) << f;
    }
  }
  if (!grib) ZV_SKIP_MISSING() << "no shared GRIB2 file: the decoder's trace not tried";
}

// Two conversions started together in one folder: one converts, the other
// converts too or is refused (status 3); never a failed rename, never a
// temporary file left behind.
TEST(OutsidePrograms, TwoConversionsTogetherLeaveOneWholeResult) {
  const std::string ext = zvtest::extdata_dir();
  if (ext.empty() || !fs::exists(ext + "/grib2/regular_latlon_surface.grib2")) ZV_SKIP_MISSING() << "GRIB2 files";
  const std::string exe = tool("NGRB2QDX32");
  for (int round = 0; round < 5; ++round) {
    zvtest::ProgDir pd;
    pd.copy_default_tree();
    fs::copy_file(ext + "/grib2/regular_latlon_surface.grib2", pd.at("GRIB/surface.grib2"));
    int st[2] = {-1, -1};
    std::thread a([&] { st[0] = run_in(pd.path(), {exe}, 120, {}, "a.txt"); });
    std::thread b([&] { st[1] = run_in(pd.path(), {exe}, 120, {}, "b.txt"); });
    a.join();
    b.join();
    EXPECT_TRUE((st[0] == 0 && (st[1] == 0 || st[1] == 3)) || (st[1] == 0 && st[0] == 3))
        << st[0] << " " << st[1] << pd.read_text("a.txt") << pd.read_text("b.txt");
    for (const auto& e : fs::recursive_directory_iterator(pd.path()))
      EXPECT_NE(e.path().extension(), ".part") << e.path();
    EXPECT_TRUE(fs::exists(pd.at("MODEL/08020612.L16")));
    EXPECT_EQ((pd.read_text("a.txt") + pd.read_text("b.txt")).find("CANNOT RENAME"), std::string::npos);
  }
}

// Waits (bounded) until pred holds; whether it did.
bool wait_for(const std::function<bool()>& pred, int limit_s = 60) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(limit_s);
  while (!pred()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// The shared surface GRIB2 file ("" when it is not there).
std::string surface_run_file() {
  const std::string f = zvtest::extdata_dir() + "/grib2/regular_latlon_surface.grib2";
  return zvtest::extdata_dir().empty() || !fs::exists(f) ? std::string() : f;
}

// The program folder pd with the shared surface GRIB2 file converted into
// MODEL/08020612.L16 (the converter's output in out.txt).
void convert_surface_run(const zvtest::ProgDir& pd) {
  pd.copy_default_tree();
  fs::copy_file(surface_run_file(), pd.at("GRIB/surface.grib2"));
  run_in(pd.path(), {tool("NGRB2QDX32")});
}

// A downloader killed while it receives a file leaves its <name>.part; the
// next run (another run time, so another name) removes it and says so.  A
// .part whose writer still holds it (a download of another program folder
// sharing the download folder) and files that are none of the selection's
// names (a browser's download) stay.
TEST(Downloader, PartsOfAKilledRunAreRemovedByTheNext) {
  const std::string exe = tool("FETCHWX");
  ASSERT_TRUE(fs::exists(exe)) << exe;
  zvtest::ProgDir pd;
  pd.copy_default_tree();
  std::string body(1000, 'w');
  Server srv(body);
  const std::string base = "http://127.0.0.1:" + std::to_string(srv.port());
  pd.write_text("GRIB/USER/STEADY.DAT", "FOLDER GRIB\nHOURS 0 0 6\nWAIT 0\nGET " + base +
                                           "/steady run.{YYYY}{MM}{DD}{HH}.f{FFF}\n");
  pd.write_text("GRIB/USER/WHOLE.DAT", "FOLDER GRIB\nHOURS 0 0 6\nWAIT 0\nGET " + base +
                                          "/whole run.{YYYY}{MM}{DD}{HH}.f{FFF}\n");
  const std::string killed = pd.at("GRIB/run.2026121406.f000.part");
  const pid_t first = start_in(pd.path(), {exe, "STEADY.DAT"}, {{"FETCHWX_TIME", "2026121406"}}, "first.txt");
  ASSERT_GT(first, 0);
  const bool receiving = wait_for([&] {
    std::error_code ec;
    return fs::file_size(killed, ec) > 0 && !ec;
  });
  ::kill(first, SIGKILL);
  ::waitpid(first, nullptr, 0);
  ASSERT_TRUE(receiving) << pd.read_text("first.txt");
  ASSERT_TRUE(fs::exists(killed));
  // a live download's part (its lock held here) and a browser's
  const std::string live = pd.at("GRIB/run.2026121400.f006.part");
  pd.write_text("GRIB/run.2026121400.f006.part", "half");
  const int held = ::open(live.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  pd.write_text("GRIB/holiday.jpg.part", "a browser's");
  EXPECT_EQ(run_in(pd.path(), {exe, "WHOLE.DAT"}, 120, {{"FETCHWX_TIME", "2026121412"}}), 0) << pd.read_text("out.txt");
  EXPECT_EQ(pd.read_text("GRIB/run.2026121412.f000"), body);
  EXPECT_FALSE(fs::exists(killed));
  EXPECT_NE(pd.read_text("out.txt").find("removed run.2026121406.f000.part: left by a download that ended before its "
                                         "file was whole"),
            std::string::npos)
      << pd.read_text("out.txt");
  EXPECT_TRUE(fs::exists(live));
  EXPECT_TRUE(fs::exists(pd.at("GRIB/holiday.jpg.part")));
  ::close(held);
}

// Files that are no regular files where the writers and the program expect
// one: each run ends within its bound, non-zero, naming the file and what
// stands there.  A FIFO at the processed data folder's lock stops every
// writer (the converters; DELETE in tests/data) before anything is written; a grid file
// that is a FIFO, a link to /dev/zero or missing is refused by its name.
TEST(PlantedFiles, FifoAtTheDataFolderLockStopsEveryWriterAtOnce) {
  const std::string ext = zvtest::extdata_dir();
  if (surface_run_file().empty() || !fs::exists(ext + "/obs/SLE_20180620_00Z_TextRaw.dat"))
    ZV_SKIP_MISSING() << "GRIB2 and observation files";
  zvtest::ProgDir pd;
  convert_surface_run(pd);
  ASSERT_TRUE(fs::exists(pd.at("MODEL/08020612.L16"))) << pd.read_text("out.txt");
  fs::copy_file(ext + "/obs/SLE_20180620_00Z_TextRaw.dat", pd.at("OBS/temp.txt"));
  const std::string lock = pd.at("MODEL/.WRITE.LCK");
  fs::remove(lock);
  ASSERT_EQ(::mkfifo(lock.c_str(), 0644), 0);
  const std::string says = lock + " is a FIFO (named pipe), not a regular file: remove it";
  const struct {
    std::vector<std::string> argv;
    const char* program;
  } writers[] = {{{tool("NGRB2QDX32")}, "NGRB2QDX32"}, {{tool("OBS2QDX"), "D20", "U00", "N211"}, "OBS2QDX"}};
  for (const auto& w : writers) {
    EXPECT_EQ(run_in(pd.path(), w.argv, 60), 4) << w.program << "\n" << pd.read_text("out.txt");
    EXPECT_NE(pd.read_text("out.txt").find(says), std::string::npos) << w.program << "\n" << pd.read_text("out.txt");
  }
  EXPECT_FALSE(fs::exists(pd.at("MODEL/OBS")) && !fs::is_empty(pd.at("MODEL/OBS")));
  EXPECT_TRUE(fs::exists(pd.at("MODEL/08020612.L16")));
}

TEST(PlantedFiles, GridFilesThatAreNoRegularFilesAreRefusedByName) {
  if (surface_run_file().empty()) ZV_SKIP_MISSING() << "GRIB2 files";
  zvtest::ProgDir pd;
  convert_surface_run(pd);
  ASSERT_TRUE(fs::exists(pd.at("MODEL/08020612.L16"))) << pd.read_text("out.txt");
  std::string grid;
  for (const auto& e : fs::recursive_directory_iterator(pd.at("MODEL")))
    if (e.path().extension() == ".GRD") grid = e.path().string();
  ASSERT_FALSE(grid.empty());
  const std::string gname = fs::path(grid).filename().string();
  std::string why;
  const zvtest::Beside err(pd, ".err");
  // the field as converted first
  ASSERT_EQ(zvtest::run_program_headless(pd.path(), {"08020612.L16", "DUMP TEMP SFC"}, 60, why, err.path()), 0)
      << why << slurp(err.path());
  fs::rename(grid, grid + ".kept");
  const struct {
    const char* kind;
    std::function<void()> plant;
    const char* says;
  } cases[] = {
      {"FIFO", [&] { ASSERT_EQ(::mkfifo(grid.c_str(), 0644), 0); }, "A FIFO (NAMED PIPE), NOT A REGULAR FILE"},
      {"/dev/zero", [&] { fs::create_symlink("/dev/zero", grid); }, "A DEVICE, NOT A REGULAR FILE"},
      {"missing", [] {}, "NO SUCH FILE"},
  };
  for (const auto& c : cases) {
    fs::remove(grid);
    c.plant();
    why.clear();
    EXPECT_EQ(zvtest::run_program_headless(pd.path(), {"08020612.L16", "DUMP TEMP SFC"}, 60, why, err.path()), 3)
        << c.kind << " " << why;
    const std::string e = slurp(err.path());
    EXPECT_NE(e.find("GRID FILE " + gname + " OF HOUR 0 CANNOT BE READ: " + c.says), std::string::npos)
        << c.kind << "\n" << e;
    EXPECT_EQ(e.find("NOT DELIVERED (STATUS"), std::string::npos) << c.kind << "\n" << e;
  }
  // the data file itself a FIFO or a link to a device
  ASSERT_EQ(::mkfifo(pd.at("MODEL/FIFO.L16").c_str(), 0644), 0);
  fs::create_symlink("/dev/zero", pd.at("MODEL/ZERO.L16"));
  for (const auto& [file, kind] : {std::pair<std::string, std::string>{"FIFO.L16", "A FIFO (NAMED PIPE)"},
                                   std::pair<std::string, std::string>{"ZERO.L16", "A DEVICE"}}) {
    why.clear();
    EXPECT_NE(zvtest::run_program_headless(pd.path(), {file, "DUMP TEMP SFC"}, 60, why, err.path()), 0) << file;
    EXPECT_GE(why.find("killed"), why.size()) << why;
    const std::string e = slurp(err.path());
    EXPECT_NE(e.find("data file " + file + " not opened: ERROR OPENING DATA FILE - " + kind + ", NOT A REGULAR FILE"),
              std::string::npos)
        << e;
  }
}

// A data file whose header is damaged (the words of its grid description
// that give the file's version overwritten) is refused with what is wrong
// with it, the two words' values, not only "ERROR READING FORECAST FILE".
TEST(PlantedFiles, ADamagedHeaderIsRefusedWithWhatIsWrong) {
  if (surface_run_file().empty()) ZV_SKIP_MISSING() << "GRIB2 files";
  zvtest::ProgDir pd;
  convert_surface_run(pd);
  ASSERT_TRUE(fs::exists(pd.at("MODEL/08020612.L16"))) << pd.read_text("out.txt");
  const std::string data = pd.at("MODEL/08020612.L16");
  {
    std::fstream f(data, std::ios::in | std::ios::out | std::ios::binary);
    ASSERT_TRUE(f);
    // words 99 and 100 (from 1) of the grid description, after its 32 bytes
    const unsigned char damaged[8] = {77, 0, 0, 0, 77, 0, 0, 0};
    f.seekp(32 + 4 * 98);
    f.write(reinterpret_cast<const char*>(damaged), 8);
  }
  std::string why;
  const zvtest::Beside err(pd, ".err");
  EXPECT_EQ(zvtest::run_program_headless(pd.path(), {"08020612.L16", "DUMP TEMP SFC"}, 60, why, err.path()), 3) << why;
  const std::string e = slurp(err.path());
  EXPECT_NE(e.find("ERROR READING FORECAST FILE - ITS HEADER GIVES NO FILE VERSION (WORDS 99 AND 100 OF ITS GRID "
                   "DESCRIPTION: 77 77)"),
            std::string::npos)
      << e;
}

}  // namespace
