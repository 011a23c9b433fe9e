#include "data/getit.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <limits>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "common/cstmap.h"
#include "common/datafile.h"
#include "common/endian.h"
#include "common/filinf.h"
#include "common/folderlock.h"
#include "common/gdsblk.h"
#include "common/gridhdr.h"
#include "common/gridnav.h"
#include "common/hooks_data.h"
#include "common/invcnt.h"
#include "common/missing.h"
#include "common/navflags.h"
#include "common/paths.h"
#include "common/recfile.h"
#include "common/regularfile.h"
#include "common/runlog.h"
#include "common/runsta.h"
#include "common/text.h"
#include "common/words.h"
#include "data/climo.h"
#include "data/grddrx3.h"
#include "data/intgrib.h"
#include "data/lists.h"
#include "data/packed.h"
#include "data/qdxfmt.h"
#include "data/qdxinv.h"
#include "data/reader_state.h"

namespace zv {

namespace {

// The smallest and largest of vmin, vmax and the row's values (those not
// finite taken as missing), as one pass from the first value on gives them:
// eight partial extremes in step (selects, as std::min and std::max make
// them), and where an extreme is zero its sign is the first zero's of the
// pass, so the pass is made again.
void row_extremes(const float* v, int cnt, float& vmin, float& vmax) {
  constexpr int W = 8;
  float lo[W], hi[W];
  for (int q = 0; q < W; ++q) {
    lo[q] = vmin;
    hi[q] = vmax;
  }
  int k = 0;
  for (; k + W <= cnt; k += W)
    for (int q = 0; q < W; ++q) {
      const float x = finite_or_missing(v[k + q]);
      lo[q] = x < lo[q] ? x : lo[q];
      hi[q] = hi[q] < x ? x : hi[q];
    }
  float mn = vmin, mx = vmax;
  for (int q = 0; q < W; ++q) {
    mn = std::min(mn, lo[q]);
    mx = std::max(mx, hi[q]);
  }
  for (; k < cnt; ++k) {
    const float x = finite_or_missing(v[k]);
    mn = std::min(mn, x);
    mx = std::max(mx, x);
  }
  if (mn != 0.0f && mx != 0.0f) {
    vmin = mn;
    vmax = mx;
    return;
  }
  for (k = 0; k < cnt; ++k) {
    const float x = finite_or_missing(v[k]);
    vmin = std::min(vmin, x);
    vmax = std::max(vmax, x);
  }
}

void grid_file_error(const std::string& name) {
  logline("GETIT1 : ERROR OPENING GRID FILE:  " + name);
  g_data_hooks.wtqdxln(1, " ERROR OPENING GRID FILE:  " + name);
}

}  // namespace

void getit_window(int& nx, int& ny) {
  const int step = std::max(1, GRDSUB.ISBSKP);
  nx = (GRDSUB.IXEQ - GRDSUB.IXSQ) / step + 1;
  ny = (GRDSUB.JYEQ - GRDSUB.JYSQ) / step + 1;
}

void GETITG(std::int16_t hour, const Name4& level, const Chars<8>& name, int& index, int& status) {
  DataRunState& rs = g_data_run;
  if (FILINF.NUMFIL != rs.getitg_numfil) {
    rs.cached_hour = -99;
    rs.cached_level = "-99";
    INVCNT.IFHIDX = INVCNT.ILVIDX = INVCNT.IPMIDX = -99;
  }
  status = 0;
  // The hour selected in the inventory is also moved by the listings (the
  // levels of a field at an hour, the hours of the file): the hour cached
  // here counts only while the inventory still points at it, or a field
  // would be read at the hour a listing left (the map-geometry grids, kept
  // at hour 0 only, were sought at the line's hour and not found).
  if (hour != rs.cached_hour || INVCNT.IFHFND != hour || INVCNT.IFHIDX < 1) {
    status = SETFHRFL(hour, 2000);
    logline("F-IFH/ILV/IPRFL/IER=" + std::to_string(INVCNT.IFHIDX) + " " + std::to_string(INVCNT.ILVIDX) + " " +
            std::to_string(INVCNT.IPMIDX) + " " + std::to_string(status));
    if (status != 0) {
      logline("getitg: SETFHRFL ERROR = " + std::to_string(status));
      rs.cached_hour = -99;
      index = status;
      return;
    }
    rs.cached_hour = hour;
  }
  if (!(level.view() == rs.cached_level.view())) {
    Name4 lv = level;
    status = SETLVLFL(lv, 2000);
    logline("L-IFH/ILV/IPRFL/IER=" + std::to_string(INVCNT.IFHIDX) + " " + std::to_string(INVCNT.ILVIDX) + " " +
            std::to_string(INVCNT.IPMIDX) + " " + std::to_string(status));
    if (status != 0) {
      logline("getitg: SETLVLFL ERROR = " + std::to_string(status));
      rs.cached_level = "-99";
      index = status;
      return;
    }
    rs.cached_level = level;
  }
  std::int16_t avail = 0;
  status = SETPRMFL(name, avail, 2000);
  logline("P-IFH/ILV/IPRFL/IER=" + std::to_string(INVCNT.IFHIDX) + " " + std::to_string(INVCNT.ILVIDX) + " " +
          std::to_string(INVCNT.IPMIDX) + " " + std::to_string(status));
  if (status != 0) {
    index = status;
    return;
  }
  index = avail;
  FILINF.IFLDIDX = avail;
  rs.getitg_numfil = FILINF.NUMFIL;
}

namespace {

// A window of nx by ny values that does not fit a buffer of `room` values
// is refused before anything is read: false, with the run log's line.
bool window_fits(const Chars<8>& name, std::size_t room, int nx, int ny) {
  if (nx >= 1 && ny >= 1 && static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny) <= room) return true;
  char l[160];
  std::snprintf(l, sizeof l, "GETIT1 : WINDOW OF %d X %d VALUES DOES NOT FIT THE BUFFER OF %zu: %-8.8s REFUSED", nx,
                ny, room, name.data());
  logline(l);
  return false;
}

// Why a grid-record file is not the one of its data file at the hour, ""
// when it may be: the hour its name gives (<prefix>F<hour>.GRD) is the
// hour, and it holds as many records of the data file's grid as the
// inventory lists fields at the hour.
std::string grid_file_mismatch(const std::string& gname, std::int64_t size, int hour, std::int64_t fields,
                               std::int64_t reclen) {
  const std::string refused =
      "GRID FILE " + gname + " IS NOT THE ONE OF THIS DATA FILE AT HOUR " + std::to_string(hour);
  const std::size_t f = gname.find_last_of("Ff");
  if (f != std::string::npos && gname.size() > f + 5 && (gname.ends_with(".GRD") || gname.ends_with(".grd"))) {
    const std::string digits = gname.substr(f + 1, gname.size() - f - 5);
    if (!digits.empty() && digits.size() <= 6 && digits.find_first_not_of("0123456789") == std::string::npos &&
        std::stoi(digits) != hour)
      return refused + ": ITS NAME GIVES HOUR " + std::to_string(std::stoi(digits));
  }
  if (size != fields * reclen)
    return refused + ": IT HOLDS " + std::to_string(size) + " BYTES, " + std::to_string(fields) + " FIELDS OF " +
           std::to_string(reclen / 4) + " VALUES MAKE " + std::to_string(fields * reclen);
  return "";
}

// The stored area of the open file's grid and the window the display asks
// of it (columns and rows of the grid's numbering), thinned by step.
struct FieldWindow {
  int sx1 = 0, sx2 = 0, sy1 = 0, sy2 = 0;  // stored area
  int wx1 = 0, wx2 = 0, wy1 = 0, wy2 = 0;  // window
  int step = 1;
  int scols() const { return sx2 - sx1 + 1; }
  int srows() const { return sy2 - sy1 + 1; }
};

FieldWindow field_window() {
  FieldWindow w{GRIDNAV.IDX1, GRIDNAV.IDX2, GRIDNAV.IDY1, GRIDNAV.IDY2,
                GRDSUB.IXSQ,  GRDSUB.IXEQ,  GRDSUB.JYSQ,  GRDSUB.JYEQ, std::max(1, GRDSUB.ISBSKP)};
  if (CSTMAP.LCSTMAP) {
    w.sx1 = w.sy1 = w.wx1 = w.wy1 = 1;
    w.sx2 = w.wx2 = GDSBLK.IGDSSV[1];
    w.sy2 = w.wy2 = GDSBLK.IGDSSV[2];
  }
  return w;
}

// A field of a packed (old format) data file of n values a record.
void read_packed_field(const FieldWindow& w, std::int64_t n, float* buf, int nx, int ny, int& status) {
  logline("****READING OLD FILE FORMAT****");
  const int scols = w.scols(), srows = w.srows(), step = w.step;
  PackedLayout pl;
  pl.field_index = FILINF.IFLDIDX;
  pl.igdsiz = GRIDHDR.IGDSIZ;
  pl.n = static_cast<int>(n);
  pl.nrecfl = GRIDHDR.NRECFL;
  pl.iflnth = FILINF.IFLNTH;
  long long k = 0, q = 0, m = 0;
  const long long jgnm = packed_first_record(pl, k, q, m);
  char l[120];
  std::snprintf(l, sizeof l, " JGNM,IGRP,NGRP,NPST,NLFT,IFL,JGL=%7lld%7lld%7lld%7lld%7lld%7d%7d", jgnm, k, q, k * q, m,
                pl.iflnth, pl.iflnth / 2);
  logline(l);
  DirectFile df;
  if (GRDFIL.NFILE.empty() || pl.iflnth < 14 ||
      df.open(GRDFIL.NFILE, static_cast<std::size_t>(pl.iflnth), OpenStatus::Old, false) != IO_OK) {
    grid_file_error(GRDFIL.NFILE);
    status = 1;
    return;
  }
  RecordReader rd = [&](long long rec, std::vector<unsigned char>& b) {
    b.resize(static_cast<std::size_t>(pl.iflnth));
    return rec >= 1 && df.read(rec, b.data(), b.size()) == IO_OK;
  };
  const int pc1 = w.wx1 - w.sx1 + 1, pc2 = w.wx2 - w.sx1 + 1, pr1 = w.wy1 - w.sy1 + 1, pr2 = w.wy2 - w.sy1 + 1;
  const int turn = CSTMAP.LCSTMAP ? 0 : GRDSUB.NTURN;
  int packed_status = 0;
  if (pc2 > scols && stored_column(pc2, scols, turn) > 0 && pc1 >= 1 && pr1 >= 1 && pr2 >= pr1) {
    // A window past the last stored column of a grid that goes round
    // the earth: each row whole, then the window's columns from it.
    std::vector<float> row(static_cast<std::size_t>(scols));
    for (int r_k = 0, r = pr1; r <= pr2 && r_k < ny && packed_status == 0; ++r_k, r += step) {
      packed_status = decode_packed(rd, jgnm, pl.iflnth, scols, srows, 1, scols, r, r, 1, ENSPRBLTY, row.data(), scols, 1);
      int oc = 0;
      for (int c = pc1; c <= pc2 && oc < nx; c += step, ++oc)
        buf[static_cast<std::size_t>(r_k) * nx + oc] = row[static_cast<std::size_t>(stored_column(c, scols, turn) - 1)];
    }
  } else {
    packed_status = decode_packed(rd, jgnm, pl.iflnth, scols, srows, pc1, pc2, pr1, pr2, step, ENSPRBLTY, buf, nx, ny);
  }
  if (packed_status != 0) {
    logline(" ---- DATA NOT FOUND IN FILE  " + GRDFIL.NFILE);
    g_data_hooks.wtqdxln(1, " DATA NOT FOUND IN FILE  " + GRDFIL.NFILE);
    status = 1;
  }
}

// A field of a GEMPAK file with a ready directory: the whole grid, then the
// window cut from it (the stored area is the whole grid).
void read_gempak_field(const FieldWindow& w, const Chars<8>& name, const Name4& level, std::int16_t hour, float* buf,
                       int nx, int ny, int& status) {
  const int gx = GDSBLK.IGDS[1], gy = GDSBLK.IGDS[2];
  if (gx < 1 || gy < 1) {
    status = 1;
    return;
  }
  std::vector<float> g(static_cast<std::size_t>(gx) * gy);
  if (g_data_hooks.getitgempk(name.view(), g.data(), gx, gy, level, hour) != 0) {
    grid_file_error(GRDFIL.NFILE);
    status = 1;
    return;
  }
  int o = 0;
  for (int r = w.wy1; r <= w.wy2 && o / std::max(nx, 1) < ny; r += w.step) {
    int oc = 0;
    for (int c = w.wx1; c <= w.wx2 && oc < nx; c += w.step, ++oc) {
      const int cs = stored_column(c, gx, GRDSUB.NTURN);
      if (cs < 1 || r < 1 || r > gy) continue;
      buf[(o / nx) * nx + oc] = g[static_cast<std::size_t>(r - 1) * gx + (cs - 1)];
    }
    o += nx;
  }
}

// A field of a processed data file (versions 3 and 4), step by step: the
// run's inventory, the field's record in it, the hour's grid-record file,
// the record checked against the inventory, and the window cut from it.
// A step that fails has said why and set the status; the steps after it
// are not taken.
class ProcessedFieldRead {
 public:
  ProcessedFieldRead(const Chars<8>& name, const Name4& level, std::int16_t hour, int& status)
      : name_(name), level_(level), hour_(hour), status_(status), surface_(level.view() == " SFC"),
        match_(surface_ ? Name4("0000") : level) {}

