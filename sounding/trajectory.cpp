// The horizontal trajectory.
#include "sounding/trajectory.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "common/frame.h"
#include "common/cmdstate.h"
#include "common/coltab.h"
#include "common/cstmap.h"
#include "common/devsta.h"
#include "common/ffmt.h"
#include "common/gridhdr.h"
#include "common/gridnavvalue.h"
#include "common/lvltim.h"
#include "common/mapctr.h"
#include "common/mapwin.h"
#include "common/projection.h"
#include "common/runlog.h"
#include "common/runsta.h"
#include "common/scrprm.h"
#include "common/sectdef.h"
#include "data/getlvl.h"
#include "data/lists.h"
#include "data/selection.h"
#include "gempak/gridgeom.h"
#include "kit/kit.h"
#include "kit/menuids.h"
#include "plot/map/ctrans.h"
#include "plot/map/mapnav.h"
#include "plot/penguard.h"
#include "plot/plot.h"
#include "plot/plotdev.h"
#include "sounding/planview.h"
#include "sounding/point.h"
#include "sounding/pointwindow.h"
#include "sounding/variant.h"
#include "thermo/soundingroutines.h"

namespace zv {

namespace {

constexpr float kRad = kRadPerDegF;
constexpr double kMetresPerDegree = 111111.0;
constexpr float kNoValue = -9999.0f;  // what GR_INTP answers without a value

// The parcel's position in plot units of the drawn map.
void plot_point(TrajPoint p, float& x, float& y) {
  float lon = p.lon;
  mapnav::to_map(p.lat, lon, x, y);
  x += mapnav::pole_i() - static_cast<float>(IPLTWIN.IXWST);
  y += mapnav::pole_j() - static_cast<float>(IPLTWIN.IYSTH);
  const int nc = IPLTWIN.IXEST - IPLTWIN.IXWST + 1, nr = IPLTWIN.IYNTH - IPLTWIN.IYSTH + 1;
  CTRANSO(&x, &y, 1, nc, nr, 1);
}

// The hour list of CURRTIM.DSP, up to its first record that is no number.
bool read_hours(std::vector<int>& hours) {
  std::vector<Name4> recs;
  if (!read_list_file("CURRTIM.DSP", recs, 1000)) return false;
  hours.clear();
  for (const Name4& r : recs) {
    long long h = 0;
    if (!ffmt::read_int(r.view(), h) || h < -32768 || h > 32767) break;
    hours.push_back(static_cast<int>(h));
  }
  return true;
}

std::string left(const std::string& s) { return std::string(trim(s)); }

// The header words a trajectory changes besides the window: the hour and
// hour pair of each step's fetches, the layer and the options.
constexpr unsigned HEADER_WORDS = SelectionGuard::Hour | SelectionGuard::HourPair | SelectionGuard::Layer |
                                  SelectionGuard::Options;

// The text state the command changes besides the pen: the text cell and
// its alignment, each put back as it was (the next command's keys and
// labels draw in the cell they found).
struct TextState {
  bool started = kit::started();
  int cell_w = started ? kit::text_cell_width() : 0;
  int cell_h = started ? kit::text_cell_height() : 0;
  int align = started ? kit::text_align() : 0;
  ~TextState() {
    if (!started) return;
    kit::set_text_cell_pixels(cell_w, cell_h);
    kit::set_text_align(align);
  }
};

class Flight {
 public:
  Flight(const PointVariant& v, TrajPoint start, int dir, TrajectoryRecord& rec)
      : v_(v), p_(start), dir_(dir), rec_(rec), nav_(file_nav()) {
    isentropic_ = GRIDHDR.LEVEL[0] == 'I';
  }

