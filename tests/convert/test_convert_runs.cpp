// A model run converted as it arrives, read back through the program in
// automatic mode: batches of hours added to the run's file (an hour
// converted again replaces only itself), a run with more fields than one
// directory record holds, the lines a conversion says as it goes (through
// a pipe), and records refused when they are not what the inventory says.
// The GRIB2 files are made by eccodes' grib_filter from its GRIB2 sample;
// eccodes' own statistics of each message are the reference values.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "data/qdxinv.h"
#include "support/answers.h"
#include "support/child.h"
#include "support/ecgrid.h"
#include "support/griddump.h"
#include "support/missing.h"
#include "support/progdir.h"

namespace fs = std::filesystem;

namespace {

std::string read_all(const std::string& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string converter_path() { return zvtest::built_tool("NGRB2QDX32"); }

std::string sample_path() { return zvtest::ec::sample_grib2(); }

// What a program said: its exit status, standard output and error.
struct Said {
  int status = -1;
  std::string out, err;
};

// Runs argv in folder, its standard output and error kept in files of
// work (bounded: 300 s).
Said run_in(const std::string& folder, const std::vector<std::string>& argv, const std::string& work) {
  const std::string out = work + "/said.out", err = work + "/said.err";
  std::string why;
  Said s;
  s.status = zvtest::run_tool(argv, {folder, out, err}, why);
  s.out = read_all(out);
  s.err = read_all(err) + why;
  return s;
}

// The 16 x 31 values every message starts from (kelvin), varying from
// point to point.
std::string first_values() {
  std::string v = "set values = {";
  for (int k = 0; k < 16 * 31; ++k) v += (k ? "," : "") + std::to_string(250.0 + (k % 37) * 0.75 + (k / 16) * 0.1);
  return v + "};\n";
}

// The same for an eccodes tool whose answer the build's store keeps
// (support/answers.h); outputs: the places in argv of the files it writes.
Said asked_in(const std::string& folder, const std::vector<std::string>& argv, const std::string& work,
              const std::vector<std::size_t>& outputs = {}) {
  const std::string out = work + "/said.out", err = work + "/said.err";
  Said s;
  s.status = zvtest::answered_tool(argv, {folder, out, err}, outputs);
  s.out = read_all(out);
  s.err = read_all(err);
  return s;
}

// grib_filter's file of the rules applied to eccodes' GRIB2 sample; ""
// when it cannot be made.
std::string filtered(const std::string& work, const std::string& name, const std::string& rules) {
  fs::create_directories(work);
  std::ofstream(work + "/" + name + ".rules") << rules;
  const std::string out = work + "/" + name + ".grib2";
  const Said s = asked_in(work, {"grib_filter", "-o", out, work + "/" + name + ".rules", sample_path()}, work, {2});
  return s.status == 0 && fs::exists(out) ? out : std::string();
}

// eccodes' maximum, minimum and mean of the message of file the keys
// choose (grib_get -w).
struct Stats {
  double max = NAN, min = NAN, avg = NAN;
};
Stats eccodes_stats(const std::string& file, const std::string& where, const std::string& work) {
  const Said s = asked_in(work, {"grib_get", "-w", where, "-F", "%.6f", "-p", "max,min,avg", file}, work);
  Stats st;
  std::istringstream in(s.out);
  in >> st.max >> st.min >> st.avg;
  return st;
}

Stats dumped_stats(const zvtest::DumpedGrid& g) {
  Stats st;
  if (g.v.empty()) return st;
  st.max = *std::max_element(g.v.begin(), g.v.end());
  st.min = *std::min_element(g.v.begin(), g.v.end());
  double sum = 0;
  for (double x : g.v) sum += x;
  st.avg = sum / static_cast<double>(g.v.size());
  return st;
}

// The program in automatic mode on data with the commands given (after
// FULG): its status, standard error and the grids DUMP wrote.
struct Dumped {
  int status = -1;
  std::string err;
  std::vector<zvtest::DumpedGrid> grids;
};
Dumped dump(const zvtest::ProgDir& pd, const std::string& data, const std::string& commands) {
  pd.write_text("MACROS/RUNS.CMD", "FULG\n" + commands);
  fs::remove(pd.at("GRIDS.OUT"));
  Dumped d;
  std::string why;
  const std::string err = pd.at("runs.err");
  d.status = zvtest::run_program_headless(pd.path(), {data, "RUNS."}, 300, why, err);
  d.err = read_all(err) + why;
  d.grids = zvtest::read_grid_dump(pd.read_text("GRIDS.OUT"));
  return d;
}

// The grid-record files an inventory names (its header records) and the
// grid-record files in its folder.
std::set<std::string> listed_grid_files(const std::string& inv) {
  const std::string b = read_all(inv);
  std::set<std::string> names;
  const std::size_t R = zv::qdx::INV_RECLEN;
  if (b.size() < R) return names;
  const auto* u = reinterpret_cast<const unsigned char*>(b.data());
  const int n = zv::qdx::decode_inv_first(u).last_header;
  for (int r = 2; r <= n && static_cast<std::size_t>(r) * R <= b.size(); ++r) {
    std::string name = zv::qdx::decode_inv_hour(u + static_cast<std::size_t>(r - 1) * R).grid_file;
    name.erase(name.find_last_not_of(' ') + 1);
    names.insert(name);
  }
  return names;
}
std::set<std::string> grid_files_in(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().extension() == ".GRD") names.insert(e.path().filename().string());
  return names;
}

// The rules of a batch of hours of one run (2008-02-06 12 UTC as the
// sample's date is set): TEMP at the surface and RELH at the surface each
// hour, every message's values offset from the last one's.
std::string batch_rules(const std::vector<int>& hours, double temp_offset, bool relh = true) {
  std::string r = first_values() + "set dataDate=20080206;\nset dataTime=1200;\nset offsetValuesBy=" +
                  std::to_string(temp_offset) + ";\n";
  for (int h : hours) {
    r += "set forecastTime=" + std::to_string(h) + ";\nset parameterCategory=0;\nset parameterNumber=0;\n"
         "set offsetValuesBy=0.5;\nwrite;\n";
    if (relh) r += "set parameterCategory=1;\nset parameterNumber=1;\nset offsetValuesBy=-180;\nwrite;\nset offsetValuesBy=180;\n";
  }
  return r;
}

std::vector<int> hours_from(int first, int last, int step) {
  std::vector<int> v;
  for (int h = first; h <= last; h += step) v.push_back(h);
  return v;
}

// The grid-record files (names ending ".GRD") of a folder opened while the
// watch is on (inotify's open events of the folder's files).
struct OpenWatch {
  int fd = -1;
  explicit OpenWatch(const std::string& dir) {
    fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd >= 0 && ::inotify_add_watch(fd, dir.c_str(), IN_OPEN) < 0) {
      ::close(fd);
      fd = -1;
    }
  }
  ~OpenWatch() {
    if (fd >= 0) ::close(fd);
  }
  OpenWatch(const OpenWatch&) = delete;
  OpenWatch& operator=(const OpenWatch&) = delete;
  std::set<std::string> grid_files_opened() const {
    std::set<std::string> names;
    alignas(inotify_event) char buf[8192];
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;)
      for (ssize_t at = 0; at < n;) {
        const auto* ev = reinterpret_cast<const inotify_event*>(buf + at);
        const std::string name = ev->len > 0 ? std::string(ev->name) : std::string();
        if (name.size() > 4 && name.ends_with(".GRD")) names.insert(name);
        at += static_cast<ssize_t>(sizeof(inotify_event) + ev->len);
      }
    return names;
  }
};

