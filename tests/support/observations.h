#pragma once
// The observation file of the station-weather and fronts tests: the real
// METAR collection and upper-air report of the shared samples, filed as
// taken at the time of the real front bulletin (MODEL/21062818.OBS), and
// the bulletin in the fronts folder.  Needs the shared samples and the
// program folder's station table.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "data/obsencoder.h"
#include "support/progdir.h"

namespace zvtest {

inline std::string slurp_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// False when the shared samples are absent or the files cannot be written.
inline bool write_observations(const ProgDir& pd) {
  const std::string ext = extdata_dir();
  const std::string metar = ext + "/obs/metar_20190701_1200.txt", temp = ext + "/obs/SLE_20180620_00Z_TextRaw.dat",
                    fronts = ext + "/fronts/WPC_sfc_fronts_lowres_20210628_1800.txt";
  for (const std::string& f : {metar, temp, fronts})
    if (!std::filesystem::exists(f)) return false;
  namespace obsenc = zv::obsenc;
  const obsenc::StationTable stations = obsenc::load_stations(pd.at("DATA/STNID.DAT"));
  obsenc::Encoded e;
  obsenc::add_metars(e, stations, slurp_file(metar));
  obsenc::add_temps(e, stations, slurp_file(temp));
  std::filesystem::create_directories(pd.at("MODEL/OBS"));
  pd.write_text("MODEL/OBS/21062818.DAT", obsenc::file_text(e));
  if (!obsenc::write_data_file(pd.at("MODEL/21062818.OBS"), e.obsflg(), 2021, 6, 28, 18).empty()) return false;
  std::filesystem::create_directories(pd.at("OBS/Surface/Front"));
  std::filesystem::copy_file(fronts, pd.at("OBS/Surface/Front/WPC_sfc_fronts_lowres_20210628_1800.txt"),
                             std::filesystem::copy_options::overwrite_existing);
  return true;
}

}  // namespace zvtest
