/*
 * Checks text helpers, file classes, number formatting, path mapping, the run log, the unit table
 * and the grid stack against fixed expectations. A test that touches files first builds its own
 * ProgDir, writes through it or through the class under test, and often compares the raw content
 * on disk, which pins the layout and not just a round trip. The run log, g_trace and
 * UnitTable::instance() outlive a single test, so the tests using them close or reset what they
 * set.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/endian.h"
#include "common/ffmt.h"
#include "common/gridstack.h"
#include "common/paths.h"
#include "common/recfile.h"
#include "common/runlog.h"
#include "common/text.h"
#include "support/progdir.h"

using namespace zv;

// An Item holds exactly ten characters: shorter text is padded with blanks and longer text is cut.
// Comparison ignores the padding, but TEMPX still differs, since a prefix is not a match.
TEST(Text, KeywordCompareAndPadding) {
  Item it("TEMP");
  EXPECT_EQ(it.view(), "TEMP      ");
  EXPECT_TRUE(it == "TEMP      ");
  EXPECT_TRUE(it == "TEMP");
  EXPECT_FALSE(it == "TEMPX");
  Item longword("ABCDEFGHIJKLMN");
  EXPECT_EQ(longword.view(), "ABCDEFGHIJ");
  EXPECT_EQ(rjust("Q", 4), "   Q");
  EXPECT_EQ(ljust("  Q", 4), "Q   ");
  std::string src = "  HELLO WORLD";
  // The word is overwritten with blanks and not erased: the 13 characters stay 13, and WORLD keeps
  // its column for a following call.
  EXPECT_EQ(first_word(src), "HELLO");
  EXPECT_EQ(src, "        WORLD");
  // Positions count from 1, which leaves 0 to mean not found: TEMP starts at offset 4 and gives 5.
  EXPECT_EQ(find_nocase("abc TEMP def", "temp"), 5u);
  EXPECT_EQ(find_nocase("abc TEMP def", "    "), 0u);
  EXPECT_EQ(upper("temp850"), "TEMP850");
}

// The layer bounds of the wind words: "850-300", "0-6", " 500 ".
TEST(Text, WholeNumberTakesDigitsOnly) {
  struct Case {
    const char* text;
    bool whole;
    int value;
  };
  // Blanks around the digits are dropped, but one between digits refuses the text. Six digits
  // still pass, as in 999999, while seven do not.
  const Case cases[] = {{"850", true, 850},  {" 0 ", true, 0},     {"300   ", true, 300}, {"999999", true, 999999},
                        {"1000000", false, 0}, {"", false, 0},     {"   ", false, 0},     {"-6", false, 0},
                        {"8.5", false, 0},   {"6KM", false, 0},    {"8 5", false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("'") + c.text + "'");
    int v = -1;
    EXPECT_EQ(whole_number(c.text, v), c.whole);
    if (c.whole) {
      EXPECT_EQ(v, c.value);
    }
  }
}

// Records are numbered from 1 and lie at (n - 1) * 12 bytes. Writing 1 and then 3 leaves record 2
// as twelve zero bytes and gives a count of 3, which is the highest record and not the number of
// writes.
TEST(DirectFile, ByteExactLayoutAndReadPastEnd) {
  zvtest::ProgDir pd;
  std::string path = pd.at("REC.DAT");
  {
    // Lives in its own block so that it is gone before the bytes are compared and the path is
    // opened again.
    DirectFile f;
    ASSERT_EQ(f.open(path, 12, OpenStatus::New), IO_OK);
    le::Bytes r1;
    r1.i32(-2).f32(1.5f).text("AB", 4);
    ASSERT_EQ(f.write(1, r1.data().data(), r1.size()), IO_OK);
    le::Bytes r3;
    r3.i16(70000).i16(-1);  // 16-bit fields wrap
    ASSERT_EQ(f.write(3, r3.data().data(), r3.size()), IO_OK);
    EXPECT_EQ(f.record_count(), 3);
  }
  // Numbers are little-endian: 1.5f is 3FC00000, stored as 00 00 C0 3F, and 70000 - 65536 = 4464 =
  // 0x1170 is stored as 70 11. The text field is padded with blanks, the short record 3 with
  // zeros.
  std::vector<unsigned char> want = {0xFE, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0xC0, 0x3F, 'A', 'B', ' ', ' ',
                                     0,    0,    0,    0,    0,    0,    0,    0,    0,   0,   0,   0,
                                     0x70, 0x11, 0xFF, 0xFF, 0,    0,    0,    0,    0,   0,   0,   0};
  EXPECT_EQ(pd.read_bytes("REC.DAT"), want);
  DirectFile f;
  ASSERT_EQ(f.open(path, 12, OpenStatus::Old, false), IO_OK);
  unsigned char buf[8];
  ASSERT_EQ(f.read(1, buf, 8), IO_OK);  // a shorter prefix of the record
  EXPECT_EQ(le::get_i32(buf), -2);
  EXPECT_EQ(le::get_f32(buf + 4), 1.5f);
  EXPECT_EQ(f.read(4, buf, 4), IO_EOF);
  EXPECT_EQ(f.read(0, buf, 4), IO_ERROR);
  unsigned char big[13];
  EXPECT_EQ(f.read(1, big, 13), IO_ERROR);  // longer than the record
}

// The steps build on each other: Unknown creates X.DAT, New then refuses it because it exists, and
// Old accepts it. Closing with true deletes the file, while a Scratch file goes on a plain close.
TEST(DirectFile, OpenStatuses) {
  zvtest::ProgDir pd;
  DirectFile f;
  EXPECT_NE(f.open(pd.at("NONE.DAT"), 4, OpenStatus::Old), IO_OK);
  EXPECT_EQ(f.open(pd.at("X.DAT"), 4, OpenStatus::Unknown), IO_OK);
  f.close();
  EXPECT_NE(f.open(pd.at("X.DAT"), 4, OpenStatus::New), IO_OK);
  EXPECT_EQ(f.open(pd.at("X.DAT"), 4, OpenStatus::Old), IO_OK);
  f.close(true);
  EXPECT_FALSE(file_exists(pd.at("X.DAT")));
  EXPECT_EQ(f.open(pd.at("S.DAT"), 4, OpenStatus::Scratch), IO_OK);
  f.close();
  EXPECT_FALSE(file_exists(pd.at("S.DAT")));
}

TEST(TextFile, CrLfBackspaceRewindAndRewrite) {
  zvtest::ProgDir pd;
  pd.write_text("T.TXT", "one\r\ntwo\nthree");
  TextFile t;
  ASSERT_EQ(t.open(pd.at("T.TXT"), OpenStatus::Old), IO_OK);
  std::string l;
  ASSERT_TRUE(t.read_line(l));
  EXPECT_EQ(l, "one");
  // read_columns pads the line to the asked width, here from three to six columns; after the
  // backspace read_line gives the same line unpadded.
  ASSERT_TRUE(t.read_columns(l, 6));
  EXPECT_EQ(l, "two   ");
  t.backspace();
  ASSERT_TRUE(t.read_line(l));
  EXPECT_EQ(l, "two");
  ASSERT_TRUE(t.read_line(l));
  EXPECT_EQ(l, "three");
  EXPECT_FALSE(t.read_line(l));
  t.rewind();
  ASSERT_TRUE(t.read_line(l));
  EXPECT_EQ(l, "one");
  // The position is just after line one, so the new line replaces two, and three is dropped. The
  // CR of line one is gone from the result as well.
  ASSERT_EQ(t.write_line("TWO"), IO_OK);  // ends the file after this record
  t.close();
  EXPECT_EQ(pd.read_text("T.TXT"), "one\nTWO\n");
}

namespace {
// The lines a text file of these bytes reads as.
std::vector<std::string> lines_read(const zvtest::ProgDir& pd, const std::string& text) {
  pd.write_text("L.TXT", text);
  TextFile t;
  std::vector<std::string> got;
  if (t.open(pd.at("L.TXT"), OpenStatus::Old) != IO_OK) {
    // ASSERT_ macros need a function returning void, so the failure is recorded by hand; an empty
    // list alone would pass the cases that expect no lines.
    ADD_FAILURE() << "L.TXT not opened";
    return got;
  }
  for (std::string l; t.read_line(l);) got.push_back(l);
  return got;
}
}  // namespace

// A leading UTF-8 byte-order mark is skipped; a mark elsewhere is text.
TEST(TextFile, ByteOrderMarkSkipped) {
  zvtest::ProgDir pd;
  const std::string bom = "\xEF\xBB\xBF";
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> lines;
  } cases[] = {
      {"mark and CR LF", bom + "TEMP 850\r\nHGHT 500\r\n", {"TEMP 850", "HGHT 500"}},
      {"mark, no line end", bom + "EMAC", {"EMAC"}},
      {"mark only", bom, {}},
      {"mark on line 2 stays", "A\n" + bom + "B\n", {"A", bom + "B"}},
      {"part of a mark is text", "\xEF\xBBX\n", {"\xEF\xBBX"}},
  };
  for (const Case& c : cases) EXPECT_EQ(lines_read(pd, c.text), c.lines) << c.name;
}

// Lines as read: split at each line feed, a carriage return ending a line
// dropped (the last line's too, with or without its feed), empty lines
// kept, a carriage return inside a line kept; the file
// is read in pieces of 64 KB, and a line or a CR LF pair across the end of
// a piece reads as any other.
TEST(TextFile, LinesSplitAcrossReadPieces) {
  zvtest::ProgDir pd;
  constexpr std::size_t kPiece = 65536;
  // With X and its feed before it, this line runs from offset 2 to 65637 and so crosses the
  // boundary at 65536.
  const std::string longline(kPiece + 100, 'Q');
  const std::string to_cr(kPiece - 1, 'C');  // its CR ends the first piece, the LF begins the next
  const std::string nul("A\0B", 3);
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> lines;
  } cases[] = {
      {"empty file", "", {}},
      {"one feed", "\n", {""}},
      {"empty lines kept", "A\n\n\nB\n", {"A", "", "", "B"}},
      {"no final feed", "A\nB", {"A", "B"}},
      {"CR inside a line kept, ending one dropped", "A\rB\r\n\r", {"A\rB", ""}},
      {"NUL is text", nul + "\n", {nul}},
      {"line longer than a piece", "X\n" + longline + "\nY", {"X", longline, "Y"}},
      {"CR LF across pieces", to_cr + "\r\nZ\n", {to_cr, "Z"}},
      {"feed is a piece's last byte", std::string(kPiece - 1, 'F') + "\nG", {std::string(kPiece - 1, 'F'), "G"}},
  };
  for (const Case& c : cases) EXPECT_EQ(lines_read(pd, c.text), c.lines) << c.name;
}

// Keywords are equal when they agree up to trailing blanks or NULs.
TEST(Text, KeywordEqualUpToTrailingBlanks) {
  // The explicit lengths keep the NUL inside the strings. At the end it counts as a blank, so nul1
  // equals TEMP; in the middle it does not.
  const std::string nul1("TEMP\0", 5), nulmid("TE\0MP", 5);
  struct Case {
    std::string a, b;
    bool equal;
  } cases[] = {
      {"TEMP", "TEMP      ", true}, {"TEMP", "TEMPX", false},   {"TEMP", "HGHT", false},
      {"", "    ", true},             {" ", "", true},             {"  A", "A", false},
      {" A", " A  ", true},           {nul1, "TEMP", true},        {nulmid, "TE MP", false},
      {"A", "", false},               {"", "", true},              {"\0", " ", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(kw_equal(c.a, c.b), c.equal) << "[" << c.a << "] [" << c.b << "]";
    EXPECT_EQ(kw_equal(c.b, c.a), c.equal) << "[" << c.b << "] [" << c.a << "]";
  }
}

// A file opened for appending is not read: every line written goes after
// the lines it held (also after a rewind), and a missing file is made.
TEST(TextFile, AppendOpenWritesAfterTheOldLinesWithoutReadingThem) {
  zvtest::ProgDir pd;
  pd.write_text("O.TXT", "old 1\nold 2\n");
  TextFile t;
  ASSERT_EQ(t.open_append(pd.at("O.TXT")), IO_OK);
  std::string l;
  EXPECT_FALSE(t.read_line(l));
  ASSERT_EQ(t.write_line("new 1"), IO_OK);
  t.rewind();
  ASSERT_EQ(t.write_lines({"new 2", "new 3"}), IO_OK);
  // Read while t is still open, so the lines must have reached the file without a close.
  EXPECT_EQ(pd.read_text("O.TXT"), "old 1\nold 2\nnew 1\nnew 2\nnew 3\n");
  t.close();
  TextFile m;
  ASSERT_EQ(m.open_append(pd.at("NEW.TXT")), IO_OK);
  ASSERT_EQ(m.write_line("first"), IO_OK);
  m.close();
  EXPECT_EQ(pd.read_text("NEW.TXT"), "first\n");
}

// A record is its length in four little-endian bytes, the data, and the same length again, so
// three data bytes take 11 bytes on disk.
TEST(RecordFile, FramesBackspaceAndDamage) {
  zvtest::ProgDir pd;
  RecordFile r;
  ASSERT_EQ(r.open(pd.at("P.SVG"), OpenStatus::Unknown), IO_OK);
  ASSERT_EQ(r.write(std::vector<unsigned char>{1, 2, 3}), IO_OK);
  ASSERT_EQ(r.write(std::vector<unsigned char>{9}), IO_OK);
  r.close();
  std::vector<unsigned char> want = {3, 0, 0, 0, 1, 2, 3, 3, 0, 0, 0, 1, 0, 0, 0, 9, 1, 0, 0, 0};
  EXPECT_EQ(pd.read_bytes("P.SVG"), want);
  ASSERT_EQ(r.open(pd.at("P.SVG"), OpenStatus::Old), IO_OK);
  std::vector<unsigned char> rec;
  ASSERT_EQ(r.read(rec), IO_OK);
  ASSERT_EQ(r.read(rec), IO_OK);
  EXPECT_EQ(rec, std::vector<unsigned char>{9});
  EXPECT_EQ(r.read(rec), IO_EOF);
  // One backspace is enough after the failed read: meeting the end does not count as a record
  // passed.
  ASSERT_EQ(r.backspace(), IO_OK);
  ASSERT_EQ(r.read(rec), IO_OK);
  EXPECT_EQ(rec, std::vector<unsigned char>{9});
  r.close();
  // a frame that claims more bytes than the file holds is an error, not a crash
  pd.write_bytes("BAD.SVG", {0xff, 0xff, 0, 0, 1, 2});
  ASSERT_EQ(r.open(pd.at("BAD.SVG"), OpenStatus::Old), IO_OK);
  EXPECT_EQ(r.read(rec), IO_ERROR);
}

// The numeric calls take the value, the field width and then digits. A value too wide for its
// field becomes asterisks of the same width. F drops the zero before the point when space is
// short, as in .25, and E rounds the tie 0.12345 at four digits up to 0.1235.
TEST(Ffmt, EditDescriptors) {
  struct Case {
    std::string got, want;
  } cases[] = {
      {ffmt::I(42, 5), "   42"},
      {ffmt::I(123456, 4), "****"},
      {ffmt::I(-7, 4, 3), "-007"},
      {ffmt::F(3.14159, 7, 2), "   3.14"},
      {ffmt::F(-0.5, 5, 2), "-0.50"},
      {ffmt::F(12345.6, 5, 1), "*****"},
      {ffmt::F(0.25, 3, 2), ".25"},
      {ffmt::E(12345.0, 11, 4), " 0.1235E+05"},
      {ffmt::E(-0.00123, 10, 2), " -0.12E-02"},
      {ffmt::A("ABCDEF", 3), "ABC"},
      {ffmt::A("AB", 4), "AB  "},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(Ffmt, ListDirectedRead) {
  std::vector<double> v;
  // Blanks and commas both separate values, and the slash ends the list, so the 9 is not read.
  EXPECT_EQ(ffmt::read_list(" 1, 2.5  -3,4E2 / 9", v), 4);
  EXPECT_EQ(v, (std::vector<double>{1, 2.5, -3, 400}));
  v.clear();
  bool bad = false;
  // Reading stops at X: the return counts the values before it, and bad tells this stop from a
  // normal end.
  EXPECT_EQ(ffmt::read_list("5 X 6", v, &bad), 1);
  EXPECT_TRUE(bad);
  long long i = -1;
  EXPECT_TRUE(ffmt::read_int("    ", i));
  EXPECT_EQ(i, 0);
  EXPECT_FALSE(ffmt::read_int(" 1A", i));
}

TEST(Paths, MappingAndCaseInsensitiveResolution) {
  zvtest::ProgDir pd;
  pd.write_text("MACROS/Demo.cmd", "X\n");
  // map_path only rewrites the text, placing it under the program directory. resolve also matches
  // names on disk without regard to case; for a file not there yet it keeps the given name under
  // the directory's real spelling.
  EXPECT_EQ(map_path("MACROS\\X.CMD"), pd.path() + "/MACROS/X.CMD");
  EXPECT_EQ(resolve("MACROS\\DEMO.CMD"), pd.path() + "/MACROS/Demo.cmd");
  EXPECT_EQ(resolve("macros/new.cmd"), pd.path() + "/MACROS/new.cmd");
  // The program's own drive prefix gives way to the program directory, while a path on another
  // drive has no mapping and gives an empty string.
  EXPECT_EQ(map_path("C:\\ZORVANTIX\\DATA\\A.DAT"), pd.path() + "/DATA/A.DAT");
  EXPECT_EQ(map_path("D:\\OTHER\\A.DAT"), "");
  EXPECT_EQ(map_path("/tmp/x"), "/tmp/x");
}

TEST(RunLog, LeadingBlankAndTrace) {
  zvtest::ProgDir pd;
  ASSERT_TRUE(runlog_open(pd.at("ZORVANTIX.LOG")));
  logline("HELLO");
  // TraceScope writes its start line on construction and its end line on destruction, so the
  // braces must close before g_trace goes off. QUIET is built with it off and writes nothing.
  g_trace = true;
  { TraceScope t("CALCCAPE"); }
  g_trace = false;
  { TraceScope t("QUIET"); }
  runlog_close();
  EXPECT_EQ(pd.read_text("ZORVANTIX.LOG"), " HELLO\n CALCCAPE start\n CALCCAPE end\n");
}

TEST(UnitTable, LookUpByNumber) {
  zvtest::ProgDir pd;
  auto f = std::make_unique<DirectFile>();
  ASSERT_EQ(f->open(pd.at("GRIDRCTY.DAT"), 300, OpenStatus::Unknown), IO_OK);
  UnitTable::instance().attach(29, std::move(f));
  EXPECT_EQ(UnitTable::instance().path_of(29), pd.at("GRIDRCTY.DAT"));
  // A lookup as the wrong type gives null, just as get does for a closed unit, so callers must
  // test the pointer.
  EXPECT_NE(UnitTable::instance().get_as<DirectFile>(29), nullptr);
  EXPECT_EQ(UnitTable::instance().get_as<TextFile>(29), nullptr);
  UnitTable::instance().close(29);
  EXPECT_EQ(UnitTable::instance().get(29), nullptr);
}

// The grid stack holds several planes of the largest grids opened: a global
// 0.25-degree grid gets MIN_PLANES planes; a smaller grid never shrinks it.
TEST(GridStack, GrowsForLargeGridsAndNeverShrinks) {
  zv::GridStack s(1000);
  s.fit(1440, 721);
  EXPECT_EQ(s.planes(1440, 721), zv::GridStack::MIN_PLANES);
  const std::size_t size = s.data.size();
  s.fit(361, 201);
  // A 361 x 201 plane has 72,561 points against 1,038,240 for the large grid, so the kept size
  // holds about fourteen times as many planes.
  EXPECT_EQ(s.data.size(), size);
  EXPECT_GE(s.planes(361, 201), zv::GridStack::MIN_PLANES);
  // The default stack already holds the planes of a 0.25-degree regional grid.
  zv::GridStack d;
  EXPECT_GE(d.planes(361, 201), zv::GridStack::MIN_PLANES);
}