  void run(const FieldWindow& w, std::int64_t n, float* buf, int nx, int ny) {
    if (!data_file_there() || !open_inventory() || !same_conversion() || !find_record() || !open_grid_file()) return;
    logline("FILEVERSION,COMPRESS = " + std::to_string(FILVER.FILEVERSION) + " " + std::to_string(compress_));
    if (!record_readable()) return;
    // Version 3: records of n REAL values; version 4: records of n + 100 words.
    const std::int64_t reclen = FILVER.FILEVERSION == 3 ? n * 4 : (n + 100) * 4;
    if (!grid_file_matches(reclen)) return;
    const std::size_t rawsize = static_cast<std::size_t>(n) * 4;
    if (buf != nullptr && whole_as_stored(w, n, nx, ny)) {
      // read straight into the caller's grid: its memory touched once, no
      // copy of the record made
      auto* into = reinterpret_cast<unsigned char*>(buf);
      if (!read_record(reclen, into, rawsize) || !record_is_the_field(into, rawsize)) return;
      float vmin = 1e30f, vmax = -1e30f;
      row_extremes(buf, static_cast<int>(n), vmin, vmax);
      log_extremes(w, vmin, vmax);
      return;
    }
    cut_window(w, reclen, buf, nx, ny);
  }

 private:
  const Chars<8>& name_;
  const Name4& level_;
  const std::int16_t hour_;
  int& status_;
  // The surface is stored as "0000" by most converters and as " SFC" by
  // some; the listing shows both as " SFC", and a request at " SFC" takes
  // either.
  const bool surface_;
  const Name4 match_;
  std::string folder_, inv_name_, field_named_, gname_;
  RegularFile inv_;  // read record by record, each read the record's bytes only
  int hrec_ = 0, first_ = 0, last_ = 0, grec_ = 0, compress_ = 0;
  int frec_ = 0;  // the field's record in the inventory
  bool checked_ = false, mark_overwritten_ = false;
  std::uint32_t check_ = 0;
  unsigned char rec_name_[8] = {}, rec_level_[4] = {};
  RegularFile gf_;

