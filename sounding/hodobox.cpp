// The HODO command's text box.
#include "sounding/hodobox.h"

#include <algorithm>
#include <cmath>

#include "common/cfgset.h"
#include "common/cmdstate.h"
#include "common/ffmt.h"
#include "common/scrprm.h"
#include "common/text.h"
#include "kit/kit.h"
#include "sounding/boxvalue.h"
#include "sounding/column.h"
#include "sounding/hodograph.h"

namespace zv {

namespace {

constexpr std::size_t kBufferLen = 90;

std::string left_trim(std::string s) {
  const std::size_t k = s.find_first_not_of(' ');
  return k == std::string::npos ? std::string() : s.substr(k);
}

// The text padded or cut to n columns.
std::string cols(std::string_view s, std::size_t n) {
  std::string t(s.substr(0, std::min(s.size(), n)));
  t.resize(n, ' ');
  return t;
}

std::string f10(float v) { return box_value(v); }

// A label in columns 1 to 11 and its value in columns 12 to 21.
std::string labelled(const char* label, float v) { return cols(label, 11) + f10(v); }

// A label, the first value in ten columns, " /" and the second value
// left-justified.
std::string pair(const char* label, float a, float b) {
  return std::string(label) + f10(a) + " /" + left_trim(f10(b));
}

}  // namespace

void hodo_speeds_in_knots(std::span<float> parms) {
  for (std::size_t pos : {std::size_t{56}, std::size_t{66}, std::size_t{68}, std::size_t{90}}) {
    if (pos >= parms.size()) continue;
    float& v = parms[pos];
    if (v == -9999.0f || std::fabs(v) >= 1.0e25f || (pos == 56 && v == 99.0f)) continue;
    v *= KNOTS_PER_MS;
  }
}

std::vector<HodoBoxLine> hodo_box_lines(const HodoBoxSource& src, std::span<const float> parms) {
  auto at = [&](std::size_t pos) { return pos < parms.size() ? parms[pos] : -9999.0f; };
  std::vector<HodoBoxLine> out;
  auto add = [&](std::string s, int marker = 0) {
    if (s.size() > kBufferLen) s.resize(kBufferLen);
    out.push_back({std::string(rtrim(s)), marker});
  };
  if (src.observed) {
    // The file name before its first ".", from its eighth character.
    const std::string stem = src.file.substr(0, src.file.find('.'));
    const std::string part = stem.size() > 7 ? stem.substr(7, 6) : std::string();
    const std::string date = src.date.size() > 2 ? src.date.substr(2) : std::string();
    add(cols("OBS DATA", 11) + cols(part, 7) + date);
  } else {
    add("MODEL DATA " + cols(src.model, 5) + src.date);
  }
  const std::string dashes(58, '-');
  add(dashes);
  add("STATION ID :  " + cols(src.stnid, 5) + "/" + cols(src.stnnum, 6) + " - " +
      std::string(rtrim(src.stnnam)));
  add("LAT/LON: " + f10(src.lat) + " /" + left_trim(f10(src.lon)));
  if (src.observed)
    add("GRDX/GRDY" + std::string(5, ' ') + " /");
  else
    add("GRDX/GRDY" + ffmt::I(src.ixpt, 5) + " /" + ffmt::I(src.iypt, 5));
  add(dashes);
  add("-- PARCEL --");
  // Which temperature the parcel's areas compare.
  if (VTMP) add("VIRTUAL T");
  const struct {
    const char* label;
    std::size_t pos;
  } parcel[] = {{"CAPE:", 39},   {"CIN:", 40},    {"LIFTED:", 54}, {"KINDEX:", 53}, {"TOTAL:", 49},
                {"CRSTOT:", 50}, {"VERTOT:", 51}, {"SHWLTR:", 48}, {"SWEATX:", 52}, {"VVMAX:", 47}};
  for (const auto& p : parcel) {
    float v = at(p.pos);
    if (p.pos == 39) v = cape_as_meant(v);
    if (p.pos == 40) v = cin_as_meant(v);
    add(labelled(p.label, v));
  }
  add("-- WIND --");
  add(pair("AVG DIR/SPD: ", at(55), at(56)));
  add(pair("MEAN WIND DIR/SPD: ", HODSTRM.MEANDIR, HODSTRM.MEANSPD), kMarkMeanWind);
  add(pair("STORM MOTION 30/75 DIR/SPD: ", HODSTRM.DIR3075, HODSTRM.SPD3075), kMark3075);
  add(pair("STORM MOTION 15/85 DIR/SPD: ", HODSTRM.DIR1585, HODSTRM.SPD1585), kMark1585);
  add(pair("BUNKERS RM STORM MOTION (DIR/SPD): ", at(65), at(66)), kMarkRightMover);
  add(pair("BUNKERS LM STORM MOTION (DIR/SPD): ", at(67), at(68)), kMarkLeftMover);
  add(pair("CORFIDI VECTOR (DIR/SPD): ", at(89), at(90)), kMarkCorfidi);
  add("RM STORM REL HELICITY: " + f10(at(85)));
  add("LM STORM REL HELICITY: " + f10(at(86)));
  add("RM STORM REL HOLICITY: " + f10(at(87)));
  add("LM STORM REL HOLICITY: " + f10(at(88)));
  add("-- OTHER --");
  const struct {
    const char* label;
    std::size_t pos;
  } other[] = {{"BRN:", 69}, {"BRSHEAR:", 64}, {"EHI:", 71}, {"VGP:", 72}, {"SCP:", 73}, {"STP:", 75}};
  for (const auto& p : other) add(labelled(p.label, at(p.pos)));
  return out;
}

void draw_hodo_box(const std::vector<HodoBoxLine>& lines) {
  const int* c = CFGSET.IHODRGB[2];
  kit::set_colour_rgb(c[0], c[1], c[2]);
  kit::set_area(0, 0, 1, 1);
  kit::set_units(0, 0, 1, 1);
  const ScrPrmBlock& s = SCRPRM;
  const int aw = std::max(1, kit::area_width()), ah = std::max(1, kit::area_height());
  double h = s.TLH > 0 ? s.TLH : 13.0 / ah;
  double w = s.CWW > 0 ? s.CWW : 8.0 / aw;
  const double top = s.NRH > 0 ? s.NRH : 1.0;
  // The first line three rows down; in a window too low for the lines at
  // their size, the rows are made lower (and the letters narrower, down to
  // six pixels, the letters' own five and a pixel between them) so that
  // the last one stays above the window's bottom.
  double y = top - 3.0 * h;
  const double need = (static_cast<double>(lines.size()) + 0.5) * h;
  const double room = y - 2.0 / ah;
  if (!lines.empty() && need > room && room > 0) {
    const double k = room / need;
    h *= k;
    w = std::max(w * k, std::min(w, 6.0 / aw));
  }
  kit::set_text_font(103, w, h);
  kit::set_text_align(0);
  // The box's left edge: a pixel column of the whole window, counted from
  // the frame's right edge; the offset follows the frame's top row there.
  const int right = HodographOrigin.x + HodographFrame.IXRIGHT;
  const int frame_top = HodographOrigin.y + HodographFrame.IYTOP;
  const double x = (right + hodo_box_offset(frame_top)) / static_cast<double>(aw);
  for (const HodoBoxLine& l : lines) {
    if (!l.text.empty()) kit::text(x, y, l.text);
    if (l.marker != 0) kit::marker(x - 0.01, y, l.marker);
    y -= h;
  }
}

std::vector<HodoBoxLine> hodo_display(std::span<const float> heights, std::span<const float> dirs,
                                      std::span<const float> speeds, int n, std::span<const float> parms,
                                      const HodoBoxSource& src) {
  n = std::clamp(n, 0, static_cast<int>(std::min({heights.size(), dirs.size(), speeds.size()})));
  auto at = [&](std::size_t pos) { return pos < parms.size() ? parms[pos] : -9999.0f; };
  HODO_FRAME();
  const float scale = hodo_scale_speed(CFGSET.IHODSCL[0], CFGSET.IHODSCL[1], speeds.first(static_cast<std::size_t>(n)));
  const ScrPrmBlock& s = SCRPRM;
  if (s.TLH > 0 && s.CWW > 0) kit::set_text_font(103, s.CWW, s.TLH);
  kit::set_text_align(0);
  DRAW_HODO(heights, dirs, speeds, n, at(65), at(66), at(67), at(68), at(89), at(90), scale);
  std::vector<HodoBoxLine> lines = hodo_box_lines(src, parms);
  draw_hodo_box(lines);
  return lines;
}

}  // namespace zv
