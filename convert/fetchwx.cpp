// FETCHWX: the downloader the File menu's download lists start.
//
//   FETCHWX <selection>.DAT
//
// Run in the program folder.  Reads GRIB/USER/<selection>.DAT (see
// convert/fetchwx.h for its lines), downloads every file it lists into the
// download folder it names, and logs what it does to FETCHWX.LOG in the
// program folder and to standard output.  A file is received under its
// name followed by ".part" and takes its own name only once it is whole, so
// a file of the folder is never left half-written and an earlier whole copy
// stays until the new one is complete.  Ends 0 when every file arrived, 1
// when one or more failed, 2 when the selection file cannot be used, 3 when
// another FETCHWX run is at work in the program folder (FETCHWX.LCK), 4
// when the program folder or the download folder cannot be written; a
// refusal is said on standard error.
#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "common/folderlock.h"
#include "common/paths.h"
#include "convert/gribconv.h"
#include "convert/fetchwx.h"
#include "convert/main.h"

namespace {

std::FILE* g_log = nullptr;

// A line on out (standard output, or standard error for a refusal) and in
// the log.
void vsay(std::FILE* out, const char* fmt, va_list a) {
  char b[2048];
  std::vsnprintf(b, sizeof b, fmt, a);
  std::fflush(stdout);
  std::fprintf(out, "FETCHWX: %s\n", b);
  std::fflush(out);
  if (g_log) {
    std::fprintf(g_log, "FETCHWX: %s\n", b);
    std::fflush(g_log);
  }
}

void say(const char* fmt, ...) {
  va_list a;
  va_start(a, fmt);
  vsay(stdout, fmt, a);
  va_end(a);
}

// Why the run cannot go on (a selection, setting or folder it cannot use).
void refuse(const char* fmt, ...) {
  va_list a;
  va_start(a, fmt);
  vsay(stderr, fmt, a);
  va_end(a);
}

struct Sink {
  int fd = -1;
  long long bytes = 0;
  long long next_report = 0;
  long long max_bytes = 0;
  bool write_failed = false;
  bool too_large = false;
  std::string name;
};

size_t on_data(char* p, size_t size, size_t n, void* user) {
  Sink& s = *static_cast<Sink*>(user);
  const size_t len = size * n;
  if (s.bytes + static_cast<long long>(len) > s.max_bytes) {
    s.too_large = true;
    return 0;  // past the largest size: the transfer fails
  }
  size_t done = 0;
  while (done < len) {
    const ssize_t w = ::write(s.fd, p + done, len - done);
    if (w <= 0) {
      s.write_failed = true;
      return 0;  // makes the transfer fail
    }
    done += static_cast<size_t>(w);
  }
  s.bytes += static_cast<long long>(len);
  return len;
}

int on_progress(void* user, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t) {
  Sink& s = *static_cast<Sink*>(user);
  // a line every 8 MB received
  if (now >= s.next_report && now > 0) {
    if (total > 0)
      say("%s: %.1f of %.1f MB", s.name.c_str(), now / 1048576.0, total / 1048576.0);
    else
      say("%s: %.1f MB", s.name.c_str(), now / 1048576.0);
    s.next_report = now + 8LL * 1048576;
  }
  return 0;
}

enum class Outcome { Whole, Retry, Fail };

// One attempt at one file into folder/name.part; renamed to name when whole.
Outcome attempt(const zv::fetch::Download& d, const zv::fetch::Selection& sel, const std::string& folder,
                std::string& why) {
  const std::string part = folder + "/" + d.name + ".part";
  const std::string whole = folder + "/" + d.name;
  // a leftover of an earlier attempt or run goes (never followed if a
  // link); one another downloader is writing (its lock held) stays
  zv::remove_if_unheld(part);
  Sink s;
  s.name = d.name;
  s.next_report = 8LL * 1048576;
  s.max_bytes = static_cast<long long>(sel.max_mb) * 1048576;
  // locked while it is written, so that a later run tells a live download
  // from one killed before it was whole
  s.fd = zv::create_locked_file(part);
  if (s.fd < 0) {
    why = errno == EEXIST ? "another download is writing " + part : "cannot write " + part + ": " + std::strerror(errno);
    return Outcome::Fail;
  }
  CURL* c = curl_easy_init();
  if (!c) {
    ::close(s.fd);
    ::unlink(part.c_str());
    why = "the transfer library could not start";
    return Outcome::Fail;
  }
  char err[CURL_ERROR_SIZE] = "";
  curl_easy_setopt(c, CURLOPT_URL, d.url.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 30L);
  // the limits of the selection: the largest size (also refused at once
  // when the server announces more), the longest time, the lowest rate
  curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(s.max_bytes));
  curl_easy_setopt(c, CURLOPT_TIMEOUT, static_cast<long>(sel.max_time_s));
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, static_cast<long>(sel.min_rate));
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, static_cast<long>(sel.min_rate_s));
  const auto started = std::chrono::steady_clock::now();
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_USERAGENT, "FETCHWX/1");
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, err);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, on_data);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &s);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, on_progress);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, &s);
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  const CURLcode rc = curl_easy_perform(c);
  const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  long http = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &http);
  curl_easy_cleanup(c);
  const bool synced = ::fsync(s.fd) == 0;
  // renamed while its lock is held: no clean-up takes a whole file away
  if (rc == CURLE_OK && !s.write_failed && synced) {
    if (std::rename(part.c_str(), whole.c_str()) != 0) {
      ::unlink(part.c_str());
      ::close(s.fd);
      why = "cannot rename " + part + " to " + d.name;
      return Outcome::Fail;
    }
    if (::close(s.fd) != 0) {
      ::unlink(whole.c_str());
      why = "cannot write " + part + ": " + std::strerror(errno);
      return Outcome::Fail;
    }
    why = std::to_string(s.bytes) + " bytes";
    return Outcome::Whole;
  }
  ::unlink(part.c_str());
  const bool closed = ::close(s.fd) == 0;
  if (s.too_large || rc == CURLE_FILESIZE_EXCEEDED) {
    why = "larger than the largest size of " + std::to_string(sel.max_mb) + " MB (MAXSIZE of the selection file)";
    return Outcome::Fail;
  }
  if (rc == CURLE_OPERATION_TIMEDOUT && took >= sel.max_time_s - 1) {
    why = "not whole after the longest time of " + std::to_string(sel.max_time_s) + " s (" + std::to_string(s.bytes) +
          " bytes; MAXTIME of the selection file)";
    return Outcome::Fail;
  }
  if (rc == CURLE_OPERATION_TIMEDOUT && s.bytes > 0) {
    why = "slower than " + std::to_string(sel.min_rate) + " bytes a second for " + std::to_string(sel.min_rate_s) +
          " s (" + std::to_string(s.bytes) + " bytes; MINRATE of the selection file)";
    return Outcome::Retry;
  }
  if (s.write_failed || !synced || !closed) {
    why = "cannot write " + part + " (disk full?)";
    return Outcome::Fail;
  }
  if (rc == CURLE_HTTP_RETURNED_ERROR) {
    why = "the server answered " + std::to_string(http);
    // the server's own trouble may pass; a missing or refused file will not
    return http >= 500 ? Outcome::Retry : Outcome::Fail;
  }
  why = err[0] ? err : curl_easy_strerror(rc);
  if (rc == CURLE_PARTIAL_FILE) why = "the transfer ended early (" + std::to_string(s.bytes) + " bytes): " + why;
  return rc == CURLE_URL_MALFORMAT || rc == CURLE_UNSUPPORTED_PROTOCOL ? Outcome::Fail : Outcome::Retry;
}

