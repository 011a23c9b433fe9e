#pragma once
// A program folder for the tests that run the built program in automatic
// mode, a fresh child process per run as a batch user starts it: the
// default tree with the sample run (and the convective run), macros written
// into it and run, and what a run left: its exit status, standard error,
// pictures, grid dump and run log.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "kit/kit.h"
#include "support/child.h"
#include "support/progdir.h"
#include "support/sample.h"

namespace zvtest {

class BatchFolder {
 public:
  // The sample run MODEL/26121200.SYN and, when convective, the convective
  // run MODEL/26121200.CNV; data names the file a macro runs on unless a
  // run names another.
  explicit BatchFolder(bool convective = true, std::string data_file = "26121200.SYN")
      : data(std::move(data_file)) {
    EXPECT_EQ(write_sample_folder(pd, convective), "");
  }

  ProgDir pd;
  std::string data;
  // Standard error of the last run.
  std::string err;
  // When set, GRIDS.OUT is emptied before each run, so that dump() reads
  // what that run wrote.
  bool dump_per_run = false;

  // Runs the built program without windows with args (data files, then a
  // command line): the exit status, standard error in err.
  int run_args(const std::vector<std::string>& args, int limit_s = 180) {
    if (dump_per_run) pd.write_text("GRIDS.OUT", "");
    std::string why;
    const int st = run_program_headless(pd.path(), args, limit_s, why, err_file_.path());
    err = read_file(err_file_.path());
    EXPECT_GE(st, 0) << why;
    return st;
  }
  // Writes MACROS/<name>.CMD as text and runs it on the data file (this
  // run's, else the folder's).
  int run_text(const std::string& name, const std::string& text, const std::string& run_data = {}) {
    pd.write_text("MACROS/" + name + ".CMD", text);
    return run_args({run_data.empty() ? data : run_data, name + "."});
  }
  // The same for a macro of the lines body ("EMAC" written before them).
  int run(const std::string& name, const std::string& body, const std::string& run_data = {}) {
    return run_text(name, "EMAC\n" + body, run_data);
  }

  // PRTFIL/<name>.PNG (a failure when it cannot be read).
  kit::Image picture(const std::string& name) const {
    kit::Image im;
    EXPECT_EQ(kit::read_image(pd.at("PRTFIL/" + name + ".PNG"), im), 0) << name;
    return im;
  }
  std::string dump() const { return pd.read_text("GRIDS.OUT"); }
  std::string log() const { return pd.read_text("ZORVANTIX.LOG"); }

 private:
  static std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  Beside err_file_{pd, ".err"};
};

// One run of the built program without windows in a folder: its exit
// status, the program's lines on standard error and the run log after it.
struct JobRun {
  int status = -1;
  std::vector<std::string> lines;  // the program's stderr lines
  std::string log;
};

inline JobRun run_job(const ProgDir& pd, const std::vector<std::string>& args, int limit_s = 300) {
  const Beside errfile(pd, ".stderr");
  JobRun r;
  std::string why;
  r.status = run_program_headless(pd.path(), args, limit_s, why, errfile.path());
  EXPECT_GE(r.status, 0) << why;
  std::ifstream in(errfile.path(), std::ios::binary);
  std::ostringstream err;
  err << in.rdbuf();
  r.lines = program_lines(err.str());
  r.log = pd.read_text("ZORVANTIX.LOG");
  return r;
}

// Pixels that differ between two pictures below their label lines at the
// top (the lines repeat the command as typed, so two ways of writing one
// picture differ there); -1 when the sizes differ.
inline long pixels_differing_below_labels(const kit::Image& a, const kit::Image& b) {
  if (a.width != b.width || a.height != b.height || a.width == 0) return -1;
  constexpr std::size_t kLabelRows = 70;
  long n = 0;
  for (std::size_t i = kLabelRows * static_cast<std::size_t>(a.width); i < a.px.size(); ++i) n += a.px[i] != b.px[i];
  return n;
}

}  // namespace zvtest
