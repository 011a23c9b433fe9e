// The processed model file as docs/QDX-FORMAT.md describes it, read by a
// reader written from that page alone: a run converted from GRIB2 in two
// conversions (check words, conversion number 2) and the two sample runs
// (written as one conversion: check words, conversion number 1).  Every field the inventory lists
// must be in the data file's directory and the other way round, every check
// word must be the CRC-32 of what the page names, and every value of every
// field of the hours compared must be what DUMP writes for the field.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "support/child.h"
#include "support/ecgrid.h"
#include "support/griddump.h"
#include "support/missing.h"
#include "support/progdir.h"
#include "support/sample.h"

namespace fs = std::filesystem;

namespace {

// ---- the reader of the page --------------------------------------------
namespace page {

using Bytes = std::vector<unsigned char>;

Bytes slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Section 1: little-endian integers and binary32 reals, texts padded with
// blanks.
std::uint32_t u32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::int32_t i32(const unsigned char* p) { return static_cast<std::int32_t>(u32(p)); }
std::int16_t i16(const unsigned char* p) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | p[1] << 8));
}
float real(const unsigned char* p) {
  const std::uint32_t u = u32(p);
  float f = 0;
  std::memcpy(&f, &u, 4);
  return f;
}
std::string text(const unsigned char* p, std::size_t n) { return std::string(reinterpret_cast<const char*>(p), n); }

// Section 8: CRC-32, reflected polynomial 0xEDB88320, start and final
// exclusive-or 0xFFFFFFFF, bit by bit.
std::uint32_t crc32(const Bytes& b) {
  std::uint32_t c = 0xFFFFFFFFu;
  for (unsigned char x : b) {
    c ^= x;
    for (int k = 0; k < 8; ++k) c = (c & 1u) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
  }
  return c ^ 0xFFFFFFFFu;
}

// Section 5: "0000" is the ground, " SFC".
std::string level_read(const std::string& code) { return code == "0000" ? " SFC" : code; }

struct Field {
  std::string name, level;  // as stored: 8 and 4 characters
  int hour = 0;
  bool checked = false;
  std::uint32_t check = 0;
  std::vector<float> values;
};

struct Run {
  std::string why;  // "" when read whole
  std::string model;
  int igdsiz = 0, ixs = 0, ixe = 0, jys = 0, jye = 0, nrecfl = 0, lstrec = 0;
  int yr = 0, mo = 0, da = 0, hr = 0, ens = 0, version = 0;
  int gds[100] = {};
  long long iflnth = 0;
  int directory_records = 0;
  std::set<std::tuple<std::string, std::string, int>> directory;  // name, level read, hour
  int generation = 0;
  std::vector<Field> fields;
  int columns() const { return ixe - ixs + 1; }
  int rows() const { return jye - jys + 1; }
};

// Section 4, in its order.
long long record_length(int igdsiz, int ixs, int ixe, int jys, int jye, bool ens) {
  const auto s16 = [](int v) { return static_cast<int>(static_cast<std::int16_t>(v)); };
  double f = static_cast<double>(s16(s16(ixe - ixs) + 1)) * s16(s16(jye - jys) + 1);
  if (f < 5000) f = 7000;
  const double igdrec = std::fabs(igdsiz - f) <= 0.1 ? 1.0 : igdsiz;
  const long long k = static_cast<long long>((f + 1.02) * 0.5);
  const long long l = static_cast<long long>((11.0 + 2.0 * static_cast<double>(k) + igdrec) / igdrec + 1.02);
  return (ens ? 16 : 4) * (l / 2);
}