bool have_eccodes() {
  if (sample_path().empty()) return false;
  return zvtest::on_path("grib_filter") && zvtest::on_path("grib_get");
}

// DUMP's field at a place against eccodes' statistics of its message
// (DUMP gives TEMP in degrees Celsius).
struct Check {
  const char* field;  // DUMP's name and level
  int hour;
  const char* keys;   // the message in the batch file
  int batch;          // which batch file holds it
  double offset;      // DUMP's value = eccodes' + offset
};

void expect_like_eccodes(const Dumped& d, const std::vector<Check>& checks, const std::vector<std::string>& files,
                         const std::string& work) {
  ASSERT_EQ(d.status, 0) << d.err;
  ASSERT_EQ(d.grids.size(), checks.size()) << d.err;
  for (std::size_t k = 0; k < checks.size(); ++k) {
    const Check& c = checks[k];
    SCOPED_TRACE(std::string(c.field) + " hour " + std::to_string(c.hour));
    const Stats want = eccodes_stats(files[static_cast<std::size_t>(c.batch)],
                                     std::string(c.keys) + ",forecastTime=" + std::to_string(c.hour), work);
    const Stats got = dumped_stats(d.grids[k]);
    EXPECT_NEAR(got.max, want.max + c.offset, 2e-3);
    EXPECT_NEAR(got.min, want.min + c.offset, 2e-3);
    EXPECT_NEAR(got.avg, want.avg + c.offset, 2e-3);
  }
}

std::string dump_line(const char* field, int hour) {
  return std::string("DUMP ") + field + " FHR1/SFHS " + std::to_string(hour) + " " + std::to_string(hour) + "\n";
}

constexpr const char* TEMP_KEYS = "parameterCategory=0,parameterNumber=0";
constexpr const char* RELH_KEYS = "parameterCategory=1,parameterNumber=1";

// A program folder with the converter, eccodes' tools and a work folder
// beside it for the GRIB2 files made.
struct ConvertRuns : ::testing::Test {
  std::string conv;
  zvtest::ProgDir pd;
  std::optional<zvtest::Beside> made;
  void SetUp() override {
    if (!have_eccodes()) ZV_SKIP_MISSING() << "the eccodes tools and samples";
    conv = converter_path();
    ASSERT_FALSE(conv.empty());
    pd.copy_default_tree();
    made.emplace(pd, "-work");
  }
  const zvtest::Beside& work() const { return *made; }
};

// Hours 0 to 24 converted, then 27 to 48, then hour 6 again with other
// values (TEMP only): the run's file holds every hour with eccodes'
// values, hour 6's TEMP the last conversion's and its RELH the first's
// (named on standard error as kept from the conversion before);
// every grid-record file of the run is one its inventory names (one left
// over from before is removed).
TEST_F(ConvertRuns, BatchesAndAnHourConvertedAgainKeepEveryHour) {
  const std::vector<std::string> files = {filtered(work().path(), "a", batch_rules(hours_from(0, 24, 3), 0)),
                                          filtered(work().path(), "b", batch_rules(hours_from(27, 48, 3), 20)),
                                          filtered(work().path(), "c", batch_rules({6}, 40, false))};
  for (const std::string& f : files) ASSERT_FALSE(f.empty()) << "grib_filter failed";
  const std::string run_dir = pd.at("MODEL/MODEL/2008-02-06-12");
  for (std::size_t b = 0; b < files.size(); ++b) {
    SCOPED_TRACE("batch " + std::to_string(b));
    for (const auto& e : fs::directory_iterator(pd.at("GRIB")))
      if (e.path().extension() == ".grib2") fs::remove(e.path());
    fs::copy_file(files[b], pd.at("GRIB/batch.grib2"));
    // a grid-record file of the run no inventory names (left by a converter
    // before this one): the next conversion removes it
    if (b == 1) std::ofstream(run_dir + "/L16F099.GRD") << "left over";
    const Said s = run_in(pd.path(), {conv}, work().path());
    ASSERT_EQ(s.status, 0) << s.out << s.err;
    // hour 6 again without its RELH: the hour holds fields of two
    // conversions, and the one kept is named
    EXPECT_EQ(s.err, b == 2 ? "NGRB2QDX32: 08020612.L16: HOUR 6 HOLDS FIELDS OF TWO CONVERSIONS: 1 FIELD KEPT FROM "
                              "CONVERSION 2 (THIS CONVERSION DOES NOT BRING IT): RELH 0000; ITS OTHER FIELDS ARE THIS "
                              "CONVERSION'S\n"
                            : "");
    // every grid-record file of the run is named by its inventory
    EXPECT_EQ(grid_files_in(run_dir), listed_grid_files(run_dir + "/L16.INV"));
  }
  EXPECT_EQ(listed_grid_files(run_dir + "/L16.INV").size(), 17u);
  std::string cmds;
  const std::vector<Check> checks = {
      {"TEMP SFC", 0, TEMP_KEYS, 0, -273.15},  {"TEMP SFC", 3, TEMP_KEYS, 0, -273.15},
      {"TEMP SFC", 6, TEMP_KEYS, 2, -273.15},  {"RELH SFC", 6, RELH_KEYS, 0, 0.0},
      {"TEMP SFC", 24, TEMP_KEYS, 0, -273.15}, {"RELH SFC", 24, RELH_KEYS, 0, 0.0},
      {"TEMP SFC", 27, TEMP_KEYS, 1, -273.15}, {"TEMP SFC", 48, TEMP_KEYS, 1, -273.15},
      {"RELH SFC", 48, RELH_KEYS, 1, 0.0}};
  for (const Check& c : checks) cmds += dump_line(c.field, c.hour);
  expect_like_eccodes(dump(pd, "08020612.L16", cmds), checks, files, work().path());
}

