#pragma once
// A flat grid whose fields are closed formulas, served through the
// executor's replacement fetch: each field is a function of the position
// (x, y in metres from the centre), the level code and the hour, and NaN
// means "not stored".  The geometry is DMAP = d and FFFF = f0 everywhere,
// with no constant row spacing (the y derivative uses DMAP).  The run log and
// the program folder come from the data fixture.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "common/gridhdr.h"
#include "common/gridnav.h"
#include "common/hooks_data.h"
#include "common/hooks_exec.h"
#include "data/fixture.h"
#include "support/fetch_stubs.h"

namespace zvtest {

struct FlatGrid : ::testing::Test {
  using Field = std::function<float(float x, float y, const std::string& level, int hour)>;
  QdxFixture fx;
  int nx = 21, ny = 17;
  float d = 10000.0f, f0 = 1.0E-4f;
  std::map<std::string, Field> fields;
  std::vector<std::pair<int, std::string>> screen;  // text lines shown
  std::function<void(int, std::string_view)> saved_text;

  void SetUp() override {
    saved_text = zv::g_data_hooks.wtqdxln;
    install();
  }
  void TearDown() override {
    zv::g_exec_hooks.reset();
    zv::g_test_fields = {};
    zv::g_data_hooks.wtqdxln = saved_text;
    zv::GRIDNAV = zv::GridNavBlock{};
  }
  // (Again after a file is opened, which sets the grid's navigation.)
  void install() {
    zv::g_exec_hooks.reset();
    zv::g_test_fields = {};
    zv::GRIDNAV = zv::GridNavBlock{};
    zv::GRIDHDR.NX = nx;
    zv::GRIDHDR.NY = ny;
    zv::GRIDHDR.LEVEL = " 500";
    zv::GRIDHDR.LYROPT = 0;
    zv::GRIDHDR.TIMOPT = 0;
    fields["DMAP"] = [this](float, float, const std::string&, int) { return d; };
    fields["FFFF"] = [this](float, float, const std::string&, int) { return f0; };
    zv::g_test_fields.grdget = [this](const zv::Item& name, std::span<float> g, int, int) {
      auto it = fields.find(std::string(name.trimmed()));
      if (it == fields.end() || g.size() < n()) return 1;
      const std::string level = zv::GRIDHDR.LEVEL.str();
      const int hour = zv::GRIDHDR.FHR;
      for (int j = 1; j <= ny; ++j)
        for (int i = 1; i <= nx; ++i) {
          const float v = it->second(x(i), y(j), level, hour);
          if (std::isnan(v)) return 1;
          g[at(i, j)] = v;
        }
      return 0;
    };
    zv::g_data_hooks.wtqdxln = [this](int row, std::string_view text) { screen.emplace_back(row, std::string(text)); };
  }
  std::size_t n() const { return static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny); }
  std::size_t at(int i, int j) const { return static_cast<std::size_t>((j - 1) * nx + (i - 1)); }
  float x(int i) const { return static_cast<float>(i - (nx + 1) / 2) * d; }
  float y(int j) const { return static_cast<float>(j - (ny + 1) / 2) * d; }
  // A field the same at every level and hour.
  void set(const std::string& name, std::function<float(float, float)> f) {
    fields[name] = [f](float x, float y, const std::string&, int) { return f(x, y); };
  }
  bool logged(const std::string& line) const { return fx.log().find(line) != std::string::npos; }
};

}  // namespace zvtest
