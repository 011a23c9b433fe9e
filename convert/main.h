#pragma once
// The start of a GRIB converter program: the folders from the settings of
// the program folder it runs in.
#include <cstdio>
#include <string>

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
  Options o = folder_options(program, line, def);
  o.mos = mos;
  return convert(o);
}

}  // namespace zv::gribconv
