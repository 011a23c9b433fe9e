// The return to plan view is one routine for the mode word "PLAN" and the
// point displays: a map drawn after a point display typed over a cross
// section is the map drawn after "PLAN" over the same section (the
// plan-view background, not the section's frame, lies under it).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/qdxwriter.h"
#include "support/child.h"
#include "support/golden.h"
#include "support/progdir.h"
#include "tools/qdxsample.h"

namespace {

void sample_run(const zvtest::ProgDir& pd) {
  pd.copy_default_tree();
  zv::qdxw::FileLayout layout;
  std::vector<zv::qdxw::Field> fields;
  zv::qdxsample::make(pd.path(), layout, fields);
  ASSERT_EQ(zv::qdxw::write(layout, fields), "");
}

// Runs the macro text in the folder; the picture it saved as NAME.
std::string run(const zvtest::ProgDir& pd, const std::string& macro, const std::string& name) {
  pd.write_text("MACROS/BACK.CMD", "EMAC\n" + macro + "SAVS " + name + "\n");
  std::string why;
  const int st = zvtest::run_program_headless(pd.path(), {"26121200.SYN", "BACK."}, 300, why);
  EXPECT_EQ(st, 0) << why << pd.read_text("ZORVANTIX.LOG").substr(0, 2000);
  return pd.at("PRTFIL/" + name + ".PNG");
}

}  // namespace

TEST(PlanReturn, MapAfterAPointDisplayOverASectionIsTheMapAfterPlan) {
  zvtest::ProgDir pd;
  ASSERT_NO_FATAL_FAILURE(sample_run(pd));
  const std::string section = "XSCT 50 120 30 80\nTEMP\n";
  const std::string after_plan = run(pd, section + "PLAN\nHGHT 500\n", "PLANMAP");
  const std::string only_section = run(pd, section, "SECTION");
  // The section's own picture is another picture: the comparison below
  // tells the plan-view map from one laid over the section's frame.
  EXPECT_NE(zvtest::match_pictures(only_section, after_plan), "");
  for (const char* point : {"SKEW", "STUV", "TEPH", "HODO"}) {
    SCOPED_TRACE(point);
    const std::string made =
        run(pd, section + point + " LAT35.00N LON97.00W\nHGHT 500\n", std::string("AFTER") + point);
    EXPECT_EQ(zvtest::match_pictures(made, after_plan), "");
  }
}
