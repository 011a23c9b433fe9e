#include "common/folderlock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <random>
#include <string>
#include <thread>

#include "common/paths.h"
#include "common/regularfile.h"

namespace zv {

namespace {
// True when path names the file open as fd itself (not a link to it, not a
// file made at its name since).
bool names_open_file(const std::string& path, int fd) {
  struct stat named {}, opened {};
  return ::lstat(path.c_str(), &named) == 0 && ::fstat(fd, &opened) == 0 && named.st_dev == opened.st_dev &&
         named.st_ino == opened.st_ino;
}
}  // namespace

FolderLock::~FolderLock() { release(); }

bool FolderLock::take(const std::string& path, long& holder, std::string& why) {
  release();
  holder = 0;
  why.clear();
  int fd = -1;
  // The holder removes the file as it lets go: a lock taken on a file
  // removed meanwhile is no lock of the folder's, and is taken again on the
  // file at the name now (a few times at most).
  for (int attempt = 0; attempt < 5; ++attempt) {
    fd = open_regular(path, O_RDWR | O_CREAT, 0666, why);
    if (fd < 0) {
      if (why == "no such file") why = std::strerror(ENOENT);
      return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      if (errno != EWOULDBLOCK) why = std::strerror(errno);
      char b[32] = {};
      const ssize_t n = ::pread(fd, b, sizeof b - 1, 0);
      if (n > 0) holder = std::strtol(b, nullptr, 10);
      ::close(fd);
      return false;
    }
    struct stat named {}, opened {};
    if (::stat(path.c_str(), &named) == 0 && ::fstat(fd, &opened) == 0 && named.st_dev == opened.st_dev &&
        named.st_ino == opened.st_ino)
      break;
    ::close(fd);
    fd = -1;
  }
  if (fd < 0) {
    why = "the lock file keeps going away";
    return false;
  }
  // The holder's process number, for the message a second run gives.
  const std::string pid = std::to_string(static_cast<long>(::getpid())) + "\n";
  if (::ftruncate(fd, 0) == 0) {
    const ssize_t w = ::pwrite(fd, pid.data(), pid.size(), 0);
    (void)w;
  }
  fd_ = fd;
  path_ = path;
  return true;
}

void FolderLock::release() {
  if (fd_ < 0) return;
  // the file goes while the lock is still held, so that no run that comes
  // after finds it left behind (a link at its name is not followed)
  if (names_open_file(path_, fd_)) ::unlink(path_.c_str());
  ::flock(fd_, LOCK_UN);
  ::close(fd_);
  fd_ = -1;
}

int take_program_lock(const std::string& program, std::initializer_list<const char*> own, FolderLock& lock,
                      std::string& says) {
  const std::string path = resolve(program + ".LCK");
  drop_link_leading_out(path);
  long holder = 0;
  std::string why;
  says.clear();
  if (lock.take(path, holder, why)) {
    // the run's own files, now that no other run writes them
    for (const char* f : own) drop_link_leading_out(resolve(f));
    return 0;
  }
  if (!why.empty()) {
    says = program + ": THE PROGRAM FOLDER CANNOT BE WRITTEN, THE LOCK FILE " + path + " CANNOT BE MADE: " + why +
           " - NOTHING DONE";
    return STATUS_FOLDER_NOT_WRITABLE;
  }
  says = program + ": ANOTHER " + program + " RUN IS AT WORK IN THIS PROGRAM FOLDER";
  if (holder > 0) says += " (PROCESS " + std::to_string(holder) + ")";
  says += " - NOTHING DONE";
  return STATUS_ANOTHER_RUN;
}

DataFolderLock::~DataFolderLock() {
  unlock();
  if (fd_ >= 0) ::close(fd_);
}

bool DataFolderLock::open(const std::string& folder, std::string& why) {
  const std::string path = folder + "/" + DATA_FOLDER_LOCK;
  for (int attempt = 0; attempt < 2 && fd_ < 0; ++attempt) {
    // without waiting: a FIFO at the lock's name would hold the open until
    // some writer came, every writer of the folder with it
    fd_ = ::open(path.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0666);
    // a link placed at the lock's name is taken away and the file made
    if (fd_ < 0 && errno == ELOOP && attempt == 0 && ::unlink(path.c_str()) == 0) continue;
    if (fd_ < 0) why = std::strerror(errno);
  }
  if (fd_ < 0) return false;
  struct stat st {};
  if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
    why = "its lock file " + path + " is " + (S_ISREG(st.st_mode) ? std::string("unreadable") : not_regular_kind(st.st_mode)) +
          ", not a regular file: remove it";
    ::close(fd_);
    fd_ = -1;
    return false;
  }
  return true;
}