  // One step of the given minutes; false when the path ends here.  A mark
  // before the step stands at the parcel's position at hour `before` (when
  // it is not kNoMark), one after it at its position at hour `after`.
  bool step(float minutes, bool start_mark, int before, int after) {
    PointWindow& w = window_;
    if (w.form(v_, p_.lat, p_.lon) != 0) return false;
    float u = 0.0f, vv = 0.0f, pres = kNoValue;
    const bool ok = wind(w, u, vv, pres);
    // Between steps the window is let go; the next step narrows it again.
    // A custom map keeps its own grid whole (the window never narrows it).
    if (!CSTMAP.LCSTMAP) {
      SUBWIN = SubWinBlock{};
      DSPSET.IXWST = DSPSET.IXEST = DSPSET.IYSTH = DSPSET.IYNTH = 0;
      GRIDHDR.IXS = GRIDHDR.IXE = GRIDHDR.JYS = GRIDHDR.JYE = 0;
      FileNav n = file_nav();
      n.imax = nav_.imax;
      n.jmax = nav_.jmax;
      set_file_nav(n);
    }
    if (!ok) {
      logline("PLOTTRAJECTORY: NO WIND AT LAT/LON" + free_item(static_cast<double>(p_.lat)) +
              free_item(static_cast<double>(p_.lon)) + " FHR =" + free_item(static_cast<int>(GRIDHDR.FHR)) +
              " - TRAJECTORY ENDS");
      return false;
    }
    // Grid-relative winds turned to the earth at the parcel.
    float ue = u, ve = vv;
    wind_to_earth(p_.lon, ue, ve);

    float x0 = 0.0f, y0 = 0.0f;
    plot_point(p_, x0, y0);
    if (start_mark) {
      plot::surface().move_to(x0, y0);
      kit::marker(x0, y0, 40);
    }
    if (before != kNoMark) draw_mark(x0, y0, ue, ve, pres, before);
    const TrajPoint next = trajectory_step(p_, ue, ve, 60.0f * minutes, dir_);
    // Over a pole the longitude step has no meaning: the path ends there.
    if (!std::isfinite(next.lat) || !std::isfinite(next.lon) || std::fabs(next.lat) >= 90.0f) {
      logline("PLOTTRAJECTORY: PARCEL REACHES THE POLE - TRAJECTORY ENDS");
      return false;
    }
    float x1 = 0.0f, y1 = 0.0f;
    plot_point(next, x1, y1);
    plot::surface().move_to(x0, y0);
    plot::surface().line_to(x1, y1);
    p_ = next;
    rec_.path.push_back(p_);
    if (after != kNoMark) draw_mark(x1, y1, ue, ve, pres, after);
    return true;
  }

  static constexpr int kNoMark = -99999;

 private:
  // The wind (and on isentropic levels the pressure) at the parcel; false
  // when a fetch fails or the wind is missing there.
  bool wind(const PointWindow& w, float& u, float& v, float& pres) {
    const int nx = GRIDHDR.NX, ny = GRIDHDR.NY;
    work_.assign(static_cast<std::size_t>(std::max(nx, 1)) * std::max(ny, 1) * 40, 0.0f);
    auto at_parcel = [&](const char* name, float& out) {
      Chars<10> n(name);
      int wx = nx, wy = ny, st = 0;
      GRDGET(n, work_.data(), wx, wy, st);
      if (st != 0 || wx < 1 || wy < 1 || static_cast<std::size_t>(wx) * wy > work_.size()) return false;
      const float x = w.x(), y = w.y();
      float r = kNoValue;
      int ier = 0;
      GR_INTP(1, {&x, 1}, {&y, 1}, 1, wx, wy, std::span<const float>(work_.data(), static_cast<std::size_t>(wx) * wy),
              {&r, 1}, ier);
      out = r;
      return ier == 0 && r != kNoValue;
    };
    if (!at_parcel("UGRD", u) || !at_parcel("VGRD", v)) return false;
    if (isentropic_ && !at_parcel("PRES", pres)) pres = kNoValue;
    return true;
  }

