#pragma once
// The start of an outside program of the program folder (the converters and
// the downloader, each <program>.cpp with its main built the same way): the
// folders from the settings of the program folder it runs in, one run at a
// time, and a file that may not grow (a file-size limit) a write error the
// program reports rather than a signal that kills it.
#include <csignal>
#include <cstdio>
#include <initializer_list>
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

// One run of a program at a time in a program folder, and its log (and
// the decoder's trace) never written through a link out of the folder: the
// lock is held by `lock` until the program ends.  0, else the exit status
// (STATUS_ANOTHER_RUN or STATUS_FOLDER_NOT_WRITABLE) with the reason on
// standard error and nothing touched.  A write past a file-size limit then
// fails with its error (the program removes its temporary files and says
// so) instead of killing the program by the signal.
inline int start_alone(const char* program, FolderLock& lock) {
  std::signal(SIGXFSZ, SIG_IGN);
  const std::string log = std::string(program) + ".LOG";
  std::string says;
  const int st = take_program_lock(program, {log.c_str(), "ZORVANTIX-C.TXT"}, lock, says);
  if (st != 0) std::fprintf(stderr, "%s\n", says.c_str());
  return st;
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
  if (const int st = start_alone(program, lock); st != 0) return st;
  Options o = folder_options(program, line, def);
  o.mos = mos;
  return convert(o);
}

}  // namespace zv::gribconv
