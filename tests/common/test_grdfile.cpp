// The custom grid file reader: what it takes and how it refuses a file,
// the same for every program that reads such a file.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "common/grdfile.h"

namespace {

namespace fs = std::filesystem;

// A file of 103 lines, each number right-aligned in 10 columns, with lines
// replaced by the given texts.
std::string grd_text(std::vector<long long> first, const std::vector<std::pair<int, std::string>>& lines = {}) {
  // Pads the given numbers with zeros to the full record count, so a case lists just the leading
  // lines it cares about.
  first.resize(zv::GRD_RECORDS, 0);
  std::vector<std::string> t;
  for (long long v : first) {
    char b[24];
    // The width 10 is a minimum. A number that fits it makes a line of exactly 11 bytes with its
    // newline, which the cases that cut the text at multiples of 11 rely on.
    std::snprintf(b, sizeof b, "%10lld", v);
    t.emplace_back(b);
  }
  // Line numbers count from 1, and the text goes in verbatim, without padding.
  for (const auto& [n, text] : lines) t[static_cast<std::size_t>(n - 1)] = text;
  std::string out;
  for (const std::string& l : t) out += l + "\n";
  return out;
}

class GrdFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // A folder named after the running test keeps tests run in parallel from overwriting each
    // other's TEST.GRD.
    dir_ = fs::path(::testing::TempDir()) /
           ("grdfile_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string write(const std::string& text) {
    const fs::path p = dir_ / "TEST.GRD";
    // Binary mode keeps carriage returns and control bytes as given; the temporary stream closes
    // at the end of this statement, so the file is complete before its path is returned.
    std::ofstream(p, std::ios::binary) << text;
    return p.string();
  }
  fs::path dir_;
};

const std::vector<long long> kPolar = {5, 50, 40, 30000, -125000, 8, -105000, 100000, 100000, 0, 64};

TEST_F(GrdFile, SoundFilesAreReadWhole) {
  struct Case {
    const char* what;
    std::string text;
  } cases[] = {
      {"right-aligned numbers", grd_text(kPolar)},
      {"carriage returns and tabs", [] {
         std::string t;
         for (char c : grd_text(kPolar)) t += c == '\n' ? std::string("\t\r\n") : std::string(1, c);
         return t;
       }()},
      {"a leading plus and numbers alone", grd_text(kPolar, {{2, "+50"}, {4, "30000"}})},
      {"lines after the 103rd", grd_text(kPolar) + "anything\n"},
      {"no line end after the last", grd_text(kPolar).substr(0, 103 * 11 - 1)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    zv::GrdRecords v{};
    const zv::GrdFault e = zv::read_grid_file(write(c.text), v);
    EXPECT_FALSE(e) << static_cast<int>(e.kind) << " line " << e.line;
    EXPECT_EQ(v[0], 5);
    EXPECT_EQ(v[1], 50);
    EXPECT_EQ(v[3], 30000);
    EXPECT_EQ(v[6], -105000);
  }
}

TEST_F(GrdFile, UnsoundFilesAreRefusedByTheirLineAndNothingStored) {
  using K = zv::GrdFault::Kind;
  // Takes the list by value, so kPolar stays unchanged for the next case.
  auto with = [](std::vector<long long> v, int line, long long x) {
    v[static_cast<std::size_t>(line - 1)] = x;
    return v;
  };
  struct Case {
    const char* what;
    std::string text;
    K kind;
    int line;
    const char* word;
  } cases[] = {
      {"an empty file", "", K::Short, 0, ""},
      {"102 lines", grd_text(kPolar).substr(0, 102 * 11), K::Short, 102, ""},
      {"a fraction", grd_text(kPolar, {{9, "     500.5"}}), K::NotANumber, 9, "500.5"},
      {"a second word", grd_text(kPolar, {{2, "  50 junk"}}), K::NotANumber, 2, "50 junk"},
      {"a sign alone", grd_text(kPolar, {{5, "         -"}}), K::NotANumber, 5, "-"},
      {"eleven digits", grd_text(kPolar, {{7, "10000000000"}}), K::NotANumber, 7, "10000000000"},
      {"beyond 32 bits", grd_text(kPolar, {{4, "9999999999"}}), K::OutOfRange, 4, "9999999999"},
      {"bytes that are not text", grd_text(kPolar, {{4, std::string("  25\x01\xff", 6)}}), K::NotText, 4, ""},
      {"a blank line", grd_text(kPolar, {{3, "   "}}), K::Empty, 3, ""},
      {"kind 4", grd_text(with(kPolar, 1, 4)), K::GridKind, 1, ""},
      {"1 column", grd_text(with(kPolar, 2, 1)), K::Size, 2, ""},
      {"1001 rows", grd_text(with(kPolar, 3, 1001)), K::Size, 2, ""},
      {"1500 columns", grd_text(with(kPolar, 2, 1500)), K::Size, 2, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    zv::GrdRecords v{};
    // A marker unlike any first number in the cases: it would be lost if the reader stored values
    // before refusing the file.
    v[0] = 77;
    const zv::GrdFault e = zv::read_grid_file(write(c.text), v);
    EXPECT_EQ(e.kind, c.kind);
    EXPECT_EQ(e.line, c.line);
    EXPECT_EQ(e.word, c.word);
    EXPECT_EQ(v[0], 77);
  }
  // The sides at the limits are taken.
  zv::GrdRecords v{};
  // 1000 columns by 2 rows, each one step inside a refused case (1001 rows, 1 column).
  EXPECT_FALSE(zv::read_grid_file(write(grd_text(with(with(kPolar, 2, 1000), 3, 2))), v));
  EXPECT_EQ(zv::read_grid_file((dir_ / "NONE.GRD").string(), v).kind, K::Missing);
}

}  // namespace
