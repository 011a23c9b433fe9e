#pragma once
// The program session the end-to-end benchmarks share: a temporary program
// folder holding the shipped tree (removed at exit unless ZV_BENCH_KEEP is
// set), the program started on it headless in automatic mode, and one
// command line run as if typed.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/source_dir.h"
#include "common/paths.h"
#include "common/text.h"
#include "display/textline.h"
#include "shell/interp.h"
#include "shell/mainloop.h"
#include "shell/startup.h"

namespace zvbench {

// A started program: its state, the folder it runs in, and what went wrong
// setting it up ("" when it is ready).
struct Session {
  std::unique_ptr<zv::MainState> ms;
  std::string error;
  std::filesystem::path dir;
};

// A fresh folder named after tag with the shipped program tree in it.
inline std::filesystem::path program_folder(const std::string& tag) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("zv_bench_" + tag + "_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  static std::string made;
  made = dir.string();
  if (!std::getenv("ZV_BENCH_KEEP")) std::atexit([] {
    std::error_code ec;
    fs::remove_all(made, ec);
  });
  fs::copy(fs::path(zv_bench_source_dir()) / "program", dir, fs::copy_options::recursive);
  return dir;
}

// Starts the program on dir with the data file and set-up macro given and
// runs the macro; "" or what went wrong (failure names the step).
inline std::string start_program(std::unique_ptr<zv::MainState>& ms, const std::filesystem::path& dir,
                                 const char* file, const char* macro, const char* failure) {
  zv::set_program_folder(dir.string());
  ::setenv("ZV_KIT_HEADLESS", "1", 1);
  ms = std::make_unique<zv::MainState>();
  const char* argv[] = {"zorvantix", file, macro};
  if (zv::START_UP(*ms, 3, argv) >= 0) return "start-up ended the program";
  zv::install_shell_services(*ms);
  int st = 0;
  if (!zv::run_automatic_mode(*ms, st) || st != 0) return failure;
  return "";
}

// One command line, as typed into the command bar; its status.
inline int run(zv::MainState& ms, const std::string& line) {
  ms.cmdbuf = zv::pad(" " + line, zv::LEN_CMDLINE);
  zv::text_rows_new_command();
  zv::KELDMARA32(ms.stack, ms.nx, ms.ny, ms.cmdbuf, ms.status);
  return ms.status;
}

}  // namespace zvbench
