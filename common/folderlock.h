#pragma once
// One run at a time in a program folder.  The folder holds the run's scratch
// files (window pictures, the map cache, the command history, the directory
// cache, the run log) under fixed names, so two runs in one folder would
// spoil each other's pictures.  The first run holds an advisory lock on
// ZORVANTIX.LCK for its whole life (released by the system when the process
// ends, also after a crash); a second run finds it held and ends at once
// with status 3, touching nothing.  The outside programs the File menu
// starts (the converters, the downloader) do the same with a lock file of
// their own, <PROGRAM>.LCK: a second run of one of them is refused while
// the program itself, and the other outside programs, go on.
#include <initializer_list>
#include <string>

namespace zv {

class FolderLock {
 public:
  FolderLock() = default;
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  // Takes the lock of the folder's lock file at path.  false when another
  // process (or another FolderLock) holds it: holder is then its process
  // number (0 when unknown) and why is empty; or when the file cannot be
  // opened or locked: why says why.
  bool take(const std::string& path, long& holder, std::string& why);
  void release();
  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// The start of an outside program in the program folder: its own files
// there (the lock <program>.LCK and the names in own, such as its log) are
// never written through a link that leads out of the folder (such a link is
// replaced), and its lock is taken.  "" when it may run, else the line that
// says why not (another run holds the lock, or it cannot be taken).
std::string take_program_lock(const std::string& program, std::initializer_list<const char*> own,
                              FolderLock& lock);

}  // namespace zv