// Sections 2 to 8: the run of the data file `data` (its path in the
// processed-data folder `datdir`).
Run read(const std::string& datdir, const std::string& name) {
  Run run;
  const Bytes d = slurp(datdir + "/" + name);
  if (d.size() < 442) return run.why = "data file shorter than its header", run;
  const unsigned char* h = d.data();
  run.model = text(h, 4);
  run.igdsiz = i32(h + 4);
  run.ixs = i16(h + 8), run.ixe = i16(h + 10), run.jys = i16(h + 12), run.jye = i16(h + 14);
  run.nrecfl = i32(h + 16), run.lstrec = i32(h + 20);
  run.yr = i16(h + 24), run.mo = i16(h + 26), run.da = i16(h + 28), run.hr = i16(h + 30);
  for (int e = 1; e <= 100; ++e) run.gds[e - 1] = i32(h + 32 + 4 * (e - 1));
  run.ens = i32(h + 436);
  const int vh = run.gds[98], vk = run.gds[99];
  if (!((vh == 3 || vh == 4) && vk != 0)) return run.why = "not version 3 or 4", run;
  run.version = vh;
  run.iflnth = record_length(run.igdsiz, run.ixs, run.ixe, run.jys, run.jye, run.ens == 1);
  const long long eb = run.ens == 1 ? 24 : 14;
  if (442 + eb * run.nrecfl > run.iflnth) return run.why = "directory record longer than the record", run;
  if (static_cast<long long>(d.size()) != run.lstrec * run.iflnth) return run.why = "file length not LSTREC x IFLNTH", run;
  // the chain of directory records
  int lstrec = run.lstrec;
  for (long long r = 1; r <= lstrec; r += run.nrecfl) {
    const unsigned char* rec = d.data() + (r - 1) * run.iflnth;
    ++run.directory_records;
    lstrec = i32(rec + 20);
    for (int i = 2; i <= run.nrecfl + 1; ++i) {
      const unsigned char* e = rec + 442 + (i - 2) * eb;
      const std::string nm = text(e, 8);
      if (nm == std::string(8, ' ') || nm == std::string(8, '\0') || i32(e) == 9999) continue;
      run.directory.insert({nm, level_read(text(e + 8, 4)), i16(e + 12)});
    }
  }
  // the run folder and the inventory
  char folder[32];
  std::snprintf(folder, sizeof folder, "MODEL/%04d-%02d-%02d-%02d", run.yr, run.mo, run.da, run.hr);
  const std::string rundir = datdir + "/" + folder;
  const std::string ext = name.substr(name.rfind('.') + 1);
  const Bytes inv = slurp(rundir + "/" + ext + ".INV");
  const long long nrec = static_cast<long long>(inv.size()) / 100;
  if (nrec < 1) return run.why = "no inventory", run;
  const int n = i32(inv.data() + 25);
  run.generation = i32(inv.data() + 29);
  if (n < 1 || n > nrec) return run.why = "inventory record count out of range", run;
  const long long points = static_cast<long long>(run.columns()) * run.rows();
  const long long reclen = run.version == 3 ? 4 * points : 4 * (points + 100);
  for (int r = 2; r <= n; ++r) {
    const unsigned char* hp = inv.data() + (r - 1) * 100;
    std::string gname = text(hp, 25);
    gname.erase(gname.find_last_not_of(' ') + 1);
    const int hour = i32(hp + 25), first = i32(hp + 29), last = i32(hp + 33);
    if (first <= n || last < first || last > nrec) return run.why = "header record out of range", run;
    const Bytes g = slurp(rundir + "/" + gname);
    if (static_cast<long long>(g.size()) != (last - first + 1) * reclen)
      return run.why = gname + ": length not the records' length", run;
    for (int k = first; k <= last; ++k) {
      const unsigned char* fp = inv.data() + (k - 1) * 100;
      Field f;
      f.hour = i32(fp + 25);
      f.level = text(fp + 29, 4);
      f.name = text(fp + 33, 8);
      f.checked = text(fp + 45, 4) == "ZVCK";
      f.check = u32(fp + 41);
      const int grec = i32(fp + 53);
      if (f.hour != hour || grec < 1 || grec > last - first + 1) return run.why = "field record out of range", run;
      if (run.version == 4 && i32(fp + 61) != 0) return run.why = "compressed record", run;
      const unsigned char* vp = g.data() + (grec - 1) * reclen;
      for (long long p = 0; p < points; ++p) f.values.push_back(real(vp + 4 * p));
      if (f.checked) {
        Bytes c(fp + 33, fp + 41);
        c.insert(c.end(), fp + 29, fp + 33);
        c.insert(c.end(), fp + 25, fp + 29);  // the hour, little-endian as stored
        c.insert(c.end(), vp, vp + 4 * points);
        if (crc32(c) != f.check) return run.why = f.name + f.level + ": check word differs", run;
      }
      run.fields.push_back(std::move(f));
    }
  }
  return run;
}

}  // namespace page

