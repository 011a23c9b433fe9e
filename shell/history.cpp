/*
 * Keeps command lines in CMDS.LST as fixed-width records, newest first, and lists, shows or
 * recalls them by label. LSTCMD handles the current line and history_record a batch; both add
 * through record_lines, which rewrites the whole file after copying the earlier records to
 * CMDS.CPY. A recall overwrites the caller's items and delimiters in place. GETCOMMAND stands
 * apart: it touches no history and waits for the typed answer to a prompt.
 */
#include "shell/history.h"

#include <utility>
#include <vector>

#include "common/paths.h"
#include "common/recfile.h"
#include "common/runlog.h"
#include "common/words.h"
#include "shell/interp.h"
#include "shell/interp_services.h"
#include "common/textutil.h"

namespace zv {

namespace {

constexpr std::size_t REC_LEN = 549;

void record_to_slots(const std::string& rec, ItemArr& items, DlmArr& dlm) {
  std::string r = pad(rec, REC_LEN);
  // A slot is 11 columns wide: item 2 is read from column 22 and its delimiter from column 32. The
  // last item has no delimiter, hence the guard below.
  for (std::size_t k = 0; k < MAX_ITEMS; ++k) {
    items[k] = std::string_view(r).substr(11 * k, LEN_ITEM);
    if (k + 1 < MAX_ITEMS) dlm[k] = r[11 * k + 10];
  }
}

// Record: the lines given (the newest first) before the records of the
// open history, which keeps its newest 21; CMDS.CPY gets the records as
// they were.  The history file is closed.
void record_lines(TextFile& lst, const std::vector<std::string>& newest_first) {
  // The old records must be in memory before anything is written, because the same file is
  // rewritten from its start below.
  std::vector<std::string> old;
  lst.rewind();
  std::string rec;
  for (int n = 1; n <= HISTORY_RECORDS && lst.read_line(rec); ++n) old.push_back(rec);
  {
    TextFile cpy;
    if (cpy.open(resolve("CMDS.CPY"), OpenStatus::Unknown) == 0) {
      cpy.rewind();
      cpy.write_lines(old);
      cpy.close();
    }
  }
  std::vector<std::string> fresh;
  fresh.reserve(HISTORY_RECORDS);
  for (const std::string& l : newest_first)
    if (fresh.size() < static_cast<std::size_t>(HISTORY_RECORDS)) fresh.push_back(l);
  for (std::size_t n = 0; n < old.size() && fresh.size() < static_cast<std::size_t>(HISTORY_RECORDS); ++n)
    fresh.push_back(old[n]);
  lst.rewind();
  lst.write_lines(fresh);
  lst.close();
}

}  // namespace

char history_label(int n) {
  if (n >= 1 && n <= 9) return static_cast<char>('0' + n);
  // 10 gives 'A' and 21 gives 'L'.
  if (n >= 10 && n <= 21) return static_cast<char>('A' + n - 10);
  return ' ';
}

void history_create() {
  for (const char* name : {"CMDS.LST", "CMDS.CPY"}) {
    TextFile f;
    if (f.open(resolve(name), OpenStatus::Unknown) != 0) continue;
    f.rewind();
    f.write_lines(std::vector<std::string>(22, std::string(REC_LEN, ' ')));
    f.close();
  }
}

void LSTCMD(ItemArr& items, DlmArr& dlm, int nrep, int& status) {
  TraceScope trace("LSTCMD");
  status = 0;
  auto& sv = interp_services();
  char ch[10];
  std::int16_t val[10];
  CCHSUB10(items[0].view(), ch, val);
  TextFile lst;
  if (lst.open(resolve("CMDS.LST"), OpenStatus::Unknown) != 0) {
    logline("LSTCMD: UNABLE TO OPEN CMDS.LST");
    return;
  }
  if (items[0] == Word("CMDS") || items[0] == Word("LCMD")) {
    sv.WTQDXLN(0, std::string(13, ' '));
    sv.WTQDXLN(0, "INPUT 4 LETTER COMMANDS AND DELIMITERS, MENU, EXIT, OR RPT#");
    lst.rewind();
    sv.WTQDXLN(0, "                -->> LISTING OF LAST COMMANDS <<--");
    for (int n = 1; n <= HISTORY_RECORDS; ++n) {
      std::string rec;
      // A history shorter than the listing shows blank rows instead of repeating the last record
      // read.
      if (!lst.read_line(rec)) rec.clear();
      sv.WTQDXLN(4 + n, std::string(" RPT") + history_label(n) + "-" + pad(rec, REC_LEN));
    }
    status = 1;
    lst.close();
    return;
  }
  // For any other nrep, nothing is recalled, shown or recorded; the listing above works
  // regardless.
  if (nrep != 1) {
    lst.close();
    return;
  }
  std::string_view i1 = items[0].view();
  bool recall = i1.substr(0, 3) == WordStart("RPT"), show = i1.substr(0, 3) == WordStart("CMD");
  int recno = 0;
  if (recall || show) {
    int v = val[3];
    // "L" (22) picks record 21. A value outside both ranges leaves recno 0, and the line is then
    // recorded like an ordinary one.
    if (v >= 1 && v <= 9) recno = v;
    else if (v >= 11 && v <= 22) recno = v - 1;  // "A" (11) is record 10
  }
  if (recno >= 1 && recno <= HISTORY_RECORDS) {
    // Read now, since record_to_slots overwrites dlm with the recalled delimiters.
    bool amp = dlm[0] == '&';
    std::string rec;
    lst.rewind();
    for (int n = 1; n <= recno; ++n)
      if (!lst.read_line(rec)) break;
    if (recall) {
      record_to_slots(rec, items, dlm);
      if (amp) {
        int k = 2;
        while (k <= 16 && !items[static_cast<std::size_t>(k - 1)].is_blank()) ++k;
        // k counts from 1: with items 1 to 3 filled and item 4 blank, k stops at 4, target is 3
        // and the '&' goes into dlm[2].
        int target = k <= 16 ? k - 1 : 16;  // item before the first blank one
        dlm[static_cast<std::size_t>(target - 1)] = '&';
      }
      status = 0;
    } else {
      ItemArr it;
      DlmArr dl;
      record_to_slots(rec, it, dl);
      sv.WTQDXLN(0, "    ");
      sv.WTQDXLN(0, std::string("  RPT") + history_label(recno) + "-" + slot_form(it, dl, 49));
      status = 1;
    }
    lst.close();
    return;
  }
  record_lines(lst, {slot_form(items, dlm)});
}

void history_record(const std::vector<std::pair<ItemArr, DlmArr>>& lines) {
  if (lines.empty()) return;
  TextFile lst;
  if (lst.open(resolve("CMDS.LST"), OpenStatus::Unknown) != 0) {
    logline("LSTCMD: UNABLE TO OPEN CMDS.LST");
    return;
  }
  std::vector<std::string> newest_first;
  // The batch arrives oldest first, so it is walked backwards to suit record_lines.
  for (auto it = lines.rbegin(); it != lines.rend(); ++it) newest_first.push_back(slot_form(it->first, it->second));
  record_lines(lst, newest_first);
}

void GETCOMMAND(std::string& text, int& status) {
  // Blanks are set first so that every exit without an answer returns 80 spaces; status stays 0
  // then too.
  text.assign(80, ' ');
  status = 0;
  auto& sv = interp_services();
  if (automatic_mode()) {  // nobody is there to answer
    logline("GETCOMMAND: AUTOMATIC MODE - BLANK ANSWER");
    return;
  }
  ShellEvent ev;
  while (true) {
    logline(" ** BEGIN LOOP TO PROCESS GetCommand COMMANDS  ");
    if (!sv.wait_event(ev)) {
      logline("GETCOMMAND: NO EVENTS TO COME - BLANK ANSWER");
      break;
    }
    if (ev.type != 3) continue;
    if (ev.dialog == 101 && ev.control == 1) {
      text = pad(ev.text, 80);
      logline("String = " + text);
      // The answer is taken: the field is emptied for the next command, as
      // the main loop does after GO.
      if (sv.clear_command_field) sv.clear_command_field();
      break;
    }
  }
}

}  // namespace zv
