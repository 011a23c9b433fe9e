/*
 * Puts lambdas into the shared interp_services() hooks to check the row SCRNTXT passes on and the
 * two-character code GETCHAR makes of a key pair.
 */
#include <gtest/gtest.h>

#include "shell/interp_services.h"
#include "shell/screentext.h"

using namespace zv;

TEST(ScreenText, RawTextRows) {
  interp_services().reset();
  std::vector<int> rows;
  interp_services().GRFTXT = [&](int row, std::string_view) { rows.push_back(row); };
  Item it[2];
  char dl[2] = {' ', ' '};
  SCRNTXT("TXT", 0, it, dl, 1);
  // Row 40 must arrive as 30, and row 0 as 2: pulled into range, not dropped.
  SCRNTXT("TXT", 40, it, dl, 1);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], 2);
  EXPECT_EQ(rows[1], 30);
  // The hook holds a reference to the local rows, so it must go before the test returns.
  interp_services().reset();
}

TEST(ScreenText, Keys) {
  interp_services().reset();
  std::vector<std::pair<int, int>> keys = {{0, 30}, {'q', 0}, {13, 0}, {224, 72}, {0, 69}, {'x', 0}};
  std::size_t k = 0;
  // Six pairs serve five calls, as the last call reads two; a further read would overrun keys.
  interp_services().read_key = [&](int& a, int& b) {
    a = keys[k].first;
    b = keys[k].second;
    ++k;
  };
  std::string c;
  GETCHAR(0, c);
  EXPECT_EQ(c, "AA");
  // With 1 the typed case stays; with 0 the later 'x' becomes "X ".
  GETCHAR(1, c);
  EXPECT_EQ(c, "q ");
  GETCHAR(0, c);
  EXPECT_EQ(c, "RE");
  GETCHAR(0, c);
  EXPECT_EQ(c, "UA");
  GETCHAR(0, c);  // code 69 is not a key: the next key is read
  EXPECT_EQ(c, "X ");
  interp_services().reset();
}