  // Refuses the field, saying why in the run log, on the text screen and as
  // the command's failure.  A refusal for the run's files (converted again,
  // damaged) counts as a run fault unless run_fault is false.
  void refuse(const std::string& bad, bool run_fault = true) {
    logline("GETIT1 : " + bad);
    g_data_hooks.wtqdxln(1, " " + bad);
    fail_command(bad);
    if (run_fault) ++AUTORUN.NRUNFAULT;
    g_damaged_reason = bad;  // an open that reads the field says it
    status_ = 1;
  }

  void not_found() {
    char l[120];
    std::snprintf(l, sizeof l, " ---- %-40.40s ----  ", ("DATA NOT FOUND IN FILE  " + gname_).c_str());
    logline(l);
    g_data_hooks.wtqdxln(1, " DATA NOT FOUND IN FILE  " + gname_);
    status_ = 1;
  }

  // The conversion number the run's inventory now holds (-1 unread).
  int generation() {
    unsigned char r1[qdx::INV_RECLEN];
    return inv_.read_at(0, r1, qdx::INV_RECLEN) ? qdx::decode_inv_first(r1).generation : -1;
  }

  std::string converted_again(int now) const {
    const std::string shown_file(rtrim(ltrim(FILINF.CURFIL.view())));
    return shown_file + " WAS CONVERTED AGAIN (CONVERSION " + std::to_string(now) + ") SINCE IT WAS OPENED (CONVERSION " +
           std::to_string(INVIDX.INVGEN) + "): " + std::string(rtrim(name_.view())) + " " +
           std::string(ltrim(rtrim(level_.view()))) + " HOUR " + std::to_string(hour_) +
           " NOT READ, SO THAT THE HOURS SHOWN COME FROM ONE CONVERSION - START ZORVANTIX AGAIN TO READ THE NEW ONE";
  }

