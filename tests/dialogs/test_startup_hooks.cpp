// After the program's own start-up (the installers main runs, then a batch
// job on the sample run), every slot of the hook tables holds the program's
// service, except the few listed below, each with the reason it keeps its
// default.  A slot that nobody installs leaves a word that is accepted and
// does nothing.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

#include "common/hooks_data.h"
#include "common/hooks_diag.h"
#include "common/hooks_exec.h"
#include "common/hooks_files.h"
#include "common/hooks_map.h"
#include "common/hooks_plot.h"
#include "common/hooks_product.h"
#include "dialogs/install_dialogs.h"
#include "shell/startup.h"
#include "support/fresh.h"
#include "support/hook_tables.h"
#include "support/progdir.h"
#include "support/session.h"

namespace {

// Slots that keep their default on purpose, and why.
const std::map<std::string, std::string> kDefaultOnPurpose = {
    {"data.derive", "the default is the service: it looks the routine up in derive_routines, which "
                    "each layer fills by name"},
    {"exec.setqcn", "empty by design: the executor calls the map window set-up itself"},
    {"display.rderr", "the default is the service: the read error goes to the run log (the shell's "
                      "RDERR only composes the report text)"},
    {"exec.compress", "open: the shell's COMPRESSSTRING lays the items out otherwise (a blank before "
                      "each delimiter) and would change the kept command text the labels show"},
    {"display.scrntxt", "empty by design: the display layer moves and draws the screen texts itself"},
};

struct Slot {
  std::string name;
  const std::type_info* now;
  const std::type_info* deflt;
};

template <class F>
Slot slot(const std::string& name, const F& now, const F& deflt) {
  return {name, &now.target_type(), &deflt.target_type()};
}

}  // namespace

TEST(StartupHooks, EverySlotHoldsTheProgramsService) {
  if (zvtest::ran_in_fresh_process()) return;  // the program starts from a clean process
  zvtest::HookTablesGuard::reset_all();
  zvtest::ProgDir pd;
  ASSERT_NO_FATAL_FAILURE(zvtest::sample_folder(pd));
  ASSERT_NO_FATAL_FAILURE(zvtest::fresh_kit());
  pd.write_text("MACROS/HOOKS.CMD", "EMAC\nHGHT 500\n");
  zv::install_dialogs();
  const char* argv[] = {"zorvantix", "26121200.SYN", "HOOKS."};
  EXPECT_EQ(zv::MAIN__(3, argv), 0);

  // The defaults a new process has, to compare with.
  const zv::DataHooks d0;
  const zv::DiagHooks g0;
  const zv::ExecHooks e0;
  const zv::FileHooks f0;
  const zv::MapHooks m0;
  const zv::PlotHooks p0;
  const zv::DisplayHooks s0;
  const zv::PageHooks q0;
  const zv::DataHooks& d = zv::g_data_hooks;
  const zv::DiagHooks& g = zv::g_diag_hooks;
  const zv::ExecHooks& e = zv::g_exec_hooks;
  const zv::FileHooks& f = zv::g_file_hooks;
  const zv::MapHooks& m = zv::g_map_hooks;
  const zv::PlotHooks& p = zv::g_plot_hooks;
  const zv::DisplayHooks& s = zv::g_display_hooks;
  const zv::PageHooks& q = zv::g_page_hooks;

  std::vector<Slot> slots;
#define ZV_SLOT(table, a, b, member) slots.push_back(slot(std::string(table ".") + #member, a.member, b.member));
#define D(x) ZV_SLOT("data", d, d0, x)
  D(wtqdxln) D(wtqdxmsg) D(msgbox) D(getmsg) D(twait) D(setqcn) D(subset) D(gdinfo)
  D(getitgempk) D(geometry_grid) D(derive) D(lblline) D(regrid)
#undef D
#define G(x) ZV_SLOT("diag", g, g0, x)
  ZV_DIAG_ROUTINES(G) G(calc_system_motion) G(gwfs) G(calclapse) G(calcmnwnd)
#undef G
#define E(x) ZV_SLOT("exec", e, e0, x)
  E(doqcon) E(vector) E(wrtlbl) E(ctmplbl) E(clblflg) E(line_labels) E(rewlbl) E(split_term) E(dumpmp) E(stationid)
  E(stationwx) E(plotfront) E(fildmp) E(wtqdxmsg) E(lstfil) E(mgrdlst) E(twait) E(getcommand) E(wtqdxln)
  E(wtfootln) E(grftxt) E(message_box) E(clrnum) E(clrscrn) E(prtmxn) E(compress)
  E(setqcn) E(custom_grid_aside) E(custom_grid_back) E(crssctnsetup) E(timsctnsetup) E(skewt) E(tephigram) E(hodograph) E(bufkit)
  E(plottrajectory) E(scrntxt)
#undef E
#define F(x) ZV_SLOT("files", f, f0, x)
  F(getcommand) F(blqdxln) F(clrscrn) F(wtspecln) F(listing_dialog)
#undef F
#define M(x) ZV_SLOT("map", m, m0, x)
  M(clrscrn) M(blqdxln) M(wtqdxln) M(wtqdxmsg) M(getcommand) M(msgbox) M(twait) M(clrbar)
#undef M
#define P(x) ZV_SLOT("plot", p, p0, x)
  P(page_write) P(page_rewind)
#undef P
#define S(x) ZV_SLOT("display", s, s0, x)
  S(scrntxt) S(rderr) S(page_label_start) S(page_label_line) S(page_label_read) S(prtval)
#undef S
#define Q(x) ZV_SLOT("page", q, q0, x)
  Q(savebmp) Q(autonam) Q(drwpag) Q(drwstp) Q(seepag) Q(setgraphicsparms) Q(writestatusbar)
  Q(createprodmenu) Q(clrbar) Q(stltln) Q(rebuild_one_panel) Q(setpopt) Q(lstsvg)
#undef Q
#undef ZV_SLOT

  // Every slot of the tables is in the list above: a new slot makes a table
  // larger and this test is to name it.
  const std::size_t fn = sizeof(std::function<void()>);
  std::map<std::string, std::size_t> count;
  for (const Slot& sl : slots) ++count[sl.name.substr(0, sl.name.find('.'))];
  EXPECT_EQ(sizeof(zv::DataHooks), count["data"] * fn + sizeof(d.derive_routines));
  EXPECT_EQ(sizeof(zv::DiagHooks), count["diag"] * fn);
  EXPECT_EQ(sizeof(zv::ExecHooks), count["exec"] * fn);
  EXPECT_EQ(sizeof(zv::FileHooks), count["files"] * fn);
  EXPECT_EQ(sizeof(zv::MapHooks), count["map"] * fn);
  EXPECT_EQ(sizeof(zv::PlotHooks), count["plot"] * fn);
  EXPECT_EQ(sizeof(zv::DisplayHooks), count["display"] * fn);
  EXPECT_EQ(sizeof(zv::PageHooks), count["page"] * fn);
  // The derivations of the field fetch are installed by name.
  EXPECT_FALSE(d.derive_routines.empty());

  std::set<std::string> still_default;
  for (const Slot& sl : slots)
    if (*sl.now == *sl.deflt) still_default.insert(sl.name);
  for (const std::string& n : still_default)
    EXPECT_TRUE(kDefaultOnPurpose.count(n)) << n << " is left at its default after start-up";
  for (const auto& [n, why] : kDefaultOnPurpose)
    EXPECT_TRUE(still_default.count(n)) << n << " is installed now: remove it from the list (" << why << ")";
}