// A run converted in batches, hours 0 and 3, then hour 6, then hour 9: the
// second conversion finds the geometry grids in the run's file and leaves
// them, and hour 0's grid-record file, as they are (not computed and
// written again, nor hour 0's fields copied into a new file of the hour);
// the geometry read back is the first conversion's.  A batch opens no grid-
// record file of the hours it keeps (the inventory knows each as it was
// written), except one changed since (hour 3's, its time set back), whose
// records it checks and keeps.
TEST_F(ConvertRuns, ALaterBatchLeavesTheGeometryAndHourZeroInPlace) {
  const std::string a = filtered(work().path(), "a", batch_rules({0, 3}, 0));
  const std::string b = filtered(work().path(), "b", batch_rules({6}, 10));
  const std::string c = filtered(work().path(), "c", batch_rules({9}, 20));
  ASSERT_FALSE(a.empty() || b.empty() || c.empty()) << "grib_filter failed";
  const std::string geometry = "DUMP ALAT SFC\nDUMP ALON SFC\nDUMP DMAP SFC\nDUMP FFFF SFC\n";
  fs::copy_file(a, pd.at("GRIB/a.grib2"));
  const Said first = run_in(pd.path(), {conv}, work().path());
  ASSERT_EQ(first.status, 0) << first.out << first.err;
  const std::string hour0 = pd.at("MODEL/MODEL/2008-02-06-12/L16F000.GRD");
  const std::string bytes = read_all(hour0);
  const auto when = fs::last_write_time(hour0);
  const Dumped before = dump(pd, "08020612.L16", geometry);
  ASSERT_EQ(before.status, 0) << before.err;
  ASSERT_EQ(before.grids.size(), 4u);
  fs::remove(pd.at("GRIB/a.grib2"));
  fs::copy_file(b, pd.at("GRIB/b.grib2"));
  const std::string run_dir = pd.at("MODEL/MODEL/2008-02-06-12");
  std::optional<OpenWatch> watch;
  watch.emplace(run_dir);
  ASSERT_GE(watch->fd, 0) << "inotify";
  const Said second = run_in(pd.path(), {conv}, work().path());
  ASSERT_EQ(second.status, 0) << second.out << second.err;
  EXPECT_EQ(second.err, "");
  EXPECT_EQ(watch->grid_files_opened(), std::set<std::string>{});
  EXPECT_NE(second.out.find("08020612.L16: 2 fields written"), std::string::npos) << second.out;
  EXPECT_NE(second.out.find("0 fields of before replaced"), std::string::npos) << second.out;
  EXPECT_EQ(read_all(hour0), bytes);
  EXPECT_TRUE(fs::last_write_time(hour0) == when);
  // hour 3's file changed (its time set back an hour): the next batch
  // opens it, and only it, and keeps its fields
  const std::string hour3 = run_dir + "/L16F003.GRD";
  fs::last_write_time(hour3, fs::last_write_time(hour3) - std::chrono::hours(1));
  fs::remove(pd.at("GRIB/b.grib2"));
  fs::copy_file(c, pd.at("GRIB/c.grib2"));
  watch.emplace(run_dir);
  const Said third = run_in(pd.path(), {conv}, work().path());
  ASSERT_EQ(third.status, 0) << third.out << third.err;
  EXPECT_EQ(third.err, "");
  EXPECT_EQ(watch->grid_files_opened(), std::set<std::string>{"L16F003.GRD"});
  watch.reset();
  const Dumped after = dump(pd, "08020612.L16", geometry + dump_line("TEMP SFC", 6) + dump_line("TEMP SFC", 3));
  ASSERT_EQ(after.status, 0) << after.err;
  ASSERT_EQ(after.grids.size(), 6u);
  for (std::size_t k = 0; k < 4; ++k) EXPECT_EQ(after.grids[k].v, before.grids[k].v) << k;
  const Stats want = eccodes_stats(a, std::string(TEMP_KEYS) + ",forecastTime=3", work().path());
  EXPECT_NEAR(dumped_stats(after.grids[5]).avg, want.avg - 273.15, 2e-3);
}

// A run of 28 pressure levels every 6 hours from 0 to 384 on a 121 x 81
// grid (1,820 fields, more than one directory record of the file holds):
// converted with status 0 and nothing on standard error, and drawn from at
// hours 0, 192 and 384 with eccodes' values.
TEST_F(ConvertRuns, ARunOfMoreFieldsThanADirectoryRecordHoldsIsWrittenWhole) {
  std::string rules =
      "set Ni=121;\nset Nj=81;\nset latitudeOfFirstGridPointInDegrees=60;\nset longitudeOfFirstGridPointInDegrees=0;\n"
      "set latitudeOfLastGridPointInDegrees=20;\nset longitudeOfLastGridPointInDegrees=60;\n"
      "set iDirectionIncrementInDegrees=0.5;\nset jDirectionIncrementInDegrees=0.5;\nset bitsPerValue=16;\n"
      "set dataDate=20261212;\nset dataTime=0000;\nset values = {";
  for (int k = 0; k < 121 * 81; ++k)
    rules += (k ? "," : "") + std::to_string(230.0 + (k % 121) * 0.1 + (k / 121) * 0.07);
  rules += "};\nset typeOfFirstFixedSurface=100;\n";
  for (int h = 0; h <= 384; h += 6)
    for (int l = 0; l < 28; ++l)
      rules += "set forecastTime=" + std::to_string(h) + ";\nset level=" + std::to_string(1000 - 25 * l) +
               ";\nset offsetValuesBy=0.01;\nwrite;\n";
  const std::string file = filtered(work().path(), "long", rules);
  ASSERT_FALSE(file.empty()) << "grib_filter failed";
  fs::copy_file(file, pd.at("GRIB/long.grib2"));
  const Said s = run_in(pd.path(), {conv}, work().path());
  ASSERT_EQ(s.status, 0) << s.err;
  EXPECT_EQ(s.err, "");
  EXPECT_NE(s.out.find("26121200.L121: 1825 fields written"), std::string::npos) << s.out.substr(s.out.size() - 2000);
  const std::vector<Check> checks = {{"TEMP 850", 0, "level=850", 0, -273.15},
                                     {"TEMP 850", 192, "level=850", 0, -273.15},
                                     {"TEMP 850", 384, "level=850", 0, -273.15},
                                     {"TEMP 325", 384, "level=325", 0, -273.15}};
  std::string cmds;
  for (const Check& c : checks) cmds += dump_line(c.field, c.hour);
  expect_like_eccodes(dump(pd, "26121200.L121", cmds), checks, {file}, work().path());
}

// A run of 2,001 hours (0 to 2000, TEMP at the surface), more than the
// program reads of one file: hours 0 to 1998 are written and read back, the
// two past the limit are named on standard error with the reason and the
// way out, and the conversion ends 1.
TEST_F(ConvertRuns, HoursPastTheProgramsLimitAreNamedAndTheRestWritten) {
  std::string rules = first_values() + "set dataDate=20080206;\nset dataTime=1200;\n";
  for (int h = 0; h <= 2000; ++h) rules += "set forecastTime=" + std::to_string(h) + ";\nwrite;\n";
  const std::string file = filtered(work().path(), "hours", rules);
  ASSERT_FALSE(file.empty()) << "grib_filter failed";
  fs::copy_file(file, pd.at("GRIB/hours.grib2"));
  const Said s = run_in(pd.path(), {conv}, work().path());
  EXPECT_EQ(s.status, 1);
  EXPECT_NE(s.err.find("08020612.L16: HOURS 1999, 2000 NOT WRITTEN: the program reads at most 1999 forecast hours of "
                       "one run's file and this run has 2001 - convert fewer hours of it (for example every second "
                       "hour)"),
            std::string::npos)
      << s.err;
  EXPECT_EQ(s.out.find("hour 1999 written"), std::string::npos);
  const std::vector<Check> checks = {{"TEMP SFC", 0, TEMP_KEYS, 0, -273.15}, {"TEMP SFC", 1998, TEMP_KEYS, 0, -273.15}};
  expect_like_eccodes(dump(pd, "08020612.L16", dump_line("TEMP SFC", 0) + dump_line("TEMP SFC", 1998)), checks, {file},
                      work().path());
}

