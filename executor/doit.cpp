// DOIT: one command group evaluated on the grid stack and handed to a display.
#include "executor/doit.h"

#include <algorithm>
#include <string>
#include <vector>

#include "common/cmdstate.h"
#include "common/coltab.h"
#include "common/conint.h"
#include "common/datafile.h"
#include "common/gridhdr.h"
#include "common/hooks_exec.h"
#include "common/lsectmod.h"
#include "common/lvltim.h"
#include "common/mapwin.h"
#include "common/runlog.h"
#include "common/sectdef.h"
#include "common/scrprm.h"
#include "data/getlvl.h"
#include "data/mpfltn.h"
#include "executor/ensemble.h"
#include "executor/execstate.h"
#include "executor/gcmds.h"
#include "executor/section.h"
#include "kernels/fetch.h"
#include "kernels/gridops.h"
#include "kernels/stackwrap.h"
#include "executor/recognisers.h"
#include "plot/plot.h"
#include "common/textutil.h"

namespace zv {
namespace {

std::size_t npts(int nx, int ny) {
  return nx > 0 && ny > 0 ? static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny) : 0;
}

// The "scratch stack file": the planes shown by a display are kept aside and
// put back afterwards, so the stack survives whatever the display does.
class SavedPlanes {
 public:
  void save(const float* p, std::size_t n) { saved_.emplace_back(p, p + n); }
  void restore(float* p, std::size_t k) {
    if (k < saved_.size()) std::copy(saved_[k].begin(), saved_[k].end(), p);
  }

 private:
  std::vector<std::vector<float>> saved_;
};

// Planes a field fetch writes from the plane it is given (work space above).
constexpr int FETCH_PLANES = 3;

int fetch_field(const Item& name, float* plane, int nx, int ny) {
  return fetch_grid(name, plane, nx, ny);
}

// Display of one grid (steps 18.3) or one vector (18.4); nothing for more.
// Returns false when the vector's latitude plane has no room.
bool display_stack(ExecCtx& c, std::span<std::int32_t> mask) {
  const std::size_t n = npts(c.nx, c.ny);
  const std::span<const std::int32_t> cmask(mask.data(), mask.size());
  if (c.depth == 1) {
    if (IDUMP == 1) g_exec_hooks.fildmp(c.stack.data, c.nx, c.ny, c.depth);
    IDUMP = 0;
    float* top = stack_plane(c.stack, c.depth, c.nx, c.ny);
    SavedPlanes sv;
    sv.save(top, n);
    g_exec_hooks.doqcon({top, n}, c.nx, c.ny, cmask, EXECST.COPTDQ.view(), c.extremum.view(),
                        'M');
    sv.restore(top, 0);
  } else if (c.depth == 2) {
    if (!stack_fits(c.stack, c.depth + FETCH_PLANES, c.nx, c.ny)) {
      logline("DOIT: GRID STACK FULL, NO ROOM FOR THE LATITUDE GRID");
      return false;
    }
    float* u = stack_plane(c.stack, c.depth - 1, c.nx, c.ny);
    float* v = stack_plane(c.stack, c.depth, c.nx, c.ny);
    float* lat = stack_plane(c.stack, c.depth + 1, c.nx, c.ny);
    SavedPlanes sv;
    sv.save(u, n);
    sv.save(v, n);
    // The latitudes are a geometry field, stored at hour 0 only: MPFLTN
    // fetches them there whatever hour the vector is of.
    int lst = 0;
    if (g_exec_hooks.latgrid) lst = g_exec_hooks.latgrid({lat, n}, c.nx, c.ny);
    else MPFLTN(lat, "ALAT    ", lst);
    // Without latitudes every point counts as northern hemisphere.
    if (lst != 0) std::fill(lat, lat + n, 0.0f);
    HEMIFL(v, lat, c.nx, c.ny, 'P');
    c.status = g_exec_hooks.vector({u, n}, {v, n}, {lat, n}, cmask, c.nx, c.ny, 'M');
    sv.restore(u, 0);
    sv.restore(v, 1);
  }
  return true;
}

void write_labels(ExecCtx& c) {
  g_exec_hooks.wrtlbl(c.label_flag, c.line_items, c.line_delims, {});
}

// Display count and background for the station and front displays.
void count_display() {
  if (DSPSET.IFRAME == 0) {
    DSPSET.NDSPCNT = 1;
    g_exec_hooks.dumpmp();
  } else {
    DSPSET.NDSPCNT += 1;
    if (DSPSET.NDSPCNT == 1) g_exec_hooks.dumpmp();
  }
}

std::string command_set_line(std::span<const Item> items, std::span<const char> delims) {
  std::string s;
  std::size_t m = std::min<std::size_t>({items.size(), delims.size(), 49});
  for (std::size_t k = 0; k < m; ++k) {
    s += items[k].str();
    s += delims[k];
  }
  return s;
}

}  // namespace

