#pragma once
// A command group built from words for the executor tests; "&" after a word
// sets that word's delimiter.  The items are padded with blanks to `slots`.
#include <string>
#include <vector>

#include "common/cfgset.h"
#include "common/cmdstate.h"
#include "common/conint.h"
#include "common/dspsta.h"
#include "common/gridhdr.h"
#include "common/hooks_exec.h"
#include "common/lsectmod.h"
#include "common/runsta.h"
#include "common/sectdef.h"
#include "common/text.h"
#include "executor/doit.h"
#include "executor/execstate.h"
#include "executor/flgset.h"
#include "support/exec_recorder.h"

struct Group {
  std::vector<zv::Item> items;
  std::vector<char> delims;
  explicit Group(std::vector<std::string> words, std::size_t slots = 50) {
    for (auto& w : words) {
      if (w == "&") {
        delims.back() = '&';
        continue;
      }
      items.emplace_back(w);
      delims.push_back(' ');
    }
    while (items.size() < slots) {
      items.emplace_back();
      delims.push_back(' ');
    }
  }
};

// The executor state a group starts from in the tests: plan view, no mask,
// not the first group of a loop, level " 850" at hour 0.
inline void reset_group_state() {
  zv::DSPSET.IFRAME = 5;
  zv::ENSSTA.ISTUFC = 0;
  zv::FLGST.LFIRST = false;
  zv::MSKSTAT = {};
  zv::SECTDEF = {};
  zv::DSPSTA = {};
  zv::LSECTMOD = {};
  zv::LOVRLY = {};
  zv::CONINT = {};
  zv::GRIDHDR.LEVEL = " 850";
  zv::GRIDHDR.FHR = 0;
  zv::GRIDHDR.FHRS[0] = zv::GRIDHDR.FHRS[1] = 0;
}

// Runs the group as the whole line; answers the status.
inline int run_group(Group& g, zv::GridStack& st, int nx, int ny) {
  int status = 0;
  zv::DOIT(g.items, g.delims, static_cast<int>(g.items.size()), g.items, g.delims, st, nx, ny, {},
           {}, status);
  return status;
}

// The services the executor reached, in order.
inline std::vector<std::string> logged_calls() {
  std::vector<std::string> v;
  for (auto& r : zv::g_exec_display_log) v.push_back(r.what);
  return v;
}
