#include "data/grdopn.h"

#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "common/cmdstate.h"
#include "common/cstmap.h"
#include "common/datafile.h"
#include "common/dspsta.h"
#include "common/endian.h"
#include "common/filinf.h"
#include "common/gdsblk.h"
#include "common/gridhdr.h"
#include "common/gridnav.h"
#include "common/hooks_data.h"
#include "common/hooks_files.h"
#include "common/paths.h"
#include "data/dircache.h"
#include "data/gridmatch.h"
#include "data/qdxfmt.h"
#include "common/recfile.h"
#include "common/regularfile.h"
#include "common/runlog.h"
#include "common/runsta.h"
#include "common/sectdef.h"
#include "common/text.h"
#include "data/deletecheck.h"
#include "data/dirshared.h"
#include "data/filestep.h"
#include "data/dircache.h"
#include "data/getit.h"
#include "data/grddrx3.h"
#include "data/lists.h"
#include "data/openstate.h"
#include "data/reader_state.h"

namespace zv {

namespace {

std::string& msgstrng() {
  static std::string m;
  return m;
}

// A file opens at the current forecast hour when it has it, so that
// switching files keeps the hour.  A file without that hour opens at its
// first hour: a file whose only hour is 6 must not open at an hour where
// no field can be found.  The change is said in the run log and on the
// message line, and the status bar shows the hour the file opened at.
void open_at_an_hour_of_the_file() {
  std::vector<std::int16_t> hours;
  if (GDFHRS(hours, 2000) == 9999) return;
  // Two blanks read as a number end an hour list.
  if (!hours.empty() && hours.back() == 8224) hours.pop_back();
  if (hours.empty()) return;
  const bool held = std::find(hours.begin(), hours.end(), GRIDHDR.FHR) != hours.end();
  // An hour that holds only the map grids (a run whose fields begin at a
  // later hour) is no hour to open at either: the first hour that holds
  // fields is.
  if (held && hour_holds_fields(GRIDHDR.FHR)) return;
  const auto first_with_fields = std::find_if(hours.begin(), hours.end(), hour_holds_fields);
  if (held && first_with_fields == hours.end()) return;
  const std::int16_t was = GRIDHDR.FHR;
  GRIDHDR.FHR = first_with_fields != hours.end() ? *first_with_fields : hours.front();
  if (std::find(hours.begin(), hours.end(), IFHRCUR) == hours.end() || !hour_holds_fields(IFHRCUR))
    IFHRCUR = GRIDHDR.FHR;
  const std::string note =
      held ? "FORECAST HOUR " + std::to_string(was) + " HOLDS ONLY THE MAP GRIDS - OPENED AT THE FIRST HOUR WITH FIELDS " +
                 std::to_string(GRIDHDR.FHR)
           : "FORECAST HOUR " + std::to_string(was) + " NOT IN FILE - OPENED AT ITS FIRST HOUR " +
                 std::to_string(GRIDHDR.FHR);
  logline("GRDOPN: " + note);
  g_data_hooks.wtqdxmsg(note, 1, 0);
  g_file_hooks.wtspecln();
}

}  // namespace


const std::string& grdopn_message() { return msgstrng(); }

void CHEKIT(const Chars<8>& name, float* grid, int nx, int ny, const Name4& level, std::int16_t hour,
            int& status) {
  status = -973;
  int st = 0;
  // without a grid the field is read and checked, its values not kept
  if (grid)
    GETIT1(name, grid, nx, ny, level, hour, st);
  else
    GETIT1_CHECK(name, nx, ny, level, hour, st);
  status = st;
}

std::string file_command_name() {
  if (LMENUMODE) return std::string(trim(CDATDIR));
  if (LAUTOMODE) return std::string(trim(CAUTOARG));
  first_word(CFILESTRING);  // the command word
  std::string w = first_word(CFILESTRING);
  if (w.empty()) {
    g_data_hooks.wtqdxmsg(g_data_hooks.getmsg(61), 1, 3);
    w = first_word(CFILESTRING);
  }
  return w;
}

namespace {

// One open (or change) of a data file: the steps share the state below.
// Each step answers whether the open goes on; one that ends it has reported
// why (message line, run log, a box or a deletion offer) and set status.
class FileOpen {
 public:
  FileOpen(bool newopen, int& nx, int& ny, float* stack, int& status)
      : newopen_(newopen), nx_(nx), ny_(ny), stack_(stack), status_(status) {}
  void run();

