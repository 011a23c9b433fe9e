#pragma once
// An interactive session of the whole program in the headless window: the
// default program folder with the sample run, start-up as a user starts the
// program (no arguments), the sample run opened through the file dialog,
// and then the main loop's own dispatch of menu items, dialog answers and
// command-bar lines.  Include in test programs that link the shell.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "kit/kit.h"
#include "shell/dialog_hooks.h"
#include "shell/mainloop.h"
#include "shell/startup.h"
#include "shell/winsvc.h"
#include "support/progdir.h"
#include "support/session.h"

namespace zvtest {

struct MainSession {
  ProgDir pd;
  std::unique_ptr<zv::MainState> ms = std::make_unique<zv::MainState>();
  // before (when set) runs after the kit is started and before start-up,
  // such as the installation of the dialogs.
  void start(const std::function<void()>& before = {}) {
    sample_folder(pd);
    fresh_kit();
    if (before) before();
    const char* argv[] = {"zorvantix"};
    ASSERT_EQ(zv::START_UP(*ms, 1, argv), -1);
    zv::install_shell_services(*ms);
    open(pd.at("MODEL/26121200.SYN"));
  }
  // A data file opened through File > Open and its file dialog.
  void open(const std::string& path) {
    kit::script::push_file(path);
    dispatch(kit::kEvMenu, 40006);
  }
  // A menu item or toolbar button with the answers its dialog is to get.
  void menu(int id, const std::string& script) {
    kit::script::clear();
    if (!script.empty()) {
      ASSERT_TRUE(kit::script::load(script));
    }
    dispatch(kit::kEvMenu, id);
  }
  // A line typed on the command bar and GO.
  void command(const std::string& line) {
    kit::dialog_select(101);
    kit::put_string(1001, line);
    go();
  }
  // GO with what the command bar holds.
  void go() { dispatch(kit::kEvButton, 1); }
  // One event through the main loop's dispatch, then the start of its next
  // pass (the saved pictures shown again).
  void dispatch(int type, int value) {
    int st = 0;
    zv::dispatch_event(*ms, type, value, st);
    zv::WINSAVELOAD(2);
  }
  std::string log() const { return pd.read_text("ZORVANTIX.LOG"); }
  MainSession() = default;
  MainSession(const MainSession&) = delete;
  MainSession& operator=(const MainSession&) = delete;
  ~MainSession() {
    zv::SHUTDOWN(0);
    zv::dialog_hooks().reset();
  }
};

}  // namespace zvtest
