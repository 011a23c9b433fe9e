// Fuzz target: an observation file (OBS/<name>.DAT, fixed-column text) read
// as the station weather display reads it, at the surface and at pressure
// levels for every observation kind, and as the observed sounding reads it
// for a station looked up by identifier, by number and by position.
// Seeds: files written by tools/obsencode from METAR and TEMP reports, and
// hand-made records of the aircraft, satellite and profile sections.
#include <array>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>

#include "display/stationwx.h"
#include "fuzz/fuzzdir.h"
#include "sounding/column.h"
#include "sounding/observed.h"
#include "sounding/point.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& root = zvfuzz::program_dir("obs", {"OBS"});
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  zvfuzz::put(root, "OBS/T.DAT", text);
  const std::string path = root + "/OBS/T.DAT";
  long reports = 0;
  const zv::StationWxSink sink = [&reports](const std::array<float, 20>&, std::string_view) {
    ++reports;
    return true;
  };
  for (const char* level : {" SFC", " 850", " 500"})
    for (int obsflg = 0; obsflg <= 3; ++obsflg) zv::stationwx_read(path, level, obsflg, "", sink);

  struct Look {
    int mode;
    const char* id;
    const char* num;
    float lat, lon;
  };
  for (const Look& l : {Look{2, "KSLE", "", 0, 0}, Look{2, " SLE", "", 0, 0}, Look{3, "", "72694", 0, 0}, Look{1, "", "", 44.9f, 123.0f}}) {
    zv::SoundingPoint = {};
    zv::SoundingPoint.LOCMODE = l.mode;
    zv::SoundingPoint.STNID4 = zv::Chars<4>(l.id);
    zv::SoundingPoint.STNNUM = zv::Chars<6>(l.num);
    zv::SoundingPoint.PTLAT = l.lat;
    zv::SoundingPoint.PTLON = l.lon;
    for (int obsflg : {2, 3}) {
      std::istringstream in{std::string(text)};
      zv::SoundingColumn col;
      zv::read_observed(in, obsflg, col);
    }
  }
  return 0;
}
