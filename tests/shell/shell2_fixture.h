#pragma once
// Common set-up of the interpreter tests: a temporary program folder, the
// services reset, and a DOIT that records the groups it is given.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/cfgset.h"
#include "common/cmdstate.h"
#include "common/datafile.h"
#include "common/gridhdr.h"
#include "common/hooks_plot.h"
#include "common/runlog.h"
#include "common/runsta.h"
#include "shell/history.h"
#include "shell/interp.h"
#include "shell/interp_services.h"
#include "shell/macro.h"
#include "support/progdir.h"
#include "support/interp_trace.h"

namespace shell2test {

inline zv::GridStack& stack() {
  static zv::GridStack s;
  return s;
}

class InterpFixture : public ::testing::Test {
 protected:
  zvtest::ProgDir dir;
  std::vector<std::string> groups;  // each DOIT call: items joined with their delimiters
  std::vector<int> doit_status_in;
  std::vector<std::string> masks;
  std::vector<zv::ShellEvent> events;
  std::size_t next_event = 0;

  void SetUp() override {
    auto& sv = zv::interp_services();
    sv.reset();
    zv::interp_trace() = {};
    zv::macro_state().close();
    zv::interp_state() = {};
    zv::LFILOPN = true;
    zv::LAUTOMODE = false;
    zv::LCLRMAC = false;
    zv::clear_failures();  // a refused set-up of an earlier test would end these macros early
    zv::MAPDEF = zv::MapDefBlock{};  // the base map as the program starts it (tests run in any order)
    zv::GRIDHDR.NX = 4;
    zv::GRIDHDR.NY = 3;
    zv::history_create();
    sv.DOIT = [this](std::span<zv::Item> it, std::span<char> dl, int n, std::span<const zv::Item>,
                     std::span<const char>, zv::GridStack&, int, int, const zv::EnsAccum&,
                     std::span<std::int32_t>, int& status) {
      std::string g;
      for (int k = 0; k < n; ++k) {
        if (it[static_cast<std::size_t>(k)].is_blank() && dl[static_cast<std::size_t>(k)] == ' ') continue;
        if (!g.empty()) g += ' ';
        g += std::string(it[static_cast<std::size_t>(k)].trimmed());
        if (dl[static_cast<std::size_t>(k)] != ' ') g += dl[static_cast<std::size_t>(k)];
      }
      groups.push_back(g);
      doit_status_in.push_back(status);
      status = 0;
    };
    sv.MASKDOIT = [this](std::string& t, std::span<std::int32_t>, int&, int&, int& st) {
      masks.emplace_back(zv::rtrim(t));
      st = 0;
    };
    sv.wait_event = [this](zv::ShellEvent& e) {
      if (next_event >= events.size()) return false;
      e = events[next_event++];
      return true;
    };
  }
  void TearDown() override {
    zv::macro_state().close();
    zv::interp_services().reset();
    zv::LFILOPN = false;
    zv::LAUTOMODE = false;
  }
  int run(const std::string& line, int status_in = 0) {
    std::string l = line;
    int nx = 4, ny = 3, st = status_in;
    zv::KELDMARA32(stack(), nx, ny, l, st);
    EXPECT_TRUE(zv::trim(l).empty());
    return st;
  }
  static zv::ShellEvent go() { return {3, 101, 1, ""}; }
  static zv::ShellEvent stop() { return {3, 101, 2, ""}; }
};

}  // namespace shell2test
