// The diagnostics' entries in the hook tables.  A routine not listed here
// keeps its stand-in, which logs "<ROUTINE> NOT AVAILABLE" (keywords) or
// "<ROUTINE>: <name> not available" (derivations) and answers a non-zero
// status, so no made-up grid reaches the stack.
#include "diagnostics/install.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "common/datafile.h"
#include "common/hooks_data.h"
#include "common/hooks_diag.h"
#include "common/fieldwords.h"
#include "diagnostics/agewinds.h"
#include "diagnostics/columndiag.h"
#include "diagnostics/constlevels.h"
#include "diagnostics/corfidi.h"
#include "diagnostics/ertel.h"
#include "diagnostics/frontogenesis.h"
#include "diagnostics/fronts.h"
#include "diagnostics/gridcape.h"
#include "diagnostics/gwfs.h"
#include "diagnostics/isentropic.h"
#include "diagnostics/frontsaloft.h"
#include "diagnostics/gwfs.h"
#include "diagnostics/meanwind.h"
#include "diagnostics/moisture.h"
#include "diagnostics/omega.h"
#include "diagnostics/partition.h"
#include "diagnostics/potential.h"
#include "diagnostics/pvsurface.h"
#include "diagnostics/pv.h"
#include "diagnostics/qvector.h"
#include "diagnostics/shear.h"
#include "diagnostics/slantcape.h"
#include "diagnostics/sysmotion.h"
#include "diagnostics/turbulence.h"
#include "diagnostics/vortaxes.h"