// ---- the program's DUMP of the same fields -----------------------------

std::string trimmed(const std::string& s) {
  const auto a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
  return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

// The level as a line names it: the code without its blanks, the ground SFC.
std::string level_word(const std::string& code) { return trimmed(page::level_read(code)); }

// What DUMP writes for a stored value, by the page's table of stored units
// (section 10): temperatures and dew points in Celsius, pressures in hPa,
// longitudes west positive, 9.9E31 missing.
std::vector<double> as_dumped(const page::Field& f) {
  const std::string nm = trimmed(f.name);
  std::vector<double> v;
  for (float x : f.values) {
    if (!(std::fabs(x) <= 1.0e25f)) {
      v.push_back(9.9e31);
      continue;
    }
    if (nm == "TEMP" || nm == "DWPT") x = x - 273.15f;
    if (nm == "PRES" || nm == "PMSL") x = x / 100.0f;
    if (nm == "ALON") x = -x;
    v.push_back(x);
  }
  return v;
}

struct Compared {
  int fields = 0;
  long long values = 0;
};

// DUMP of every field of the hours chosen (all when empty), one line each,
// against the page's reader.
void compare_with_dump(const zvtest::ProgDir& pd, const std::string& file, const page::Run& run,
                       const std::set<int>& hours, Compared& done) {
  std::vector<const page::Field*> chosen;
  std::string macro = "FULG\n";
  for (const page::Field& f : run.fields)
    if (hours.empty() || hours.count(f.hour)) {
      chosen.push_back(&f);
      macro += "DUMP " + trimmed(f.name) + " " + level_word(f.level) + "/SFHR " + std::to_string(f.hour) + "\n";
    }
  ASSERT_FALSE(chosen.empty());
  pd.write_text("MACROS/PAGE.CMD", macro);
  std::error_code ec;
  fs::remove(pd.at("GRIDS.OUT"), ec);
  std::string why;
  const int st = zvtest::run_program_headless(pd.path(), {file, "PAGE."}, 600, why, pd.at("page.err"));
  ASSERT_EQ(st, 0) << why << pd.read_text("page.err");
  const auto grids = zvtest::read_grid_dump(pd.read_text("GRIDS.OUT"));
  ASSERT_EQ(grids.size(), chosen.size()) << pd.read_text("page.err");
  // DUMP writes the display's window of the stored area (every column and
  // row of a map that holds the grid whole); where it lies is found from the
  // values, one place for every field of the file.
  std::vector<std::pair<int, int>> places;
  for (std::size_t k = 0; k < chosen.size(); ++k) {
    const page::Field& f = *chosen[k];
    SCOPED_TRACE(file + ": " + f.name + "|" + f.level + "| hour " + std::to_string(f.hour));
    const zvtest::DumpedGrid& g = grids[k];
    ASSERT_TRUE(g.nx >= 2 && g.nx <= run.columns() && g.ny >= 2 && g.ny <= run.rows()) << g.nx << " x " << g.ny;
    ASSERT_EQ(g.v.size(), static_cast<std::size_t>(g.nx) * g.ny);
    const std::vector<double> want = as_dumped(f);
    // the place (columns and rows from the stored area's first) where every
    // value is the stored one: the first field's place first (a field whose
    // rows repeat, as a Coriolis parameter held at its low-latitude value,
    // fits several), then every place; and the first value that differs at
    // the first field's place
    std::vector<std::pair<int, int>> tries;
    if (!places.empty()) tries.push_back(places.front());
    for (int j0 = 0; j0 + g.ny <= run.rows(); ++j0)
      for (int i0 = 0; i0 + g.nx <= run.columns(); ++i0) tries.emplace_back(i0, j0);
    std::pair<int, int> at{-1, -1};
    std::string differs;
    for (std::size_t t = 0; t < tries.size() && at.first < 0; ++t) {
      const int i0 = tries[t].first, j0 = tries[t].second;
      bool same = true;
      for (int j = 0; j < g.ny && same; ++j)
        for (int i = 0; i < g.nx && same; ++i) {
          const double w = want[static_cast<std::size_t>(j0 + j) * run.columns() + i0 + i];
          const double d = g.v[static_cast<std::size_t>(j) * g.nx + i];
          // DUMP writes five decimals, or five significant digits
          same = std::fabs(d - w) <= 6e-6 + 6e-5 * std::fabs(w);
          if (!same && differs.empty() && t == 0 && !places.empty())
            differs = "column " + std::to_string(i0 + i + 1) + " row " + std::to_string(j0 + j + 1) + ": DUMP " +
                      std::to_string(d) + ", stored " + std::to_string(w);
        }
      if (same) at = tries[t];
    }
    ASSERT_GE(at.first, 0) << "DUMP's " << g.nx << " x " << g.ny << " values are nowhere in the stored field; " << differs;
    places.push_back(at);
    EXPECT_EQ(at, places.front()) << "another window than the first field's";
    ++done.fields;
    done.values += static_cast<long long>(g.v.size());
  }
}

// The directory and the inventory name the same fields.
void same_fields(const page::Run& run) {
  std::set<std::tuple<std::string, std::string, int>> listed;
  for (const page::Field& f : run.fields) listed.insert({f.name, page::level_read(f.level), f.hour});
  EXPECT_EQ(listed, run.directory);
  EXPECT_EQ(listed.size(), run.fields.size()) << "a field listed twice";
}

std::set<int> first_and_last_hours(const page::Run& run) {
  std::set<int> h;
  for (const page::Field& f : run.fields) h.insert(f.hour);
  return {*h.begin(), *h.rbegin()};
}

}  // namespace