  void draw_mark(float x, float y, float u, float v, float pres, int hour) {
    TrajectoryRecord::Mark m;
    m.at = p_;
    const int px = round_half_away(plot::user_to_pixel_x(x));
    const int py = round_half_away(plot::user_to_pixel_y(y));
    trajectory_arrowhead(px, py, u, v, DEVSTA.ISX, DEVSTA.ISY, m.x, m.y);
    int ier = 0;
    ILINE(3, m.x, m.y, ier);
    GSSPCL(3.0f, 2, ier);
    m.hour = left(ffmt::I(hour, 5));
    ITXSY(3, -3, -10, 0.0f, static_cast<float>(m.x[0]), static_cast<float>(m.y[0]), m.hour,
          static_cast<int>(m.hour.size()), ier);
    m.level = isentropic_ ? left(ffmt::I(static_cast<int>(pres), 5)) : left(GRIDHDR.LEVEL.str());
    ITXSY(3, -3, -10, 0.0f, static_cast<float>(m.x[2]), static_cast<float>(m.y[2]), m.level,
          static_cast<int>(m.level.size()), ier);
    rec_.marks.push_back(m);
  }

  const PointVariant& v_;
  TrajPoint p_;
  int dir_;
  TrajectoryRecord& rec_;
  FileNav nav_;  // the file's navigation when the flight began (its size is put back between steps)
  bool isentropic_ = false;
  PointWindow window_;
  std::vector<float> work_;
};

}  // namespace

std::vector<TrajInterval> trajectory_intervals(std::span<const int> hours, int dir, int step_minutes) {
  std::vector<TrajInterval> out;
  const std::size_t n = hours.size();
  if (step_minutes < 1) return out;
  // From each hour to the next: the path ends at the list's last hour,
  // where the file's winds end.
  for (std::size_t i = 0; i + 1 < n; ++i) {
    const long long h1 = hours[i], h2 = hours[i + 1];
    const long long m = std::llabs(60 * (h1 - h2) * dir);
    if (m < 1) continue;
    TrajInterval iv;
    iv.hour = static_cast<int>(h1);
    iv.end_hour = static_cast<int>(h2);
    iv.minutes = static_cast<int>(m);
    for (long long e = 0; e < m; e += step_minutes)
      iv.steps.push_back(static_cast<int>(std::min<long long>(step_minutes, m - e)));
    out.push_back(std::move(iv));
  }
  if (!out.empty()) out.back().last = true;
  return out;
}

TrajPoint trajectory_step(TrajPoint p, float u, float v, float dt, int dir) {
  TrajPoint q;
  q.lat = static_cast<float>(p.lat + dir * static_cast<double>(v) * dt / kMetresPerDegree);
  q.lon = static_cast<float>(p.lon - dir * static_cast<double>(u) * dt /
                                         (kMetresPerDegree * std::cos(static_cast<double>(p.lat * kRad))));
  return q;
}

void trajectory_arrowhead(int px, int py, float u, float v, int fx, int fy, int x[3], int y[3]) {
  // The direction the wind blows to, as a bearing from north.
  float d = 0.0f, spd = 0.0f;
  DDFF(-u, -v, d, spd);
  const double a = (static_cast<double>(d) - 90.0) * kRad;
  const double wing = 2.6179938;
  const double c = 12.99038 * std::cos(a), s = 12.99038 * std::sin(a);
  // The angle runs clockwise from east, as screen rows count downward; the
  // device's y counts upward, so the row offsets change sign.
  auto put = [&](int k, double dx, double dy) {
    x[k] = px + fx * round_half_away(dx);
    y[k] = py - fy * round_half_away(dy);
  };
  put(0, c + 20.0 * std::cos(a - wing), s + 20.0 * std::sin(a - wing));
  put(1, c, s);
  put(2, c + 20.0 * std::cos(a + wing), s + 20.0 * std::sin(a + wing));
}

int plot_trajectory(std::string& message, TrajectoryRecord* record) {
  if (g_trace) logline("PLOTTRAJECTORY STARTING ");
  TrajectoryRecord local;
  TrajectoryRecord& rec = record ? *record : local;
  rec = TrajectoryRecord{};
  int status = POINT_DRAWN;
  auto finish = [&](int st) {
    if (g_trace) logline("PLOTTRAJECTORY END ");
    return st;
  };
  // No path drawn: the command failed, with the reason said (the point's
  // message when it gave one).
  auto refused = [&](std::string_view why) {
    fail_command(one_line(AUTORUN.REASON.empty() ? why : std::string_view(AUTORUN.REASON)));
    return finish(status);
  };

  int plan_status = 0;
  point_plan_view(plan_status);
  SECTDEF.ICRSST = 1;
  SECTDEF.ITIMST = 1;
  DINIT();
  GINIT();
  HINIT();
  SoundingPoint.LKPID.blank();
  SoundingPoint.LKPNUM.blank();
  SoundingPoint.STNNAM.blank();
  SoundingPoint.CXPT.blank();
  SoundingPoint.CYPT.blank();

  const PointVariant& v = point_variant(PointCommand::Traj);
  const std::string line = upper(CMDARG.view());
  PointSource source = PointSource::None;
  if (!point_front_end(v, line, message, status, source)) return refused("TRAJECTORY: NO LOCATION");
  if (source == PointSource::None) return refused("TRAJECTORY: NO MAP DISPLAY TO PLOT ON");
  if (source == PointSource::Observed) {
    // An observation file holds no wind grids to follow.
    logline("PLOTTRAJECTORY: NO GRIDDED WINDS IN AN OBSERVATION FILE");
    return refused("NO GRIDDED WINDS IN AN OBSERVATION FILE");
  }

  std::vector<int> hours;
  if (!read_hours(hours)) {
    message = ljust(" ****ERROR READING PARMETERS FROM CURRTIM.DSP", POINT_MESSAGE_LEN);
    logline(" ****ERROR READING PARMETERS FROM CURRTIM.DSP");
    return refused("ERROR READING PARAMETERS FROM CURRTIM.DSP");
  }
  LVLTIM.NTIM = static_cast<int>(hours.size());
  if (hours.size() < 3) {
    point_message(message, "NOT ENOUGH TIMES TO PLOT TRAJECTORY", true);
    return refused("NOT ENOUGH TIMES TO PLOT TRAJECTORY");
  }
  for (int h : hours) logline("PLOTTRAJECTORY: FHR = " + free_item(h));
  const bool backward = line.find("BKW") != std::string::npos;
  const int dir = backward ? -1 : 1;
  if (backward) std::reverse(hours.begin(), hours.end());
  const int step_minutes = GRIDHDR.LEVEL[0] == 'I' ? 60 : 10;
  rec.hours = hours;
  rec.step_minutes = step_minutes;

  // Everything the path changes comes back when these go out of scope.
  const SelectionGuard header(HEADER_WORDS);
  const TextState text_state;
  const PenGuard pen(PenGuard::SurfaceColour);  // the path's colours are its own
  Flight flight(v, TrajPoint{SoundingPoint.PTLAT, SoundingPoint.PTLON}, dir, rec);
  rec.path.push_back(TrajPoint{SoundingPoint.PTLAT, SoundingPoint.PTLON});

  // Sixteen frame colours, taken in turn; the labels' text takes its colour
  // from the frame counter too, which the window guard puts back.
  const int frame = ((DSPSET.IFRAME % 16) + 16) % 16;
  frame_return_to(frame);
  int ier = 0;
  GSCOLR(COLTAB.ICONCLR[frame], ier);
  plot::surface().colour_rgb(COLTAB.ICONCLR[frame]);
  plot::surface().drawing_style(0);
  kit::set_text_font(103, 0.023333, 0.05);
  if (kit::started()) kit::set_item_state(kit::kBtnOverlay, kit::ItemState::Enabled, true);

  bool first = true;
  for (const TrajInterval& iv : trajectory_intervals(hours, dir, step_minutes)) {
    GRIDHDR.FHR = static_cast<std::int16_t>(iv.hour);
    const std::size_t n = iv.steps.size();
    for (std::size_t k = 0; k < n; ++k) {
      // A mark where the parcel is at each hour: the start of every
      // interval and the end of the last.
      const int before = k == 0 ? iv.hour : Flight::kNoMark;
      const int after = iv.last && k + 1 == n ? iv.end_hour : Flight::kNoMark;
      if (!flight.step(static_cast<float>(iv.steps[k]), first, before, after)) {
        rec.stopped = true;
        return finish(status);
      }
      first = false;
    }
  }
  return finish(status);
}

int PLOTTRAJECTORY(std::span<float> /*grid*/, int /*nx*/, int /*ny*/, std::string& message) {
  return plot_trajectory(message, nullptr);
}

}  // namespace zv
