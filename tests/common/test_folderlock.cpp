// The lock of a program folder: one holder at a time, the holder named to
// the next, and no lock file left behind once the holder lets go.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "common/folderlock.h"

namespace fs = std::filesystem;

namespace {

struct TempFolder {
  TempFolder() {
    char tmpl[] = "/tmp/zvtest-lock-XXXXXX";
    path = ::mkdtemp(tmpl) ? tmpl : "";
  }
  ~TempFolder() {
    std::error_code ec;
    if (!path.empty()) fs::remove_all(path, ec);
  }
  std::string path;
};

TEST(FolderLockFile, TakenByOneHolderAndGoneWhenLetGo) {
  TempFolder t;
  ASSERT_FALSE(t.path.empty());
  const std::string file = t.path + "/ZORVANTIX.LCK";
  long holder = 0;
  std::string why;
  {
    zv::FolderLock first;
    ASSERT_TRUE(first.take(file, holder, why)) << why;
    EXPECT_TRUE(fs::exists(file));
    zv::FolderLock second;
    EXPECT_FALSE(second.take(file, holder, why));
    EXPECT_EQ(why, "");
    EXPECT_EQ(holder, static_cast<long>(::getpid()));
    first.release();
    EXPECT_FALSE(fs::exists(file));
    // the next run takes it at once
    ASSERT_TRUE(second.take(file, holder, why)) << why;
    EXPECT_TRUE(fs::exists(file));
  }
  EXPECT_FALSE(fs::exists(file));
}

TEST(FolderLockFile, ALinkAtTheLocksNameIsNotRemoved) {
  TempFolder t;
  ASSERT_FALSE(t.path.empty());
  std::ofstream(t.path + "/target.txt") << "kept\n";
  const std::string file = t.path + "/ZORVANTIX.LCK";
  fs::create_symlink(t.path + "/target.txt", file);
  long holder = 0;
  std::string why;
  {
    zv::FolderLock lock;
    ASSERT_TRUE(lock.take(file, holder, why)) << why;
  }
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(file)));
  EXPECT_TRUE(fs::exists(t.path + "/target.txt"));
}

}  // namespace

// The note a DELETE leaves while it works, read back by the next writer of
// the data folder after the program folder was moved: the note names the
// data file relative to the run folder, so the run is finished or kept as
// the note says; a note of the older form with a whole path is honoured
// where it still names this folder's data file, and named and left alone
// (every file kept) where it does not; a damaged note is left alone too.
namespace {

struct NoteCase {
  const char* name;
  bool relative;      // the note as written now (else a whole path)
  bool moved;         // the data folder moved before the next writer
  bool data_kept;     // the data file still there
  std::string_view extra;  // bytes put after the note's names ("" none)
  enum { Kept, Finished, LeftAlone } outcome;
  const char* said;   // a part of the line said
};

}  // namespace

