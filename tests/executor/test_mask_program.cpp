// Masked lines in the whole program, as a batch user runs them: the filled
// 850 hPa temperature of the sample run drawn once whole, once only where
// the 500 hPa air is -20 C or colder ("POSMASK") and once only elsewhere
// ("NEGMASK").  Every pixel of the whole picture but the border cells is in
// one of the two masked pictures, each leaves out a good part of the map,
// and both are kept as golden pictures (tests/executor/golden/).  The
// program runs in a fresh child process.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "kit/kit.h"
#include "support/batch_folder.h"
#include "support/child.h"
#include "support/golden.h"
#include "support/progdir.h"

namespace fs = std::filesystem;

namespace {

const char* const MACRO =
    "EMAC\n"
    "AREA 40 100 45\n"
    "TEMP 850 CTFC CFCT850\n"
    "SAVS MASKFULL\n"
    "TEMP 850 CTFC CFCT850 POSMASK (TEMP 500 LTNE -20)\n"
    "SAVS MASKPOS\n"
    "TEMP 850 CTFC CFCT850 NEGMASK (TEMP 500 LTNE -20)\n"
    "SAVS MASKNEG\n";

const char* const FILLS =
    "! 850 hPa temperature (C)\n3\n12\n12\n! fill values\n"
    "-30\n-25\n-20\n-15\n-10\n-5\n0\n5\n10\n15\n20\n25\n"
    "! colours: red green blue\n"
    "40 0 160\n0 40 230\n0 110 255\n0 180 255\n0 230 230\n120 240 160\n"
    "200 250 100\n255 230 0\n255 170 0\n255 110 0\n235 40 0\n180 0 40\n*\n";

bool same(int p, int q) {
  return std::abs(kit::red_of(p) - kit::red_of(q)) + std::abs(kit::green_of(p) - kit::green_of(q)) +
             std::abs(kit::blue_of(p) - kit::blue_of(q)) <=
         48;
}

}  // namespace

TEST(MaskProgram, PositiveAndNegativeMasksSplitTheFilledMap) {
  zvtest::BatchFolder f(false);
  const zvtest::ProgDir& pd = f.pd;
  pd.write_text("MACROS/MASKPICT.CMD", MACRO);
  pd.write_text("USER/CFCT850.DAT", FILLS);
  const int st = f.run_args({"26121200.SYN", "MASKPICT."}, 240);
  ASSERT_GE(st, 0);
  EXPECT_EQ(st, 0);

  kit::Image full, pos, neg;
  ASSERT_EQ(kit::read_image(pd.at("PRTFIL/MASKFULL.PNG"), full), 0);
  ASSERT_EQ(kit::read_image(pd.at("PRTFIL/MASKPOS.PNG"), pos), 0);
  ASSERT_EQ(kit::read_image(pd.at("PRTFIL/MASKNEG.PNG"), neg), 0);
  ASSERT_EQ(pos.px.size(), full.px.size());
  ASSERT_EQ(neg.px.size(), full.px.size());
  std::size_t in_neither = 0, off_pos = 0, off_neg = 0;
  for (std::size_t i = 0; i < full.px.size(); ++i) {
    const bool p = same(pos.px[i], full.px[i]), n = same(neg.px[i], full.px[i]);
    in_neither += !p && !n;
    off_pos += !p;
    off_neg += !n;
  }
  const double total = static_cast<double>(full.px.size());
  // Only the one row of grid cells along the mask border (a cell with a
  // missing corner is not filled) and the statistics label are in neither.
  EXPECT_LT(static_cast<double>(in_neither), 0.06 * total);
  EXPECT_GT(static_cast<double>(off_pos), 0.2 * total);
  EXPECT_GT(static_cast<double>(off_neg), 0.2 * total);

  std::error_code ec;
  fs::copy_file(pd.at("PRTFIL/MASKPOS.PNG"), fs::current_path() / "mask_pos.png",
                fs::copy_options::overwrite_existing, ec);
  fs::copy_file(pd.at("PRTFIL/MASKNEG.PNG"), fs::current_path() / "mask_neg.png",
                fs::copy_options::overwrite_existing, ec);
  EXPECT_EQ(zvtest::match_golden(pd.at("PRTFIL/MASKPOS.PNG"), "tests/executor/golden/mask_pos.png"), "");
  EXPECT_EQ(zvtest::match_golden(pd.at("PRTFIL/MASKNEG.PNG"), "tests/executor/golden/mask_neg.png"), "");
}