 private:
  bool take_name();
  bool find_file();
  bool detect_format();
  bool read_record1(DirectFile& f, std::size_t reclen, unsigned char* buf, std::size_t n);
  bool read_qdx_header(const std::string& label);
  bool check_grid_match();
  void size_window();
  bool read_directory();
  bool check_latitudes();
  void finish_open();

  void end();
  void display();
  void offer_delete(const char* title, const char* question);
  void read_failure(const std::string& why = {});
  void open_failure();

  const bool newopen_;
  int& nx_;
  int& ny_;
  float* const stack_;
  int& status_;
  std::string& msg_ = msgstrng();
  // A refused file leaves the file open before current and readable.
  const OpenFileState before_ = OpenFileState::take();
  int ixs_ = 0, ixe_ = 0, jys_ = 0, jye_ = 0;  // the QDX file's window
  std::string name_ = "PASS1";
  std::string path_;  // the path of this attempt only
};

void FileOpen::run() {
  FILVER.LQDXFIL = FILVER.LGEMFIL = false;
  FILVER.IGEMST[0] = FILVER.IGEMST[1] = FILVER.IGEMST[2] = 0;
  if (LAUTOMODE) CMODE = "CMND";
  LGRDDIF = false;
  status_ = 999;
  if (!take_name() || !find_file() || !detect_format() || !check_grid_match()) return;
  size_window();
  if (!read_directory() || !check_latitudes()) return;
  finish_open();
}

void FileOpen::end() {
  if (status_ != 0 && status_ != -1 && status_ != -99) before_.restore();
  if (g_trace) logline("grdopn end " + std::to_string(status_));
}

void FileOpen::display() {
  logline(msg_);
  // the reason and the file it concerns, a blank between them, on the
  // message line (not over the picture's titles)
  g_data_hooks.wtqdxmsg(msg_ + (msg_.empty() || msg_.back() == ' ' ? "" : " ") + name_, 0, 1);
  end();
}

void FileOpen::offer_delete(const char* title, const char* question) {
  if (path_.empty()) return display();
  // Only what DELETE itself would remove is offered: a processed data
  // file of the data folder named without a folder part (never an
  // inventory or grid file of a run, nor a file reached through a link
  // that leads out), with the files that go with it.
  std::string no = open_failure_delete_refusal(path_);
  if (no.empty() && !plain_data_name(name_)) no = "NAME WITH A FOLDER PART";
  DeleteTarget target;
  if (no.empty()) {
    target = examine_for_delete(name_, path_);
    if (target.kind == DeleteKind::None) no = target.refusal.empty() ? "NOT A PROCESSED DATA FILE" : target.refusal;
  }
  if (!no.empty()) {
    logline("grdopn: NO DELETION OFFERED: " + no + ": " + path_);
    return display();
  }
  const std::string doomed = delete_target_list(target, name_, path_);
  // No is the default answer: Enter must not delete a damaged file.
  if (g_data_hooks.msgbox(title, std::string(question) + "\n\nFILES TO BE DELETED:\n" + doomed, 2, 2) == 1) {
    msg_ = "DEL " + path_;
    logline("grdopn: MSGSTRNG = " + msg_);
    delete_target(target, name_, path_);
  }
  display();
}

void FileOpen::read_failure(const std::string& why) {
  msg_ = why.empty() ? std::string("ERROR READING FORECAST FILE") : why + ": ";
  offer_delete("File Read Error", "ERROR READING FORECAST FILE - WOULD YOU LIKE TO DELETE?");
}

void FileOpen::open_failure() {
  msg_ = "ERROR OPENING FORECAST FILE";
  offer_delete("File Open Error", "ERROR OPENING FORECAST FILE - WOULD YOU LIKE TO DELETE?");
}

// The file's name: asked for (or the menu's or automatic mode's argument)
// for a new open, the current file's for a change; a new open is refused
// for a name too long, a full file list or a file already open.
bool FileOpen::take_name() {
  if (!newopen_) {
    RctySlot sl;
    cache_read_slot(FILINF.NUMFIL, sl);
    name_ = std::string(sl.name.trimmed());
    msg_ = " Change forecast data file:";
    return true;
  }
  if (LMENUMODE) {
    logline("ZORVANTIX IN -> MENU MODE");
    name_ = file_command_name();
    if (name_.empty()) {
      msg_ = "ERROR READING FILE NAME FROM ...CMDS.LST";
      display();
      return false;
    }
    logline(name_);
    msg_ = "Select new forecast data file:";
  } else {
    if (LAUTOMODE) logline("ZORVANTIX IN -> AUTOMODE MODE = T");
    name_ = file_command_name();
    // Nothing typed after the prompt: nothing to offer for deletion.
    if (name_.empty() && !LAUTOMODE) {
      open_failure();
      return false;
    }
    logline(name_);
    if (name_.empty()) {
      // A blank automatic-mode argument ends here instead of asking again.
      msg_ = "ERROR READING FILE NAME";
      display();
      return false;
    }
    // The name keeps its case: the file is found as written (an exact
    // match first), so upper-casing could pick another file.
    if (const std::string up = upper(name_); up == "EXIT" || up == "X") {
      status_ = 9999;
      end();
      return false;
    }
    msg_ = "Select new forecast data file:";
  }
  if (name_.size() > 60) {
    msg_ = "FILE NAME TOO LONG (MORE THAN 60 CHARACTERS): ";
    display();
    return false;
  }
  // A name ending with "/" names a folder.  Said so: the system would
  // open the file before the "/" all the same, and its run's inventory
  // would then be looked for under an empty name.
  if (!name_.empty() && (name_.back() == '/' || name_.back() == '\\')) {
    std::string file = name_;
    while (!file.empty() && (file.back() == '/' || file.back() == '\\')) file.pop_back();
    const bool is_file = !file.empty() && file_exists(data_file_path(file));
    msg_ = "DATA FILE NAME ENDS WITH \"" + std::string(1, name_.back()) + "\", WHICH NAMES A FOLDER" +
           (is_file ? " - NAME THE FILE WITHOUT IT (" + file + ")" : std::string()) + ": ";
    display();
    return false;
  }
  if (FILINF.NFILOPN >= 99) {
    msg_ = "MAXIMUM FILES OPEN";
    display();
    return false;
  }
  for (int s = 1; s <= FILINF.NFILOPN; ++s) {
    RctySlot sl;
    if (cache_read_slot(s, sl) && kw_equal(sl.name.view(), pad(name_, 60))) {
      msg_ = "FILE ALREADY OPENED";
      display();
      return false;
    }
  }
  LNEWFIL = true;
  return true;
}

// The file's path in the data folder; a missing or empty file is refused.
bool FileOpen::find_file() {
  // With a section set up the line would stand over the section's title
  // lines, which a refused change leaves in place: the outcome alone is
  // said there (the refusal, or the status bar naming the file opened).
  if (SECTDEF.ICRSST == 1 && SECTDEF.ITIMST == 1) g_data_hooks.wtqdxmsg(msg_ + name_, 2, 0);
  path_ = data_file_path(name_);
  logline(path_);
  if (path_.empty()) {
    open_failure();
    return false;
  }
  ENSPRBLTY = false;
  logline("GRDOPN: CHECK TO MAKE SURE FILE SIZE IS NOT 0 BYTES.");
  logline("FILE = " + path_);
  const std::int64_t size = file_size(path_);
  if (size < 0) {
    // Nothing on disk to delete; the caller is told which file is missing
    // (a name is looked for in the processed-data folder).
    const std::string where = path_;
    path_.clear();
    open_failure();
    msg_ = "ERROR OPENING FORECAST FILE - NO FILE " + where + ": ";
    return false;
  }
  // A folder, a FIFO or a device at the name is no data file: refused by
  // what it is, never opened (a FIFO's open would wait for ever, a folder
  // read as records would be taken for a file shorter than its header)
  if (struct stat st {}; ::stat(path_.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    const std::string kind = upper(not_regular_kind(st.st_mode));
    logline("ERROR OPENING DATA FILE - " + kind + ", NOT A REGULAR FILE: " + path_);
    g_data_hooks.msgbox("Error", "ERROR OPENING DATA FILE - " + kind + ", NOT A REGULAR FILE:\r" + path_, 0, 2);
    msg_ = "ERROR OPENING DATA FILE - " + kind + ", NOT A REGULAR FILE: ";
    status_ = 999;
    end();
    return false;
  }
  if (size == 0) {
    logline("ERROR OPENING DATA FILE - FILE SIZE 0 BYTES ");
    logline("FILE= " + name_);
    g_data_hooks.msgbox("Error", "ERROR OPENING DATA FILE - FILE SIZE 0 BYTES. \rCHECK FOR CORRECT DATA PROCESSING.", 0, 2);
    // The reason, not the prompt, is what the caller reports.
    msg_ = "ERROR OPENING DATA FILE - FILE SIZE 0 BYTES";
    status_ = 999;
    end();
    return false;
  }
  logline("FILE SIZE = " + std::to_string(size));
  return true;
}

// The first n bytes of the file read as record 1 of records of reclen
// bytes; a failure is reported as the open's or the read's.  The file stays
// open after a read.
bool FileOpen::read_record1(DirectFile& f, std::size_t reclen, unsigned char* buf, std::size_t n) {
  if (f.open(path_, reclen, OpenStatus::Old, false) != IO_OK) {
    open_failure();
    return false;
  }
  if (f.read(1, buf, n) != IO_OK) {
    f.close();
    read_failure("ERROR READING FORECAST FILE - SHORTER THAN ITS HEADER OF " + std::to_string(n) + " BYTES");
    return false;
  }
  return true;
}

// GEMPAK or QDX, from the file's first 80 bytes.
bool FileOpen::detect_format() {
  DirectFile f;
  unsigned char lab[80];
  if (!read_record1(f, 500, lab, 80)) return false;
  f.close();
  const std::string label(reinterpret_cast<const char*>(lab), 80);
  if (label.rfind("GEMPAK DATA MANAGEMENT FILE", 0) == 0) {
    logline("GEMPAK DATA MANAGEMENT FILE");
    FILVER.LGEMFIL = true;
    FILVER.LQDXFIL = false;
    return true;
  }
  if (label.find("GEMPAK DATA MANAGEMENT FILE") != std::string::npos) {
    // A label at another place is neither GEMPAK nor QDX.
    read_failure("ERROR READING FORECAST FILE - ITS GEMPAK LABEL IS NOT AT THE START");
    return false;
  }
  FILVER.LQDXFIL = true;
  FILVER.LGEMFIL = false;
  return read_qdx_header(label);
}

// A QDX file's version (from its label, or its first grid description) and
// the window of its header, refused when the format cannot describe it.
bool FileOpen::read_qdx_header(const std::string& label) {
  // "OBS" in the path (folder included) marks an observation file whose
  // version probe does not say so itself.  A probe that says version 3 or 4
  // grids is believed over the folders' names: a run of grids kept in a
  // folder whose path happens to hold "OBS" (/srv/JOBS, a temporary
  // folder) is read as the grids it is; only the file's own name can still
  // make it an observation file.
  const bool obs_path = path_.find("OBS") != std::string::npos;
  const std::size_t slash = path_.find_last_of("/\\");
  const bool obs_name = path_.find("OBS", slash == std::string::npos ? 0 : slash + 1) != std::string::npos;
  DirectFile f;
  unsigned char hdr[24];
  bool ens = false;
  if (label.find("MSG0") != std::string::npos || label.find("ALAT") != std::string::npos) {
    FILVER.FILEVERSION = 1;
    logline("FILE IS VERSION 1");
    if (!read_record1(f, 20, hdr, 20)) return false;
  } else {
    unsigned char pr[500];
    if (!read_record1(f, 500, pr, 500)) return false;
    f.close();
    Gds probe{};
    for (int i = 0; i < 100; ++i) probe[i] = le::get_i32(pr + 32 + 4 * i);
    const int h = probe[98], k = probe[99];
    int ver = 0;
    const char* lbl = "";
    bool obs = false;
    if (h == 0 || (h == 1 && k != 0)) {
      ver = 2;
      lbl = "FILE IS VERSION 2 - GRIB";
    } else if (((h == 1 || h == 2 || h == 3) && k == 0) || (obs_path && !((h == 3 || h == 4) && k != 0)) || obs_name) {
      ver = 2;
      obs = true;
      lbl = "FILE IS VERSION 2 - OBS";
    } else if ((h == 3 || h == 4) && k != 0) {
      ver = h;
      lbl = h == 3 ? "FILE IS VERSION 3 - GRIB" : "FILE IS VERSION 4 - GRIB";
    }
    if (ver == 0) {
      // the two words of the grid description that give the version and
      // kind: named with their values, the header being damaged
      read_failure("ERROR READING FORECAST FILE - ITS HEADER GIVES NO FILE VERSION (WORDS 99 AND 100 OF ITS GRID "
                   "DESCRIPTION: " +
                   std::to_string(h) + " " + std::to_string(k) + ")");
      return false;
    }
    // a version 3 or 4 run whose version word was damaged reads as version
    // 2: its inventory, which keeps its header's check word, refuses it
    if (ver == 2) {
      if (const std::string why = header_refused_by_inventory(path_, pr); !why.empty()) {
        read_failure(why);
        return false;
      }
    }
    FILVER.FILEVERSION = static_cast<std::int16_t>(ver);
    logline(lbl);
    if (!read_record1(f, 24, hdr, 24)) return false;
    if (!obs && dirshared::ensemble_file(pr)) ens = true;
  }
  f.close();
  if (ens) ENSPRBLTY = true;
  const int igdsiz = le::get_i32(hdr + 4);
  ixs_ = le::get_i16(hdr + 8);
  ixe_ = le::get_i16(hdr + 10);
  jys_ = le::get_i16(hdr + 12);
  jye_ = le::get_i16(hdr + 14);
  logline(" IMODEL,IGDSIZ,IDX1,IDX2,IDY1,IDY2 = " + GRIDHDR.IMODEL.str() + " " + std::to_string(GRIDHDR.IGDSIZ) +
          " " + std::to_string(GRIDNAV.IDX1) + " " + std::to_string(GRIDNAV.IDX2) + " " +
          std::to_string(GRIDNAV.IDY1) + " " + std::to_string(GRIDNAV.IDY2));
  logline(" NEW HEADER = " + le::get_text(hdr, 4) + " " + std::to_string(igdsiz) + " " + std::to_string(ixs_) + " " +
          std::to_string(ixe_) + " " + std::to_string(jys_) + " " + std::to_string(jye_));
  const std::string limit = qdx::header_limits(igdsiz, ixs_, ixe_, jys_, jye_);
  if (limit == "BAD") {
    read_failure("ERROR READING FORECAST FILE - ITS HEADER IS DAMAGED (GRID DESCRIPTION SIZE " + std::to_string(igdsiz) +
                 ", COLUMNS " + std::to_string(ixs_) + " TO " + std::to_string(ixe_) + ", ROWS " + std::to_string(jys_) +
                 " TO " + std::to_string(jye_) + ")");
    return false;
  }
  if (!limit.empty()) {
    // A window the format cannot describe: refused, naming the limit.
    msg_ = limit + ": ";
    display();
    return false;
  }
  return true;
}

// A file of another grid than the one open: in plan view the map is made
// anew; in a section the change is refused (status 100).
bool FileOpen::check_grid_match() {
  if (g_data_run.nopened < 1) return true;
  int gm = 0;
  GRIDMATCH(newopen_, name_, 0, path_, gm);
  if (gm == 10) LGRDDIF = false;
  if (gm == 100) LGRDDIF = true;
  if (!LGRDDIF) return true;
  if (SECTDEF.ICRSST == 1 && SECTDEF.ITIMST == 1) {
    msg_ = ">>>>- Forecast data file                    different SIZE/TYPE -<<<< ";
    // on the message line (not over the picture's titles), alone: the
    // line has no room left for the name, whose cut first digits read as a
    // refusal; once the file is open the line names it (finish_open)
    g_data_hooks.wtqdxmsg(msg_, 0, 1);
    DSPSTA.LNEWMAP = true;
    return true;
  }
  // refused with its reason, naming the file (the section stays as it is)
  const std::size_t slash = name_.find_last_of("/\\");
  const std::string file = slash == std::string::npos ? name_ : name_.substr(slash + 1);
  name_ = newopen_ ? "SELECT FILE" : "CHANGE FILE";
  status_ = 100;
  logline(msg_);
  const std::string why = file + " IS ON ANOTHER GRID: NOT OPENED IN A SECTION (PLAN VIEW FIRST)";
  logline(why);
  // on the message line, not over the section's title lines
  g_data_hooks.wtqdxmsg(why, 0, 1);
  note_failure_reason(why);
  end();
  return false;
}

// The working grid: the custom map's, one point for GEMPAK (its reader sets
// it), else the QDX header's window.
void FileOpen::size_window() {
  if (CSTMAP.LCSTMAP) {
    nx_ = GDSBLK.IGDSUS[1];
    ny_ = GDSBLK.IGDSUS[2];
  } else if (FILVER.LGEMFIL) {
    nx_ = ny_ = 1;
  } else {
    nx_ = static_cast<std::int16_t>(ixe_ - ixs_ + 1);
    ny_ = static_cast<std::int16_t>(jye_ - jys_ + 1);
  }
  GRIDHDR.NX = nx_;
  GRIDHDR.NY = ny_;
}

// The file's directory read into the caches (a new open takes a slot of the
// file list, given back when the read fails); a failure names its cause:
// a format not supported, an installation table, or the file (with the
// deletion offer).
bool FileOpen::read_directory() {
  DataRunState& rs = g_data_run;
  const FilInfBlock saved_inf = FILINF;
  const int saved_nopened = rs.nopened;
  if (newopen_) {
    ++rs.nopened;
    FILINF.NFILOPN = rs.nopened;
    FILINF.NUMFIL = rs.nopened;
    FILINF.IFOPEN = rs.nopened;
    FILINF.CURFIL = name_;
    IFILSLT = FILINF.NFILOPN;
  }
  status_ = 0;
  // Readers' caches belong to the file opened before.
  rs.getitg_numfil = -99;
  g_unsupported_reason.clear();
  g_damaged_reason.clear();
  g_missing_table.clear();
  g_table_fault.clear();
  GRDDIR(name_, nx_, ny_, FILVER.FILEVERSION, status_);
  if (status_ > 0 && !g_unsupported_reason.empty()) {
    // Not damaged, only not read by this program: said so, no deletion
    // offered.
    const int st = status_;
    msg_ = "FILE NOT SUPPORTED - " + g_unsupported_reason + ": ";
    g_unsupported_reason.clear();
    display();
    status_ = st;
    return false;
  }
  if (status_ <= 0) {
    g_missing_table.clear();
    return true;
  }
  if (newopen_) {
    // No slot is added to the file list by a failed open.
    rs.nopened = saved_nopened;
    FILINF.NFILOPN = saved_inf.NFILOPN;
    FILINF.NUMFIL = saved_inf.NUMFIL;
    FILINF.IFOPEN = saved_inf.IFOPEN;
    FILINF.CURFIL = saved_inf.CURFIL;
  }
  const int st = status_;
  if (!g_missing_table.empty()) {
    // The data file is not at fault: the table is named, nothing is
    // offered for deletion.
    msg_ = "UNABLE TO OPEN " + g_missing_table + " - INSTALLATION TABLE MISSING: ";
    g_data_hooks.msgbox("Error",
                        "UNABLE TO OPEN " + g_missing_table +
                            "\rAN INSTALLATION TABLE OF THE PROGRAM FOLDER IS MISSING;\r"
                            "COPY IT BACK FROM THE PROGRAM'S DISTRIBUTION.\rTHE DATA FILE WAS NOT CHANGED.",
                        0, 2);
    g_missing_table.clear();
    g_damaged_reason.clear();
    display();
  } else if (!g_table_fault.empty()) {
    // The table, not the data file, is named; nothing is offered for
    // deletion.
    msg_ = g_table_fault + ": ";
    g_table_fault.clear();
    g_damaged_reason.clear();
    display();
  } else {
    const std::string why = g_damaged_reason;
    g_damaged_reason.clear();
    read_failure(why);
  }
  status_ = st;
  return false;
}

// A QDX file must hold its latitudes (status -99 without them).
bool FileOpen::check_latitudes() {
  if (!FILVER.LQDXFIL) return true;
  int st = 0;
  int wx = 0, wy = 0;
  getit_window(wx, wy);
  // into the stack when there is one, else read and checked only
  CHEKIT(Chars<8>("ALAT"), stack_, wx, wy, Name4(" SFC"), 0, st);
  if (st == 0) return true;
  status_ = -99;
  // a grid-record file that is not the data file's own is named
  // without a reason of the reader's, the inventory the latitudes were
  // sought in is named with the file
  const std::string inventory(INVIDX.INVNAM.trimmed());
  // Without the grid directory files no field can be found: their failure
  // is the cause, not the file's latitudes.
  const std::string& cache = dircache_failure();
  msg_ = !cache.empty()                ? cache + ": "
         : g_damaged_reason.empty()
             ? "ATTEMPTED TO OPEN A DATA FILE WITHOUT  INTERNAL LAT/LON VALUES (NO ALAT AT THE SURFACE" +
                   (FILVER.FILEVERSION >= 3 && !inventory.empty() ? " IN ITS INVENTORY " + inventory : std::string()) +
                   "): "
             : g_damaged_reason;
  g_damaged_reason.clear();
  end();
  return false;
}

// The map window for the file (set up anew for the first file or another
// grid, else the sub-area kept) and the file made current at an hour it has.
void FileOpen::finish_open() {
  status_ = status_ < 0 ? 0 : status_;
  // The file is open: the status bar names it from here on, also while
  // the map of its grid is laid out and drawn.
  g_file_hooks.wtspecln();
  if (LGRDDIF) {
    // the picture of the other grid goes with the name the status bar
    // gave up, and the message line says the file opened, by its whole name
    g_file_hooks.clrscrn();
    const std::size_t slash = name_.find_last_of("/\\");
    g_data_hooks.wtqdxmsg((slash == std::string::npos ? name_ : name_.substr(slash + 1)) + " OPENED", 0, 0);
    g_data_hooks.setqcn(999.0f, 999.0f, 999.0f);
    status_ = -1;
  } else if (g_data_run.nopened == 1 && newopen_) {
    g_data_hooks.setqcn(999.0f, 999.0f, 999.0f);
  } else {
    g_data_hooks.subset();
  }
  FILINF.IRECPTR = 2;
  LFILOPN = true;
  open_at_an_hour_of_the_file();
  SAVLVTM();
  end();
}

}  // namespace

void GRDOPN(bool newopen, int& nx, int& ny, float* stack, int& status) {
  if (g_trace) logline(std::string("grdopn start ") + (newopen ? "T" : "F") + " " + (LMENUMODE ? "T" : "F"));
  FileOpen(newopen, nx, ny, stack, status).run();
}

}  // namespace zv
