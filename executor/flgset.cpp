// FLGSET: display options, settings, levels, forecast hours and layers.
#include "executor/flgset.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "common/frame.h"
#include "common/cfgfil.h"
#include "common/cmdstate.h"
#include "common/coltab.h"
#include "common/conint.h"
#include "common/cntset.h"
#include "common/datafile.h"
#include "common/dspopts.h"
#include "common/dspsta.h"
#include "common/gridhdr.h"
#include "common/hooks_exec.h"
#include "common/hooks_product.h"
#include "common/lvltim.h"
#include "common/mapwin.h"
#include "common/panels.h"
#include "common/paths.h"
#include "common/recfile.h"
#include "common/runlog.h"
#include "common/runsta.h"
#include "common/sectdef.h"
#include "common/sectpts.h"
#include "data/levels.h"
#include "data/lists.h"
#include "kernels/stackwrap.h"
#include "executor/execstate.h"
#include "executor/pages.h"
#include "executor/recognisers.h"
#include "executor/thinning.h"
#include "plot/map/mapwin.h"
#include "plot/plot.h"
#include "common/textutil.h"
#include "common/fieldwords.h"
#include "common/words.h"

namespace zv {
namespace {

// Character analysis: digits 0..9, letters 11..36, anything else 9999.
void analyse(std::string_view item) {
  CCHSUB10(item, FLGST.ch, FLGST.val);
}
bool dig(int q) { return FLGST.val[q] >= 0 && FLGST.val[q] <= 9; }
char C(int q) { return FLGST.ch[q]; }
int D(int q) { return FLGST.val[q]; }

// First four characters read as an integer, blanks as zeros; false when
// another character is met.  Trailing blanks end the number: an operand
// written "120" is 120, not 1200.
bool int4_blank_zero(std::string_view s, int& out) {
  std::string t(rtrim(s.substr(0, std::min<std::size_t>(4, s.size()))));
  if (t.empty()) return false;
  int v = 0, sign = 1;
  bool seen = false;
  for (char c : t) {
    if (c == ' ') c = '0';
    if (c == '-' && !seen) {
      sign = -1;
      seen = true;
      continue;
    }
    if (c < '0' || c > '9') return false;
    seen = true;
    v = v * 10 + (c - '0');
  }
  out = sign * v;
  return true;
}

// The toolkit's string-to-integer conversion of a whole trimmed text.
bool to_int(std::string_view s, long& out) {
  std::string t(trim(s));
  if (t.empty() || t.size() > 9) return false;
  std::size_t k = 0;
  if (t[0] == '+' || t[0] == '-') k = 1;
  if (k >= t.size()) return false;
  for (std::size_t q = k; q < t.size(); ++q)
    if (t[q] < '0' || t[q] > '9') return false;
  out = std::stol(t);
  return true;
}

std::string rj4(std::string_view s) {
  return rjust(rtrim(s.substr(0, std::min<std::size_t>(4, s.size()))), 4);
}
std::string level_text(std::string_view s) {
  std::string t = upper(rj4(s));
  return t == "0000" ? std::string(" SFC") : t;
}

// A word of the flag tables named in the code; "CINH" is named to be
// declined (it is a field).
using Flag = TableWord<FLAG_WORDS, TRAILING_OPTION_WORDS, USER_LIST_WORDS, LAYER_OPTION_WORDS,
                       DERIVED_FIELD_WORDS, STACK_OPERATOR_WORDS>;
bool is(const Item& it, Flag w) { return w.matches(it); }

// Known level list from CURRLEV.DSP (first call).
bool load_known_levels() {
  std::vector<Name4> recs;
  if (!read_list_file("CURRLEV.DSP", recs, 200)) return false;
  FLGST.known = std::move(recs);
  return !FLGST.known.empty();
}

// --- families ------------------------------------------------------------

// Contour interval and value-bound number words (CI05, GT32, L-05 ...).
Rc number_word(const Item& it) {
  if (is(it, "CINX")) {
    DSPSET.CINTRQ = 0.0f;
    return Rc::Applied;
  }
  if (is(it, "GTXX")) {
    CONINT.VMN = -9.0E31f;
    return Rc::Applied;
  }
  if (is(it, "LTXX")) {
    CONINT.VMX = 9.0E31f;
    return Rc::Applied;
  }
  analyse(it.view());
  FLGST.work = it.sub(1, 8);
  if (!word_in(it, CONTOUR_NUMBER_WORDS)) return Rc::NotMine;
  const char x = C(0);
  const char y = x == 'C' ? 'I' : 'T';
  const char c2 = C(1), c3 = C(2);
  const float reset = x == 'C' ? 0.0f : x == 'G' ? -9.0E31f : 9.0E31f;
  const bool yy = c2 == y || c2 == '-';
  float v = reset;
  bool matched = true;
  if (c2 == y && c3 == 'N' && dig(3))
    v = static_cast<float>(D(3));
  else if (yy && c3 == '+' && dig(3))
    v = std::pow(10.0f, static_cast<float>(D(3)));
  else if (yy && c3 == '-' && dig(3))
    v = std::pow(10.0f, -static_cast<float>(D(3)));
  else if (yy && c3 == '.' && dig(3))
    v = static_cast<float>(D(3)) * 0.1f;
  else if (yy && dig(2) && dig(3))
    v = static_cast<float>(10 * D(2) + D(3));
  else if (dig(1) && dig(2) && dig(3))
    v = static_cast<float>(100 * D(1) + 10 * D(2) + D(3));
  else if (dig(1) && c3 == '+' && dig(3))
    v = static_cast<float>(D(1)) * std::pow(10.0f, static_cast<float>(D(3)));
  else if (dig(1) && c3 == '-' && dig(3))
    v = static_cast<float>(D(1)) * std::pow(10.0f, -static_cast<float>(D(3)));
  else
    matched = false;
  if (c2 == '-') v = -v;
  // A word of more than four characters is read as the number written
  // after its letters (G5400 and GT5390 are 5400 and 5390, not 540 and 53),
  // and so is a bound the four-character forms above do not read (L-5, G5,
  // GT7 are -5, 5 and 7, not the open bound, which would leave nothing or
  // everything); one that is no plain number is refused by name, with the
  // forms that work.
  const std::string whole(trim(it.view()));
  std::string_view num(whole);
  num.remove_prefix(1);
  if (!num.empty() && num.front() == y) num.remove_prefix(1);
  const bool numeric = !num.empty() && (num.front() == '-' || num.front() == '.' ||
                                        (num.front() >= '0' && num.front() <= '9'));
  if ((whole.size() > 4 || (!matched && x != 'C')) && numeric) {
    bool negative = false;
    if (!num.empty() && num.front() == '-') {
      negative = true;
      num.remove_prefix(1);
    }
    const std::size_t digits = static_cast<std::size_t>(
        std::count_if(num.begin(), num.end(), [](char ch) { return ch >= '0' && ch <= '9'; }));
    const std::size_t points = static_cast<std::size_t>(std::count(num.begin(), num.end(), '.'));
    const bool plain = digits > 0 && digits + points == num.size() && points <= 1;
    // A short word that is no plain number keeps the four-character
    // reading above.
    if (!plain && whole.size() <= 4) {
      (x == 'C' ? DSPSET.CINTRQ : x == 'G' ? CONINT.VMN : CONINT.VMX) = v;
      return Rc::Applied;
    }
    if (!plain) {
      const std::string what = x == 'C' ? "CONTOUR INTERVAL" : x == 'G' ? "LOWER BOUND" : "UPPER BOUND";
      const std::string form = x == 'C' ? "CI AND THE INTERVAL (CI2.5, CI60)"
                               : x == 'G' ? "GT AND THE VALUE (GT5390, G-10), OR GTLT 5370 5430"
                                          : "LT AND THE VALUE (LT5430, L-10), OR GTLT 5370 5430";
      // A number with an exponent (CI1E30) is read by no form: said so.
      const bool exponent = num.find_first_of("Ee") != std::string_view::npos &&
                            num.find_first_not_of("0123456789.Ee+-") == std::string_view::npos;
      return refuse_word("WORD " + whole + " IS NO " + what +
                         (exponent ? ": THE NUMBER IS WRITTEN IN PLAIN DIGITS, WITHOUT AN EXPONENT - WRITE "
                                   : ": WRITE ") +
                         form);
    }
    v = std::stof(std::string(num));
    if (negative) v = -v;
  }
  (x == 'C' ? DSPSET.CINTRQ : x == 'G' ? CONINT.VMN : CONINT.VMX) = v;
  return Rc::Applied;
}

// Wait and label-format forms, on the character analysis in force (that of
// `analysed`).
Rc wait_label_form(const Item& analysed) {
  if (!word_in(analysed, LABEL_FORM_WORDS)) return Rc::NotMine;
  if (C(1) == 'S' && C(2) == 'E' && C(3) == 'C' && D(0) >= 1 && D(0) <= 9) {
    g_exec_hooks.twait(D(0));
    return Rc::Applied;
  }
  if (C(2) == 'S' && (C(3) == 'C' || C(3) == 'E') && D(0) >= 1 && D(0) <= 9 && dig(1)) {
    g_exec_hooks.twait(10 * D(0) + D(1));
    return Rc::Applied;
  }
  if (C(1) == 'D' && C(2) == 'G' && C(3) == 'T' && dig(0)) {
    if (CNTSET.LBLOPT == 0) CNTSET.LBLOPT = D(0);
    return Rc::Applied;
  }
  const int o0 = CNTSET.LBLOPT;
  const int o = (o0 >= 1 && o0 <= 9) ? 0 : o0;
  const int m = std::abs(o) % 100;
  const bool sc = C(0) == 'S' && C(1) == 'C', dm = C(0) == 'D' && C(1) == 'M';
  if ((sc || dm) && (C(2) == 'L' || C(2) == '+' || C(2) == '-' || C(2) == '0') && dig(3)) {
    int n = D(3) == 0 ? 9900 + m : 100 * D(3) + m;
    bool negative = dm ? C(2) == '-' : C(2) != '-';
    CNTSET.LBLOPT = negative ? -n : n;
    return Rc::Applied;
  }
  if (C(0) == 'M' && C(1) == 'O' && C(2) == 'D' && D(3) >= 1 && D(3) <= 9) {
    int n = (std::abs(o) / 100) * 100 + 10 * D(3);
    CNTSET.LBLOPT = o < 0 ? -n : n;
    return Rc::Applied;
  }
  return Rc::NotMine;
}

void set_contour_mode(int mode) {
  CFGFIL.ICNTMODE = mode;
  ICTRMODE = mode;
}

// Display options by exact word, contour modes with configuration names.
Rc display_option(std::span<Item> items, int i) {
  const Item& it = items[static_cast<std::size_t>(i - 1)];
  // Vector style and line pattern: the position in their tables.
  if (const std::size_t k = table_index(it, VECTOR_STYLE_WORDS); k < std::size(VECTOR_STYLE_WORDS)) {
    DSPSET.IVSTYL = static_cast<std::int16_t>(k);
    return Rc::Applied;
  }
  if (is(it, "OLAY")) return Rc::Applied;
  if (const std::size_t k = table_index(it, LINE_PATTERN_WORDS); k < std::size(LINE_PATTERN_WORDS)) {
    COLTAB.ILINPAT = static_cast<int>(k);
    return Rc::Applied;
  }
  if (is(it, "PMNS") || is(it, "PPLS")) {
    COLTAB.ISGNSW = is(it, "PPLS") ? 1 : 0;
    return Rc::Applied;
  }
  // Contour modes 1 (lines) to 5, their position in the table; from mode 2
  // on the next item may name the colour file of the prefix of that mode.
  const std::size_t k = table_index(it, CONTOUR_MODE_WORDS);
  static_assert(std::size(CONTOUR_MODE_WORDS) == std::size(COLOUR_FILE_WORDS) + 1);
  if (k == 0) {
    set_contour_mode(1);
    return Rc::Applied;
  }
  if (k < std::size(CONTOUR_MODE_WORDS)) {
    const int mode = static_cast<int>(k) + 1;
    Item next;
    if (static_cast<std::size_t>(i) < items.size()) next = items[static_cast<std::size_t>(i)].view();
    if (word_matches(next, COLOUR_FILE_WORDS[k - 1])) {
      CFGFIL.CCFGNAM = next.view();
    } else if (!next.is_blank() && !(mode != 2 && is(next, "NOSCALE"))) {
      logline("*****ERROR - CONTOUR-FILL CONFIG FILE ");
      logline("NEEDS TO AGREE WITH REQUESTED COMMAND - NOT USED");
      g_exec_hooks.message_box(
          "ERROR - CONTOUR-FILL CONFIG FILE \rNEEDS TO AGREE WITH REQUESTED COMMAND", "Error");
    }
    set_contour_mode(mode);
    return Rc::Applied;
  }
  if (is(it, "NOSCALE")) {
    CFGFIL.LCOLSCL = false;
    return Rc::Applied;
  }
  if (is(it, "CNTFLT")) {
    CFGFIL.LCNTFLT = true;
    return Rc::Applied;
  }
  if (is(it, "CNTINT")) {
    CFGFIL.LCNTINT = true;
    return Rc::Applied;
  }
  if (word_in(it, COLOUR_FILE_WORDS)) return Rc::Applied;
  return Rc::NotMine;
}

// "CINT": interval from the vector on the stack or asked for.
Rc cint_word(GridStack& stack, int nx, int ny, std::int16_t depth) {
  const std::size_t n = static_cast<std::size_t>(std::max(nx, 0)) * static_cast<std::size_t>(std::max(ny, 0));
  if (depth == 2) {
    if (!stack_fits(stack, 3, nx, ny)) {
      logline("FLGSET: GRID STACK FULL, NO ROOM FOR CINT");
    } else {
      const float* u = stack_plane(stack, 1, nx, ny);
      const float* v = stack_plane(stack, 2, nx, ny);
      float* s = stack_plane(stack, 3, nx, ny);
      float big = -9.0E31f;
      for (std::size_t k = 0; k < n; ++k) {
        // Missing components give a missing length and no interval.
        if (u[k] > 1.0E25f || v[k] > 1.0E25f) {
          s[k] = 9.9E31f;
          continue;
        }
        double uu = u[k], vv = v[k];
        s[k] = static_cast<float>(std::sqrt(uu * uu + vv * vv));
        big = std::max(big, s[k]);
      }
      DSPSET.CINTRQ = 0.51f * big;
      g_exec_hooks.prtmxn(s, nx, ny);
    }
  } else if (depth >= 1 && stack_fits(stack, depth, nx, ny)) {
    g_exec_hooks.prtmxn(stack_plane(stack, depth, nx, ny), nx, ny);
  }
  if (CNTSET.NSMTH == 0) {
    int st = 0;
    SETQCV(st);  // reads the answer into CINTRQ
    if (st != 0) DSPSET.CINTRQ = 0.0f;
  }
  return Rc::Applied;
}

// Whether the open file holds the level code at any of its hours.  The
// known list holds the levels of the hour that was current at the first
// line, which need not be all of the file's: a file of one forecast hour
// holds at hour 0 only the map's geometry at the surface, so its 2 m,
// 10 m and sea-level fields would never be levels.
bool open_file_level(const std::string& t) {
  std::vector<Name4> held;
  if (GDLVLS(held, 2000) != 0) return false;
  return std::any_of(held.begin(), held.end(), [&](const Name4& k) { return k.view() == t; });
}

// Level word test; sets the working level.  Beside the surface and the
// codes of the open file, a level word is one of the forms of its table.
// A number written in digits with at most one decimal point (a sign
// before it allowed).
bool plain_number(std::string_view t) {
  if (!t.empty() && (t.front() == '-' || t.front() == '+')) t.remove_prefix(1);
  const auto digits = std::count_if(t.begin(), t.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
  const auto points = std::count(t.begin(), t.end(), '.');
  return digits > 0 && points <= 1 && static_cast<std::size_t>(digits + points) == t.size();
}

// A number written with an exponent (1E30, 2.5E-3).
bool exponent_number(std::string_view t) {
  const std::size_t e = t.find_first_of("Ee");
  if (e == std::string_view::npos || e == 0) return false;
  std::string_view m = t.substr(0, e), x = t.substr(e + 1);
  if (!x.empty() && (x.front() == '-' || x.front() == '+')) x.remove_prefix(1);
  return plain_number(m) && !x.empty() &&
         std::all_of(x.begin(), x.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
}

// Whether the text is the code of a level the open file holds (or the
// surface), as against a form that only looks like a level.
bool file_level_code(const std::string& text) {
  const std::string t = rj4(text);
  return t == " SFC" ||
         std::any_of(FLGST.known.begin(), FLGST.known.end(), [&](const Name4& k) { return k == t && k.view() == t; }) ||
         open_file_level(t);
}

bool level_word(const Item& it) {
  const std::string t = rj4(it.view());
  const bool coded = file_level_code(std::string(it.view()));
  bool lvl = coded;
  if (!lvl) {
    const char c4 = C(3), c3 = C(2), c2 = C(1), c1 = C(0);
    auto dig_or_blank = [](int q) { return dig(q) || C(q) == ' '; };
    if ((c4 == 'M' || c4 == 'Z' || c4 == 'U') && dig(2) && dig_or_blank(1) && dig_or_blank(0))
      lvl = true;
    // ("PVTA" ... "PVSA" and the mask-term word "PVCT" are diagnostics; the
    // field names "PVU" and "PVN" are fields on a pressure level, not surfaces.)
    else if (c1 == 'P' && c3 != 'T' && c3 != 'A' && c3 != 'E' && c3 != 'S' && c3 != 'C' &&
             (c2 == 'V' || c2 == '+' || c2 == '-') && !is(it, "PVU") && !is(it, "PVN"))
      lvl = true;
  }
  if (!lvl) {
    const bool ex10 = is(it, "EX10");
    if (!ex10) analyse(it.view());
    if (D(0) == 16 || D(1) == 16) return false;
    static constexpr std::string_view first = " 01ISBLZMHUYEW";
    if (!ex10 && !is(it, "LG10") && first.find(C(0)) != std::string_view::npos) {
      lvl = dig(2) && dig(3);
    } else {
      long v = 0;
      lvl = to_int(it.view(), v) && v >= 1;
    }
  }
  if (!lvl || !(coded || word_in(it, LEVEL_FORM_WORDS))) return false;
  FLGST.wlevel = level_text(it.view());
  return true;
}

// INTFHR of a value item; status 0 or 1 converts.
bool fhr_value(const Item& it, std::int16_t& hour) {
  // Only the first four characters would be read.
  if (it.trimmed().size() > 4) return false;
  int st = 999;
  INTFHR(it.sub(1, 4), hour, st);
  return st <= 1;
}

// "" when the open file holds the forecast hour (or its hours cannot be
// listed), else the refusal that names the hours it holds.
std::string hour_not_held(std::int16_t hour) {
  std::vector<std::int16_t> hours;
  if (GDFHRS(hours, 2000) != 0 || hours.empty()) return {};
  std::string held;
  for (const std::int16_t h : hours) {
    if (h == hour) return {};
    held += " " + std::to_string(h);
  }
  return "HOUR " + std::to_string(hour) + " IS NOT IN THE FILE (HOURS IN THE FILE:" + held + ")";
}

// Trailing options (words at i-2 or i-1 written before their values).
Rc trailing(std::span<Item> items, int i, int& skip, std::int16_t depth) {
  auto at = [&](int k) -> const Item& { return items[static_cast<std::size_t>(k - 1)]; };
  auto answer = [&](int consumed) {
    skip = consumed;
    return i - consumed == 1 && depth == 0 ? Rc::EndGroup : Rc::Applied;
  };
  if (i >= 3 && (is(at(i - 2), "WDFL") || is(at(i - 2), "WSFL"))) {
    const int base = is(at(i - 2), "WDFL") ? 0 : 2;
    std::int16_t a = 0, b = 0;
    if (fhr_value(at(i - 1), a)) {
      WNDFLT[base] = a;
      if (fhr_value(at(i), b)) {
        WNDFLT[base + 1] = b;
        return answer(2);
      }
    }
  }
  if (i >= 2 && (is(at(i - 1), "CNSM") || is(at(i - 1), "KSMO"))) {
    std::string v(at(i).trimmed());
    if (!v.empty() && v.size() <= 4) {
      try {
        std::size_t used = 0;
        float f = std::stof(v, &used);
        if (used == v.size() && std::isfinite(f))
          CNTSET.NSMTH = std::max(1, static_cast<int>(std::lround(f)));
      } catch (...) {
      }
    }
    return answer(1);
  }
  // HOUR is the grid of the hour shown and takes no number: a number after
  // it was meant as an hour to choose, said with the file's hours and the
  // words that choose one.
  if (i >= 2 && at(i - 1) == Word("HOUR") && plain_number(at(i).trimmed())) {
    skip = 1;
    std::int16_t h = 0;
    const std::string x(at(i).trimmed());
    const bool whole = fhr_value(at(i), h);
    const std::string missing = whole ? hour_not_held(h) : std::string();
    const std::string takes = "HOUR TAKES NO NUMBER (IT IS A GRID OF THE HOUR SHOWN); AN HOUR IS CHOSEN WITH SFHR";
    if (!missing.empty()) return refuse_word(missing + ": " + takes + " OR F AND THE HOUR (SFHR 12, F012)");
    char f[8];
    std::snprintf(f, sizeof f, "F%03d", static_cast<int>(h));
    return refuse_word("\"" + x + "\" AFTER HOUR IS NOT TAKEN BY IT: " + takes +
                       (whole ? " " + x + " OR " + f : std::string(" 12 OR F012")));
  }
  if (i >= 2 && (is(at(i - 1), "SFHR") || is(at(i - 1), "FHOR"))) {
    if (at(i).trimmed().size() > 4) {
      skip = 1;
      return refuse_word("WORD " + std::string(at(i).trimmed()) + " IS NO HOUR: " + std::string(at(i - 1).trimmed()) +
                         " TAKES AN HOUR OF AT MOST FOUR CHARACTERS (SFHR 6, SFHR 120)");
    }
    std::int16_t h = 0;
    if (fhr_value(at(i), h)) {
      // An hour the open file does not hold is refused with the file's
      // hours: taken, every field after it would be missing.
      if (const std::string why = hour_not_held(h); !why.empty()) {
        skip = 1;
        return refuse_word(why);
      }
      FLGST.wfhr = h;
      GRIDHDR.FHR = h;
      GRIDHDR.TIMOPT = 0;
      SAVLVTM();
      return answer(1);
    }
    // A number that is no whole hour (6., 1.5, 12AB) would be fetched as a
    // field's name: it is refused as the hour it was meant to be.
    const std::string_view v = at(i).trimmed();
    if (!v.empty() && ((v[0] >= '0' && v[0] <= '9') || v[0] == '-' || v[0] == '+' || v[0] == '.')) {
      skip = 1;
      const std::string word(at(i - 1).trimmed());
      return refuse_word("HOUR " + std::string(v) + " IS NO WHOLE HOUR: " + word + " TAKES AN HOUR IN WHOLE HOURS (" +
                         word + " 6, " + word + " 120)");
    }
  }
  if (i >= 3 && (is(at(i - 2), "SFHS") || is(at(i - 2), "FHRS"))) {
    std::int16_t a = 0, b = 0;
    if (fhr_value(at(i - 1), a)) {
      GRIDHDR.FHRS[0] = a;
      if (fhr_value(at(i), b)) {
        GRIDHDR.FHRS[1] = b;
        return answer(2);
      }
    }
  }
  if (i >= 2 && is(at(i - 1), "SLVL")) {
    FLGST.wlevel = upper(rj4(at(i).view()));
    GRIDHDR.LYROPT = 0;
    logline("SLVL=" + FLGST.wlevel.str());
    return answer(1);
  }
  if (i >= 3 && (is(at(i - 2), "SLYR") || is(at(i - 2), "LAYR"))) {
    GRIDHDR.LAYER[0] = upper(rj4(at(i - 1).view()));
    GRIDHDR.LAYER[1] = upper(rj4(at(i).view()));
    return answer(2);
  }
  return Rc::NotMine;
}

// Next blank-separated word of an answer line (taken out of it).
std::string next_word(std::string& line) { return first_word(line); }

// Prompting words; an answer that cannot come cancels the item.
Rc prompting(std::span<Item> items, int i) {
  const Item& it = items[static_cast<std::size_t>(i - 1)];
  const bool first = i == 1;
  auto ask = [&](std::string underscores, std::string question, std::string& ans) {
    g_exec_hooks.wtqdxln(0, underscores);
    g_exec_hooks.wtqdxln(0, question);
    int st = 0;
    g_exec_hooks.getcommand(ans, st);
    return st == 0 && !trim(ans).empty();
  };
  std::string ans;
  if (first && is(it, "SLVL")) {
    if (ask(std::string(51, ' ') + "____", " INPUT DESIRED LEVEL (4 CHARACTERS-RIGHT JUSTIFIED):",
            ans)) {
      FLGST.wlevel = level_text(std::string(trim(ans)));
      GRIDHDR.LYROPT = 0;
    }
    return Rc::EndGroup;
  }
  if (first && is(it, "SLYR")) {
    if (ask(std::string(54, ' ') + "____ ____",
            " INPUT BOTTOM/TOP OF LAYER (2 X 4 CHARS-RIGHT JUSTIFY):", ans)) {
      std::string a = next_word(ans), b = next_word(ans);
      GRIDHDR.LAYER[0] = level_text(a);
      GRIDHDR.LAYER[1] = level_text(b);
    }
    return Rc::EndGroup;
  }
  if ((first && is(it, "SFHR")) || is(it, "FHOR")) {
    if (ask(std::string(48, ' ') + "__", " INPUT FORECAST HOUR (INTEGER, e.g., 12, 24,...):", ans)) {
      long v = 0;
      if (to_int(ans, v) && v >= -32768 && v <= 32767) {
        FLGST.wfhr = static_cast<int>(v);
        GRIDHDR.TIMOPT = 0;
      }
    }
    return Rc::Applied;
  }
  if ((first && is(it, "SFHS")) || is(it, "FHRS")) {
    if (ask(std::string(50, ' ') + "__ __", " INPUT TWO FORECAST HOURS (2 INTEGERS, e.g. 012 024):",
            ans)) {
      long a = 0, b = 0;
      std::string wa = next_word(ans), wb = next_word(ans);
      if (to_int(wa, a) && std::abs(a) <= 32767) GRIDHDR.FHRS[0] = static_cast<std::int16_t>(a);
      if (to_int(wb, b) && std::abs(b) <= 32767) GRIDHDR.FHRS[1] = static_cast<std::int16_t>(b);
    }
    return Rc::Applied;
  }
  return Rc::NotMine;
}

// An hour list read while a time section is shown: the section is set up
// again at its point with the list's hours, so that its columns are the
// list's hours in order of time and its frame and hour labels those of its
// columns (the columns of the hours set up before would stand under labels
// of the new list's hours, in the order the list was written).
Rc time_section_on_new_hours() {
  if (!g_exec_hooks.timsctnsetup) return Rc::EndGroup;
  const std::int16_t level_kind = LVLTIM.IULVL;
  const char* word = level_kind == 3 ? "TSCI" : level_kind == 4 ? "TSCH" : "TSCT";
  char lat[32], lon[32];
  std::snprintf(lat, sizeof lat, "%.4f", static_cast<double>(SECTDEF.TLAT));
  std::snprintf(lon, sizeof lon, "%.4f", static_cast<double>(SECTDEF.TLON));
  std::vector<Item> setup_items = {Item(word), Item(lat), Item(lon)};
  std::vector<char> setup_delims(setup_items.size(), ' ');
  const Name4 station = SECTLBL[0];
  int n = 0;
  const int st = g_exec_hooks.timsctnsetup(setup_items, setup_delims, static_cast<int>(setup_items.size()), {}, {}, {},
                                           0, 0, std::span<int>(EXECST.ISECT, 6), n);
  if (st == 0 || st == 1) {
    SECTLBL[0] = station;
    // The set-up drew the empty frame the next display is drawn into.
    frame_empty_drawn();
  }
  return Rc::EndGroup;
}

// User level and hour lists (item 1).
Rc user_lists(std::span<Item> items) {
  // A list that cannot be read leaves the list in force: the lines of a
  // macro after it would draw sections of another list than the one asked
  // for, so the macro ends there, as after a refused section set-up.
  const auto list_refused = [](const std::string& why) {
    AUTORUN.LJOBSTOP = true;
    return refuse_word(why);
  };
  const Item& w = items[0];
  if (is(w, "ULVL")) {
    LVLTIM.IULVL = 1;
    return Rc::EndGroup;
  }
  if (is(w, "UTIM")) {
    LVLTIM.IUTIM = 1;
    return Rc::EndGroup;
  }
  const bool lv = is(w, "XLVL");
  const std::string word(w.trimmed());
  const std::string kind = lv ? "LEVEL" : "HOUR";
  const std::string ext = lv ? "LVL" : "HRS";
  const std::string typed(items.size() > 1 ? items[1].trimmed() : std::string_view());
  const std::string form = word + " ABCD READS USER/ABCD." + ext;
  // The name is kept in four characters: a longer one would read the file
  // of its first four (THRS ABCDEFGH would read USER/ABCD.HRS), another
  // list than the one asked for.  A name that would leave the USER folder
  // is refused as well.
  if (typed.empty())
    return list_refused(word + " READS " + (lv ? "A " : "AN ") + kind + " LIST FILE OF USER/ AND NO NAME IS WRITTEN: WRITE " +
                       word + " AND THE LIST'S NAME (" + form + ")");
  if (typed.size() > 4)
    return list_refused(kind + " LIST NAME " + typed + " IS LONGER THAN FOUR CHARACTERS: A LIST NAME IS AT MOST FOUR " +
                       "LETTERS OR DIGITS (" + form + ")");
  // Words after the name: hours or levels written on the line (the list is
  // a file), or a word that would be dropped unread.
  std::string extra;
  for (std::size_t k = 2; k < items.size(); ++k)
    if (!items[k].is_blank()) extra += (extra.empty() ? "" : " ") + std::string(items[k].trimmed());
  const auto numeric = [](const std::string& t) {
    return !t.empty() && t.find_first_not_of("0123456789+-. ") == std::string::npos;
  };
  if (!extra.empty() && numeric(typed) && numeric(extra))
    return list_refused(word + " " + typed + " " + extra + " IS REFUSED: " + word + " TAKES THE NAME OF " +
                        (lv ? "A " : "AN ") + kind + " LIST FILE, NOT THE " + (lv ? "LEVELS" : "HOURS") +
                        " - WRITE THE COUNT AND THE " + (lv ? "LEVELS" : "HOURS") + " IN USER/ABCD." + ext + ", THEN " +
                        word + " ABCD");
  if (!extra.empty())
    return list_refused(word + " TAKES ONE LIST NAME: \"" + extra + "\" AFTER " + typed + " WOULD NOT BE READ (" +
                        form + ")");
  if (typed.find('.') != std::string::npos && typed.find_first_of("\\/:") == std::string::npos &&
      typed.find("..") == std::string::npos)
    return list_refused(kind + " LIST NAME " + typed + " IS REFUSED: THE NAME IS WRITTEN WITHOUT ITS EXTENSION, \"." +
                        ext + "\" IS ADDED (" + form + ")");
  if (typed.find_first_of("\\/.:") != std::string::npos)
    return list_refused(kind + " LIST NAME " + typed + " IS REFUSED: \"" +
                       typed[typed.find_first_of("\\/.:")] + "\" WOULD LEAD OUT OF THE FOLDER USER/ (" + form + ")");
  const std::string name(items[1].sub(1, 4));
  // The file is named without the blanks that pad the name to four
  // characters (XLVL AB reads USER/AB.LVL).
  const std::string file = "USER\\" + std::string(rtrim(name)) + "." + ext;
  const std::string shown = "USER/" + std::string(rtrim(name)) + "." + ext;
  logline(std::string(w.view()) + " RESET FILE=" + file);
  if (dir_exists(resolve(file)))
    return list_refused(kind + " LIST FILE " + shown + " IS A FOLDER, NOT A LIST FILE: THE " + kind +
                        " LIST IN FORCE IS KEPT (" + form + ")");
  std::string damage;  // what is wrong with a list file that opens
  TextFile f;
  int st = f.open(resolve(file), OpenStatus::Old);
  // A list that is not there changes nothing: the lists in force would be
  // drawn as if they were the list asked for.
  if (st != IO_OK) {
    g_display_hooks.rderr("FLGSET", file, st);
    const bool there = file_exists(resolve(file));
    return list_refused(kind + " LIST FILE " + shown + (there ? " CANNOT BE OPENED" : " DOES NOT EXIST") +
                       " (IN THE PROGRAM FOLDER): THE " + kind + " LIST IN FORCE IS KEPT - WRITE THE LIST IN " +
                       shown + ", OR NAME A LIST THAT IS THERE (" + form + ")");
  }
  {
    // The reader blanks the level codes before it reads: a list file that
    // opens but cannot be read must not wipe the lists in force.
    const auto saved = std::make_unique<LvlTimBlock>(LVLTIM);
    int record = 0;
    st = RDPLTM(lv ? 1 : 2, f, &record, &damage);
    f.close();
    if (st != 0) {
      std::copy(std::begin(saved->LVL), std::end(saved->LVL), std::begin(LVLTIM.LVL));
      LVLTIM.NLVL = saved->NLVL;
      std::copy(std::begin(saved->ITIMLST), std::end(saved->ITIMLST), std::begin(LVLTIM.ITIMLST));
      LVLTIM.NTIM = saved->NTIM;
      LVLTIM.TINC = saved->TINC;
    }
  }
  if (st != 0) g_display_hooks.rderr("FLGSET", file, st);
  // A list file that is there but damaged is refused by its line: the
  // lists in force stay, and a section drawn after it would not show the
  // list asked for.
  if (!damage.empty()) return list_refused(kind + " LIST FILE " + shown + ", LINE 1: " + upper(damage));
  if (st != 0)
    return list_refused(kind + " LIST FILE " + shown + " HOLDS NO LIST: THE " + kind + " LIST IN FORCE IS KEPT - " +
                       "WRITE THE COUNT IN COLUMNS 1-2, THEN THE " + (lv ? "LEVELS" : "HOURS") +
                       " IN COLUMNS OF FOUR");
  char* dst = lv ? DSPSTA.CULVNM : DSPSTA.CUTMNM;
  for (int q = 0; q < 4; ++q) dst[q] = name[static_cast<std::size_t>(q)];
  SECTHDR[lv ? 3 : 4] = file;
  (lv ? LVLTIM.IULVL : LVLTIM.IUTIM) = 10;
  if (!lv && DSPSTA.LTIME && DSPSTA.LTSDEF) return time_section_on_new_hours();
  return Rc::EndGroup;
}

// Colour words CLR# and BKG#.
Rc colour_word(const Item& it) {
  analyse(it.view());
  const bool plotting = is(it, "CLR*");
  if (!plotting && !is(it, "BKG*")) return Rc::NotMine;
  // The word, alone or with one character: "CLRR1" is no colour word (it
  // is left to the field fetch, which says it knows no such field).
  if (it.trimmed().size() > 4) return Rc::NotMine;
  if (plotting) {
    int n = D(3) == 0 ? 10 : std::min(D(3), 35);
    g_exec_hooks.clrnum(n);
  } else {
    int n = D(3) == 0 ? -1 : std::max(-D(3), -16);
    // SETCOLR turns every negative code into colour 1: select the colour
    // the word names.
    SETCOLR(static_cast<std::int16_t>(-n));
  }
  if (DSPSET.IFRAME > 1) frame_back();
  return Rc::Applied;
}

Rc flgset_tests(GridStack& stack, int nx, int ny, std::int16_t depth, std::span<Item> items,
                 std::span<char> delims, int i, int& skip) {
  // Page, picture, panel and map-area words (their own family).
  auto pages = [&](PageFamily family) { return FLGPAGES(family, depth, items, delims, i, skip); };
  const Item& it = items[static_cast<std::size_t>(i - 1)];
  const Item& i1 = items[0];
  const Item i2 = items.size() > 1 ? items[1] : Item();
  // The ensemble statistics were taken by the line's set-up: nothing more
  // to do.
  if (is(it, "EAVG") || is(it, "EVAR") || is(it, "ESTD")) return Rc::Applied;
  // Page and picture words (first family).
  if (Rc r = pages(PageFamily::MapArea); r != Rc::NotMine) return r;
  if (Rc r = pages(PageFamily::WholeMap); r != Rc::NotMine) return r;
  // The first item's analysis: its letters and the numbers in it.
  analyse(i1.view());
  FLGST.work = i1.sub(1, 8);
  // CNUM: the number of contour intervals, from the next item.
  if (is(i1, "CNUM")) {
    FLGST.work = i2.sub(1, 8);
    int v = 0;
    if (int4_blank_zero(i2.view(), v)) CNTSET.CNUM = v;
    return Rc::EndGroup;
  }
  // TINC: the hour step of a time section, only while one is set up.
  if (is(i1, "TINC")) {
    if (SECTDEF.ICRSST == 1 && SECTDEF.ITIMST == 1) {
      FLGST.work = i2.sub(1, 8);
      int v = 0;
      if (int4_blank_zero(i2.view(), v)) LVLTIM.TINC = static_cast<std::int16_t>(v);
    }
    return Rc::EndGroup;
  }
  // THN*: thinning of plotted values and vectors.
  if (is(i1, "THN*")) return thinning_word(i1);
  // Page and picture words (second family).
  if (Rc r = pages(PageFamily::StationDistance); r != Rc::NotMine) return r;
  // LNW*: the line width of the following contours.
  if (is(it, "LNW*")) {
    analyse(it.view());
    if (D(3) >= 1 && D(3) <= 10) IOPTDQ = D(3);
    return Rc::Applied;
  }
  // VTMP (virtual temperature in the parcel words) and ALWN (the panel window).
  if (is(it, "VTMP")) return VTMP = true, Rc::Applied;
  if (is(it, "ALWN")) return PANELS.LPRTWIN = true, Rc::Applied;
  // The parcel: its position in the table (most unstable, surface based,
  // mixed layer, user selected).
  if (const std::size_t k = table_index(it, UNIT_SYSTEM_WORDS); k < std::size(UNIT_SYSTEM_WORDS))
    return OPTION = static_cast<int>(k), Rc::Applied;
  // ##KM*: a shear layer in kilometres (top 5 km when not given).
  if (is(it, "##KM*")) {
    analyse(it.view());
    SHRLYR.IBOT = 1000 * D(0);
    SHRLYR.ITOP = D(1) == 0 ? 500 : 1000 * D(1);
    SHRLYR.MODE = 1;
    return Rc::Applied;
  }
  // User level and hour lists.
  if (word_in(i1, USER_LIST_WORDS)) return user_lists(items);
  // Station labels on and off, every level, every hour, and PMSV (kept for old macros).
  if (is(it, "STON")) return VERTXT.ISTATX = 1, Rc::Applied;
  if (is(it, "STOF")) return VERTXT.ISTATX = 0, Rc::Applied;
  // ALVL and ATIM keep each other: a time section of all levels and all
  // hours is asked for by the two words on lines of their own before it
  // (the set-up dialog writes ATIM, ALVL, TSCT), and either order must
  // leave both in force.
  if (is(it, "ALVL")) {
    DSPSTA.LALLLV = true;
    DSPSTA.LALLTM = FLGST.all_hours_before;
    return Rc::Applied;
  }
  if (is(it, "ATIM")) {
    DSPSTA.LALLTM = true;
    DSPSTA.LALLLV = FLGST.all_levels_before;
    return Rc::Applied;
  }
  if (is(it, "PMSV")) return Rc::Applied;
  // MAP?: a map outline file by name.
  if (is(it, "MAP?")) {
    MAPRDST.IMAPRD = -1;
    MAPRDST.CMAPRD = it.sub(1, 4);
    return Rc::Applied;
  }
  // Contour-interval and value-bound number words, except in an ensemble
  // probability (whose threshold they are).
  if (!ENSPRBLTY) {
    if (is(it, "CINH")) return Rc::NotMine;
    if (!is(it, "CINT")) {
      Rc r = number_word(it);
      if (r != Rc::NotMine) return r;
    }
  }
  // The wait and label forms, from item i's analysis (made above) or item 1's.
  {
    Rc r = wait_label_form(ENSPRBLTY || is(it, "CINT") ? i1 : it);
    if (r != Rc::NotMine) return r;
  }
  // Display options (contour, fill, vector and value forms).
  {
    Rc r = display_option(items, i);
    if (r != Rc::NotMine) return r;
  }
  // Page and picture words (third family).
  if (Rc r = pages(PageFamily::SavePicture); r != Rc::NotMine) return r;
  if (Rc r = pages(PageFamily::SavedPages); r != Rc::NotMine) return r;
  // ERAS clears the screen now.
  if (is(it, "ERAS")) {
    g_exec_hooks.clrscrn();
    return Rc::Applied;
  }
  // BKWT: black on white, a no-op in this program kept for old macros.
  if (is(it, "BKWT")) {
    if (g_trace) logline("blkwht start");
    if (g_trace) logline("blkwht end");
    return Rc::EndGroup;
  }
  // Saving and restoring the level (SVLV, RSLV) and the layer (SVLY, RSLY).
  if (is(it, "SVLV")) return FLGST.savlvl = FLGST.wlevel.view(), Rc::Applied;
  if (is(it, "RSLV")) return FLGST.wlevel = FLGST.savlvl.view(), Rc::Applied;
  if (is(it, "SVLY")) {
    FLGST.savlyr[0] = GRIDHDR.LAYER[0].view();
    FLGST.savlyr[1] = GRIDHDR.LAYER[1].view();
    return Rc::Applied;
  }
  if (is(it, "RSLY")) {
    GRIDHDR.LAYER[0] = FLGST.savlyr[0].view();
    GRIDHDR.LAYER[1] = FLGST.savlyr[1].view();
    return Rc::Applied;
  }
  // The layer modes of the layer words, in the order of their table;
  // "LEVL" (mode 0) waits for test 28.
  static constexpr int layer_modes[] = {1, 1, 2, 2, 3, 4, 5, 5, 0};
  static_assert(std::size(layer_modes) == std::size(LAYER_OPTION_WORDS));
  if (const std::size_t k = table_index(it, LAYER_OPTION_WORDS); k < std::size(LAYER_OPTION_WORDS) &&
                                                                !is(it, "LEVL"))
    return GRIDHDR.LYROPT = layer_modes[k], Rc::Applied;
  // CINT: the contour interval, from the number after it or the field.
  if (is(it, "CINT")) return cint_word(stack, nx, ny, depth);
  // Options written before their values (the item two or one to the left).
  {
    Rc r = trailing(items, i, skip, depth);
    if (r != Rc::NotMine) return r;
  }
  // A level word on its own.  Its code is four characters: a longer word
  // (10000M, 50000) would be read as its first four.
  if (level_word(it)) {
    const std::string x(it.trimmed());
    // A number after CINT is meant as its interval: CINT takes none (it
    // takes the interval from the field or asks for it), and the interval
    // is written in the word.  Read as a level it would be dropped without
    // a word (CINT 1E30, CINT 5); a level the file holds stays a level.
    if (i > 1 && is(items[static_cast<std::size_t>(i - 2)], "CINT") && !file_level_code(x)) {
      if (plain_number(x))
        return refuse_word("\"" + x + "\" AFTER CINT IS NOT TAKEN BY IT: CINT TAKES NO NUMBER - WRITE THE INTERVAL IN "
                           "THE WORD, CI" + x + " (ABOVE 0)");
      if (exponent_number(x))
        return refuse_word("\"" + x + "\" AFTER CINT IS NOT TAKEN BY IT: CINT TAKES NO NUMBER - WRITE THE INTERVAL IN "
                           "THE WORD IN PLAIN DIGITS, ABOVE 0 (CI60, CI.5)");
    }
    if (x.size() > 4)
      return refuse_word("WORD " + x + " IS NO LEVEL: A LEVEL IS AT MOST FOUR CHARACTERS (500, 1000, SFC, 10M, 100M)");
    return FLGST.level_taken = true, Rc::Applied;
  }
  // Words that ask for their value at the prompt.
  {
    Rc r = prompting(items, i);
    if (r != Rc::NotMine) return r;
  }
  // The hour modes 1 to 6 (the position in their table), and LEVL, which
  // waits until the level words above have had their turn.
  if (const std::size_t k = table_index(it, TIME_OPTION_WORDS); k < std::size(TIME_OPTION_WORDS))
    return GRIDHDR.TIMOPT = static_cast<int>(k) + 1, Rc::Applied;
  if (is(it, "LEVL")) return GRIDHDR.LYROPT = 0, Rc::Applied;
  // Page and picture words (last family).
  if (Rc r = pages(PageFamily::Panels); r != Rc::NotMine) return r;
  // An hour word (FH+, FH-, F012 and the like) sets the working hour.
  if (word_in(it, HOUR_WORDS)) {
    // "F" and at most three digits: a longer word would be read as its
    // first four characters.
    if (it[0] == 'F' && it.trimmed().size() > 4)
      return refuse_word("WORD " + std::string(it.trimmed()) +
                         " IS NO HOUR: AN HOUR IS F AND AT MOST THREE DIGITS (F6, F06, F120), OR SFHR 120");
    std::int16_t h = 0;
    int st = 999;
    INTFHR(it.sub(1, 4), h, st);
    if (st == 0) {
      // Another hour written after this one with only levels between them
      // (DUMP HGHT 500 F012 F024) was taken first and is now overwritten:
      // two hours where one is taken are refused, naming the one that
      // would not be used.
      for (int j = i + 1; j <= static_cast<int>(items.size()); ++j) {
        const Item& next = items[static_cast<std::size_t>(j - 1)];
        if (next.is_blank()) break;
        if (word_in(next, HOUR_WORDS)) {
          std::int16_t h2 = 0;
          int st2 = 999;
          INTFHR(next.sub(1, 4), h2, st2);
          if (st2 != 0) break;
          const std::string a(it.trimmed()), b(next.trimmed());
          return refuse_word("TWO HOURS WRITTEN WHERE ONE IS TAKEN: " + a + " WOULD BE USED AND " + b +
                             " NOT - WRITE ONE HOUR (SFHS " + a + " " + b + " AND A TIME WORD, TDIF, TAVE, FOR TWO)");
        }
        if (!level_word(next)) break;
      }
      FLGST.wfhr = h;
      GRIDHDR.TIMOPT = 0;
      return Rc::Applied;
    }
  }
  // Colour words.
  {
    Rc r = colour_word(it);
    if (r != Rc::NotMine) return r;
  }
  return Rc::NotMine;
}

}  // namespace

Rc FLGSET(GridStack& stack, int nx, int ny, std::int16_t& depth, std::span<Item> items,
           std::span<char> delims, int i, int& skip) {
  if (g_trace)
    logline("*****flgset start " + std::to_string(CNTSET.LBLOPT) + " " + std::to_string(depth));
  skip = 0;
  FLGST.level_taken = false;
  FLGST.all_levels_before = DSPSTA.LALLLV;
  FLGST.all_hours_before = DSPSTA.LALLTM;
  DSPSTA.LALLLV = false;
  DSPSTA.LALLTM = false;
  FLGST.wlevel = GRIDHDR.LEVEL.view();
  // In a time section FHR is the hour the section loop is at; the user's
  // hour is IFHRCUR, which a taken call stores the working hour into.  From
  // the loop's hour the section's last hour became the user's, and the
  // lines after the section (a "PLAN" puts FHR back to IFHRCUR) asked for
  // fields at that hour.
  FLGST.wfhr = SECTDEF.ITIMST != 1 ? IFHRCUR : GRIDHDR.FHR;
  Rc status = Rc::NotMine;
  if (i < 1 || static_cast<std::size_t>(i) > items.size()) return Rc::NotMine;
  if (FLGST.LFIRST) {
    FLGST.LFIRST = false;
    if (!load_known_levels()) {
      logline("FLGSET: CURRLEV.DSP COULD NOT BE READ - NO KNOWN LEVELS");
      status = Rc::EndGroup;
    }
  }
  if (status == Rc::NotMine) status = flgset_tests(stack, nx, ny, depth, items, delims, i, skip);
  if (status == Rc::Applied || status == Rc::EndGroup) {
    LVLTIM.LVLCUR = FLGST.wlevel.view();
    IFHRCUR = static_cast<std::int16_t>(FLGST.wfhr);
    if (SECTDEF.ITIMST == 1) {
      GRIDHDR.FHR = static_cast<std::int16_t>(FLGST.wfhr);
      if (SECTDEF.ICRSST == 1) GRIDHDR.LEVEL = FLGST.wlevel.view();
    }
    SAVSPEC.IFHR = GRIDHDR.FHR;
  }
  if (g_trace) logline("flgset end ");
  return status;
}

}  // namespace zv
