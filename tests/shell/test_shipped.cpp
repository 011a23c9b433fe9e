// Every macro, alias and contour colour file shipped in program/, run in
// automatic mode on the sample run the way a user would call it.
//
// A case that needs a command word not built yet is listed in
// kExpectedFailures with the reason.  Such a case still runs: while it fails
// the test passes, and once it works the test fails with "now works", so the
// entry is removed and the case counts from then on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "common/recfile.h"
#include "common/runlog.h"
#include "common/text.h"
#include "data/qdxwriter.h"
#include "kit/kit.h"
#include "shell/interp_services.h"
#include "shell/mainloop.h"
#include "shell/startup.h"
#include "support/fresh.h"
#include "support/hook_tables.h"
#include "support/progdir.h"
#include "tools/qdxsample.h"

using namespace zv;
namespace fs = std::filesystem;

namespace {

// Cases known to fail until the words they need land: case name -> reason.
const std::map<std::string, std::string> kExpectedFailures = {};

// The contour colour files and the line that shows each one.  A shipped
// configuration file needs a row here (the test says so when one is missing).
struct ColourFile {
  const char* name;
  const char* line;
};
const ColourFile kColourFiles[] = {
    {"CFCTEMPC", "TEMP 850 CTFC CFCTEMPC"},
    {"CFCRELH", "RELH 700 CTFC CFCRELH"},
    {"CFCCAPE", "CAPE SFC CTFC CFCCAPE"},
    {"CFCPRECIP", "TPCP SFC CTFC CFCPRECIP"},
    {"CFCWSPD", "WIND 850&MAGN WIND 850 CTFC CFCWSPD"},
    {"CFCCIN", "CNEG SBSI CTFC CFCCIN"},
    {"CFCLLJ", "MAGN WIND 850 CTFC CFCLLJ"},
    {"CFCSRH", "SHER 03KM CTFC CFCSRH"},
};

// Files in USER\ that are no contour colour files.
const std::set<std::string> kOtherUserFiles = {"ZORVCFG.DAT", "ZORVCONTFILLDEF.DAT", "MAPFILE.DAT",
                                               "ALIAS.USR",   "INITGRID.SPC",        "ZORVLBL.USR"};

struct Case {
  std::string name;  // "macro DEMO", "alias T850", "colour file CFCTEMPC"
  std::string call;  // the last argument of the automatic run
  std::string macro_text;  // written as MACROS\ZZSHIP.CMD when not empty
  std::string config;      // colour file that must be read
};

struct Outcome {
  bool ok = true;
  std::string why;
};

std::string shipped(const std::string& rel) { return zvtest::source_dir() + "/program/" + rel; }

std::vector<std::string> read_lines(const std::string& path) {
  std::vector<std::string> out;
  TextFile f;
  if (f.open(path, OpenStatus::Old) != IO_OK) return out;
  for (std::string l; f.read_line(l);) out.push_back(l);
  return out;
}

// Alias names of an alias file (the definition format of DATA\ALIAS.DAT).
std::vector<std::string> alias_names(const std::string& path) {
  std::vector<std::string> names;
  for (const std::string& l : read_lines(path)) {
    if (l.empty() || l[0] == '#' || l[0] == ' ') continue;
    const std::size_t eq = l.rfind('=');
    if (eq == std::string::npos) continue;
    names.emplace_back(trim(std::string_view(l).substr(0, eq)));
  }
  return names;
}

std::vector<Case> all_cases() {
  std::vector<Case> cases;
  std::vector<std::string> macros;
  for (const auto& e : fs::directory_iterator(shipped("MACROS")))
    if (e.path().extension() == ".CMD") macros.push_back(e.path().stem().string());
  std::sort(macros.begin(), macros.end());
  for (const std::string& m : macros) cases.push_back({"macro " + m, m + ".", "", ""});
  for (const char* file : {"DATA/ALIAS.DAT", "USER/ALIAS.USR"})
    for (const std::string& a : alias_names(shipped(file)))
      cases.push_back({"alias " + a, "ZZSHIP.", "EMAC\n" + a + "\n", ""});
  for (const ColourFile& c : kColourFiles)
    cases.push_back({std::string("colour file ") + c.name, "ZZSHIP.", std::string("EMAC\n") + c.line + "\n", c.name});
  return cases;
}

// A program folder with the default tree and a copy of the sample run with
// the two surface fields the colour files of CAPE and precipitation are made
// for (the sample itself has neither); "" or what went wrong.
std::string write_tree(const zvtest::ProgDir& pd) {
  pd.copy_default_tree();
  qdxw::FileLayout layout;
  std::vector<qdxw::Field> fields;
  qdxsample::make(pd.path(), layout, fields);
  std::vector<qdxw::Field> extra;
  for (const qdxw::Field& f : fields) {
    if (f.name != "TEMP" || f.level != " SFC") continue;
    std::vector<float> cape(f.values.size()), rain(f.values.size());
    for (std::size_t k = 0; k < f.values.size(); ++k) {
      const float warm = std::max(0.0f, f.values[k] - 285.0f);  // kelvin
      cape[k] = 180.0f * warm;
      rain[k] = f.hour == 0 ? 0.0f : 2.5f * warm;
    }
    extra.push_back({"CAPE", " SFC", f.hour, cape});
    extra.push_back({"TPCP", " SFC", f.hour, rain});
  }
  fields.insert(fields.end(), extra.begin(), extra.end());
  return qdxw::write(layout, fields);
}

// The cases of one share of the run: ZV_TEST_SHARE=I/N (as ctest sets it,
// tests/CMakeLists.txt) takes the cases whose place in the whole list, from
// 0, leaves I - 1 when divided by N; without it every case.  An ill-formed
// share names no case.
std::vector<Case> share_of(const std::vector<Case>& all, const char* share) {
  if (!share || !*share) return all;
  int i = 0, n = 0;
  char end = 0;
  if (std::sscanf(share, "%d/%d%c", &i, &n, &end) != 2 || n < 1 || i < 1 || i > n) return {};
  std::vector<Case> out;
  for (std::size_t k = 0; k < all.size(); ++k)
    if (static_cast<int>(k % static_cast<std::size_t>(n)) == i - 1) out.push_back(all[k]);
  return out;
}

Outcome run_case(const Case& c) {
  zvtest::HookTablesGuard hooks;  // START_UP installs the shell's services
  zvtest::ProgDir pd;
  // made once for every case (support/progdir.h): writing the run was half
  // the work of a case under the sanitizers
  static const zvtest::MadeOnce tree(write_tree);
  if (std::string wrong = tree.copy_into(pd); !wrong.empty()) return {false, wrong};
  if (!c.macro_text.empty()) pd.write_text("MACROS/ZZSHIP.CMD", c.macro_text);
  kit::reset();
  kit::start(kit::BackendKind::Headless);
  kit::script::clear();

  Outcome out;
  std::ostringstream why;
  auto ms = std::make_unique<MainState>();
  const std::string call = c.call;
  const char* argv[] = {"zorvantix", "26121200.SYN", call.c_str()};
  if (START_UP(*ms, 3, argv) != -1) return {false, "start-up failed"};
  install_shell_services(*ms);
  int groups = 0;
  auto& sv = interp_services();
  auto real = sv.DOIT;
  sv.DOIT = [&](auto&&... a) {
    real(a...);
    auto args = std::forward_as_tuple(a...);
    const int status = std::get<sizeof...(a) - 1>(args);
    const std::span<Item> items = std::get<0>(args);
    std::string text;
    for (int k = 0; k < std::get<2>(args); ++k) text += std::string(items[static_cast<std::size_t>(k)].trimmed()) + " ";
    ++groups;
    if (status != 0) {
      out.ok = false;
      why << "[" << rtrim(text) << "] status " << status << "; ";
    }
  };
  int st = 0;
  const bool ended = run_automatic_mode(*ms, st);
  sv.DOIT = real;
  SHUTDOWN(st);
  UnitTable::instance().close_all();
  runlog_close();
  const std::string log = pd.read_text("ZORVANTIX.LOG");
  if (!ended) {
    out.ok = false;
    why << "the data file did not open; ";
  }
  if (groups == 0) {
    out.ok = false;
    why << "no command group ran; ";
  }
  for (const char* bad : {"ERROR - UNABLE TO FIND", "CONFIGURATION FILE", "CONFIG FILE"}) {
    const std::size_t p = log.find(bad);
    if (p != std::string::npos) {
      out.ok = false;
      why << "log: " << log.substr(p, log.find('\n', p) - p) << "; ";
    }
  }
  if (!c.config.empty() && log.find("GetFillDatCFG: NUMBER OF DATA ENTRIES") == std::string::npos) {
    out.ok = false;
    why << "the colour file was not read; ";
  }
  out.why = why.str();
  return out;
}

}  // namespace

