// The stability and parcel names are one table (STABILITY_NAMES of
// common/fieldwords.h): the fetch by name sends exactly these names to the
// stability dispatcher, the dispatcher computes each of them, and the word
// list prints them.  Every listed name, asked for by name with DUMP on the
// convective sample run, gives a grid with values; a name the program
// cannot compute is not listed, and the fetch says it is not found.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/fieldwords.h"
#include "data/qdxwriter.h"
#include "shell/wordtables.h"
#include "support/child.h"
#include "support/griddump.h"
#include "support/progdir.h"
#include "tools/qdxconvect.h"

namespace {

using Block = zvtest::DumpedGrid;

// The convective sample run with a lid over its eastern half: a moist layer
// up to 800 hPa, a 2 K inversion to 750 hPa with dry air above, and a dry
// adiabatic (elevated mixed) layer from 750 to 600 hPa.  The humidity
// break, inversion, mixed-layer and lid-strength names need one; the
// sample's smooth columns have none.
void write_run(const zvtest::ProgDir& pd) {
  zv::qdxw::FileLayout layout;
  std::vector<zv::qdxw::Field> fields;
  zv::qdxconvect::make(pd.path(), layout, fields);
  auto plane = [&](const char* name, const char* level) -> std::vector<float>& {
    for (zv::qdxw::Field& f : fields)
      if (f.name == name && f.level == level) return f.values;
    ADD_FAILURE() << "the convective run has no " << name << " at " << level;
    static std::vector<float> none;
    return none;
  };
  std::vector<float>& t800 = plane("TEMP", " 800");
  std::vector<float>& d800 = plane("DWPT", " 800");
  std::vector<float>& t750 = plane("TEMP", " 750");
  std::vector<float>& d750 = plane("DWPT", " 750");
  const char* eml[] = {" 700", " 650", " 600"};
  const int nx = zv::qdxconvect::NX;
  for (std::size_t k = 0; k < t800.size(); ++k) {
    if (static_cast<int>(k % static_cast<std::size_t>(nx)) < nx / 2) continue;
    d800[k] = t800[k] - 1.0f;
    t750[k] = t800[k] + 2.0f;
    d750[k] = t750[k] - 30.0f;
    const double theta = t750[k] * std::pow(1000.0 / 750.0, 0.2857);
    for (const char* lv : eml) {
      const double p = std::atof(lv);
      const float t = static_cast<float>(theta * std::pow(p / 1000.0, 0.2857));
      plane("TEMP", lv)[k] = t;
      plane("DWPT", lv)[k] = t - 30.0f;
    }
  }
  ASSERT_EQ(zv::qdxw::write(layout, fields), "");
}

// The elevated mixed layer's top, thickness and mean potential temperature
// are searched from the inversion base up, and the layer above the base is
// the inversion itself: on levels 50 hPa apart it is never near the dry
// adiabat, so these stay missing on this run (their flag "EMLFLG" has
// values; the search itself is tested on columns in tests/thermo).
const std::set<std::string> kMixedLayerTop = {"HEML", "THKEML", "AVGTHTEEML"};

std::string trimmed(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return std::string(s);
}

}  // namespace

// One run of the program for all 110 names (about 7 s under the
// sanitizers: each name is a column analysis of every grid column).
TEST(StabilityNames, EveryListedNameComputesOnTheSampleRun) {
  zvtest::ProgDir pd;
  pd.copy_default_tree();
  ASSERT_NO_FATAL_FAILURE(write_run(pd));
  std::vector<std::string> names;
  for (const zv::StabilityName& r : zv::STABILITY_NAMES) names.emplace_back(r.name);
  names.emplace_back("LFTDX700");  // the lifted index to 700 hPa
  std::string macro = "EMAC\n";
  for (const std::string& n : names) macro += n + " DUMP\n";
  pd.write_text("MACROS/STAB.CMD", macro);
  std::string why;
  const int st = zvtest::run_program_headless(pd.path(), {"26121200.CNV", "STAB."}, 600, why);
  ASSERT_GE(st, 0) << why;
  const std::string log = pd.read_text("ZORVANTIX.LOG");
  EXPECT_EQ(st, 0) << log.substr(log.size() > 3000 ? log.size() - 3000 : 0);
  EXPECT_EQ(log.find("IS NOT A STABILITY PARAMETER"), std::string::npos);
  const std::vector<Block> blocks = zvtest::read_grid_dump(pd.read_text("GRIDS.OUT"));
  ASSERT_EQ(blocks.size(), names.size());
  for (std::size_t k = 0; k < names.size(); ++k) {
    const Block& b = blocks[k];
    SCOPED_TRACE(names[k]);
    EXPECT_NE(b.items.find("--" + names[k].substr(0, 4)), std::string::npos) << b.items;
    ASSERT_EQ(b.v.size(), static_cast<std::size_t>(b.nx) * static_cast<std::size_t>(b.ny));
    ASSERT_GT(b.v.size(), 100u);
    std::size_t values = 0;
    for (double v : b.v) values += std::isfinite(v) && std::fabs(v) < 1.0e30;
    if (kMixedLayerTop.count(names[k])) continue;
    EXPECT_GT(values, 0u) << "every value missing";
  }
}

// Names without a computation are not listed: the fetch refuses them with
// its not-found message, and the word list does not offer them.
TEST(StabilityNames, UnlistedNamesAreNotFound) {
  std::set<std::string> words;
  for (const zv::WordGroup& g : zv::language_words())
    if (g.kind == "getstab")
      for (std::string_view w : g.words) words.insert(trimmed(w));
  std::set<std::string> listed;
  for (const zv::StabilityName& r : zv::STABILITY_NAMES) listed.insert(std::string(r.name));
  listed.insert("LFTDX*");
  EXPECT_EQ(words, listed);
  for (const char* n : {"SWTS", "CPOS1", "CNEG1"}) {
    SCOPED_TRACE(n);
    EXPECT_EQ(zv::stability_row(n), nullptr);
    zvtest::ProgDir pd;
    pd.copy_default_tree();
    ASSERT_NO_FATAL_FAILURE(write_run(pd));
    pd.write_text("MACROS/ONE.CMD", std::string("EMAC\n") + n + " DUMP\n");
    std::string why;
    const int st = zvtest::run_program_headless(pd.path(), {"26121200.CNV", "ONE."}, 120, why);
    ASSERT_GE(st, 0) << why;
    EXPECT_NE(st, 0);
    const std::string log = pd.read_text("ZORVANTIX.LOG");
    EXPECT_NE(log.find(std::string("---- ") + n), std::string::npos);
    EXPECT_NE(log.find("NOT FOUND - TRY AGAIN"), std::string::npos);
    EXPECT_EQ(log.find("IS NOT A STABILITY PARAMETER"), std::string::npos);
  }
}
