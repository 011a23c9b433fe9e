// An operator of a grid and a vector written with its operands in the wrong
// order once took a component of the wind for the grid (or the grid for a
// component) and drew numbers that looked like an answer, with status 0.
// Each now ends 3 with one line naming the word and the order that works,
// typed as one line and as a macro line after another picture, in plan view
// and in a section; the order it names, run as written, gives the
// advection of the textbook formula from the file's own temperature and
// wind.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "support/batch_folder.h"
#include "support/child.h"
#include "support/griddump.h"

namespace {

struct OrderFolder : zvtest::BatchFolder {
  OrderFolder() : BatchFolder(false) { dump_per_run = true; }
};

OrderFolder& order_folder() {
  static OrderFolder f;
  return f;
}

struct Refusal {
  const char* line;  // macro lines joined by "\n"
  const char* says;  // the one line's reason
};

TEST(OperandOrder, WrongKindsAreRefusedWithTheOrderThatWorks) {
  OrderFolder& f = order_folder();
  const Refusal rows[] = {
      {"DUMP ADVT WIND 850 TEMP 850",
       "ADVT TAKES THE GRID WRITTEN BEFORE THE VECTOR, NOT AFTER IT (ADVT TEMP 850 WIND 850)"},
      {"DUMP HRLY ADVT WIND 850 SMTH TEMP 850",
       "ADVT TAKES THE GRID WRITTEN BEFORE THE VECTOR, NOT AFTER IT (ADVT SMTH TEMP 850 WIND 850)"},
      {"ADVT WIND 850 TEMP 850 CTFC",
       "ADVT TAKES THE GRID WRITTEN BEFORE THE VECTOR, NOT AFTER IT (ADVT TEMP 850 WIND 850)"},
      {"DUMP FLUX WIND 850 MIXR 850",
       "FLUX TAKES THE GRID WRITTEN BEFORE THE VECTOR, NOT AFTER IT (FLUX MIXR 850 WIND 850)"},
      {"DUMP FRTG THTA 850 WIND 850",
       "FRTG TAKES THE VECTOR WRITTEN BEFORE THE GRID, NOT AFTER IT (FRTG WIND 850 THTA 850)"},
      {"DUMP FRTG TEMP 850 WIND 850",
       "FRTG TAKES THE VECTOR WRITTEN BEFORE THE GRID, NOT AFTER IT (FRTG WIND 850 TEMP 850)"},
      {"DUMP EFGN THTA 850 WIND 850",
       "EFGN TAKES THE VECTOR WRITTEN BEFORE THE GRID, NOT AFTER IT (EFGN WIND 850 THTA 850)"},
      {"DUMP DVRG TEMP 850 WIND 850", "DVRG TAKES A VECTOR, NOT THE GRID TEMP 850 (DVRG WIND 850)"},
      {"DUMP RVRT TEMP 500 WIND 500", "RVRT TAKES A VECTOR, NOT THE GRID TEMP 500 (RVRT WIND 500)"},
      {"DUMP MAGN SMTH TEMP 850 WIND 850", "MAGN TAKES A VECTOR, NOT THE GRID SMTH TEMP 850 (MAGN WIND 850)"},
      {"XSCT 30 100 50 100\nADVT WIND TEMP",
       "ADVT TAKES THE GRID WRITTEN BEFORE THE VECTOR, NOT AFTER IT (ADVT TEMP WIND)"},
      {"XSCT 30 100 50 100\nFRTG THTA WIND",
       "FRTG TAKES THE VECTOR WRITTEN BEFORE THE GRID, NOT AFTER IT (FRTG WIND THTA)"},
      {"TSCT 40 100\nDVRG TEMP 850 WIND 850", "DVRG TAKES A VECTOR, NOT THE GRID TEMP 850 (DVRG WIND 850)"},
  };
  for (const Refusal& row : rows) {
    const std::string line = row.line;
    const bool one_line = line.find('\n') == std::string::npos;
    // Typed as one line, and as a macro line after a picture of another
    // kind.
    std::vector<std::string> forms = {"HGHT 500\n" + line};
    if (one_line) forms.push_back(line);
    for (const std::string& form : forms) {
      SCOPED_TRACE(form);
      const int st = form.find('\n') == std::string::npos ? f.run_args({f.data, form}) : f.run("ORDER", form);
      EXPECT_EQ(st, 3);
      const std::vector<std::string> lines = zvtest::program_lines(f.err);
      ASSERT_EQ(lines.size(), 1u) << f.err;
      EXPECT_NE(lines[0].find(row.says), std::string::npos) << lines[0];
      EXPECT_TRUE(zvtest::read_grid_dump(f.dump()).empty()) << "a refused line dumped a grid";
    }
  }
}

// The order the refusal names, run as written: ADVT is -(u dT/dx + v dT/dy)
// by centred differences over the file's map distances, at every inner
// point; and FRTG with the potential temperature written after the wind is
// the frontogenesis of the wind alone (the file's own potential
// temperature).
TEST(OperandOrder, TheNamedOrderGivesTheAnswer) {
  OrderFolder& f = order_folder();
  ASSERT_EQ(f.run("ORDERD", "DUMP ADVT TEMP 850 WIND 850\nDUMP TEMP 850\nDUMP UCMP WIND 850\n"
                            "DUMP VCMP WIND 850\nDUMP DMAP\n"),
            0)
      << f.err;
  const std::vector<zvtest::DumpedGrid> g = zvtest::read_grid_dump(f.dump());
  ASSERT_EQ(g.size(), 5u);
  const int nx = g[0].nx, ny = g[0].ny;
  const auto at = [nx](const zvtest::DumpedGrid& d, int i, int j) {
    return d.v[static_cast<std::size_t>(j * nx + i)];
  };
  double worst = 0, largest = 0;
  for (int j = 1; j + 1 < ny; ++j) {
    for (int i = 1; i + 1 < nx; ++i) {
      const double ds = at(g[4], i, j);
      const double dtdx = (at(g[1], i + 1, j) - at(g[1], i - 1, j)) / (2 * ds);
      const double dtdy = (at(g[1], i, j + 1) - at(g[1], i, j - 1)) / (2 * ds);
      const double want = -(at(g[2], i, j) * dtdx + at(g[3], i, j) * dtdy);
      worst = std::max(worst, std::abs(at(g[0], i, j) - want));
      largest = std::max(largest, std::abs(want));
    }
  }
  ASSERT_GT(largest, 1e-5);
  EXPECT_LT(worst, 1e-3 * largest);

  ASSERT_EQ(f.run("ORDERF", "DUMP FRTG WIND 850 THTA 850\nDUMP FRTG WIND 850\n"), 0) << f.err;
  const std::vector<zvtest::DumpedGrid> h = zvtest::read_grid_dump(f.dump());
  ASSERT_EQ(h.size(), 2u);
  ASSERT_EQ(h[0].v.size(), h[1].v.size());
  for (std::size_t k = 0; k < h[0].v.size(); ++k) EXPECT_NEAR(h[0].v[k], h[1].v[k], 1e-4 * (1 + std::abs(h[1].v[k])));
}

}  // namespace