// The run's inventory before damaged (cut short, a FIFO, a link out of the
// folder): a conversion of hour 6 names it on standard error with the
// reason, ends 1 within its bound, and writes a file of its own fields
// that the program reads; no grid-record file is left that the new
// inventory does not name, and the link's target is untouched.
TEST_F(ConvertRuns, ADamagedInventoryBeforeIsNamedAndReplaced) {
  const std::string first = filtered(work().path(), "a", batch_rules(hours_from(0, 24, 3), 0));
  const std::string again = filtered(work().path(), "c", batch_rules({6}, 40, false));
  ASSERT_FALSE(first.empty() || again.empty());
  const std::string outside = work().path() + "/outside.txt";
  struct Case {
    const char* damage;
    const char* reason;
  };
  for (const Case& c : {Case{"cut", "its record 1 gives 10 header records, the file holds 2"},
                        Case{"fifo", "it is not a regular file"}, Case{"link", "it is a link, not a file"}}) {
    SCOPED_TRACE(c.damage);
    zvtest::ProgDir run;
    run.copy_default_tree();
    fs::copy_file(first, run.at("GRIB/batch.grib2"));
    ASSERT_EQ(run_in(run.path(), {conv}, work().path()).status, 0);
    const std::string dir = run.at("MODEL/MODEL/2008-02-06-12"), inv = dir + "/L16.INV";
    const std::string whole = read_all(inv);
    fs::remove(inv);
    if (std::string(c.damage) == "cut") std::ofstream(inv, std::ios::binary) << whole.substr(0, 250);
    if (std::string(c.damage) == "fifo") {
      ASSERT_EQ(::mkfifo(inv.c_str(), 0644), 0);
    }
    if (std::string(c.damage) == "link") {
      std::ofstream(outside) << "OUTSIDE\n";
      fs::create_symlink(outside, inv);
    }
    fs::remove(run.at("GRIB/batch.grib2"));
    fs::copy_file(again, run.at("GRIB/batch.grib2"));
    const Said s = run_in(run.path(), {conv}, work().path());
    EXPECT_EQ(s.status, 1) << s.err;
    EXPECT_NE(s.err.find("/L16.INV: THE RUN'S INVENTORY IS DAMAGED (" + std::string(c.reason) + ")"), std::string::npos)
        << s.err;
    EXPECT_EQ(grid_files_in(dir), listed_grid_files(inv));
    if (std::string(c.damage) == "link") {
      EXPECT_EQ(read_all(outside), "OUTSIDE\n");
    }
    const std::vector<Check> checks = {{"TEMP SFC", 6, TEMP_KEYS, 0, -273.15}};
    expect_like_eccodes(dump(run, "08020612.L16", dump_line("TEMP SFC", 6)), checks, {again}, work().path());
  }
}

// The run's data file with one bit of its header's first longitude
// flipped (its fields would be drawn about 2 degrees away): the program
// refuses it naming the header, and a batch added to the run names it on
// standard error.  Its inventory's check word is of the batch's grid: the
// header is written again and every hour kept.  A check word of no grid
// of the batch (the inventory's word changed too): the file is left as it
// is, the batch written to a file of another name, and the conversion
// ends 1.
TEST_F(ConvertRuns, ADamagedHeaderIsRefusedByTheProgramAndNamedByTheMerge) {
  const std::string first = filtered(work().path(), "a", batch_rules({0, 3}, 0));
  const std::string later = filtered(work().path(), "b", batch_rules({6}, 20));
  ASSERT_FALSE(first.empty() || later.empty());
  // The octet flipped: a bit of the first longitude (the grid
  // description), of the model's name, of the grid-size word; the last two
  // are bytes the converter's comparison of grids does not look at, and
  // their damage is named all the same.
  struct Damage {
    const char* what;
    std::size_t octet;
    unsigned char bit;
    const char* refusal;  // how the program refuses the file
  };
  const char* const header = "ITS HEADER (DIRECTORY RECORD 1: MODEL, WINDOW, RUN TIME AND GRID DESCRIPTION) IS DAMAGED";
  const Damage damages[] = {{"the first longitude", 32 + 4 * 4 + 2, 0x01, header},  // element 5, bit 16: 65.536 degrees
                            {"the model's name", 1, 0x02, header},
                            {"the grid-size word", 5, 0x01, "ITS DIRECTORY RECORD 1 IS DAMAGED"}};
  for (const Damage& dm : damages)
  for (const bool word_too : {false, true}) {
    if (word_too && dm.octet != damages[0].octet) continue;
    SCOPED_TRACE(std::string(dm.what) + (word_too ? ", the inventory's word changed too" : ", the header alone"));
    zvtest::ProgDir run;
    run.copy_default_tree();
    fs::copy_file(first, run.at("GRIB/batch.grib2"));
    ASSERT_EQ(run_in(run.path(), {conv}, work().path()).status, 0);
    const std::string data = "MODEL/08020612.L16", inv = "MODEL/MODEL/2008-02-06-12/L16.INV";
    std::vector<unsigned char> b = run.read_bytes(data);
    b[dm.octet] ^= dm.bit;
    run.write_bytes(data, b);
    if (word_too) {
      std::vector<unsigned char> i = run.read_bytes(inv);
      i[33] ^= 0x5a;
      run.write_bytes(inv, i);
    }
    const Dumped refused = dump(run, "08020612.L16", dump_line("TEMP SFC", 3));
    EXPECT_NE(refused.status, 0);
    EXPECT_TRUE(refused.grids.empty());
    EXPECT_NE(refused.err.find(dm.refusal), std::string::npos) << refused.err;
    fs::remove(run.at("GRIB/batch.grib2"));
    fs::copy_file(later, run.at("GRIB/batch.grib2"));
    const Said s = run_in(run.path(), {conv}, work().path());
    const std::string path = run.at(data);
    if (!word_too) {
      EXPECT_EQ(s.status, 0) << s.err;
      EXPECT_EQ(s.err, "NGRB2QDX32: " + path +
                           ": ITS HEADER IS DAMAGED (ITS CHECK WORD DIFFERS FROM THE ONE ITS INVENTORY L16.INV KEEPS); "
                           "ITS INVENTORY NAMES THIS RUN ON THIS CONVERSION'S GRID: THE HEADER IS WRITTEN AGAIN FROM "
                           "THE GRID AND THE RUN'S FIELDS ARE KEPT\n");
      const std::vector<Check> checks = {{"TEMP SFC", 3, TEMP_KEYS, 0, -273.15}, {"TEMP SFC", 6, TEMP_KEYS, 1, -273.15}};
      expect_like_eccodes(dump(run, "08020612.L16", dump_line("TEMP SFC", 3) + dump_line("TEMP SFC", 6)), checks,
                          {first, later}, work().path());
    } else {
      EXPECT_EQ(s.status, 1) << s.err;
      EXPECT_NE(s.err.find(path + ": ITS HEADER IS DAMAGED (ITS CHECK WORD DIFFERS FROM THE ONE ITS INVENTORY L16.INV "
                                  "KEEPS, WHICH IS NOT OF THIS CONVERSION'S GRID): THE FILE IS LEFT AS IT IS AND NOT "
                                  "ADDED TO - DELETE IT AND CONVERT ITS RUN AGAIN"),
                std::string::npos)
          << s.err;
      EXPECT_EQ(run.read_bytes(data), b);
      const std::vector<Check> checks = {{"TEMP SFC", 6, TEMP_KEYS, 0, -273.15}};
      expect_like_eccodes(dump(run, "08020612.L16A", dump_line("TEMP SFC", 6)), checks, {later}, work().path());
    }
  }
}