// The <name>.part files of earlier runs in folder, killed before their
// file was whole (names of this selection's downloads at any run time or
// hour, which carry the run's date and so are not fetched again), whose
// downloader no longer holds them: removed and said.
void remove_stale_parts(const zv::fetch::Selection& s, const std::string& folder) {
  std::error_code ec;
  for (const auto& de : std::filesystem::directory_iterator(folder, ec)) {
    const std::string name = de.path().filename().string();
    std::error_code fe;
    if (!name.ends_with(".part") || !de.is_regular_file(fe) || de.is_symlink(fe)) continue;
    const std::string stem = name.substr(0, name.size() - 5);
    const bool ours = std::any_of(s.gets.begin(), s.gets.end(),
                                  [&](const zv::fetch::Get& g) { return zv::fetch::name_fits(g.name, stem); });
    if (ours && zv::remove_if_unheld(de.path().string()))
      say("removed %s: left by a download that ended before its file was whole", name.c_str());
  }
}

// The selection file sel of GRIB/USER (its path in path) read into s; 0,
// else the exit status (the reason logged).
int read_selection_file(const std::string& sel, zv::fetch::Selection& s, std::string& path) {
  if (sel.empty() || sel.find('/') != std::string::npos || sel.find('\\') != std::string::npos || sel[0] == '.') {
    refuse("'%s' is not the name of a selection file of GRIB\\USER", sel.c_str());
    return 2;
  }
  path = zv::resolve("GRIB\\USER\\" + sel);
  std::ifstream in(path);
  if (!in) {
    refuse("cannot read the selection file %s", path.c_str());
    return 2;
  }
  if (const std::string e = zv::fetch::read_selection(in, s); !e.empty()) {
    refuse("selection file %s: %s", path.c_str(), e.c_str());
    return 2;
  }
  return 0;
}

// The run to fetch: FETCHWX_TIME when set, else the newest the selection's
// timing has out; 0, else the exit status.
int choose_run(const zv::fetch::Selection& s, zv::fetch::RunTime& run) {
  if (const char* t = std::getenv("FETCHWX_TIME"); t && *t) {
    if (!zv::fetch::parse_run(t, run)) {
      refuse("FETCHWX_TIME=%s is not a time YYYYMMDDHH", t);
      return 2;
    }
  } else {
    run = zv::fetch::newest_run(std::time(nullptr), s.run_every, s.run_delay);
  }
  return 0;
}

