#include "shell2_fixture.h"

#include "shell/alias.h"

using namespace zv;
using shell2test::InterpFixture;

namespace {

std::vector<std::string> expand(const std::string& line) {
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
  ALIAS(it.data(), dl.data(), 100, n, out);
  std::vector<std::string> r;
  for (int k = 0; k < out; ++k)
    r.push_back(std::string(it[static_cast<std::size_t>(k)].trimmed()) +
                (dl[static_cast<std::size_t>(k)] == ' ' ? "" : std::string(1, dl[static_cast<std::size_t>(k)])));
  return r;
}

using V = std::vector<std::string>;

}  // namespace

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

TEST_F(InterpFixture, AliasNeedsDataFile) {
  dir.write_text("USER/ALIAS.USR", "MINE = RELH 700\n");
  EXPECT_EQ(expand("MINE"), (V{"MINE"}));
}

TEST_F(InterpFixture, AliasSelfReferenceStops) {
  dir.write_text("DATA/ALIAS.DAT", "LOOPY = LOOPY LOOPY\n");
  int shown = 0;
  interp_services().WTQDXMSG = [&](std::string_view, int) { ++shown; };
  auto r = expand("LOOPY");
  EXPECT_EQ(r.size(), 100u);  // grew to the capacity, then left alone
  EXPECT_EQ(shown, 1);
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
