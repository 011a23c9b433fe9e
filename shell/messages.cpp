// Messages, prompts and waits.
#include "shell/messages.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <thread>

#include "common/datafile.h"
#include "common/ffmt.h"
#include "common/paths.h"
#include "common/recfile.h"
#include "common/runlog.h"
#include "common/runsta.h"
#include "common/text.h"
#include "kit/kit.h"
#include "display/lblfile.h"
#include "display/status.h"
#include "display/textline.h"
#include "display/colorbar.h"
#include "shell/ui.h"

namespace zv {

namespace {

// The console key read of a window program answers at once (no console), so
// the prompts that "wait for a key" go on at once.
void wait_key() {}

// The message file, open from the first request until message 999.
TextFile& msgfile() {
  static TextFile f;
  return f;
}

// Sleep until the deadline, taking window events meanwhile.
void sleep_until(std::chrono::steady_clock::time_point t) {
  using namespace std::chrono;
  for (;;) {
    auto now = steady_clock::now();
    if (now >= t) return;
    ui_poll_events();
    auto step = std::min<steady_clock::duration>(t - now, milliseconds(50));
    std::this_thread::sleep_for(step);
  }
}

PauseCounts& pauses() {
  static PauseCounts c;
  return c;
}
bool& skip_noted() {
  static bool noted = false;
  return noted;
}

}  // namespace

// Only the tests call it: test reader: the automatic-mode tests count the pauses with it.
PauseCounts pause_counts() { return pauses(); }

void reset_pause_counts() {
  pauses() = PauseCounts{};
  skip_noted() = false;
}

void WTQDXMSG(std::string& line, std::string_view text, int row, int mode) {
  if (g_trace) logline("wtqdxmsg start ");
  LMENUMODE = false;
  line.assign(78, ' ');
  std::string prompt;
  if (mode == 2) prompt = " -- PRESS [Enter] TO CONTINUE --";
  if (mode == 4) prompt = " --Press [Enter]-->";
  std::string pcopy = prompt.empty() ? std::string() : pad(prompt, 35);
  if (!trim(text).empty()) {
    std::size_t last = rtrim(line).size();
    std::size_t col = last == 0 ? 2 : last + 2;  // 0-based column
    std::string t(rtrim(text));
    for (std::size_t i = 0; i < t.size() && col + i < 78; ++i) line[col + i] = t[i];
  }
  if (mode == 4) {
    if (trim(prompt).size() + rtrim(line).size() >= 78) {
      mode = 1;
    } else {
      std::size_t last = rtrim(line).size();
      std::string p(rtrim(pcopy));
      for (std::size_t i = 0; i < p.size() && last + i < 78; ++i) line[last + i] = p[i];
    }
  }
  if (!LAUTOMODE && rtrim(text).size() + 2 > line.size() && trim(prompt).empty()) {
    // too long for the message line: its start there, the whole at the foot
    WTQDXLN(row + 1, "  " + std::string(trim(text)));
  } else {
    GRFTXT(row + 1, 0, 0, rtrim(line));
  }
  if (mode == 1 || mode == 5) {
    TWAIT(-3);
  } else if (mode == 2) {
    if (!LAUTOMODE) WTQDXLN(0, pcopy);
    wait_key();
  } else if (mode == 3 || mode == 4) {
    wait_key();
  }
  if (g_trace) logline("wtqdxmsg end");
}

void GETMSG(int n, std::string& text) {
  if (g_trace) logline("Getmsg Start");
  TextFile& f = msgfile();
  if (n == 999) {
    f.close();
    if (g_trace) logline("Getmsg End");
    return;
  }
  if (!f.is_open() && f.open(resolve("DATA\\MESSAGES.TXT"), OpenStatus::Old) != IO_OK) {
    text = "Error in opening file /DATA/MESSAGES.TXT     ";
    logline(text);
    wait_key();
    text.assign(text.size(), ' ');
    return;
  }
  text.clear();
  // Line n: rewind and skip n-1 lines (POSFIL).
  f.rewind();
  std::string line;
  bool ok = true;
  for (int k = 1; k < n && ok; ++k) ok = f.read_line(line);
  if (ok && n >= 1 && f.read_line(line)) {
    line = pad(line, 90);
    text = pad(std::string_view(line).substr(5), 85);
  } else {
    text.assign(85, ' ');
  }
  if (g_trace) logline("Getmsg End");
}

std::string WRTMSG(int row, int n, int /*unused*/, int beep, int wait, std::string_view insert, int count) {
  if (g_trace) logline("wrtmsg start - CALL GETMSG HERE");
  std::string msg;
  GETMSG(n, msg);
  std::string buf = pad(msg, 78);
  std::string dummy;
  GETMSG(999, dummy);
  if (count > 0) {
    std::size_t t = rtrim(buf).size();
    std::size_t p = t == 0 ? 1 : std::min<std::size_t>(t + 2, 77);
    std::size_t c = std::min<std::size_t>(static_cast<std::size_t>(count), insert.size());
    for (std::size_t i = 0; i < c && p + i <= 77; ++i) buf[p - 1 + i] = insert[i];
  }
  if (trim(buf).empty()) {
    std::string rep = "Message number " + ffmt::I(n, 5) + " can not be found";
    logline("Message file /DATA/MESSAGES.FTN is in error");
    logline(rep);
    WTQDXLN(0, rep);
    BEEP();
    wait_key();
  } else {
    // The message shows on the text line and goes to the run log.
    logline(std::string(rtrim(buf)));
    WTQDXLN(row < 0 ? 0 : row, buf);
    if (beep == 1) BEEP();
    if (wait == 1) wait_key();
  }
  if (g_trace) logline("wrtmsg end");
  return buf;
}

std::string RDERR(std::string_view program, std::string_view file, int error, int* code) {
  if (g_trace) logline("rderr start ");
  std::size_t k = std::min<std::size_t>(rtrim(file).size(), 20);
  std::string rep = std::string(file.substr(0, k)) + " " + pad(program, 8);
  int c = 245;
  if (error == -1) {
    rep = pad(rep, 34);
  } else {
    rep += " " + ffmt::I(error, 4);
    c = 98;
  }
  if (code) *code = c;
  if (g_trace) {
    logline("rderr end");
    logline(std::to_string(c) + " " + rep);
  }
  return rep;
}

void BEEP() {
  if (g_trace) logline("BEEP start");
  if (kit::started()) kit::os::beep(1000, 100);
  if (g_trace) logline("BEEP end");
}

std::string twait_line(int n, int hh, int mm, int ss) {
  std::string s = " PAUSING " + ffmt::I(n, 2) + " SECONDS ----- THE CURRENT TIME IS " + ffmt::I(hh, 3) + ":" +
                  ffmt::I(mm, 2) + ":" + ffmt::I(ss, 2);
  return pad(s, 80);
}

void TWAIT(int n) {
  if (g_trace) logline("**************TWAIT START " + std::to_string(n));
  if (n < 0) {
    TWAIT2(n);
    return;
  }
  using namespace std::chrono;
  auto start = steady_clock::now();
  for (int left = n; left > 0; --left) {
    kit::os::DateTime t = kit::os::now();
    std::string l = twait_line(left, t.hour, t.minute, t.second);
    logline(std::string(rtrim(l)));
    WTQDXLN(0, l);
    sleep_until(start + seconds(n - left + 1));
  }
}

void TWAIT2(int n) {
  if (LAUTOMODE) {
    ++pauses().skipped;
    if (!skip_noted()) {
      skip_noted() = true;
      logline("AUTOMATIC MODE: PAUSES FOR READING MESSAGES ARE SKIPPED");
    }
    return;
  }
  ++pauses().waited;
  int s = n < 0 ? -n : n;
  sleep_until(std::chrono::steady_clock::now() + std::chrono::seconds(s));
}

// A named routine of the program; only tests/shell/test_messages.cpp calls it.
void CR_SYSTM(const std::vector<std::string>& args, int& status) {
  if (g_trace) logline("cr_systm start");
  status = args.empty() ? -1 : kit::os::run_program(args);
  if (g_trace) logline("cr_systm end " + std::to_string(status));
}

std::string macro_help_text(std::string_view name, bool* found) {
  if (found) *found = false;
  // Up to 4 characters the name is blank-padded to 4 ("AB  .HLP"); a longer
  // macro name (up to an item's 10 characters) is taken as written.
  // A name typed as the macro is called ("DEMO." or "DEMO:", the call's end
  // mark) asks for the same help as the name alone.
  std::string_view called = trim(name);
  if (!called.empty() && (called.back() == '.' || called.back() == ':')) called.remove_suffix(1);
  const std::string_view nm = rtrim(called.substr(0, std::min<std::size_t>(called.size(), MACRO_HELP_NAME)));
  std::string fname = (nm.size() <= 4 ? pad(nm, 4) : std::string(nm)) + ".HLP";
  std::string folder = resolve("HELP");
  std::vector<std::string> names = kit::os::list_dir(folder, "*.hlp");
  if (names.size() > 10000) names.resize(10000);
  if (names.empty()) return {};
  // Names are compared as 8 characters, the whole name when it is longer,
  // in any case: file names keep their case here, and "demo" asks for the
  // help of DEMO.
  auto same = [](std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
             return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
           });
  };
  auto hit = std::find_if(names.begin(), names.end(), [&](const std::string& nm) {
    return fname.size() <= 8 ? same(pad(nm, 8), fname) : same(nm, fname);
  });
  if (hit == names.end()) return "No Macro Help file found";
  fname = *hit;
  TextFile f;
  if (f.open(folder + "/" + std::string(rtrim(fname)), OpenStatus::Old) != IO_OK &&
      f.open(resolve("HELP\\" + fname), OpenStatus::Old) != IO_OK)
    return {};
  if (found) *found = true;
  constexpr std::size_t CAP = 65534;
  std::string buf;
  std::string line;
  while (f.read_line(line)) {
    std::string piece = pad(pad(line, 75).substr(0, 72), 72) + "\r\n";
    if (buf.size() + piece.size() > CAP) {
      buf += piece.substr(0, CAP - buf.size());
      break;
    }
    buf += piece;
  }
  return buf;
}

void MacroHelp() {
  if (g_trace) logline("MacroHelp START ");
  if (!kit::dialog_load(119)) {
    if (g_trace) logline("MacroHelp END ");
    return;
  }
  kit::dialog_show(kit::ShowMode::Modeless);
  for (;;) {
    kit::Event ev = kit::wait_event();
    // A close request also ends the viewer (the window is going away).
    if (ev.type == kit::kEvClose) break;
    if (ev.type != kit::kEvButton) continue;
    if (ev.value() != 1094) break;
    kit::dialog_select(119);
    std::string name = kit::get_string(1092);
    bool found = false;
    std::string text = macro_help_text(name, &found);
    if (text.empty() && !found) {
      // No help files at all, or the file could not be opened.
      if (!kit::os::list_dir(resolve("HELP"), "*.hlp").empty()) break;
      continue;
    }
    kit::put_string(1095, text);
  }
  kit::dialog_unload(119);
  if (g_trace) logline("MacroHelp END ");
}

}  // namespace zv
