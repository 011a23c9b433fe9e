#pragma once
// The start of a GRIB converter program: the folders from the settings of
// the program folder it runs in.
#include <cstdio>
#include <string>

#include "common/folderlock.h"
#include "common/paths.h"
#include "convert/gribconv.h"

namespace zv::gribconv {

// Options of a converter: line is the settings line of its GRIB download
// folder, def that folder's default; the log is <program>.LOG.
inline Options folder_options(const char* program, int line, const char* def) {
  Options o;
  o.program = program;
  o.in_dir = resolve(settings_folder(line, def));
  o.out_dir = resolve(settings_folder(5, "MODEL\\"));
  while (o.in_dir.size() > 1 && o.in_dir.back() == '/') o.in_dir.pop_back();
  while (o.out_dir.size() > 1 && o.out_dir.back() == '/') o.out_dir.pop_back();
  o.log_path = resolve(std::string(program) + ".LOG");
  return o;
}

// One run of a converter at a time in a program folder, and its log and
// the decoder's trace never written through a link out of the folder: the
// lock is held by `lock` until the program ends.  false (the reason on
// standard error, nothing touched) when another run holds it.
inline bool start_alone(const char* program, FolderLock& lock) {
  const std::string log = std::string(program) + ".LOG";
  const std::string says = take_program_lock(program, {log.c_str(), "ZORVANTIX-C.TXT"}, lock);
  if (says.empty()) return true;
  std::fprintf(stderr, "%s\n", says.c_str());
  return false;
}

inline int run_converter(const char* program, int line, const char* def, bool mos, int argc, char** /*argv*/) {
  if (argc > 1) {
    std::fprintf(stderr,
                 "usage: %s\n"
                 "  run in the program folder: converts the GRIB2 files of the folder\n"
                 "  named by line %d of USER/ZORVCFG.DAT into the processed data folder\n"
                 "  (line 5); the log is %s.LOG in the program folder\n",
                 program, line, program);
    return 2;
  }
  FolderLock lock;
  if (!start_alone(program, lock)) return 3;
  Options o = folder_options(program, line, def);
  o.mos = mos;
  return convert(o);
}

}  // namespace zv::gribconv
