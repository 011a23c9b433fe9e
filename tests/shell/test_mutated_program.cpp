// The whole program under damaged files: a fixed corpus of mutated copies of
// the files it reads (the data file, its inventory and a grid file, the
// settings, a fill-colour file, a macro and a custom grid file), each put
// in place of the good file of a program folder and the program run in
// automatic mode over it, as a batch user runs it.  Every run must end by itself with one of the
// program's own statuses and its closing log line (a sanitizer report, a
// crash or a hang does not), must leave the damaged file where it was and
// every other data file untouched.
//
// The mutations are made here from fixed seeds with the generator the C++
// standard defines exactly (std::minstd_rand), so every build replays the
// same corpus: cut short, bytes changed, extreme 32-bit numbers written over
// binary fields, numbers in text made huge, negative or not numbers.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "shell/startup.h"
#include "support/child.h"
#include "support/fresh.h"
#include "support/progdir.h"
#include "support/session.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<unsigned char>;

// Mutation `kind` of bytes b with generator seed `seed`.
Bytes mutate(Bytes b, int kind, unsigned seed) {
  std::minstd_rand r(seed);
  auto pick = [&r](std::size_t n) { return n == 0 ? std::size_t{0} : static_cast<std::size_t>(r() % n); };
  switch (kind) {
    case 0:  // cut short
      b.resize(pick(b.size()));
      break;
    case 1:  // 24 bytes changed anywhere
      for (int k = 0; k < 24 && !b.empty(); ++k) b[pick(b.size())] = static_cast<unsigned char>(r() & 0xff);
      break;
    case 2: {  // extreme 32-bit numbers over aligned fields of the first 4 KB
      const std::uint32_t v[] = {0x7fffffffu, 0x80000000u, 0xffffffffu, 0u, 0x00010000u};
      for (int k = 0; k < 12 && b.size() >= 4; ++k) {
        const std::size_t at = 4 * pick(std::min<std::size_t>(b.size(), 4096) / 4);
        const std::uint32_t x = v[pick(5)];
        for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<unsigned char>(x >> (8 * i));
      }
      break;
    }
    default: {  // numbers in text: every digit run may become huge, negative or a word
      const char* subs[] = {"99999999999", "-2147483649", "-99999", "1E38", "NAN", "X", ""};
      Bytes out;
      for (std::size_t i = 0; i < b.size();) {
        if (b[i] >= '0' && b[i] <= '9' && pick(3) == 0) {
          while (i < b.size() && b[i] >= '0' && b[i] <= '9') ++i;
          const std::string s = subs[pick(7)];
          out.insert(out.end(), s.begin(), s.end());
        } else {
          out.push_back(b[i++]);
        }
      }
      b = std::move(out);
      break;
    }
  }
  return b;
}

struct Case {
  const char* file;   // the file damaged, in the program folder
  int kind;           // mutation kind (3: numbers in text)
  unsigned seed;
  const char* macro;  // the job run over it
};

const char* const kHeights = "HGHT 500\n";
const char* const kFill = "TEMP 850 CTFC CFCTEMPC\nSAVS MUT\n";
const char* const kAliases = "T850C\nUA500\n";
const char* const kCustom = "CSTMGRID MUT.GRD\nHGHT 500\n";

const Case kCases[] = {
    {"MODEL/26121200.SYN", 2, 14, kFill},
    {"MODEL/MODEL/2026-12-12-00/SYN.INV", 0, 21, kHeights},
    {"MODEL/MODEL/2026-12-12-00/SYNF000.GRD", 1, 32, kHeights},
    {"USER/ZORVCFG.DAT", 3, 41, kHeights},
    {"USER/CFCTEMPC.DAT", 3, 51, kFill},
    {"MACROS/MUT.CMD", 1, 71, nullptr},  // the job's own macro damaged
    {"USER/MUT.GRD", 3, 81, kCustom},
};

// A custom grid file: 103 records of one integer (a 40 x 30 polar
// stereographic grid over North America and its centre).
std::string custom_grid() {
  int g[100] = {};
  g[0] = 5, g[1] = 40, g[2] = 30, g[3] = 20000, g[4] = 235000, g[6] = 255000, g[7] = 150000, g[8] = 150000;
  std::string s;
  char b[16];
  for (int v : g) s += (std::snprintf(b, sizeof b, "%10d\n", v), b);
  for (int v : {45000, -100000, 25000}) s += (std::snprintf(b, sizeof b, "%10d\n", v), b);
  return s;
}

// Every file of the folder below the given subfolders, by relative path.
std::map<std::string, Bytes> snapshot(const zvtest::ProgDir& pd) {
  std::map<std::string, Bytes> m;
  for (const char* sub : {"MODEL", "USER", "DATA", "MACROS", "MAPFIL"}) {
    std::error_code ec;
    for (const auto& e : fs::recursive_directory_iterator(pd.at(sub), ec))
      if (e.is_regular_file()) {
        const std::string rel = fs::relative(e.path(), pd.path()).string();
        m[rel] = pd.read_bytes(rel);
      }
  }
  return m;
}

