// The user guide: its reference has a line for every word the program
// recognises, the prepared program folder holds the typeset guide whose text
// names every such word, and the Help menu hands the guide to the desktop's
// viewer as one argument.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "kit/kit.h"
#include "shell/mainloop.h"
#include "shell/startup.h"
#include "shell/wordtables.h"
#include "support/child.h"
#include "support/hook_tables.h"
#include "support/progdir.h"
#include "support/missing.h"
#include "support/sample.h"

using namespace zv;
namespace fs = std::filesystem;

namespace {

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The first two cells (the word and its description) of every reference row
// ("| WORD | DESCRIPTION | ...") of the sources.
struct ReferenceRow {
  std::string word;
  std::string description;
};

std::vector<ReferenceRow> reference_rows() {
  std::vector<ReferenceRow> rows;
  for (const auto& e : fs::directory_iterator(zvtest::source_dir() + "/docs/guide")) {
    if (e.path().extension() != ".txt") continue;
    std::istringstream in(slurp(e.path()));
    std::string line;
    while (std::getline(in, line)) {
      if (line.rfind("| ", 0) != 0) continue;
      const std::size_t w_end = std::min(line.find(" | ", 2), line.size());
      const std::size_t d_begin = std::min(w_end + 3, line.size());
      const std::size_t d_end = std::min(line.find(" | ", d_begin), line.size());
      rows.push_back({line.substr(2, w_end - 2), line.substr(d_begin, d_end - d_begin)});
    }
  }
  return rows;
}

std::set<std::string> reference_words() {
  std::set<std::string> words;
  for (const ReferenceRow& r : reference_rows()) words.insert(r.word);
  return words;
}

std::string trimmed(std::string_view w) {
  while (!w.empty() && w.back() == ' ') w.remove_suffix(1);
  return std::string(w);
}

bool transcript_has(std::string_view text) {
  for (const auto& l : kit::transcript())
    if (l.find(text) != std::string::npos) return true;
  return false;
}

// PATH for this test only.
class PathGuard {
 public:
  explicit PathGuard(const std::string& path) {
    const char* old = std::getenv("PATH");
    had_ = old != nullptr;
    if (had_) old_ = old;
    setenv("PATH", path.c_str(), 1);
  }
  ~PathGuard() {
    if (had_) setenv("PATH", old_.c_str(), 1);
    else unsetenv("PATH");
  }

 private:
  bool had_ = false;
  std::string old_;
};

}  // namespace

TEST(UserGuide, ReferenceHasALineForEveryRecognisedWord) {
  const std::set<std::string> rows = reference_words();
  ASSERT_GT(rows.size(), 500u);
  std::string missing;
  std::size_t words = 0;
  for (const WordGroup& g : language_words()) {
    for (std::string_view w : g.words) {
      ++words;
      if (!rows.count(trimmed(w))) missing += " " + std::string(g.kind) + ":" + trimmed(w);
    }
  }
  EXPECT_GT(words, 600u);
  EXPECT_TRUE(missing.empty()) << "words without a line in docs/guide:" << missing;
}

// Every reference row states, in parentheses in its description, the unit
// of the value the word computes: a unit written with the usual symbols
// (K, hPa, m/s, J/kg, m2/s2, 1/s, K.m2/kg/s ..., or a power of ten of one:
// 10 PVU), "dimensionless",
// "unit of the operand" (or of the grid, the vector ...), or "no unit" for a
// word that computes no value.  A bare number or a word in parentheses does
// not count.
TEST(UserGuide, EveryReferenceLineStatesItsUnit) {
  const std::string atom = "(?:K|C|F|Pa|hPa|m|dam|km|cm|mm|inches|s|h|kg|g|J|kt|%|degrees|PVU)[0-9]?";
  const std::regex unit("\\((?:(?:10+ )?(?:1/)?" + atom + "(?:[/.]" + atom + ")*(?=[ ,;:)])|dimensionless|no unit|unit of)");
  const std::vector<ReferenceRow> rows = reference_rows();
  std::string without;
  for (const ReferenceRow& r : rows)
    if (!std::regex_search(r.description, unit)) without += " " + r.word;
  EXPECT_GT(rows.size(), 700u);
  EXPECT_TRUE(without.empty()) << "reference lines that state no unit:" << without;
}

// The words the command interpreter takes itself (before the executor sees
// the line) are in the word list, so the reference must give them a line.
TEST(UserGuide, InterpreterWordsAreListedAndHaveLines) {
  const std::set<std::string> rows = reference_words();
  for (const char* w : {"CSTMGRID", "PLOTGC"}) {
    bool listed = false;
    for (const WordGroup& g : language_words())
      for (std::string_view x : g.words) listed = listed || trimmed(x) == w;
    EXPECT_TRUE(listed) << w << " is not in the word list";
    EXPECT_TRUE(rows.count(w)) << w << " has no line in docs/guide";
  }
}

