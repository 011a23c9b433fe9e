// The HODO command.
#include "sounding/hodocmd.h"

#include <array>
#include <cmath>

#include "common/datetext.h"
#include "common/ffmt.h"
#include "common/filinf.h"
#include "common/gridhdr.h"
#include "common/runlog.h"
#include "common/text.h"
#include "plot/plot.h"
#include "sounding/observed.h"
#include "sounding/planview.h"
#include "sounding/point.h"
#include "sounding/skewt.h"
#include "sounding/variant.h"
#include "thermo/soundingparms.h"

namespace zv {

namespace {

// The levels as the hodograph writes them to the run log, every value an
// integer in nine columns: pressure, height, temperature, dew point,
// direction and speed; for an observed sounding then pressure, height,
// virtual temperature and the dew point copy.
void log_levels(const SoundingColumn& col, bool observed) {
  auto i9 = [](float v) { return ffmt::I(std::lround(v), 9); };
  for (int k = 0; k < col.n; ++k) {
    const auto i = static_cast<std::size_t>(k);
    logline(i9(col.pres[i]) + i9(col.hght[i]) + i9(col.temp[i]) + i9(col.dwpt[i]) + i9(col.drct[i]) +
            i9(col.sped[i]));
  }
  if (!observed) return;
  for (int k = 0; k < col.n; ++k) {
    const auto i = static_cast<std::size_t>(k);
    logline(i9(col.pres[i]) + i9(col.hght[i]) + i9(col.vtmp[i]) + i9(col.dwp2[i]));
  }
}

}  // namespace

int hodograph(std::string_view cmdarg, std::string& message, HodoRecord* rec) {
  if (g_trace) logline("HODOGRAPH STARTING ");
  // No "LOOKING FOR UPPER AIR DATA" line here.
  constexpr ObservedLog kLog{.looking = {}, .surface_update = "HODOGRAPH: GOT SURFACE STATION UPDATE!!"};
  DisplaySounding ds;
  int status = 0;
  if (!point_display_sounding(point_variant(PointCommand::Hodo), cmdarg, kLog, ds, message, status)) {
    if (g_trace) logline("HODOGRAPH ENDING ");
    return status;
  }
  const SoundingColumn& col = ds.col;
  const PointSource source = ds.source;
  const bool observed = ds.observed();
  log_levels(col, observed);
  std::string date;
  FMTDAT(0, GRIDHDR.FHR, date);

  // The analysis of this sounding: table filled, then the indices.
  std::array<float, 102> parms;
  parms.fill(-9999.0f);
  if (col.n > 0) {
    const AnalysisColumn a = fill_sounding_table(col, observed);
    const SoundingAnalysis an = analyse_sounding(a, col);
    if (an.parms_done) {
      parms = an.parms;
    } else if (a.n > 0) {
      SoundingParms r(an.conv);
      SOUNDINGPARMS(SOUNDINGPARMS_FULL, a.p.data(), a.t.data(), a.td.data(), a.dir.data(), a.spd.data(),
                    a.z.data(), a.n, r);
      for (int pos = SoundingParms::FIRST; pos <= SoundingParms::LAST; ++pos)
        parms[static_cast<std::size_t>(pos)] = r[pos];
    }
    // The parcel values as the box shows them (9.9E31 read as missing).
    for (int pos = ConvectResults::PLPL; pos <= 40; ++pos) parms[static_cast<std::size_t>(pos)] = an.convect(pos);
    hodo_speeds_in_knots(parms);
  }

  HodoBoxSource src;
  src.observed = observed;
  src.model = GRIDHDR.IMODEL.str();
  src.file = std::string(trim(FILINF.CURFIL.view()));
  src.date = date;
  // A point no station stands at is named as the skew-T names it: "N/A"
  // for its identifier and number.
  const bool no_station = SoundingPoint.LKPID.view() == "N/A ";
  src.stnid = no_station ? SoundingPoint.LKPID.str() : SoundingPoint.STNID4.str();
  src.stnnum = no_station ? SoundingPoint.LKPNUM.str() : SoundingPoint.STNNUM.str();
  src.stnnam = SoundingPoint.STNNAM.str();
  src.lat = SoundingPoint.PTLAT;
  src.lon = SoundingPoint.PTLON;
  src.ixpt = SoundingPoint.IXPT;
  src.iypt = SoundingPoint.IYPT;
  const std::size_t n = static_cast<std::size_t>(col.n);
  std::vector<HodoBoxLine> box =
      hodo_display(std::span<const float>(col.hght.data(), n), std::span<const float>(col.drct.data(), n),
                   std::span<const float>(col.sped.data(), n), col.n, parms, src);
  if (!box.empty()) message = box.back().text;
  if (rec) {
    rec->source = source;
    rec->col = col;
    rec->box = std::move(box);
  }
  if (g_trace) logline("HODOGRAPH ENDING ");
  return POINT_DRAWN;
}

int HODOGRAPH(std::span<float> /*grid*/, int /*nx*/, int /*ny*/, std::string_view cmdarg) {
  std::string message;
  return hodograph(cmdarg, message);
}

}  // namespace zv
