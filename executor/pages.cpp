// Pages, pictures, panels and the map area.
#include "executor/pages.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "common/cdspknd.h"
#include "common/coltab.h"
#include "common/datafile.h"
#include "common/gridnav.h"
#include "common/hooks_exec.h"
#include "common/hooks_product.h"
#include "common/mapctr.h"
#include "common/mapwin.h"
#include "common/navflags.h"
#include "common/panels.h"
#include "common/paths.h"
#include "common/longitude.h"
#include "common/runlog.h"
#include "common/runsta.h"
#include "executor/flgset.h"
#include "common/words.h"
#include "kit/kit.h"
#include "kit/menuids.h"
#include "plot/map/mapwin.h"
#include "plot/plot.h"
#include "plot/projections/geodesy.h"

namespace zv {

namespace {

// A word of the page table named in the code.
using Page = TableWord<PAGE_WORDS>;
bool is(const Item& it, Page w) { return w.matches(it); }

const Item& item_at(std::span<Item> items, int k) {
  static const Item blank;
  return k >= 1 && static_cast<std::size_t>(k) <= items.size() ? items[static_cast<std::size_t>(k - 1)] : blank;
}
char delim_at(std::span<char> delims, int k) {
  return k >= 1 && static_cast<std::size_t>(k) <= delims.size() ? delims[static_cast<std::size_t>(k - 1)] : ' ';
}

// Common end of the map-area words.
Rc area_end(float lat, float lon, float dist, char status, Rc answer) {
  const float lon_asked = lon;
  if (status != '0') {
    lat = lon = dist = 99.0f;
  } else if (WAFSFLG <= 0 && (lon < 0.0f || lon > 360.0f)) {
    const float a = GRIDNAV.GLONVT + 89.0f;
    if (a - lon > 360.0f) lon += 360.0f;
    if (a - lon < 0.0f) lon -= 360.0f;
  }
  // A centre the grid does not surround would give the fetch one window
  // and the display (which falls back to the whole grid) another: the map
  // area is refused and stays as it was.  At the window the macro it stands
  // in (the Plan View dialog's lines) ends there: the map its next line
  // would draw over the reason is not the area asked for.  A batch job goes
  // on on the area before (it fails, and says why on standard error).
  if (status == '0' && std::fabs(dist) >= 0.001f && !centre_on_grid(lat, lon)) {
    char b[120];
    std::snprintf(b, sizeof b, "MAP AREA REFUSED: THE CENTRE %.2f %.2f LIES OUTSIDE THE GRID", lat, lon);
    const std::string why = b + west_positive_hint(lon_asked);
    logline(why);
    g_exec_hooks.wtqdxln(1, why);
    record_failure(why);
    if (!LAUTOMODE) AUTORUN.LJOBSTOP = true;
    return answer;
  }
  MAPSTA.LAREA = true;
  int st = 0;
  SETQCN(lat, lon, dist, st);
  MAPSTA.LAREA = false;
  return answer;
}

// A map-area word whose operands cannot be used, in a batch job: nobody
// answers the map window's question for the area, and the map would
// silently stay where it was or go elsewhere than asked.  Said on the text
// line and in the run log; the command fails.
Rc area_refused(const std::string& msg) {
  logline(msg);
  g_exec_hooks.wtqdxln(1, " " + msg);
  fail_command(msg);
  return Rc::EndGroup;
}

// Why a north-south extent cannot give the map asked for; empty when it
// can.  0 is the whole grid; a small positive extent would be measured as
// the whole grid's around the centre, not the small map written.
std::string area_extent_fault(float extent) {
  char b[40];
  std::snprintf(b, sizeof b, "%g", static_cast<double>(extent));
  if (extent < 0.0f) return std::string("EXTENT ") + b + " IS BELOW 0";
  if (extent > 180.0f) return std::string("EXTENT ") + b + " IS BEYOND 180 DEGREES OF LATITUDE";
  if (extent > 0.0f && extent <= 0.01f) return std::string("EXTENT ") + b + " IS TOO SMALL FOR A MAP (ABOVE 0.01 TAKEN)";
  return {};
}

std::string prompt_answer(std::string_view prompt) {
  g_exec_hooks.wtqdxmsg(std::string("SAVE-->>") + std::string(prompt));
  std::string ans;
  int st = 0;
  g_exec_hooks.getcommand(ans, st);
  if (st != 0) ans.clear();
  return pad(ans, 80);
}

void set_menu(int id, bool enabled, bool checked) {
  if (!kit::started()) return;
  kit::set_item_state(id, kit::ItemState::Enabled, enabled);
  kit::set_item_state(id, kit::ItemState::Checked, checked);
}

Rc four_panels() {
  PanelsBlock& P = PANELS;
  if (P.L4PNL) return Rc::Applied;
  if (!kit::started()) return Rc::Applied;
  const bool banner = !(P.CWINDSPBANNER == "NOBANNER");
  kit::select_window(P.IWINPNL[0]);
  kit::SplitResult a = kit::split_pane(P.IWINPNL[0], kit::SplitMode::SideBySide, 1, 1);
  P.IWINPNL[0] = a.first;
  P.IWINPNL[1] = a.second;
  for (int w : {a.first, a.second})
    if (w >= 0 && kit::select_window(w)) kit::clear_window(COLTAB.IBKGCLR);
  kit::SplitResult b{-1, -1}, c{-1, -1};
  if (a.first >= 0)
    b = kit::split_pane(a.first, kit::SplitMode::TopBottom, 1, 1, banner ? "Window 1" : "",
                        banner ? "Window 3" : "");
  if (a.second >= 0)
    c = kit::split_pane(a.second, kit::SplitMode::TopBottom, 1, 1, banner ? "Window 2" : "",
                        banner ? "Window 4" : "");
  P.IWINPNL[0] = b.first;
  P.IWINPNL[2] = b.second;
  P.IWINPNL[1] = c.first;
  P.IWINPNL[3] = c.second;
  for (int w : {b.first, b.second, c.first, c.second})
    if (w >= 0 && kit::select_window(w)) kit::clear_window(COLTAB.IBKGCLR);
  P.L4PNL = std::none_of(std::begin(P.IWINPNL), std::end(P.IWINPNL), [](int h) { return h == -1; });
  P.IWINCUR = P.IWINPNL[0];
  kit::select_window(P.IWINCUR);
  g_page_hooks.setgraphicsparms();
  int st = 0;
  SETQCN(MAPCTR.FLAT, MAPCTR.FLON, MAPCTR.BLOWUP, st);
  g_page_hooks.clrbar();
  if (P.L4PNL) NPNLREM = 4;
  for (int k = 1; k <= NPNLREM; ++k) {
    if (!kit::select_window(P.IWINPNL[k - 1])) continue;
    kit::save_picture(resolve("DA" + std::to_string(k) + ".BMP"));
  }
  kit::select_window(P.IWINCUR);
  set_menu(kit::kBtnPanels, true, true);
  set_menu(kit::kBtnWindow1, true, true);
  for (int id = kit::kBtnWindow2; id <= kit::kBtnWindow4; ++id)
    set_menu(id, true, kit::item_state(id, kit::ItemState::Checked));
  return Rc::Applied;
}

Rc one_panel() {
  PanelsBlock& P = PANELS;
  if (!P.L4PNL) return Rc::Applied;
  const int pane = g_page_hooks.rebuild_one_panel();
  if (pane < 0) {
    logline("1PNL: THE WINDOWS COULD NOT BE BUILT AGAIN");
    return Rc::Applied;
  }
  P.IWINPNL[0] = pane;
  P.IWINCUR = pane;
  for (int k = 1; k < 4; ++k) P.IWINPNL[k] = -1;
  P.L4PNL = false;
  kit::select_window(pane);
  g_page_hooks.setgraphicsparms();
  kit::set_colour_model(24);
  kit::clear_window(COLTAB.IBKGCLR);
  g_page_hooks.writestatusbar();
  int st = 0;
  SETQCN(MAPCTR.FLAT, MAPCTR.FLON, MAPCTR.BLOWUP, st);
  g_page_hooks.clrbar();
  kit::select_window(pane);
  kit::save_picture(resolve("DA.BMP"));
  g_page_hooks.createprodmenu(kit::kMenuProducts);
  set_menu(kit::kBtnPanels, true, kit::item_state(kit::kBtnPanels, kit::ItemState::Checked));
  set_menu(kit::kBtnWindow1, true, true);
  for (int id = kit::kBtnWindow2; id <= kit::kBtnWindow4; ++id) set_menu(id, false, false);
  return Rc::Applied;
}

Rc current_panel(int n) {
  PanelsBlock& P = PANELS;
  if (P.L4PNL && P.IWINPNL[n - 1] != P.IWINCUR) {
    P.IWINCUR = P.IWINPNL[n - 1];
    if (kit::started()) {
      kit::select_window(P.IWINCUR);
      kit::set_item_state(kit::kBtnPanels, kit::ItemState::Enabled, true);
      kit::set_item_state(kit::kBtnWindow1 - 1 + n, kit::ItemState::Checked, true);
      for (int id = kit::kBtnWindow1; id <= kit::kBtnWindow4; ++id) {
        if (id == kit::kBtnWindow1 - 1 + n) continue;
        if (kit::item_state(id, kit::ItemState::Checked)) {
          kit::set_item_state(id, kit::ItemState::Checked, false);
          kit::set_item_state(id, kit::ItemState::Enabled, true);
        }
      }
    }
  }
  return Rc::Applied;
}

void show_page(std::string_view name) {
  if (DSPSET.IFRAME == 0) PLOTS();
  g_page_hooks.seepag(name.substr(0, std::min<std::size_t>(8, name.size())));
}

Rc page_words(std::int16_t depth, std::span<Item> items, std::span<char> delims, int i, int& skip) {
  const Item& it = item_at(items, i);
  const Item& i1 = item_at(items, 1);
  const std::string mode(PRTSET.CPRTOPT.view());
  // SAVE and SAVM as the first word: the page is saved under the name
  // the display mode gives (automatic, the next item, or asked).
  if ((is(i1, "SAVE") || is(i1, "SAVM")) && i <= 2) {
    std::string name;
    const Item& i2 = item_at(items, 2);
    if (mode == "D") {
      int st = 0;
      g_page_hooks.autonam(name, st);
      if (st != 0) return Rc::EndAbandon;
    } else if (mode == "S") {
      if (!i2.is_blank()) name = i2.str();
    } else if (mode == "P") {
      if (!i2.is_blank()) name = i2.str();
      else
        name = prompt_answer(" --Input 4 character file name or [Enter]" + std::string(17, ' ') +
                             "to quit after command:")
                   .substr(0, 4);
    } else {
      name = i2.str();
    }
    name = pad(name, 8);
    if (trim(name).empty()) return Rc::EndAbandon;
    std::string up = upper(name.substr(0, 4)) + name.substr(4);
    g_page_hooks.drwpag(rtrim(up));
    if (i == 1) return Rc::EndGroup;
    if (depth == 0) return Rc::EndGroup;
    skip = 1;
    return Rc::Applied;
  }
  if ((is(it, "SAVE") || is(it, "SAVM")) && i > 1) return Rc::EndAbandon;
  // ENDS and ENDM end the page being saved.
  if (is(it, "ENDS") || is(it, "ENDM")) {
    g_page_hooks.drwstp();
    if ((is(it, "ENDM") && CMODE == "CMND") || mode == "S" || mode == "D" || mode == "P") return Rc::Applied;
    return Rc::EndAbandon;
  }
  // A name before ";" shows the saved page of that name.
  if (delim_at(delims, i) == ';' && !it.is_blank()) {
    show_page(it.view());
    return Rc::Applied;
  }
  if (is(it, "REST")) return Rc::EndAbandon;
  if (i >= 2 && is(item_at(items, i - 1), "REST")) {
    show_page(it.view());
    skip = 1;
    if (i - 1 == 1 && depth == 0) return Rc::EndGroup;
    return Rc::Applied;
  }
  return Rc::NotMine;
}

}  // namespace

std::string savs_name(std::span<const Item> items, std::span<const char> delims) {
  // The slots of a raw text line are 10 characters and a delimiter each,
  // cut without looking at the text: put them back together whole, so that
  // no character of a long name is lost.  When "SAVS" is one group of a
  // longer line, the "&" that ends the group stays the delimiter of its last
  // slot: it separates groups and is no part of the name.
  std::size_t last = 0;
  for (std::size_t k = 1; k < items.size(); ++k)
    if (!items[k].is_blank() || (k < delims.size() && delims[k] != ' ')) last = k;
  std::string t;
  for (std::size_t k = 1; k <= last; ++k) {
    t += items[k].view();
    const char d = k < delims.size() ? delims[k] : ' ';
    t += (k == last && d == '&') ? ' ' : d;
  }
  return std::string(trim(t));
}

std::string picture_name_fault(std::string_view name) {
  const std::string_view t = trim(name);
  if (t.empty()) return "it is empty";
  // A "/" typed inside a picture's name is saved as "&" (SAVS data/t850
  // writes DATA&T850).  At either end it joins the name to nothing: what
  // was typed is a path from the disk's top (SAVS /tmp/z500) or a folder
  // (SAVS maps/), and a picture is saved in the picture folder only.  (An
  // "&" that begins a name is a name: the print page is "&PRT".)
  if (t.front() == '/')
    return "a name beginning with \"/\" is a path from the top of the disk, and a picture is saved in the picture "
           "folder only";
  if (t.back() == '/') return "a name ending with \"/\" names a folder, not a picture";
  // Dots alone name no picture (". " would be saved as a hidden "..PNG"),
  // and a leading one hides the file.
  if (t.front() == '.') return "a name beginning with \".\" is a hidden file";
  if (t.find("..") != std::string_view::npos) return "\"..\" leads out of the picture folder";
  // The picture type's ending (".PNG") follows the name: a last "." would
  // make the ".." refused above (SAVS A. would be saved as A..PNG).
  if (t.back() == '.') return "a name ending with \".\" runs into the \".\" of the picture's type";
  for (char c : t) {
    const unsigned char u = static_cast<unsigned char>(c);
    // Letters, digits, "_" and "-"; blanks inside a name, "&" (what a "/"
    // written in it becomes) and a "." inside it are kept as they always were.
    if (std::isalnum(u) || c == '_' || c == '-' || c == ' ' || c == '&' || c == '.') continue;
    if (c == '/' || c == '\\' || c == ':') return "\"" + std::string(1, c) + "\" would lead into another folder or device";
    if (u < 32 || u > 126) return "it holds a character that is not printable";
    return "\"" + std::string(1, c) + "\" cannot stand in a file name";
  }
  return {};
}

bool safe_picture_name(std::string_view name) { return picture_name_fault(name).empty(); }

Rc FLGPAGES(PageFamily family, std::int16_t depth, std::span<Item> items, std::span<char> delims, int i, int& skip) {
  skip = 0;
  if (items.empty() || i < 1 || static_cast<std::size_t>(i) > items.size()) return Rc::NotMine;
  const Item& it = item_at(items, i);
  const Item& i1 = item_at(items, 1);
  switch (family) {
    case PageFamily::MapArea: {
      if (is(i1, "AREA")) {
        std::string t;
        // The "&" that ends the group is no part of the operands.
        for (int k = 2; k <= 5; ++k) {
          const char d = delim_at(delims, k);
          t += item_at(items, k).str() + (d == '&' ? ' ' : d);
        }
        std::vector<float> v(3, 0.0f);
        char st = '1';
        IN2RL(pad(t, 90), 3, v, st);
        if (st != '0' && !trim(t).empty() && LAUTOMODE) {
          // Operands that are not a latitude, a longitude and an extent.
          std::string said;  // the operands as typed, one blank between words
          for (char ch : t)
            if (ch != ' ' || (!said.empty() && said.back() != ' ')) said.push_back(ch);
          return area_refused("AREA REFUSED - NOT LATITUDE, LONGITUDE AND EXTENT: " + std::string(trim(said)));
        }
        if (st == '0') {
          const std::string why = area_extent_fault(v[2]);
          if (!why.empty()) {
            char b[80];
            std::snprintf(b, sizeof b, " - WRITE AREA %g %g 20 (0 FOR THE WHOLE GRID)", static_cast<double>(v[0]),
                          static_cast<double>(v[1]));
            return area_refused("AREA REFUSED - " + why + b);
          }
        }
        return area_end(v[0], v[1], v[2], st, Rc::EndGroup);
      }
      if (is(i1, "ASTN")) {
        char st = '1';
        float lat = 0, lon = 0, dist = 0;
        const Item& i2 = item_at(items, 2);
        if (!i2.is_blank()) {
          const Item& i3 = item_at(items, 3);
          std::string dtext = i3.is_blank() ? std::string(FLGST.defdist.view()) : i3.str().substr(0, 6);
          char letter = ' ', err = '1';
          DEG2RL(-6, pad(dtext, 6), letter, 2, dist, err);
          if (err == '0') {
            st = g_page_hooks.stltln(i2.trimmed(), lat, lon) == 0 ? '0' : '1';
          }
          // A station that is not in the table, or a distance that is no
          // number, as AREA's operands.
          if (st != '0' && LAUTOMODE)
            return area_refused(err != '0' ? "ASTN REFUSED - DISTANCE NOT A NUMBER: " + std::string(trim(dtext))
                                           : "ASTN REFUSED - STATION " + std::string(i2.trimmed()) + " NOT FOUND");
        }
        return area_end(lat, lon, dist, st, Rc::EndGroup);
      }
      return Rc::NotMine;
    }
    case PageFamily::WholeMap:
      if (is(it, "AREA")) {
        CDSPKND = 'M';
        return area_end(0, 0, 0, '1', Rc::EndAbandon);
      }
      return Rc::NotMine;
    case PageFamily::StationDistance:
      if (is(i1, "NS##")) {
        FLGST.defdist = std::string("  ") + std::string(i1.sub(3, 4));
        return Rc::EndGroup;
      }
      return Rc::NotMine;
    case PageFamily::SavePicture: {
      if (!(is(i1, "SAVS"))) return Rc::NotMine;
      std::string name;
      if (item_at(items, 2).is_blank() && LAUTOMODE) {
        // Nobody answers a prompt in a batch job: a picture without a name
        // is refused (the interpreter names the line).
        logline("SAVS: NO PICTURE NAME - NOTHING SAVED");
        g_exec_hooks.wtqdxln(1, "SAVS: NO PICTURE NAME - NOTHING SAVED");
        fail_command("SAVS: NO PICTURE NAME - NOTHING SAVED");
      } else if (item_at(items, 2).is_blank()) {
        name = prompt_answer(" --Input file name or [Enter]" + std::string(17, ' ') + "to quit after command:");
      } else {
        name = savs_name(items, delims);
      }
      const std::string nm(trim(name));
      if (nm.size() > SAVS_NAME_MAX) {
        logline("SAVS: PICTURE NAME REFUSED (LONGER THAN " + std::to_string(SAVS_NAME_MAX) +
                " CHARACTERS): " + nm);
        g_exec_hooks.wtqdxln(1, "PICTURE NAME TOO LONG: " + nm);
        record_failure("SAVS: picture name refused (longer than " + std::to_string(SAVS_NAME_MAX) +
                       " characters): " + nm);
      } else if (!nm.empty() && LAUTOMODE && !AUTORUN.LDSPFAIL && AUTORUN.LPICFAIL) {
        // A line before it failed on this picture and no new picture was
        // begun since: the picture is half-made.  Nothing is saved under
        // the product's name (a picture saved earlier stays as it is).
        logline("SAVS: NO PICTURE " + nm + " - THE PICTURE IS INCOMPLETE: A LINE OF IT FAILED");
        g_exec_hooks.wtqdxln(1, "NO PICTURE " + nm + ": A LINE OF IT FAILED");
        record_failure("SAVS: picture " + nm + " not saved: it is incomplete, a line of it failed");
      } else if (!nm.empty() && AUTORUN.LDSPFAIL) {
        // The window still shows an older display: saving it under this
        // name would pass it off as the one that failed.
        logline("SAVS: NO PICTURE " + nm + " - THE DISPLAY BEFORE IT FAILED");
        g_exec_hooks.wtqdxln(1, "NO PICTURE " + nm + ": THE DISPLAY BEFORE IT FAILED");
        record_failure("SAVS: picture " + nm + " not saved: the display before it failed");
      } else if (safe_picture_name(nm)) {
        g_page_hooks.savebmp(nm);
      } else if (!nm.empty()) {
        const std::string why = picture_name_fault(nm);
        logline("SAVS: PICTURE NAME REFUSED (NOT A PLAIN FILE NAME): " + nm + " - " + upper(why));
        g_exec_hooks.wtqdxln(1, "PICTURE NAME REFUSED: " + nm + " - " + upper(why));
        record_failure("SAVS: picture name \"" + nm + "\" refused: " + why + "; " + std::string(kPlainNameForm) +
                       " (SAVS T850_12Z)");
      }
      const std::size_t nb = std::min<std::size_t>({15, items.size(), delims.size()});
      for (std::size_t k = 0; k < nb; ++k) {
        items[k].blank();
        delims[k] = ' ';
      }
      return Rc::EndGroup;
    }
    case PageFamily::SavedPages:
      return page_words(depth, items, delims, i, skip);
    case PageFamily::Panels:
      if (is(it, "4PNL")) return four_panels();
      if (is(it, "1PNL")) return one_panel();
      if (is(it, "WIN#") && it[3] >= '1' && it[3] <= '4') return current_panel(it[3] - '0');
      return Rc::NotMine;
  }
  return Rc::NotMine;
}

}  // namespace zv
