#include "shell/tokenise.h"

#include <cctype>
#include <utility>

#include "common/datafile.h"
#include "common/hooks_data.h"
#include "common/runlog.h"
#include "common/words.h"

namespace zv {

namespace {

bool is_blank(std::string_view s) {
  for (char c : s)
    if (c != ' ') return false;
  return true;
}

// 1-based position of the first ch in w, 0 when absent.
std::size_t pos1(std::string_view w, char ch) {
  std::size_t p = w.find(ch);
  return p == std::string_view::npos ? 0 : p + 1;
}

// Lines whose words after the first are text as typed: the text words
// ("TEXT", and "TUTR" that stands for it, write their text as "TXT1"
// does) and the picture name of "SAVS".
bool raw_text_start(std::string_view s) {
  std::string_view f3 = s.substr(0, 3), f4 = s.substr(0, 4);
  // "TEXT" as a word of its own ("TEXTS." names a macro), and
  const bool word4 = s.size() == 4 || (s.size() > 4 && s[4] == ' ');
  // "SAVS" too ("SAVSMAPS." names a macro).
  return f3 == Word("TXT") || f3 == Word("txt") || f3 == Word("LTX") || f3 == Word("ltx") ||
         (word4 && (f4 == Word("SAVS") || f4 == Word("savs") || f4 == Word("TEXT") || f4 == Word("text") ||
                    f4 == Word("TUTR") || f4 == Word("tutr")));
}

std::string ljust555(std::string_view s) { return pad(ltrim(s), LEN_CMDLINE); }

// A line that begins with SAVS and holds a drawing after its name ("SAVS
// X/HGHT 500": a "/" or "&" followed by more than one word) is the drawing
// with SAVS after it ("HGHT 500 & SAVS X"), so that the picture saved is
// the one the line draws.  A name with a "/" in it ("SAVS data/t850") and a
// text line after the mark stay the name.  Empty when the line is no such
// line.
std::string drawing_before_savs(std::string_view r) {
  const std::string_view t = trim(r);
  if (t.size() < 5 || (t.substr(0, 4) != WordStart("SAVS") && t.substr(0, 4) != WordStart("savs")) || t[4] != ' ')
    return {};
  const std::string_view rest = ltrim(t.substr(5));
  const std::size_t mark = rest.find_first_of("/&");
  if (mark == std::string_view::npos || mark == 0) return {};
  const std::string_view name = trim(rest.substr(0, mark));
  const std::string_view after = trim(rest.substr(mark + 1));
  if (name.empty() || after.find(' ') == std::string_view::npos || raw_text_start(after) ||
      after.find_first_of("/&") == 0)
    return {};
  return std::string(after) + " & SAVS " + std::string(name);
}

}  // namespace

namespace {
// Whether the last line cut lost items past the 50th.
bool g_line_cut = false;
// The picture names of the last line cut, as typed.
std::vector<std::string> g_picture_names;

// The user learns that the end of a long line was not obeyed: a box in the
// window (the text line would be drawn over by the command's picture), the
// run log and (through the caller, who knows the line) the job's failure in
// automatic mode.
void say_line_cut() {
  static constexpr const char* kCut = LINE_CUT_REASON;
  g_line_cut = true;
  logline(LAUTOMODE ? LINE_CUT_JOB_REASON : kCut);
  if (!LAUTOMODE && g_data_hooks.msgbox) g_data_hooks.msgbox("Command Line", kCut, 0, 1);
}
}  // namespace

bool last_line_cut() { return g_line_cut; }

const std::vector<std::string>& last_picture_names() { return g_picture_names; }

namespace {
// Where the picture name that begins text r (the text after a SAVS written
// after other words) ends: at the first "&", or at the first "/" with more
// than one word after it before the next "&" or the line's end (HGHT
// 500/SAVS T500/TEMP 850 saves T500 before TEMP 850 runs); npos when the
// name runs to the line's end.  A "/" that joins the name to no command
// stays in it, for the name's check to refuse by what was typed: one that
// begins it (SAVS /tmp/z500, a path from the disk's top), one with nothing
// after it (SAVS maps/, a folder), and one with a single word after it
// (SAVS maps/z500, a name the picture folder holds as MAPS&Z500).
std::size_t picture_name_end(std::string_view r) {
  for (std::size_t m = r.find_first_of("/&"); m != std::string_view::npos; m = r.find_first_of("/&", m + 1)) {
    if (r[m] == '&') return m;
    if (trim(r.substr(0, m)).empty()) continue;
    const std::size_t amp = r.find('&', m + 1);
    const std::string_view after =
        trim(r.substr(m + 1, amp == std::string_view::npos ? std::string_view::npos : amp - m - 1));
    if (after.empty() || after.front() == '/' || after.find(' ') == std::string_view::npos) continue;
    return m;
  }
  return std::string_view::npos;
}
}  // namespace

namespace {
bool g_chars_cut = false;
}  // namespace

std::string line_of_length(std::string_view line) {
  g_chars_cut = line.size() > LEN_CMDLINE && !trim(line.substr(LEN_CMDLINE)).empty();
  return pad(line, LEN_CMDLINE);
}

bool line_chars_cut() { return std::exchange(g_chars_cut, false); }

int CONVSTRG2CMD(std::string_view line, ItemArr& items, DlmArr& dlm) {
  g_line_cut = false;
  g_picture_names.clear();
  CLRCMD(items.data(), dlm.data(), static_cast<int>(MAX_ITEMS));
  std::string r = ljust555(line.substr(0, std::min(line.size(), LEN_CMDLINE)));

  if (const std::string drawing = drawing_before_savs(r); !drawing.empty())
    return CONVSTRG2CMD(drawing, items, dlm);

  if (raw_text_start(r)) {
    RAWTXT = std::string_view(r).substr(4);
    std::string w = first_word(r);
    items[0] = std::string_view(w).substr(0, std::min<std::size_t>(w.size(), LEN_ITEM));
    r = ljust555(r);
    if (std::string_view(upper(w)) == Word("SAVS")) g_picture_names.emplace_back(trim(r));
    std::size_t len = rtrim(r).size();
    int k = 2;
    for (;; ++k) {
      std::size_t b = 11 * static_cast<std::size_t>(k - 2);
      items[k - 1] = std::string_view(r).substr(b, LEN_ITEM);
      dlm[k - 1] = r[b + 10];
      std::size_t next = 11 * static_cast<std::size_t>(k - 1) + 1;
      if (next > len) break;
      if (k == static_cast<int>(MAX_ITEMS)) {
        logline("CONVSTRG2CMD: MORE THAN 50 ITEMS - REST OF LINE DROPPED");
        say_line_cut();
        break;
      }
    }
    return k;
  }

  if (is_blank(r)) return 1;

  int i = 1;
  bool first = true;
  while (true) {
    if (is_blank(r)) {  // an empty item with a blank delimiter ends the cut
      if (i <= static_cast<int>(MAX_ITEMS)) ++i;
      break;
    }
    if (i > static_cast<int>(MAX_ITEMS)) {
      logline("CONVSTRG2CMD: MORE THAN 50 ITEMS - REST OF LINE DROPPED");
      say_line_cut();
      break;
    }
    std::size_t lr = rtrim(r).size();
    std::string w = first_word(r);
    r = ljust555(r);
    static constexpr std::string_view attach = "&/([)],";
    // A "/" after SAVS begins the picture's name (HGHT 500/SAVS /tmp/z500),
    // for the name's check to see it.
    const std::size_t word_at = w.find_last_of("/&") == std::string::npos ? 0 : w.find_last_of("/&") + 1;
    const bool name_slash = r[0] == '/' && std::string_view(upper(std::string_view(w).substr(word_at))) == Word("SAVS");
    if (attach.find(r[0]) != std::string_view::npos && !name_slash) {
      w.push_back(r[0]);
      r[0] = ' ';
    }
    // Cut after the first group mark of the word, so that a word holding
    // both ("WIND&THTA/XSCT") gives one item per name; the rest is cut on
    // the next passes.
    const std::size_t pa = pos1(w, '&'), ps = pos1(w, '/');
    const std::size_t p = (pa == 0 || ps == 0) ? std::max(pa, ps) : std::min(pa, ps);
    if (p > 0 && w.size() >= p + 3) {
      std::string tail = w.substr(p);
      w.resize(p);
      r = pad(tail + " " + r, LEN_CMDLINE);
    }
    std::size_t pcolon = 0, pdot = 0;
    if (first) {
      pcolon = pos1(w, ':');
      pdot = pos1(w, '.');
      if (pdot == 3 && w.size() >= 2 && w[0] == 'C' && w[1] == 'I') pdot = 0;
      first = false;
    }
    std::size_t c = pcolon;
    if (c == 0) c = pdot;
    for (char ch : std::string_view(",])[(/&")) {
      if (c != 0) break;
      c = pos1(w, ch);
    }
    if (c == 0) {
      items[i - 1] = std::string_view(w).substr(0, std::min(w.size(), LEN_ITEM));
      dlm[i - 1] = ' ';
    } else {
      items[i - 1] = std::string_view(w).substr(0, std::min(c - 1, LEN_ITEM));
      dlm[i - 1] = w[c - 1];
    }
    ++i;
    if (w.size() == lr) break;
    // SAVS after other words ("HGHT 500 & SAVS X"): its picture's name is
    // the text up to the next group mark, as typed (blanks, more than ten
    // characters), cut into fixed slots as a line beginning with SAVS is.
    if (i > 2 && dlm[i - 2] == ' ' && upper(items[i - 2].trimmed()) == Word("SAVS")) {
      const std::size_t mark = picture_name_end(r);
      const std::string name(trim(std::string_view(r).substr(0, mark)));
      g_picture_names.push_back(name);
      const char d = mark == std::string::npos ? ' ' : r[mark];
      r = ljust555(mark == std::string::npos ? std::string_view() : std::string_view(r).substr(mark + 1));
      if (name.empty()) {
        // "SAVS & TEMP 850": no name; the mark still ends the group.
        dlm[i - 2] = d;
      }
      for (std::size_t b = 0; b < name.size(); b += LEN_ITEM + 1) {
        if (i > static_cast<int>(MAX_ITEMS)) break;
        items[i - 1] = std::string_view(name).substr(b, LEN_ITEM);
        dlm[i - 1] = b + LEN_ITEM < name.size() ? name[b + LEN_ITEM] : d;
        ++i;
      }
      // A name whose last character stands where a delimiter goes: the mark
      // ends the group in a slot of its own.
      if (!name.empty() && name.size() % (LEN_ITEM + 1) == 0 && d != ' ' && i <= static_cast<int>(MAX_ITEMS)) {
        items[i - 1].blank();
        dlm[i - 1] = d;
        ++i;
      }
      if (i > static_cast<int>(MAX_ITEMS) && !is_blank(r)) {
        logline("CONVSTRG2CMD: MORE THAN 50 ITEMS - REST OF LINE DROPPED");
        say_line_cut();
        break;
      }
      if (is_blank(r)) break;
    }
  }
  return i;
}

void CLRCMD(Item* items, char* dlm, int n) {
  for (int k = 0; k < n; ++k) {
    items[k].blank();
    dlm[k] = ' ';
  }
}

std::string COMPRESSSTRING(const ItemArr& items, const DlmArr& dlm, int& len) {
  std::string out(LEN_CMDLINE, ' ');
  len = 0;
  if (items[0].is_blank()) return out;
  bool dot = false, text = false;
  // SAVS after other words: the slots of its picture's name, up to the one
  // whose delimiter is a group mark, are text run together; the words
  // before and after them are written as words (the line comes back as it
  // is cut again: "HGHT 500 & SAVS my pic & TEMP 850").
  std::size_t savs_at = MAX_ITEMS;
  for (std::size_t k = 0; k < MAX_ITEMS; ++k) {
    if (dlm[k] == '.') dot = true;
    else if (!items[k].is_blank()) dot = false;
    std::string_view v = items[k].view();
    if (k > 0 && !text && savs_at == MAX_ITEMS && items[k].trimmed() == Word("SAVS") && dlm[k] == ' ')
      savs_at = k;
    else if (v.substr(0, 3) == WordStart("TXT") || v.substr(0, 3) == WordStart("LTX") ||
             v.substr(0, 4) == WordStart("SAVS"))
      text = true;
    if (items[k].is_blank()) break;
  }
  if (text || dot) savs_at = MAX_ITEMS;
  std::size_t name_end = MAX_ITEMS;  // the last slot of SAVS's name
  if (savs_at < MAX_ITEMS) {
    name_end = MAX_ITEMS - 1;
    for (std::size_t k = savs_at + 1; k < MAX_ITEMS; ++k)
      if (dlm[k] == '&' || dlm[k] == '/') {
        name_end = k;
        break;
      }
  }
  std::size_t p = 1;
  auto put = [&](std::size_t at, std::string_view s) {  // 1-based, cut at 555
    for (std::size_t j = 0; j < s.size() && at - 1 + j < LEN_CMDLINE; ++j) out[at - 1 + j] = s[j];
  };
  for (std::size_t k = 0; k < MAX_ITEMS; ++k) {
    const bool in_name = k > savs_at && k <= name_end;
    if (items[k].is_blank() && !(in_name && dlm[k] != ' ')) continue;
    std::string_view it = items[k].trimmed();
    const bool run_together = ((dot || text) && !(text && k == 0 && !dot)) || in_name;
    if (in_name && k < name_end) {
      // a slot of the name whole, its blanks too
      put(p, items[k].view());
      put(p + LEN_ITEM, std::string_view(&dlm[k], 1));
    } else if (!run_together && !(text && k == 0)) {
      put(p, it);
      put(p + it.size() + 1, std::string_view(&dlm[k], 1));
    } else if (!run_together) {
      put(p, items[k].view());
    } else {
      put(p, it);
      put(p + it.size(), std::string_view(&dlm[k], 1));
    }
    std::size_t t = rtrim(out).size();
    if (in_name && k < name_end) t = p + LEN_ITEM;  // blanks that end a slot are the name's
    p = run_together ? t + 1 : t + 2;
    if (p > LEN_CMDLINE) p = LEN_CMDLINE + 1;
  }
  len = static_cast<int>(p);
  return out;
}

void UPRCAS(Item* items, int n) {
  for (int k = 0; k < n; ++k)
    for (std::size_t j = 0; j < LEN_ITEM; ++j) {
      char& c = items[k][j];
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
}

void UPRCS1(char* text, int n) {
  for (int j = 0; j < n; ++j)
    text[j] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[j])));
}

