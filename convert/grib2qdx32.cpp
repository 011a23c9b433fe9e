// GRIB2QDX32 OCTETS.xxx: assembles the WAFS area xxx (its octants) from the
// global latitude-longitude GRIB2 files of the settings' WAFS GRIB folder
// and writes it as a processed data file (see convert/gribconv.h).  A code
// that names no area, or an area no file can serve, ends non-zero with the
// reason in GRIB2QDX32.LOG.
#include <cstdio>
#include <string>

#include "convert/main.h"

int main(int argc, char** argv) {
  using namespace zv::gribconv;
  const std::string arg = argc == 2 ? argv[1] : "";
  std::string code = arg.rfind("OCTETS.", 0) == 0 ? arg.substr(7) : "";
  while (!code.empty() && code.back() == ' ') code.pop_back();
  for (char& c : code)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  zv::FolderLock lock;
  if (const int st = start_alone("GRIB2QDX32", lock); st != 0) return st;
  Options o = folder_options("GRIB2QDX32", 1, "GRIB\\WAFS\\");
  o.area_code = code;
  o.octants = wafs_octants(code);
  if (o.octants.empty()) {
    std::FILE* log = std::fopen(o.log_path.c_str(), "wb");
    const std::string msg = "GRIB2QDX32: " + (arg.empty() ? std::string("NO AREA GIVEN") : "AREA CODE " + arg + " IS NOT A WAFS AREA") +
                            "\nusage: GRIB2QDX32 OCTETS.xxx (xxx a WAFS area code such as WFG, WI2, MI4)\n";
    if (log) {
      std::fputs(msg.c_str(), log);
      std::fclose(log);
    }
    std::fputs(msg.c_str(), stderr);
    return 2;
  }
  return convert(o);
}
