#pragma once
// The analytic atmosphere of tools/qdxatmos.h written into a temporary
// program folder (removed again at the end) and opened, with the
// diagnostics installed; `extra` fields are stored beside it (the geometry
// grids "DMAP" and "FFFF" of the diagnostics that take them from the file).
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "common/datafile.h"
#include "common/paths.h"
#include "data/dircache.h"
#include "data/grdopn.h"
#include "data/qdxwriter.h"
#include "diagnostics/install.h"
#include "tools/qdxatmos.h"

namespace zvbench {

struct AtmosFolder {
  std::string dir;
  bool ok = false;
  AtmosFolder(const std::string& tag, const zv::qdxatmos::Setup& s, std::vector<zv::qdxw::Field> extra = {}) {
    dir = (std::filesystem::temp_directory_path() / ("zv-bench-" + tag)).string();
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir + "/GRIB");
    zv::set_program_folder(dir);
    if (std::FILE* f = std::fopen((dir + "/GRIB/GRID.DAT").c_str(), "w")) {
      std::fputs("211 A\n", f);
      std::fclose(f);
    }
    zv::qdxw::FileLayout layout;
    std::vector<zv::qdxw::Field> fields;
    zv::qdxatmos::make(s, dir, "26121200.ATM", layout, fields);
    for (auto& f : extra) fields.push_back(std::move(f));
    if (!zv::qdxw::write(layout, fields).empty()) return;
    zv::data_reset_run();
    zv::CFILESTRING = "OPEN 26121200.ATM";
    int nx = 0, ny = 0, st = 0;
    zv::GRDOPN(true, nx, ny, nullptr, st);
    zv::diagnostics_install_hooks();
    ok = st == 0 && nx == s.nx && ny == s.ny;
  }
  ~AtmosFolder() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  AtmosFolder(const AtmosFolder&) = delete;
  AtmosFolder& operator=(const AtmosFolder&) = delete;
};

}  // namespace zvbench
