#include "shell2_fixture.h"

#include "shell/alias.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>

using namespace zv;
using shell2test::InterpFixture;

namespace {

std::vector<std::string> expand(const std::string& line, int* status = nullptr) {
  std::vector<Item> it(100);
  std::vector<char> dl(100, ' ');
  ItemArr a;
  DlmArr d;
  int n = CONVSTRG2CMD(line, a, d) - 1;
  for (int k = 0; k < n; ++k) {
    it[static_cast<std::size_t>(k)] = a[static_cast<std::size_t>(k)].view();
    dl[static_cast<std::size_t>(k)] = d[static_cast<std::size_t>(k)];
  }
  int out = 0;
  const int st = ALIAS(it.data(), dl.data(), 100, n, out);
  if (status) *status = st;
  std::vector<std::string> r;
  for (int k = 0; k < out; ++k)
    r.push_back(std::string(it[static_cast<std::size_t>(k)].trimmed()) +
                (dl[static_cast<std::size_t>(k)] == ' ' ? "" : std::string(1, dl[static_cast<std::size_t>(k)])));
  return r;
}

using V = std::vector<std::string>;

TEST_F(InterpFixture, AliasExpansion) {
  dir.write_text("DATA/ALIAS.DAT",
                 "# comment = ignored\n ZZ = indented ignored\nnoequals\nTW = TEMP & WIND\n"
                 "TPCI = RELH\nBOTH = FROMDAT\ntw = lower\nTT = TW HGHT\n");
  dir.write_text("USER/ALIAS.USR", "BOTH = FROMUSR\nMINE = RELH 700\n");
  EXPECT_EQ(expand("TW"), (V{"TEMP&", "WIND"}));
  EXPECT_EQ(expand("HGHT TW"), (V{"HGHT", "TEMP&", "WIND"}));
  EXPECT_EQ(expand("BOTH"), (V{"FROMDAT"}));
  EXPECT_EQ(expand("MINE"), (V{"RELH", "700"}));
  EXPECT_EQ(expand("TPCI"), (V{"TPCI"}));
  EXPECT_EQ(expand("ZZ NOEQUALS"), (V{"ZZ", "NOEQUALS"}));
  EXPECT_EQ(expand("TT"), (V{"TEMP&", "WIND", "HGHT"}));  // definitions may use aliases
}

// The table read from the alias files is kept between groups only while
// the files stand as they were: a file written again in place (the same
// length, another time) or replaced by another file is read again, and so
// is a file written moments ago, even twice within one tick of the clock.
TEST_F(InterpFixture, AliasFilesChangedBetweenGroupsAreReadAgain) {
  struct Settle {
    ~Settle() { set_alias_settle_time(-1); }
  } restore;
  dir.write_text("DATA/ALIAS.DAT", "ZA = HGHT 500\n");
  const std::string usr = dir.at("USER/ALIAS.USR");
  const auto set_mtime = [](const std::string& p, long sec) {
    const timespec t[2] = {{sec, 0}, {sec, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, p.c_str(), t, 0), 0);
  };
  // the program's own settling time: files just written are read each group
  dir.write_text("USER/ALIAS.USR", "MINE = RELH 700\n");
  EXPECT_EQ(expand("MINE"), (V{"RELH", "700"}));
  dir.write_text("USER/ALIAS.USR", "MINE = TEMP 850\n");
  EXPECT_EQ(expand("MINE"), (V{"TEMP", "850"}));
  dir.write_text("USER/ALIAS.USR", "MINE = WIND 250\n");
  EXPECT_EQ(expand("MINE"), (V{"WIND", "250"}));
  // files taken as settled at once: the table is kept, and each change seen
  set_alias_settle_time(0);
  set_mtime(usr, 1000000000L);
  EXPECT_EQ(expand("MINE"), (V{"WIND", "250"}));
  EXPECT_EQ(expand("ZA"), (V{"HGHT", "500"}));
  {  // in place, the same length, its time set to another
    std::FILE* f = std::fopen(usr.c_str(), "r+");
    ASSERT_NE(f, nullptr);
    std::fputs("MINE = DWPT 925\n", f);
    std::fclose(f);
    set_mtime(usr, 1000000001L);
  }
  EXPECT_EQ(expand("MINE"), (V{"DWPT", "925"}));
  // replaced by another file renamed over it, its time the old one's
  dir.write_text("USER/ALIAS.NEW", "MINE = OMEG 500\n");
  set_mtime(dir.at("USER/ALIAS.NEW"), 1000000001L);
  std::filesystem::rename(dir.at("USER/ALIAS.NEW"), usr);
  EXPECT_EQ(expand("MINE"), (V{"OMEG", "500"}));
  // removed: the name is no alias any more
  std::filesystem::remove(usr);
  EXPECT_EQ(expand("MINE"), (V{"MINE"}));
  Item mine, za;
  mine = std::string_view("MINE");
  za = std::string_view("ZA");
  EXPECT_FALSE(is_alias(mine));
  EXPECT_TRUE(is_alias(za));
}

TEST_F(InterpFixture, AliasNeedsDataFile) {
  dir.write_text("USER/ALIAS.USR", "MINE = RELH 700\n");
  EXPECT_EQ(expand("MINE"), (V{"MINE"}));
}

TEST_F(InterpFixture, AliasCycleFailsNamingTheLoop) {
  // An alias in its own definition refers to itself; aliases whose
  // definitions lead back to the first refer to each other, and the
  // message walks the loop in the order the definitions name each other.
  const std::string self = " REFERS TO ITSELF - GROUP NOT RUN";
  const struct {
    const char* dat;
    const char* usr;
    const char* line;
    std::string said;
  } cases[] = {
      {"SLF4 = SLF4\n", "", "SLF4", "ALIAS SLF4" + self},
      {"HGT = HGHT\n", "SLF4 = SLF4\n", "TEMP 850 SLF4", "ALIAS SLF4" + self},
      {"AAA1 = BBB1\nBBB1 = AAA1\n", "", "HGHT 500 AAA1",
       "ALIASES AAA1 AND BBB1 REFER TO EACH OTHER (A LOOP: AAA1 -> BBB1 -> AAA1) - GROUP NOT RUN"},
      {"HGT = HGHT\n", "AA = BB\nBB = AA\n", "BB",
       "ALIASES BB AND AA REFER TO EACH OTHER (A LOOP: BB -> AA -> BB) - GROUP NOT RUN"},
      {"LOOPY = LOOPY LOOPY\n", "", "LOOPY", "ALIAS LOOPY" + self},
      {"X1 = TEMP X2\nX2 = X3 850\nX3 = X1\n", "", "X2",
       "ALIASES X2, X3 AND X1 REFER TO EACH OTHER (A LOOP: X2 -> X3 -> X1 -> X2) - GROUP NOT RUN"},
      {"X1 = X2 X2\nX2 = TEMP X2\n", "", "X1", "ALIAS X2" + self},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    dir.write_text("DATA/ALIAS.DAT", c.dat);
    dir.write_text("USER/ALIAS.USR", c.usr);
    std::vector<std::string> shown;
    interp_services().WTQDXMSG = [&](std::string_view m, int) { shown.emplace_back(m); };
    int st = 0;
    expand(c.line, &st);
    EXPECT_EQ(st, 3);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], c.said);
  }
}