bool DataFolderLock::lock(int wait_ms) {
  if (fd_ < 0) return false;
  if (locked_) return true;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_ms);
  // another writer holds it only for its renames: tried again every few
  // milliseconds until the time is out
  while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  locked_ = true;
  return true;
}

void DataFolderLock::unlock() {
  if (!locked_) return;
  ::flock(fd_, LOCK_UN);
  locked_ = false;
}

bool data_folder_being_written(const std::string& folder) {
  const std::string path = folder + "/" + DATA_FOLDER_LOCK;
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st {};
  bool held = false;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    // a writer holds it exclusively: a shared lock is refused at once
    if (::flock(fd, LOCK_SH | LOCK_NB) == 0)
      ::flock(fd, LOCK_UN);
    else
      held = errno == EWOULDBLOCK;
  }
  ::close(fd);
  return held;
}

std::string run_data_folder(const std::string& run_folder) {
  return std::filesystem::path(run_folder).lexically_normal().parent_path().parent_path().string();
}

namespace {

// The temporaries this process made, each held by a lock on a descriptor of
// its own for as long as the temporary has its name: a clean-up of another
// writer (another process, another PID namespace, another machine on a
// shared folder) finds it locked and keeps it.  A descriptor is let go once
// its temporary was renamed or removed.
struct HeldTemporary {
  int fd = -1;
  std::string path;
};
std::mutex g_held_mutex;
std::vector<HeldTemporary> g_held;

bool same_file(int fd, const std::string& path) {
  struct stat a {}, b {};
  return ::fstat(fd, &a) == 0 && a.st_nlink > 0 && ::lstat(path.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
         a.st_ino == b.st_ino;
}

void let_go_of_renamed_temporaries() {
  std::lock_guard<std::mutex> g(g_held_mutex);
  std::erase_if(g_held, [](const HeldTemporary& h) {
    if (same_file(h.fd, h.path)) return false;
    ::close(h.fd);
    return true;
  });
}

}  // namespace

int create_locked_file(const std::string& path) {
  for (int attempt = 0; attempt < 10; ++attempt) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return -1;
    // A clean-up may have found the file between its making and the lock,
    // taken the lock and removed it: the lock is then waited for (a clean-up
    // holds it for one unlink) and the file made again.
    int r;
    while ((r = ::flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
    }
    if (r == 0 && same_file(fd, path)) return fd;
    const int e = errno;
    ::close(fd);
    if (r != 0 && e != EWOULDBLOCK) {
      // a file system without locks: the file stays, unlocked
      const int again = ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
      if (again >= 0) return again;
      errno = e;
      return -1;
    }
  }
  errno = EAGAIN;
  return -1;
}

bool remove_if_unheld(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  bool removed = false;
  // held by a writer (of any process, namespace or machine): kept
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
    removed = same_file(fd, path) && ::unlink(path.c_str()) == 0;
  ::close(fd);
  return removed;
}

int create_temporary(const std::string& target, const char* suffix, std::string& temp) {
  static std::atomic<unsigned> counter{0};
  let_go_of_renamed_temporaries();
  // a part of the name no other writer uses: the process number alone is
  // not one (processes of other PID namespaces or machines share numbers)
  static const unsigned salt = std::random_device{}();
  // every temporary has a second descriptor while it has its name (a
  // converter writes one per forecast hour at once): the soft limit of open
  // files is raised to the hard one
  static const bool raised = [] {
    struct rlimit rl {};
    if (::getrlimit(RLIMIT_NOFILE, &rl) != 0 || rl.rlim_cur >= rl.rlim_max) return false;
    rl.rlim_cur = rl.rlim_max;
    return ::setrlimit(RLIMIT_NOFILE, &rl) == 0;
  }();
  (void)raised;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const auto ticks = static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
    temp = target + "." + std::to_string(static_cast<long>(::getpid())) + "-" + std::to_string(counter++) + "-" +
           std::to_string((ticks ^ salt) % 1000000) + suffix;
    const int fd = create_locked_file(temp);
    if (fd < 0 && (errno == EEXIST || errno == EAGAIN)) continue;
    if (fd < 0) return -1;
    // a descriptor of its own keeps the lock when the caller closes fd
    const int hold = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (hold >= 0) {
      std::lock_guard<std::mutex> g(g_held_mutex);
      g_held.push_back({hold, temp});
    }
    return fd;
  }
  errno = EEXIST;
  return -1;
}