  // The data file must still be there.
  bool data_file_there() {
    if (!GRDFIL.NFILE.empty() && file_exists(GRDFIL.NFILE)) return true;
    grid_file_error(GRDFIL.NFILE);
    status_ = 1;
    return false;
  }

  bool open_inventory() {
    folder_ = inventory_folder(FILINF.IRUNYR, FILINF.IRUNMO, FILINF.IRUNDY, FILINF.IRUNHR);
    const std::string invpath = resolve_in(folder_, INVIDX.INVNAM.trimmed());
    std::string inv_why = "no such file";
    // only a regular file is read: a FIFO or a device at the inventory's
    // name is refused without waiting (a FIFO's open would wait for ever)
    if (!invpath.empty()) inv_.open(invpath, inv_why);
    // what the inventory says of the field, by file and record, when it
    // does not lead to it
    inv_name_ = std::string(INVIDX.INVDATE.trimmed()) + "/" + std::string(INVIDX.INVNAM.trimmed());
    field_named_ = std::string(rtrim(name_.view())) + " " + std::string(ltrim(rtrim(level_.view()))) + " HOUR " +
                   std::to_string(hour_);
    if (invpath.empty() || !inv_.is_open()) {
      logline("UNABLE TO OPEN INVENTORY FILE " + inv_name_ + ": " + inv_why);
      // the run was opened with its inventory: it has gone or been put
      // out of reach since, and the field is refused saying so
      refuse(field_named_ + ": THE INVENTORY " + inv_name_ + " CANNOT BE OPENED (" + upper(inv_why) +
             ") SINCE THE RUN WAS OPENED - CONVERT THE RUN AGAIN");
      return false;
    }
    return true;
  }

  // The run's file converted again since it was opened: none of its fields
  // is read, so that the hours of one run come from one conversion.
  bool same_conversion() {
    const int now = generation();
    if (INVIDX.INVGEN != 0 && now < 0) {
      // cut short (emptied) since the run was opened: no conversion number
      // to compare
      refuse(field_named_ + ": THE INVENTORY " + inv_name_ + " HOLDS NO WHOLE FIRST RECORD SINCE THE RUN WAS OPENED" +
             " - CONVERT THE RUN AGAIN");
      return false;
    }
    if (INVIDX.INVGEN != 0 && now != INVIDX.INVGEN) {
      refuse(converted_again(now));
      return false;
    }
    return true;
  }

  // The hour's header record, then the field's record among the hour's.
  bool find_record() {
    for (int i = 2; i <= INVIDX.INVCOUNT + 1 && i <= 2000; ++i)
      if (INVIDX.INVHOUR[static_cast<std::size_t>(i)] == hour_) {
        hrec_ = i;
        break;
      }
    unsigned char rec[qdx::INV_RECLEN];
    if (hrec_ == 0 || !inv_.read_at(static_cast<std::int64_t>(hrec_ - 1) * qdx::INV_RECLEN, rec, qdx::INV_RECLEN)) {
      logline("*********** DID NOT FIND PARAMETER INFO!!!!");
      refuse(field_named_ + ": THE INVENTORY " + inv_name_ +
             (hrec_ == 0 ? " HAS NO HEADER RECORD OF HOUR " + std::to_string(hour_) + " (THE DATA FILE'S DIRECTORY LISTS IT)"
                         : " IS SHORTER THAN ITS HEADER RECORD " + std::to_string(hrec_)) +
             ": THE RUN'S FILES DO NOT AGREE - CONVERT THE RUN AGAIN");
      return false;
    }
    const qdx::InvHour hrecord = qdx::decode_inv_hour(rec);
    gname_ = std::string(rtrim(hrecord.grid_file));
    first_ = hrecord.first;
    last_ = hrecord.last;
    // a grid file lies in the run's folder beside its inventory: a name
    // holding a folder would lead out of it (to another run's file)
    if (!qdx::plain_grid_name(gname_)) {
      const bool folder = gname_.find_first_of("/\\") != std::string::npos;
      const bool odd = gname_.find_first_of(std::string(" \0", 2)) != std::string::npos ||
                       std::any_of(gname_.begin(), gname_.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7f; });
      refuse(field_named_ + ": HEADER RECORD " + std::to_string(hrec_) + " OF THE INVENTORY " + inv_name_ +
             " NAMES ITS GRID FILE \"" + qdx::printable(gname_) + "\"" +
             (folder ? ", A NAME HOLDING A FOLDER (\"/\"): A GRID FILE LIES IN THE RUN'S FOLDER BESIDE ITS INVENTORY"
              : odd  ? ", A NAME HOLDING A BLANK OR A CHARACTER THAT CANNOT BE SHOWN (A CONVERTER WRITES NONE)"
                     : ", WHICH IS NO FILE'S NAME") +
             " - THE RUN'S FILES ARE DAMAGED, CONVERT THE RUN AGAIN");
      return false;
    }
    const std::int64_t invrecs = inv_.size() / qdx::INV_RECLEN;
    const bool in_range = first_ >= 1 && last_ >= first_ && last_ <= invrecs;
    if (in_range) match_field(static_cast<std::size_t>(last_ - first_ + 1));
    if (grec_ != 0 && mark_overwritten_) {
      refuse(field_named_ + ": FIELD RECORD " + std::to_string(frec_) + " OF THE INVENTORY " + inv_name_ +
             " HAS ITS CHECK MARK OVERWRITTEN (THE INVENTORY OF CONVERSION " + std::to_string(INVIDX.INVGEN) +
             " GIVES EACH FIELD'S CHECK WORD WITH ITS MARK, OR NONE AND ZEROS), SO ITS RECORD " + std::to_string(grec_) +
             " OF GRID FILE " + gname_ + " CANNOT BE CHECKED: THE RUN'S FILES ARE DAMAGED - CONVERT THE RUN AGAIN");
      return false;
    }
    if (grec_ != 0) return true;
    logline("*********** DID NOT FIND PARAMETER INFO!!!!");
    refuse(field_named_ + ": HEADER RECORD " + std::to_string(hrec_) + " OF THE INVENTORY " + inv_name_ +
           (in_range ? " GIVES ITS FIELDS IN RECORDS " + std::to_string(first_) + " TO " + std::to_string(last_) +
                           ", NONE OF THEM THIS FIELD WITH A RECORD OF ITS GRID FILE (THE DATA FILE'S DIRECTORY LISTS IT)"
                     : " GIVES ITS FIELDS IN RECORDS " + std::to_string(first_) + " TO " + std::to_string(last_) +
                           ", OUTSIDE THE INVENTORY'S " + std::to_string(invrecs) + " RECORDS") +
           ": THE RUN'S FILES ARE DAMAGED - CONVERT THE RUN AGAIN");
    return false;
  }