// Both sample runs, written as one conversion: conversion number 1 and a
// check word on every field record, read whole; every field of their first
// and last hours as DUMP writes it.
TEST(ProcessedFormat, TheSampleRunsReadFromThePage) {
  zvtest::ProgDir pd;
  ASSERT_EQ(zvtest::write_sample_folder(pd, true), "");
  struct Case {
    const char* file;
    const char* model;
  };
  for (const Case& c : {Case{"26121200.SYN", "SYNA"}, Case{"26121200.CNV", "CNVA"}}) {
    SCOPED_TRACE(c.file);
    const page::Run run = page::read(pd.at("MODEL"), c.file);
    ASSERT_EQ(run.why, "");
    EXPECT_EQ(run.model, c.model);
    EXPECT_EQ(run.version, 3);
    EXPECT_EQ(run.generation, 1);
    EXPECT_TRUE(std::all_of(run.fields.begin(), run.fields.end(), [](const page::Field& f) { return f.checked; }));
    EXPECT_EQ(std::tie(run.yr, run.mo, run.da, run.hr), std::make_tuple(2026, 12, 12, 0));
    same_fields(run);
    Compared done;
    compare_with_dump(pd, c.file, run, first_and_last_hours(run), done);
    EXPECT_GT(done.fields, 10);
  }
}