// Colour files can be named on a command line: their names start with the
// prefix of a contour mode, and each one has its line in this test.
TEST(ShippedFiles, ColourFilesCanBeNamed) {
  std::set<std::string> listed;
  for (const ColourFile& c : kColourFiles) listed.insert(std::string(c.name) + ".DAT");
  int seen = 0;
  for (const auto& e : fs::directory_iterator(shipped("USER"))) {
    const std::string f = e.path().filename().string();
    if (f == ".keep" || kOtherUserFiles.count(f)) continue;
    ++seen;
    const std::string p = f.substr(0, 3);
    EXPECT_TRUE(p == "CFC" || p == "CFP" || p == "CFG" || p == "CLN") << f << " cannot be named as a configuration";
    EXPECT_TRUE(listed.count(f)) << f << " has no line in kColourFiles";
    EXPECT_LE(f.size() - 4, 10u) << f << ": a configuration name has at most 10 characters";
  }
  EXPECT_EQ(seen, static_cast<int>(std::size(kColourFiles)));
}

TEST(ShippedFiles, EveryMacroAliasAndColourFileRunsInAutomaticMode) {
  // The program runs in the process, once per case: in a fresh copy of the
  // test program that no other test has used.  ctest runs it in shares,
  // tests of their own started first (tests/CMakeLists.txt): whole, it is
  // the longest test.
  if (zvtest::ran_in_fresh_process(1500)) return;
  const std::vector<Case> all = all_cases();
  ASSERT_GE(all.size(), 10u);
  const char* share = std::getenv("ZV_TEST_SHARE");
  const std::vector<Case> cases = share_of(all, share);
  ASSERT_FALSE(cases.empty()) << "the share " << share << " holds no case of " << all.size();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome o = run_case(c);
    const auto xf = kExpectedFailures.find(c.name);
    if (xf == kExpectedFailures.end()) {
      EXPECT_TRUE(o.ok) << c.name << " fails: " << o.why;
    } else if (o.ok) {
      ADD_FAILURE() << c.name << " now works: remove it from kExpectedFailures (" << xf->second << ")";
    } else {
      std::printf("expected failure: %s (%s): %s\n", c.name.c_str(), xf->second.c_str(), o.why.c_str());
    }
  }
  std::set<std::string> names;
  for (const Case& c : all) names.insert(c.name);
  for (const auto& [name, reason] : kExpectedFailures)
    EXPECT_TRUE(names.count(name)) << "kExpectedFailures names " << name << ", which is no shipped case";
}