  // The first of the hour's cnt field records that is the field asked for,
  // read a block of records at a time up to the one that matches (an hour
  // holds hundreds of fields and a picture asks for a few of them).
  void match_field(std::size_t cnt) {
    constexpr std::size_t kBlock = 64;
    unsigned char block[kBlock * qdx::INV_RECLEN];
    for (std::size_t k0 = 0; k0 < cnt; k0 += kBlock) {
      const std::size_t n = std::min(kBlock, cnt - k0);
      if (!inv_.read_at(static_cast<std::int64_t>(first_ - 1 + static_cast<std::int64_t>(k0)) * qdx::INV_RECLEN, block,
                        n * qdx::INV_RECLEN))
        return;
      if (match_in_block(block, k0, n)) return;
    }
  }

  // The field asked for among n field records (the k0-th of the hour's
  // first), taken when found.
  bool match_in_block(const unsigned char* frs, std::size_t k0, std::size_t n) {
    for (std::size_t j = 0; j < n; ++j) {
      const std::size_t k = k0 + j;
      const unsigned char* rec = frs + j * qdx::INV_RECLEN;
      const qdx::InvField f = qdx::decode_inv_field(rec);
      if (f.hour != hour_) continue;
      if (std::memcmp(f.level.data(), match_.data(), 4) != 0 && !(surface_ && f.level == " SFC")) continue;
      if (std::memcmp(f.name.data(), name_.data(), 8) != 0) continue;
      grec_ = f.record;
      frec_ = first_ + static_cast<int>(k);
      compress_ = FILVER.FILEVERSION == 4 ? f.compress : 0;
      checked_ = f.checked;
      mark_overwritten_ = INVIDX.INVGEN != 0 && !f.checked && qdx::check_mark_overwritten(rec);
      check_ = f.check;
      std::memcpy(rec_name_, f.name.data(), 8);
      std::memcpy(rec_level_, f.level.data(), 4);
      return true;
    }
    return false;
  }

  // Opened without waiting and only when a regular file: a FIFO put at its
  // name would hold the program for ever, a device (/dev/zero) would give
  // zeros taken for the field.  Refused by name with what stands there.
  bool open_grid_file() {
    const std::string gpath = resolve_in(folder_, gname_);
    std::string gwhy = "no such file";
    if (!gname_.empty() && !gpath.empty() && gf_.open(gpath, gwhy)) return true;
    grid_file_error(gname_);
    // (not counted among the run faults)
    refuse("GRID FILE " + (gname_.empty() ? std::string("(NO NAME)") : gname_) + " OF HOUR " +
               std::to_string(hour_) + " CANNOT BE READ: " + upper(gwhy),
           false);
    return false;
  }

  // No decoding of compressed version-4 records is defined.
  bool record_readable() {
    if (compress_ == 0) return true;
    logline("GETIT1 : COMPRESSED RECORD NOT SUPPORTED: " + gname_);
    not_found();
    refuse(field_named_ + ": THE INVENTORY " + inv_name_ + " GIVES ITS RECORD " + std::to_string(grec_) +
           " OF GRID FILE " + gname_ + " AS COMPRESSED (FLAG " + std::to_string(compress_) +
           "), WHICH THIS PROGRAM DOES NOT READ");
    return false;
  }

  // The grid-record file must be the one of this data file and hour (a file
  // of another grid or hour copied over it, or one cut short, would give
  // another field's values): refused by name when not.
  bool grid_file_matches(std::int64_t reclen) {
    std::string bad = grid_file_mismatch(gname_, gf_.size(), hour_, last_ - first_ + 1, reclen);
    if (bad.empty()) return true;
    if (data_folder_being_written(run_data_folder(folder_)))
      bad += " - A CONVERTER IS PUTTING THE RUN'S FILES IN PLACE (THEY ARE BEING WRITTEN): READ IT AGAIN ONCE THE "
             "CONVERSION HAS ENDED";
    refuse(bad);
    return false;
  }

  bool read_record(std::int64_t reclen, unsigned char* raw, std::size_t rawsize) {
    if (grec_ >= 1 && gf_.read_at((static_cast<std::int64_t>(grec_) - 1) * reclen, raw, rawsize)) return true;
    return read_record_failed(reclen);
  }

  bool read_record_failed(std::int64_t reclen) {
    not_found();
    refuse(field_named_ + ": THE INVENTORY " + inv_name_ + " GIVES RECORD " + std::to_string(grec_) + " OF GRID FILE " +
           gname_ + ", WHICH HOLDS " + std::to_string(gf_.size() / reclen) +
           " RECORDS: THE RUN'S FILES ARE DAMAGED - CONVERT THE RUN AGAIN");
    return false;
  }