// A batch added to a run one of whose hours it does not bring is damaged
// or foreign: the hour's grid-record file written again since its
// inventory (a converter killed between its renames: the same fields in
// another order), a FIFO, a link to /dev/zero or a folder at its name.
// The merge names each field of that hour it cannot keep and the hour,
// with how to mend it, and ends 1; the run's other hours read as eccodes
// gives them and the damaged hour's fields are not read as anything else;
// converting the hour again mends it.
TEST_F(ConvertRuns, AMergeNamesADamagedHourItDoesNotBringAndTheHourIsMendedByConvertingIt) {
  const std::string first = filtered(work().path(), "a", batch_rules(hours_from(0, 12, 3), 0));
  const std::string later = filtered(work().path(), "b", batch_rules({15}, 20));
  const std::string mend = filtered(work().path(), "c", batch_rules({6}, 40));
  ASSERT_FALSE(first.empty() || later.empty() || mend.empty());
  struct Case {
    const char* damage;
    const char* why;  // what the merge says of each field of the hour
  };
  for (const Case& c :
       {Case{"written again", "is not the field its inventory names (its check word differs: the file was written since "
                              "its inventory)"},
        Case{"fifo", "L16F006.GRD is not a regular file (a FIFO or a device)"},
        Case{"link to /dev/zero", "L16F006.GRD is a link, not a file"},
        Case{"folder", "L16F006.GRD is a folder, not a file"}}) {
    SCOPED_TRACE(c.damage);
    zvtest::ProgDir run;
    run.copy_default_tree();
    const auto convert = [&](const std::string& grib) {
      for (const auto& e : fs::directory_iterator(run.at("GRIB")))
        if (e.path().extension() == ".grib2") fs::remove(e.path());
      fs::copy_file(grib, run.at("GRIB/batch.grib2"));
      return run_in(run.path(), {conv}, work().path());
    };
    ASSERT_EQ(convert(first).status, 0);
    const std::string dir = run.at("MODEL/MODEL/2008-02-06-12"), grd = dir + "/L16F006.GRD";
    const std::string whole = read_all(grd);
    ASSERT_EQ(whole.size(), 2u * 16 * 31 * 4);
    fs::remove(grd);
    const std::string d = c.damage;
    if (d == "written again") std::ofstream(grd, std::ios::binary) << whole.substr(whole.size() / 2) + whole.substr(0, whole.size() / 2);
    if (d == "fifo") ASSERT_EQ(::mkfifo(grd.c_str(), 0644), 0);
    if (d == "link to /dev/zero") fs::create_symlink("/dev/zero", grd);
    if (d == "folder") fs::create_directories(grd + "/x");
    const Said s = convert(later);
    EXPECT_EQ(s.status, 1) << s.out << s.err;
    for (const char* f : {"TEMP 0000 hour 6", "RELH 0000 hour 6"})
      EXPECT_NE(s.err.find(std::string("08020612.L16: ") + f + " of the conversion before NOT KEPT: "), std::string::npos)
          << s.err;
    EXPECT_NE(s.err.find(c.why), std::string::npos) << s.err;
    EXPECT_NE(s.err.find("08020612.L16: HOUR 6 LOST THE FIELDS NAMED ABOVE"), std::string::npos) << s.err;
    EXPECT_NE(s.err.find(d == "folder" ? "REMOVE THE FOLDER " + grd + ", THEN CONVERT THE GRIB FILES OF THAT HOUR AGAIN"
                                       : std::string("CONVERT THE GRIB FILES OF THAT HOUR AGAIN TO MEND THEM")),
              std::string::npos)
        << s.err;
    // the other hours as eccodes gives them; hour 6 is no longer listed
    const std::vector<Check> kept = {{"TEMP SFC", 3, TEMP_KEYS, 0, -273.15}, {"RELH SFC", 9, RELH_KEYS, 0, 0.0},
                                     {"TEMP SFC", 15, TEMP_KEYS, 1, -273.15}};
    std::string cmds;
    for (const Check& k : kept) cmds += dump_line(k.field, k.hour);
    expect_like_eccodes(dump(run, "08020612.L16", cmds), kept, {first, later}, work().path());
    const Dumped six = dump(run, "08020612.L16", dump_line("TEMP SFC", 6));
    EXPECT_NE(six.status, 0);
    EXPECT_TRUE(six.grids.empty());
    // the hour converted again: read as eccodes gives it
    if (d == "folder") fs::remove_all(grd);
    const Said m = convert(mend);
    EXPECT_EQ(m.status, 0) << m.err;
    EXPECT_EQ(m.err, "");
    const std::vector<Check> mended = {{"TEMP SFC", 6, TEMP_KEYS, 2, -273.15}, {"RELH SFC", 6, RELH_KEYS, 2, 0.0},
                                       {"TEMP SFC", 15, TEMP_KEYS, 1, -273.15}};
    cmds.clear();
    for (const Check& k : mended) cmds += dump_line(k.field, k.hour);
    expect_like_eccodes(dump(run, "08020612.L16", cmds), mended, {first, later, mend}, work().path());
  }
}

