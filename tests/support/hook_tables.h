#pragma once
// The hook tables of common/ as one value: a test that starts the program
// in the process (START_UP, MAIN__) installs the shell's services in them,
// and they stay installed after SHUTDOWN.  Left behind, they change what a
// later test gets: the file open's map-window hook, for one, fits the grid
// to the window and thins a new run to every second point.
//
//   HookTablesGuard hooks;                  // saved; given back at scope end
//   HookTablesGuard::reset_all();           // the defaults a new process has
#include <vector>

#include "common/hooks_data.h"
#include "common/hooks_diag.h"
#include "common/hooks_exec.h"
#include "common/hooks_files.h"
#include "common/hooks_map.h"
#include "common/hooks_plot.h"
#include "common/hooks_product.h"
#include "common/progress.h"
#include "support/exec_recorder.h"

namespace zvtest {

class HookTablesGuard {
 public:
  HookTablesGuard()
      : data_(zv::g_data_hooks),
        diag_(zv::g_diag_hooks),
        exec_(zv::g_exec_hooks),
        files_(zv::g_file_hooks),
        map_(zv::g_map_hooks),
        plot_(zv::g_plot_hooks),
        display_(zv::g_display_hooks),
        page_(zv::g_page_hooks),
        progress_(zv::g_progress_hooks),
        display_log_(zv::g_exec_display_log) {}
  ~HookTablesGuard() {
    zv::g_data_hooks = data_;
    zv::g_diag_hooks = diag_;
    zv::g_exec_hooks = exec_;
    zv::g_file_hooks = files_;
    zv::g_map_hooks = map_;
    zv::g_plot_hooks = plot_;
    zv::g_display_hooks = display_;
    zv::g_page_hooks = page_;
    zv::g_progress_hooks = progress_;
    zv::g_exec_display_log = display_log_;
  }
  HookTablesGuard(const HookTablesGuard&) = delete;
  HookTablesGuard& operator=(const HookTablesGuard&) = delete;

  // Each table's own reset, in place: some defaults refer to the table
  // they sit in.
  static void reset_all() {
    zv::g_data_hooks.reset();
    zv::g_diag_hooks.reset();
    zv::g_exec_hooks.reset();
    zv::g_file_hooks.reset();
    zv::g_map_hooks.reset();
    zv::g_plot_hooks = zv::PlotHooks{};
    zv::g_display_hooks.reset();
    zv::g_page_hooks.reset();
    zv::g_progress_hooks.reset();
    zv::g_exec_display_log.clear();
  }

 private:
  zv::DataHooks data_;
  zv::DiagHooks diag_;
  zv::ExecHooks exec_;
  zv::FileHooks files_;
  zv::MapHooks map_;
  zv::PlotHooks plot_;
  zv::DisplayHooks display_;
  zv::PageHooks page_;
  zv::ProgressHooks progress_;
  std::vector<zv::ExecDisplayRecord> display_log_;
};

}  // namespace zvtest