  // the record is the field the inventory names: its check word (of the
  // name, level, hour and values) as the inventory keeps it
  bool record_is_the_field(const unsigned char* raw, std::size_t rawsize) {
    return !checked_ || check_word_holds(qdx::record_check(rec_name_, rec_level_, hour_, raw, rawsize));
  }

  // The check word taken over the name, level and hour, to be continued
  // over the record's bytes.
  std::uint32_t check_prefix() const { return qdx::record_check(rec_name_, rec_level_, hour_, nullptr, 0); }

  bool check_word_holds(std::uint32_t word) {
    if (word == check_) return true;
    // a writer putting files in place holds the folder's lock: asked
    // before the conversion number, so that a writer that ended meanwhile
    // is seen by the number it left
    const bool writing = data_folder_being_written(run_data_folder(folder_));
    if (!same_conversion()) return false;
    refuse(field_named_ + ": RECORD " + std::to_string(grec_) + " OF GRID FILE " + gname_ +
           " IS NOT THE FIELD ITS INVENTORY " + std::string(INVIDX.INVNAM.trimmed()) + " NAMES (ITS CHECK WORD DIFFERS): " +
           (writing ? std::string("A CONVERTER IS PUTTING THE RUN'S FILES IN PLACE (THEY ARE BEING WRITTEN) - READ IT "
                                  "AGAIN ONCE THE CONVERSION HAS ENDED")
                    : std::string("THE RUN'S FILES ARE DAMAGED - CONVERT THE RUN AGAIN")));
    return false;
  }

  // Whether the window is the whole stored area, every column and row as
  // stored and no value changed (the record's bytes are then the grid's).
  bool whole_as_stored(const FieldWindow& w, std::int64_t n, int nx, int ny) const {
    if constexpr (std::endian::native != std::endian::little) return false;
    const bool pres_msl = name_.view() == Word("PRES    ") && level_.view() == " MSL";
    return w.step == 1 && !ENSPRBLTY && !pres_msl && w.wx1 == w.sx1 && w.wy1 == w.sy1 && nx == w.scols() &&
           ny == w.srows() && w.wx2 - w.sx1 + 1 == nx && w.wy2 - w.sy1 + 1 == ny &&
           static_cast<std::int64_t>(nx) * ny == n && n <= std::numeric_limits<int>::max();
  }

  void log_extremes(const FieldWindow& w, float vmin, float vmax) const {
    char l[200];
    std::snprintf(l, sizeof l, "GETIT1: %-8.8s %-4.4s %5d IDX=%d MIN=%g MAX=%g WIN=%d %d %d %d %d", name_.data(),
                  level_.data(), hour_, FILINF.IFLDIDX, vmin, vmax, w.wx1, w.wx2, w.wy1, w.wy2, w.step);
    logline(l);
  }

  // The window cut relative to the stored area (on a grid whose columns go
  // round the earth the window may run on past the last stored column: its
  // columns there are the first ones again), with the field's extremes in
  // the run log.  The record is read a piece of whole rows at a time into
  // one buffer (no copy of the whole record made): every row when its
  // check word is kept (the word is taken over all of them), else only the
  // rows the window takes (a thinned window reads a few rows of a large
  // grid).  Without a buffer the record is checked and its extremes taken,
  // no value kept.
  void cut_window(const FieldWindow& w, std::int64_t reclen, float* buf, int nx, int ny) {
    const int scols = w.scols(), srows = w.srows(), step = w.step;
    const int c1 = w.wx1 - w.sx1 + 1, c2 = w.wx2 - w.sx1 + 1, r1 = w.wy1 - w.sy1 + 1, r2 = w.wy2 - w.sy1 + 1;
    const int turn = CSTMAP.LCSTMAP ? 0 : GRDSUB.NTURN;
    if (c1 < 1 || r1 < 1 || stored_column(c2, scols, turn) == 0 || r2 > srows || c2 < c1 || r2 < r1) {
      logline("GETIT1 : WINDOW OUTSIDE THE STORED AREA");
      status_ = 1;
      return;
    }
    const bool pres_msl = name_.view() == Word("PRES    ") && level_.view() == " MSL";
    const bool ens = ENSPRBLTY;
    float vmin = 1e30f, vmax = -1e30f;
    const std::size_t rowbytes = static_cast<std::size_t>(scols) * 4;
    const std::int64_t at = (static_cast<std::int64_t>(grec_) - 1) * reclen;
    // rows a piece: about a megabyte
    const int per = static_cast<int>(std::max<std::size_t>(1, (std::size_t{1} << 20) / rowbytes));
    const auto piece = std::make_unique_for_overwrite<unsigned char[]>(rowbytes * static_cast<std::size_t>(per));
    std::uint32_t word = checked_ ? check_prefix() : 0;
    int orow = 0;
    int next = r1;  // the next row the window takes
    // every row from the first when the check word is taken over them, else
    // the window's rows: a piece of them together when they follow each
    // other, one at a time when the window is thinned
    const bool all_rows = checked_ || step == 1;
    for (int first = checked_ ? 1 : r1; first <= srows;) {
      const int last = all_rows ? std::min(srows, first + per - 1) : first;
      const std::size_t len = rowbytes * static_cast<std::size_t>(last - first + 1);
      if (grec_ < 1 || !gf_.read_at(at + static_cast<std::int64_t>(first - 1) * static_cast<std::int64_t>(rowbytes),
                                    piece.get(), len)) {
        read_record_failed(reclen);
        return;
      }
      if (checked_) word = qdx::crc32(piece.get(), len, word);
      for (; next <= last && next <= r2 && orow < ny; next += step, ++orow) {
        const unsigned char* rowp = piece.get() + static_cast<std::size_t>(next - first) * rowbytes;
        float* out = buf ? buf + static_cast<std::size_t>(orow) * nx : nullptr;
        if (step == 1 && !ens && !pres_msl && c2 <= scols && std::endian::native == std::endian::little) {
          // The common case: a stretch of the row as stored.
          const int cnt = std::min(c2 - c1 + 1, nx);
          const unsigned char* in = rowp + static_cast<std::size_t>(c1 - 1) * 4;
          if (out) std::memcpy(out, in, static_cast<std::size_t>(cnt) * 4);
          // (the piece holds whole rows of 4-byte values from its start)
          row_extremes(out ? out : reinterpret_cast<const float*>(in), cnt, vmin, vmax);
          continue;
        }
        int oc = 0;
        for (int c = c1; c <= c2 && oc < nx; c += step, ++oc) {
          float v = le::get_f32(rowp + static_cast<std::size_t>(stored_column(c, scols, turn) - 1) * 4);
          if (ens && v == 0.0f) v = -0.0001f;
          if (pres_msl && v > 2000.0f) v *= 0.01f;
          if (out) out[oc] = v;
          vmin = std::min(vmin, finite_or_missing(v));
          vmax = std::max(vmax, finite_or_missing(v));
        }
      }
      if (!checked_ && (next > r2 || orow >= ny)) break;
      first = checked_ ? last + 1 : next;
    }
    if (checked_ && !check_word_holds(word)) return;
    log_extremes(w, vmin, vmax);
  }
};

