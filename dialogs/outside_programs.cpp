// Starting the downloader and the converters.
#include "dialogs/outside_programs.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>

#include "common/hooks_data.h"
#include "common/paths.h"
#include "common/runlog.h"
#include "kit/kit.h"
#include "shell/winsvc.h"

namespace zv {

namespace {

// The programs started from the menus that have not ended yet, by process
// number: the upper-case name of each (one run of a program at a time).
std::map<int, std::string>& started() {
  static std::map<int, std::string> m;
  return m;
}

// What a started program's log NAME.LOG has said since its start: where
// its new lines begin, the file it is at ("(k of n) NAME <- ADDRESS", the
// downloader's line for each file) and why the last file it gave up failed.
struct Watched {
  long read_to = 0;
  std::string file_at;  // "FILE 1 OF 21", "" before the first
  std::string failed;   // the last reason a file was given up for
};
std::map<int, Watched>& watched() {
  static std::map<int, Watched> m;
  return m;
}

long log_size(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return 0;
  std::fseek(f, 0, SEEK_END);
  const long n = std::ftell(f);
  std::fclose(f);
  return n < 0 ? 0 : n;
}

std::string upper_printable(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return kit::str::printable(s);
}

// Text cut to the message line's width, "..." where it was cut.
// A text with each folder path in it (a word holding a '/') cut to its last
// name: ".../MOS" for "/HOME/ME/GRIB/MOS/", so that what follows a path (the
// reason) keeps its room on the message line.
std::string short_paths(const std::string& text) {
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t b = text.find_first_not_of(' ', i);
    out.append(text, i, (b == std::string::npos ? text.size() : b) - i);
    if (b == std::string::npos) break;
    std::size_t e = text.find(' ', b);
    if (e == std::string::npos) e = text.size();
    std::string word = text.substr(b, e - b);
    if (word.find('/') != std::string::npos && word.size() > 1) {
      std::string bare = word;
      while (bare.size() > 1 && bare.back() == '/') bare.pop_back();
      const std::size_t cut = bare.find_last_of('/');
      if (cut != std::string::npos && cut + 1 < bare.size()) word = ".../" + bare.substr(cut + 1);
    }
    out += word;
    i = e;
  }
  return out;
}

std::string fitted(const std::string& text) {
  constexpr std::size_t kWidth = 76;
  if (text.size() <= kWidth) return text;
  const std::string s = short_paths(text);
  return s.size() <= kWidth ? s : s.substr(0, kWidth - 3) + "...";
}

std::string program_name(const std::string& argv0) {
  std::string n = argv0.substr(argv0.find_last_of('/') + 1);
  for (char& c : n) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return n;
}

// The summary line of a program's log in the program folder, without the
// "NAME: " its lines may begin with: the last line that is not a list of the
// files written or the END line (the converters end so); of the converters'
// count line its first part ("5 fields written").  "" when there is none.
std::string log_summary(const std::string& name) {
  std::FILE* f = std::fopen(resolve(name + ".LOG").c_str(), "rb");
  if (!f) return {};
  std::string tail(8192, '\0');
  std::fseek(f, 0, SEEK_END);
  const long size = std::ftell(f);
  std::fseek(f, std::max(0L, size - 8192), SEEK_SET);
  tail.resize(std::fread(tail.data(), 1, tail.size(), f));
  std::fclose(f);
  std::string line;
  while (!tail.empty()) {
    while (!tail.empty() && (tail.back() == '\n' || tail.back() == '\r' || tail.back() == ' ')) tail.pop_back();
    const std::size_t nl = tail.find_last_of('\n');
    line = tail.substr(nl == std::string::npos ? 0 : nl + 1);
    tail.resize(nl == std::string::npos ? 0 : nl);
    if (line.rfind(name + ": ", 0) == 0) line.erase(0, name.size() + 2);
    if (line.rfind("WROTE ", 0) == 0 || line.rfind(name + " END", 0) == 0) {
      line.clear();
      continue;
    }
    break;
  }
  if (const std::size_t c = line.find(" fields written,"); c != std::string::npos) line.resize(c + 15);
  for (char& c : line) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return kit::str::printable(line);
}

// The message line says it, and it stays there: the picture with it is kept
// as the one the window shows again after a menu or a box.  The run log
// gets the whole text (logged) when the line shows it cut.
void show(const std::string& text, const std::string& logged = {}) {
  logline(logged.empty() ? text : logged);
  g_data_hooks.wtqdxmsg(text, 1, 0);
  WINSAVELOAD(1);
}

// One line of a running program's log, without its "NAME: ": the
// downloader's file line is remembered; its failed attempt (it tries
// again) and a file it gave up are said on the message line, and so is
// each file a GRIB converter starts reading.
void watched_line(const std::string& name, Watched& w, std::string line) {
  if (line.rfind(name + ": ", 0) == 0) line.erase(0, name.size() + 2);
  // "(1 of 21) gfs.t06z.pgrb2.1p00.f000 <- https://..."
  if (line.size() > 1 && line[0] == '(') {
    const std::size_t close = line.find(')');
    const std::size_t of = line.find(" of ");
    if (close != std::string::npos && of != std::string::npos && of < close)
      w.file_at = "FILE " + line.substr(1, of - 1) + " OF " + line.substr(of + 4, close - of - 4);
    // a GRIB converter says each file as it starts reading it: the message
    // line follows the conversion ("NGRB2QDX32 FILE 3 OF 121: GFS.F006")
    if (close != std::string::npos && of != std::string::npos && of < close && name.ends_with("QDX32")) {
      const std::string file = upper_printable(line.substr(std::min(close + 2, line.size())));
      const std::string text = name + " " + w.file_at + ": " + file;
      show(fitted(text), text);
    }
    return;
  }
  const std::string where = w.file_at.empty() ? name : name + " " + w.file_at;
  // "NAME: attempt 1 of 3 failed: WHY; again in 30 s"
  if (const std::size_t a = line.find(": attempt "); a != std::string::npos) {
    const std::size_t fail = line.find(" failed: ", a);
    const std::size_t again = line.rfind("; again in ");
    if (fail == std::string::npos || again == std::string::npos || again < fail) return;
    int tried = 0, tries = 0;
    if (std::sscanf(line.c_str() + a, ": attempt %d of %d", &tried, &tries) != 2) return;
    const std::string why = upper_printable(line.substr(fail + 9, again - fail - 9));
    const std::string in = upper_printable(line.substr(again + 11));
    const std::string text = where + ": TRY " + std::to_string(tried + 1) + " OF " + std::to_string(tries) + " IN " +
                             in + " - " + why;
    show(fitted(text), text);
    return;
  }
  // "NAME: FAILED: WHY": the file is given up, the next one comes
  if (const std::size_t f = line.find(": FAILED: "); f != std::string::npos) {
    w.failed = upper_printable(line.substr(f + 10));
    const std::string text = where + " FAILED: " + w.failed;
    show(fitted(text), text);
  }
}

// The new whole lines of a started program's log since the last look.
void watch_program(int pid, const std::string& name) {
  Watched& w = watched()[pid];
  const std::string path = resolve(name + ".LOG");
  const long size = log_size(path);
  if (size < w.read_to) w.read_to = 0;  // written anew
  if (size == w.read_to) return;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return;
  // at most 64 kB a look: a program that writes faster is followed later
  std::string got(static_cast<std::size_t>(std::min(size - w.read_to, 65536L)), '\0');
  std::fseek(f, w.read_to, SEEK_SET);
  got.resize(std::fread(got.data(), 1, got.size(), f));
  std::fclose(f);
  const std::size_t last = got.find_last_of('\n');
  if (last == std::string::npos) return;  // no whole line yet
  w.read_to += static_cast<long>(last + 1);
  std::size_t at = 0;
  while (at <= last) {
    const std::size_t nl = got.find('\n', at);
    std::string line = got.substr(at, nl - at);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    watched_line(name, w, line);
    at = nl + 1;
  }
}

void watch_programs() {
  for (const auto& [pid, name] : started()) watch_program(pid, name);
}

// "FETCHWX STARTED: GFS 1.0 DEG GLOBAL.DAT - SEE FETCHWX.LOG", fitted to the
// message line.
std::string start_message(const std::string& name, const std::vector<std::string>& argv) {
  constexpr std::size_t kWidth = 76;
  const std::string head = name + " STARTED";
  const std::string tail = " - SEE " + name + ".LOG";
  std::string what = argv.size() > 1 ? kit::str::printable(argv[1]) : std::string();
  for (char& c : what) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (what.empty()) return head + tail;
  const std::size_t room = kWidth > head.size() + tail.size() + 2 ? kWidth - head.size() - tail.size() - 2 : 0;
  if (what.size() > room) what = what.substr(0, room > 3 ? room - 3 : 0) + "...";
  return head + ": " + what + tail;
}

}  // namespace

