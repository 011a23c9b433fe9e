/*
 * Gives the directory readers their common steps, from the first record of a data file to the
 * display window. DirectoryRead::run takes a cache slot, reads the first record and then either
 * reuses the cached directory or collects the inventory in a Build, whose sorted lists and
 * per-hour tables go to the cache. The header, counts and navigation travel between steps in
 * shared blocks such as GRIDHDR, FILINF, INVCNT and GRIDNAV, so a step that reads a block must
 * follow the one that fills it. Grid descriptions become a FileNav, and front bulletins are
 * matched to the run hour.
 */
#include "data/dirshared.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>

#include "common/cfgline.h"
#include "common/cstmap.h"
#include "common/datafile.h"
#include "common/datetext.h"
#include "common/earth.h"
#include "common/endian.h"
#include "common/filinf.h"
#include "common/gdsblk.h"
#include "common/gdssteps.h"
#include "common/gridhdr.h"
#include "common/gridnav.h"
#include "common/gridprojection.h"
#include "common/hooks_data.h"
#include "common/invcnt.h"
#include "common/navflags.h"
#include "common/paths.h"
#include "common/recfile.h"
#include "common/runlog.h"
#include "common/st_util.h"

namespace zv::dirshared {

int pack4(const Name4& c) { return st_detail::pack4(c.view()); }

DirHeader decode_window(const unsigned char* p) {
  DirHeader h;
  h.imodel = le::get_text(p, 4);
  h.igdsiz = le::get_i32(p + 4);
  h.ixs = le::get_i16(p + 8);
  h.ixe = le::get_i16(p + 10);
  h.jys = le::get_i16(p + 12);
  h.jye = le::get_i16(p + 14);
  return h;
}

DirHeader decode_header(const unsigned char* p) {
  DirHeader h = decode_window(p);
  h.nrecfl = le::get_i32(p + 16);
  h.lstrec = le::get_i32(p + 20);
  h.date.yr = le::get_i16(p + 24);
  h.date.mo = le::get_i16(p + 26);
  h.date.da = le::get_i16(p + 28);
  h.date.hr = le::get_i16(p + 30);
  for (int i = 0; i < 100; ++i) h.gds[static_cast<std::size_t>(i)] = le::get_i32(p + 32 + 4 * i);
  return h;
}

bool ensemble_file(const unsigned char* rec1) { return le::get_i32(rec1 + 436) == 1; }

void set_run_date(const RunDate& d) {
  FILINF.IRUNYR = d.yr;
  FILINF.IRUNMO = d.mo;
  FILINF.IRUNDY = d.da;
  FILINF.IRUNHR = d.hr;
}

// Three forms count as empty: all blanks, all zero bytes, or a first integer of 9999. A mix of
// blanks and zeros does not.
bool name_empty(const unsigned char* p, int n) {
  bool blanks = true, zeros = true;
  for (int i = 0; i < n; ++i) {
    blanks = blanks && p[i] == ' ';
    zeros = zeros && p[i] == 0;
  }
  return blanks || zeros || (n >= 4 && le::get_i32(p) == 9999);
}

// Surface level 0000 is renamed first, so the lists and the index use the same spelling. The lists
// hold each value once. The index takes every entry, listed or not, because write_tables numbers
// fields by their place in it.
void Build::add(Entry e, bool listed) {
  if (e.level == "0000") e.level = " SFC";
  if (listed) {
    if (std::none_of(names.begin(), names.end(), [&](const Chars<8>& x) { return x.view() == e.name.view(); }))
      names.push_back(e.name);
    if (std::none_of(levels.begin(), levels.end(), [&](const Name4& x) { return x.view() == e.level.view(); }))
      levels.push_back(e.level);
    if (std::find(hours.begin(), hours.end(), e.hour) == hours.end()) hours.push_back(e.hour);
  }
  index.push_back(e);
}

namespace {
// Rounded up to whole 64-entry cache records: 10 names by 7 levels are 70 cells, and (70 + 63) /
// 64 * 64 gives 128. The factors are widened first so that the product cannot overflow an int.
long long table_size(const Build& b) {
  return (static_cast<long long>(b.names.size()) * static_cast<long long>(b.levels.size()) + 63) / 64 * 64;
}
}  // namespace

int sort_lists(Build& b, int capacity) {
  const int np = static_cast<int>(b.names.size()), nl = static_cast<int>(b.levels.size()),
            nf = static_cast<int>(b.hours.size());
  INVCNT.NBRPRM = np;
  INVCNT.NBRLVL = nl;
  INVCNT.NBRFHR = nf;
  ORDER8(b.names.data(), np, 'C');
  ORDER4(b.levels.data(), nl, 'C');
  ORDER2(b.hours.data(), nf);
  return table_size(b) > capacity ? -2 : 0;
}

// Writes one table per hour, with a row for each level and a column for each name; a cell holds
// the field's number in the inventory, or 0 for none. navigate and write_slot run once, during the
// first hour. With no hours nothing is written and neither is called.
int write_tables(const Build& b, int& nextrec, const std::function<int()>& navigate,
                 const std::function<void()>& write_slot, const std::function<void(const Entry&)>& report) {
  const int np = static_cast<int>(b.names.size()), nl = static_cast<int>(b.levels.size()),
            nf = static_cast<int>(b.hours.size());
  if (nf == 0) return 0;
  // Blanks sort below everything: names are looked up as the sort compared them.
  auto key8 = [](Chars<8> n) {
    for (std::size_t c = 0; c < 8; ++c)
      if (n[c] == ' ') n[c] = '\0';
    return n;
  };
  std::vector<Chars<8>> keys(b.names.size());
  for (std::size_t i = 0; i < keys.size(); ++i) keys[i] = key8(b.names[i]);
  auto find_name = [&](const Chars<8>& n) {
    const Chars<8> k = key8(n);
    // A binary search is valid only because sort_lists ordered the names with option C, which
    // compares the same zero-for-blank bytes. The result counts from 1, leaving 0 for a name not
    // found.
    auto it = std::lower_bound(keys.begin(), keys.end(), k, [](const Chars<8>& x, const Chars<8>& y) {
      return std::memcmp(x.data(), y.data(), 8) < 0;
    });
    return (it != keys.end() && std::memcmp(it->data(), k.data(), 8) == 0) ? static_cast<int>(it - keys.begin()) + 1
                                                                           : 0;
  };
  auto find_level = [&](const Name4& l) {
    for (int k = 0; k < nl; ++k)
      if (b.levels[static_cast<std::size_t>(k)].view() == l.view()) return k + 1;
    return 0;
  };
  std::vector<std::int16_t> table(static_cast<std::size_t>(table_size(b)));
  for (int k = 1; k <= nf; ++k) {
    std::fill(table.begin(), table.end(), 0);
    int counter = 0;
    const std::int16_t hour = b.hours[static_cast<std::size_t>(k - 1)];
    for (std::size_t ix = 0; ix < b.index.size(); ++ix) {
      const Entry& e = b.index[ix];
      // The number counts entries of all hours but skips blank levels: with a blank level at the
      // second of three entries, the third gets number 2.
      if (e.level.is_blank()) continue;
      ++counter;
      // The first entry is counted but never given a cell. The hour is tested after counting, so
      // the numbers do not depend on the hour being built.
      if (ix == 0 || e.hour != hour) continue;
      const int p = find_name(e.name), l = find_level(e.level);
      // With 10 names, name 3 at level 2 goes to cell (2 - 1) * 10 + 3 - 1 = 12. A repeated field
      // overwrites the earlier number, so the last one stands.
      if (p > 0 && l > 0)
        table[static_cast<std::size_t>((l - 1) * np + p - 1)] = static_cast<std::int16_t>(counter);
      else
        report(e);
    }
    if (k == 1) {
      // Navigation comes first because slot_from_blocks copies it into the slot, and an error here
      // leaves slot and lists unwritten.
      const int err = navigate();
      if (err != 0) return err;
      write_slot();
      // The list writers use the cache's own counter, so it is loaded from nextrec before them and
      // copied back after. On disk the hours come first, then levels, names and the tables in hour
      // order.
      cache_nextrec() = nextrec;
      cache_write_hours(b.hours);
      cache_write_codes(b.levels);
      cache_write_names(b.names);
      nextrec = cache_nextrec();
    }
    cache_nextrec() = nextrec;
    cache_write_table(table);
    nextrec = cache_nextrec();
  }
  return 0;
}

void InventoryErrors::add(std::string box_text) {
  if (count_++ == 0) first_ = std::move(box_text);
}

void InventoryErrors::show() {
  if (count_ == 0) return;
  std::string text = first_;
  if (count_ > 1)
    text += "\r" + std::to_string(count_ - 1) + (count_ == 2 ? " MORE FIELD" : " MORE FIELDS") +
            " WITH INVENTORY ERRORS, SEE ZORVANTIX.LOG";
  count_ = 0;
  first_.clear();
  g_data_hooks.msgbox("Error", text, 0, 2);
}

int build_tables(Build& b, int capacity, int& nextrec, const std::function<int()>& navigate,
                 const std::function<void()>& write_slot, const std::function<void(const Entry&)>& report) {
  const int rc = sort_lists(b, capacity);
  if (rc != 0) return rc;
  return write_tables(b, nextrec, navigate, write_slot, report);
}

// Copies whatever the shared blocks hold now, so header, date, counts, navigation and flags must
// be set for this file before the call. load_slot does the reverse.
RctySlot slot_from_blocks(std::string_view name, int istart, int igdrec) {
  RctySlot ns;
  ns.name = name;
  ns.nrecfl = GRIDHDR.NRECFL;
  ns.istart = istart;
  ns.imodel = GRIDHDR.IMODEL;
  ns.yr = static_cast<std::int16_t>(FILINF.IRUNYR);
  ns.mo = static_cast<std::int16_t>(FILINF.IRUNMO);
  ns.da = static_cast<std::int16_t>(FILINF.IRUNDY);
  ns.hr = static_cast<std::int16_t>(FILINF.IRUNHR);
  ns.igdsiz = GRIDHDR.IGDSIZ;
  ns.ixs = static_cast<std::int16_t>(GRIDHDR.IXS);
  ns.ixe = static_cast<std::int16_t>(GRIDHDR.IXE);
  ns.jys = static_cast<std::int16_t>(GRIDHDR.JYS);
  ns.jye = static_cast<std::int16_t>(GRIDHDR.JYE);
  ns.lstrec = GRIDHDR.LSTREC;
  ns.iflnth = slot_field16(FILINF.IFLNTH);
  ns.igdrec = slot_field16(igdrec);
  ns.nav = file_nav();
  // the slot keeps the points in 16 bits, as its record does
  ns.nav.imax = static_cast<std::int16_t>(ns.nav.imax);
  ns.nav.jmax = static_cast<std::int16_t>(ns.nav.jmax);
  ns.nbrprm = INVCNT.NBRPRM;
  ns.nbrlvl = INVCNT.NBRLVL;
  ns.nbrfhr = INVCNT.NBRFHR;
  ns.wafsflg = WAFSFLG;
  ns.obsflg = OBSFLG;
  ns.ensprblty = ENSPRBLTY;
  return ns;
}

// Zero, negative values and those above 32767 become the marker: 32767 is kept, 40000 is not.
// slot_record_length then works the length out again.
std::int16_t slot_field16(int v) { return v >= 1 && v <= 32767 ? static_cast<std::int16_t>(v) : SLOT_LONG_MARKER; }

qdx::RecLen slot_record_length(const RctySlot& s, int version) {
  qdx::RecLen r = qdx::record_length(version, s.igdsiz, s.ixs, s.ixe, s.jys, s.jye, s.ensprblty);
  if (s.iflnth != SLOT_LONG_MARKER) r.iflnth = s.iflnth;
  if (s.igdrec != SLOT_LONG_MARKER) r.igdrec = s.igdrec;
  return r;
}

void load_slot(const RctySlot& s, int version) {
  header_to_blocks(s);
  FILINF.IFLNTH = slot_record_length(s, version).iflnth;
  set_file_nav(s.nav);
  GRIDNAV.IPJCODE = pack4(s.nav.ipjtyp);
  set_row_spacing();
  INVCNT.NBRPRM = s.nbrprm;
  INVCNT.NBRLVL = s.nbrlvl;
  INVCNT.NBRFHR = s.nbrfhr;
  WAFSFLG = s.wafsflg;
  OBSFLG = s.obsflg;
  ENSPRBLTY = s.ensprblty;
}

int take_slot(std::string_view name, int version, int& istart, int& cached_lstrec) {
  RctySlot slot;
  const int s = cache_find_slot(name, slot, cached_lstrec);
  // Only a cached match touches the blocks and istart. For a free slot both stay as they are and
  // cached_lstrec is 0.
  if (s != 0 && cached_lstrec != 0) {
    load_slot(slot, version);
    istart = slot.istart;
    cache_read_gds(s, GDSBLK.IGDS);
  }
  return s;
}

// Description values are in thousandths, so 0.001 brings them to degrees or kilometres, and
// longitudes change sign: in the MERC case a g[4] of -95000 becomes 95.0. Projection types other
// than 0, 1, 3 and 5 give nullopt.
std::optional<FileNav> nav_from_gds(const Gds& g, bool wrap_ltln_lon) {
  FileNav n;
  switch (g[0]) {
    case 0: {
      n.ipjtyp = "LTLN";
      n.alat11 = n.alon11 = 0.0f;
      n.gpolei = n.gpolej = 1.0f;
      n.glonvt = static_cast<float>((wrap_ltln_lon ? wrapped(g[4]) : g[4]) * -0.001);
      n.trulat = static_cast<float>(g[6] * 0.001);
      // The mesh of a latitude-longitude grid is its row spacing.
      double dlat = 0, dlon = 0;
      latlon_steps(g, dlat, dlon);
      n.gmeshl = static_cast<float>(dlat * kKilometresPerDegree);
      break;
    }
    case 1:
      n.ipjtyp = "MERC";
      n.alat11 = n.alon11 = 0.0f;
      n.gpolei = n.gpolej = 1.0f;
      n.glonvt = static_cast<float>(g[4] * -0.001);
      n.trulat = static_cast<float>(g[6] * 0.001);
      n.gmeshl = static_cast<float>(g[12] * 0.001 * kKilometresPerDegree);
      break;
    case 3:
      n.ipjtyp = "NLCC";
      // The conic grid is placed by its corner point and so leaves the pole at 0; the NPST case is
      // placed by the pole and leaves the corner at 0.
      n.gpolei = n.gpolej = 0.0f;
      n.glonvt = static_cast<float>(wrapped(g[6]) * -0.001);
      n.alat11 = static_cast<float>(g[3] * 0.001);
      n.alon11 = static_cast<float>(wrapped(g[4]) * -0.001);
      n.gmeshl = static_cast<float>(g[7] * 0.001);
      n.trulat = static_cast<float>(g[11] * 0.001);
      break;
    case 5:
      n.ipjtyp = "NPST";
      n.trulat = south_pole_grid(g) ? -60.0f : 60.0f;  // the pole the map is drawn about
      n.gmeshl = static_cast<float>(g[7] * 0.001);
      n.glonvt = static_cast<float>(wrapped(g[6]) * -0.001);
      polar_grid_pole(g, n.gpolei, n.gpolej);
      n.alat11 = n.alon11 = 0.0f;
      break;
    default:
      return std::nullopt;
  }
  n.imax = g[1];
  n.jmax = g[2];
  return n;
}

// With an unsupported projection the navigation already in force stays and false is returned.
bool projection_from_gds(const Gds& g, bool wrap_ltln_lon) {
  const std::optional<FileNav> n = nav_from_gds(g, wrap_ltln_lon);
  if (n) set_file_nav(*n);
  return n.has_value();
}

void set_wafs_nav(const Gds& g, float glonvt, float trulat) {
  FileNav n = file_nav();
  n.ipjtyp = "LTLN";
  n.imax = g[1];
  n.jmax = g[2];
  n.gpolei = n.gpolej = 1.0f;
  n.glonvt = glonvt;
  n.trulat = trulat;
  n.gmeshl = static_cast<float>(g[8] * 0.001 * kKilometresPerDegree);
  set_file_nav(n);
}

void begin_read(std::string_view name, int& status) {
  GRDFIL.LGRDOPN = false;
  WAFSFLG = 0;
  GRIDHDR.LSTREC = 0;
  status = 999;
  FILINF.CURFIL = name.substr(0, std::min<std::size_t>(LEN_FILENAME, name.size()));
}

namespace {
void display_window(int x1, int x2, int y1, int y2) {
  GRIDNAV.NXGRD = GRIDNAV.IMAX;
  GRIDNAV.NYGRD = GRIDNAV.JMAX;
  GRIDNAV.IDX1 = x1;
  GRIDNAV.IDX2 = x2;
  GRIDNAV.IDY1 = y1;
  GRIDNAV.IDY2 = y2;
}
}  // namespace

void file_window_display() { display_window(GRIDHDR.IXS, GRIDHDR.IXE, GRIDHDR.JYS, GRIDHDR.JYE); }

FileNav user_grid_nav(const Gds& u, const Name4& projection) {
  FileNav n;
  n.ipjtyp = projection;
  n.imax = u[1];
  n.jmax = u[2];
  if (u[0] == 0) {
    n.alat11 = n.alon11 = 0.0f;
    n.glonvt = static_cast<float>(u[4] * 0.001);
    n.trulat = static_cast<float>(u[6] * 0.001);
    n.gmeshl = static_cast<float>(u[8] * 0.001 * kKilometresPerDegree);
    n.gpolei = n.gpolej = 1.0f;
  } else {
    n.alat11 = static_cast<float>(u[3] * 0.001);
    n.glonvt = static_cast<float>(wrapped(u[6]) * -0.001);
    n.alon11 = static_cast<float>(wrapped(u[4]) * -0.001);
    n.gmeshl = static_cast<float>(u[7] * 0.001);
    if (n.ipjtyp == "NPST") {
      n.trulat = south_pole_grid(u) ? -60.0f : 60.0f;
      polar_grid_pole(u, n.gpolei, n.gpolej);
      n.alat11 = n.alon11 = 0.0f;
    } else {
      n.trulat = static_cast<float>(u[11] * 0.001);
      n.gpolei = n.gpolej = 0.0f;
    }
  }
  return n;
}

void user_grid_navigation() {
  const Gds& u = GDSBLK.IGDSUS;
  std::string line = " GRID DESCRIPTION SECTION USER =    ";
  for (int v : u) line += " " + std::to_string(v);
  logline(line);
  const FileNav n = user_grid_nav(u, Name4(std::string_view(CSTMAP.CPRJTYP, 4)));
  set_file_nav(n);
  display_window(1, n.imax, 1, n.jmax);
}

void display_nav_and_subset() {
  set_display_nav(file_nav());
  set_row_spacing();
  // the display window unthinned, the whole stored grid: no column past the last
  const MapNav m = map_nav();
  GRDSUB = GrdSubBlock{m.idx1, m.idx2, m.idy1, m.idy2, 1, 0, 0.0f};
}

FrontBulletins front_bulletins() {
  FrontBulletins fb;
  std::string obsdir;
  settings_text(4, obsdir);
  obsdir = std::string(rtrim(obsdir));
  fb.folder = resolve(obsdir + "\\Surface\\Front");
  if (!fb.folder.empty() && dir_exists(fb.folder)) {
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(fb.folder, ec))
      if (e.is_regular_file(ec)) fb.files.push_back(e.path().filename().string());
    // Directory order is not fixed, so sorting makes the file numbers repeatable; the cut to 100
    // then keeps the first 100 by name.
    std::sort(fb.files.begin(), fb.files.end());
    if (fb.files.size() > 100) fb.files.resize(100);
  }
  return fb;
}

