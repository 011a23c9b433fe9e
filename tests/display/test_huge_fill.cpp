// A field holding values no level can be computed for (a "missing" value of
// 9.999e20 written as data, values near 1e20 of a damaged file), filled and
// contoured as a batch user asks for it: the line is refused with its
// reason on standard error and status 3, never drawn from levels made of an
// overflowing conversion; the same file's ordinary field fills with the
// colours of several levels.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "data/qdxwriter.h"
#include "display/ctourlvl.h"
#include "kit/kit.h"
#include "support/child.h"
#include "support/progdir.h"
#include "tools/qdxlatlon.h"

namespace {

// The lat-lon run with its 500 hPa temperature replaced where asked.
std::string write_run(zvtest::ProgDir& pd, float (*temp)(int i, int j, float was)) {
  const zv::qdxlatlon::Grid g = zv::qdxlatlon::grid(41, 21, 2.0);
  zv::qdxw::FileLayout layout;
  std::vector<zv::qdxw::Field> fields;
  zv::qdxlatlon::make(g, pd.at("MODEL"), layout, fields);
  for (auto& f : fields)
    if (f.name == "TEMP")
      for (int j = 0; j < g.ny; ++j)
        for (int i = 0; i < g.nx; ++i) {
          float& v = f.values[static_cast<std::size_t>(j) * g.nx + i];
          v = temp(i, j, v);
        }
  const std::string err = zv::qdxw::write(layout, fields);
  return err.empty() ? zv::qdxlatlon::file_name(g) : std::string();
}

TEST(HugeValues, FillsAndContoursOfValuesBeyondTheLevelsAreRefusedWithTheirReason) {
  const struct {
    const char* what;
    float (*temp)(int, int, float);
    const char* line;
  } cases[] = {
      {"missing value written as data over half the grid", [](int i, int, float was) { return i < 20 ? 9.999e20f : was; },
       "TEMP 500 CTFC"},
      {"values near 1e20", [](int i, int j, float) { return 1.0e20f + 1.0e14f * static_cast<float>(i + j); }, "TEMP 500 CTFC"},
      {"values near -1e20, lines", [](int i, int, float) { return -1.0e20f * (1.0f + 0.01f * static_cast<float>(i)); },
       "TEMP 500"},
      {"values near 1e20, gradient fill", [](int i, int, float) { return 1.0e20f * (1.0f + 0.01f * static_cast<float>(i)); },
       "TEMP 500 CTFG"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    zvtest::ProgDir pd;
    pd.copy_default_tree();
    const std::string file = write_run(pd, c.temp);
    ASSERT_FALSE(file.empty());
    const std::string err = pd.at("ERR.TXT");
    std::string why;
    const int st = zvtest::run_program_headless(pd.path(), {file, c.line}, 240, why, err);
    EXPECT_EQ(st, 3) << why;
    EXPECT_NE(pd.read_text("ERR.TXT").find("TOO LARGE TO CONTOUR"), std::string::npos) << pd.read_text("ERR.TXT");
    EXPECT_NE(pd.read_text("ZORVANTIX.LOG").find("TOO LARGE TO CONTOUR"), std::string::npos);
  }
  // the same run with its own temperatures: filled, in several colours
  zvtest::ProgDir pd;
  pd.copy_default_tree();
  const std::string file = write_run(pd, [](int, int, float was) { return was; });
  ASSERT_FALSE(file.empty());
  pd.write_text("MACROS/FILL.CMD", "EMAC\nTEMP 500 CTFC\nSAVS FILLED\n");
  std::string why;
  ASSERT_EQ(zvtest::run_program_headless(pd.path(), {file, "FILL."}, 240, why), 0) << why;
  kit::Image img;
  ASSERT_EQ(kit::read_image(pd.at("PRTFIL/FILLED.PNG"), img), 0);
  std::set<int> colours(img.px.begin(), img.px.end());
  EXPECT_GE(colours.size(), 6u);
}

// The bound itself: fields within it are contoured, fields beyond it (or
// not numbers) are refused by name.
TEST(HugeValues, TheContourRangeBound) {
  EXPECT_EQ(zv::contour_range_refused(-50.0, 5600.0), "");
  EXPECT_EQ(zv::contour_range_refused(0.0, 9.0e14), "");
  EXPECT_NE(zv::contour_range_refused(0.0, 9.999e20), "");
  EXPECT_NE(zv::contour_range_refused(-2.0e15, 0.0), "");
}

}  // namespace
