// Directory of a GEMPAK grid file: the listing of the GEMPAK layer (reached
// through g_data_hooks.gdinfo) written into a directory-cache slot with the
// lists and availability tables every QDX reader writes.
#include "data/grddrxgem.h"

#include <cstdio>
#include <string>

#include "common/cstmap.h"
#include "common/datafile.h"
#include "common/filinf.h"
#include "common/gdscheck.h"
#include "common/gdsblk.h"
#include "common/gridhdr.h"
#include "common/gridnav.h"
#include "common/hooks_data.h"
#include "common/invcnt.h"
#include "common/navflags.h"
#include "common/runlog.h"
#include "data/dircache.h"
#include "data/dirshared.h"
#include "data/grddrx3.h"
#include "data/reader_state.h"

namespace zv {

namespace {

// Turns the listing that g_data_hooks.gdinfo gives for a grid file into a directory-cache slot,
// lists and tables. GRDDRXGEMPAK builds one GrddrxGem per call, and run(), inherited from
// DirectoryRead, works through the overridden steps. first_record fills inv_ and the global header
// blocks, so it has to come before read_directory, which turns inv_ into entries of the Build.
// tables sorts those entries and hands write_tables the callbacks that set the navigation and
// write the slot. A step that refuses the file leaves its reason in why_, which finish reports.
std::string nums(std::initializer_list<double> v) {
  std::string s;
  for (double x : v) {
    char b[32];
    // Each number brings its own leading blank: nums({1.5, 2}) gives " 1.5 2".
    std::snprintf(b, sizeof b, " %g", x);
    s += b;
  }
  return s;
}

// The listing of a GEMPAK grid file: never a cached directory (the listing
// is read afresh), refused with the reason the GEMPAK layer gives.
class GrddrxGem final : public dirshared::DirectoryRead {
 public:
  GrddrxGem(std::string_view name, int& istart, int& nextrec, int& status) : DirectoryRead(name, istart, nextrec, status) {}

 private:
  void trace_start() override {
    if (g_trace) logline("GRDDRXGEMPAK (grddir) start ");
  }
  Go take_slot() override {
    RctySlot cached;
    // The cached copy is dropped unread, since directory_current always answers false; only the
    // slot number and cached_lstrec are kept.
    slot = cache_find_slot(name, cached, cached_lstrec);
    if (slot != 0) return Go::On;
    // No free or matching slot among the 99: refused (the message is shown).
    status = 999;
    // why_ stays empty on this path, so the refusal branch of finish has nothing to report for it.
    return Go::Dropped;
  }
  Go first_record() override;
  bool directory_current() override { return false; }
  Go read_directory(dirshared::Build& b) override;
  Go tables(dirshared::Build& b) override;
  void write_slot();
  void display_end() override {
    // Status starts at 0 and becomes -1 below only when the map differs from prev; -1 still means
    // the file was taken.
    status = 0;
    INVCNT.ISTART = istart;
    GDSBLK.IGDSSV = GDSBLK.IGDS;
    show_file_or_user_grid();
    GRIDNAV.IPJCODE = dirshared::pack4(GRIDNAV.IPJTYP);
    if (!prev.same_map(file_nav())) status = -1;
    GRDFIL.LGRDOPN = false;
    FILVER.IGEMST[0] = 1;
  }
  void finish() override {
    // A filled why_ is the mark of a refusal, so the reason must never be an empty string. It
    // forces status 999 and clears the IGEMST flag that display_end sets to 1.
    if (!why_.empty()) {
      logline("GRDDRXGEMPAK: FILE REFUSED: " + why_ + ": " + sname);
      g_data_hooks.msgbox("Error", why_ + ": " + sname, 0, 1);
      status = 999;
      FILVER.IGEMST[0] = 0;
    }
    if (g_trace) logline("GRDDRXGEMPAK (grddir) end ");
  }
  // Only stores the reason; the log line and message box wait for finish. The return value lets a
  // step end with "return refuse(...)".
  Go refuse(std::string why) {
    why_ = std::move(why);
    return Go::Refused;
  }

