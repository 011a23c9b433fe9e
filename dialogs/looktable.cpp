// Lookup lists of named locations and their choice dialog.
#include "dialogs/looktable.h"

#include <algorithm>
#include <cerrno>
#include <fstream>

#include "common/datafile.h"
#include "common/ffmt.h"
#include "common/paths.h"
#include "common/runlog.h"
#include "common/text.h"
#include "kit/kit.h"
#include "shell/messages.h"

namespace zv {

namespace {

// Offers the named locations of a list file in a dialog and returns the columns of the chosen line
// as text slots. The kind selects both the file and the column table. MENUDISPLAYLOOKTABLE reads
// the lines, shows the names from their first 16 columns, waits for the choice and cuts up the
// line at that position, so names and lines must stay in the same order. Every exit without a
// choice leaves choice at -999.
constexpr int DLG = 108, F_LIST = 1014, B_OK = 1029, B_CANCEL = 1030;
constexpr std::size_t SLOT_LEN = 72, NAME_LEN = 16;

// First column (1-based) and width of each field after the name.
struct Column {
  int first, width;
};
// The tables are static, so the returned reference stays valid. An unknown kind gets the empty
// table and thus no fields.
const std::vector<Column>& columns(int kind) {
  static const std::vector<Column> area = {{17, 6}, {23, 1}, {24, 7}, {31, 1}, {32, 3}};
  static const std::vector<Column> cros = {{17, 6}, {23, 1}, {24, 7}, {31, 1},
                                           {32, 6}, {38, 1}, {39, 7}, {46, 1}};
  static const std::vector<Column> time = {{17, 6}, {23, 1}, {24, 7}, {31, 1}};
  static const std::vector<Column> none;
  return kind == 1 ? area : kind == 2 ? cros : kind == 3 ? time : none;
}

bool end_marker(std::string_view line) {
  // The marker must start in column 1 and be followed by blanks up to column 16. Padding lets a
  // line that ends right after the marker match too, and text beyond column 16 is not looked at.
  return pad(line.substr(0, std::min(line.size(), NAME_LEN)), NAME_LEN) == "***DELETED***   ";
}

// Waits for OK or Cancel of the list; the chosen entry (0: none or cancel).
int wait_choice() {
  for (;;) {
    // In automatic mode nobody can press a button once the scripted events are used up, so this
    // counts as a cancel instead of waiting forever.
    if (LAUTOMODE && kit::script::pending_events() == 0) return 0;
    const kit::Event ev = kit::wait_event();
    if (ev.type == kit::kEvClose || ev.type == kit::kEvNone) return 0;
    // Events of other windows and other kinds are passed over.
    if (ev.type != kit::kEvButton || ev.v[0] != DLG) continue;
    if (ev.value() == B_CANCEL) return 0;
    if (ev.value() == B_OK) {
      kit::dialog_select(DLG);
      return kit::get_option(F_LIST);
    }
  }
}

}  // namespace

std::string lookup_file(int kind) {
  switch (kind) {
    case 1: return "DATA\\AREA.DSP";
    case 2: return "DATA\\CROS.DSP";
    case 3: return "DATA\\TIME.DSP";
    default: return {};
  }
}

std::vector<std::string> lookup_fields(int kind, std::string_view line) {
  std::vector<std::string> out;
  for (const Column& c : columns(kind)) {
    const std::size_t at = static_cast<std::size_t>(c.first - 1);
    // A start beyond the end of the line would make substr throw, so such a field is taken as
    // empty. A line of 20 characters gives four characters for the field at column 17 and blanks
    // for the rest.
    const std::string_view f = at < line.size() ? line.substr(at, static_cast<std::size_t>(c.width)) : std::string_view();
    out.push_back(pad(f, SLOT_LEN));
  }
  return out;
}

std::string lookup_error_text(int kind, int code) {
  return lookup_file(kind) + " DSPLOOK " + ffmt::I(code, 4, 4);
}

bool read_lookup_lines(const std::string& path, std::vector<std::string>& lines, int& code) {
  lines.clear();
  code = 0;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    // Opening a stream need not set errno; the fallback keeps the reported code from being 0.
    code = errno != 0 ? errno : ENOENT;
    return false;
  }
  std::string line;
  while (std::getline(in, line)) {
    // The file is opened in binary mode, so the carriage return of a CRLF ending is still there
    // and would otherwise end up in the last field.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // The marker closes the list even when more lines follow it.
    if (end_marker(line)) return true;
    // Tested before the line is added, so the list never exceeds the maximum. A list cut short
    // still counts as read.
    if (static_cast<int>(lines.size()) >= LOOKUP_MAX_ENTRIES) {
      logline("DSPLOOK: " + path + " HAS MORE THAN " + std::to_string(LOOKUP_MAX_ENTRIES) +
              " ENTRIES, THE REST IS IGNORED");
      return true;
    }
    lines.push_back(line);
  }
  return true;
}

