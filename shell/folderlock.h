#pragma once
// One run at a time in a program folder.  The folder holds the run's scratch
// files (window pictures, the map cache, the command history, the directory
// cache, the run log) under fixed names, so two runs in one folder would
// spoil each other's pictures.  The first run holds an advisory lock on
// ZORVANTIX.LCK for its whole life (released by the system when the process
// ends, also after a crash); a second run finds it held and ends at once
// with status 3, touching nothing.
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

}  // namespace zv
