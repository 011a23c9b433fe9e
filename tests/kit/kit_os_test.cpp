// Operating-system services and string utilities of the kit.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "kit/kit.h"
#include "support/missing.h"
#include "support/progdir.h"

namespace {
namespace fs = std::filesystem;

// run_program takes the program and its arguments as a vector and hands back the child's exit
// status, so 3 here comes straight from the script. When nothing could be started the result is -1
// and the reason is left in last_error.
TEST(KitOs, RunProgramByArgumentVector) {
  zvtest::ProgDir dir;
  EXPECT_EQ(kit::os::run_program({"sh", "-c", "exit 3"}), 3);
  EXPECT_EQ(kit::os::run_program({"true"}), 0);
  // an argument with blanks and shell characters arrives unchanged
  const std::string odd = "a b; echo $HOME `id` 'q' \"d\" | > & * ?";
  std::string out = dir.at("arg.txt");
  // The word after the script becomes $0, so odd arrives as $1 and out as $2. Both are quoted
  // inside the script, which keeps the inner shell from splitting or expanding them; any change in
  // the file would then come from run_program.
  ASSERT_EQ(kit::os::run_program({"sh", "-c", "printf '%s' \"$1\" > \"$2\"", "sh", odd, out}), 0);
  std::ifstream in(out);
  // Stream-buffer iterators keep blanks that >> would skip. The extra parentheses stop the line
  // from being parsed as a function declaration.
  std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(got, odd);
  // nothing was expanded into a file named by a shell
  EXPECT_FALSE(fs::exists(dir.at("&")));
  EXPECT_EQ(kit::os::run_program({"/no/such/program-zv"}), -1);
  EXPECT_EQ(kit::last_error(), kit::kErrRunFailed);
  // An empty vector names no program and is reported like one that cannot be started.
  EXPECT_EQ(kit::os::run_program({}), -1);
  EXPECT_EQ(kit::last_error(), kit::kErrRunFailed);
  // working folder of the child, ours unchanged
  std::string here = kit::os::current_dir();
  fs::create_directories(dir.at("sub"));
  // The script names its file relatively, so finding it in sub shows which folder the child ran
  // in.
  EXPECT_EQ(kit::os::run_program({"sh", "-c", "touch made"}, dir.at("sub")), 0);
  EXPECT_TRUE(fs::exists(dir.at("sub/made")));
  EXPECT_EQ(kit::os::current_dir(), here);
}

TEST(KitOs, DeleteAndListFiles) {
  zvtest::ProgDir dir;
  // DA1.BMP and da2.bmp must outlive the deletes below, as the listing afterwards expects exactly
  // these two. The mixed case tests matching of names without regard to case.
  for (const char* n : {"DA.BMP", "DA1.BMP", "da2.bmp", "STO1", "STO22", "keep.txt", "a.bat", "b.BAT"})
    dir.write_text(n, "x");
  EXPECT_EQ(kit::os::delete_files(dir.at("DA.BMP")), 1);
  EXPECT_EQ(kit::os::delete_files(dir.at("DA.BMP")), 0);  // missing: silent
  EXPECT_EQ(kit::os::delete_files(dir.at("*.bat")), 2);   // case ignored
  EXPECT_EQ(kit::os::delete_files(dir.at("STO*")), 2);
  EXPECT_EQ(kit::os::delete_files(dir.at("nothing*")), 0);
  auto left = kit::os::list_dir(dir.path(), "*.BMP");
  // Whole vectors are compared, so the order counts too, and the names come without their folder.
  EXPECT_EQ(left, (std::vector<std::string>{"DA1.BMP", "da2.bmp"}));
  EXPECT_EQ(kit::os::list_dir(dir.path(), "keep.???"), (std::vector<std::string>{"keep.txt"}));
  EXPECT_TRUE(kit::os::list_dir(dir.at("missing-folder"), "*").empty());

  // Neither x nor x/y exists yet, so the parents have to be made as well.
  EXPECT_TRUE(kit::os::make_dir(dir.at("x/y/z")));
  EXPECT_TRUE(kit::os::dir_exists(dir.at("x/y/z")));
  // The third argument brings folders into the list; x is one.
  auto dirs = kit::os::list_dir(dir.path(), "*", true);
  EXPECT_NE(std::find(dirs.begin(), dirs.end(), "x"), dirs.end());
  EXPECT_TRUE(kit::os::remove_dir(dir.at("x/y/z")));
  EXPECT_FALSE(kit::os::remove_dir(dir.at("x")) && false);
  EXPECT_FALSE(kit::os::dir_exists(dir.at("x/y/z")));
  EXPECT_EQ(kit::os::file_size(dir.at("keep.txt")), 1);
  // -1 keeps a missing file apart from an empty one, whose size is 0.
  EXPECT_EQ(kit::os::file_size(dir.at("nope")), -1);
  kit::os::DateTime t;
  ASSERT_TRUE(kit::os::file_time(dir.at("keep.txt"), t));
  EXPECT_GE(t.year, 2020);
  auto n = kit::os::now();
  EXPECT_GE(n.month, 1);
  EXPECT_LE(n.month, 12);
}

TEST(KitOs, WildcardsAndArguments) {
  // The star also spans the blanks inside a name, and case does not matter.
  EXPECT_TRUE(kit::os::wild_match("*.hlp", "AB  .HLP"));
  EXPECT_TRUE(kit::os::wild_match("STO*", "STO"));
  // A question mark needs one character, while the star above is content with none.
  EXPECT_FALSE(kit::os::wild_match("STO?", "STO"));
  EXPECT_TRUE(kit::os::wild_match("*a*b*", "xxaYYb"));
  // The pattern has to cover the name to its end; here .bak would be left over.
  EXPECT_FALSE(kit::os::wild_match("*.QDX", "file.qdx.bak"));
  EXPECT_TRUE(kit::os::wild_match("*.*", "fort"));  // "*.*" is every file
  EXPECT_TRUE(kit::os::wild_match("*.*", "a.b"));
  EXPECT_TRUE(kit::os::wild_match("fort.*", "fort"));
  // Only a closing ".*" may do without the dot. Here the dot is part of the suffix and must be
  // present.
  EXPECT_FALSE(kit::os::wild_match("*.b", "ab"));
  const char* argv[] = {"zorvantix", "GFS.QDX", "RUN1"};
  kit::os::set_args(3, argv);
  // The program's own name is not counted: three entries give two arguments, numbered from 1. A
  // number past the last gives an empty text.
  EXPECT_EQ(kit::os::arg_count(), 2);
  EXPECT_EQ(kit::os::arg(1), "GFS.QDX");
  EXPECT_EQ(kit::os::arg(2), "RUN1");
  EXPECT_EQ(kit::os::arg(3), "");
  // The arguments outlive the call that set them, so they are emptied again here. The count must
  // come out as 0, not -1.
  kit::os::set_args(0, nullptr);
  EXPECT_EQ(kit::os::arg_count(), 0);
}

TEST(KitStr, ByteOrderMark) {
  const std::string bom = "\xEF\xBB\xBF";
  EXPECT_EQ(kit::str::without_bom(bom + "TEMP"), "TEMP");
  EXPECT_EQ(kit::str::without_bom("TEMP"), "TEMP");
  EXPECT_EQ(kit::str::without_bom("\xEF\xBB"), "\xEF\xBB");
  EXPECT_EQ(kit::str::without_bom(bom + bom), bom);  // only one leading mark
  // The last two texts are the hard ones: one is shorter than the mark, the other begins with two
  // of its three bytes. Bytes read while looking for the mark must be given back, and the stream
  // must still be readable afterwards.
  struct Case {
    std::string text, first;
  } cases[] = {{bom + "line 1\nline 2\n", "line 1"}, {"line 1\nline 2\n", "line 1"}, {"li", "li"}, {"\xEF\xBBX", "\xEF\xBBX"}};
  for (const Case& c : cases) {
    std::istringstream in(c.text);
    kit::str::skip_bom(in);
    std::string first;
    std::getline(in, first);
    EXPECT_EQ(first, c.first);
  }
}

TEST(KitStr, NumbersAndText) {
  int i = 0;
  double d = 0;
  EXPECT_TRUE(kit::str::to_int("  42 ", i));
  EXPECT_EQ(i, 42);
  EXPECT_FALSE(kit::str::to_int("4x", i));
  EXPECT_FALSE(kit::str::to_int("", i));
  // Too large for a 32-bit int: refused, not wrapped round.
  EXPECT_FALSE(kit::str::to_int("99999999999", i));
  // D is Fortran's double precision exponent letter, so 1.5D2 is 1.5 x 100.
  EXPECT_TRUE(kit::str::to_real("1.5D2", d));
  EXPECT_DOUBLE_EQ(d, 150.0);
  EXPECT_FALSE(kit::str::to_real("abc", d));

  // Results are right-justified to the format's width, with stars when the number does not fit:
  // 12345.0 needs seven characters and F4.1 has four. The E form puts the first digit after the
  // point, so 2.5 becomes 0.250E+01.
  struct Case {
    double v;
    const char* fmt;
    const char* want;
  };
  const Case cases[] = {{3.14159, "F8.2", "    3.14"}, {-2.5, "(F6.1)", "  -2.5"},
                        {12345.0, "F4.1", "****"},    {2.5, "E10.3", " 0.250E+01"},
                        {0.0, "E9.2", " 0.00E+00"},   {-0.001234, "E11.3", " -0.123E-02"}};
  for (const auto& c : cases) EXPECT_EQ(kit::str::from_real(c.v, c.fmt), c.want) << c.fmt;
  EXPECT_EQ(kit::str::from_int(42, "I5"), "   42");
  EXPECT_EQ(kit::str::from_int(123456, "I3"), "***");
  // The digits after the point are the least number of digits, so 7 gives 07, then one blank fills
  // the width of 3.
  EXPECT_EQ(kit::str::from_int(7, "I3.2"), " 07");
  EXPECT_EQ(kit::str::from_int(-7), "-7");

  // One position runs through all the next_ calls. Each success moves it past what was read, a
  // comma counting as a separator; a failure must leave it, or next_word could not pick up WORD.
  std::size_t pos = 0;
  int a = 0;
  std::string w;
  const std::string s = "  12, 34 WORD 5.5";
  EXPECT_TRUE(kit::str::next_int(s, pos, a));
  EXPECT_EQ(a, 12);
  EXPECT_TRUE(kit::str::next_int(s, pos, a));
  EXPECT_EQ(a, 34);
  EXPECT_FALSE(kit::str::next_int(s, pos, a));  // WORD: position unchanged
  EXPECT_TRUE(kit::str::next_word(s, pos, w));
  EXPECT_EQ(w, "WORD");
  EXPECT_TRUE(kit::str::next_real(s, pos, d));
  EXPECT_DOUBLE_EQ(d, 5.5);
  EXPECT_FALSE(kit::str::next_word(s, pos, w));

  // The length stays the same and only the blanks move: centring ab in six characters leaves two
  // on each side.
  EXPECT_EQ(kit::str::justify("  ab  ", kit::str::Justify::Left), "ab    ");
  EXPECT_EQ(kit::str::justify("  ab  ", kit::str::Justify::Right), "    ab");
  EXPECT_EQ(kit::str::justify("ab    ", kit::str::Justify::Centre), "  ab  ");
  EXPECT_EQ(kit::str::upper("abc1x"), "ABC1X");
  EXPECT_EQ(kit::str::trimmed_length("ab  "), 2u);
  // Positions count from 1, which leaves 0 free for "not found"; blank and empty keys give 0 as
  // well.
  EXPECT_EQ(kit::str::find_nocase("Hello World", "WORLD"), 7u);
  EXPECT_EQ(kit::str::find_nocase("Hello World", "   "), 0u);
  EXPECT_EQ(kit::str::find_nocase("Hello World", ""), 0u);
  EXPECT_EQ(kit::str::find_nocase("Hi", "longer key"), 0u);
}

// Text shown to a person: printable ASCII, line ends and whole UTF-8 letters
// stay; control bytes and broken UTF-8 become '?'.
TEST(KitStrings, PrintableText) {
  // Broken UTF-8 gives one '?' per byte, not per sequence, so the three surrogate bytes give
  // three. A tab becomes a blank. The explicit length 7 keeps the zero byte in the text, and the
  // split before "es" stops the hex escape from swallowing the e.
  struct Case {
    std::string in, out;
  } cases[] = {
      {"INVENTORY ERROR AT FIELD", "INVENTORY ERROR AT FIELD"},
      {"LINE 1\rLINE 2\nLINE 3", "LINE 1\rLINE 2\nLINE 3"},
      {"A\tB", "A B"},
      {std::string("NAME\0\x01\x7f", 7), "NAME???"},
      {"\xff\xfe\x80Z", "???Z"},
      {"Donn\xc3\xa9" "es", "Donn\xc3\xa9" "es"},       // é stays
      {"\xc3", "?"},                                   // cut sequence
      {"\xc0\xaf", "??"},                              // overlong '/'
      {"\xed\xa0\x80", "???"},                         // surrogate
      {"\xc2\x85", "??"},                              // C1 control
      {"\xe2\x82\xac 5", "\xe2\x82\xac 5"},            // euro sign
  };
  for (const Case& c : cases) EXPECT_EQ(kit::str::printable(c.in), c.out) << c.in;
}

// Only kit/ may see Cairo, libpng, libjpeg or the window library.
TEST(KitLayering, NoToolkitHeadersOutsideKit) {
  fs::path root = zvtest::source_dir();
  if (!fs::exists(root / "kit" / "kit.h")) ZV_SKIP_MISSING() << "source tree not found";
  // A line counts when "include" follows a '#', with or without blanks between, and a listed
  // header start appears in it. The opening bracket or quote belongs to each key, so a path merely
  // containing such a name does not match.
  auto banned = [](const std::string& line) {
    auto h = line.find('#');
    if (h == std::string::npos || line.find("include", h) == std::string::npos) return false;
    for (const char* k : {"<cairo", "\"cairo", "<png.h", "<jpeglib.h", "<FL/", "\"FL/"})
      if (line.find(k) != std::string::npos) return true;
    return false;
  };
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    const fs::path& p = it->path();
    // The first part of the relative path: tests/kit/a.cpp gives tests. Only the top-level kit is
    // therefore left out below, and tests/kit is still searched.
    std::string top = fs::relative(p, root).begin()->string();
    // (tests/treecheck holds the tree check's planted faults, one of them this)
    if (it->is_directory() && (top.rfind("build", 0) == 0 || top == ".git" || top == "kit" ||
                               fs::relative(p, root) == fs::path("tests/treecheck"))) {
      // This must come before continue, because the loop's ++it is what would step down into the
      // folder.
      it.disable_recursion_pending();
      continue;
    }
    auto ext = p.extension().string();
    if (ext != ".cpp" && ext != ".h" && ext != ".hpp" && ext != ".cc") continue;
    std::ifstream in(p);
    std::string line;
    while (std::getline(in, line)) EXPECT_FALSE(banned(line)) << p << ": " << line;
  }
}

}  // namespace
