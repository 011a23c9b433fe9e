// Zoom and pan macro of the map buttons (kept apart from the saved map
// windows so that each links on its own).
#include <algorithm>
#include <fstream>
#include <string>

#include "common/ffmt.h"
#include "common/mapctr.h"
#include "common/paths.h"
#include "common/text.h"
#include "plot/map/mapsave.h"

namespace zv {

namespace {
constexpr float kMinExtent = 0.5f;  // zooming in stops here
}  // namespace

std::string area_line(float lat, float lon, float ext) {
  return "AREA " + ffmt::F(lat, 6, 2) + " " + ffmt::F(lon, 7, 2) + " " + ffmt::F(ext, 6, 2);
}

void ADJMAP(std::string& cmdline, int button) {
  cmdline.assign(LEN_CMDLINE, ' ');
  float lat = MAPCTR.FLAT, lon = MAPCTR.FLON, ext = MAPCTR.BLOWUP;
  float step = 1.5f;
  if (ext >= 50) step = 25;
  else if (ext >= 40) step = 20;
  else if (ext >= 30) step = 15;
  else if (ext >= 20) step = 10;
  else if (ext >= 10) step = 5;
  else if (ext >= 5) step = 2.5f;
  switch (button) {
    case 1: ext += step; break;
    case 2: ext = std::max(ext - step, kMinExtent); break;
    case 3: lon += step; break;
    case 4: lon -= step; break;
    case 5: lat += step; break;
    case 6: lat -= step; break;
    default: break;
  }
  lat = std::clamp(lat, -90.0f, 90.0f);
  std::ofstream f(resolve("MACROS\\0000.CMD"), std::ios::binary | std::ios::trunc);
  f << "LOOP\r\n" << area_line(lat, lon, ext) << "\r\nEMAP\r\nENDL\r\n";
  cmdline.replace(0, 5, "0000.");
}

}  // namespace zv
