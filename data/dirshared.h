#pragma once
// Pieces shared by the QDX directory readers (versions 1 to 4): the
// directory record header of versions 2 to 4, field lists and availability
// tables, cache slots to and from the blocks, the user-grid display
// navigation and the surface-front bulletin search.  Internal to data/,
// but for the header's decoder, which the converter reads a file's header with.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/gdsblk.h"
#include "common/gridhdr.h"
#include "common/gridnavvalue.h"
#include "common/text.h"
#include "data/dircache.h"
#include "data/qdxfmt.h"

namespace zv::dirshared {

// The projection code as an integer (the four characters, little-endian).
int pack4(const Name4& c);

// Longitude in thousandths of a degree east of 180 brought to -180..180.
inline int wrapped(int e) { return e > 180000 ? e - 360000 : e; }

struct RunDate {
  int yr = 0, mo = 0, da = 0, hr = 0;
};

// Header of a version 2, 3 or 4 directory record (440 bytes are read).
struct DirHeader {
  Name4 imodel;
  int igdsiz = 0;
  int ixs = 0, ixe = 0, jys = 0, jye = 0;
  int nrecfl = 0, lstrec = 0;
  RunDate date;
  Gds gds{};
};
DirHeader decode_header(const unsigned char* p);
// The ensemble-probability flag of a first record: the 32-bit word at byte
// 436 is 1.  The one reading of it: the open, the record length and the
// entry size of every directory listing all follow this answer.
bool ensemble_file(const unsigned char* rec1);
// The first 16 bytes, alike in every version: model, IGDSIZ and the window.
DirHeader decode_window(const unsigned char* p);

// GRIDHDR's model, size and window from a header or a cache slot.
template <class H>
void window_to_blocks(const H& h) {
  GRIDHDR.IMODEL = h.imodel;
  GRIDHDR.IGDSIZ = h.igdsiz;
  GRIDHDR.IXS = h.ixs;
  GRIDHDR.IXE = h.ixe;
  GRIDHDR.JYS = h.jys;
  GRIDHDR.JYE = h.jye;
}
// The same and NRECFL, LSTREC.
template <class H>
void header_to_blocks(const H& h) {
  window_to_blocks(h);
  GRIDHDR.NRECFL = h.nrecfl;
  GRIDHDR.LSTREC = h.lstrec;
}
inline void set_header_blocks(const DirHeader& h) { header_to_blocks(h); }
// FILINF's run date.
void set_run_date(const RunDate& d);

struct Entry {
  Chars<8> name;
  Name4 level;
  std::int16_t hour = 0;
};

// Lists and the field index of one directory build.
struct Build {
  std::vector<Chars<8>> names;
  std::vector<Name4> levels;
  std::vector<std::int16_t> hours;
  std::vector<Entry> index;
  // Adds a field entry (listed == false for a directory record's own entry,
  // which only enters the index).  A level "0000" becomes " SFC".
  void add(Entry e, bool listed);
};

// Empty entry: a blank, zero or 9999 name of n bytes.
bool name_empty(const unsigned char* p, int n);

// Sets the INVCNT counts and sorts the lists; -2 when the availability table
// exceeds the capacity, else 0.
int sort_lists(Build& b, int capacity);
// Builds one availability table per hour of the sorted lists; after hour 1's
// table navigate() runs (0 or an error code that ends the build) and
// write_slot() stores the slot, then the lists are written.  report(entry)
// reports a field that is not in the lists.  Returns 0 or the navigation's
// error.
int write_tables(const Build& b, int& nextrec, const std::function<int()>& navigate,
                 const std::function<void()>& write_slot, const std::function<void(const Entry&)>& report);
// sort_lists, then write_tables when the table fits.
int build_tables(Build& b, int capacity, int& nextrec, const std::function<int()>& navigate,
                 const std::function<void()>& write_slot, const std::function<void(const Entry&)>& report);

// The fields of one open that are not in its lists.  The reader logs each
// one; the person sees one message box for the whole open: the first field
// and how many more there are.
class InventoryErrors {
 public:
  void add(std::string box_text);
  int count() const { return count_; }
  // Shows the box when there was an error (then forgets them).
  void show();

