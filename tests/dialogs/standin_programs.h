#pragma once
// Stand-ins for the outside programs the File menu starts: a shell script
// written into the temporary program folder that records its working folder
// and its argument vector (one argument a line) in NAME.args.
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "kit/kit.h"
#include "support/progdir.h"

namespace zvtest {

inline void write_stand_in(const ProgDir& pd, const std::string& name) {
  pd.write_text(name,
                "#!/bin/sh\n"
                "out=\"$(dirname \"$0\")/" + name + ".args\"\n"
                "pwd -P > \"$out.tmp\"\n"
                "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$out.tmp\"; done\n"
                "mv \"$out.tmp\" \"$out\"\n");
  ::chmod(pd.at(name).c_str(), 0755);
}

struct Record {
  bool arrived = false;
  std::string cwd;
  std::vector<std::string> args;
};

// Waits (at most 10 s) for the record of a stand-in, reaping finished
// children meanwhile; the record is removed once read.
inline Record wait_record(const ProgDir& pd, const std::string& name) {
  Record r;
  const std::string path = pd.at(name + ".args");
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!std::filesystem::exists(path) && std::chrono::steady_clock::now() < until) {
    kit::os::reap_children();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::ifstream in(path);
  if (!in) return r;
  r.arrived = true;
  std::getline(in, r.cwd);
  for (std::string line; std::getline(in, line);) r.args.push_back(line);
  in.close();
  std::filesystem::remove(path);
  // let the child end and be reaped so its exit reaches the log
  for (int i = 0; i < 500 && kit::os::running_children() > 0; ++i) {
    kit::os::reap_children();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return r;
}

inline std::string real_folder(const ProgDir& pd) { return std::filesystem::canonical(pd.path()).string(); }

}  // namespace zvtest