// The buffer holds `room` values (status 1 when the window does not fit).
// The field's place in the inventory first, then its values by the file's
// kind.
void read_field(const Chars<8>& name, float* buf, std::size_t room, int nx, int ny, const Name4& level,
                std::int16_t hour, int& status) {
  status = 0;
  if (!window_fits(name, room, nx, ny)) {
    status = 1;
    return;
  }
  GRIDHDR.PRMNAM = name;
  LBLSTAT.LBLPRM = name.view();
  int index = 0, st = 0;
  GETITG(hour, level, name, index, st);
  if (st != 0) {
    status = 301;
    return;
  }
  if (index >= 1) FILINF.IFLDIDX = index;
  if (IFLDCHK == 1) return;

  const FieldWindow w = field_window();
  if (w.scols() < 1 || w.srows() < 1) {
    logline("GETIT1 : NO STORED AREA");
    status = 1;
    return;
  }
  std::int64_t n = static_cast<std::int64_t>(w.scols()) * w.srows();
  if (FILVER.FILEVERSION == 2) n = std::max<std::int64_t>(n, 2000);

  if (FILVER.LQDXFIL && (FILVER.FILEVERSION == 3 || FILVER.FILEVERSION == 4)) {
    ProcessedFieldRead(name, level, hour, status).run(w, n, buf, nx, ny);
  } else if (FILVER.LQDXFIL) {
    read_packed_field(w, n, buf, nx, ny, status);
  } else if (FILVER.LGEMFIL && FILVER.IGEMST[0] != 0) {
    read_gempak_field(w, name, level, hour, buf, nx, ny, status);
  } else {
    // Neither a QDX file nor a GEMPAK file with a ready directory.
    logline("GETIT1 : NO DATA FILE READY");
    status = 1;
  }
}

}  // namespace

void GETIT1(const Chars<8>& name, std::span<float> buf, int nx, int ny, const Name4& level, std::int16_t hour,
            int& status) {
  read_field(name, buf.data(), buf.size(), nx, ny, level, hour, status);
  // Every reader (packed codes, REAL records, GEMPAK) hands over finite
  // values only.
  if (status == 0 && IFLDCHK != 1 && nx > 0 && ny > 0)
    finite_or_missing(buf.data(), static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny));
}

void GETIT1(const Chars<8>& name, float* buf, int nx, int ny, const Name4& level, std::int16_t hour,
            int& status) {
  const std::size_t n = nx > 0 && ny > 0 ? static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny) : 0;
  GETIT1(name, std::span<float>(buf, n), nx, ny, level, hour, status);
}

void GETIT1_CHECK(const Chars<8>& name, int nx, int ny, const Name4& level, std::int16_t hour, int& status) {
  const std::size_t n = nx > 0 && ny > 0 ? static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny) : 0;
  if (FILVER.LQDXFIL && (FILVER.FILEVERSION == 3 || FILVER.FILEVERSION == 4)) {
    // read, checked and its extremes logged as GETIT1 does, into no grid
    read_field(name, nullptr, n, nx, ny, level, hour, status);
    return;
  }
  const auto grid = std::make_unique_for_overwrite<float[]>(std::max<std::size_t>(n, 1));
  GETIT1(name, grid.get(), nx, ny, level, hour, status);
}

namespace {

// One field on the file grid from its source: the data file, the hybrid
// levels or the climatology.
void read_source(const Chars<8>& name, std::span<float> buf, int nx, int ny, const Name4& level,
                 std::int16_t hour, int& status) {
  if (!window_fits(name, buf.size(), nx, ny)) {
    status = 1;
    return;
  }
  if (LLVLFL) {
    static const char* direct[] = {"  2M", "  5U", " 10M", " MSL", " SFC", "B128", "TROP"};
    bool ok = level[0] == 'Y';
    for (const char* d : direct) ok = ok || level.view() == d;
    if (ok) {
      GETIT1(name, buf, nx, ny, level, hour, status);
    } else {
      // Levels that are not pressures are not computed: not available.
      status = 301;
      Name4 lv = level;
      HYBRIDB2PRES(name, buf.data(), nx, ny, lv, hour, status);
    }
  } else if (ICLMSEL > 0) {
    GETIT1CLIMO(name, buf.data(), nx, ny, level, 1, status);
  } else {
    GETIT1(name, buf, nx, ny, level, hour, status);
  }
}

void interpolation_failed(int ist) {
  logline("GETIT: INTERPOLATION FAILED, STATUS " + std::to_string(ist));
  if (ist == 2) logline("GETIT: THE CUSTOM GRID COVERS NONE OF THE DATA FILE'S GRID");
}

}  // namespace

