// The tests' stand-ins linked over the program's field fetch (see
// fetch_stubs.h): each answers from g_test_fields when the test set the
// member, else takes the data layer's road as the program does.
#include "support/fetch_stubs.h"

#include <gtest/gtest.h>

#include <cstddef>

#include "data/filestep.h"
#include "data/getlvl.h"
#include "data/mpfltn.h"
#include "kernels/fetch.h"

namespace zv {

TestFields g_test_fields;

namespace {

std::size_t points(int nx, int ny) { return static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny); }

// The stand-ins do not outlive the test that set them.
class EmptyAfterEachTest : public ::testing::EmptyTestEventListener {
  void OnTestEnd(const ::testing::TestInfo&) override { g_test_fields = {}; }
};

const bool registered = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new EmptyAfterEachTest);  // gtest owns it
  return true;
}();

}  // namespace

int fetch_grid(const Item& name, float* plane, int nx, int ny, bool quiet) {
  if (nx < 1 || ny < 1) return 1;
  if (g_test_fields.grdget) return g_test_fields.grdget(name, {plane, points(nx, ny)}, nx, ny);
  Chars<10> nm = name.view();
  int x = nx, y = ny, st = quiet ? -999 : 0;
  GRDGET(nm, plane, x, y, st);
  return st;
}

int geometry_grid(std::string_view name, float* plane, int nx, int ny) {
  if (nx < 1 || ny < 1) return 1;
  if (g_test_fields.grdget) return g_test_fields.grdget(Item(name), {plane, points(nx, ny)}, nx, ny);
  int st = 0;
  MPFLTN(std::span<float>(plane, points(nx, ny)), Chars<8>(name).view(), st);
  return st;
}

int map_latitudes(float* plane, int nx, int ny) {
  if (g_test_fields.latgrid) return g_test_fields.latgrid({plane, points(nx, ny)}, nx, ny);
  int st = 0;
  MPFLTN(plane, "ALAT    ", st);
  return st;
}

int change_data_file(std::string_view item, int& nx, int& ny, float* plane) {
  int st = 0;
  if (g_test_fields.reopen) g_test_fields.reopen(item, nx, ny, plane, st);
  else REOPEN(item, nx, ny, plane, st);
  return st;
}

}  // namespace zv
