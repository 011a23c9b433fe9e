// Row 11 of the dispatch: the section rotation words, the map-geometry words,
// "DIST" without operands, the storage words, "VECR" and "WAIT".
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/cstmap.h"
#include "common/dspsta.h"
#include "common/gdsblk.h"
#include "common/hooks_data.h"
#include "common/hooks_exec.h"
#include "common/runlog.h"
#include "common/runsta.h"
#include "common/sectdef.h"
#include "data/stogrid.h"
#include "kernels/fetch.h"
#include "kernels/gridops.h"
#include "kernels/kinematics.h"
#include "kernels/stackwrap.h"
#include "executor/geometry_reason.h"
#include "executor/recognisers.h"
#include "thermo/qdxfunctions.h"
#include "common/words.h"

namespace zv {

namespace {

std::int16_t s16(int v) { return static_cast<std::int16_t>(v); }

float* P(ExecCtx& c, int k) { return stack_plane(c.stack, k, c.nx, c.ny); }

// Too few grids for a rotation word or "VECR": a run-log line, an error box,
// and the word fails.
Rc too_few(ExecCtx& c, const std::string& log, const std::string& box) {
  logline(log);
  g_exec_hooks.message_box(box, "Error");
  c.activity = 205;
  return Rc::Fail;
}

constexpr auto taken = word_taken;
constexpr auto failed = word_failed;

// The reference lines of the rotation words run along the grid's axes, so
// the wind must be in the grid's frame too.  A file whose winds are east and
// north components on a grid whose axes turn from north (Lambert conformal,
// polar stereographic) has them turned to the grid's axes first, by the
// angle from the grid's north to true north at each point (the angle the
// direction words add to a grid-relative direction).
void wind_to_grid_axes(ExecCtx& c, float* u, float* v) {
  const auto& k = GDSBLK.IGDS;
  const bool turning_grid = k[0] == 3 || k[0] == 5;
  const bool grid_relative = (k[5] & 8) != 0;
  if (!turning_grid || grid_relative || CSTMAP.LCSTMAP) return;
  const std::size_t n = static_cast<std::size_t>(c.nx) * static_cast<std::size_t>(c.ny);
  std::vector<float> turn(n, 0.0f);
  if (n == 0 || g_data_hooks.geometry_grid("EDIR    ", turn.data(), c.nx, c.ny, static_cast<int>(n)) != 0) return;
  constexpr double RAD = 0.017453292519943295;
  for (std::size_t i = 0; i < n; ++i) {
    if (!(u[i] < 1.0E25f) || !(v[i] < 1.0E25f) || !(std::fabs(turn[i]) <= 360.0f)) continue;
    const double a = static_cast<double>(turn[i]) * RAD, ue = u[i], ve = v[i];
    u[i] = static_cast<float>(ue * std::cos(a) - ve * std::sin(a));
    v[i] = static_cast<float>(ve * std::cos(a) + ue * std::sin(a));
  }
}

void rotate_on_section(ExecCtx& c, int first_word) {
  const float* g = DSPSTA.XSGEOM + first_word;
  wind_to_grid_axes(c, P(c, c.depth - 1), P(c, c.depth));
  ROTATE(P(c, c.depth - 1), P(c, c.depth), c.nx, c.ny, g[0], g[1], g[2], g[3]);
}

Rc rotation_words(ExecCtx& c, const Item& it) {
  const int d0 = c.depth;
  if (it == Word("XREL") || it == Word("EREL")) {
    if (d0 < 2)
      return too_few(c, "  ----------  TOO FEW ARRAY FOR XREL ----------",
                     "---  TOO FEW ARRAY FOR XREL ---");
    if (it == Word("XREL")) rotate_on_section(c, 0);
    else if (SECTDEF.ITIMST != 1) rotate_on_section(c, 5);
    return taken(c);
  }
  const bool vcr = it.sub(1, 3) == WordStart("VCR");
  const bool ocr = it.sub(1, 3) == WordStart("OCR");
  if (it == Word("TANG") || it == Word("VTNG") || vcr || ocr) {
    if (d0 < 2)
      return too_few(c, "  ------  TOO FEW ARRAY FOR TANG/VTNG  ------  ",
                     "---  TOO FEW ARRAY FOR TANG/VTNG  ---");
    rotate_on_section(c, 0);
    if (it == Word("VTNG")) {
      ACONST(P(c, d0), c.nx, c.ny, 0.0f);
    } else if (it == Word("TANG")) {
      c.depth = s16(d0 - 1);
      set_stknam(c.stack, c.depth, it.trimmed());
    } else {
      // The vertical component is the upward motion -omega in hPa/s (every
      // vertical-motion word delivers omega in Pa/s), so "VCR" and "OCR"
      // draw the same arrows.
      float* w = P(c, d0);
      if (fetch_grid(Item(vcr ? "VVEL" : "OMEG"), w, c.nx, c.ny) != 0) {
        std::fill(w, w + static_cast<std::size_t>(c.nx) * static_cast<std::size_t>(c.ny), 9.9E31f);
        return taken(c);
      }
      const char ch = it[3];
      const float f = ch >= '1' && ch <= '9' ? static_cast<float>(ch - '0') : 1.0f;
      if (DSPSTA.XSGEOM[4] == -9999.0f) DSPSTA.XSGEOM[4] = 9999.0f;
      const float k = -0.01f * VV2CMS(c.l) * (-DSPSTA.XSGEOM[4] / 1300.0f) * f;
      GMULTC(w, w, k, c.nx, c.ny, 1, c.nx, 1, c.ny);
    }
    return taken(c);
  }
  if (it == Word("NORM") || it == Word("VNRM")) {
    if (d0 < 2)
      return too_few(c, "  ------   TOO FEW ARRAY FOR NORM/VNRM  ------ ",
                     "---  TOO FEW ARRAY FOR NORM/VNRM  ---");
    rotate_on_section(c, 0);
    if (it == Word("VNRM")) {
      ACONST(P(c, d0 - 1), c.nx, c.ny, 0.0f);
    } else {
      c.depth = s16(d0 - 1);
      SGRCPY(P(c, d0), P(c, d0 - 1), c.nx, c.ny);
      set_stknam(c.stack, c.depth, it.trimmed());
    }
    return taken(c);
  }
  return Rc::NotMine;
}

bool geometry_word(const Item& it) { return word_in(it, GEOMETRY_WORDS); }

// Stored-grid number from characters 6 and 7 of the item.
bool storage_number(const Item& it, int& n) {
  const char a = it[5], b = it[6];
  auto digit = [](char ch) { return ch >= '0' && ch <= '9'; };
  if (digit(a) && digit(b)) n = (a - '0') * 10 + (b - '0');
  else if (digit(a) && b == ' ') n = a - '0';
  else if (a == ' ' && digit(b)) n = b - '0';
  else return false;
  return true;
}

Rc storage_words(ExecCtx& c, const Item& it) {
  const std::string_view w = it.sub(1, 5);
  const bool write = w == Word("WSTOS") || w == Word("WSTOV");
  const bool read = w == Word("RSTOS") || w == Word("RSTOV");
  if (!write && !read) return Rc::NotMine;
  const int kind = w[4] == 'V' ? 2 : 1;
  int n = 0;
  if (!storage_number(it, n)) {
    logline("DOIT: NO STORAGE NUMBER IN " + std::string(it.trimmed()));
    return failed(c);
  }
  const int d0 = c.depth;
  if (write) {
    if (d0 < kind) return failed(c);
    if (WRITESTORAGEFILE(c.stack.data.data(), c.nx, c.ny, d0, kind, n) != 0) return failed(c);
    c.depth = s16(d0 - kind);
    return taken(c);
  }
  if (!stack_fits(c.stack, d0 + kind, c.nx, c.ny)) return failed(c);
  if (READSTORAGEFILE(c.stack.data.data(), c.nx, c.ny, d0, kind, n) != 0) return failed(c);
  c.depth = s16(d0 + kind);
  return taken(c);
}

}  // namespace

Rc rec_geometry_words(ExecCtx& c) {
  const Item& it = c.item(c.i);
  if (!word_in(it, ROTATION_WORDS) && !word_in(it, GEOMETRY_WORDS) && !word_in(it, STORAGE_WORDS) &&
      !word_in(it, GEOMETRY_ROW_WORDS))
    return Rc::NotMine;
  if (DSPSTA.LTIME || DSPSTA.XSGEOM[4] >= 1.0E-25f) {
    if (Rc r = rotation_words(c, it); r != Rc::NotMine) return r;
  }
  const int d0 = c.depth;
  if (geometry_word(it)) {
    if (!stack_fits(c.stack, d0 + 1, c.nx, c.ny)) return failed(c);
    // The masks have values without a stored grid (every point counts for
    // "MSG0", none for "MSG1"); the other geometry grids do not, and a plane
    // the map geometry did not write is never pushed.
    using Geometry = TableWord<GEOMETRY_WORDS>;
    const bool all = Geometry("MSG0").matches(it), none = Geometry("MSG1").matches(it);
    float* p = P(c, d0 + 1);
    const FailureSaid before;
    if (geometry_grid(it.sub(1, 4), p, c.nx, c.ny) != 0) {
      const std::string name(it.sub(1, 4));
      if (all || none) {
        std::fill(p, p + static_cast<std::size_t>(c.nx) * static_cast<std::size_t>(c.ny), all ? 1.0f : 0.0f);
      } else {
        note_geometry_missing(name, it.trimmed(), before);
        logline("DOIT: " + AUTORUN.REASON);
        return failed(c);
      }
    }
    c.depth = s16(d0 + 1);
    set_stknam(c.stack, c.depth, it.trimmed());
    return taken(c);
  }
  if (it == Word("DIST")) {
    const Rc r = distance_grid(c, SECTDEF.XLAT1, SECTDEF.XLON1, 0);
    if (r == Rc::Next) c.activity = 205;
    return r;
  }
  if (Rc r = storage_words(c, it); r != Rc::NotMine) return r;
  if (it == Word("VECR")) {
    if (d0 < 2)
      return too_few(c, "  ----------  TOO FEW ARRAY FOR VECR ----------",
                     "---  TOO FEW ARRAY FOR VECR ---");
    return taken(c);
  }
  // "WAIT": the call ends at once, nothing displayed and nothing reset.
  if (it == Word("WAIT")) return Rc::EndCleanup;
  return Rc::NotMine;
}

}  // namespace zv