void GETIT(const Chars<8>& name, std::span<float> out, const Name4& level, std::int16_t hour, int& status) {
  float* const grid = out.data();
  int nx = 0, ny = 0;
  const bool user = CSTMAP.LCSTMAP;
  const int saved_step = GRDSUB.ISBSKP;
  if (user) {
    nx = GDSBLK.IGDSSV[1];
    ny = GDSBLK.IGDSSV[2];
    GRDSUB.ISBSKP = 1;
  } else {
    getit_window(nx, ny);
  }
  struct StepBack {
    int s;
    bool on;
    ~StepBack() {
      if (on) GRDSUB.ISBSKP = s;
    }
  } step_back{saved_step, user};
  if (nx < 1 || ny < 1) {
    status = 1;
    return;
  }
  const std::size_t n = static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny);
  const Gds& gu = GDSBLK.IGDSUS;
  const long long mo = user ? static_cast<long long>(gu[1]) * gu[2] : 0;
  if (user && mo < 1) {
    logline("GETIT: USER GRID WITHOUT POINTS");
    status = 101;
    return;
  }
  // What lands in the caller's buffer: the window, or the custom grid.
  const std::size_t delivered = user ? static_cast<std::size_t>(mo) : n;
  if (delivered > out.size()) {
    logline("GETIT: " + name.str() + " - " + std::to_string(delivered) + " VALUES DO NOT FIT THE BUFFER OF " +
            std::to_string(out.size()) + ": REFUSED");
    status = 1;
    return;
  }
  const int opts[20] = {};
  const bool wind = name.view() == Word("UGRD    ") || name.view() == Word("VGRD    ");
  if (user && wind) {
    logline("");
    logline("GET VECTOR DATA: " + name.str());
    std::vector<float> u(n), v(n);
    if (!LLVLFL && ICLMSEL <= 0) logline("GETIT: GET VECTOR DATA HERE...");
    int su = 0, sv = 0;
    read_source(Chars<8>("UGRD"), u, nx, ny, level, hour, su);
    read_source(Chars<8>("VGRD"), v, nx, ny, level, hour, sv);
    // A pair needs both components.
    if (su != 0 || sv != 0) {
      status = su != 0 ? su : sv;
      return;
    }
    logline("INTERPOLATE VECTOR DATA " + name.str());
    logline("ATTEMPTING INTERPOLATION...");
    std::vector<char> li(n), lo(static_cast<std::size_t>(mo));
    for (std::size_t k = 0; k < n; ++k) li[k] = u[k] > -9999.0f;
    std::vector<float> uo(static_cast<std::size_t>(mo), RMISSD), vo(static_cast<std::size_t>(mo), RMISSD);
    int ibo = 0, ist = 0;
    INTGRIB(1, 0, opts, GDSBLK.IGDSSV, static_cast<int>(n), 1, reinterpret_cast<const bool*>(li.data()), u.data(),
            v.data(), gu, static_cast<int>(mo), ibo, reinterpret_cast<bool*>(lo.data()), uo.data(), vo.data(), ist);
    if (ist != 0 && ist != -1) {
      interpolation_failed(ist);
      status = 1;
      return;
    }
    const std::vector<float>& src = name.view() == Word("UGRD    ") ? uo : vo;
    std::copy(src.begin(), src.end(), grid);
    status = 0;
    return;
  }
  logline("");
  logline("GET SCALAR DATA: " + name.str() + " " + std::to_string(nx * ny));
  if (user && !LLVLFL && ICLMSEL <= 0 && name.view() == Word("DMAP    ")) {
    GETDMAPINTGRIB(grid, nx, ny, level, hour, status);
    return;
  }
  if (!user) {
    read_source(name, out.first(n), nx, ny, level, hour, status);
    return;
  }
  std::vector<float> in(n);
  read_source(name, in, nx, ny, level, hour, status);
  if (status != 0) return;
  logline("ATTEMPTING INTERPOLATION...");
  std::vector<char> li(n), lo(static_cast<std::size_t>(mo));
  for (std::size_t k = 0; k < n; ++k) li[k] = in[k] > -9999.0f;
  int ibo = 0, ist = 0;
  INTGRIB(0, 0, opts, GDSBLK.IGDSSV, static_cast<int>(n), 1, reinterpret_cast<const bool*>(li.data()), in.data(),
          nullptr, gu, static_cast<int>(mo), ibo, reinterpret_cast<bool*>(lo.data()), grid, nullptr, ist);
  if (ist != 0 && ist != -1) {
    interpolation_failed(ist);
    status = 1;
  }
}

void GETIT(const Chars<8>& name, float* grid, const Name4& level, std::int16_t hour, int& status) {
  // The caller's buffer holds what GETIT delivers: the window or the custom
  // grid, whichever applies now.
  int nx = 0, ny = 0;
  getit_window(nx, ny);
  std::size_t n = nx > 0 && ny > 0 ? static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny) : 0;
  if (CSTMAP.LCSTMAP) {
    const Gds& gu = GDSBLK.IGDSUS;
    n = gu[1] > 0 && gu[2] > 0 ? static_cast<std::size_t>(gu[1]) * static_cast<std::size_t>(gu[2]) : 0;
  }
  GETIT(name, std::span<float>(grid, n), level, hour, status);
}

}  // namespace zv