// The shares ctest runs the cases in take every case once, whatever their
// number, and a share that holds no case (or an ill-formed one) is seen.
TEST(ShippedFiles, SharesTakeEveryCaseOnce) {
  const std::vector<Case> all = all_cases();
  ASSERT_GE(all.size(), 10u);
  for (int n = 1; n <= 8; ++n) {
    std::map<std::string, int> seen;
    for (int i = 1; i <= n; ++i) {
      const std::string share = std::to_string(i) + "/" + std::to_string(n);
      const std::vector<Case> part = share_of(all, share.c_str());
      EXPECT_FALSE(part.empty()) << share;
      for (const Case& c : part) ++seen[c.name];
    }
    EXPECT_EQ(seen.size(), all.size()) << n << " shares";
    for (const auto& [name, count] : seen) EXPECT_EQ(count, 1) << name << " in " << n << " shares";
  }
  EXPECT_EQ(share_of(all, nullptr).size(), all.size());
  EXPECT_EQ(share_of(all, "").size(), all.size());
  const std::string beyond = std::to_string(all.size() + 1) + "/" + std::to_string(all.size() + 1);
  EXPECT_TRUE(share_of(all, beyond.c_str()).empty());
  for (const char* bad : {"0/4", "5/4", "1/0", "x", "1/4x", "-1/4"}) EXPECT_TRUE(share_of(all, bad).empty()) << bad;
}
