/*
 * Joins the folder, OBS/ and the trimmed, shortened stem of a data file's name, then passes the
 * result through resolve.
 */
#include "data/obsfile.h"

#include "common/datafile.h"
#include "common/filinf.h"
#include "common/paths.h"
#include "common/text.h"

namespace zv {

std::string observation_file_stem(std::string_view data_file) {
  std::string base(trim(data_file));
  const std::size_t dot = base.find('.');
  if (dot != std::string::npos) base.resize(dot);
  if (base.size() > 25) base.resize(25);
  return base;
}

std::string observation_file_path(std::string_view data_file) {
  std::string dir(rtrim(DATDIR));
  // An empty DATDIR gets no slash, so the text starts at OBS/ and not at the root.
  if (!dir.empty() && dir.back() != '\\' && dir.back() != '/') dir += '/';
  return resolve(dir + "OBS/" + observation_file_stem(data_file) + ".DAT");
}

std::string observation_file_path() { return observation_file_path(FILINF.CURFIL.view()); }

}  // namespace zv
