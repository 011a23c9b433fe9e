#pragma once
// Data-management files for the tests, made with the test-only writer.
#include <string>
#include <vector>

#include "gempak/gemwriter.h"

namespace zvtest {

using namespace zv::gemw;

struct Order {
  bool big;
  int mtype;
  std::int32_t imiss;
  float rmiss;
};

// Keys, headers in and out of use, three parts (grid, real, real-packed),
// four file headers and a free-space block.
inline FileLayout rich_layout(const Order& o) {
  FileLayout s;
  s.big_endian = o.big;
  s.mtype = o.mtype;
  s.imiss = o.imiss;
  s.rmiss = o.rmiss;
  s.ftype = 3;
  s.fsrce = 4;
  s.nrow = 2;
  s.ncol = 7;
  s.rowkeys = {"GRID"};
  s.colkeys = {"GDT1", "GTM1", "GDT2", "GTM2", "GLV1", "GLV2", "GVCD", "GPM1", "GPM2", "GPM3"};
  s.rows = {{1, {I(1)}}};
  auto col = [](int t, Word vc, const char* p1, const char* p2) {
    return std::vector<Word>{I(240304), I(t), I(-9999), I(-9999), I(500), I(-1), vc, C(p1), C(p2), C("    ")};
  };
  s.cols = {{1, col(1200, I(1), "TMPK", "    ")}, {2, col(1800, I(7), "HGHT", "    ")},
            {4, col(0, C("HYBX"), "RELH", "ABCD")}, {5, col(600, I(8), "UREL", "    ")},
            {6, col(0, I(0), "PMSL", "    ")}};
  s.cols_not_in_use = {5};
  s.parts = {Part{"GRID", 2, 5, {"GRID"}, {0}, {0}, {0}},
             Part{"SNDT", 0, 1, {"PRES", "TEMP"}, {0, -1}, {0, 10}, {0, 0}},
             Part{"PKD4", 0, 4, {"AAAA", "BBBB", "CCCC"}, {0, -1, 2}, {0, -10, 5}, {31, 2, 5}}};
  FileHeader nav{"NAVB", 1, {R(1.0f), C("LCC "), R(3.5f), R(4.0f), R(53.0f), R(45.0f), R(-9999.0f), R(25.0f)}};
  FileHeader anl{"ANLB", 1, {R(2.0f), R(1.5f), R(-0.25f)}};
  FileHeader ihd{"IHDR", 2, {I(1), I(2)}};
  FileHeader emp{"EMPT", 1, {}};
  s.fheaders = {nav, anl, ihd, emp};
  s.dmg = {7, 0, 0, 3};
  s.free_pairs = {{100, 200}, {300, 400}};
  s.records = {Record{1, 1, 1, {I(3), I(2)}, pack_none({1.0f, 2.0f, 3.0f, 4.0f, 5.0f, -9999.0f})}};
  return s;
}

// Label with empty directory, then word k holding the integer k from word 32
// to nwords (the free-space block and all areas empty).
inline std::vector<Word> numbered_words(const Order& o, int nwords, FileLayout* out = nullptr) {
  FileLayout s;
  s.big_endian = o.big;
  s.mtype = o.mtype;
  s.imiss = o.imiss;
  s.rmiss = o.rmiss;
  s.ldmg = 0;
  s.align = false;
  auto w = build_words(s);
  w.resize(static_cast<std::size_t>(nwords), I(0));
  for (int k = 32; k <= nwords; ++k) w[static_cast<std::size_t>(k - 1)] = I(k);
  if (out) *out = s;
  return w;
}

}  // namespace zvtest