std::string program_end_message(const std::string& name, int status, const std::string& summary) {
  constexpr std::size_t kWidth = 76;  // what the message line shows
  const std::string head = status == 0 ? name + " ENDED" : name + " ENDED (STATUS " + std::to_string(status) + ")";
  const std::string tail = " - SEE " + name + ".LOG";
  std::string what = summary;
  if (status == 3) what = "ANOTHER " + name + " RUN WAS AT WORK IN THE PROGRAM FOLDER";
  if (status == 4) what = "A FOLDER CANNOT BE WRITTEN";
  if (status < 0 || status >= 128) what = "STOPPED BEFORE ITS END";
  if (what.empty()) return head + tail;
  const std::size_t room = kWidth > head.size() + tail.size() + 2 ? kWidth - head.size() - tail.size() - 2 : 0;
  if (what.size() > room) what = short_paths(what);  // the reason after a path keeps its room
  // a whole reason goes before the name of the log (the run log keeps both)
  if (what.size() > room && head.size() + 2 + what.size() <= kWidth) return head + ": " + what;
  if (what.size() > room) what = what.substr(0, room > 3 ? room - 3 : 0) + "...";
  return head + ": " + what + tail;
}

void outside_program_ended(int pid, const std::string& program, int status) {
  logline("PROGRAM " + program + " (pid " + std::to_string(pid) + ") ENDED, STATUS " + std::to_string(status));
  const auto it = started().find(pid);
  if (it == started().end()) return;
  const std::string name = it->second;
  // what it said last before its end first
  watch_program(pid, name);
  const std::string failed = watched()[pid].failed;
  watched().erase(pid);
  started().erase(it);
  std::string summary = status == 3 || status == 4 ? std::string() : log_summary(name);
  // a failure says why (the last file given up), the run log whole
  if (status == 1 && !failed.empty() && !summary.empty()) {
    summary += ": " + failed;
    const std::string text = name + " ENDED (STATUS 1): " + summary;
    show(fitted(text), text + " - SEE " + name + ".LOG");
    return;
  }
  show(program_end_message(name, status, summary));
}