// The run converted again and again (two conversions of hours 0 to 24
// with other values, in turn) while the program reads its hours: each run
// of the program either gives every hour from one conversion, or refuses
// by name (converted again since it was opened, or a record not the one
// its inventory names) - never hours of two conversions with status 0.
TEST_F(ConvertRuns, HoursReadDuringConversionsComeFromOneConversion) {
  const std::vector<std::string> files = {filtered(work().path(), "a", batch_rules(hours_from(0, 24, 3), 0)),
                                          filtered(work().path(), "b", batch_rules(hours_from(0, 24, 3), 7))};
  for (const std::string& f : files) ASSERT_FALSE(f.empty());
  fs::copy_file(files[0], pd.at("GRIB/run.grib2"));
  ASSERT_EQ(run_in(pd.path(), {conv}, work().path()).status, 0);
  // eccodes' mean of TEMP at each hour in either conversion
  std::vector<double> mean[2];
  for (int k = 0; k < 2; ++k)
    for (int h : hours_from(0, 24, 3))
      mean[k].push_back(eccodes_stats(files[static_cast<std::size_t>(k)],
                                      std::string(TEMP_KEYS) + ",forecastTime=" + std::to_string(h), work().path())
                            .avg);
  const std::string stop = work().path() + "/stop";
  const std::string loop = "while [ ! -e '" + stop + "' ]; do for f in '" + files[1] + "' '" + files[0] +
                           "'; do cp \"$f\" GRIB/run.grib2.new && mv GRIB/run.grib2.new GRIB/run.grib2; '" + conv +
                           "' >/dev/null 2>&1; sleep 1; done; done";
  const pid_t converting = ::fork();
  if (converting == 0) {
    if (::chdir(pd.path().c_str()) != 0) ::_exit(126);
    ::execl("/bin/sh", "sh", "-c", loop.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ASSERT_GT(converting, 0);
  std::string cmds;
  for (int h : hours_from(0, 24, 3)) cmds += dump_line("TEMP SFC", h);
  int whole = 0, refused = 0;
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE(round);
    const Dumped d = dump(pd, "08020612.L16", cmds);
    if (d.status != 0) {
      ++refused;
      EXPECT_TRUE(d.err.find("WAS CONVERTED AGAIN (CONVERSION ") != std::string::npos ||
                  d.err.find("IS NOT THE FIELD ITS INVENTORY L16.INV NAMES") != std::string::npos ||
                  d.err.find("SINCE THE RUN WAS OPENED - CONVERT THE RUN AGAIN") != std::string::npos)
          << d.err;
      continue;
    }
    ++whole;
    ASSERT_EQ(d.grids.size(), mean[0].size());
    int from[2] = {0, 0};
    for (std::size_t k = 0; k < d.grids.size(); ++k) {
      const double avg = dumped_stats(d.grids[k]).avg + 273.15;
      for (int c = 0; c < 2; ++c)
        if (std::fabs(avg - mean[c][k]) < 2e-3) ++from[c];
    }
    EXPECT_TRUE(from[0] == static_cast<int>(mean[0].size()) || from[1] == static_cast<int>(mean[1].size()))
        << "hours of two conversions: " << from[0] << " of one, " << from[1] << " of the other";
  }
  std::ofstream(stop) << "stop\n";
  int st = 0;
  ::waitpid(converting, &st, 0);
  EXPECT_EQ(whole + refused, 12);
}

// A started program's standard output read through a pipe.
struct Piped {
  pid_t pid = -1;
  int out = -1;
};
Piped start_piped(const std::string& folder, const std::string& program) {
  int po[2];
  if (::pipe(po) != 0) return {};
  Piped p;
  p.pid = ::fork();
  if (p.pid == 0) {
    ::dup2(po[1], 1);
    ::close(po[0]);
    const int null = ::open("/dev/null", O_WRONLY);
    if (null >= 0) ::dup2(null, 2);
    if (::chdir(folder.c_str()) != 0) ::_exit(126);
    ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(po[1]);
  p.out = po[0];
  return p;
}

// Reads the pipe until text has come (or the pipe ended, or 30 s passed).
bool read_until(int fd, std::string& got, const std::string& text) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (got.find(text) == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    char b[4096];
    const ssize_t n = ::read(fd, b, sizeof b);
    if (n <= 0) return got.find(text) != std::string::npos;
    got.append(b, static_cast<std::size_t>(n));
  }
  return true;
}

// Through a pipe, the converter's lines come as it goes: its START line
// while it waits for the processed data folder another writer holds, then
// a line per file read, in order, before the fields written and its end.
TEST_F(ConvertRuns, ProgressLinesComeThroughAPipeAsTheConversionGoes) {
  for (const char* name : {"a", "b", "c"}) {
    const std::string f = filtered(work().path(), name, batch_rules({name[0] == 'a' ? 0 : name[0] == 'b' ? 3 : 6}, 0));
    ASSERT_FALSE(f.empty());
    fs::copy_file(f, pd.at(std::string("GRIB/") + name + ".grib2"));
  }
  fs::create_directories(pd.at("MODEL"));
  const int lock = ::open(pd.at("MODEL/.WRITE.LCK").c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0666);
  ASSERT_GE(lock, 0);
  ASSERT_EQ(::flock(lock, LOCK_EX), 0);
  Piped p = start_piped(pd.path(), conv);
  ASSERT_GT(p.pid, 0);
  std::string got;
  const bool started = read_until(p.out, got, " START ");
  int st = 0;
  const bool waiting = ::waitpid(p.pid, &st, WNOHANG) == 0;
  ::flock(lock, LOCK_UN);
  ::close(lock);
  EXPECT_TRUE(started) << "no START line through the pipe while the converter waits: " << got;
  EXPECT_TRUE(waiting) << "the converter ended before the folder was given up";
  read_until(p.out, got, "NGRB2QDX32 END\n");
  ::close(p.out);
  if (waiting) ::waitpid(p.pid, &st, 0);
  EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << got;
  std::size_t at = 0;
  for (const char* line : {"NGRB2QDX32: (1 of 3) a.grib2\n", "NGRB2QDX32: (2 of 3) b.grib2\n",
                           "NGRB2QDX32: (3 of 3) c.grib2\n", " written to 08020612.L16\n", "NGRB2QDX32 END\n"}) {
    const std::size_t f = got.find(line, at);
    EXPECT_NE(f, std::string::npos) << "not said in order: " << line << got;
    if (f != std::string::npos) at = f;
  }
}

// The inventory's field record of TEMP at hour 0 pointed (one bit flipped
// in its record number) at RELH's record: DUMP TEMP refuses it by name and
// the run ends non-zero; RELH still reads.  A record whose values changed
// under its inventory is refused the same way.
TEST_F(ConvertRuns, ARecordThatIsNotWhatTheInventorySaysIsRefused) {
  const std::string f = filtered(work().path(), "a", batch_rules({0}, 0));
  ASSERT_FALSE(f.empty());
  fs::copy_file(f, pd.at("GRIB/a.grib2"));
  ASSERT_EQ(run_in(pd.path(), {conv}, work().path()).status, 0);
  const std::string inv = pd.at("MODEL/MODEL/2008-02-06-12/L16.INV");
  const std::string good = read_all(inv);
  // the records of TEMP and RELH in the hour's file
  int temp_rec = 0, relh_rec = 0;
  std::size_t temp_at = 0;
  const auto field_at = [](const std::string& b, std::size_t r) {
    return zv::qdx::decode_inv_field(reinterpret_cast<const unsigned char*>(b.data()) + r);
  };
  for (std::size_t r = 0; r + zv::qdx::INV_RECLEN <= good.size(); r += zv::qdx::INV_RECLEN) {
    const zv::qdx::InvField fr = field_at(good, r);
    if (fr.name == "TEMP    ") temp_rec = fr.record, temp_at = r;
    if (fr.name == "RELH    ") relh_rec = fr.record;
  }
  ASSERT_GT(temp_rec, 0);
  ASSERT_GT(relh_rec, 0);
  const int flipped = temp_rec ^ relh_rec;
  ASSERT_EQ(__builtin_popcount(static_cast<unsigned>(flipped)), 1) << temp_rec << " " << relh_rec;
  std::string bad = good;
  zv::qdx::InvField pointed = field_at(good, temp_at);
  pointed.record ^= flipped;
  zv::qdx::encode_inv_field(pointed, reinterpret_cast<unsigned char*>(bad.data()) + temp_at);
  std::ofstream(inv, std::ios::binary | std::ios::trunc) << bad;
  const Dumped d = dump(pd, "08020612.L16", dump_line("TEMP SFC", 0));
  EXPECT_NE(d.status, 0);
  EXPECT_NE(d.err.find("TEMP SFC HOUR 0: RECORD " + std::to_string(relh_rec) +
                       " OF GRID FILE L16F000.GRD IS NOT THE FIELD ITS INVENTORY L16.INV NAMES"),
            std::string::npos)
      << d.err;
  const Dumped r = dump(pd, "08020612.L16", dump_line("RELH SFC", 0));
  EXPECT_EQ(r.status, 0) << r.err;
  // the inventory whole again, a value of TEMP's record changed
  std::ofstream(inv, std::ios::binary | std::ios::trunc) << good;
  {
    std::fstream g(pd.at("MODEL/MODEL/2008-02-06-12/L16F000.GRD"), std::ios::binary | std::ios::in | std::ios::out);
    g.seekp(static_cast<std::streamoff>(temp_rec - 1) * 16 * 31 * 4 + 40);
    const float v = 300.0f;
    g.write(reinterpret_cast<const char*>(&v), 4);
  }
  const Dumped c = dump(pd, "08020612.L16", dump_line("TEMP SFC", 0));
  EXPECT_NE(c.status, 0);
  EXPECT_NE(c.err.find("IS NOT THE FIELD ITS INVENTORY L16.INV NAMES"), std::string::npos) << c.err;
}

// A file-size limit (ulimit -f, as a full disk fails a write) below the
// size of the run's first grid-record file: the run's file is not written
// and standard error names it, the fault and the true count of fields lost
// (TEMP and RELH at hours 0 to 24 every 3 hours, in two GRIB files: 18),
// the second GRIB file read after the failure and counted too.
TEST_F(ConvertRuns, FieldsLostToAFileSizeLimitAreCountedAndNamed) {
  if (!fs::exists("/usr/bin/prlimit")) ZV_SKIP_MISSING() << "prlimit";
  const std::string a = filtered(work().path(), "a", batch_rules(hours_from(0, 12, 3), 0));
  const std::string b = filtered(work().path(), "b", batch_rules(hours_from(15, 24, 3), 10));
  ASSERT_FALSE(a.empty() || b.empty()) << "grib_filter failed";
  fs::copy_file(a, pd.at("GRIB/a.grib2"));
  fs::copy_file(b, pd.at("GRIB/b.grib2"));
  // a grid record of the 16 x 31 grid is 1984 bytes: hour 0's file, with
  // the five geometry grids, passes 4096 bytes
  const Said s = run_in(pd.path(), {"/usr/bin/prlimit", "--fsize=4096", "--", conv}, work().path());
  EXPECT_EQ(s.status, 1) << s.out << s.err;
  const std::string lost = "08020612.L16: NOT WRITTEN, 18 fields of the GRIB files lost: CANNOT WRITE ";
  const std::size_t at = s.err.find(lost);
  ASSERT_NE(at, std::string::npos) << s.err;
  const std::string line = s.err.substr(at, s.err.find('\n', at) - at);
  EXPECT_NE(line.find(std::strerror(EFBIG)), std::string::npos) << line;
  EXPECT_NE(line.find("the file-size limit of the session, ulimit -f, is below the file's size"), std::string::npos)
      << line;
  EXPECT_NE(s.out.find("(2 of 2) b.grib2"), std::string::npos) << s.out;
  EXPECT_FALSE(fs::exists(pd.at("MODEL/08020612.L16")));
}

// A conversion that writes nothing because every message is passed over or
// damaged: each message's reason is on standard error, with the line that
// says they are named above, and the conversion ends 1.
TEST_F(ConvertRuns, EveryMessagePassedOverIsNamedOnStandardError) {
  const std::string wave = filtered(work().path(), "wave",
                                    "set discipline=10;\nset parameterCategory=0;\nset parameterNumber=3;\nwrite;\n");
  const std::string temp = filtered(work().path(), "temp", batch_rules({0}, 0, false));
  ASSERT_FALSE(wave.empty() || temp.empty()) << "grib_filter failed";
  // the end mark of the TEMP message overwritten
  std::string cut = read_all(temp);
  ASSERT_EQ(cut.substr(cut.size() - 4), "7777");
  cut.replace(cut.size() - 4, 4, "7770");
  // section 3 of the TEMP message with a basic angle of 2^28 and its
  // subdivisions missing (all ones): the grid's coordinates have no unit
  std::string angle = read_all(temp);
  {
    std::size_t at = 16;  // after section 0
    while (at + 5 <= angle.size() && static_cast<unsigned char>(angle[at + 4]) != 3) {
      const auto len = static_cast<std::size_t>(static_cast<unsigned char>(angle[at]) << 24 |
                                                static_cast<unsigned char>(angle[at + 1]) << 16 |
                                                static_cast<unsigned char>(angle[at + 2]) << 8 |
                                                static_cast<unsigned char>(angle[at + 3]));
      ASSERT_GT(len, 0u);
      at += len;
    }
    ASSERT_LT(at + 46, angle.size());
    ASSERT_EQ(angle[at + 13], 0);  // template 3.0 (octets 13-14)
    ASSERT_EQ(angle[at + 12], 0);
    angle.replace(at + 38, 8, std::string("\x10\x00\x00\x00\xff\xff\xff\xff", 8));
  }
  const struct {
    std::string name, bytes, says, above;
  } rows[] = {
      {"wave.grib2", read_all(wave), "wave.grib2 message 1: SKIPPED, ", "each message is named above"},
      {"old.grib", read_all(fs::path(sample_path()).replace_filename("GRIB1.tmpl").string()),
       "old.grib message 1: SKIPPED, GRIB edition 1 (only edition 2 is converted)", "each message is named above"},
      {"cut.grib2", cut, "cut.grib2 message 1: DAMAGED, no end mark 7777 where its length says; skipped",
       "the damaged messages are named above"},
      {"angle.grib2", angle,
       "angle.grib2 message 1: DAMAGED, the grid definition gives the basic angle 268435456 with its subdivisions "
       "missing, so its latitudes, longitudes and increments have no unit; skipped",
       "the damaged messages are named above"},
      // a grid the converter does not place, named by its kind as well
      {"gauss.grib2", read_all(fs::path(sample_path()).replace_filename("regular_gg_pl_grib2.tmpl").string()),
       "gauss.grib2 message 1: SKIPPED, grid template 3.40 (Gaussian latitude-longitude) not converted",
       "each message is named above"},
      // a compressed file, named so with the command that unpacks it
      {"packed.grib2", run_in(work().path(), {"gzip", "-c", temp}, work().path()).out,
       "packed.grib2: SKIPPED, a gzip-compressed file, no GRIB message: unpack it in its folder (mv 'packed.grib2' "
       "'packed.grib2.gz' && gunzip 'packed.grib2.gz') and convert again",
       "each message is named above"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    for (const auto& o : rows) fs::remove(pd.at("GRIB/" + o.name));
    std::ofstream(pd.at("GRIB/" + r.name), std::ios::binary) << r.bytes;
    const Said s = run_in(pd.path(), {conv}, work().path());
    EXPECT_EQ(s.status, 1);
    EXPECT_NE(s.err.find(r.says), std::string::npos) << s.err;
    EXPECT_NE(s.err.find(r.above), std::string::npos) << s.err;
    EXPECT_LT(s.err.find(r.says), s.err.find(r.above)) << s.err;
  }
}

// Two files of one conversion give TEMP at hour 15 with other values and
// RELH with the same: the file whose name sorts later is kept (as a later
// conversion's fields replace an earlier one's), and the field it left out
// is named on standard error with the message that replaced it; the RELH
// given twice alike is said in the log only.  The status is 0.
TEST_F(ConvertRuns, OfTwoFilesGivingOneFieldTheOneNamedLaterIsKept) {
  // RELH first, the same bytes in both files; then TEMP, 0.5 K above the
  // first values in the old file and 7 K above them in the corrected one
  const auto rules = [](double temp_offset) {
    return first_values() +
           "set dataDate=20080206;\nset dataTime=1200;\nset forecastTime=15;\nset parameterCategory=1;\n"
           "set parameterNumber=1;\nset offsetValuesBy=-179.5;\nwrite;\nset offsetValuesBy=" +
           std::to_string(179.5 + temp_offset) + ";\nset parameterCategory=0;\nset parameterNumber=0;\nwrite;\n";
  };
  const std::vector<std::string> files = {filtered(work().path(), "old", rules(0.5)),
                                          filtered(work().path(), "corrected", rules(7.0))};
  for (const std::string& f : files) ASSERT_FALSE(f.empty()) << "grib_filter failed";
  fs::copy_file(files[0], pd.at("GRIB/gfs.f015.grib2"));
  fs::copy_file(files[1], pd.at("GRIB/gfs.f015.grib2.corrected"));
  const Said s = run_in(pd.path(), {conv}, work().path());
  ASSERT_EQ(s.status, 0) << s.out << s.err;
  EXPECT_NE(s.err.find("gfs.f015.grib2 message 2: TEMP  SFC hour 15 LEFT OUT: gfs.f015.grib2.corrected message 2 "
                       "gives it again with other values"),
            std::string::npos)
      << s.err;
  EXPECT_EQ(s.err.find("RELH"), std::string::npos) << s.err;
  EXPECT_NE(s.out.find("gfs.f015.grib2.corrected message 1: RELH  SFC hour 15 given again with the same values"),
            std::string::npos)
      << s.out;
  // Said once on a terminal, which shows both streams: on standard error
  // (and in the log), not on standard output as well.
  EXPECT_EQ(s.out.find("LEFT OUT"), std::string::npos) << s.out;
  EXPECT_EQ(s.err.find("LEFT OUT"), s.err.rfind("LEFT OUT")) << s.err;
  EXPECT_NE(pd.read_text("NGRB2QDX32.LOG").find("TEMP  SFC hour 15 LEFT OUT"), std::string::npos);
  // the file holds each field once, TEMP with the corrected file's values
  EXPECT_EQ(listed_grid_files(pd.at("MODEL/MODEL/2008-02-06-12/L16.INV")).size(), 2u);
  const Dumped d = dump(pd, "08020612.L16", dump_line("TEMP SFC", 15) + dump_line("RELH SFC", 15));
  expect_like_eccodes(d, {{"TEMP SFC", 15, TEMP_KEYS, 1, -273.15}, {"RELH SFC", 15, RELH_KEYS, 1, 0.0}}, files,
                      work().path());
}

// A run converted in one program folder, its data file and run folder
// copied into a fresh program folder (its grid table as shipped, never
// touched by a converter) and made read-only there: it opens and draws as
// in its own folder, pixel for pixel, and gives the same values.
TEST_F(ConvertRuns, ARunConvertedInOneProgramFolderDrawsInAnother) {
  const std::string a = filtered(work().path(), "a", batch_rules({0, 3}, 0));
  ASSERT_FALSE(a.empty()) << "grib_filter failed";
  fs::copy_file(a, pd.at("GRIB/a.grib2"));
  const Said s = run_in(pd.path(), {conv}, work().path());
  ASSERT_EQ(s.status, 0) << s.out << s.err;
  // the conversion needs nothing of the grid table
  EXPECT_EQ(read_all(pd.at("GRIB/GRID.DAT")), read_all(zvtest::source_dir() + "/program/GRIB/GRID.DAT"));
  zvtest::ProgDir other;
  other.copy_default_tree();
  const std::string run = "MODEL/MODEL/2008-02-06-12";
  fs::create_directories(other.at("MODEL/MODEL"));
  fs::copy_file(pd.at("MODEL/08020612.L16"), other.at("MODEL/08020612.L16"));
  fs::copy(pd.at(run), other.at(run), fs::copy_options::recursive);
  const auto read_only = [&](bool on) {
    const auto files = on ? fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read
                          : fs::perms::owner_read | fs::perms::owner_write;
    const auto dirs = on ? files | fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec
                         : files | fs::perms::owner_exec;
    if (!on) fs::permissions(other.at(run), dirs);
    for (const auto& e : fs::directory_iterator(other.at(run))) fs::permissions(e.path(), files);
    fs::permissions(other.at("MODEL/08020612.L16"), files);
    if (on) fs::permissions(other.at(run), dirs);
  };
  read_only(true);
  const std::string job = "TEMP SFC\nSAVS T0\n" + dump_line("TEMP SFC", 3);
  const Dumped here = dump(pd, "08020612.L16", job);
  const Dumped there = dump(other, "08020612.L16", job);
  read_only(false);
  ASSERT_EQ(here.status, 0) << here.err;
  ASSERT_EQ(there.status, 0) << there.err;
  const std::string picture = read_all(pd.at("PRTFIL/T0.PNG"));
  EXPECT_GT(picture.size(), 1000u);
  EXPECT_TRUE(picture == read_all(other.at("PRTFIL/T0.PNG")));
  ASSERT_EQ(here.grids.size(), 1u);
  ASSERT_EQ(there.grids.size(), 1u);
  EXPECT_EQ(here.grids[0].v, there.grids[0].v);
  expect_like_eccodes(there, {{"TEMP SFC", 3, TEMP_KEYS, 0, -273.15}}, {a}, work().path());
}

}  // namespace