// A run converted from GRIB2 in two conversions (hours 0 and 3, then hour
// 6): conversion number 2, every field record with its check word, the
// page's record length and grid description, and every value of every
// field as DUMP writes it.
TEST(ProcessedFormat, AConvertedRunReadFromThePage) {
  zvtest::ec::need_converter_and_eccodes();
  if (::testing::Test::IsSkipped() || ::testing::Test::HasFatalFailure()) return;
  zvtest::ProgDir pd;
  pd.copy_default_tree();
  const zvtest::Beside work(pd, "-work");
  fs::create_directories(work.path());
  auto rules = [](const std::vector<int>& hours, double offset) {
    std::string r = "set values = {";
    for (int k = 0; k < 16 * 31; ++k) r += (k ? "," : "") + std::to_string(250.0 + (k % 37) * 0.75 + (k / 16) * 0.1);
    r += "};\nset dataDate=20080206;\nset dataTime=1200;\nset offsetValuesBy=" + std::to_string(offset) + ";\n";
    for (int h : hours)
      r += "set forecastTime=" + std::to_string(h) +
           ";\nset parameterCategory=0;\nset parameterNumber=0;\nwrite;\n"
           "set parameterCategory=1;\nset parameterNumber=1;\nset offsetValuesBy=-180;\nwrite;\nset offsetValuesBy=181;\n";
    return r;
  };
  const std::vector<std::pair<std::string, std::string>> batches = {{"a", rules({0, 3}, 0)}, {"b", rules({6}, 5)}};
  for (const auto& [nm, r] : batches) {
    std::ofstream(work.path() + "/" + nm + ".rules") << r;
    const std::string out = work.path() + "/" + nm + ".grib2";
    ASSERT_EQ(zvtest::ec::ask_tool({"grib_filter", "-o", out, work.path() + "/" + nm + ".rules",
                                    zvtest::ec::sample_grib2()},
                                   work.path(), work.path() + "/filter.out", {2}),
              0);
    for (const auto& e : fs::directory_iterator(pd.at("GRIB")))
      if (e.path().extension() == ".grib2") fs::remove(e.path());
    const std::string said = zvtest::ec::convert_in(pd, out, work.path());
    ASSERT_EQ(said.rfind("exit 0:", 0), 0u) << said;
  }
  const std::string file = "08020612.L16";
  const page::Run run = page::read(pd.at("MODEL"), file);
  ASSERT_EQ(run.why, "");
  EXPECT_EQ(run.model, "GLLZ");
  EXPECT_EQ(run.version, 3);
  EXPECT_EQ(run.generation, 2);
  EXPECT_EQ(std::tie(run.yr, run.mo, run.da, run.hr), std::make_tuple(2008, 2, 6, 12));
  // eccodes' GRIB2 sample: 16 x 31 points, latitude-longitude
  EXPECT_EQ(std::make_tuple(run.ixs, run.ixe, run.jys, run.jye), std::make_tuple(1, 16, 1, 31));
  EXPECT_EQ(run.gds[0], 0);
  EXPECT_EQ(std::make_tuple(run.gds[1], run.gds[2]), std::make_tuple(16, 31));
  EXPECT_EQ(std::make_tuple(run.gds[98], run.gds[99]), std::make_tuple(3, 3));
  // 496 points count as 7000: K = 3500, IFLNTH = 4K + 24
  EXPECT_EQ(run.iflnth, 14024);
  EXPECT_TRUE(std::all_of(run.fields.begin(), run.fields.end(), [](const page::Field& f) { return f.checked; }));
  same_fields(run);
  std::set<int> hours;
  for (const page::Field& f : run.fields) hours.insert(f.hour);
  EXPECT_EQ(hours, (std::set<int>{0, 3, 6}));
  Compared done;
  compare_with_dump(pd, file, run, {}, done);
  EXPECT_GE(done.fields, 6);
}
