// Fuzz target: the end points of a cross section (and the point of a time
// section) as a user types them in a batch job on the sample run: the
// program started once in automatic mode on 26121200.SYN in a scratch
// program folder, then for each input a macro
//
//     XSCT <the input's numbers>
//     TEMP
//     TSCT <its first two numbers>
//     TEMP
//
// run as the job's command line (the file opened again, the section set up,
// the default command set of each section kind drawn, one display of each),
// then both sections reset.  The file stays open from the start (the job
// of the start opens it and draws a plan view).  An input is a short text of numbers: any two
// points on or off the grid, in any order, equal points, points on the
// grid's edge (a byte outside digits, signs, points, blanks and exponents
// ends the text, so the line holds numbers only).
// Seeds: tests/fuzzfound/sections/ (east-west paths, the grid's corners and
// edges, equal ends, points off the grid).
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/mapwin.h"
#include "common/runsta.h"
#include "data/qdxwriter.h"
#include "fuzz/fuzzdir.h"
#include "shell/interp.h"
#include "shell/mainloop.h"
#include "shell/startup.h"
#include "tools/qdxsample.h"

namespace {

// The program started once: the scratch folder with the shipped program
// tree and the sample run, the start-up of an automatic-mode run whose job
// is the macro FZ.
zv::MainState* program() {
  static zv::MainState* ms = [] {
    const std::string& root = zvfuzz::program_dir("sect");
#ifdef ZV_FUZZ_PROGRAM_TREE
    std::error_code ec;
    std::filesystem::copy(ZV_FUZZ_PROGRAM_TREE, root,
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing,
                          ec);
#endif
    std::filesystem::create_directories(root + "/MACROS");
    std::filesystem::create_directories(root + "/MODEL");
    zv::qdxw::FileLayout layout;
    std::vector<zv::qdxw::Field> fields;
    zv::qdxsample::make(root, layout, fields);
    if (!zv::qdxw::write(layout, fields).empty()) std::abort();
    // The sample run's hours as the preset hour list of time sections.
    zvfuzz::put(root, "USER/INITGRID.SPC",
                " 500 850 500   0   0  12   0   0\n"
                "111000 925 850 700 500 400 300 250 200 150 100\n"
                " 5   0   6  12  18  24   0   0   0   0   0   0   0   0   0   0   0   0   0   0 1\n");
    // The job of the start: the file opened and a plan view drawn.
    zvfuzz::put(root, "MACROS/FZ.CMD", "HGHT 500\n");
    ::setenv("ZV_KIT_HEADLESS", "1", 1);
    static const char* argv[] = {"zorvantix", "26121200.SYN", "FZ."};
    auto* s = new zv::MainState;  // lives for the process
    if (zv::START_UP(*s, 3, argv) >= 0) std::abort();
    zv::install_shell_services(*s);
    int st = 0;
    zv::run_automatic_mode(*s, st);
    if (st != 0) std::abort();
    return s;
  }();
  return ms;
}

// The input's numbers: its leading run of number characters, at most 80.
std::string numbers(const std::uint8_t* data, std::size_t size) {
  std::string t;
  for (std::size_t k = 0; k < size && t.size() < 80; ++k) {
    const char c = static_cast<char>(data[k]);
    const bool ok = (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == ' ' || c == 'E' || c == 'e';
    if (!ok) break;
    t += c;
  }
  return t;
}

// The first two blank-separated words of a text.
std::string first_two(const std::string& t) {
  std::string out;
  int words = 0;
  bool in = false;
  for (char c : t) {
    if (c == ' ') {
      if (in && ++words == 2) break;
      in = false;
    } else {
      in = true;
    }
    out += c;
  }
  return out;
}

// One job on the open file: the macro FZ with the lines given, run as the
// job's command line is.
void job(zv::MainState& ms, const std::string& lines) {
  zvfuzz::put(zvfuzz::program_dir("sect"), "MACROS/FZ.CMD", lines);
  zv::clear_failures();
  zv::DSPSET.IFRAME = -1;
  ms.cmdbuf = zv::pad("FZ.", zv::LEN_CMDLINE);
  zv::KELDMARA32(ms.stack, ms.nx, ms.ny, ms.cmdbuf, ms.status);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zv::MainState& ms = *program();
  const std::string t = numbers(data, size);
  // Each section kind a job of its own (a refused set-up ends its job), each
  // followed by a job that resets it: the next input starts from the plan
  // view.
  job(ms, "XSCT " + t + "\nTEMP\n");
  job(ms, "XSCT 9999\n");
  job(ms, "TSCT " + first_two(t) + "\nTEMP\n");
  job(ms, "TSCT 9999\n");
  return 0;
}