// Returns the 1-based number of the first matching file, or 0. Only the first VALID line of a file
// counts, and the year is not compared.
int front_bulletin_at(const FrontBulletins& fb, int mo, int da, int hr) {
  for (std::size_t i = 0; i < fb.files.size(); ++i) {
    TextFile b;
    if (b.open(fb.folder + "/" + fb.files[i], OpenStatus::Old) != IO_OK) continue;  // pass over an unreadable one
    std::string l;
    while (b.read_line(l)) {
      if (l.rfind("VALID", 0) != 0) continue;
      // The date is MMDDHH from offset 6, so VALID 031512 means month 3, day 15, hour 12. Padding
      // to 12 keeps the digit tests inside a short line, whose blanks then give -1.
      l = pad(l, 12);
      auto num = [&](std::size_t p) {
        if (!std::isdigit(static_cast<unsigned char>(l[p])) || !std::isdigit(static_cast<unsigned char>(l[p + 1])))
          return -1;
        return (l[p] - '0') * 10 + (l[p + 1] - '0');
      };
      if (num(6) == mo && num(8) == da && num(10) == hr) return static_cast<int>(i) + 1;
      break;
    }
  }
  return 0;
}

// Tries the run hour and up to three hours before it: a run at 01 on 1 March looks at 01, 00, then
// 23 and 22 of the last day of February. Without a match FRNTMTCH keeps the last hour tried and
// NRETRY 3.
void front_match(const char* found_line) {
  FRNTMTCH = FrntMtchBlock{};
  int yr = FILINF.IRUNYR, mo = FILINF.IRUNMO, da = FILINF.IRUNDY, hr = FILINF.IRUNHR;
  const FrontBulletins fb = front_bulletins();
  for (int retry = 0; retry <= 3; ++retry) {
    FRNTMTCH.IYR = yr;
    FRNTMTCH.IMO = mo;
    FRNTMTCH.IDA = da;
    FRNTMTCH.IHR = hr;
    FRNTMTCH.NRETRY = retry;
    if (const int i = front_bulletin_at(fb, mo, da, hr); i > 0) {
      if (found_line != nullptr) logline(found_line);
      FRNTMTCH.LFOUND = true;
      FRNTMTCH.IFILE = i;
      FRNTMTCH.CFILE = fb.folder + "/" + fb.files[static_cast<std::size_t>(i - 1)];
      return;
    }
    // One hour earlier through the calendar: a run at 00 to 02 UTC looks at
    // the bulletins of the evening before, never at a negative hour.
    if (--hr < 0) {
      hr = 23;
      if (--da < 1) {
        if (--mo < 1) {
          mo = 12;
          --yr;
        }
        IDAYMON(yr, mo, da);
      }
    }
  }
}