void DOIT(std::span<Item> items, std::span<char> delims, int item_count,
          std::span<const Item> line_items, std::span<const char> line_delims,
          GridStack& stack, int nx, int ny, const EnsAccum& acc,
          std::span<std::int32_t> mask, int& status) {
  DoitOptions options;
  DOIT(items, delims, item_count, line_items, line_delims, stack, nx, ny, acc, mask, status, options);
}

void DOIT(std::span<Item> items, std::span<char> delims, int item_count,
          std::span<const Item> line_items, std::span<const char> line_delims,
          GridStack& stack, int nx, int ny, const EnsAccum& acc,
          std::span<std::int32_t> mask, int& status, DoitOptions& options) {
  options.end_set = false;
  ExecState& S = EXECST;
  if (g_trace) logline("*******DOIT start " + std::to_string(item_count));
  S.ISHRMODE = 0;
  if (S.LFIRST) {
    S.LFIRST = false;
    LBLSTAT.IITEM = 1;
    LBLSTAT.NITEM = 1;
  }
  ExecCtx c{items, delims, line_items, line_delims, stack, nx, ny, 0, 0, 0, 0, 0, 1, {}, 0, false, false, 0, 0, 1, 1};
  c.macro = status;
  status = 0;
  // Item slots that really exist.
  const int slots = static_cast<int>(std::min<std::size_t>(
      {static_cast<std::size_t>(std::max(item_count, 0)), items.size(), delims.size()}));
  const std::int16_t frame_entry = DSPSET.IFRAME;
  c.slots = slots;
  c.frame_entry = frame_entry;
  int n = 0;
  enum class End { None, NoData, Abandon, Reset, Pen, Cleanup } end = End::None;

  auto reset_group = [&] {
    GRIDHDR.LYROPT = 0;
    GRIDHDR.TIMOPT = 0;
    S.COPTDQ = "MXN";
  };

  // Sub-group display (step 16); false when the group is to be abandoned.
  auto subgroup_display = [&]() -> bool {
    if (c.depth == 0) return false;
    logline("DOIT: ISTUF = " + std::to_string(c.depth));
    if (!display_stack(c, mask)) return false;
    write_labels(c);
    S.CENDDL = ' ';
    c.label_flag = 1;
    S.COPTDQ = "MXN";
    S.ISTUFK = c.depth;
    c.depth = 0;
    if (S.ICISV != 1) DSPSET.CINTRQ = 0.0f;
    COLTAB.ILINPAT = 0;
    GRIDHDR.LYROPT = 0;
    GRIDHDR.TIMOPT = 0;
    DSPSET.IFRAME = static_cast<std::int16_t>(DSPSET.IFRAME + 1);
    return true;
  };

  auto map_end = [](Rc rc) {
    switch (rc) {
      case Rc::EndNoData: return End::NoData;
      case Rc::EndAbandon:
      case Rc::Fail: return End::Abandon;
      case Rc::EndReset: return End::Reset;
      case Rc::EndPen: return End::Pen;
      case Rc::EndCleanup: return End::Cleanup;
      default: return End::None;
    }
  };

  bool to_display = false;  // a display request asked for the hand-off now

  // Steps 4 and 5.
  if (slots >= 1) {
    c.n = slots;
    c.i = 1;
    Rc rc = rec_first_item(c);
    if (rc != Rc::NotMine) end = rc == Rc::Next ? End::Cleanup : map_end(rc);
  }
  if (end == End::None) {
    // The carried depth can never name planes the stack does not have.
    const int have = static_cast<int>(std::min<std::size_t>(
        stack.planes(static_cast<std::size_t>(std::max(nx, 0)), static_cast<std::size_t>(std::max(ny, 0))),
        32767));
    c.depth = static_cast<std::int16_t>(std::clamp(ENSSTA.ISTUFC, 0, have));
    ENSSTA.ISTUFC = 0;
    reset_group();
    for (auto& nm : stack.STKNAM) nm.blank();
    // Step 6: the last non-blank item.
    for (n = slots; n >= 1 && c.item(n).is_blank(); --n) {
    }
    if (n == 0) end = End::Cleanup;
  }
  if (end == End::None) {
    c.n = n;
    rec_rewrite_pres(c);
    n = c.n;
    // Step 7: new picture or overlay.
    if (c.item(1) == "OLAY") c.delim(n) = '&';
    if (c.delim(n) == ' ') c.delim(n) = S.CENDDL;
    if (c.delim(n) != '&' && !MSKSTAT.FLAG) DSPSET.IFRAME = 0;
    // Step 8 (a section's default command set sets up no section).
    if (!options.command_set) {
      c.i = 1;
      Rc rc = rec_mode_words(c);
      if (rc != Rc::NotMine && rc != Rc::Next) end = map_end(rc);
      n = c.n;
    }
  }

  // Evaluation loops (steps 9 to 18).
  const bool in_section = SECTDEF.ICRSST != 1 || SECTDEF.ITIMST != 1;
  SectionRun sect;
  if (end == End::None && n >= 1) sect = section_begin(c.item(1), c.item(n), c.macro);
  if (end == End::None) {
    const int nlev = sect.nlev;
    for (c.t = 1; c.t <= sect.ntim && end == End::None && !to_display; ++c.t) {
      LBLSTAT.ILOOP1 = static_cast<std::int16_t>(c.t);
      section_time(sect, c.t);
      c.req_stid = 0;
      c.req_stwx = c.req_frnt = false;
      for (c.l = 1; c.l <= nlev && end == End::None && !to_display; ++c.l) {
        LBLSTAT.ILOOP2 = static_cast<std::int16_t>(c.l);
        if (!section_level(sect, c.t, c.l)) continue;
        GRIDHDR.LYROPT = 0;
        // The stack starts empty at every section level; in plan view the
        // depth carried by "CONT" stays.
        if (in_section) c.depth = 0;
        c.i = 1;
        c.n = n;
        Rc rc = rec_text_words(c);
        if (rc != Rc::NotMine) {
          end = rc == Rc::Next ? End::Cleanup : map_end(rc);
          break;
        }
        c.level_start = GRIDHDR.LEVEL;
        S.ICLIMFLG = ICLMSEL = 0;
        // The list is expanded once; later section passes find it expanded.
        rc = rec_rewrite_levels(c, c.t == 1 && c.l == 1);
        if (rc != Rc::NotMine) {
          end = map_end(rc);
          break;
        }
        n = c.n;
        LBLSTAT.NITEM = n;
        if (c.t == 1 && c.l == 1) {
          logline("WRITE COMMAND SET");
          logline(command_set_line({items.data(), static_cast<std::size_t>(slots)},
                                   {delims.data(), static_cast<std::size_t>(slots)}));
          CMDSAV.blank();
          CMDSAV = g_exec_hooks.compress({items.data(), static_cast<std::size_t>(n)},
                                         {delims.data(), static_cast<std::size_t>(n)});
        }
        bool failed = false;
        for (int k = 1; k <= n && end == End::None && !to_display && !failed; ++k) {
          const int i = n - k + 1;
          c.i = i;
          S.ICLIMO = 0;
          if (c.item(i).sub(1, 7) == "CLIMO30" || c.item(i).sub(1, 7) == "CLIMO60") {
            // Items to the left of the marker read the data file again.
            S.ICLIMFLG = ICLMSEL = 0;
            continue;
          }
          S.CITEM = c.item(i).view();
          S.CITEM8 = c.item(i).sub(1, 8);
          CCHSUB10(S.CITEM.view(), S.ICH, S.IVAL);
          LBLSTAT.IITEM = i;
          c.status = 0;
          if (c.delim(i) == '&' && c.t == 1) {
            MSKSTAT.I1 = 0;
            MSKSTAT.I2 = 0;
            if (i != n) {
              if (!subgroup_display()) {
                end = c.depth == 0 ? End::NoData : End::Abandon;
                break;
              }
            } else if (c.l == 1 && !LSECTMOD.LSECTON) {
              DSPSET.IFRAME = static_cast<std::int16_t>(DSPSET.IFRAME + 1);
            }
          }
          if (c.skip > 0) {
            --c.skip;
            continue;
          }
          // Recognisers in dispatch order.
          if (i == 1 && (c.item(1) == "XLBL" || c.item(1) == "XLBB")) continue;
          Rc r = rec_label_words(c);
          if (r == Rc::NotMine) r = rec_replace_words(c);
          if (r == Rc::NotMine) r = rec_display_words(c);
          if (r == Rc::NotMine) {
            r = rec_constant_operands(c);
            if (r != Rc::NotMine) c.activity = 205;
          }
          if (r == Rc::NotMine) {
            int fl = FLGSET(stack, nx, ny, c.depth, items, delims, i, c.skip);
            if (fl == 1000) {
              c.activity = 205;
              if (i - c.skip < 2 && c.depth == 0) end = End::Pen;
              continue;
            }
            if (fl == 999) {
              DSPSET.IFRAME = frame_entry;
              end = End::Pen;
              continue;
            }
            if (fl == 900) {
              end = End::Abandon;
              continue;
            }
          }
          if (r == Rc::NotMine) {
            int gs = 0;
            GCMDS(stack, nx, ny, c.depth, c.item(i), gs);
            if (gs == 1000) {
              c.activity = 205;
              continue;
            }
            if (gs == 998) {
              c.activity = 205;
              c.status = 998;
              end = End::Reset;
              continue;
            }
            if (gs == 1900) r = Rc::Fail;
          }
          if (r == Rc::NotMine) r = rec_stepping_words(c);
          if (r == Rc::NotMine) r = rec_display_requests(c);
          if (r == Rc::NotMine) r = rec_diagnostics(c);
          if (r == Rc::NotMine) r = rec_geometry_words(c);
          if (r == Rc::NotMine) {
            // Default push through the field fetch.
            if (nx < 1 || ny < 1) {
              // An empty grid window: the map area lies outside the data.
              logline("DOIT: THE MAP AREA DOES NOT OVERLAP THE DATA, " + std::string(c.item(i).trimmed()) +
                      " NOT FETCHED");
              r = Rc::Fail;
            } else if (!stack_fits(stack, c.depth + FETCH_PLANES, nx, ny)) {
              logline("DOIT: GRID STACK FULL AT DEPTH " + std::to_string(c.depth) + ", " +
                      std::string(c.item(i).trimmed()) + " NOT FETCHED");
              r = Rc::Fail;
            } else {
              float* p = stack_plane(stack, c.depth + 1, nx, ny);
              int st = fetch_field(c.item(i), p, nx, ny);
              if (st != 0) {
                r = Rc::Fail;
              } else {
                c.depth = static_cast<std::int16_t>(c.depth + 1);
                c.activity = 205;
                set_stknam(stack, c.depth, c.item(i).sub(1, 4));
                r = Rc::Next;
              }
            }
          }
          if (r == Rc::Next) continue;
          if (r == Rc::Display) {
            to_display = true;
            break;
          }
          if (r == Rc::DropLevel) {
            // Nothing counts as processed: no activity, no no-data text.
            if (!in_section) end = End::Abandon;
            else failed = true;
            continue;
          }
          if (r == Rc::Fail) {
            c.activity = 205;
            if (!in_section) {
              end = End::Abandon;
            } else {
              failed = true;  // this level stays missing in the section
            }
            continue;
          }
          end = map_end(r);
        }
        // The level's result goes into the section values.
        if (sect.any() && end == End::None && !to_display) {
          section_sample(sect, c, c.l, failed);
          if (!failed && !sect.keep && c.item(1) == "XLBB") break;  // the first level only
          section_progress();
        }
      }
      // "XLBL": only the first hour is evaluated.
      if (sect.any() && c.item(1) == "XLBL") break;
    }
  }
  section_end(sect);

  // "CONT" ended every section level: nothing was sampled.
  if (end == End::None && c.cont) end = End::Abandon;

  // Ensemble sums, and the statistic on the last member (before the display).
  const bool display_request = c.req_stid != 0 || c.req_stwx || c.req_frnt;
  if (end == End::None && ENSSTA.LENSM && !display_request && c.depth > 0 && !to_display) {
    if (ensemble_step(c, acc) == EnsOutcome::Abandon) end = End::Abandon;
  }

  // Display hand-off (steps 18.1 to 18.6).
  if (end == End::None) {
    if (display_request) {
      if (c.depth > 0) c.depth = static_cast<std::int16_t>(c.depth - 1);
      count_display();
      if (c.req_stid != 0) {
        g_exec_hooks.stationid(nx, ny, c.req_stid);
      } else if (c.req_stwx) {
        g_exec_hooks.stationwx(nx, ny);
      } else {
        std::string answer(S.CANSWR.trimmed());
        c.status = g_exec_hooks.plotfront(stack.data, nx, ny, answer);
        S.CANSWR = answer;
      }
      end = End::Reset;
    } else if (sect.any()) {
      const SectionShow shown = section_display(sect, c);
      end = shown == SectionShow::Shown ? End::Reset
            : shown == SectionShow::NoData ? End::NoData
                                           : End::Abandon;
    } else if (c.depth == 0) {
      end = End::NoData;
    } else {
      if (!display_stack(c, mask)) {
        end = End::Abandon;
      } else {
        write_labels(c);
        S.CENDDL = ' ';
        c.label_flag = 1;
        S.ISTUFK = c.depth;
        end = End::Reset;
      }
    }
  }

  // Endings (steps 19 to 23), each falling into the next.
  int out_status = c.status;
  if (end == End::NoData) {
    S.CPROMPT = "NO DATA FOR CNTR/VCTR";
    if (c.activity > 0) g_exec_hooks.wtqdxmsg(S.CPROMPT.trimmed());
  }
  if (options.command_set && (end == End::NoData || end == End::Abandon)) {
    // A line of a section's default set always says why it drew nothing.
    S.CPROMPT = "NO DATA FOR CNTR/VCTR";
    if (end == End::Abandon && c.activity > 0) g_exec_hooks.wtqdxmsg(S.CPROMPT.trimmed());
    if (!sect.time) logline("CROSS SECTION ERROR - NO DATA FOR CNTR/VCTR");
  }
  if (options.command_set && end == End::Pen) options.end_set = true;
  if (end == End::NoData || end == End::Abandon) {
    S.ISTUFK = 0;
    out_status = 11;
    g_exec_hooks.ctmplbl();
    if (n >= 1 && c.delim(n) == '&') DSPSET.IFRAME = static_cast<std::int16_t>(DSPSET.IFRAME - 1);
    if (IANMODE >= 1 && ENSSTA.LENSM) DSPSET.IFRAME = static_cast<std::int16_t>(DSPSET.IFRAME + 1);
  }
  if (end == End::NoData || end == End::Abandon || end == End::Reset) {
    GRIDHDR.LYROPT = 0;
    GRIDHDR.TIMOPT = 0;
    if (S.ICISV != 1) DSPSET.CINTRQ = 0.0f;
    S.COPTDQ = "MXN";
    COLTAB.ILINPAT = 0;
    S.CENDDL = ' ';
    CONINT.VMN = -9.0E31f;
    CONINT.VMX = 9.0E31f;
  }
  if (end != End::Cleanup) {
    if (in_section) {
      GRIDHDR.LEVEL = LVLTIM.LVLCUR.view();
      GRIDHDR.FHR = IFHRCUR;
    }
    if (g_exec_hooks.pen_reset) {
      g_exec_hooks.pen_reset();
    } else {
      PLOT(0.0f, 0.0f, 3);
      SETCOLR(0);
      PLOT(static_cast<float>(SCRPRM.W), 0.0f, 2);
    }
  }
  ENSSTA.LENS5 = false;
  status = out_status;
  if (g_trace) logline("*******DOIT end ");
}

void MASKDOIT(std::string& mask_text, std::span<std::int32_t> mask, int& nx, int& ny,
              int& status) {
  (void)nx;
  (void)ny;
  if (g_trace) logline("*******MASKDOIT start " + std::to_string(nx) + " " + std::to_string(ny));
  // Mask grid as the mask kind asks.  The mask terms are not evaluated yet,
  // so no mask is put in force: the display shows every point rather than
  // none.
  MSKSTAT.I1 = 0;
  MSKSTAT.I2 = 0;
  const bool neg = find_nocase(mask_text, "POSMASK") == 0 && find_nocase(mask_text, "NEGMASK") != 0;
  std::fill(mask.begin(), mask.end(), neg ? -1 : 0);
  logline("MASKDOIT: MASK TERMS NOT EVALUATED - NO MASK APPLIED");
  status = 0;
  if (g_trace) logline("MASKDOIT end ");
}

}  // namespace zv