namespace zv {

void diagnostics_install_hooks() {
  DiagHooks& h = g_diag_hooks;
  h.gwfs = [](std::span<float> grid, int waves, int nx, int ny) { return GWFS(grid, waves, nx, ny); };
  h.calc_system_motion = [](std::span<float> stack, int nx, int ny, int& depth, int mode,
                            std::span<float> u, std::span<float> v, std::string_view param, const GridNav& nav) {
    return CALC_SYSTEM_MOTION(stack, nx, ny, depth, mode, u, v, param, nav);
  };
  // Wind-profile words: one or two planes from plane `depth` of the stack
  // up (the executor keeps room above the top).
  h.GETSHEAR = [](DiagCall& c) {
    Chars<10> name(c.word);
    const std::size_t np = static_cast<std::size_t>(std::max(c.nx, 0)) * static_cast<std::size_t>(std::max(c.ny, 0));
    if (c.depth < 1 || c.depth > 32766 || np == 0 || c.stack.size() / np < static_cast<std::size_t>(c.depth) + 1) {
      c.status = 1;
      return;
    }
    c.status = GETSHEAR(name, c.stack.data(), static_cast<std::int16_t>(c.depth), c.level, c.level2, c.nx, c.ny);
  };
  // Thermodynamic keywords: THETAE fills plane `depth`; TMPTHE and CALCVTEMP
  // take their planes in argument order (input, input, output / output,
  // input, input).
  h.THETAE = [](DiagCall& c) { c.status = THETAE(c.stack, c.nx, c.ny, c.depth, c.kind); };
  h.TMPTHE = [](DiagCall& c) {
    TMPTHE(c.plane[0], c.plane[1], c.nx, c.ny, c.plane[2]);
    c.status = 0;
  };
  h.CALCVTEMP = [](DiagCall& c) {
    CALCVTEMP(c.plane[0], c.plane[1], c.plane[2], c.nx, c.ny);
    c.status = 0;
  };
  // Point transforms of the time-section words: inputs first, then the
  // outputs (TPLCL: T, TD, P, then TL, PL; THTMPP: T, P, TH; TMPTHP: TH, P, T).
  h.TPLCL = [](DiagCall& c) {
    TPLCL(c.plane[0], c.plane[1], c.plane[2], c.nx, c.ny, c.plane[3], c.plane[4]);
    c.status = 0;
  };
  h.THTMPP = [](DiagCall& c) {
    THTMPP(c.plane[0], c.plane[1], c.nx, c.ny, c.plane[2]);
    c.status = 0;
  };
  h.TMPTHP = [](DiagCall& c) {
    TMPTHP(c.plane[0], c.plane[1], c.nx, c.ny, c.plane[2]);
    c.status = 0;
  };
  // Vorticity parts and axes: the wind (D-1, D) in and out, the result in
  // plane D-1.  Trough and ridge vectors: planes 1 and 2 out, the spacing
  // grids in planes 3 and 4, the heights in plane 5.
  h.CALCVTCYTROUGH = [](DiagCall& c) {
    c.status = CALCVTCYTROUGH(c.plane[0], c.plane[1], c.plane[2], c.plane[3], c.nx, c.ny,
                              static_cast<std::int16_t>(c.kind));
  };
  h.TROFRIDGEVECTOR = [](DiagCall& c) {
    TROFRIDGEVECTOR(c.plane[0], c.plane[1], c.plane[2], c.plane[3], c.nx, c.ny, c.plane[4]);
    c.status = 0;
  };
  // Front locators and frontal advection: the new top plane (and, for the
  // front speed, the one above it).
  h.FRNTZONE = [](DiagCall& c) { c.status = FRNTZONE(c.plane[0], c.nav, c.nx, c.ny); };
  h.FRNTSPEED = [](DiagCall& c) { c.status = FRNTSPEED(c.plane[0], c.nav, c.nx, c.ny); };
  h.FRNTWAVE = [](DiagCall& c) { c.status = FRNTWAVE(c.plane[0], c.nav, c.nx, c.ny); };
  h.FRNTADVCT = [](DiagCall& c) { c.status = FRNTADVCT(c.plane[0], c.nav, c.nx, c.ny, c.kind); };
  // Frontogenesis and vertical-motion forcing.  "FRTG" and "VFORCE" are
  // handed (u, v, result); the level-based frontogenesis words are handed
  // (top, the plane above it, second from the top): their wind is u second
  // from the top and v on top, and the result replaces u.  A fifth plane,
  // when handed, is the scalar beneath the wind whose frontogenesis is
  // asked for; the result then replaces it.
  h.CALCFRTG = [](DiagCall& c) {
    c.status = CALCFRTG(c.plane[0], c.plane[1], c.plane[2], c.nav, c.nx, c.ny, c.plane[4]);
  };
  h.CALCVFORCE = [](DiagCall& c) { c.status = CALCVFORCE(c.plane[0], c.plane[1], c.plane[2], c.nav, c.nx, c.ny); };
  h.CALCESCALARFRNTG = [](DiagCall& c) {
    float* out = c.plane[4] != nullptr ? c.plane[4] : c.plane[2];
    c.status = CALCESCALARFRNTG(c.plane[2], c.plane[0], out, c.nav, c.nx, c.ny, c.kind, c.plane[4]);
  };
  h.CALCROTFRNTG = [](DiagCall& c) {
    float* out = c.plane[4] != nullptr ? c.plane[4] : c.plane[2];
    c.status = CALCROTFRNTG(c.plane[2], c.plane[0], out, c.nav, c.nx, c.ny, c.kind, c.plane[4]);
  };
  // Vertical motion the file does not store.
  install_derive("GETOMEGAVVEL", [](DeriveRequest& r) {
    return GETOMEGAVVEL(r.plane, r.nav, r.nx, r.ny, r.level, r.hour, r.kind);
  });
  // Vectors into the new top plane and the one after it.
  h.QFVECTOR = [](DiagCall& c) { c.status = QFVECTOR(c.plane[0], c.nav, c.nx, c.ny, c.kind, c.depth); };
  h.CALCCORFIDI = [](DiagCall& c) { c.status = CALCCORFIDI(c.plane[0], c.nx, c.ny, c.kind); };
  // INAD and ISAL take plane `depth` (already counted) and the one above.
  auto two_winds = [](int (*routine)(float*, const GridNav&, int, int, int&)) {
    return [routine](DiagCall& c) {
      const std::size_t n = static_cast<std::size_t>(std::max(c.nx, 0)) * static_cast<std::size_t>(std::max(c.ny, 0));
      if (n == 0 || c.depth < 1 || c.stack.size() / n < static_cast<std::size_t>(c.depth) + 1) {
        c.status = 1;
        return;
      }
      c.status = routine(c.stack.data() + static_cast<std::size_t>(c.depth - 1) * n, c.nav, c.nx, c.ny, c.depth);
    };
  };
  h.CALCINAD = two_winds(CALCINAD);
  h.CALCISAL = two_winds(CALCISAL);
  h.CALCCOLDFNTSALOFT = [](DiagCall& c) { c.status = CALCCOLDFNTSALOFT(c.plane[0], c.nav, c.nx, c.ny, c.word); };
  h.calcmnwnd = [](std::span<float> planes, int& depth, int nx, int ny, std::string_view word,
                   std::string_view layer) { return CALCMNWND(planes, depth, nx, ny, word, layer); };
  // Wind partition and the potential of omega.
  h.CALCSTRMFUNC_VELPOT = [](DiagCall& c) { CALCSTRMFUNC_VELPOT(c); };
  h.CALCSTRMFUNCVECTOR = [](DiagCall& c) { CALCSTRMFUNCVECTOR(c); };
  // Turbulence indices: called with the depth raised by one and the planes
  // (D, D+1, D-1, D+1) of the depth D before; the wind is u in plane D-1,
  // which takes the result, and v in plane D.  A fifth plane, when handed,
  // is the height of the level beneath the wind, which then takes the result.
  h.CALCTURB = [](DiagCall& c) {
    float* out = c.plane[4] != nullptr ? c.plane[4] : c.plane[2];
    c.status = CALCTURB(c.plane[2], c.plane[0], out, c.nx, c.ny, c.kind, c.plane[4]);
  };
  // Potential vorticity of the current pressure layer: plane `depth` (the
  // executor raised the depth by one) takes the result.
  h.CALCPV = [](DiagCall& c) { c.status = CALCPV(c.stack, c.depth, c.nav, c.nx, c.ny, c.word); };
  // The same for the isentropic layer of the two levels handed, and Ertel
  // potential vorticity at the current level.
  h.CALCIPV = [](DiagCall& c) {
    c.status = CALCIPV(c.stack, c.nav, c.nx, c.ny, c.depth, c.level, c.level2, c.word);
  };
  h.CALCERPV = [](DiagCall& c) {
    int iret = 0;
    CALCERPV(c.stack, c.nav, c.nx, c.ny, c.depth, iret);
    c.status = iret;
  };
  // Slantwise CAPE words: the word's grid into the new top plane.
  h.CALCSLANTWISECAPE = [](DiagCall& c) {
    CALCSLANTWISECAPE(c.plane[0], c.depth, c.nav, c.nx, c.ny, c.word, c.hour, c.status);
  };
  // Column diagnostics into the new top plane; the Brunt-Vaisala frequency
  // into plane `depth` of the whole stack; lapse rates from the "LAPS" item
  // and the bounds before it.
  h.CALCLIDS = [](DiagCall& c) { c.status = CALCLIDS(c.plane[0], c.nx, c.ny, c.word); };
  h.CALCMAUL = [](DiagCall& c) { c.status = CALCMAUL(c.plane[0], c.nx, c.ny, c.word); };
  h.CALCMCSMATPROB = [](DiagCall& c) { c.status = CALCMCSMATPROB(c.plane[0], c.nx, c.ny, c.word); };
  h.CALCCSI = [](DiagCall& c) { c.status = CALCCSI(c.plane[0], c.nav, c.nx, c.ny, c.word); };
  h.CALCBVF = [](DiagCall& c) { c.status = CALCBVF(c.stack, c.nx, c.ny, c.kind, c.depth); };
  h.calclapse = [](std::span<float> plane, int, int nx, int ny, std::string_view word, std::string_view operand) {
    if (plane.size() < static_cast<std::size_t>(std::max(nx, 0)) * static_cast<std::size_t>(std::max(ny, 0))) return 1;
    return CALCLAPSE(plane.data(), nx, ny, word, operand);
  };
  // The field fetch's thermodynamic derivations.
  install_derive("MIXR", [](DeriveRequest& r) { return MIXR(r.plane, r.nx, r.ny, r.level, r.hour, r.name); });
  install_derive("THETA",
                 [](DeriveRequest& r) { return THETA(r.plane, r.nx, r.ny, r.level, r.hour, r.kind); });
  install_derive("CALCVTEMP", [](DeriveRequest& r) { return vtemp_field(r.plane, r.nx, r.ny, r.level, r.hour); });
  install_derive("CALCDENSITY",
                 [](DeriveRequest& r) { return CALCDENSITY(r.plane, r.nx, r.ny, r.level, r.hour); });
  install_derive("CONDPR",
                 [](DeriveRequest& r) { return CONDPR(r.plane, r.nx, r.ny, r.level, r.hour, r.kind); });
  install_derive("CALCWBT",
                 [](DeriveRequest& r) { return CALCWBT(r.plane, r.nx, r.ny, r.level, r.hour, r.kind); });
  install_derive("MAKEPV", [](DeriveRequest& r) {
    return MAKEPV(r.name, r.plane, r.nav, r.nx, r.ny, r.level, r.hour, r.kind, r.kind2);
  });
  install_derive("CALCWBZ",
                 [](DeriveRequest& r) { return CALCWBZ(r.plane, r.nx, r.ny, r.level, r.hour, r.kind); });
  // Stability and convective parameters by name; the mode code goes to the
  // shared selector.  A name the dispatcher does not compute answers "not
  // available" so the fetch says so.
  install_derive("GETSTAB", [](DeriveRequest& r) {
    Chars<10> name(r.name);
    int iflg = r.kind;
    const int st = GETSTAB(name, r.plane, r.nx, r.ny, r.level, r.hour, iflg);
    ITHKND = iflg;
    const bool named = stability_row(r.name) != nullptr;
    return st == 1 && !named ? 301 : st;
  });
  // Fields on isentropic, constant-height and sigma levels.
  install_derive("MAKTHT", [](DeriveRequest& r) {
    return MAKTHT(r.name, r.plane, 1, r.level.view().substr(1, 3), r.hour, r.nx, r.ny);
  });
  install_derive("GETCONSTHGHT",
                 [](DeriveRequest& r) { return GETCONSTHGHT(r.name, r.plane, r.nx, r.ny, r.level, r.hour); });
  install_derive("GETCONSTSIGMA",
                 [](DeriveRequest& r) { return GETCONSTSIGMA(r.name, r.plane, r.nx, r.ny, r.level, r.hour); });
}

}  // namespace zv