TEST(UserGuide, PreparedFolderHoldsTheGuideThatNamesEveryWord) {
  const fs::path tool = zvtest::optimised_tool("guidebuild");
  ASSERT_TRUE(!tool.empty() && fs::exists(tool)) << tool;
  zvtest::ProgDir pd;
  fs::create_directories(pd.at("build/tools"));
  fs::create_symlink(tool, pd.at("build/tools/guidebuild"));
  // a stand-in program: the script links the folder to the build's program
  pd.write_text("build/zorvantix", "#!/bin/sh\nexit 0\n");
  fs::permissions(pd.at("build/zorvantix"), fs::perms::owner_all, fs::perm_options::add);
  const std::string dir = pd.at("run");
  const std::string cmd = "sh '" + zvtest::source_dir() + "/scripts/prepare-folder.sh' '" + pd.at("build") + "' '" +
                          dir + "' > '" + pd.at("prepare.out") + "' 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << pd.read_text("prepare.out");
  const fs::path guide = dir + "/DOC/ZORVANTIX Users Guide.pdf";
  ASSERT_TRUE(fs::exists(guide)) << pd.read_text("prepare.out");
  EXPECT_EQ(slurp(guide).rfind("%PDF-", 0), 0u);
  EXPECT_GT(fs::file_size(guide), 20000u);

  if (std::system("command -v pdftotext > /dev/null 2>&1") != 0) ZV_SKIP_MISSING() << "no pdftotext (poppler-utils)";
  const std::string text_file = pd.at("guide.txt");
  const std::string extract = "pdftotext -layout '" + guide.string() + "' '" + text_file + "'";
  ASSERT_EQ(std::system(extract.c_str()), 0) << extract;
  const std::string text = slurp(text_file);
  std::set<std::string> tokens;
  {
    std::istringstream in(text);
    std::string t;
    while (in >> t) tokens.insert(t);
  }
  std::string missing;
  for (const WordGroup& g : language_words())
    for (std::string_view w : g.words)
      if (!tokens.count(trimmed(w))) missing += " " + trimmed(w);
  EXPECT_TRUE(missing.empty()) << "words the typeset guide does not name:" << missing;
  // A contents page and the sounding boxes' layers and units (the text with
  // its line breaks and layout blanks made single blanks).
  // Page furniture (the page number ending a page, the running head starting
  // the next) is left out, so that a sentence running over a page break
  // reads whole.
  std::string body;
  {
    std::istringstream in(text);
    std::string line;
    std::vector<std::string> lines;
    while (std::getline(in, line)) lines.push_back(line);
    for (std::size_t k = 0; k < lines.size(); ++k) {
      std::string l = lines[k];
      const bool page_start = !l.empty() && l[0] == '\f';
      if (page_start) l.erase(0, 1);
      if (page_start && l.rfind("ZORVANTIX Users Guide", 0) == 0) continue;
      const std::size_t a = l.find_first_not_of(' ');
      const bool number_only = a != std::string::npos && l.find_first_not_of("0123456789 ") == std::string::npos;
      if (number_only && k + 1 < lines.size() && lines[k + 1].rfind("\f", 0) == 0) continue;
      body += l + "\n";
    }
  }
  std::string flat;
  for (char c : body) {
    const bool blank = c == ' ' || c == '\n' || c == '\f' || c == '\r';
    if (!blank) flat += c;
    else if (!flat.empty() && flat.back() != ' ') flat += ' ';
  }
  for (const char* s : {"Contents", "A first hour", "\"STORM REL HELICITY\" lines give the storm-relative helicity of the lowest 3 km (0-3 km)",
                        "\"HOLICITY\" lines that of the lowest 1 km (0-1 km)", "are in knots"})
    EXPECT_NE(flat.find(s), std::string::npos) << s;
}

