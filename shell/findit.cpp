#include "shell/findit.h"

#include <cstdio>
#include <string>

#include "common/cfgset.h"
#include "common/datafile.h"
#include "common/dspsta.h"
#include "common/gridhdr.h"
#include "common/paths.h"
#include "common/recfile.h"
#include "common/runsta.h"
#include "common/runlog.h"
#include "common/sectdef.h"
#include "common/words.h"
#include "shell/history.h"
#include "shell/interp_services.h"

namespace zv {

namespace {

bool automatic() { return LAUTOMODE; }

std::string i3(int v) {
  char b[16];
  std::snprintf(b, sizeof b, "%3d", v);
  std::string s(b);
  return s.size() > 3 ? "***" : s;
}

// Map name: the item after "BSMP" on the line being run.  A typed line and a
// macro line are alike; the history file holds only typed lines (a macro's
// lines are never recorded there), so the name is not looked up there.
std::string bsmp_name(const Item* items, int count) {
  if (count < 2) return {};
  return std::string(trim(items[1].view()));
}

void base_map(const Item* items, int count, int& status) {
  auto& sv = interp_services();
  status = 0;
  std::string name = bsmp_name(items, count);
  std::string answer;  // last answer typed to the prompt
  bool ask = name.empty();
  for (int tries = 0; tries < 100; ++tries) {  // a person answers; a script ends blank
    if (ask) {
      sv.WTQDXLN(0, " INPUT MAP BASE FILE NAME-- ");
      int st = 0;
      GETCOMMAND(answer, st);
      name = std::string(trim(std::string_view(answer).substr(0, 8)));
      if (name.empty()) return;
    }
    name = upper(name.substr(0, std::min<std::size_t>(name.size(), 8)));
    std::string file = "MAPFIL\\" + std::string(rtrim(name)) + ".MAP";
    sv.WTQDXLN(0, answer);
    sv.TWAIT(-2);
    bool plain = name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
                 name.find("..") == std::string::npos && name.find(':') == std::string::npos;
    if (plain && file_exists(resolve(file))) {
      MAPDEF.CMAPFIL = file;
      MAPDEF.CMAPNAM = name;
      sv.SETQCN(999.0f, 999.0f, 999.0f, status);
      status = 0;
      return;
    }
    sv.WTQDXLN(0, "ERROR OPEN" + file);
    if (LAUTOMODE) {
      // Nobody answers the prompt in a batch job: the map stays as it was
      // and the job says why.
      logline("BSMP: BASE MAP FILE " + file + " NOT FOUND - MAP UNCHANGED");
      note_failure_reason("BASE MAP FILE " + file + " NOT FOUND (BSMP " + name + ")");
      status = 999;
      return;
    }
    ask = true;
  }
}

}  // namespace

void CMDOPEN(GridStack& stack, int& nx, int& ny, int& status) {
  auto& sv = interp_services();
  status = 0;
  sv.GRDOPN(true, stack, nx, ny, status);
  if (status == -99 || (status >= 1 && status <= 9998)) {
    LNEWFIL = false;
    return;
  }
  const auto& h = GRIDHDR;
  logline(" LVL,BTM,TOP,IFHR,HR1,HR2,LYR?,TIM?=" + std::string(h.LEVEL.view()) +
          std::string(h.LAYER[0].view()) + std::string(h.LAYER[1].view()) + i3(h.FHR) +
          i3(h.FHRS[0]) + i3(h.FHRS[1]) + i3(h.LYROPT) + i3(h.TIMOPT));
  if (status != 9999) {
    status = 0;
    sv.WTSPECLN();
    if (!automatic()) sv.MGRDLST(status);
    DSPSTA.LPLAN = true;
  }
  LNEWFIL = false;
}

void FINDIT(Item* items, char* dlm, int count, GridStack& stack, int& nx, int& ny, int& status) {
  TraceScope trace("FINDIT");
  status = 0;
  if (items[0] == Word("OPEN") && LAUTOMODE && count >= 2 && !items[1].is_blank()) {
    // A batch job's OPEN opens the file named as the argument before the
    // command line: a name written after the word would be ignored.
    const std::string why =
        "OPEN TAKES NO FILE NAME ON A COMMAND LINE - NAME THE DATA FILE AS THE ARGUMENT BEFORE THE COMMAND LINE";
    logline(why);
    note_failure_reason(why);
    status = 999;
  } else if (items[0] == Word("OPEN")) {
    CMDOPEN(stack, nx, ny, status);
    if (status == 99) {
      for (int k = 0; k < count; ++k) {
        items[k].blank();
        dlm[k] = ' ';
      }
      if (SECTDEF.ITIMST > 1) {
        items[0] = "TIME";
        status = -1;
      } else if (SECTDEF.ICRSST > 1) {
        items[0] = "CROS";
        status = -1;
      }
    }
  } else if (items[0] == Word("DELETE")) {
    interp_services().GRDDELETE(stack, nx, ny, status);
  } else if (items[0] == Word("BSMP")) {
    base_map(items, count, status);
    if (status != 999) status = 0;
  } else {
    status = -1;
  }
}

}  // namespace zv
