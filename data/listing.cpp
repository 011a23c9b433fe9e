/*
 * Finds the parameter and level pairs that have a field at hour GRIDHDR.FHR, formats them under
 * three header lines and shows them as dialog text or as screen pages. MGRDLST opens TEMP.DAT
 * first, then locates the hour, reads its availability table, emits the lines, shows them and
 * finally has SAVLVTM write the current lists. If ENSPRBLTY is set and ENSPROB.DSP opens, the
 * records of that file are listed in place of the pairs. The lines and dialog text stay in one
 * shared state until the next run clears them.
 */
#include "data/listing.h"

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <vector>

#include "common/cmdstate.h"
#include "common/datafile.h"
#include "common/endian.h"
#include "common/filinf.h"
#include "common/gridhdr.h"
#include "common/hooks_data.h"
#include "common/hooks_files.h"
#include "common/invcnt.h"
#include "common/lvltim.h"
#include "common/paths.h"
#include "common/recfile.h"
#include "common/runlog.h"
#include "common/runsta.h"
#include "common/scrprm.h"
#include "data/dircache.h"
#include "data/filestep.h"
#include "data/lists.h"

namespace zv {

namespace {

struct ListingState {
  std::vector<std::string> lines;
  std::string dialog;
};
ListingState& lstate() {
  static ListingState s;
  return s;
}

std::string fmt_i(int v, int w) {
  char b[32];
  std::snprintf(b, sizeof b, "%*d", w, v);
  return b;
}
std::string two0(int v) {
  char b[16];
  std::snprintf(b, sizeof b, "%02d", v);
  return b;
}
// A value too wide for its ten columns becomes ten asterisks: 99999.0 just fits as "99999.0000",
// 123456.0 does not.
std::string f10_4(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%10.4f", v);
  std::string s = b;
  return s.size() > 10 ? std::string(10, '*') : s;
}

// Records needed for a entries at b per record: 65 entries at 64 give 128 / 64 = 2.
int ceil_div(long long a, long long b) { return static_cast<int>((a + b - 1) / b); }

}  // namespace

// Only the tests call it: test reader: the listing tests read the listing's lines with it.
const std::vector<std::string>& listing_lines() { return lstate().lines; }
// Only the tests call it: test reader: the listing tests read the listing dialog's text with it.
const std::string& listing_dialog_text() { return lstate().dialog; }
int listing_page_lines(int rows) { return std::max(1, rows - 17); }

void MGRDLST(int& status, bool list_word) {
  if (g_trace) logline("mgrdlst start " + std::to_string(GRIDHDR.FHR) + " " + std::to_string(IFHRCUR));
  ListingState& ls = lstate();
  ls.lines.clear();
  ls.dialog.clear();
  const std::string tpath = resolve("TEMP.DAT");
  TextFile temp;
  const int ios = tpath.empty() ? IO_ERROR : temp.open(tpath, OpenStatus::Unknown);
  if (ios != IO_OK) {
    status = 999;
    char code[16];
    std::snprintf(code, sizeof code, "%04d", std::abs(ios) % 10000);
    g_data_hooks.wtqdxmsg(std::string(rtrim(g_data_hooks.getmsg(2))) + " TEMP MGRDLST " + code, 3, 2);
    return;
  }
  const int rows = SCRPRM.NROWS;
  const int page = listing_page_lines(rows);

  // Pairs (name, level) with a field at the current hour.
  std::vector<std::pair<Chars<8>, Name4>> pairs;
  // SETFHRFL also sets INVCNT.IFHIDX, which the record arithmetic below needs, so it has to run
  // first.
  if (SETFHRFL(GRIDHDR.FHR, 2000) == 0 && INVCNT.IFHIDX >= 1) {
    std::vector<Name4> levels;
    std::vector<Chars<8>> names;
    GDLVLS(levels, 200000);
    GDPRMS(names, 200000);
    const long long np = INVCNT.NBRPRM, nl = INVCNT.NBRLVL;
    // First record of the hour's table, behind the hour, level and name lists; it must agree with
    // table_rec0 in data/lists.cpp. With ISTART 2, 10 hours, 40 levels, 50 names and hour position
    // 3 it is 2 + 1 + 2 + 2 + 2 x 32 = 71.
    const long long first = INVCNT.ISTART + ceil_div(INVCNT.NBRFHR, 64) + ceil_div(nl, 32) + ceil_div(np, 32) +
                            static_cast<long long>(INVCNT.IFHIDX - 1) * ceil_div(np * nl, 64);
    unsigned char rec[RCTY_RECLEN];
    // Number of the record held in rec; -1 forces the first read. Values are visited in rising
    // order, so each record is read once for its 64 entries.
    long long cur = -1;
    for (long long k = 1; k <= nl && k <= static_cast<long long>(levels.size()); ++k)
      for (long long i = 1; i <= np && i <= static_cast<long long>(names.size()); ++i) {
        // With 50 names, name 20 at level 3 is value 120: record first + 1, entry 55 counted from
        // 0.
        const long long v = i + (k - 1) * np;  // value number, 1-based
        const long long r = first + (v - 1) / 64;
        if (r != cur) {
          // A record that cannot be read counts as all zeros, which lists no field for its
          // entries.
          if (!cache_read_rec(static_cast<int>(r), rec)) std::fill(rec, rec + RCTY_RECLEN, 0);
          cur = r;
        }
        if (le::get_i16(rec + 2 * ((v - 1) % 64)) != 0 && pairs.size() < 200000)
          pairs.emplace_back(names[static_cast<std::size_t>(i - 1)], levels[static_cast<std::size_t>(k - 1)]);
      }
  }

  RctySlot sl;
  if (cache_read_slot(FILINF.NUMFIL, sl)) FILINF.CURFIL = sl.name.view().substr(0, LEN_FILENAME);
  const std::string vt = VERSION_TEXT;
  std::vector<std::string>& out = ls.lines;
  // One path for all output keeps the stored lines and TEMP.DAT the same; only the log copy is
  // optional.
  auto emit = [&](const std::string& l, bool to_log) {
    out.push_back(l);
    temp.write_line(l);
    if (to_log) logline(l);
  };
  emit(" " + vt + "--GRID FILE" + fmt_i(FILINF.NUMFIL, 2) + " (FIL" + file_count_char(FILINF.NUMFIL) + ") --> " +
           std::string(FILINF.CURFIL.view().substr(0, 40)),
       true);
  emit(" MODEL=" + GRIDHDR.IMODEL.str() + " FROM " + fmt_i(FILINF.IRUNYR, 4) + "/" + two0(FILINF.IRUNMO) + "/" +
           two0(FILINF.IRUNDY) + "/" + two0(FILINF.IRUNHR) + "    LISTING FOR FHR=" + fmt_i(IFHRCUR, 4),
       true);
  emit(" PARAMETERS SET TO:   LEVEL=" + LVLTIM.LVLCUR.str() + "   LAYER=" + GRIDHDR.LAYER[0].str() + "/" +
           GRIDHDR.LAYER[1].str() + "   FHRS=" + fmt_i(GRIDHDR.FHRS[0], 4) + "/" + fmt_i(GRIDHDR.FHRS[1], 4),
       true);

  // A change of file lists the fields of the hour the file opened at, as
  // the listing asked for a moment later does: a box with the header only
  // told the user the file had no fields.
  bool ens_page = false;
  {
    TextFile ensf;
    const std::string ep = resolve("ENSPROB.DSP");
    const bool ens_open = ENSPRBLTY && !ep.empty() && file_exists(ep) && ensf.open(ep, OpenStatus::Old) == IO_OK;
    if (ens_open) {
      ens_page = true;
      const std::string hour = fmt_i(GRIDHDR.FHR, 4);
      std::string l;
      while (ensf.read_line(l)) {
        // The last field read ends at column 35 + 14 = 49; padding keeps the fixed-column cuts
        // below within a short line.
        l = pad(l, 49);
        // The hour is compared as text, so it must stand right-justified with blanks in the first
        // four columns.
        if (l.substr(0, 4) != hour) continue;
        const std::string nm = l.substr(5, 8);
        std::string lv = l.substr(14, 4);
        if (lv == "0000") lv = " SFC";
        const char code = l[19];
        // A limit that cannot be read stays 0.
        double upper_v = 0, lower_v = 0;
        std::sscanf(l.substr(21, 14).c_str(), "%lf", &upper_v);
        std::sscanf(l.substr(35, 14).c_str(), "%lf", &lower_v);
        std::string d = " " + nm + lv;
        // Each code prints just the limits its event uses; an unknown code gives only the first
        // four columns of the name and the level.
        switch (code) {
          case '1': d += " - Prob event below lower limit " + f10_4(lower_v); break;
          case '2': d += " - Prob event above upper limit " + f10_4(upper_v); break;
          case '3': d += " - Prob event between lower/upper limits " + f10_4(lower_v) + f10_4(upper_v); break;
          case '4': d += " - Prob event above lower limit " + f10_4(lower_v); break;
          case '5': d += " - Prob event below upper limit " + f10_4(upper_v); break;
          default: d = " " + nm.substr(0, 4) + lv; break;
        }
        emit(d, false);
      }
      ensf.close();
    } else {
      const std::size_t run = static_cast<std::size_t>(8 * page);
      std::string line;
      int in_line = 0;
      for (std::size_t p = 0; p < pairs.size(); ++p) {
        // A line is also closed after every 8 x page pairs. With 40 rows a page is 23 lines and
        // the run 184 pairs: 36 full lines, then one of 4 pairs, and the count of five starts
        // anew.
        if (p > 0 && p % run == 0 && in_line > 0) {
          emit(line, true);
          line.clear();
          in_line = 0;
        }
        line += " " + pairs[p].first.str() + " " + pairs[p].second.str();
        // Five pairs of 1 + 8 + 1 + 4 columns make at most 70, within the 72 columns shown.
        if (++in_line == 5) {
          emit(line, true);
          line.clear();
          in_line = 0;
        }
      }
      if (in_line > 0) emit(line, true);
      // No field at the hour: said, so that an empty listing is not taken
      // for an empty file.
      if (pairs.empty()) emit(" NO FIELD IN THE FILE AT FHR=" + fmt_i(GRIDHDR.FHR, 4), true);
    }
  }
  temp.close();

  if (LSTFLG || LAUTOMODE || LCHGFIL) {
    std::string text;
    for (const std::string& l : out) {
      // Each line takes 72 columns plus the line end, 74 in all, so at most 885 lines fit; the
      // rest are left out of the dialog only.
      if (text.size() + 74 > 65534) break;  // the field's capacity
      text += pad(l.substr(0, std::min<std::size_t>(72, l.size())), 72) + "\r\n";
    }
    // The text is kept even when the next test opens no window, as for a new file or the "LIST"
    // word without LSTFLG.
    ls.dialog = text;
    if (LSTFLG || (!LNEWFIL && !list_word)) g_file_hooks.listing_dialog(text);
  } else {
    // The ensemble listing goes out as a single page. Both forms give at least 1, without which
    // the loop below would never advance.
    const std::size_t per = ens_page ? std::max<std::size_t>(out.size(), 1) : static_cast<std::size_t>(page);
    std::size_t next = 0;
    while (next < out.size()) {
      g_file_hooks.clrscrn();
      int row = 5;
      // The flag is up only while the rows are drawn and is down again before the prompt and the
      // wait for an answer.
      LSTLINFLG = true;
      for (std::size_t n = 0; n < per && next < out.size(); ++n, ++next) {
        g_file_hooks.blqdxln(row);
        ++row;
        g_data_hooks.wtqdxln(row, pad(out[next].substr(0, std::min<std::size_t>(72, out[next].size())), 72));
      }
      LSTLINFLG = false;
      // The last page ends the loop without a prompt.
      if (next >= out.size()) break;
      g_data_hooks.wtqdxln(row + 1,
                           " ----------     Press [ENTER] to CONTINUE listing or [X] to STOP    -------");
      const std::string ans = upper(g_file_hooks.getcommand());
      // An empty or blank answer shows the next page; any other answer stops the display, not just
      // X.
      if (!ans.empty() && ans[0] != ' ') break;
    }
  }
  // SAVLVTM writes CURRTIM.DSP and CURRLEV.DSP, the lists that SETFHR and SETLVL step through, so
  // this also runs when the user stopped the paging.
  status = SAVLVTM() == '0' ? 0 : 1;
  remove_file(tpath);
  if (g_trace) logline("mgrdlst end");
}

}  // namespace zv