namespace {

// The process number in a name create_temporary made: the target's name,
// ".", the process, "-", a counter, "-", a number, the suffix (".part" or
// ".tmp"); 0 for any other name.
long temporary_writer(const std::string& name) {
  std::string stem;
  for (const char* suffix : {".part", ".tmp"})
    if (name.size() > std::strlen(suffix) && name.ends_with(suffix))
      stem = name.substr(0, name.size() - std::strlen(suffix));
  const std::size_t dot = stem.rfind('.');
  if (stem.empty() || dot == std::string::npos || dot == 0) return 0;
  const std::string tag = stem.substr(dot + 1);
  long numbers[3] = {0, 0, 0};
  std::size_t k = 0;
  for (int part = 0; part < 3; ++part) {
    const std::size_t start = k;
    while (k < tag.size() && tag[k] >= '0' && tag[k] <= '9' && k - start < 18)
      numbers[part] = numbers[part] * 10 + (tag[k++] - '0');
    if (k == start || (part < 2 && (k >= tag.size() || tag[k++] != '-'))) return 0;
  }
  return k == tag.size() && numbers[0] > 0 ? numbers[0] : 0;
}

}  // namespace

void remove_temporaries_of_ended_writers(const std::string& folder, int depth, std::vector<std::string>& removed) {
  namespace fs = std::filesystem;
  let_go_of_renamed_temporaries();
  std::error_code ec;
  fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    if (it.depth() >= depth) it.disable_recursion_pending();
    std::error_code fe;
    if (!it->is_regular_file(fe) || it->is_symlink(fe)) continue;
    const long pid = temporary_writer(it->path().filename().string());
    // judged by the lock its writer holds while it runs, never by the
    // process number in its name (another PID namespace or machine may
    // run a writer of that number, or the number may be taken again)
    if (pid > 0 && remove_if_unheld(it->path().string()))
      removed.push_back(it->path().string() + " (process " + std::to_string(pid) + ")");
  }
}

