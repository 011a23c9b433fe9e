#pragma once
// The folders the settings file (USER/ZORVCFG.DAT in the program folder)
// names for the outside converters and the downloader: line 1 the WAFS GRIB
// folder, 2 the GRIB folder, 3 the MOS GRIB folder, 4 the observation
// folder, 5 the processed data folder.  Each line holds the path in double
// quotes, the program's own way ("GRIB\WAFS\"); a missing file or line
// gives the shipped default.  The answer is an absolute path found as the
// program finds its files (case ignored), "" when the text is refused.
#include <fstream>
#include <string>

#include "common/paths.h"

namespace zv::cfgdir {

enum Folder { WAFS = 1, GRIB = 2, MOS = 3, OBS = 4, PROCESSED = 5 };

inline std::string folder(Folder which) {
  static const char* const defaults[] = {"", "GRIB\\WAFS\\", "GRIB\\", "GRIB\\MOS\\", "OBS\\", "MODEL\\"};
  std::string text = defaults[which];
  std::ifstream in(zv::resolve("USER\\ZORVCFG.DAT"));
  std::string line;
  for (int n = 1; in && std::getline(in, line); ++n) {
    if (n != which) continue;
    const auto a = line.find('"');
    const auto b = a == std::string::npos ? a : line.find('"', a + 1);
    std::string t = b == std::string::npos ? line : line.substr(a + 1, b - a - 1);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\r')) t.pop_back();
    while (!t.empty() && t.front() == ' ') t.erase(0, 1);
    if (!t.empty()) text = t;
    break;
  }
  return zv::resolve(text);
}

}  // namespace zv::cfgdir