  // Filled by gdinfo in first_record and read by the later steps; gds[1] is the column count and
  // gds[2] the row count.
  GemInventory inv_;
  std::string why_;  // the reason the file is refused
};

}  // namespace

// Values from 100 up count on from 1900, so 99 gives 1999, 100 gives 2000 and 124 gives 2024,
// while 24 also gives 2024. A year already in four digits passes through unchanged.
int gem_run_year(int yy) {
  if (yy >= 51 && yy <= 199) return yy + 1900;
  if (yy >= 0 && yy <= 50) return yy + 2000;
  return yy;
}

namespace {

GrddrxGem::Go GrddrxGem::first_record() {
  GRDFIL.NFILE = data_file_path(name);
  logline("GRDDRXGEMPAK: NFILE = " + GRDFIL.NFILE);
  const int st = g_data_hooks.gdinfo(GRDFIL.NFILE, inv_);
  if (st != 0) {
    std::string why = inv_.reason.empty() ? "NOT A GEMPAK GRID FILE" : inv_.reason;
    // A projection, grid list or size the program does not take: the file
    // itself is sound.
    if (st == -35 || st == -12 || st == -36) g_unsupported_reason = why;
    // rfind with position 0 tests for a prefix only, so this depends on the exact wording of the
    // reason text. Both globals take their copy before why is moved away below.
    if (why.rfind("GRID NAVIGATION CANNOT BE READ", 0) == 0) g_damaged_reason = why;
    return refuse(std::move(why));
  }
  FILVER.LGEMFIL = true;

  GDSBLK.IGDS = inv_.gds;
  const int cols = inv_.gds[1], rows = inv_.gds[2];
  GRIDHDR.IXS = 1;
  GRIDHDR.IXE = cols;
  GRIDHDR.JYS = 1;
  GRIDHDR.JYE = rows;
  logline(" GSZ,XS/E,YS/E=" + std::to_string(GRIDHDR.IGDSIZ) + " 1 " + std::to_string(cols) + " 1 " +
          std::to_string(rows));

  // Run time and model code (characters 12 to 14 of the name).
  dirshared::RunDate date;
  date.yr = gem_run_year(inv_.yr);
  date.mo = inv_.mo;
  date.da = inv_.da;
  date.hr = inv_.hr;
  dirshared::set_run_date(date);
  logline("GRDDRXGEMPAK: YR,MO,DA,HR = " + std::to_string(date.yr) + " " + std::to_string(date.mo) + " " +
          std::to_string(date.da) + " " + std::to_string(date.hr));
  // Offset 11 is the 12th character. The length test keeps substr from throwing on a short name,
  // and resize pads what is there: a 12-character name gives one letter and two blanks. The blank
  // added below makes the code four characters.
  std::string model = sname.size() > 11 ? sname.substr(11, 3) : std::string();
  model.resize(3, ' ');
  GRIDHDR.IMODEL = model + " ";
  return Go::On;
}

GrddrxGem::Go GrddrxGem::read_directory(dirshared::Build& b) {
  // Entry 1 stands for the file: model code, points, rows.
  const int cols = inv_.gds[1], rows = inv_.gds[2];
  dirshared::Entry e1;
  e1.name = GRIDHDR.IMODEL.str() + "    ";
  const int npts = cols * rows;
  std::string lw(4, ' ');
  // The point count is stored as four raw octets, lowest first: 360 by 181 is 65160 (hex FE88),
  // giving 88 FE 00 00. The level of this entry is therefore not text.
  for (int k = 0; k < 4; ++k) lw[static_cast<std::size_t>(k)] = static_cast<char>((npts >> (8 * k)) & 0xff);
  e1.level = lw;
  e1.hour = static_cast<std::int16_t>(rows);
  b.index.push_back(e1);
  // Starts at 1 because the entry built above takes the place of fields[0]; an empty listing skips
  // the loop. Blank names are left out, so positions in the index need not match those in
  // inv_.fields.
  for (std::size_t i = 1; i < inv_.fields.size(); ++i) {
    const GemField& f = inv_.fields[i];
    if (f.name.is_blank()) continue;
    b.add(dirshared::Entry{f.name, f.level, f.hour}, true);
  }
  return Go::On;
}

GrddrxGem::Go GrddrxGem::tables(dirshared::Build& b) {
  logline("GRDDRXGEMPAK: NPM,NLV,NFH = " + std::to_string(b.names.size()) + " " + std::to_string(b.levels.size()) +
          " " + std::to_string(b.hours.size()));
  // Checked before write_tables, the only route to write_slot, so a directory that is too large is
  // refused with its cache slot not yet rewritten.
  if (dirshared::sort_lists(b, WORK_TABLE_CAPACITY) != 0) {
    log_too_big(WORK_TABLE_CAPACITY);
    return refuse("MAX DIRECTORY SIZE EXCEEDED >>" + std::to_string(WORK_TABLE_CAPACITY));
  }
  // Run by write_tables as a callback. IPJCODE is packed from IPJTYP, so it must follow the
  // projection step; the result is 0 in every case.
  auto navigate = [&] {
    const Gds& g = GDSBLK.IGDS;
    if (dirshared::projection_from_gds(g, true)) logline("GRDDRXGEMPAK: IPJTYP = " + GRIDNAV.IPJTYP.str());
    set_row_spacing();
    GRIDNAV.IPJCODE = dirshared::pack4(GRIDNAV.IPJTYP);
    OBSFLG = 0;
    WAFSFLG = 0;
    std::string line = "GRDDRXGEMPAK: GRID DESCRIPTION SECTION =";
    for (int v : g) line += " " + std::to_string(v);
    logline(line);
    return 0;
  };
  dirshared::InventoryErrors errors;
  // Called for an entry that cannot be entered in the tables. It logs the field and collects a
  // line in errors, which is shown once after write_tables returns; such a field does not refuse
  // the file.
  auto report = [&](const dirshared::Entry& e) {
    char hb[8];
    std::snprintf(hb, sizeof hb, "%5d", e.hour);
    logline("");
    logline("ERROR CREATING FIELD INVENTORY -- ");
    logline("FILE= " + sname);
    logline("FIELD:  NAME,LEVEL,HOUR= " + e.name.str() + " " + e.level.str() + hb);
    errors.add("INVENTORY ERROR AT FIELD: NAME,LEVEL,HOUR = " + e.name.str() + " " + e.level.str() + hb);
  };
  dirshared::write_tables(b, nextrec, navigate, [&] { write_slot(); }, report);
  errors.show();
  return Go::On;
}

// The slot of the listing, each value in the run log.
void GrddrxGem::write_slot() {
  // istart refers to the caller's variable, so this also tells the caller where the directory
  // begins. It is set before slot_from_blocks, which takes it as an argument.
  istart = nextrec;
  INVCNT.ISTART = istart;
  const RctySlot ns = dirshared::slot_from_blocks(name, istart, 1);
  logline("GRDDRXGEMPAK: NFILE  = " + sname);
  logline("GRDDRXGEMPAK: NRECFL = " + std::to_string(ns.nrecfl));
  logline("GRDDRXGEMPAK: ISTART = " + std::to_string(ns.istart));
  logline("GRDDRXGEMPAK: IMODEL = " + ns.imodel.str());
  logline("GRDDRXGEMPAK: LYT = " + std::to_string(ns.yr));
  logline("GRDDRXGEMPAK: LMT = " + std::to_string(ns.mo));
  logline("GRDDRXGEMPAK: LDT = " + std::to_string(ns.da));
  logline("GRDDRXGEMPAK: IGDSIZ = " + std::to_string(ns.igdsiz));
  logline("GRDDRXGEMPAK: IXS,IXE = " + std::to_string(ns.ixs) + " " + std::to_string(ns.ixe));
  logline("GRDDRXGEMPAK: JYS,JYE = " + std::to_string(ns.jys) + " " + std::to_string(ns.jye));
  logline("GRDDRXGEMPAK: LSTREC = " + std::to_string(ns.lstrec));
  logline("GRDDRXGEMPAK: IFLNTH = " + std::to_string(ns.iflnth));
  logline("GRDDRXGEMPAK: IGDREC = " + std::to_string(ns.igdrec));
  logline("GRDDRXGEMPAK: IPJTYP = " + ns.nav.ipjtyp.str());
  logline("GRDDRXGEMPAK: GLONVT = " + nums({ns.nav.glonvt}));
  logline("GRDDRXGEMPAK: GPOLEI,GPOLEJ = " + nums({ns.nav.gpolei, ns.nav.gpolej}));
  logline("GRDDRXGEMPAK: GMESHL = " + nums({ns.nav.gmeshl}));
  logline("GRDDRXGEMPAK: TRULAT = " + nums({ns.nav.trulat}));
  logline("GRDDRXGEMPAK: ALAT11,ALON11 = " + nums({ns.nav.alat11, ns.nav.alon11}));
  logline("GRDDRXGEMPAK: IMAX,JMAX = " + std::to_string(ns.nav.imax) + " " + std::to_string(ns.nav.jmax));
  logline("GRDDRXGEMPAK: NBRPRM = " + std::to_string(ns.nbrprm));
  logline("GRDDRXGEMPAK: NBRLVL = " + std::to_string(ns.nbrlvl));
  logline("GRDDRXGEMPAK: NBRFHR = " + std::to_string(ns.nbrfhr));
  logline("GRDDRXGEMPAK: WAFSFLG = " + std::to_string(ns.wafsflg));
  logline("GRDDRXGEMPAK: OBSFLG = " + std::to_string(ns.obsflg));
  logline("GRDDRXGEMPAK: ENSPRBLTY = " + std::string(ns.ensprblty ? "T" : "F"));
  // The slot record and its grid description go under the same slot number, the one take_slot
  // found, and must be written together to stay in step.
  cache_write_slot(slot, ns);
  cache_write_gds(slot, GDSBLK.IGDS);
}

}  // namespace

void GRDDRXGEMPAK(std::string_view name, int& istart, int& nextrec, int& status) {
  // The object lives only for this statement; results reach the caller through the three
  // references.
  GrddrxGem(name, istart, nextrec, status).run();
}

}  // namespace zv