namespace {

// A plain name of a file in the run folder, as a note lists them: no
// folder part, not hidden, no NUL (a NUL would end the name early where
// the system takes it).
bool plain_note_name(const std::string& n) {
  return !n.empty() && n.find_first_of(std::string("/\\\0", 3)) == std::string::npos && n[0] != '.';
}

bool same_folder(const std::string& a, const std::string& b) {
  struct stat sa {}, sb {};
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && S_ISDIR(sa.st_mode) && S_ISDIR(sb.st_mode) &&
         sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace

bool note_pending_delete(const std::string& run_folder, const std::string& data_path,
                         const std::vector<std::string>& names) {
  // The data file is named relative to the run folder ("../../NAME") when
  // it is in the data folder two above it, so that the note still holds
  // when the program folder is moved, copied or reached by another path;
  // else by its whole path.
  const std::filesystem::path dp(data_path);
  const std::string base = dp.filename().string();
  const bool beside = plain_note_name(base) && same_folder(dp.parent_path().string(), run_data_folder(run_folder));
  std::string text = (beside ? "../../" + base : data_path) + "\n";
  for (const std::string& n : names) text += n + "\n";
  std::string temp;
  const int fd = create_temporary(run_folder + "/" + DELETE_PENDING, ".tmp", temp);
  if (fd < 0) return false;
  const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && ::fsync(fd) == 0;
  if (::close(fd) != 0 || !ok || ::rename(temp.c_str(), (run_folder + "/" + DELETE_PENDING).c_str()) != 0) {
    ::unlink(temp.c_str());
    return false;
  }
  return true;
}

void drop_pending_delete(const std::string& run_folder) { ::unlink((run_folder + "/" + DELETE_PENDING).c_str()); }

namespace {
// A line of a note as it may be said: bytes that are not printable shown
// as '?' (a damaged note may hold anything).
std::string shown(const std::string& line) {
  std::string s = line.substr(0, 200);
  for (char& c : s)
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7f) c = '?';
  return s;
}
}  // namespace

PendingDelete read_pending_delete(const std::string& run_folder, const std::string& text) {
  PendingDelete d;
  const std::string note = run_folder + "/" + DELETE_PENDING;
  const auto refuse = [&](const std::string& why) {
    d.refusal = note + " " + why + ": left alone, the run's files are kept - when the run reads whole remove the "
                "note, else DELETE the run again";
    return d;
  };
  if (text.find('\0') != std::string::npos) return refuse("holds a NUL byte (a damaged note)");
  if (text.empty() || text.back() != '\n') return refuse("is cut short (its last line has no end)");
  std::vector<std::string> lines;
  for (std::size_t p = 0, e; p < text.size(); p = e + 1) {
    e = text.find('\n', p);
    lines.push_back(text.substr(p, e - p));
  }
  const std::string& first = lines[0];
  const std::string data_folder = run_data_folder(run_folder);
  if (first.starts_with("../../")) {
    // the form that names the data file relative to the run folder
    const std::string base = first.substr(6);
    if (!plain_note_name(base)) return refuse("names no data file (\"" + shown(first) + "\")");
    d.data_path = data_folder + "/" + base;
  } else if (!first.empty() && first[0] == '/') {
    // the older form with the data file's whole path: honoured only when
    // that path is in this run's data folder (not when the program folder
    // was moved or copied since: the path then leads elsewhere)
    const std::filesystem::path dp(first);
    if (!plain_note_name(dp.filename().string()) || !same_folder(dp.parent_path().string(), data_folder))
      return refuse("names " + shown(first) + ", not a data file of this run's folder " + data_folder +
                    " (the folder was moved or copied since the DELETE began)");
    d.data_path = first;
  } else {
    return refuse("names no data file (\"" + shown(first) + "\")");
  }
  for (std::size_t k = 1; k < lines.size(); ++k) {
    if (lines[k].empty()) continue;
    if (!plain_note_name(lines[k])) return refuse("lists \"" + shown(lines[k]) + "\", not a file of the run folder");
    d.names.push_back(lines[k]);
  }
  return d;
}

void finish_interrupted_deletes(const std::string& data_folder, int depth, std::vector<std::string>& said,
                                std::vector<std::string>* left_alone) {
  namespace fs = std::filesystem;
  std::vector<fs::path> notes;
  std::error_code ec;
  fs::recursive_directory_iterator it(data_folder, fs::directory_options::skip_permission_denied, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    if (it.depth() >= depth) it.disable_recursion_pending();
    std::error_code fe;
    if (it->path().filename() == DELETE_PENDING && it->is_regular_file(fe) && !it->is_symlink(fe))
      notes.push_back(it->path());
  }
  for (const fs::path& note : notes) {
    const std::string folder = note.parent_path().string();
    std::string why;
    const int fd = open_regular(note.string(), O_RDONLY | O_NOFOLLOW, 0, why);
    if (fd < 0) continue;
    std::string text;
    char b[4096];
    for (ssize_t n; (n = ::read(fd, b, sizeof b)) > 0 && text.size() < (1u << 20);) text.append(b, static_cast<std::size_t>(n));
    ::close(fd);
    const PendingDelete d = read_pending_delete(folder, text);
    if (!d.refusal.empty()) {
      said.push_back(d.refusal);
      if (left_alone) left_alone->push_back(d.refusal);
      continue;
    }
    struct stat st {};
    if (::lstat(d.data_path.c_str(), &st) == 0) {
      ::unlink(note.c_str());
      said.push_back(folder + ": a DELETE of " + d.data_path + " ended before it removed anything: the run is kept");
      continue;
    }
    int removed = 0;
    for (const std::string& n : d.names) {
      // plain names of the run folder only, never through a link
      const std::string path = folder + "/" + n;
      if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::unlink(path.c_str()) == 0) ++removed;
    }
    ::unlink(note.c_str());
    std::error_code re;
    if (fs::is_empty(folder, re) && !re) fs::remove(folder, re);
    said.push_back(folder + ": a DELETE of " + d.data_path + " that ended before it was whole finished (" +
                   std::to_string(removed) + " file(s) of its run removed)");
  }
}

}  // namespace zv