// The download folder of the settings (lines 1 to 4) for the selection's
// kind, made when missing; never the program folder itself or a folder of
// its tables.  0, else the exit status.
int download_folder(const zv::fetch::Selection& s, std::string& folder) {
  folder = s.folder == "WAFS"  ? zv::resolve(zv::gribconv::settings_folder(1, "GRIB\\WAFS\\"))
           : s.folder == "MOS" ? zv::resolve(zv::gribconv::settings_folder(3, "GRIB\\MOS\\"))
           : s.folder == "OBS" ? zv::resolve(zv::gribconv::settings_folder(4, "OBS\\"))
                               : zv::resolve(zv::gribconv::settings_folder(2, "GRIB\\"));
  std::error_code ec;
  const auto real = [](const std::string& p) {
    std::string r = zv::real_path(p);
    while (r.size() > 1 && r.back() == '/') r.pop_back();
    return r;
  };
  for (const char* own : {".", "USER", "DATA", "GRIB/USER", "MACROS"})
    if (!folder.empty() && real(folder) == real(zv::program_folder() + "/" + own)) {
      refuse("the %s download folder of USER\\ZORVCFG.DAT is a folder of the program's own files: %s",
             s.folder.c_str(), folder.c_str());
      return 2;
    }
  if (folder.empty() || (!std::filesystem::is_directory(folder) && !std::filesystem::create_directories(folder, ec))) {
    refuse("the %s download folder of USER\\ZORVCFG.DAT cannot be used: %s", s.folder.c_str(), folder.c_str());
    return 2;
  }
  if (::access(folder.c_str(), W_OK) != 0) {
    refuse("the %s download folder %s cannot be written: %s - nothing done", s.folder.c_str(), folder.c_str(),
           std::strerror(errno));
    return zv::STATUS_FOLDER_NOT_WRITABLE;
  }
  return 0;
}

// One file, tried as often as the selection says; true when it came whole.
bool fetch_file(const zv::fetch::Download& d, const zv::fetch::Selection& s, const std::string& folder) {
  std::string why;
  Outcome o = Outcome::Retry;
  for (int a = 1; a <= s.retries; ++a) {
    o = attempt(d, s, folder, why);
    if (o != Outcome::Retry) break;
    if (a < s.retries) {
      say("%s: attempt %d of %d failed: %s; again in %d s", d.name.c_str(), a, s.retries, why.c_str(), s.wait_s);
      std::this_thread::sleep_for(std::chrono::seconds(s.wait_s));
    }
  }
  if (o == Outcome::Whole) {
    say("%s: whole, %s", d.name.c_str(), why.c_str());
    return true;
  }
  say("%s: FAILED: %s", d.name.c_str(), why.c_str());
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: FETCHWX <selection>.DAT (a selection file of GRIB/USER)\n");
    return 2;
  }
  // The menu passes the name with the blanks of its 40-character line.
  std::string sel = argv[1];
  for (int k = 2; k < argc; ++k) sel += std::string(" ") + argv[k];
  while (!sel.empty() && sel.back() == ' ') sel.pop_back();
  // One download run at a time in a program folder: two would write the
  // same files.  The lock is held until the program ends.
  zv::FolderLock lock;
  if (const int st = zv::gribconv::start_alone("FETCHWX", lock); st != 0) return st;
  g_log = std::fopen((zv::program_folder() + "/FETCHWX.LOG").c_str(), "a");
  zv::fetch::Selection s;
  std::string path;
  if (const int st = read_selection_file(sel, s, path); st != 0) return st;
  zv::fetch::RunTime run;
  if (const int st = choose_run(s, run); st != 0) return st;
  std::vector<zv::fetch::Download> list;
  if (const std::string e = zv::fetch::downloads(s, run, list); !e.empty()) {
    refuse("selection file %s: %s", path.c_str(), e.c_str());
    return 2;
  }
  std::string folder;
  if (const int st = download_folder(s, folder); st != 0) return st;
  remove_stale_parts(s, folder);
  if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
    refuse("the transfer library could not start");
    return 2;
  }
  say("%s: %zu file(s) of the run %04d-%02d-%02d %02dZ into %s", sel.c_str(), list.size(), run.yr, run.mo, run.da,
      run.hr, folder.c_str());
  int failed = 0, k = 0;
  for (const auto& d : list) {
    ++k;
    say("(%d of %zu) %s <- %s", k, list.size(), d.name.c_str(), d.url.c_str());
    if (!fetch_file(d, s, folder)) ++failed;
  }
  curl_global_cleanup();
  if (failed) {
    say("%d of %zu file(s) failed", failed, list.size());
    return 1;
  }
  say("all %zu file(s) whole", list.size());
  return 0;
}