void DirectoryRead::run() {
  trace_start();
  begin_read(name, status);
  // Saved before the slot is taken, because load_slot may replace the navigation.
  prev = file_nav();
  Go go = take_slot();
  if (go == Go::On) go = first_record();
  if (go == Go::On) {
    if (directory_current()) {
      go = use_current();
    } else {
      Build b;
      go = read_directory(b);
      if (go == Go::On) go = tables(b);
    }
  }
  // Dropped leaves without finish(); a refusal skips the display but still ends there.
  if (go == Go::Dropped) return;
  if (go == Go::On) display_end();
  finish();
}

DirectoryRead::Go DirectoryRead::take_qdx_slot(int version, bool start_from_cache) {
  slot = dirshared::take_slot(name, version, istart, cached_lstrec);
  if (slot == 0) {
    err = 5;  // no slot for the directory: the file is refused
    return Go::Refused;
  }
  if (start_from_cache && cached_lstrec != 0) INVCNT.ISTART = istart;
  return Go::On;
}

void DirectoryRead::log_window() {
  logline(" GSZ,XS/E,YS/E=" + std::to_string(GRIDHDR.IGDSIZ) + " " + std::to_string(GRIDHDR.IXS) + " " +
          std::to_string(GRIDHDR.IXE) + " " + std::to_string(GRIDHDR.JYS) + " " + std::to_string(GRIDHDR.JYE));
}

void DirectoryRead::log_too_big(int capacity) {
  logline(" MAX DIRECTORY SIZE EXCEEDED >>" + std::to_string(capacity));
}

void DirectoryRead::show_file_or_user_grid() {
  // A custom map replaces the file's own navigation and window before the display is set from it.
  if (!CSTMAP.LCSTMAP)
    file_window_display();
  else
    user_grid_navigation();
  display_nav_and_subset();
}

}  // namespace zv::dirshared
