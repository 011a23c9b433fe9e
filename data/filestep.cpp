#include "data/filestep.h"

#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/datafile.h"
#include "common/endian.h"
#include "common/filinf.h"
#include "common/folderlock.h"
#include "common/gridhdr.h"
#include "common/hooks_data.h"
#include "common/hooks_files.h"
#include "common/jobnotes.h"
#include "common/paths.h"
#include "common/recfile.h"
#include "common/runlog.h"
#include "common/runsta.h"
#include "common/text.h"
#include "common/words.h"
#include "data/dircache.h"
#include "data/deletecheck.h"
#include "data/grddrx3.h"
#include "data/qdxfmt.h"
#include "data/grdopn.h"
#include "data/listing.h"
#include "data/obsfile.h"

namespace zv {

namespace {

std::string& delmsg() {
  static std::string m;
  return m;
}

std::string two(int v) {
  char b[16];
  std::snprintf(b, sizeof b, "%2d", v);
  return b;
}

bool plain_name(std::string_view n) { return plain_data_name(n); }

bool delete_path(const std::string& path, const char* failure) {
  if (!remove_file(path)) {
    record_failure(std::string("DELETE: ") + failure + ": " + path);
    g_data_hooks.msgbox("Error", failure, 0, 0);
    return false;
  }
  logline(" DELETING: " + path);
  return true;
}

// The companion observation file DELETE removes with an obs data file
// ("" when there is none it would remove).
std::string obs_companion(const std::string& name) {
  const std::string op = observation_file_path(name);
  if (plain_name(observation_file_stem(name)) && !op.empty() && file_size(op) >= 0 && !delete_leads_out(op))
    return op;
  return {};
}

}  // namespace

std::string delete_target_list(const DeleteTarget& t, const std::string& name, const std::string& path) {
  std::string s = path;
  if (t.kind == DeleteKind::Version2Obs) {
    if (const std::string op = obs_companion(name); !op.empty()) s += "\n" + op;
  } else if (t.kind == DeleteKind::Version34 && t.shared_with.empty()) {
    for (const std::string& rf : t.record_files)
      if (file_size(rf) >= 0) s += "\n" + rf;
    s += "\n" + t.invpath;
  }
  return s;
}

namespace {

// Removes the files of the examined data file (see delete_target).
void delete_files_of(const DeleteTarget& t, const std::string& name, const std::string& path) {
  switch (t.kind) {
    case DeleteKind::Gempak:
    case DeleteKind::Version1:
      delete_path(path, "Failed to delete files");
      break;
    case DeleteKind::Version2Grid:
      delete_path(path, "Failed to delete QDX file");
      break;
    case DeleteKind::Version2Obs: {
      delete_path(path, "Failed to delete QDX file");
      if (const std::string op = obs_companion(name); !op.empty()) {
        if (!remove_file(op))
          g_data_hooks.msgbox("Error", "Failed to delete OBS file", 0, 0);
        else
          logline(" DELETING: " + op);
      }
      break;
    }
    case DeleteKind::Version34: {
      // a note of what this delete removes, so that a delete that ends
      // before it is whole is finished by the next writer
      const bool noted = t.shared_with.empty() && dir_exists(t.folder) && [&] {
        std::vector<std::string> names;
        for (const std::string& rf : t.record_files) names.push_back(std::filesystem::path(rf).filename().string());
        names.push_back(std::filesystem::path(t.invpath).filename().string());
        return note_pending_delete(t.folder, path, names);
      }();
      delete_path(path, "Failed to delete QDX file");
      if (!t.shared_with.empty()) {
        // Another data file of the folder reads the same inventory.
        logline("GRDDELETE: INVENTORY KEPT, ALSO USED BY: " + t.shared_with);
        g_data_hooks.wtqdxln(1, " INVENTORY KEPT, ALSO USED BY:  " + t.shared_with);
        break;
      }
      for (const std::string& fn : t.skipped_names) {
        // Only plain names inside the run folder are ever deleted.
        logline("GRDDELETE: NAME SKIPPED: " + fn);
        g_data_hooks.wtqdxln(1, " INVENTORY NAME SKIPPED:  " + fn);
      }
      for (const std::string& rf : t.record_files) {
        logline("GRDDELETE: " + rf);
        if (file_size(rf) >= 0) delete_path(rf, "Failed to delete data file");
      }
      delete_path(t.invpath, "Failed to delete data file");
      if (noted) drop_pending_delete(t.folder);
      std::error_code ec;
      if (dir_exists(t.folder) && std::filesystem::is_empty(t.folder, ec) && !ec) {
        if (!std::filesystem::remove(t.folder, ec) || ec)
          g_data_hooks.msgbox("Error", "Failed to delete directory", 0, 0);
        else
          logline(" DELETING: " + t.folder);
      }
      logline(" CURRENT DIRECTORY = " + program_folder());
      break;
    }
    case DeleteKind::None:
      break;
  }
}

}  // namespace

void delete_target(const DeleteTarget& t, const std::string& name, const std::string& path) {
  // The lock every writer of the processed data folder takes: a converter
  // putting its files in place at this moment finishes first (a few
  // renames), so that no file it is putting in place is taken away half.
  // A folder whose lock file cannot be made cannot be written either: the
  // deletes then fail and say so.
  DataFolderLock lock;
  std::string why;
  const std::string folder = std::filesystem::path(path).parent_path().string();
  const bool opened = t.kind != DeleteKind::None && lock.open(folder, why);
  // a lock file that is there but no regular file (a FIFO, a device) leaves
  // the folder without its lock: nothing is deleted
  struct stat lst {};
  if (t.kind != DeleteKind::None && !opened &&
      ::lstat((folder + "/" + DATA_FOLDER_LOCK).c_str(), &lst) == 0 && !S_ISREG(lst.st_mode) && !S_ISLNK(lst.st_mode)) {
    record_failure("DELETE: THE PROCESSED DATA FOLDER'S LOCK CANNOT BE TAKEN, " + upper(why) + " - NOTHING DELETED: " +
                   path);
    g_data_hooks.msgbox("Error", "Failed to delete files: the lock file of the processed data folder is not a regular file", 0, 0);
    return;
  }
  if (opened && !lock.lock(5000)) {
    record_failure("DELETE: THE PROCESSED DATA FOLDER IS IN USE BY ANOTHER PROGRAM: " + path);
    g_data_hooks.msgbox("Error", "Failed to delete files: the processed data folder is in use by another program", 0, 0);
    return;
  }
  // the temporary files of writers that ended without removing them
  // (a converter killed, the machine stopped) go too
  if (opened) {
    std::vector<std::string> removed;
    remove_temporaries_of_ended_writers(std::filesystem::path(path).parent_path().string(), 3, removed);
    for (const std::string& r : removed)
      logline("GRDDELETE: REMOVED " + r + ": A TEMPORARY FILE OF A WRITER NO LONGER RUNNING");
    std::vector<std::string> finished, left_alone;
    finish_interrupted_deletes(folder, 3, finished, &left_alone);
    for (const std::string& f : finished) logline("GRDDELETE: " + f);
    for (const std::string& f : left_alone) keep_job_note(f);
  }
  delete_files_of(t, name, path);
}

char file_count_char(int n) {
  if (n >= 0 && n <= 9) return static_cast<char>('0' + n);
  return static_cast<char>('A' + (n - 10));
}

// Only the tests call it: test reader: the tests read the deletion message last composed with it.
const std::string& grddelete_message() { return delmsg(); }

void REOPEN(std::string_view item, int& nx, int& ny, float* stack, int& status) {
  if (g_trace)
    logline("reopen start " + std::to_string(GRIDHDR.IXS) + " " + std::to_string(GRIDHDR.IXE) + " " +
            std::to_string(GRIDHDR.JYS) + " " + std::to_string(GRIDHDR.JYE));
  std::string ck = pad(item.substr(0, std::min<std::size_t>(8, item.size())), 8);
  auto finish = [&] {
    nx = static_cast<std::int16_t>(GRIDHDR.IXE - GRIDHDR.IXS + 1);
    ny = static_cast<std::int16_t>(GRIDHDR.JYE - GRIDHDR.JYS + 1);
    if (g_trace)
      logline("reopen end " + std::to_string(GRIDHDR.IXS) + " " + std::to_string(GRIDHDR.IXE) + " " +
              std::to_string(GRIDHDR.JYS) + " " + std::to_string(GRIDHDR.JYE));
  };
  const bool asked = kw_equal(ck, Word("SFIL").w);
  std::string written(trim(item));
  if (asked) {
    g_file_hooks.blqdxln(0);
    g_data_hooks.wtqdxln(0, std::string(48, ' ') + "____");
    g_data_hooks.wtqdxln(0, " INPUT DESIRED FILE NUMBER (e.g.,FIL1,FIL2,...):");
    const std::string ans = g_file_hooks.getcommand();
    ck = pad(upper(ans.substr(0, std::min<std::size_t>(8, ans.size()))), 8);
    written = upper(trim(ans));
  }
  logline("reopen: CKNUMFL = " + ck);
  // The item left-justified.
  std::string it = pad(ltrim(ck), 8);
  auto illegal = [&](const std::string& text) {
    status = 999;
    g_data_hooks.wtqdxln(1, text + ck);
    note_failure_reason(one_line(text + ck));
  };
  if (it.substr(0, 2) != WordStart("FI")) {
    illegal(" ILLEGAL COMMAND TO CHANGE FORECAST FILE:  ");
    return finish();
  }
  // A file word is four characters: one more (FIL12, FI+10) would be read
  // as its first four and change to another file than the one written.
  if (written.size() > 4) {
    illegal(" ILLEGAL COMMAND TO CHANGE FORECAST FILE (A FILE WORD IS FOUR CHARACTERS: FIL2, FILA, FI12, FI+1, "
            "FI-1):  ");
    return finish();
  }
  int wanted = 0;
  const char c3 = it[2], c4 = it[3];
  if (c3 == 'L') {
    wanted = ichsub_value(c4);
  } else if (c3 == '+') {
    wanted = FILINF.NUMFIL + ichsub_value(c4);
  } else if (c3 == '-') {
    wanted = FILINF.NUMFIL - ichsub_value(c4);
  } else {
    const bool d3 = std::isdigit(static_cast<unsigned char>(c3)) != 0, d4 = std::isdigit(static_cast<unsigned char>(c4)) != 0;
    if ((c3 != ' ' && !d3) || !d4) {
      illegal(" ILLEGAL COMMAND TO CHANGE FORECAST FILE:  ");
      return finish();
    }
    wanted = (d3 ? (c3 - '0') * 10 : 0) + (c4 - '0');
  }
  logline("reopen: NOWFIL-1 = " + std::to_string(FILINF.NUMFIL));
  logline("reopen: NUMFL-1  = " + std::to_string(wanted));
  wanted = std::clamp(wanted, 1, 99);
  logline("reopen: NOWFIL-2 = " + std::to_string(FILINF.NUMFIL));
  logline("reopen: NUMFL-2  = " + std::to_string(wanted));
  if (wanted == FILINF.NUMFIL) return finish();
  if (wanted > FILINF.NFILOPN) {
    // No such file in the run's list: nothing is opened (and nothing is
    // offered for deletion).
    illegal(" FORECAST FILE NOT IN THE LIST OF OPENED FILES:  ");
    return finish();
  }
  const int old = FILINF.NUMFIL;
  FILINF.NUMFIL = wanted;
  LCHGFIL = true;
  logline("reopen: NEWFIL = 0");
  int st = 0, onx = 0, ony = 0;
  GRDOPN(false, onx, ony, stack, st);
  if (st > 0 || st == -99) {
    FILINF.NUMFIL = old;
    status = st;
  } else {
    status = st == -1 ? 99 : 0;
    g_file_hooks.wtspecln();
    int ls = 0;
    MGRDLST(ls);
    if (ls >= 1) status = ls;
  }
  LCHGFIL = false;
  finish();
}

void GRDDELETE(int& status) {
  if (g_trace) logline("GRDDELETE start ");
  std::string& msg = delmsg();
  FILVER.LQDXFIL = FILVER.LGEMFIL = false;
  FILVER.IGEMST[0] = FILVER.IGEMST[1] = FILVER.IGEMST[2] = 0;
  if (LAUTOMODE) CMODE = "CMND";
  LGRDDIF = false;
  status = 999;
  std::string name;
  std::string path;
  auto end = [&] {
    if (g_trace) logline("GRDDELETE end " + std::to_string(status));
  };
  auto display = [&] {
    note_failure_reason(msg + " " + name);
    logline(msg);
    g_data_hooks.wtqdxmsg(msg + name, 1, 1);
    end();
  };
  // A refused delete: said on the message line and, in automatic mode,
  // the job fails with the reason.
  auto refuse = [&] {
    note_failure_reason(msg + name);
    if (LAUTOMODE) record_failure("DELETE: " + msg + name);
    display();
  };

  // The name, as the open takes it.
  if (!LMENUMODE && !LAUTOMODE) logline("GRDDELETE: CFILESTRING = " + CFILESTRING);
  name = file_command_name();
  logline(name);
  if (name.empty()) {
    msg = "ERROR OPENING FORECAST FILE";
    return display();
  }
  // The name keeps its case, as for the open: upper-casing could pick
  // another file than the one named.
  if (const std::string up = upper(name); up == "EXIT" || up == "X") {
    status = 9999;
    return end();
  }
  // Only a file of the processed-data folder, named without a folder part,
  // is ever deleted.
  if (!plain_name(name)) {
    logline("GRDDELETE: NOT DELETED: NAME WITH A FOLDER PART: " + name);
    msg = "NOT DELETED - GIVE A FILE NAME OF THE DATA FOLDER, WITHOUT A FOLDER PART: ";
    return refuse();
  }
  if (FILINF.NFILOPN >= 99) {
    logline("GRDDELETE: @915");
    msg = "UNABLE TO OPEN DATA INVENTORY FILE";
    return display();
  }
  for (int s = 1; s <= FILINF.NFILOPN; ++s) {
    RctySlot sl;
    if (cache_read_slot(s, sl) && kw_equal(sl.name.view().substr(0, LEN_FILENAME), pad(name, LEN_FILENAME))) {
      msg = "FILE ALREADY OPENED";
      return display();
    }
  }
  g_data_hooks.wtqdxmsg("Select new forecast data file:" + name, 2, 0);
  path = data_file_path(name);
  logline(path);
  ENSPRBLTY = false;
  if (path.empty() || file_size(path) < 0) {
    msg = "ERROR OPENING FORECAST FILE";
    return display();
  }
  // Everything is checked before the first file is removed: a file that is
  // not a processed data file, or whose header or inventory does not read,
  // is kept and the reason shown.
  const DeleteTarget t = examine_for_delete(name, path);
  if (!t.label.empty()) logline(t.label);
  if (t.kind == DeleteKind::None) {
    logline("GRDDELETE: NOT DELETED: " + t.refusal + ": " + path);
    msg = "NOT DELETED - " + t.refusal + ": ";
    return refuse();
  }
  logline(" HEADER = " + std::to_string(t.igdsiz) + " " + std::to_string(t.ixs) + " " + std::to_string(t.ixe) +
          " " + std::to_string(t.jys) + " " + std::to_string(t.jye));
  if (t.ens) ENSPRBLTY = true;
  delete_target(t, name, path);
  status = 0;
  end();
}

void LSTFIL() {
  g_file_hooks.clrscrn();
  g_data_hooks.wtqdxln(1, "      -->> LISTING OF OPENED GRID DATA FILES <<--");
  for (int i = 1; i <= FILINF.NFILOPN; ++i) {
    RctySlot sl;
    std::string nm;
    if (cache_read_slot(i, sl)) nm = sl.name.str().substr(0, 40);
    std::string line = (i == FILINF.NUMFIL ? " ACTIVE =>" : std::string(10, ' ')) + " FILE # " + two(i) + " (FIL" +
                       file_count_char(i) + ") IS ---> " + pad(nm, 40);
    line = pad(line, 80);
    g_data_hooks.wtqdxln(i + 1, line);
    logline(line);
  }
}

}  // namespace zv