TEST_F(InterpFixture, AliasUsedTwiceIsNoCycle) {
  // One alias used twice in a definition, and through two others, expands
  // every time: only an alias inside its own expansion is a cycle.
  dir.write_text("DATA/ALIAS.DAT", "TWO = T8 T8\nT8 = TEMP 850\nBOTH = TWO TWO\n");
  int st = -1;
  EXPECT_EQ(expand("TWO", &st), (V{"TEMP", "850", "TEMP", "850"}));
  EXPECT_EQ(st, 0);
  EXPECT_EQ(expand("BOTH", &st).size(), 8u);
  EXPECT_EQ(st, 0);
}

TEST_F(InterpFixture, AliasOverlayMarkSeparatesGroups) {
  // "/" in a definition is the group separator it is on a typed line.
  dir.write_text("DATA/ALIAS.DAT", "ZA = HGHT 500/TEMP 850\nZB = HGHT 500 & TEMP 850\n");
  EXPECT_EQ(expand("ZA"), (V{"HGHT", "500&", "TEMP", "850"}));
  EXPECT_EQ(expand("ZA"), expand("ZB"));
}

TEST_F(InterpFixture, AliasInInterpreterGroup) {
  dir.write_text("DATA/ALIAS.DAT", "TW = TEMP & WIND\n");
  run("TW");
  EXPECT_EQ(groups, (V{"TEMP& WIND"}));
}

TEST_F(InterpFixture, ShippedAliasFile) {
  dir.copy_default_tree();
  EXPECT_EQ(expand("TW"), (V{"TEMP&", "WIND"}));
  EXPECT_EQ(expand("T850"), (V{"TEMP", "850"}));
  EXPECT_EQ(expand("HGHT"), (V{"HGHT"}));
}

TEST_F(InterpFixture, ShippedMacrosRun) {
  dir.copy_default_tree();
  LAUTOMODE = true;
  run("LOOPDEMO.");
  EXPECT_EQ(groups, (V{"TEMP 850", "HGHT 500", "RELH 700"}));
  groups.clear();
  run("UA500.");
  EXPECT_EQ(groups, (V{"WIND 500", "HGHT 500&"}));
}

}  // namespace