bool ended_normally(const zvtest::ProgDir& pd) {
  std::ifstream in(pd.at("ZORVANTIX.LOG"));
  std::string line, last;
  while (std::getline(in, line))
    if (!line.empty()) last = line;
  return last.find("ZORVANTIX ENDING - GOODBYE") != std::string::npos;
}

}  // namespace

TEST(MutatedFiles, TheWholeProgramEndsWithAStatusAndHarmsNoOtherFile) {
  if (zvtest::ran_in_fresh_process()) return;
  zvtest::ProgDir pd;
  ASSERT_NO_FATAL_FAILURE(zvtest::sample_folder(pd));
  pd.write_text("USER/MUT.GRD", custom_grid());
  pd.write_text("MACROS/MUT.CMD", std::string("EMAC\n") + kFill + kCustom + kAliases);
  const std::map<std::string, Bytes> good = snapshot(pd);
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.file) + " kind " + std::to_string(c.kind) + " seed " + std::to_string(c.seed));
    // The good files back (the large grid files only when the last case
    // damaged them: the program itself must not change them).
    for (const auto& [rel, bytes] : good)
      if (rel.rfind("MODEL/", 0) != 0 || pd.read_bytes(rel) != bytes) pd.write_bytes(rel, bytes);
    std::error_code ec;
    fs::remove(pd.at("ZORVANTIX.LOG"), ec);
    if (c.macro) pd.write_text("MACROS/MUT.CMD", std::string("EMAC\n") + c.macro);
    const Bytes bad = mutate(pd.read_bytes(c.file), c.kind, c.seed);
    pd.write_bytes(c.file, bad);
    std::string why;
    const int st = zvtest::run_child(
        [&] {
          zvtest::fresh_kit();
          const char* argv[] = {"zorvantix", "26121200.SYN", "MUT."};
          return zv::MAIN__(3, argv);
        },
        120, why);
    ASSERT_GE(st, 0) << why;
    EXPECT_TRUE(st == 0 || st == 1 || st == 2 || st == 3) << "status " << st;
    EXPECT_TRUE(ended_normally(pd)) << "the run log does not end with the closing line";
    // The damaged file stays (the user decides about it); the data files
    // beside it are untouched.
    ASSERT_TRUE(fs::exists(pd.at(c.file)));
    for (const auto& [rel, bytes] : good)
      if (rel != c.file && rel.rfind("MODEL/", 0) == 0) {
        ASSERT_TRUE(fs::exists(pd.at(rel))) << rel << " was removed";
        EXPECT_TRUE(pd.read_bytes(rel) == bytes) << rel << " was changed";
      }
  }
}

// A folder or a FIFO where the run's inventory belongs: the data file is
// refused with status 3, the run log names the inventory and what stands
// there (not "missing"), and the program ends by itself with its closing
// log line (a folder read as a stream would end it with an uncaught error,
// a FIFO opened for reading would wait for ever); what was planted stays.
TEST(MutatedFiles, AnInventoryThatIsNoRegularFileIsRefused) {
  if (zvtest::ran_in_fresh_process()) return;
  zvtest::ProgDir pd;
  ASSERT_NO_FATAL_FAILURE(zvtest::sample_folder(pd));
  const std::string inv = pd.at("MODEL/MODEL/2026-12-12-00/SYN.INV");
  const struct {
    const char* kind;
    std::function<void()> plant;
    const char* says;  // in the run log, after the inventory's name
  } cases[] = {
      {"folder", [&] { fs::create_directory(inv); }, "CANNOT BE OPENED - IT CANNOT BE READ: A FOLDER, NOT A REGULAR FILE"},
      {"FIFO", [&] { ASSERT_EQ(::mkfifo(inv.c_str(), 0644), 0); },
       "CANNOT BE OPENED - IT CANNOT BE READ: A FIFO (NAMED PIPE), NOT A REGULAR FILE"},
      {"missing", [] {}, "CANNOT BE OPENED - IT IS MISSING FROM THE RUN'S FOLDER"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    std::error_code ec;
    fs::remove_all(inv, ec);
    fs::remove(pd.at("ZORVANTIX.LOG"), ec);
    c.plant();
    std::string why;
    const int st = zvtest::run_child(
        [&] {
          zvtest::fresh_kit();
          const char* argv[] = {"zorvantix", "26121200.SYN", "DUMP HGHT 500 SFHR 6"};
          return zv::MAIN__(3, argv);
        },
        120, why);
    ASSERT_GE(st, 0) << why;
    EXPECT_EQ(st, 3) << "the data file is refused";
    EXPECT_TRUE(ended_normally(pd)) << "the run log does not end with the closing line";
    if (std::string(c.kind) != "missing") {
      EXPECT_TRUE(fs::symlink_status(inv).type() != fs::file_type::not_found);
    }
    EXPECT_NE(pd.read_text("ZORVANTIX.LOG").find("THE RUN'S INVENTORY MODEL/MODEL/2026-12-12-00/SYN.INV " +
                                                 std::string(c.says)),
              std::string::npos)
        << "the inventory named with what stands there";
  }
}
