// A command leaves no trace in the next line, also when it fails midway:
// the level, hour and layer the user chose and the pen are as they were,
// whatever the command had set for its own fetches and drawing.  Each case
// runs the program in automatic mode on the sample run (a fresh child
// process per run): the set-up, the line and the check lines; against the
// set-up and the check lines alone.  The check lines fetch at the
// current level, hour and layer: their grids read back from GRIDS.OUT (the
// heading with the levels and hours, and the values) and their picture
// must be those of the run without the failed line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/kit.h"
#include "support/batch_folder.h"
#include "support/griddump.h"

namespace {

// Macros on the sample run; GRIDS.OUT holds the grids of the last run.
struct Folder : zvtest::BatchFolder {
  Folder() : BatchFolder(false) { dump_per_run = true; }
};

// The third line of each dumped grid (size, name, levels, hours) and its values.
struct Read {
  std::vector<std::string> headings;
  std::vector<std::vector<double>> values;
};

Read read_dump(const std::string& text) {
  Read r;
  std::vector<std::string> lines;
  for (std::size_t a = 0; a < text.size();) {
    const std::size_t b = text.find('\n', a);
    lines.push_back(text.substr(a, b == std::string::npos ? std::string::npos : b - a));
    if (b == std::string::npos) break;
    a = b + 1;
  }
  for (const std::string& l : lines)
    if (l.find("NX,NY,PARAM") != std::string::npos) r.headings.push_back(l);
  for (const zvtest::DumpedGrid& g : zvtest::read_grid_dump(text)) r.values.push_back(g.v);
  return r;
}

long differing(const kit::Image& a, const kit::Image& b) {
  if (a.width != b.width || a.height != b.height || a.width == 0) return -1;
  long n = 0;
  for (std::size_t i = 0; i < a.px.size(); ++i) n += a.px[i] != b.px[i];
  return n;
}

}  // namespace

// The surface level, a later hour and a layer of the user's choice; and
// the same with a cross section set up.
constexpr const char* kPlan = "TEMP SFC\nFH+1\nLAYR 850 500\n";
constexpr const char* kSection = "TEMP SFC\nFH+1\nLAYR 850 500\nXSCT 50 120 30 80\n";

TEST(CommandState, TheNextLineFetchesAndDrawsAsWithoutTheLineBefore) {
  struct Case {
    const char* setup;  // the selection the user chose
    const char* line;   // a line that changes it for its own fetches
    int status;         // the run's exit status with the line
  };
  const Case cases[] = {
      // Lines that fail.  The surface fallbacks of the fetch ("  2M",
      // " 10M") before it gives up on a field the run does not hold.
      {kPlan, "CAPE", 3},
      {kPlan, "CINH", 3},
      // Point commands off the grid.
      {kPlan, "SKEW LAT60.00N LON10.00E", 3},
      {kPlan, "BUFK LAT60.00N LON10.00E", 3},
      {kPlan, "TRAJ LAT60.00N LON10.00E", 3},
      // A cross section whose group fails at its levels.
      {kSection, "TEMP&HGTH", 3},
      // Lines that draw or write after fetching at other levels and hours:
      // the near-surface fields of the equivalent potential temperature,
      // the lifted index's column, the precipitable water's levels, the
      // model column of a point display, the Bufkit file's hours, the
      // trajectory's hours and layer, the system motion's next hour.
      {kPlan, "THTE", 0},
      {kPlan, "LFTX", 0},
      {kPlan, "PWATER", 0},
      {kPlan, "SKEW LAT35.00N LON97.00W", 0},
      {kPlan, "BUFK LAT35.00N LON97.00W", 0},
      {kPlan, "TRAJ LAT35.00N LON97.00W", 0},
      {kPlan, "CALCSYSMO TEMP", 0},
  };
  // The check lines: the field at the current level and hour, a layer
  // field over the current layer, and their picture drawn with the pen in
  // force.
  const std::string check = "DUMP TEMP\nDUMP THCK\nSAVS CHECK\n";
  Folder f;
  struct Without {
    Read dump;
    kit::Image picture;
  };
  auto without = [&](const char* setup) {
    Without w;
    EXPECT_EQ(f.run("WITHOUT", std::string(setup) + check), 0) << f.log();
    w.dump = read_dump(f.dump());
    w.picture = f.picture("CHECK");
    EXPECT_EQ(w.dump.headings.size(), 2u) << f.log();
    return w;
  };
  const Without plan = without(kPlan), section = without(kSection);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.setup) + c.line);
    const Without& w = c.setup == kPlan ? plan : section;
    EXPECT_EQ(f.run("WITH", std::string(c.setup) + c.line + "\n" + check), c.status) << f.log();
    const Read with = read_dump(f.dump());
    EXPECT_EQ(with.headings, w.dump.headings);
    EXPECT_EQ(with.values, w.dump.values);
    EXPECT_EQ(differing(f.picture("CHECK"), w.picture), 0);
  }
}
