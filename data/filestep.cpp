#include "data/filestep.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/datafile.h"
#include "common/endian.h"
#include "common/filinf.h"
#include "common/gridhdr.h"
#include "common/hooks_data.h"
#include "common/hooks_files.h"
#include "common/paths.h"
#include "common/recfile.h"
#include "common/runlog.h"
#include "common/runsta.h"
#include "data/dircache.h"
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

// A plain file name: no folder separator, no "..", not blank.
bool plain_name(std::string_view n) {
  if (trim(n).empty()) return false;
  if (n.find('/') != std::string_view::npos || n.find('\\') != std::string_view::npos) return false;
  if (n.find("..") != std::string_view::npos) return false;
  if (n.find(':') != std::string_view::npos) return false;
  return true;
}

bool delete_path(const std::string& path, const char* failure) {
  if (!remove_file(path)) {
    record_failure(std::string("DELETE: ") + failure + ": " + path);
    g_data_hooks.msgbox("Error", failure, 0, 0);
    return false;
  }
  logline(" DELETING: " + path);
  return true;
}

}  // namespace

char file_count_char(int n) {
  if (n >= 0 && n <= 9) return static_cast<char>('0' + n);
  return static_cast<char>('A' + (n - 10));
}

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
  if (kw_equal(ck, "SFIL")) {
    g_file_hooks.blqdxln(0);
    g_data_hooks.wtqdxln(0, std::string(48, ' ') + "____");
    g_data_hooks.wtqdxln(0, " INPUT DESIRED FILE NUMBER (e.g.,FIL1,FIL2,...):");
    const std::string ans = g_file_hooks.getcommand();
    ck = pad(upper(ans.substr(0, std::min<std::size_t>(8, ans.size()))), 8);
  }
  logline("reopen: CKNUMFL = " + ck);
  // The item left-justified.
  std::string it = pad(ltrim(ck), 8);
  auto illegal = [&](const char* text) {
    status = 999;
    g_data_hooks.wtqdxln(1, text + ck);
  };
  if (it.substr(0, 2) != "FI") {
    illegal(" ILLEGAL COMMAND TO CHANGE FORECAST FILE:  ");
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

  // The name, as the open takes it.
  if (LMENUMODE) {
    name = std::string(trim(CDATDIR));
  } else if (LAUTOMODE) {
    name = std::string(trim(CAUTOARG));
  } else {
    logline("GRDDELETE: CFILESTRING = " + CFILESTRING);
    std::string w = first_word(CFILESTRING);
    w = first_word(CFILESTRING);
    if (w.empty()) {
      msg = g_data_hooks.getmsg(61);
      g_data_hooks.wtqdxmsg(msg, 1, 3);
      w = first_word(CFILESTRING);
    }
    name = w;
  }
  logline(name);
  if (rtrim(name).empty()) {
    msg = "ERROR OPENING FORECAST FILE";
    return display();
  }
  // The name keeps its case, as for the open: upper-casing could pick
  // another file than the one named.
  name = std::string(trim(name));
  if (const std::string up = upper(name); up == "EXIT" || up == "X") {
    status = 9999;
    return end();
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
  const std::int64_t size = path.empty() ? -1 : file_size(path);
  if (size < 0) {
    msg = "ERROR OPENING FORECAST FILE";
    return display();
  }
  auto read_failure = [&] {
    msg = "ERROR READING FORECAST FILE";
    display();
  };
  std::vector<unsigned char> head(500, 0);
  {
    std::ifstream f(path, std::ios::binary);
    if (!f) {
      msg = "ERROR OPENING FORECAST FILE";
      return display();
    }
    f.read(reinterpret_cast<char*>(head.data()), 500);
    if (f.gcount() < 80) return read_failure();
    head.resize(static_cast<std::size_t>(f.gcount()));
  }
  const std::string label(reinterpret_cast<const char*>(head.data()), 80);
  int igdsiz = 0, ixs = 0, ixe = 0, jys = 0, jye = 0;
  auto take_header = [&] {
    igdsiz = le::get_i32(head.data() + 4);
    ixs = le::get_i16(head.data() + 8);
    ixe = le::get_i16(head.data() + 10);
    jys = le::get_i16(head.data() + 12);
    jye = le::get_i16(head.data() + 14);
  };
  if (label.rfind("GEMPAK DATA MANAGEMENT FILE", 0) == 0) {
    logline("GEMPAK DATA MANAGEMENT FILE - DELETE!!");
    delete_path(path, "Failed to delete files");
    status = 0;
    return end();
  }
  if (label.find("MSG0") != std::string::npos || label.find("ALAT") != std::string::npos) {
    take_header();
    logline("FILE IS VERSION 1 - DELETE!!");
    delete_path(path, "Failed to delete files");
  } else {
    if (head.size() < 438) return read_failure();
    const int h = le::get_i32(head.data() + 32 + 4 * 98), k = le::get_i32(head.data() + 32 + 4 * 99);
    const bool obs_path = path.find("OBS") != std::string::npos;
    int ver = 0;
    bool obs = false;
    if (h == 0 || (h == 1 && k != 0)) {
      ver = 2;
      logline("FILE IS VERSION 2 - GRIB");
    } else if (((h == 1 || h == 2 || h == 3) && k == 0) || obs_path) {
      ver = 2;
      obs = true;
      logline("FILE IS VERSION 2 - OBS");
    } else if ((h == 3 || h == 4) && k != 0) {
      ver = h;
      logline(h == 3 ? "FILE IS VERSION 3 - GRIB" : "FILE IS VERSION 4 - GRIB");
    }
    take_header();
    if (!obs && ver != 0 && le::get_i16(head.data() + 436) == 1) ENSPRBLTY = true;
    if (ver == 2) {
      delete_path(path, "Failed to delete QDX file");
      if (obs) {
        const std::string part = observation_file_stem(name);
        const std::string op = observation_file_path(name);
        if (plain_name(part) && !op.empty()) {
          if (!remove_file(op))
            g_data_hooks.msgbox("Error", "Failed to delete OBS file", 0, 0);
          else
            logline(" DELETING: " + op);
        }
      }
    } else if (ver == 3 || ver == 4) {
      const int yr = le::get_i16(head.data() + 24), mo = le::get_i16(head.data() + 26),
                da = le::get_i16(head.data() + 28), hr = le::get_i16(head.data() + 30);
      delete_path(path, "Failed to delete QDX file");
      const std::string folder = inventory_folder(yr, mo, da, hr);
      const auto dot = name.rfind('.');
      const std::string invnam = (dot == std::string::npos ? name : name.substr(dot + 1)) + ".INV";
      const std::string invpath = plain_name(invnam) && !folder.empty() ? resolve_in(folder, invnam) : std::string();
      std::vector<unsigned char> inv;
      {
        std::ifstream f(invpath, std::ios::binary);
        if (invpath.empty() || !f) {
          logline("GRDDELETE: @915");
          msg = "UNABLE TO OPEN DATA INVENTORY FILE";
          return display();
        }
        inv.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
      }
      const std::size_t nrec = inv.size() / 100;
      int n = nrec >= 1 ? le::get_i32(inv.data() + 25) : 0;
      if (n > static_cast<int>(nrec)) n = static_cast<int>(nrec);
      for (int r = 2; r <= n; ++r) {
        const unsigned char* p = inv.data() + static_cast<std::size_t>(r - 1) * 100;
        std::string fn(reinterpret_cast<const char*>(p), 25);
        fn = fn.substr(0, fn.find('\0'));
        fn = std::string(trim(fn));
        logline("GRDDELETE: I = " + std::to_string(r) + " " + fn + " " + std::to_string(fn.size()));
        if (!plain_name(fn)) {
          // Only plain names inside the run folder are ever deleted.
          logline("GRDDELETE: NAME SKIPPED: " + fn);
          g_data_hooks.wtqdxln(1, " INVENTORY NAME SKIPPED:  " + fn);
          continue;
        }
        delete_path(resolve_in(folder, fn), "Failed to delete data file");
      }
      delete_path(invpath, "Failed to delete data file");
      std::error_code ec;
      if (dir_exists(folder) && std::filesystem::is_empty(folder, ec) && !ec) {
        if (!std::filesystem::remove(folder, ec) || ec)
          g_data_hooks.msgbox("Error", "Failed to delete directory", 0, 0);
        else
          logline(" DELETING: " + folder);
      }
      logline(" CURRENT DIRECTORY = " + program_folder());
    }
  }
  logline(" HEADER = " + std::to_string(igdsiz) + " " + std::to_string(ixs) + " " + std::to_string(ixe) + " " +
          std::to_string(jys) + " " + std::to_string(jye));
  if (!qdx::header_limits(std::max(igdsiz, 1), ixs, ixe, jys, jye).empty()) return read_failure();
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
