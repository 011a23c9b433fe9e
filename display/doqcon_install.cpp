// The display layer's services behind the lower layers' hooks.
#include "display/doqcon_install.h"

#include <string>

#include "common/hooks_data.h"
#include "common/hooks_exec.h"
#include "common/hooks_fronts.h"
#include "common/hooks_map.h"
#include "common/hooks_product.h"
#include "common/lblsta.h"
#include "common/mapwin.h"
#include "data/stations.h"
#include "display/colorbar.h"
#include "display/contour_services.h"
#include "display/doqcon.h"
#include "display/fronts.h"
#include "display/labels.h"
#include "display/lblfile.h"
#include "display/pagelist.h"
#include "display/prtval.h"
#include "display/sectsetup.h"
#include "display/stationid.h"
#include "display/stationwx.h"
#include "display/status.h"
#include "display/textline.h"
#include "display/vector.h"
#include "plot/map/mapcache.h"

namespace zv {

// Fills the hook tables of the executor, front titles, data layer, map window and pages with small
// lambdas that forward to the display routines. None of them captures anything, so whatever state
// a hook needs is read when it is called, not when it is installed. The lambdas also bridge
// differences in signature: they check array sizes, supply fixed arguments, drop unused ones and
// turn the sign of a longitude.
void display_install_hooks() {
  // The contour routines' drawing table and the kit's contour canvas.
  install_contour_services();
  install_section_setups();
  ExecHooks& e = g_exec_hooks;
  e.doqcon = [](std::span<float> g, int nx, int ny, std::span<const std::int32_t> mask,
                std::string_view option, std::string_view extremum, char kind, const SectionAxis& axis) {
    // DOQCON gets a bare pointer and cannot see the array's length, so the length is tested here.
    // Negative counts become 0, and widening before the multiplication keeps the product from
    // overflowing int. A 100 by 50 grid needs 5000 values; with 4999 a default outcome is returned
    // and nothing is drawn.
    if (g.size() < static_cast<std::size_t>(std::max(nx, 0)) * static_cast<std::size_t>(std::max(ny, 0)))
      return DisplayOutcome{};
    // DOQCON takes the counts by non-const reference, so it gets local copies and the caller's
    // values cannot change.
    int x = nx, y = ny;
    return DOQCON(g.data(), x, y, mask, option, extremum, kind, axis);
  };
  e.vector = [](std::span<float> u, std::span<float> v, std::span<float>,
                std::span<const std::int32_t> mask, int nx, int ny, char kind) {
    // Both components must cover the grid; if either is short the answer is 0 and VECTOR is not
    // called. The third array is ignored.
    const std::size_t n = static_cast<std::size_t>(std::max(nx, 0)) * static_cast<std::size_t>(std::max(ny, 0));
    if (u.size() < n || v.size() < n) return 0;
    return VECTOR(u.data(), v.data(), mask, nx, ny, kind);
  };
  e.wrtlbl = [](int flag, std::span<const Item> items, std::span<const char> delims,
                std::span<const float> section, std::string_view constant_note) {
    // The section values are used only when at least four are present; a shorter span is never
    // indexed and four zeros go instead.
    if (section.size() >= 4)
      WRTLBL(flag, items, delims, 13, section[0], section[1], section[2], section[3], constant_note);
    else WRTLBL(flag, items, delims, 13, 0, 0, 0, 0, constant_note);
  };
  e.ctmplbl = [] { CTMPLBL(); };
  e.rewlbl = [] { REWLBL(); };
  e.clblflg = [] { CLBLFLG(); };
  e.line_labels = [] { write_line_labels(); };
  e.plotfront = [](std::span<float> g, int nx, int ny, std::string& answer) {
    return PLOTFRONT(g, nx, ny, answer);
  };
  // With no valid front title nothing is written. IFRAME is tested at each call, so the title
  // follows the current frame setting.
  g_front_title = [](int flag) {
    if (!fronts_valid_title().empty()) WRTFRNTLBL(flag, DSPSET.IFRAME == 0, fronts_valid_title());
  };
  e.dumpmp = [] { DUMPMP(); };
  e.wtqdxln = [](int row, std::string_view t) { WTQDXLN(row, t); };
  e.wtfootln = [](const std::vector<std::string>& lines) { WTFOOTLN(lines); };
  e.grftxt = [](int row, int col, int mode, std::string_view t) { GRFTXT(row, col, mode, t); };
  e.clrnum = [](int n) { CLRNUM(n); };
  e.stationid = [](int nx, int ny, int kind, std::string_view custom_file) {
    STATIONID(nx, ny, kind, custom_file);
  };
  e.stationwx = [](int, int) { STATIONWX(); };
  g_display_hooks.prtval = [](const float* w, int nx, int ny, float c, float size, float xoff,
                              float yoff, std::string_view dw, std::string_view mw, const SectionAxis& axis) {
    PRTVAL(w, nx, ny, c, size, xoff, yoff, dw, mw, axis);
  };

  DataHooks& d = g_data_hooks;
  d.wtqdxln = [](int row, std::string_view t) { WTQDXLN(row, t); };
  // Appending a line also raises LBLGRD, even when the line is empty.
  d.lblline = [](std::string_view line) {
    lblgrid_append(line);
    LBLSTA.LBLGRD = true;
  };

  MapHooks& m = g_map_hooks;
  m.wtqdxln = [](int row, std::string_view t) { WTQDXLN(row, t); };
  m.blqdxln = [](int row) { BLQDXLN(row); };
  m.clrbar = [] { CLRBAR(); };

  PageHooks& p = g_page_hooks;
  p.clrbar = [] { CLRBAR(); };
  p.writestatusbar = [] { WRITESTATUSBAR(); };
  p.lstsvg = [] { LSTSVG(); };
  // The map area of "ASTN" takes the longitude west positive, as every
  // map-window centre is given; the lookup answers it east positive.
  p.stltln = [](std::string_view id, float& lat, float& lon) {
    // Only a status of 0 flips the sign: a station at 100 west comes back as -100 and leaves as
    // 100. Any other status is passed on with the longitude untouched here.
    std::string key(id);
    const int status = STLTLN(key, lat, lon);
    if (status == 0) lon = -lon;
    return status;
  };
}

}  // namespace zv