TEST(PendingDeleteNote, ReadWhereverTheFolderIsAndNeverTakenAsWhatItIsNot) {
  const NoteCase cases[] = {
      {"relative, moved, data file there", true, true, true, "", NoteCase::Kept, "ended before it removed anything"},
      {"relative, moved, data file gone", true, true, false, "", NoteCase::Finished, "2 file(s) of its run removed"},
      {"relative, in place, data file gone", true, false, false, "", NoteCase::Finished, "2 file(s) of its run removed"},
      {"whole path, in place, data file gone", false, false, false, "", NoteCase::Finished,
       "2 file(s) of its run removed"},
      {"whole path, in place, data file there", false, false, true, "", NoteCase::Kept,
       "ended before it removed anything"},
      {"whole path, moved, data file there", false, true, true, "", NoteCase::LeftAlone,
       "(the folder was moved or copied since the DELETE began)"},
      {"whole path, moved, data file gone", false, true, false, "", NoteCase::LeftAlone,
       "(the folder was moved or copied since the DELETE began)"},
      {"a NUL inside a name", true, false, false, std::string_view("GFSF000.GRD\0X\n", 14), NoteCase::LeftAlone,
       "holds a NUL byte"},
      {"a name with a folder part", true, false, false, "../../23010100.GFS\n", NoteCase::LeftAlone,
       "lists \"../../23010100.GFS\", not a file of the run folder"},
      {"cut short", true, false, false, "GFSF0", NoteCase::LeftAlone, "is cut short"},
  };
  for (const NoteCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder t;
    ASSERT_FALSE(t.path.empty());
    const std::string data = t.path + "/A/MODEL", run = data + "/MODEL/2023-01-01-00";
    fs::create_directories(run);
    for (const char* f : {"GFSF000.GRD", "GFSF006.GRD", "GFS.INV", "NOTES.TXT"}) std::ofstream(run + "/" + f) << f;
    std::ofstream(data + "/23010100.GFS") << "data";
    ASSERT_TRUE(zv::note_pending_delete(run, data + "/23010100.GFS", {"GFSF000.GRD", "GFS.INV"}));
    std::string note;
    {
      std::ifstream in(run + "/" + zv::DELETE_PENDING, std::ios::binary);
      note.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // the note names the data file relative to its run folder
    ASSERT_EQ(note, "../../23010100.GFS\nGFSF000.GRD\nGFS.INV\n");
    if (!c.relative) note = data + "/23010100.GFS" + note.substr(note.find('\n'));
    note += c.extra;  // a NUL is part of them where given
    std::ofstream(run + "/" + zv::DELETE_PENDING, std::ios::binary | std::ios::trunc) << note;
    if (!c.data_kept) fs::remove(data + "/23010100.GFS");
    std::string top = t.path + "/A";
    if (c.moved) {
      fs::rename(t.path + "/A", t.path + "/B");
      top = t.path + "/B";
    }
    const std::string ndata = top + "/MODEL", nrun = ndata + "/MODEL/2023-01-01-00";
    std::vector<std::string> said, left;
    zv::finish_interrupted_deletes(ndata, 3, said, &left);
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].find(c.said), std::string::npos) << said[0];
    const bool note_left = fs::exists(nrun + "/" + zv::DELETE_PENDING);
    switch (c.outcome) {
      case NoteCase::Kept:
        EXPECT_FALSE(note_left);
        EXPECT_TRUE(left.empty());
        for (const char* f : {"GFSF000.GRD", "GFSF006.GRD", "GFS.INV"}) EXPECT_TRUE(fs::exists(nrun + "/" + f)) << f;
        break;
      case NoteCase::Finished:
        EXPECT_FALSE(note_left);
        EXPECT_TRUE(left.empty());
        EXPECT_FALSE(fs::exists(nrun + "/GFSF000.GRD"));
        EXPECT_FALSE(fs::exists(nrun + "/GFS.INV"));
        // what the note did not list stays
        EXPECT_TRUE(fs::exists(nrun + "/GFSF006.GRD"));
        EXPECT_TRUE(fs::exists(nrun + "/NOTES.TXT"));
        break;
      case NoteCase::LeftAlone:
        EXPECT_TRUE(note_left);
        ASSERT_EQ(left.size(), 1u);
        EXPECT_EQ(left[0], said[0]);
        // the note is named, with what to do
        EXPECT_NE(said[0].find(nrun + "/" + zv::DELETE_PENDING), std::string::npos) << said[0];
        EXPECT_NE(said[0].find("left alone, the run's files are kept"), std::string::npos) << said[0];
        for (const char* f : {"GFSF000.GRD", "GFSF006.GRD", "GFS.INV", "NOTES.TXT"})
          EXPECT_TRUE(fs::exists(nrun + "/" + f)) << f;
        EXPECT_EQ(fs::exists(ndata + "/23010100.GFS"), c.data_kept);
        break;
    }
  }
}
