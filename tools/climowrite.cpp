// climowrite: writes a climatology fixture from analytic fields.
//
//   climowrite DIR [NAME]  DIR/CLIMO/GRIDRCTYCLIMO.DAT and the climate file
//                          DIR/CLIMO/NAME (default JAN018500-30.CLM002) with
//                          TEMP 850 and 500 (300 - 0.4 |latitude| K), HGHT
//                          500, UGRD/VGRD 500 (a westerly of 20 cos(latitude)
//                          m/s) and PRES MSL (Pa).
#include <cstdio>
#include <filesystem>
#include <string>

#include "tools/climowriter.h"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: climowrite PROGRAM-FOLDER [CLIMATE-FILE-NAME]\n");
    return 2;
  }
  const std::string dir = std::string(argv[1]) + "/CLIMO";
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  const std::string name = argc == 3 ? argv[2] : "JAN018500-30.CLM002";
  const std::string err =
      zv::climow::write(dir + "/GRIDRCTYCLIMO.DAT", dir + "/" + name, zv::climow::standard_fields());
  if (!err.empty()) {
    std::fprintf(stderr, "climowrite: %s\n", err.c_str());
    return 1;
  }
  std::printf("%s/%s\n", dir.c_str(), name.c_str());
  return 0;
}