std::vector<std::string> lookup_list_texts(const std::vector<std::string>& lines) {
  std::vector<std::string> names;
  std::size_t longest = 0;
  for (const std::string& l : lines) {
    names.emplace_back(rtrim(std::string_view(l).substr(0, std::min(l.size(), NAME_LEN))));
    longest = std::max(longest, names.back().size());
  }
  for (std::string& n : names) n = pad(n, longest);
  // The blank entry makes the texts one longer than the lines; the caller has to allow for a
  // choice past the last line.
  names.emplace_back(longest, ' ');
  return names;
}

void MENUDISPLAYLOOKTABLE(int kind, int nslots, std::vector<std::string>& slots, int& choice) {
  if (g_trace) logline("MenuDisplayLookTable (MDLT) start");
  choice = -999;
  auto end = [] {
    if (g_trace) logline("MenuDisplayLookTable (MDLT) end");
  };
  const std::string name = lookup_file(kind);
  if (name.empty()) {
    logline("DSPLOOK: UNKNOWN LIST KIND " + std::to_string(kind));
    return end();
  }
  std::vector<std::string> lines;
  int code = 0;
  // A missing list is reported, never created empty.
  if (!read_lookup_lines(resolve(name), lines, code)) {
    const std::string ins = lookup_error_text(kind, code);
    WRTMSG(3, 2, 0, 1, 1, ins, static_cast<int>(ins.size()));
    logline("DSPLOOK: " + ins);
    return end();
  }
  if (!kit::dialog_load(DLG)) {
    logline("DSPLOOK: DIALOG 108 NOT AVAILABLE");
    return end();
  }
  const std::vector<std::string> texts = lookup_list_texts(lines);
  kit::put_options(F_LIST, texts);
  kit::put_option(F_LIST, 0);
  kit::dialog_show(kit::ShowMode::Modeless);
  const int chosen = wait_choice();
  kit::dialog_unload(DLG);
  // Covers cancel and OK without a selection, which both arrive as a number below 1.
  if (chosen < 1 || chosen > static_cast<int>(texts.size())) return end();
  choice = chosen;
  // The empty entry after the last name reads the (blank) end-marker line.
  const std::string line = chosen <= static_cast<int>(lines.size()) ? lines[static_cast<std::size_t>(chosen - 1)]
                                                                     : std::string();
  const std::vector<std::string> f = lookup_fields(kind, line);
  // The smaller of the field count and nslots is copied, a negative nslots counting as 0. Slots
  // grow if needed but never shrink, and those past the copied ones keep their text.
  const std::size_t n = std::min<std::size_t>(f.size(), static_cast<std::size_t>(std::max(nslots, 0)));
  if (slots.size() < n) slots.resize(n);
  for (std::size_t k = 0; k < n; ++k) slots[k] = f[k];
  end();
}

}  // namespace zv