// Help > ZORVANTIX Documentation starts the desktop's viewer with the
// guide's path as its one argument (blanks and all: no shell splits it), and
// says so when there is no viewer.
TEST(UserGuide, HelpMenuHandsTheGuideToTheViewer) {
  zvtest::HookTablesGuard hooks;
  zvtest::ProgDir pd;
  pd.copy_default_tree();
  kit::reset();
  kit::start(kit::BackendKind::Headless);
  kit::script::clear();
  auto ms = std::make_unique<MainState>();
  const char* argv[] = {"zorvantix"};
  ASSERT_EQ(START_UP(*ms, 1, argv), -1);
  install_shell_services(*ms);
  pd.write_text("DOC/ZORVANTIX Users Guide.pdf", "%PDF-1.4\n");
  const std::string guide = pd.at("DOC/ZORVANTIX Users Guide.pdf");
  fs::create_directories(pd.at("emptybin"));
  PathGuard path(pd.at("emptybin"));
  int st = 0;

  // No viewer anywhere.
  EXPECT_FALSE(dispatch_event(*ms, kit::kEvMenu, 40027, st));
  EXPECT_TRUE(transcript_has("MESSAGE BOX [Documentation] No document viewer is installed (xdg-open was not found). "
                             "The document is at " +
                             guide));

  // A viewer beside the program records the arguments it was given, one a
  // line.
  pd.write_text("xdg-open", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.args\"\n");
  fs::permissions(pd.at("xdg-open"), fs::perms::owner_all);
  EXPECT_FALSE(dispatch_event(*ms, kit::kEvMenu, 40027, st));
  const fs::path args = pd.at("xdg-open.args");
  for (int i = 0; i < 200 && !fs::exists(args); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(25));
  ASSERT_TRUE(fs::exists(args)) << "the viewer was not started";
  for (int i = 0; i < 200 && slurp(args).empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(25));
  EXPECT_EQ(slurp(args), guide + "\n");
  SHUTDOWN(0);
}

// The walk-through's pictures (docs/guide/pictures, made by
// scripts/guide-pictures.sh) are what the program draws today, pixel for
// pixel: a picture left from an earlier program shows a reader other
// values than the one they run (a freezing level of 2006.95 m where the
// box now says 2008.49).  The fill's caption gives the statistics line the
// program writes for it.
TEST(UserGuide, WalkThroughPicturesAreWhatTheProgramDraws) {
  zvtest::ProgDir pd;
  pd.copy_default_tree();
  ASSERT_EQ(zvtest::write_sample_run(pd), "");
  // The lines of scripts/guide-pictures.sh.
  pd.write_text("MACROS/GUIDEPIC.CMD",
                "EMAC\nTEMP 850 CTFC CFCTEMPC\nSAVS FILL\nSKEW LAT40.00N LON100.00W\nSAVS SKEWT\nXSCT 30 100 50 100\n"
                "TEMP\nSAVS SECTION\n");
  std::string why;
  ASSERT_EQ(zvtest::run_program_headless(pd.path(), {"26121200.SYN", "GUIDEPIC."}, 300, why), 0) << why;
  for (const char* name : {"FILL", "SKEWT", "SECTION"}) {
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const std::string shipped = zvtest::source_dir() + "/docs/guide/pictures/" + lower + ".png";
    kit::Image now, guide;
    ASSERT_EQ(kit::read_image(pd.at(std::string("PRTFIL/") + name + ".PNG"), now), 0) << name;
    ASSERT_EQ(kit::read_image(shipped, guide), 0) << shipped;
    ASSERT_EQ(now.width, guide.width) << name;
    ASSERT_EQ(now.height, guide.height) << name;
    long differ = 0;
    for (std::size_t k = 0; k < now.px.size(); ++k) differ += now.px[k] != guide.px[k];
    EXPECT_EQ(differ, 0) << shipped << " is not what the program draws: make the guide's pictures again "
                         << "(scripts/guide-pictures.sh BUILD) and look at them";
  }
  // The fill alone: its statistics line against the caption.
  pd.write_text("MACROS/GUIDEFIL.CMD", "EMAC\nTEMP 850 CTFC CFCTEMPC\n");
  ASSERT_EQ(zvtest::run_program_headless(pd.path(), {"26121200.SYN", "GUIDEFIL."}, 300, why), 0) << why;
  const std::string labels = pd.read_text("ZORVLBL.DAT");
  const std::size_t at = labels.find("N/X/MN/SD=");
  ASSERT_NE(at, std::string::npos);
  std::istringstream values(labels.substr(at + 10, 40));
  std::string caption_values;
  for (std::string v; caption_values.size() < 200 && values >> v;) {
    caption_values += (caption_values.empty() ? "(" : ", ") + v;
    if (std::count(caption_values.begin(), caption_values.end(), ',') == 3) break;
  }
  caption_values += ")";
  const std::string walk = slurp(zvtest::source_dir() + "/docs/guide/10-first-hour.txt");
  EXPECT_NE(walk.find("#picture pictures/fill.png"), std::string::npos);
  EXPECT_NE(walk.find("as contoured " + caption_values), std::string::npos)
      << "the fill's caption should give " << caption_values;
}

