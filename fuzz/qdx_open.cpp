// Fuzz target: a processed data file (QDX of any version) opened as the
// program opens it, then fields of every listed level and hour fetched.  An
// input is up to three files separated by the 8 bytes "\xffZVFILE\xff": the
// data file, the field inventory of its run (versions 3 and 4, placed where
// the header's run time says) and the grid-record file the inventory's
// first header record names.  Seeds: files written by tools/qdxwrite and
// tools/qdxwrite12 (joined with the separator).
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/datafile.h"
#include "common/endian.h"
#include "common/filinf.h"
#include "common/gdsblk.h"
#include "common/gridhdr.h"
#include "common/gridnav.h"
#include "common/invcnt.h"
#include "common/lvltim.h"
#include "common/paths.h"
#include "data/dircache.h"
#include "data/getit.h"
#include "data/grdopn.h"
#include "fuzz/fuzzdir.h"

namespace {

bool plain(std::string_view n) {
  return !n.empty() && n.find('/') == std::string_view::npos && n.find("..") == std::string_view::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace fs = std::filesystem;
  const std::string& root = zvfuzz::program_dir("qdx", {"MODEL"});
  static const bool tables = [&] {
    // Grid numbers and map kinds of versions 1 to 3.
    zvfuzz::copy_shipped(root, "GRIB/GRID.DAT");
    zvfuzz::copy_shipped(root, "DATA/MAPTYPE.DAT");
    return true;
  }();
  (void)tables;
  zv::data_reset_run();  // closes the directory cache of the last input
  std::error_code ec;
  fs::remove_all(root + "/MODEL", ec);
  fs::create_directories(root + "/MODEL", ec);
  std::remove((root + "/GRIDRCTY.DAT").c_str());
  std::remove((root + "/GRIDGDS.DAT").c_str());

  const std::vector<std::string_view> parts = zvfuzz::split(data, size, 3);
  zvfuzz::put(root, "MODEL/26121200.QDX", parts[0]);
  if (parts.size() > 1 && parts[0].size() >= 32) {
    const auto* h = reinterpret_cast<const unsigned char*>(parts[0].data());
    char folder[64];
    std::snprintf(folder, sizeof folder, "MODEL/MODEL/%04d-%02d-%02d-%02d", zv::le::get_i16(h + 24) & 0x1fff,
                  zv::le::get_i16(h + 26) & 0x7f, zv::le::get_i16(h + 28) & 0x7f, zv::le::get_i16(h + 30) & 0x7f);
    const std::string dir = folder;
    fs::create_directories(root + "/" + dir, ec);
    zvfuzz::put(root, dir + "/QDX.INV", parts[1]);
    if (parts.size() > 2 && parts[1].size() >= 125) {
      std::string name(parts[1].substr(100, 25));
      name = name.substr(0, name.find_first_of(std::string("\0 ", 2)));
      if (plain(name)) zvfuzz::put(root, dir + "/" + name, parts[2]);
    }
  }

  zv::FILINF = {};
  zv::GRIDHDR = {};
  zv::GRIDNAV = {};
  zv::INVCNT = {};
  zv::FILVER = {};
  zv::GRDFIL = {};
  zv::LVLTIM = {};
  zv::DATDIR = "MODEL\\";
  zv::CFILESTRING = "OPEN 26121200.QDX";
  if (!zv::dircache_open()) return 0;
  int nx = 0, ny = 0, st = 0;
  zv::GRDOPN(true, nx, ny, nullptr, st);
  if (st == 0 || st == -1) {
    int wx = 0, wy = 0;
    zv::getit_window(wx, wy);
    if (wx > 0 && wy > 0 && static_cast<long long>(wx) * wy <= 4'000'000) {
      std::vector<float> g(static_cast<std::size_t>(wx) * static_cast<std::size_t>(wy));
      int n = 0;
      for (const zv::Name4& lv : zv::LVLTIM.LEVELS)
        for (std::int16_t hr : zv::LVLTIM.HOURS)
          for (const char* name : {"HGHT", "TEMP", "ALAT", "UGRD", "PMSL"}) {
            if (++n > 200) break;
            int fst = 0;
            zv::GETIT1(zv::Chars<8>(name), g.data(), wx, wy, lv, hr, fst);
          }
    }
  }
  zv::data_reset_run();
  return 0;
}