void CHSTRP(const Item* in_items, const char* in_dlm, Item* out_items, char* out_dlm, int n) {
  bool copy = in_dlm[0] == '.' || in_dlm[0] == ';' || in_items[0].view().substr(0, 3) == WordStart("TXT") ||
              in_items[0] == Word("TEXT");
  if (copy) {
    for (int k = 0; k < n; ++k) {
      out_items[k] = in_items[k].view();
      out_dlm[k] = in_dlm[k];
    }
    return;
  }
  std::string s;
  s.reserve(11 * static_cast<std::size_t>(n));
  for (int k = 0; k < n; ++k) {
    s.append(in_items[k].view());
    s.push_back(in_dlm[k]);
  }
  for (char& c : s) {
    if (c == ',' || c == '(' || c == ')' || c == '[' || c == ']' || c == '{' || c == '}') c = ' ';
    else if (c == '/') c = '&';
  }
  s = pad(ltrim(s), s.size());
  for (int k = 0; k < n; ++k) {
    out_items[k] = std::string_view(s).substr(11 * static_cast<std::size_t>(k), 10);
    out_dlm[k] = s[11 * static_cast<std::size_t>(k) + 10];
  }
}

std::string slot_form(const ItemArr& items, const DlmArr& dlm, int nslots) {
  std::string s;
  for (int k = 0; k < nslots; ++k) {
    s.append(items[k].view());
    if (k + 1 < nslots) s.push_back(dlm[k]);
  }
  return s;
}

}  // namespace zv
