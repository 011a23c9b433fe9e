/*
 * Copies GRIDHDR, LBLSTAT, ITHKND and the fetch name whole when a guard is made, whatever its
 * parts. The part bits are read only at destruction, so clearing them in leave_as_is cancels the
 * restore.
 */
#include "data/selection.h"

#include "common/cmdstate.h"
#include "common/lvltim.h"
#include "data/reader_state.h"

namespace zv {

SelectionGuard::SelectionGuard(unsigned parts, BackTo to)
    : parts_(parts), to_(to), hdr_(GRIDHDR), lbl_(LBLSTAT), ithknd_(ITHKND), fetch_name_(g_data_run.fetch_name) {}

SelectionGuard::~SelectionGuard() {
  // This updates the guard's copy, not GRIDHDR, so the working values still go back only under
  // their part bits.
  if (to_ == BackTo::Working) {
    hdr_.LEVEL = LVLTIM.LVLCUR;
    hdr_.FHR = IFHRCUR;
  }
  GridHdrBlock& h = GRIDHDR;
  if (parts_ & Level) h.LEVEL = hdr_.LEVEL;
  if (parts_ & Hour) h.FHR = hdr_.FHR;
  if (parts_ & LayerOption) h.LYROPT = hdr_.LYROPT;
  if (parts_ & TimeOption) h.TIMOPT = hdr_.TIMOPT;
  if (parts_ & Layer) {
    h.LAYER[0] = hdr_.LAYER[0];
    h.LAYER[1] = hdr_.LAYER[1];
  }
  if (parts_ & HourPair) {
    h.FHRS[0] = hdr_.FHRS[0];
    h.FHRS[1] = hdr_.FHRS[1];
  }
  if (parts_ & Field) {
    h.PRMNAM = hdr_.PRMNAM;
    ITHKND = ithknd_;
    g_data_run.fetch_name = fetch_name_;
  }
  if (parts_ & Labels) LBLSTAT = lbl_;
}

}  // namespace zv