 private:
  std::string first_;
  int count_ = 0;
};

// The slot fields from the current blocks.
RctySlot slot_from_blocks(std::string_view name, int istart, int igdrec);
// A slot's 16-bit IFLNTH/IGDREC field: the value, or SLOT_LONG_MARKER when
// it does not fit.
std::int16_t slot_field16(int v);
// IFLNTH and IGDREC of a slot of a file of the given version: as stored, or
// recomputed from the slot's window, grid size and ensemble flag where the
// slot holds the marker.
qdx::RecLen slot_record_length(const RctySlot& s, int version);
// Loads a cached slot into the blocks (all but INVCNT's start record).
void load_slot(const RctySlot& s, int version);
// The cache slot for a directory read: 0 when none is free (the file is
// refused, the message has been shown).  When the slot holds a current
// directory of the file (cached_lstrec != 0, see cache_find_slot) it is
// loaded into the blocks, istart receives its start record and IGDS its
// grid description.  version: the file's QDX version (1 to 4).
int take_slot(std::string_view name, int version, int& istart, int& cached_lstrec);

// The navigation (projection, its parameters and the grid's size) of a grid
// description of type 0, 1, 3 or 5; none for another type.  wrap_ltln_lon
// brings the first longitude of a latitude-longitude grid to -180..180 (the
// version 3/4 rule; version 2 takes it as stored).
std::optional<FileNav> nav_from_gds(const Gds& g, bool wrap_ltln_lon);
// The same put into GRIDNAV; false (nothing set) for another type.
bool projection_from_gds(const Gds& g, bool wrap_ltln_lon);
// A WAFS latitude-longitude grid's navigation put into GRIDNAV: the
// description's size and mesh (element 9, thousandths of a degree), the
// orientation and true latitude as the reader takes them from it; the first
// point stays as it was.
void set_wafs_nav(const Gds& g, float glonvt, float trulat);
// The navigation of the user grid u (its projection code as CSTMAP gives it).
FileNav user_grid_nav(const Gds& u, const Name4& projection);

// The common start of a directory read: no file open, no WAFS grid, no last
// record, status 999 until the read succeeds, CURFIL the file name.
void begin_read(std::string_view name, int& status);

// Display window of the file's own grid (GRIDHDR window).
void file_window_display();
// The user grid (IGDSUS, CSTMAP) replaces the file grid for display.
void user_grid_navigation();
// Display navigation copies and the subset window from the display window.
void display_nav_and_subset();

// Surface-front bulletins: the folder named by USER\ZORVCFG.DAT line 4 (read
// with the settings-line reader, so a quoted folder works) followed by
// \Surface\Front and its first 100 files in name order.
struct FrontBulletins {
  std::string folder;
  std::vector<std::string> files;
};
FrontBulletins front_bulletins();
// The first bulletin whose first VALID line is for month, day and hour:
// its 1-based number, or 0.
int front_bulletin_at(const FrontBulletins& fb, int mo, int da, int hr);
// FRNTMTCH for the file's run time (FILINF): the first bulletin valid at the
// run hour or up to three hours before it, stepping back through the
// calendar.  found_line (when not null) goes to the run log on a match.
void front_match(const char* found_line);

// The walk of one directory read, alike for every reader: the start (no
// file open, status 999, the display navigation noted), a cache slot, the
// file's first record and its checks, then either the current directory the
// slot holds or the directory records read into the lists and the
// availability tables written with the slot, the display set up for the
// file, and the reader's end.  A reader gives its own steps (what it reads,
// its log texts, error codes and closing order); each step says how the
// walk goes on.
class DirectoryRead {
 public:
  DirectoryRead(const DirectoryRead&) = delete;
  DirectoryRead& operator=(const DirectoryRead&) = delete;
  void run();

 protected:
  enum class Go {
    On,       // the next step
    Refused,  // the read fails: the reader's end reports it
    Dropped,  // the read fails and is left at once (the step set the status)
  };
  DirectoryRead(std::string_view name, int& istart, int& nextrec, int& status)
      : name(name), sname(rtrim(name)), istart(istart), nextrec(nextrec), status(status) {}
  virtual ~DirectoryRead() = default;

  virtual void trace_start() = 0;
  virtual Go take_slot() = 0;
  virtual Go first_record() = 0;
  // The slot holds the file's directory as it is now.
  virtual bool directory_current() = 0;
  virtual Go use_current() { return Go::On; }
  virtual Go read_directory(Build& b) = 0;
  virtual Go tables(Build& b) = 0;
  virtual void display_end() = 0;
  // Every way out but a dropped one.
  virtual void finish() = 0;

  // The cache slot of a QDX file of the version (take_slot); error 5 when
  // none is free.  start_from_cache: INVCNT's start record is the cached
  // one when the slot holds the file.
  Go take_qdx_slot(int version, bool start_from_cache);
  // The slot holds a directory of the file read when its last record was
  // lstrec (a stored -9876 never counts).
  bool slot_holds(int lstrec) const { return cached_lstrec != 0 && cached_lstrec != -9876 && cached_lstrec == lstrec; }
  // The run-log line of the file's grid size and window (GRIDHDR).
  static void log_window();
  // The run-log line of a directory beyond the table capacity.
  static void log_too_big(int capacity);
  // The display window of the file's grid, or the user grid when one is
  // chosen, then the display navigation and the subset.
  static void show_file_or_user_grid();

  const std::string_view name;
  const std::string sname;  // the name without trailing blanks
  int& istart;
  int& nextrec;
  int& status;
  int err = 0;  // the reader's error code (0 none)
  int slot = 0;
  int cached_lstrec = 0;
  FileNav prev;  // the navigation before the read: a new map when it changes
};

}  // namespace zv::dirshared
