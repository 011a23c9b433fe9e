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
#include <vector>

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
  std::string path_;
};

// Exit statuses of the outside programs when they cannot start: another
// run holds the lock (nothing done), or a folder the program must write
// cannot be written (read-only, or its lock file cannot be made).
constexpr int STATUS_ANOTHER_RUN = 3;
constexpr int STATUS_FOLDER_NOT_WRITABLE = 4;

// The start of an outside program in the program folder: its own files
// there (the lock <program>.LCK and the names in own, such as its log) are
// never written through a link that leads out of the folder (such a link is
// replaced), and its lock is taken.  0 when it may run, else
// STATUS_ANOTHER_RUN or STATUS_FOLDER_NOT_WRITABLE with the line that says
// why not in says.
int take_program_lock(const std::string& program, std::initializer_list<const char*> own, FolderLock& lock,
                      std::string& says);

// The lock of the processed data folder.  Every writer of the folder (the
// converters, the program's DELETE) holds it while it puts its finished
// files in place or removes files, so that two writers never mix their
// files: what a reader finds is the whole of one writer's work.  The lock
// file (DATA_FOLDER_LOCK in the folder) is opened without following a link;
// it is held only for the short time of the renames, and a writer waits
// (bounded) for another to finish.
inline constexpr const char* DATA_FOLDER_LOCK = ".WRITE.LCK";

class DataFolderLock {
 public:
  DataFolderLock() = default;
  ~DataFolderLock();
  DataFolderLock(const DataFolderLock&) = delete;
  DataFolderLock& operator=(const DataFolderLock&) = delete;
  // Opens (makes) the lock file of folder; false with the reason when it
  // cannot (a folder that cannot be written).
  bool open(const std::string& folder, std::string& why);
  // Takes the lock, waiting at most wait_ms for another writer to let it
  // go; false when it is still held (or the file was not opened).
  bool lock(int wait_ms);
  void unlock();

 private:
  int fd_ = -1;
  bool locked_ = false;
};

// Whether a writer holds the lock of the data folder at this moment (it is
// putting its files in place): a reader that finds a run's files not
// agreeing says they are being written, not damaged.  The lock file is
// neither made nor followed through a link; false when there is none.
bool data_folder_being_written(const std::string& folder);
// The data folder of a run folder (two above it: <data>/MODEL/<run>).
std::string run_data_folder(const std::string& run_folder);

// A new file beside target, for writing target whole and renaming it over
// target: its name is target, a part no other process or call uses, and
// suffix.  It is made exclusively and never through a link, so an existing
// file or a link placed at a temporary name is never opened, and it is
// locked (flock) from its making for as long as it has its name and this
// process runs: the clean-up below tells it from a dead writer's by that
// lock.  The open descriptor (write only) with its name in temp, or -1
// with errno set.
int create_temporary(const std::string& target, const char* suffix, std::string& temp);

// A new file at path (made exclusively, never through a link) locked by
// the descriptor answered for as long as it stays open, or -1 with errno
// set (EEXIST: the name is taken).
int create_locked_file(const std::string& path);

// Removes the regular file at path when no writer holds a lock on it (its
// writer ended, however); true when it was removed.
bool remove_if_unheld(const std::string& path);

// The temporary files create_temporary made in folder and its folders (to
// depth levels below it, never through a link) whose writer no longer
// holds them (a writer killed, or the machine stopped, before it renamed
// or removed them): removed.  Each taken away as "<path> (process <n>)" in
// removed, n the process number its name carries.  A writer calls it while
// holding the folder's DataFolderLock, so that no writer puts a file in
// place meanwhile; the temporary files of running writers (this one's too,
// also of another PID namespace or machine) are kept.
void remove_temporaries_of_ended_writers(const std::string& folder, int depth, std::vector<std::string>& removed);

// A DELETE of a run (its data file, then the grid files and inventory of
// its run folder) leaves a note in the run folder while it works, so that a
// delete that ended before it was whole (killed, the machine stopped) is
// finished by the next writer of the folder instead of leaving files no
// data file lists.  The note holds the data file, named relative to the
// run folder ("../../26121200.SYN": the data folder is two above it) so
// that it holds wherever the program folder is reached from (a whole path
// when the data file is elsewhere), then the names of the run folder's
// files the delete removes, a line each.
inline constexpr const char* DELETE_PENDING = ".DELETE.PENDING";

// Writes the note of a delete into run_folder; false when it cannot.
bool note_pending_delete(const std::string& run_folder, const std::string& data_path,
                         const std::vector<std::string>& names);
void drop_pending_delete(const std::string& run_folder);

// A note read back: the data file's path and the names of the run folder's
// files, or why the note is not honoured (refusal, naming the note): a NUL
// byte or a line cut short, a name with a folder part, or a data file of
// another folder (a note with a whole path written before the program
// folder was moved or copied).
struct PendingDelete {
  std::string data_path;
  std::vector<std::string> names;
  std::string refusal;
};
PendingDelete read_pending_delete(const std::string& run_folder, const std::string& text);

// The deletes that ended before they were whole in the folders below
// data_folder (to depth levels, never through a link): when the note's data
// file is gone, its files of the run folder that remain are removed (plain
// names in that folder only, never through a link), then the note and the
// folder when empty; when the data file is still there the delete ended
// before it removed anything and only the note goes.  A note not honoured
// is left as it is, with every file of its run, and named.  Each said in
// said; the notes left alone in left_alone too (a writer says them on
// standard error).  A writer calls it while holding the folder's
// DataFolderLock.
void finish_interrupted_deletes(const std::string& data_folder, int depth, std::vector<std::string>& said,
                                std::vector<std::string>* left_alone = nullptr);

}  // namespace zv
