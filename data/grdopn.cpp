#include "data/grdopn.h"

#include <algorithm>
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
#include "data/gridmatch.h"
#include "data/qdxfmt.h"
#include "common/recfile.h"
#include "common/runlog.h"
#include "common/sectdef.h"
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
// no field can be found.
void open_at_an_hour_of_the_file() {
  std::vector<std::int16_t> hours;
  if (GDFHRS(hours, 2000) == 9999) return;
  // Two blanks read as a number end an hour list.
  if (!hours.empty() && hours.back() == 8224) hours.pop_back();
  if (hours.empty() || std::find(hours.begin(), hours.end(), GRIDHDR.FHR) != hours.end()) return;
  const std::int16_t was = GRIDHDR.FHR;
  GRIDHDR.FHR = hours.front();
  if (std::find(hours.begin(), hours.end(), IFHRCUR) == hours.end()) IFHRCUR = GRIDHDR.FHR;
  logline("GRDOPN: FORECAST HOUR " + std::to_string(was) + " NOT IN FILE - OPENED AT ITS FIRST HOUR " +
          std::to_string(GRIDHDR.FHR));
}

}  // namespace


const std::string& grdopn_message() { return msgstrng(); }

void CHEKIT(const Chars<8>& name, float* grid, int nx, int ny, const Name4& level, std::int16_t hour,
            int& status) {
  status = -973;
  std::vector<float> local;
  if (!grid) {
    local.resize(static_cast<std::size_t>(std::max(nx, 1)) * std::max(ny, 1));
    grid = local.data();
  }
  int st = 0;
  GETIT1(name, grid, nx, ny, level, hour, st);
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

void GRDOPN(bool newopen, int& nx, int& ny, float* stack, int& status) {
  if (g_trace) logline(std::string("grdopn start ") + (newopen ? "T" : "F") + " " + (LMENUMODE ? "T" : "F"));
  std::string& msg = msgstrng();
  // A refused file leaves the file open before current and readable.
  const OpenFileState before = OpenFileState::take();
  FILVER.LQDXFIL = FILVER.LGEMFIL = false;
  FILVER.IGEMST[0] = FILVER.IGEMST[1] = FILVER.IGEMST[2] = 0;
  int ixs = 0, ixe = 0, jys = 0, jye = 0;
  std::string name = "PASS1";
  std::string path;  // the path of this attempt only
  if (LAUTOMODE) CMODE = "CMND";
  LGRDDIF = false;
  status = 999;

  auto end = [&] {
    if (status != 0 && status != -1 && status != -99) before.restore();
    if (g_trace) logline("grdopn end " + std::to_string(status));
  };
  auto display = [&] {
    logline(msg);
    // the reason and the file it concerns, a blank between them, on the
    // message line (not over the picture's titles)
    g_data_hooks.wtqdxmsg(msg + (msg.empty() || msg.back() == ' ' ? "" : " ") + name, 0, 1);
    end();
  };
  auto offer_delete = [&](const char* title, const char* question) {
    if (path.empty()) return display();
    // Only what DELETE itself would remove is offered: a processed data
    // file of the data folder named without a folder part (never an
    // inventory or grid file of a run, nor a file reached through a link
    // that leads out), with the files that go with it.
    std::string no = open_failure_delete_refusal(path);
    if (no.empty() && !plain_data_name(name)) no = "NAME WITH A FOLDER PART";
    DeleteTarget target;
    if (no.empty()) {
      target = examine_for_delete(name, path);
      if (target.kind == DeleteKind::None) no = target.refusal.empty() ? "NOT A PROCESSED DATA FILE" : target.refusal;
    }
    if (!no.empty()) {
      logline("grdopn: NO DELETION OFFERED: " + no + ": " + path);
      return display();
    }
    const std::string doomed = delete_target_list(target, name, path);
    // No is the default answer: Enter must not delete a damaged file.
    if (g_data_hooks.msgbox(title, std::string(question) + "\n\nFILES TO BE DELETED:\n" + doomed, 2, 2) == 1) {
      msg = "DEL " + path;
      logline("grdopn: MSGSTRNG = " + msg);
      delete_target(target, name, path);
    }
    display();
  };
  auto read_failure = [&](const std::string& why = {}) {
    msg = why.empty() ? std::string("ERROR READING FORECAST FILE") : why + ": ";
    offer_delete("File Read Error", "ERROR READING FORECAST FILE - WOULD YOU LIKE TO DELETE?");
  };
  auto open_failure = [&] {
    msg = "ERROR OPENING FORECAST FILE";
    offer_delete("File Open Error", "ERROR OPENING FORECAST FILE - WOULD YOU LIKE TO DELETE?");
  };

  if (newopen) {
    if (LMENUMODE) {
      logline("ZORVANTIX IN -> MENU MODE");
      name = file_command_name();
      if (name.empty()) {
        msg = "ERROR READING FILE NAME FROM ...CMDS.LST";
        return display();
      }
      logline(name);
      msg = "Select new forecast data file:";
    } else {
      if (LAUTOMODE) logline("ZORVANTIX IN -> AUTOMODE MODE = T");
      name = file_command_name();
      // Nothing typed after the prompt: nothing to offer for deletion.
      if (name.empty() && !LAUTOMODE) return open_failure();
      logline(name);
      if (name.empty()) {
        // A blank automatic-mode argument ends here instead of asking again.
        msg = "ERROR READING FILE NAME";
        return display();
      }
      // The name keeps its case: the file is found as written (an exact
      // match first), so upper-casing could pick another file.
      if (const std::string up = upper(name); up == "EXIT" || up == "X") {
        status = 9999;
        return end();
      }
      msg = "Select new forecast data file:";
    }
    if (name.size() > 60) {
      msg = "FILE NAME TOO LONG (MORE THAN 60 CHARACTERS): ";
      return display();
    }
    if (FILINF.NFILOPN >= 99) {
      msg = "MAXIMUM FILES OPEN";
      return display();
    }
    for (int s = 1; s <= FILINF.NFILOPN; ++s) {
      RctySlot sl;
      if (cache_read_slot(s, sl) && kw_equal(sl.name.view(), pad(name, 60))) {
        msg = "FILE ALREADY OPENED";
        return display();
      }
    }
    LNEWFIL = true;
  } else {
    RctySlot sl;
    cache_read_slot(FILINF.NUMFIL, sl);
    name = std::string(sl.name.trimmed());
    msg = " Change forecast data file:";
  }

  g_data_hooks.wtqdxmsg(msg + name, 2, 0);
  path = data_file_path(name);
  logline(path);
  if (path.empty()) {
    path.clear();
    return open_failure();
  }
  ENSPRBLTY = false;
  logline("GRDOPN: CHECK TO MAKE SURE FILE SIZE IS NOT 0 BYTES.");
  logline("FILE = " + path);
  const std::int64_t size = file_size(path);
  if (size < 0) {
    // Nothing on disk to delete; the caller is told which file is missing
    // (a name is looked for in the processed-data folder).
    const std::string where = path;
    path.clear();
    open_failure();
    msg = "ERROR OPENING FORECAST FILE - NO FILE " + where + ": ";
    return;
  }
  if (size == 0) {
    logline("ERROR OPENING DATA FILE - FILE SIZE 0 BYTES ");
    logline("FILE= " + name);
    g_data_hooks.msgbox("Error", "ERROR OPENING DATA FILE - FILE SIZE 0 BYTES. \rCHECK FOR CORRECT DATA PROCESSING.", 0, 2);
    // The reason, not the prompt, is what the caller reports.
    msg = "ERROR OPENING DATA FILE - FILE SIZE 0 BYTES";
    status = 999;
    return end();
  }
  logline("FILE SIZE = " + std::to_string(size));

  const bool obs_path = path.find("OBS") != std::string::npos;
  DirectFile f;
  if (f.open(path, 500, OpenStatus::Old, false) != IO_OK) return open_failure();
  unsigned char lab[80];
  if (f.read(1, lab, 80) != IO_OK) {
    f.close();
    return read_failure();
  }
  f.close();
  const std::string label(reinterpret_cast<const char*>(lab), 80);
  Gds probe{};
  bool ens = false;
  if (label.rfind("GEMPAK DATA MANAGEMENT FILE", 0) == 0) {
    logline("GEMPAK DATA MANAGEMENT FILE");
    FILVER.LGEMFIL = true;
    FILVER.LQDXFIL = false;
  } else {
    if (label.find("GEMPAK DATA MANAGEMENT FILE") != std::string::npos) {
      // A label at another place is neither GEMPAK nor QDX.
      return read_failure();
    }
    FILVER.LQDXFIL = true;
    FILVER.LGEMFIL = false;
    unsigned char hdr[24];
    if (label.find("MSG0") != std::string::npos || label.find("ALAT") != std::string::npos) {
      FILVER.FILEVERSION = 1;
      logline("FILE IS VERSION 1");
      if (f.open(path, 20, OpenStatus::Old, false) != IO_OK) return open_failure();
      if (f.read(1, hdr, 20) != IO_OK) {
        f.close();
        return read_failure();
      }
    } else {
      unsigned char pr[500];
      if (f.open(path, 500, OpenStatus::Old, false) != IO_OK) return open_failure();
      if (f.read(1, pr, 500) != IO_OK) {
        f.close();
        return read_failure();
      }
      f.close();
      for (int i = 0; i < 100; ++i) probe[i] = le::get_i32(pr + 32 + 4 * i);
      const int h = probe[98], k = probe[99];
      int ver = 0;
      const char* lbl = "";
      bool obs = false;
      if (h == 0 || (h == 1 && k != 0)) {
        ver = 2;
        lbl = "FILE IS VERSION 2 - GRIB";
      } else if (((h == 1 || h == 2 || h == 3) && k == 0) || obs_path) {
        ver = 2;
        obs = true;
        lbl = "FILE IS VERSION 2 - OBS";
      } else if ((h == 3 || h == 4) && k != 0) {
        ver = h;
        lbl = h == 3 ? "FILE IS VERSION 3 - GRIB" : "FILE IS VERSION 4 - GRIB";
      }
      if (ver == 0) return read_failure();
      FILVER.FILEVERSION = static_cast<std::int16_t>(ver);
      logline(lbl);
      if (f.open(path, 24, OpenStatus::Old, false) != IO_OK) return open_failure();
      if (f.read(1, hdr, 24) != IO_OK) {
        f.close();
        return read_failure();
      }
      if (!obs && dirshared::ensemble_file(pr)) ens = true;
    }
    f.close();
    if (ens) ENSPRBLTY = true;
    const int igdsiz = le::get_i32(hdr + 4);
    ixs = le::get_i16(hdr + 8);
    ixe = le::get_i16(hdr + 10);
    jys = le::get_i16(hdr + 12);
    jye = le::get_i16(hdr + 14);
    logline(" IMODEL,IGDSIZ,IDX1,IDX2,IDY1,IDY2 = " + GRIDHDR.IMODEL.str() + " " + std::to_string(GRIDHDR.IGDSIZ) +
            " " + std::to_string(GRIDNAV.IDX1) + " " + std::to_string(GRIDNAV.IDX2) + " " +
            std::to_string(GRIDNAV.IDY1) + " " + std::to_string(GRIDNAV.IDY2));
    logline(" NEW HEADER = " + le::get_text(hdr, 4) + " " + std::to_string(igdsiz) + " " + std::to_string(ixs) + " " +
            std::to_string(ixe) + " " + std::to_string(jys) + " " + std::to_string(jye));
    const std::string limit = qdx::header_limits(igdsiz, ixs, ixe, jys, jye);
    if (limit == "BAD") return read_failure();
    if (!limit.empty()) {
      // A window the format cannot describe: refused, naming the limit.
      msg = limit + ": ";
      return display();
    }
  }

  DataRunState& rs = g_data_run;
  if (rs.nopened >= 1) {
    int gm = 0;
    GRIDMATCH(newopen, name, 0, path, gm);
    if (gm == 10) LGRDDIF = false;
    if (gm == 100) LGRDDIF = true;
    if (LGRDDIF) {
      if (SECTDEF.ICRSST == 1 && SECTDEF.ITIMST == 1) {
        msg = ">>>>- Forecast data file                    different SIZE/TYPE -<<<< ";
        // on the message line, naming the file (not over the picture's titles)
        g_data_hooks.wtqdxmsg(msg + name, 0, 1);
        DSPSTA.LNEWMAP = true;
      } else {
        name = newopen ? "SELECT FILE" : "CHANGE FILE";
        status = 100;
        logline(msg);
        g_data_hooks.wtqdxmsg(msg + name, 1, 1);
        return end();
      }
    }
  }

  if (CSTMAP.LCSTMAP) {
    nx = GDSBLK.IGDSUS[1];
    ny = GDSBLK.IGDSUS[2];
  } else if (FILVER.LGEMFIL) {
    nx = ny = 1;
  } else {
    nx = static_cast<std::int16_t>(ixe - ixs + 1);
    ny = static_cast<std::int16_t>(jye - jys + 1);
  }
  GRIDHDR.NX = nx;
  GRIDHDR.NY = ny;

  const FilInfBlock saved_inf = FILINF;
  const int saved_nopened = rs.nopened;
  if (newopen) {
    ++rs.nopened;
    FILINF.NFILOPN = rs.nopened;
    FILINF.NUMFIL = rs.nopened;
    FILINF.IFOPEN = rs.nopened;
    FILINF.CURFIL = name;
    IFILSLT = FILINF.NFILOPN;
  }
  status = 0;
  // Readers' caches belong to the file opened before.
  rs.getitg_numfil = -99;
  g_unsupported_reason.clear();
  g_damaged_reason.clear();
  g_missing_table.clear();
  g_table_fault.clear();
  GRDDIR(name, nx, ny, FILVER.FILEVERSION, status);
  if (status > 0 && !g_unsupported_reason.empty()) {
    // Not damaged, only not read by this program: said so, no deletion
    // offered.
    const int st = status;
    msg = "FILE NOT SUPPORTED - " + g_unsupported_reason + ": ";
    g_unsupported_reason.clear();
    display();
    status = st;
    return;
  }
  if (status > 0) {
    if (newopen) {
      // No slot is added to the file list by a failed open.
      rs.nopened = saved_nopened;
      FILINF.NFILOPN = saved_inf.NFILOPN;
      FILINF.NUMFIL = saved_inf.NUMFIL;
      FILINF.IFOPEN = saved_inf.IFOPEN;
      FILINF.CURFIL = saved_inf.CURFIL;
    }
    const int st = status;
    if (!g_missing_table.empty()) {
      // The data file is not at fault: the table is named, nothing is
      // offered for deletion.
      msg = "UNABLE TO OPEN " + g_missing_table + " - INSTALLATION TABLE MISSING: ";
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
      msg = g_table_fault + ": ";
      g_table_fault.clear();
      g_damaged_reason.clear();
      display();
    } else {
      const std::string why = g_damaged_reason;
      g_damaged_reason.clear();
      read_failure(why);
    }
    status = st;
    return;
  }
  g_missing_table.clear();
  const int dirstatus = status;
  if (FILVER.LQDXFIL) {
    int st = 0;
    std::vector<float> work;
    float* g = stack;
    if (!g) {
      work.resize(static_cast<std::size_t>(std::max(nx, 1)) * std::max(ny, 1));
      g = work.data();
    }
    int wx = 0, wy = 0;
    getit_window(wx, wy);
    if (!stack) {
      work.resize(static_cast<std::size_t>(std::max(wx, 1)) * std::max(wy, 1));
      g = work.data();
    }
    CHEKIT(Chars<8>("ALAT"), g, wx, wy, Name4(" SFC"), 0, st);
    if (st != 0) {
      status = -99;
      msg = "ATTEMPTED TO OPEN A DATA FILE WITHOUT  INTERNAL LAT/LON VALUES";
      return end();
    }
  }
  status = dirstatus < 0 ? 0 : dirstatus;
  // The file is open: the status bar names it from here on, also while
  // the map of its grid is laid out and drawn.
  g_file_hooks.wtspecln();
  if (LGRDDIF) {
    g_data_hooks.setqcn(999.0f, 999.0f, 999.0f);
    status = -1;
  } else if (rs.nopened == 1 && newopen) {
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

}  // namespace zv