void outside_programs_at_end() {
  kit::os::reap_children();  // what has ended says so first
  if (kit::os::running_children() == 0) {
    started().clear();
    watched().clear();
  }
  std::string names;
  for (const auto& [pid, name] : started()) {
    const std::string line = name + " IS STILL RUNNING (PID " + std::to_string(pid) +
                             "): IT GOES ON AFTER ZORVANTIX ENDS - SEE " + name + ".LOG";
    show(line);
    names += "\n" + name + " (PID " + std::to_string(pid) + "), see " + name + ".LOG";
  }
  if (names.empty()) return;
  kit::message_box("Programs Still Running",
                   "These programs started from the File menu are still running and go on by themselves "
                   "after ZORVANTIX ends:" + names,
                   kit::MsgButtons::Ok, kit::MsgIcon::Info);
}

bool plain_file_name(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '/' || c == '\\' || u < 0x20 || u == 0x7f) return false;
  }
  return true;
}

void refuse_input(std::string_view routine, std::string_view text) {
  logline(std::string(routine) + ": " + kit::str::printable(text));
  kit::message_box("Error", text, kit::MsgButtons::Ok, kit::MsgIcon::Exclamation);
}

bool start_outside_program(const std::vector<std::string>& argv) {
  if (argv.empty()) return false;
  std::string shown;
  for (const std::string& a : argv) shown += (shown.empty() ? "'" : " '") + a + "'";
  shown = kit::str::printable(shown);
  // One run of each at a time: a second start while the first runs is
  // refused (the program would refuse it too, holding the folder's lock).
  const std::string name = program_name(argv[0]);
  kit::os::reap_children();
  if (kit::os::running_children() == 0) {  // ended unreported (another callback)
    started().clear();
    watched().clear();
  }
  for (const auto& [pid, running] : started())
    if (running == name) {
      show(name + " IS STILL RUNNING (PID " + std::to_string(pid) + "): NOT STARTED AGAIN");
      return false;
    }
  // The converters and the downloader live beside the program's own files.
  const std::string& folder = program_folder();
  kit::os::set_program_folder(folder);
  const int pid = kit::os::start_program(argv, folder);
  if (pid >= 0) {
    logline("STARTED " + shown + " (PID " + std::to_string(pid) + ")");
    // its end is reported on the message line when the kit reaps it
    kit::os::set_child_exit_callback(outside_program_ended);
    // what it reports while it runs (the downloader's retries) is said on
    // the message line: its log's lines from here on
    kit::os::set_child_watch_callback(watch_programs);
    watched()[pid] = Watched{log_size(resolve(name + ".LOG")), {}, {}};
    started()[pid] = name;
    show(start_message(name, argv));
    return true;
  }
  const int err = kit::last_error();
  const std::string shown_name = kit::str::printable(argv[0]);
  std::string text;
  if (err == kit::kErrNotFound)
    text = "The program " + shown_name + " was not found in the program folder or on the search path.";
  else
    text = "The program " + shown_name + " could not be started.";
  logline("NOT STARTED " + shown + ": " + text);
  kit::message_box("Error", text, kit::MsgButtons::Ok, kit::MsgIcon::Stop);
  return false;
}

}  // namespace zv
