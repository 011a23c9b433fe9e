#include "convert/gribconv.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <span>
#include <tuple>

#include "common/endian.h"
#include "common/folderlock.h"
#include "common/gdsblk.h"
#include "common/gdscheck.h"
#include "common/longitude.h"
#include "common/missing.h"
#include "common/paths.h"
#include "common/projection.h"
#include "common/regularfile.h"
#include "convert/gribparts.h"
#include "convert/packing.h"
#include "convert/recordfile.h"
#include "data/dirshared.h"
#include "data/qdxinv.h"
#include "data/qdxwriter.h"
#include "gempak/gemwriter.h"
#include "gempak/grib2.h"

namespace zv::gribconv {

// ------------------------------------------------------------ the run

namespace {

namespace fs = std::filesystem;

constexpr double PI = 3.14159265358979323846;
constexpr double RAD = PI / 180.0;

struct Log {
  std::FILE* f = nullptr;
  std::string program;
  ~Log() {
    if (f) std::fclose(f);
  }
  void to_file(const std::string& s) const {
    if (f) {
      std::fprintf(f, "%s\n", s.c_str());
      std::fflush(f);
    }
  }
  void line(const std::string& s) const {
    to_file(s);
    std::printf("%s: %s\n", program.c_str(), s.c_str());
    // said as it happens, through a pipe too (the File menu and a batch
    // job follow the conversion by these lines)
    std::fflush(stdout);
  }
  // A failure of the run: in the log and on standard error, where a caller
  // (a batch job, a shell) looks for what went wrong; not on standard
  // output as well, or a terminal, which shows both, would show it twice.
  // What standard output said before it is out first, so the two streams
  // read in order on a terminal.
  void error(const std::string& s) const {
    to_file(s);
    std::fflush(stdout);
    std::fprintf(stderr, "%s: %s\n", program.c_str(), s.c_str());
    std::fflush(stderr);
  }
  // A message or file passed over (not a failure by itself): kept, the
  // first few, to be said on standard error too when nothing is written.
  void skipped(const std::string& s) const {
    line(s);
    if (skips.size() < MAX_SKIPS_SAID) skips.push_back(s);
    ++skips_total;
  }
  static constexpr std::size_t MAX_SKIPS_SAID = 20;
  mutable std::vector<std::string> skips;
  mutable std::size_t skips_total = 0;
};

// The reason a file could not be written, with what to do about it.
std::string write_error(int e) {
  std::string why = std::strerror(e);
  switch (e) {
    case ENOSPC: return why + " (the disk is full: free space on it and convert again)";
    case EDQUOT: return why + " (the disk quota is used up: free space and convert again)";
    case EFBIG:
      return why +
             " (the file-size limit of the session, ulimit -f, is below the file's size: raise it and convert again)";
    case EACCES:
    case EPERM:
    case EROFS: return why + " (the folder cannot be written: make it writable and convert again)";
    default: return why;
  }
}

struct FileCloser {
  void operator()(std::FILE* f) const {
    if (f) std::fclose(f);
  }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// How long a converter waits for another writer of the processed data
// folder to put its files in place (a few renames) before it gives up.
constexpr int DATA_LOCK_WAIT_MS = 60000;

// A new temporary file beside target, its name in temp (see
// create_temporary: never an existing file, never through a link); null
// with errno set when it cannot be made.
FilePtr create_part(const std::string& target, std::string& temp) {
  const int fd = create_temporary(target, ".part", temp);
  if (fd < 0) return nullptr;
  std::FILE* f = ::fdopen(fd, "wb");
  if (!f) {
    const int e = errno;
    ::close(fd);
    std::remove(temp.c_str());
    errno = e;
  }
  return FilePtr(f);
}

// A field of a run's file: its name, level and hour, and what its
// inventory says of its record.
struct Listed {
  qdxw::Field f;
  qdxw::InvRecord r;
};

// One output: a model run on one grid.
struct Output {
  GridDef grid;
  int yr = 0, mo = 0, da = 0, hr = 0;
  std::string ext;    // name part after the "."
  std::string model;  // 4-character model code
  qdxw::FileLayout layout;
  std::vector<Listed> entries;  // names, levels, hours (no values)
  std::map<int, std::unique_ptr<RecordFile>> hour_files;
  std::map<int, std::string> hour_temp;
  std::set<std::tuple<std::string, std::string, int>> seen;
  // where each field of this conversion is: its entry, its record's place
  // in the hour's file and the message it came from (a field given again
  // replaces it there)
  struct Placed {
    std::size_t entry = 0;
    long long offset = 0;
    std::string where;
  };
  std::map<std::tuple<std::string, std::string, int>, Placed> placed;
  bool failed = false;
  std::string fault;  // why the file could not be written
  int written = 0;
  int taken = 0;  // fields of the GRIB files this conversion brought to it
  // the geometry grids not computed: the run's file on the grid already
  // holds them (made sure of again under the folder's lock when it closes)
  bool geometry_kept = false;
  // the log's lines of the fields taken, said once the file is in place
  // (each followed by the file's name, known once it is in place)
  std::vector<std::pair<int, std::string>> taken_lines;  // hour, line
  std::vector<unsigned char> row;  // write buffer
};

std::string two(int v) {
  char b[8];
  std::snprintf(b, sizeof b, "%02d", v % 100);
  return b;
}

// The counts of points of a field agree: the grid definition's number of
// data points is its columns times rows, a bit map covers them, and the data
// representation gives as many values (without a bit map) or no more (with
// one).  "" or what disagrees: nothing of the grid's size is made before.
std::string point_counts(const gemw::Grib2Field& f, const GridDef& g) {
  const std::int64_t npts = static_cast<std::int64_t>(g.nx) * g.ny;
  const Octets s3{f.sec[3]}, s5{f.sec[5]}, s6{f.sec[6]};
  const std::int64_t n3 = s3.u32(7);
  if (n3 != npts)
    return "the grid definition gives " + std::to_string(n3) + " data points, its " + std::to_string(g.nx) + " x " +
           std::to_string(g.ny) + " points make " + std::to_string(npts);
  if (f.sec[5].size() < 11 || f.sec[6].size() < 6) return "data representation or bit-map section too short";
  const std::int64_t n5 = s5.u32(6);
  const unsigned ind = s6.u8(6);
  if (ind == 0 && static_cast<std::int64_t>(f.sec[6].size() - 6) * 8 < npts)
    return "the bit map covers " + std::to_string((f.sec[6].size() - 6) * 8) + " of the grid's " + std::to_string(npts) +
           " points";
  if (ind == 255 ? n5 != npts : n5 > npts)
    return "the data representation gives " + std::to_string(n5) + " values for the grid's " + std::to_string(npts) +
           " points";
  // simple packing: the data section holds every value's bits
  if (s5.u16(10) == 0 && f.sec[5].size() >= 20 && f.sec[7].size() >= 5 &&
      static_cast<std::uint64_t>(n5) * s5.u8(20) > static_cast<std::uint64_t>(f.sec[7].size() - 5) * 8)
    return "the data section of " + std::to_string(f.sec[7].size()) + " bytes cannot hold " + std::to_string(n5) +
           " values of " + std::to_string(s5.u8(20)) + " bits";
  // a latitude-longitude grid: its corners and increments make its columns
  // and rows (a constant field's few bytes may not claim a larger grid)
  if (g.tpl == 0) {
    const double rows = std::fabs(g.la2 - g.la1) / g.dj + 1.0;
    const double cols = lon_extent((g.scan & 0x80) ? g.lo1 - g.lo2 : g.lo2 - g.lo1) / g.di + 1.0;
    if (!(std::fabs(rows - g.ny) <= 1.0 && std::fabs(cols - g.nx) <= 1.0))
      return "the corners and increments make " + std::to_string(std::lround(cols)) + " x " +
             std::to_string(std::lround(rows)) + " points, the grid definition " + std::to_string(g.nx) + " x " +
             std::to_string(g.ny);
  }
  return "";
}

// The largest forecast hour a data file names: the hour words and the
// grid-record file names take four digits.
constexpr int MAX_HOUR = 9999;

// Why a run's reference time (section 1: year, month, day, hour) is no time
// a data file can be named by, "" when it is one.  The names give the year
// in two digits, which the program reads as 1951 to 2050: a year outside
// them would take the name of another century's run.
std::string reference_time_problem(int yr, int mo, int da, int hr) {
  char when[48];
  std::snprintf(when, sizeof when, "reference time %04d-%02d-%02d %02d UTC", yr, mo, da, hr);
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (yr % 4 == 0 && yr % 100 != 0) || yr % 400 == 0;
  if (mo < 1 || mo > 12 || da < 1 || da > days[mo - 1] + (mo == 2 && leap ? 1 : 0) || hr > 23)
    return std::string(when) + " is not a time of the calendar";
  if (yr < 1951 || yr > 2050)
    return std::string(when) + ": its year cannot be named (the data files' names give the year in two digits, " +
           "read as 1951 to 2050)";
  return "";
}

std::string kind_letter(int tpl) { return tpl == 0 ? "L" : tpl == 10 ? "M" : tpl == 20 ? "P" : "C"; }

// The most forecast hours one run's file holds: the program reads the
// inventory's first 2000 records, record 1 and a header record per hour.
constexpr int MAX_HOURS = 1999;

// What the processed data folder already holds of a run on a grid: the
// fields its inventory lists, each with its grid-record file and record,
// and the conversion number.
struct Existing {
  bool found = false;    // an inventory is there
  std::string damaged;   // why it cannot be read ("" when it can)
  int generation = 0;
  std::vector<Listed> fields;  // grid_file and record set
  // what each grid-record file was when the inventory was written (the
  // file's name: its identity, when the inventory keeps one)
  std::map<std::string, qdx::FileId> ids;
  // when the inventory was last changed (put in place): a grid-record file
  // changed at or after it was written or renamed since the inventory
  // named its records (a writer killed between its renames, a file put
  // there by hand)
  struct timespec changed {};
};

// A file of the run's folder opened for reading: only a regular file, never
// through a link, and never waiting (a FIFO planted at the name would hold
// the converter for ever); null with why set when not, in the words of the
// log ("it is a link, not a file", "it is not a regular file", the
// system's).
FilePtr open_regular(const std::string& path, std::string& why) {
  zv::Refused refused{};
  const int fd = zv::open_regular(path, O_RDONLY | O_NOFOLLOW, 0, why, refused);
  if (fd < 0) {
    if (refused == zv::Refused::Link) why = "it is a link, not a file";
    else if (refused == zv::Refused::NotRegular) why = "it is not a regular file";
    else if (refused == zv::Refused::Missing) why = std::strerror(ENOENT);
    return nullptr;
  }
  std::FILE* f = ::fdopen(fd, "rb");
  if (!f) {
    why = std::strerror(errno);
    ::close(fd);
  }
  return FilePtr(f);
}

// Reads the inventory at path, every count checked against the file.
Existing read_existing(const std::string& path) {
  Existing ex;
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(path, ec))) return ex;
  ex.found = true;
  FilePtr in = open_regular(path, ex.damaged);
  if (!in) return ex;
  if (struct stat st {}; ::fstat(::fileno(in.get()), &st) == 0) ex.changed = st.st_ctim;
  std::vector<unsigned char> b;
  unsigned char chunk[65536];
  for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, in.get())) > 0;) b.insert(b.end(), chunk, chunk + got);
  const std::size_t R = qdx::INV_RECLEN;
  const long long nrec = static_cast<long long>(b.size() / R);
  if (std::ferror(in.get())) {
    ex.damaged = "it cannot be read";
    return ex;
  }
  if (nrec < 1) {
    ex.damaged = "it is empty";
    return ex;
  }
  const int n = qdx::decode_inv_first(b.data()).last_header;
  if (n < 1 || n > nrec) {
    ex.damaged = "its record 1 gives " + std::to_string(n) + " header records, the file holds " + std::to_string(nrec);
    return ex;
  }
  ex.generation = qdx::decode_inv_first(b.data()).generation;
  for (int r = 2; r <= n; ++r) {
    const qdx::InvHour h = qdx::decode_inv_hour(b.data() + static_cast<std::size_t>(r - 1) * R);
    std::string gname = h.grid_file;
    while (!gname.empty() && (gname.back() == ' ' || gname.back() == '\0')) gname.pop_back();
    const int hour = h.hour, first = h.first, last = h.last;
    if (!qdx::plain_grid_name(gname) || first <= n || last < first || last > nrec) {
      ex.damaged = "its header record " + std::to_string(r) + " (hour " + std::to_string(hour) + ") is out of range";
      ex.fields.clear();
      return ex;
    }
    ex.ids.emplace(gname, h.id);
    for (int k = first; k <= last; ++k) {
      const qdx::InvField f = qdx::decode_inv_field(b.data() + static_cast<std::size_t>(k - 1) * R);
      Listed e;
      e.f.hour = f.hour;
      e.f.level = f.level;
      e.f.name = f.name;
      while (!e.f.name.empty() && e.f.name.back() == ' ') e.f.name.pop_back();
      e.r.record = f.record;
      e.r.checked = f.checked;
      e.r.check = f.check;
      e.r.grid_file = gname;
      if (e.f.hour != hour || e.r.record < 1 || e.f.name.empty()) continue;  // not a field of the hour
      ex.fields.push_back(std::move(e));
    }
  }
  return ex;
}

// A field's key across conversions: name, level code as the inventory
// writes it, hour.
std::tuple<std::string, std::string, int> field_key(const qdxw::Field& f) {
  std::string name = f.name;
  while (!name.empty() && name.back() == ' ') name.pop_back();
  return {name, qdxw::level_code(f.level, true), f.hour};
}

// Hours as a forecaster reads them: "27, 30, 33" or "27 to 384 (60 hours)".
std::string hour_list(const std::vector<int>& hours) {
  if (hours.size() > 6)
    return std::to_string(hours.front()) + " to " + std::to_string(hours.back()) + " (" +
           std::to_string(hours.size()) + " hours)";
  std::string s;
  for (int h : hours) s += (s.empty() ? "" : ", ") + std::to_string(h);
  return s;
}

class Converter {
 public:
  Converter(const Options& o, Log& log) : o_(o), log_(log) {}

  // Converts one field of a message: false only when an output could not
  // be written (a field skipped or damaged is named in the log).
  bool add_field(const std::string& where, int discipline, const gemw::Grib2Field& f) {
    Taken t;
    if (!take(where, discipline, f, t)) return true;
    if (!decode(where, f, t)) return true;
    if (t.place.factor != 1.0)
      for (float& v : grid_)
        if (v != RMISSD) v = static_cast<float>(v * t.place.factor);
    const GridDef& og = o_.octants.empty() ? t.grid : t.area;
    if (!o_.octants.empty()) cut_window(t);
    // the data file, with its geometry grids, once a field of it decoded
    Output& out = output_for(og, t.yr, t.mo, t.da, t.hr);
    // A wind component whose messages give it relative to the grid's axes
    // where the file holds earth-relative winds (or the other way round):
    // turned into the file's sense once its other component is there.  On
    // latitude-longitude and Mercator grids the two senses are one.
    if ((t.place.name == "UGRD" || t.place.name == "VGRD") && (og.tpl == 20 || og.tpl == 30) &&
        (og.res & 0x08) != (out.grid.res & 0x08))
      return turn_wind(where, out, t);
    ++out.taken;
    if (!put(out, t.place, o_.octants.empty() ? grid_ : cut_, where)) return false;
    out.seen.insert(std::make_tuple(t.place.name, t.place.level, t.place.hour));
    if (!out.failed) out.taken_lines.emplace_back(t.place.hour, where + ": " + t.label + " written to ");
    return true;
  }

  // Writes every output whole and puts them in place while holding the
  // lock of the processed data folder, so that another writer's files never
  // mix with them; false when one failed.
  bool finish(DataFolderLock& lock) {
    for (const auto& [k, w] : unpaired_) {
      log_.skipped(w.where + ": SKIPPED, " + w.label + " relative to the " + (w.grid_relative ? "grid" : "earth") +
                   " in a file of " + (w.grid_relative ? "earth" : "grid") +
                   "-relative winds, without its other component to turn it with");
      ++skipped_;
    }
    unpaired_.clear();
    if (!outputs_.empty() && !lock.lock(DATA_LOCK_WAIT_MS)) {
      log_.error("THE PROCESSED DATA FOLDER " + o_.out_dir + " IS IN USE BY ANOTHER PROGRAM (ITS LOCK " +
                 DATA_FOLDER_LOCK + " STAYED TAKEN FOR " + std::to_string(DATA_LOCK_WAIT_MS / 1000) +
                 " S): NOTHING PUT IN PLACE - CONVERT AGAIN ONCE IT HAS ENDED");
      for (auto& [k, out] : outputs_) fail(*out, "the processed data folder is in use by another program", false);
    }
    bool ok = true;
    for (auto& [k, out] : outputs_) ok = close(*out) && ok;
    lock.unlock();
    // a file not in place: its fields were not written
    for (const auto& [k, out] : outputs_)
      if (out->failed)
        log_.error(file_name(*out) + ": NOT WRITTEN, " + std::to_string(out->taken) +
                   (out->taken == 1 ? " field" : " fields") + " of the GRIB files lost: " + out->fault);
    return ok && !fields_lost_;
  }

  int skipped() const { return skipped_; }
  int damaged() const { return damaged_; }
  // fields taken for files that then failed
  int written_before_failure() const {
    int n = 0;
    for (const auto& [k, out] : outputs_) n += out->failed ? out->written : 0;
    return n;
  }
  int written() const {
    int n = 0;
    for (const auto& [k, out] : outputs_) n += out->failed ? 0 : out->written;
    return n;
  }
  std::vector<std::string> files() const {
    std::vector<std::string> v;
    for (const auto& [k, out] : outputs_)
      if (!out->failed) v.push_back(file_name(*out));
    return v;
  }

 private:
  // What a field is and where it goes, once it is known to be converted.
  struct Taken {
    GridDef grid;       // the message's grid
    GridDef area;       // a WAFS area's grid (WAFS runs)
    int i0 = 0, j0 = 0;  // the area's first column and row in the grid
    Place place;
    int yr = 0, mo = 0, da = 0, hr = 0;  // the run
    std::string label;  // name, level and hour for the log
  };

  // A wind component waiting for its other one (see turn_wind).
  struct Component {
    std::string where, label;
    Place place;
    bool grid_relative = false;
    std::vector<float> values;
  };
  std::map<std::tuple<const Output*, std::string, int>, Component> unpaired_;

  // Turns a wind given in the other sense than its file's (relative to the
  // grid's axes, or to east and north) into the file's, both components
  // together: grid north lies r = the projection's north offset east of
  // true north, so east = u cos r + v sin r, north = -u sin r + v cos r,
  // and back.  False only when the file could not be written.
  bool turn_wind(const std::string& where, Output& out, const Taken& t) {
    const auto key = std::make_tuple(static_cast<const Output*>(&out), t.place.level, t.place.hour);
    const bool grid_relative = (t.grid.res & 0x08) != 0;
    auto it = unpaired_.find(key);
    if (it == unpaired_.end() || it->second.place.name == t.place.name || it->second.grid_relative != grid_relative) {
      unpaired_[key] = Component{where, t.label, t.place, grid_relative, grid_};
      return true;
    }
    Component other = std::move(it->second);
    unpaired_.erase(it);
    const bool u_first = other.place.name == "UGRD";
    std::vector<float> u = u_first ? std::move(other.values) : grid_, v = u_first ? grid_ : std::move(other.values);
    std::vector<double> lat, lon;
    grid_points(out.grid, lat, lon);
    const Projection proj = projection_of(out.grid);
    const double sense = grid_relative ? 1.0 : -1.0;  // grid to earth, or earth to grid
    for (std::size_t k = 0; k < u.size() && k < lon.size(); ++k) {
      if (u[k] == RMISSD || v[k] == RMISSD) continue;
      const double r = sense * proj.north_offset(lon[k]) * RAD;
      const double a = u[k], b = v[k];
      u[k] = static_cast<float>(a * std::cos(r) + b * std::sin(r));
      v[k] = static_cast<float>(-a * std::sin(r) + b * std::cos(r));
    }
    const Place& pu = u_first ? other.place : t.place;
    const Place& pv = u_first ? t.place : other.place;
    for (const auto& [p, vals, label, at] :
         {std::tuple{pu, &u, u_first ? other.label : t.label, u_first ? other.where : where},
          std::tuple{pv, &v, u_first ? t.label : other.label, u_first ? where : other.where}}) {
      ++out.taken;
      if (!put(out, p, *vals, at)) return false;
      out.seen.insert(std::make_tuple(p.name, p.level, p.hour));
      if (!out.failed)
        out.taken_lines.emplace_back(p.hour, at + ": " + label + " turned " +
                                                 (grid_relative ? "from the grid's axes to east and north"
                                                                : "from east and north to the grid's axes") +
                                                 ", written to ");
    }
    return true;
  }

  void skip(const std::string& where, const std::string& why) {
    log_.skipped(where + ": SKIPPED, " + why);
    ++skipped_;
  }

  // A message that gives what no forecast can hold: skipped like one
  // the converter does not place, and said on standard error too.
  void refuse(const std::string& where, const std::string& why) {
    log_.error(where + ": SKIPPED, " + why);
    ++skipped_;
  }

  // The checks before a field is decoded: its sections, grid, product,
  // run time, WAFS window, packing and counts of points, and that it is not
  // written already.  false when the field is skipped or damaged.
  bool take(const std::string& where, int discipline, const gemw::Grib2Field& f, Taken& t) {
    // every section a field needs, the data section last
    for (int k : {1, 3, 4, 5, 6})
      if (f.sec[static_cast<std::size_t>(k)].empty()) {
        log_.error(where + ": DAMAGED, no section " + std::to_string(k) + " before the data section; skipped");
        ++damaged_;
        return false;
      }
    GridDef& g = t.grid;
    if (const std::string why = read_grid(f.sec[3], g); !why.empty()) {
      if (g.damaged) {
        log_.error(where + ": DAMAGED, " + why + "; skipped");
        ++damaged_;
      } else if (g.impossible)
        refuse(where, why);
      else
        skip(where, why);
      return false;
    }
    Place& p = t.place;
    const unsigned centre = f.sec[1].size() >= 7 ? Octets{f.sec[1]}.u16(6) : 0;
    if (const std::string why = place_field(discipline, f.sec[4], o_.mos, p, centre); !why.empty()) {
      skip(where, why);
      return false;
    }
    const Octets s1{f.sec[1]};
    if (f.sec[1].size() < 19) {
      skip(where, "identification section too short");
      return false;
    }
    t.yr = static_cast<int>(s1.u16(13));
    t.mo = static_cast<int>(s1.u8(15));
    t.da = static_cast<int>(s1.u8(16));
    t.hr = static_cast<int>(s1.u8(17));
    if (const std::string why = reference_time_problem(t.yr, t.mo, t.da, t.hr);
        !why.empty()) {
      refuse(where, why);
      return false;
    }
    // the grid-record files and the hour words name hours of four digits
    if (p.hour > MAX_HOUR) {
      refuse(where, p.name + " " + p.level + ": forecast hour " + std::to_string(p.hour) +
                        " cannot be named (the data files hold hours 0 to " + std::to_string(MAX_HOUR) + ")");
      return false;
    }
    // a WAFS area: the window of the global grid its octants cover
    if (!o_.octants.empty()) {
      if (const std::string why = wafs_window(g, o_.octants, o_.area_code, t.area, t.i0, t.j0); !why.empty()) {
        skip(where, why);
        return false;
      }
    }
    if (const std::string why = packing_refused(f.sec[5]); !why.empty()) {
      skip(where, why);
      return false;
    }
    const GridDef& og = o_.octants.empty() ? g : t.area;
    t.label = p.name + " " + p.level + " hour " + std::to_string(p.hour);
    // the counts of points the message gives agree before anything of the
    // grid's size is made
    if (const std::string why = point_counts(f, g); !why.empty()) {
      log_.error(where + ": DAMAGED, " + t.label + ": " + why + "; skipped");
      ++damaged_;
      return false;
    }
    // the grid as the program will read it: refused here when the program
    // would refuse it
    if (const std::string why = grid_refused(g, og); !why.empty()) {
      refuse(where, why);
      return false;
    }
    return true;
  }

  // What the program's reader would refuse in the grid description the data
  // file gets (the one check both make), "" when nothing; remembered per
  // grid (key: the message's grid definition).
  std::string grid_refused(const GridDef& message_grid, const GridDef& og) {
    const std::string key(message_grid.key.begin(), message_grid.key.end());
    if (auto it = grid_checked_.find(key); it != grid_checked_.end()) return it->second;
    double lat0 = 0, lon0 = 0, lat1 = 0, lon1 = 0;
    grid_corners(og, lat0, lon0, lat1, lon1);
    int words[100];
    grid_description(og, lat0, lon0, lat1, lon1, words);
    Gds gds{};
    std::copy(std::begin(words), std::end(words), gds.begin());
    std::string why = gds_navigation_problem(gds);
    if (!why.empty())
      why = "grid of " + std::to_string(og.nx) + " x " + std::to_string(og.ny) +
            " points the program would refuse: " + why;
    return grid_checked_[key] = why;
  }

  // Decodes the field's values into grid_.  false (named in the log, and on
  // standard error) when it does not decode or is refused.
  bool decode(const std::string& where, const gemw::Grib2Field& f, const Taken& t) {
    const GridDef& g = t.grid;
    bool refused = false;
    const std::string why = decoder_.decode(f.sec, g.nx, g.ny, g.scan, RMISSD, grid_, refused);
    if (why.empty()) return true;
    const std::string line = where + (refused ? ": DAMAGED, " + why + " (" + t.label + "); skipped"
                                              : ": DAMAGED, " + t.label + " does not decode (" + why + "); skipped");
    log_.error(line);
    ++damaged_;
    return false;
  }

  // The area's rows and columns of the decoded global grid into cut_, the
  // columns across the 0/360 seam.
  void cut_window(const Taken& t) {
    const GridDef& g = t.grid;
    const GridDef& area = t.area;
    cut_.resize(static_cast<std::size_t>(area.nx) * static_cast<std::size_t>(area.ny));
    for (int j = 0; j < area.ny; ++j)
      for (int i = 0; i < area.nx; ++i)
        cut_[static_cast<std::size_t>(j) * area.nx + i] =
            grid_[static_cast<std::size_t>(t.j0 + j) * g.nx + static_cast<std::size_t>((t.i0 + i) % g.nx)];
  }

  static std::string file_name(const Output& o) { return two(o.yr) + two(o.mo) + two(o.da) + two(o.hr) + "." + o.ext; }

  // the grid's section 3 and the run time
  // (without the resolution and component flags: fields of one run and
  // grid go into one file whether or not their winds are relative to the
  // grid, which is kept per field)
  static std::string output_key(const GridDef& g, int yr, int mo, int da, int hr) {
    std::string key(g.key.begin(), g.key.end());
    const std::size_t flags = g.tpl == 0 ? 55 : 47;  // octet of the resolution and component flags
    if (key.size() >= flags) key[flags - 1] = 0;
    for (int v : {yr, mo, da, hr}) key.push_back(static_cast<char>(v & 0xff));
    key.push_back(static_cast<char>((yr >> 8) & 0xff));
    return key;
  }

  // The output of the run on the grid: one whose grid has the same
  // points, in whatever order the messages scan them.
  Output* find_output(const GridDef& g, int yr, int mo, int da, int hr) const {
    if (auto it = outputs_.find(output_key(g, yr, mo, da, hr)); it != outputs_.end()) return it->second.get();
    for (const auto& [k, o] : outputs_)
      if (o->yr == yr && o->mo == mo && o->da == da && o->hr == hr && same_points(o->grid, g)) return o.get();
    return nullptr;
  }

  Output& output_for(const GridDef& g, int yr, int mo, int da, int hr) {
    if (Output* had = find_output(g, yr, mo, da, hr)) return *had;
    const std::string key = output_key(g, yr, mo, da, hr);
    auto out = std::make_unique<Output>();
    out->grid = g;
    out->yr = yr;
    out->mo = mo;
    out->da = da;
    out->hr = hr;
    // the name part: the grid kind and its columns; a letter more when
    // another grid of the run already has that name
    std::string ext = o_.octants.empty() ? kind_letter(g.tpl) + std::to_string(g.nx) : o_.area_code;
    std::string base = ext;
    for (char c = 'A'; taken(yr, mo, da, hr, ext) && c <= 'Z'; ++c) ext = base + c;
    out->ext = ext;
    out->model = o_.octants.empty() ? (g.tpl == 0 ? "GLL" : g.tpl == 10 ? "GME" : g.tpl == 20 ? "GPS" : "GLC") + std::string("Z")
                                    : std::string("WAFZ");
    qdxw::FileLayout& l = out->layout;
    l.model = out->model;
    l.version = 3;
    l.ixs = 1;
    l.ixe = g.nx;
    l.jys = 1;
    l.jye = g.ny;
    l.yr = yr;
    l.mo = mo;
    l.da = da;
    l.hr = hr;
    const std::string date = std::to_string(yr) + "-" + two(mo) + "-" + two(da) + "-" + two(hr);
    l.data_path = o_.out_dir + "/" + file_name(*out);
    l.inv_dir = o_.out_dir + "/MODEL/" + date;
    l.inv_name = ext + ".INV";
    l.grid_prefix = ext;
    Output& ref = *out;
    outputs_.emplace(key, std::move(out));
    write_geometry(ref);
    return ref;
  }

  bool taken(int yr, int mo, int da, int hr, const std::string& ext) const {
    for (const auto& [k, o] : outputs_)
      if (o->yr == yr && o->mo == mo && o->da == da && o->hr == hr && o->ext == ext) return true;
    return false;
  }

  // The geometry grids at the surface, hour 0: latitude, longitude, the
  // distance in metres between neighbouring points and the Coriolis
  // parameter, as the derivative words need them.
  void write_geometry(Output& out) {
    const GridDef& g = out.grid;
    double lat0 = 0, lon0 = 0, lat1 = 0, lon1 = 0;
    grid_corners(g, lat0, lon0, lat1, lon1);
    int gds[100];
    grid_description(g, lat0, lon0, lat1, lon1, gds);
    std::copy(std::begin(gds), std::end(gds), out.layout.gds.begin());
    // a run converted in batches: the file of its first batch has them (and
    // keeps them unless this conversion brings hour 0)
    if (geometry_on_disk(out)) {
      out.geometry_kept = true;
      return;
    }
    put_geometry(out);
  }

  static constexpr const char* GEOMETRY[] = {"ALAT", "ALON", "DMAP", "FFFF", "EDIR"};

  // Computes and writes the geometry grids.
  void put_geometry(Output& out) {
    // EDIR: the turn from a direction along the grid's axes to one from
    // true north, which the direction words add; none when the file's
    // winds are already east and north components.
    GridGeometry geo;
    grid_geometry(out.grid, geo);
    const std::span<float> grids[] = {geo.lat, geo.lon, geo.dmap, geo.coriolis, geo.turn};
    for (std::size_t q = 0; q < 5; ++q) {
      Place p{GEOMETRY[q], " SFC", 0};
      if (!put(out, p, grids[q])) return;
      out.seen.insert(std::make_tuple(p.name, p.level, p.hour));
    }
  }

  // Whether fields (an inventory's) include the five geometry grids.
  static bool lists_geometry(const std::vector<Listed>& fields) {
    std::set<std::tuple<std::string, std::string, int>> keys;
    for (const Listed& e : fields) keys.insert(field_key(e.f));
    for (const char* name : GEOMETRY) {
      qdxw::Field f;
      f.name = name;
      f.level = " SFC";
      f.hour = 0;
      if (!keys.count(field_key(f))) return false;
    }
    return true;
  }

  // Whether the processed data folder holds the run's file on the output's
  // grid (the name close() will settle on) with the geometry grids listed.
  bool geometry_on_disk(const Output& out) const {
    const std::string base = o_.octants.empty() ? kind_letter(out.grid.tpl) + std::to_string(out.grid.nx) : o_.area_code;
    for (int k = 0; k <= 26; ++k) {
      const std::string ext = k == 0 ? base : base + static_cast<char>('A' + k - 1);
      if (other_output_named(out, ext)) continue;
      const std::string path = o_.out_dir + "/" + name_with(out, ext);
      std::error_code ec;
      if (!fs::exists(fs::symlink_status(path, ec))) return false;  // a new file
      if (same_grid_on_disk(out, path, ext)) {
        const Existing ex = read_existing(out.layout.inv_dir + "/" + ext + ".INV");
        return ex.damaged.empty() && lists_geometry(ex.fields);
      }
    }
    return false;
  }

  bool put(Output& out, const Place& p, std::span<const float> values, const std::string& where = "") {
    if (out.failed) return true;
    const auto key = std::make_tuple(p.name, p.level, p.hour);
    if (auto had = out.placed.find(key); had != out.placed.end()) return put_again(out, p, values, where, had->second);
    // a conversion that brings hour 0 writes the hour's file whole, the
    // geometry grids first, as a conversion of the whole run does
    if (p.hour == 0 && out.geometry_kept && !out.hour_files.count(0)) {
      out.geometry_kept = false;
      put_geometry(out);
      if (out.failed) return false;
    }
    auto it = out.hour_files.find(p.hour);
    if (it == out.hour_files.end()) {
      // the run's folder and the one above it are folders of the processed
      // data folder, never links that would take the files elsewhere
      std::error_code ec;
      const fs::path run_dir(out.layout.inv_dir);
      for (const fs::path& d : {run_dir.parent_path(), run_dir})
        if (fs::is_symlink(d, ec)) {
          fail(out, "CANNOT WRITE " + d.string() +
                        ": A LINK, NOT A FOLDER (the run's files are kept in folders of the processed data folder: "
                        "remove the link and convert again)");
          return false;
        }
      fs::create_directories(out.layout.inv_dir, ec);
      const std::string final_name = out.layout.inv_dir + "/" + qdxw::grid_file_name(out.layout, p.hour);
      std::string temp;
      const int fd = create_temporary(final_name, ".part", temp);
      if (fd < 0) {
        fail(out, "CANNOT WRITE " + final_name + " (its temporary file): " + write_error(errno));
        return false;
      }
      out.hour_temp[p.hour] = temp;
      it = out.hour_files.emplace(p.hour, std::make_unique<RecordFile>(fd)).first;
    }
    // The record's little-endian floats: the values as they are on a
    // little-endian host, else converted into the output's row.
    const unsigned char* bytes = nullptr;
    const std::size_t nbytes = values.size() * 4;
    if constexpr (std::endian::native == std::endian::little) {
      bytes = reinterpret_cast<const unsigned char*>(values.data());
    } else {
      out.row.resize(nbytes);
      le::put_f32s(out.row.data(), values.data(), values.size());
      bytes = out.row.data();
    }
    const long long offset = it->second->size();
    if (!it->second->write(bytes, nbytes)) {
      fail(out, "CANNOT WRITE " + out.hour_temp[p.hour] + ": " + write_error(errno));
      return false;
    }
    out.placed[key] = Output::Placed{out.entries.size(), offset, where};
    Listed e;
    e.f.name = p.name;
    e.f.level = p.level;
    e.f.hour = p.hour;
    e.r.check = qdxw::field_check(e.f, bytes, nbytes);
    e.r.checked = true;
    out.entries.push_back(std::move(e));
    ++out.written;
    return true;
  }

  // A field this conversion has written already, given again (by a later
  // message, or by a file whose name sorts later): the one read last is
  // kept, as a later conversion's fields replace an earlier one's.  Values
  // that differ are written over the earlier record and the field left out
  // is named on standard error; the same values again are only logged.
  bool put_again(Output& out, const Place& p, std::span<const float> values, const std::string& where,
                 Output::Placed& had) {
    const std::size_t nbytes = values.size() * 4;
    out.row.resize(nbytes);
    le::put_f32s(out.row.data(), values.data(), values.size());
    Listed& e = out.entries[had.entry];
    const std::uint32_t check = qdxw::field_check(e.f, out.row.data(), nbytes);
    const std::string label = p.name + " " + p.level + " hour " + std::to_string(p.hour);
    const std::string first = had.where.empty() ? "the converter's own" : had.where;
    if (check == e.r.check) {
      log_.line(where + ": " + label + " given again with the same values as " + first + "; kept once");
      return true;
    }
    if (!out.hour_files.at(p.hour)->write_at(had.offset, out.row.data(), nbytes)) {
      fail(out, "CANNOT WRITE " + out.hour_temp[p.hour] + ": " + write_error(errno));
      return false;
    }
    e.r.check = check;
    log_.error(first + ": " + label + " LEFT OUT: " + where + " gives it again with other values and replaces it " +
               "(of one field given twice, the message read last is kept: files are read in the order of their " +
               "names)");
    had.where = where;
    return true;
  }

  // The file cannot be written: why is said (unless said already) and kept
  // for the line that names the file's fields lost.
  void fail(Output& out, const std::string& why, bool say = true) {
    if (say) log_.error(why);
    if (out.fault.empty()) out.fault = why;
    out.failed = true;
    out.hour_files.clear();
    for (const auto& [h, t] : out.hour_temp) std::remove(t.c_str());
  }

  // The grid-record files, the inventory, then the data file, each written
  // under a temporary name and renamed when whole.
  bool close(Output& out) {
    if (out.failed) return false;
    // under the folder's lock: the run's file this conversion adds to
    if (!settle_name(out)) return false;
    const std::string inv_path = out.layout.inv_dir + "/" + out.layout.inv_name;
    Existing ex = read_existing(inv_path);
    // A link at the inventory's name is never followed and is replaced by
    // this conversion's file, as every link where the converter writes; it
    // hides fields only when the run's grid-record files are there.
    if (ex.damaged == "it is a link, not a file" && !has_grid_files(out)) {
      log_.line(inv_path + ": a link, not the run's inventory: replaced by this conversion's, not followed");
      ex.damaged.clear();
    }
    fields_lost_ = fields_lost_ || !ex.damaged.empty();
    if (!ex.damaged.empty())
      log_.error(inv_path + ": THE RUN'S INVENTORY IS DAMAGED (" + ex.damaged +
                 "): THE FIELDS IT LISTED ARE NOT KEPT, THIS CONVERSION'S REPLACE THEM - CONVERT THE RUN'S OTHER "
                 "HOURS AGAIN");
    // The geometry grids left to the file before, which does not hold
    // them (replaced or damaged since the conversion began): made now,
    // before the merge, so that hour 0's fields before are copied after
    // them into the new file of the hour.  (A conversion that brings hour 0
    // has written them already.)
    if (out.geometry_kept && !(ex.damaged.empty() && lists_geometry(ex.fields))) {
      out.geometry_kept = false;
      put_geometry(out);
      if (out.failed) return false;
    }
    const std::set<int> cut = limit_hours(out, ex);
    if (!merge(out, ex, cut)) return false;
    for (auto& [h, f] : out.hour_files) {
      errno = 0;
      if (!f->close()) {
        fail(out, "CANNOT WRITE " + out.hour_temp[h] + (errno != 0 ? ": " + write_error(errno) : std::string()));
        return false;
      }
    }
    out.hour_files.clear();
    // what each new grid-record file is, for the inventory (a later batch
    // keeps the hour without reading it while it stays that file)
    std::map<int, qdx::FileId> made;
    for (const auto& [h, t] : out.hour_temp)
      if (struct stat st {}; ::lstat(t.c_str(), &st) == 0) made[h] = file_id(st);
    for (Listed& e : out.entries)
      if (e.r.grid_file.empty())
        if (auto it = made.find(e.f.hour); it != made.end()) e.r.id = it->second;
    // the directory and the inventory in hour order, each hour's fields in
    // the order of its grid-record file
    std::stable_sort(out.entries.begin(), out.entries.end(),
                     [](const Listed& a, const Listed& b) { return a.f.hour < b.f.hour; });
    out.layout.generation = ex.generation > 0 ? ex.generation + 1 : 1;
    std::vector<qdxw::Field> fields;
    std::vector<qdxw::InvRecord> recs;
    for (const Listed& e : out.entries) {
      fields.push_back(e.f);
      recs.push_back(e.r);
    }
    std::vector<unsigned char> dir, inv;
    if (const std::string err = qdxw::directory_image(out.layout, fields, dir); !err.empty()) {
      fail(out, "CANNOT WRITE " + file_name(out) + ": " + err);
      return false;
    }
    qdxw::inventory_image(out.layout, fields, inv, &recs);
    std::string inv_temp, data_temp, fault;
    // block > 0: blocks of that many zero bytes (the room between the
    // directory records) are left as holes, not written
    auto write_whole = [&](const std::string& path, const std::vector<unsigned char>& b, std::string& temp,
                           std::size_t block) {
      FilePtr f = create_part(path, temp);
      bool ok = f != nullptr;
      const std::size_t step = block > 0 ? block : std::max<std::size_t>(b.size(), 1);
      for (std::size_t at = 0; ok && at < b.size(); at += step) {
        const std::size_t len = std::min(step, b.size() - at);
        const bool hole = block > 0 && at + len < b.size() &&
                          std::all_of(b.begin() + static_cast<std::ptrdiff_t>(at),
                                      b.begin() + static_cast<std::ptrdiff_t>(at + len), [](unsigned char c) { return c == 0; });
        ok = hole ? std::fseek(f.get(), static_cast<long>(len), SEEK_CUR) == 0
                  : std::fwrite(b.data() + at, 1, len, f.get()) == len;
      }
      if (f) ok = std::fclose(f.release()) == 0 && ok;
      if (!ok) fault = "CANNOT WRITE " + path + " (its temporary file): " + write_error(errno);
      return ok;
    };
    const auto drop_temps = [&] {
      fail(out, fault);
      for (const std::string* t : {&inv_temp, &data_temp})
        if (!t->empty()) std::remove(t->c_str());
    };
    const auto iflnth = static_cast<std::size_t>(
        qdx::record_length(qdxw::header_igdsiz(out.layout), out.layout.ixs, out.layout.ixe, out.layout.jys,
                           out.layout.jye, false)
            .iflnth);
    if (!write_whole(inv_path, inv, inv_temp, 0) || !write_whole(out.layout.data_path, dir, data_temp, iflnth)) {
      drop_temps();
      return false;
    }
    // a folder standing at the name of an hour's grid-record file cannot be
    // replaced by it: said before anything is put in place
    for (const auto& [h, t] : out.hour_temp) {
      const std::string target = out.layout.inv_dir + "/" + qdxw::grid_file_name(out.layout, h);
      struct stat st {};
      if (::lstat(target.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        fault = "CANNOT WRITE " + target + ": A FOLDER STANDS AT ITS NAME (NOT THE RUN'S) - REMOVE IT AND CONVERT AGAIN";
        drop_temps();
        return false;
      }
    }
    // rename() replaces a link at a file's name instead of writing through
    // it; the data file last, so that it names only files in place
    std::error_code ec;
    for (const auto& [h, t] : out.hour_temp)
      if (!ec) fs::rename(t, out.layout.inv_dir + "/" + qdxw::grid_file_name(out.layout, h), ec);
    if (!ec) fs::rename(inv_temp, inv_path, ec);
    if (!ec) fs::rename(data_temp, out.layout.data_path, ec);
    if (ec) {
      fault = "CANNOT RENAME INTO " + out.layout.inv_dir + ": " + write_error(ec.value());
      drop_temps();
      return false;
    }
    out.hour_temp.clear();
    remove_unlisted(out);
    for (const auto& [h, l] : out.taken_lines)
      if (!cut.count(h)) log_.line(l + file_name(out));
    log_.line(file_name(out) + ": " + std::to_string(out.written) + " fields written (" + out.model + " grid " +
              std::to_string(out.grid.nx) + " x " + std::to_string(out.grid.ny) + ")");
    if (ex.found) {
      std::set<int> hours;
      for (const Listed& e : out.entries) hours.insert(e.f.hour);
      log_.line(file_name(out) + ": ADDED TO THE RUN'S FILE (CONVERSION " + std::to_string(out.layout.generation) +
                "): " + std::to_string(replaced_) + " fields of before replaced, " + std::to_string(kept_) +
                " kept; it holds " + std::to_string(out.entries.size()) + " fields, hours " +
                hour_list(std::vector<int>(hours.begin(), hours.end())));
    }
    return true;
  }

  // The name of the run's file on the grid: the one the processed data
  // folder already has for the run and grid (this conversion adds to it),
  // else the first name no other grid's file of the run has.  Called under
  // the folder's lock.
  bool settle_name(Output& out) {
    const std::string base = o_.octants.empty() ? kind_letter(out.grid.tpl) + std::to_string(out.grid.nx) : o_.area_code;
    std::string ext = base;
    for (char c = 'A';; ++c) {
      if (!other_output_named(out, ext)) {
        const std::string path = o_.out_dir + "/" + name_with(out, ext);
        const Held held = held_at(out, path, ext);
        if (held == Held::Nothing || held == Held::Same) break;
        if (held == Held::Mendable) {
          log_.error(path + ": ITS HEADER IS DAMAGED (ITS CHECK WORD DIFFERS FROM THE ONE ITS INVENTORY " + ext +
                     ".INV KEEPS); ITS INVENTORY NAMES THIS RUN ON THIS CONVERSION'S GRID: THE HEADER IS WRITTEN "
                     "AGAIN FROM THE GRID AND THE RUN'S FIELDS ARE KEPT");
          break;
        }
        if (held == Held::Damaged) {
          fields_lost_ = true;
          log_.error(path + ": ITS HEADER IS DAMAGED (ITS CHECK WORD DIFFERS FROM THE ONE ITS INVENTORY " + ext +
                     ".INV KEEPS, WHICH IS NOT OF THIS CONVERSION'S GRID): THE FILE IS LEFT AS IT IS AND NOT ADDED "
                     "TO - DELETE IT AND CONVERT ITS RUN AGAIN");
        }
      }
      if (c > 'Z') {
        fail(out, "CANNOT WRITE " + file_name(out) + ": the processed data folder holds files of this run on 27 "
                  "other grids under its names - delete the run's old files and convert again");
        return false;
      }
      ext = base + c;
    }
    out.ext = ext;
    out.layout.data_path = o_.out_dir + "/" + file_name(out);
    out.layout.inv_name = ext + ".INV";
    out.layout.grid_prefix = ext;
    return true;
  }

  // Whether another output of this conversion, of the same run, has the
  // name part ext.
  bool other_output_named(const Output& out, const std::string& ext) const {
    for (const auto& [k, o] : outputs_)
      if (o.get() != &out && o->yr == out.yr && o->mo == out.mo && o->da == out.da && o->hr == out.hr && o->ext == ext)
        return true;
    return false;
  }

  static std::string name_with(const Output& o, const std::string& ext) {
    return two(o.yr) + two(o.mo) + two(o.da) + two(o.hr) + "." + ext;
  }

  // What the processed data folder holds at path (the run's file named
  // with ext) for the output: nothing (or a file too short for its header,
  // which is replaced), the run on the same grid (window, grid description,
  // run time), a file of another grid, or a file whose header is damaged
  // (it differs from the check word its inventory keeps): mendable when
  // that word is of this output's header (the run on this grid, its header
  // written again), else not.
  enum class Held { Nothing, Same, Other, Mendable, Damaged };
  static Held held_at(const Output& out, const std::string& path, const std::string& ext) {
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(path, ec))) return Held::Nothing;
    std::string why;
    FilePtr in = open_regular(path, why);
    unsigned char b[qdx::HDR_BYTES];
    if (!in || std::fread(b, 1, sizeof b, in.get()) != sizeof b) return Held::Nothing;
    const qdxw::FileLayout& l = out.layout;
    const dirshared::DirHeader h = dirshared::decode_header(b);
    bool same = !(h.ixs != l.ixs || h.ixe != l.ixe || h.jys != l.jys || h.jye != l.jye || h.date.yr != l.yr ||
                  h.date.mo != l.mo || h.date.da != l.da || h.date.hr != l.hr);
    for (int i = 0; same && i < 100; ++i) same = h.gds[static_cast<std::size_t>(i)] == l.gds[static_cast<std::size_t>(i)];
    // the inventory of that name in the run's folder, its record 1
    FilePtr inv = open_regular(l.inv_dir + "/" + ext + ".INV", why);
    unsigned char r1[qdx::INV_RECLEN];
    const bool have_inv = inv && std::fread(r1, 1, sizeof r1, inv.get()) == sizeof r1;
    const qdx::InvFirst first = have_inv ? qdx::decode_inv_first(r1) : qdx::InvFirst{};
    const bool damaged = have_inv && first.header_checked && first.header_check != qdx::header_check(b);
    if (same) {
      // the same window, run time and grid, but bytes the comparison does
      // not look at (the model's name, the grid-size word) differ from what
      // the inventory keeps: the header written again mends them, and that
      // is said
      return damaged && first.header_check == qdxw::layout_header_check(l) ? Held::Mendable : Held::Same;
    }
    if (!damaged) return Held::Other;
    return first.header_check == qdxw::layout_header_check(l) ? Held::Mendable : Held::Damaged;
  }
  static bool same_grid_on_disk(const Output& out, const std::string& path, const std::string& ext) {
    const Held held = held_at(out, path, ext);
    return held == Held::Nothing || held == Held::Same || held == Held::Mendable;
  }

  // The hours past the most a file holds (in hour order, of this
  // conversion's and the file's before), named on standard error; this
  // conversion's fields of them are taken out.
  std::set<int> limit_hours(Output& out, const Existing& ex) {
    std::set<int> hours;
    for (const Listed& e : out.entries) hours.insert(e.f.hour);
    for (const Listed& e : ex.fields) hours.insert(e.f.hour);
    std::set<int> cut;
    int k = 0;
    for (int h : hours)
      if (++k > MAX_HOURS) cut.insert(h);
    if (cut.empty()) return cut;
    fields_lost_ = true;
    const auto before = out.entries.size();
    std::erase_if(out.entries, [&](const Listed& e) { return cut.count(e.f.hour) != 0; });
    out.written -= static_cast<int>(before - out.entries.size());
    for (int h : cut)
      if (auto it = out.hour_files.find(h); it != out.hour_files.end()) {
        out.hour_files.erase(it);
        std::remove(out.hour_temp[h].c_str());
        out.hour_temp.erase(h);
      }
    log_.error(file_name(out) + ": HOURS " + hour_list(std::vector<int>(cut.begin(), cut.end())) +
               " NOT WRITTEN: the program reads at most " + std::to_string(MAX_HOURS) +
               " forecast hours of one run's file and this run has " + std::to_string(hours.size()) +
               " - convert fewer hours of it (for example every second hour)");
    return cut;
  }

  // The fields of the file before that this conversion does not bring
  // (name, level and hour) are kept: in the grid-record file of an hour the
  // conversion brings, copied after its fields; in an hour it does not
  // bring, left in the file they are in.  A record that is not what the
  // inventory says is named and not kept.  False when the new file could
  // not be written.
  bool merge(Output& out, const Existing& ex, const std::set<int>& cut) {
    replaced_ = kept_ = 0;
    std::set<std::tuple<std::string, std::string, int>> brought;
    for (const Listed& e : out.entries) brought.insert(field_key(e.f));
    const std::size_t n = static_cast<std::size_t>(qdxw::points(out.layout)) * 4;
    std::vector<unsigned char> rec(n);
    std::map<std::string, FilePtr> opened;
    std::vector<Listed> stay;
    std::map<int, std::vector<std::string>> mixed;  // hour: the fields kept in it
    // the hours of which this conversion brings fields of the GRIB files
    // (not only the geometry grids it computes)
    std::set<int> from_messages;
    for (const Listed& e : out.entries)
      if (e.f.hour != 0 || std::none_of(std::begin(GEOMETRY), std::end(GEOMETRY),
                                        [&](const char* g) { return e.f.name == g; }))
        from_messages.insert(e.f.hour);
    for (const Listed& e : ex.fields) {
      const qdxw::Field& f = e.f;
      const qdxw::InvRecord& r = e.r;
      if (cut.count(f.hour)) continue;
      if (brought.count(field_key(f))) {
        ++replaced_;
        continue;
      }
      ++kept_;
      auto hf = out.hour_files.find(f.hour);
      if (hf == out.hour_files.end()) {
        stay.push_back(e);
        continue;
      }
      const std::string from = out.layout.inv_dir + "/" + r.grid_file;
      auto& src = opened[r.grid_file];
      std::string why;
      if (!src) src = open_regular(from, why);
      if (!src)
        why = "cannot be read: " + why;
      else if (std::fseek(src.get(), static_cast<long>(static_cast<std::size_t>(r.record - 1) * n), SEEK_SET) != 0 ||
               std::fread(rec.data(), 1, n, src.get()) != n)
        why = "is past the file's end";
      else if (r.checked && qdxw::field_check(f, rec.data(), n) != r.check)
        why = "is not the field its inventory names (its check word differs)";
      if (!why.empty()) {
        --kept_;
        fields_lost_ = true;
        log_.error(file_name(out) + ": " + f.name + " " + f.level + " hour " + std::to_string(f.hour) +
                   " of the conversion before NOT KEPT: its record " + std::to_string(r.record) + " in " + from + " " +
                   why);
        continue;
      }
      if (!hf->second->write(rec.data(), n)) {
        fail(out, "CANNOT WRITE " + out.hour_temp[f.hour] + ": " + write_error(errno));
        return false;
      }
      Listed c = e;
      c.r.record = 0;
      c.r.grid_file.clear();
      out.entries.push_back(std::move(c));
      if (from_messages.count(f.hour)) mixed[f.hour].push_back(f.name + " " + f.level);
    }
    // an hour this conversion brings that keeps fields of the one before (a
    // message of it damaged or left out this time): its fields come from two
    // conversions, which is said with every field kept
    for (const auto& [hour, names] : mixed) {
      std::string list;
      for (const std::string& nm : names) list += (list.empty() ? "" : ", ") + nm;
      log_.error(file_name(out) + ": HOUR " + std::to_string(hour) + " HOLDS FIELDS OF TWO CONVERSIONS: " +
                 std::to_string(names.size()) + (names.size() == 1 ? " FIELD" : " FIELDS") +
                 " KEPT FROM " +
                 (ex.generation > 0 ? "CONVERSION " + std::to_string(ex.generation) : std::string("THE CONVERSION BEFORE")) +
                 " (THIS CONVERSION DOES NOT BRING " +
                 (names.size() == 1 ? "IT" : "THEM") + "): " + list + "; ITS OTHER FIELDS ARE THIS CONVERSION'S");
    }
    keep_checked(out, ex, stay);
    return true;
  }

  // What a file is (its identity as an inventory keeps it).
  static qdx::FileId file_id(const struct stat& st) {
    qdx::FileId id;
    id.known = true;
    id.size = static_cast<std::int64_t>(st.st_size);
    id.mtime_ns = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    id.inode = static_cast<std::int64_t>(st.st_ino);
    return id;
  }

  // Whether a kept grid-record file (st, named grid_file) may have changed
  // since the inventory before was written: changed after the inventory
  // was put in place, or of another size, modification time or serial
  // number than the inventory keeps.  An inventory that keeps no identity
  // (of an older converter) vouches for no file changed at or after it was
  // put in place: the writers put the grid-record files in place just
  // before their inventory, within the same tick of the file times.
  static bool changed_since(const struct stat& st, const Existing& ex, const std::string& grid_file) {
    const auto& c = st.st_ctim;
    const bool after = c.tv_sec > ex.changed.tv_sec || (c.tv_sec == ex.changed.tv_sec && c.tv_nsec > ex.changed.tv_nsec);
    if (after) return true;
    const auto it = ex.ids.find(grid_file);
    if (it == ex.ids.end() || !it->second.known)
      return c.tv_sec == ex.changed.tv_sec && c.tv_nsec == ex.changed.tv_nsec;
    return !(it->second == file_id(st));
  }

  // The fields of the file before left in the grid-record files of hours
  // this conversion does not bring: kept when their file is a regular file
  // of the run's folder holding their records and, where it may have
  // changed since the inventory was written (changed_since), each record
  // is the field its check word names.  A file that has not is not read:
  // a batch reads what it adds, whatever the hours the run keeps.  A field that is not is named on standard error and left
  // out of the new inventory (the rest of its hour stays readable), and the
  // hours that lost fields are named with how to mend them.
  void keep_checked(Output& out, const Existing& ex, const std::vector<Listed>& stay) {
    const std::size_t n = static_cast<std::size_t>(qdxw::points(out.layout)) * 4;
    std::vector<unsigned char> rec(n);
    struct Source {
      std::string why;  // why none of its records is kept ("" when read)
      bool changed = false;
      qdx::FileId id;  // what the file is now
      FilePtr f;
    };
    std::map<std::string, Source> sources;
    std::set<int> lost_hours;
    std::vector<std::string> folders;  // folders standing at a grid-record file's name
    for (const Listed& e : stay) {
      const std::string from = out.layout.inv_dir + "/" + e.r.grid_file;
      auto [it, fresh] = sources.try_emplace(e.r.grid_file);
      Source& src = it->second;
      if (fresh) {
        struct stat st {};
        if (::lstat(from.c_str(), &st) != 0)
          src.why = "is missing";
        else if (S_ISLNK(st.st_mode))
          src.why = "is a link, not a file";
        else if (S_ISDIR(st.st_mode)) {
          src.why = "is a folder, not a file";
          folders.push_back(from);
        } else if (!S_ISREG(st.st_mode))
          src.why = "is not a regular file (a FIFO or a device)";
        else {
          src.id = file_id(st);
          src.changed = changed_since(st, ex, e.r.grid_file);
          if (src.changed) {
            std::string why;
            src.f = open_regular(from, why);
            if (!src.f) src.why = "cannot be read: " + why;
          }
        }
      }
      std::string why;
      if (!src.why.empty())
        why = from + " " + src.why;
      else if (static_cast<std::int64_t>(static_cast<std::size_t>(e.r.record) * n) > src.id.size)
        why = "its record " + std::to_string(e.r.record) + " in " + from + " is past the file's end";
      else if (src.changed && e.r.checked &&
               (std::fseek(src.f.get(), static_cast<long>(static_cast<std::size_t>(e.r.record - 1) * n), SEEK_SET) != 0 ||
                std::fread(rec.data(), 1, n, src.f.get()) != n || qdxw::field_check(e.f, rec.data(), n) != e.r.check))
        why = "its record " + std::to_string(e.r.record) + " in " + from +
              " is not the field its inventory names (its check word differs: the file was written since its "
              "inventory)";
      if (why.empty()) {
        out.entries.push_back(e);
        out.entries.back().r.id = src.id;
        continue;
      }
      --kept_;
      fields_lost_ = true;
      lost_hours.insert(e.f.hour);
      log_.error(file_name(out) + ": " + e.f.name + " " + e.f.level + " hour " + std::to_string(e.f.hour) +
                 " of the conversion before NOT KEPT: " + why);
    }
    if (lost_hours.empty()) return;
    const std::vector<int> hours(lost_hours.begin(), lost_hours.end());
    std::string mend = "CONVERT THE GRIB FILES OF " + std::string(hours.size() == 1 ? "THAT HOUR" : "THOSE HOURS") + " AGAIN";
    if (!folders.empty()) {
      std::string named;
      for (const std::string& f : folders) named += (named.empty() ? "" : ", ") + f;
      mend = "REMOVE THE FOLDER" + std::string(folders.size() == 1 ? " " : "S ") + named + ", THEN " + mend;
    }
    log_.error(file_name(out) + (hours.size() == 1 ? ": HOUR " : ": HOURS ") + hour_list(hours) +
               " LOST THE FIELDS NAMED ABOVE (THEIR GRID-RECORD FILES ARE DAMAGED OR NOT THE RUN'S), THEIR OTHER "
               "FIELDS READ AS BEFORE - " + mend + " TO MEND THEM");
  }

  // True when the run's folder holds grid-record files of its name
  // (<prefix>F<hour>.GRD).
  bool has_grid_files(const Output& out) const {
    const std::string head = out.layout.grid_prefix + "F";
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(out.layout.inv_dir, ec)) {
      const std::string nm = e.path().filename().string();
      if (nm.size() > head.size() + 4 && nm.starts_with(head) && nm.ends_with(".GRD")) return true;
    }
    return false;
  }

  // The run's grid-record files no inventory lists any more: the file's
  // names (<prefix>F<hour>.GRD) its inventory does not list, those the file
  // before named among them.  Nothing else of the folder is touched,
  // whatever a damaged inventory named.
  void remove_unlisted(const Output& out) {
    std::set<std::string> listed;
    for (const Listed& e : out.entries)
      listed.insert(e.r.grid_file.empty() ? qdxw::grid_file_name(out.layout, e.f.hour) : e.r.grid_file);
    std::set<std::string> gone;
    const std::string head = out.layout.grid_prefix + "F";
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(out.layout.inv_dir, ec)) {
      const std::string nm = e.path().filename().string();
      if (nm.size() <= head.size() + 4 || !nm.starts_with(head) || !nm.ends_with(".GRD")) continue;
      const std::string digits = nm.substr(head.size(), nm.size() - head.size() - 4);
      if (std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }) && !listed.count(nm))
        gone.insert(nm);
    }
    for (const std::string& f : gone) {
      const std::string p = out.layout.inv_dir + "/" + f;
      if (fs::is_regular_file(fs::symlink_status(p, ec)) && std::remove(p.c_str()) == 0)
        log_.line("REMOVED " + p + ": A GRID-RECORD FILE NO INVENTORY LISTS");
    }
  }

  int replaced_ = 0, kept_ = 0;
  // fields lost on the way (hours past what a file holds, a damaged file
  // before): the conversion ends 1
  bool fields_lost_ = false;

  const Options& o_;
  Log& log_;
  std::map<std::string, std::unique_ptr<Output>> outputs_;
  FieldDecoder decoder_;
  std::vector<float> grid_, cut_;
  std::map<std::string, std::string> grid_checked_;
  int skipped_ = 0, damaged_ = 0;
};

// 1 when sections of a field follow the last data section of a whole
// message (its sections cut by gemw::cut_grib2), else 0.
int fields_without_data(const std::vector<unsigned char>& msg) {
  std::size_t p = 16;
  bool open = false;
  while (p + 5 <= msg.size() && std::memcmp(&msg[p], "7777", 4) != 0) {
    const std::uint32_t len = Octets{msg}.u32(p + 1);
    const int num = msg[p + 4];
    if (len < 5) break;
    open = num != 7 && (open || num >= 3);
    p += len;
  }
  return open ? 1 : 0;
}

// A file packed by a compressor (its first bytes are the compressor's
// mark) holds no message the converter can see: named, with the command
// that unpacks it in its place.  "" for any other file.
std::string packed_file_reason(const unsigned char (&magic)[6], const std::string& name) {
  struct Packer {
    const char* mark;
    std::size_t len;
    const char* kind;
    const char* tool;
    const char* ext;
  };
  static const Packer packers[] = {{"\x1f\x8b", 2, "gzip", "gunzip", ".gz"},
                                   {"BZh", 3, "bzip2", "bunzip2", ".bz2"},
                                   {"\xfd" "7zXZ", 5, "xz", "unxz", ".xz"},
                                   {"\x28\xb5\x2f\xfd", 4, "zstd", "unzstd", ".zst"}};
  for (const Packer& p : packers)
    if (std::memcmp(magic, p.mark, p.len) == 0) {
      // the tools unpack a file whose name ends in their extension only
      const std::string cmd = name.ends_with(p.ext) ? std::string(p.tool) + " '" + name + "'"
                                                    : "mv '" + name + "' '" + name + p.ext + "' && " + p.tool + " '" +
                                                          name + p.ext + "'";
      return std::string("a ") + p.kind + "-compressed file, no GRIB message: unpack it in its folder (" + cmd +
             ") and convert again";
    }
  return "";
}

// Reads the messages of one file one at a time: the memory held is one
// message, whatever the file's size.
bool read_file(const std::string& path, const std::string& shown, Converter& conv, const Log& log, int& damaged) {
  FilePtr f(std::fopen(path.c_str(), "rb"));
  if (!f) {
    log.error(shown + ": CANNOT OPEN: " + std::strerror(errno));
    return false;
  }
  std::error_code ec;
  const auto size = static_cast<std::uint64_t>(fs::file_size(path, ec));
  if (ec) {
    log.error(shown + ": CANNOT READ: " + ec.message());
    return false;
  }
  // a compressed file is named as one (its bytes could hold "GRIB" by chance)
  unsigned char magic[6] = {};
  if (std::fread(magic, 1, sizeof magic, f.get()) == sizeof magic) {
    if (const std::string packed = packed_file_reason(magic, shown); !packed.empty()) {
      log.error(shown + ": SKIPPED, " + packed);
      return false;
    }
  }
  std::uint64_t pos = 0;
  int count = 0;
  std::vector<unsigned char> msg, buf(65536);
  bool any = false, written_all = true;
  while (pos + 16 <= size) {
    // the next "GRIB"
    if (std::fseek(f.get(), static_cast<long>(pos), SEEK_SET) != 0) break;
    const std::size_t got = std::fread(buf.data(), 1, buf.size(), f.get());
    if (got < 4) break;
    std::size_t at = got;
    for (std::size_t k = 0; k + 4 <= got; ++k)
      if (buf[k] == 'G' && std::memcmp(&buf[k], "GRIB", 4) == 0) {
        at = k;
        break;
      }
    if (at == got) {
      pos += got - 3;
      continue;
    }
    pos += at;
    unsigned char head[16];
    if (std::fseek(f.get(), static_cast<long>(pos), SEEK_SET) != 0 || std::fread(head, 1, 16, f.get()) != 16) {
      log.error(shown + " at byte " + std::to_string(pos) + ": TRUNCATED message header; skipped");
      ++damaged;
      break;
    }
    ++count;
    const std::string where = shown + " message " + std::to_string(count);
    if (head[7] != 2) {
      const std::uint64_t len1 = Octets{head}.u24(5);
      log.skipped(where + ": SKIPPED, GRIB edition " + std::to_string(head[7]) + " (only edition 2 is converted)");
      pos += head[7] == 1 && len1 > 8 ? len1 : 4;
      continue;
    }
    const std::uint64_t total = Octets{head}.u64(9);
    if (total < 16 + 4 || total > size - pos) {
      log.error(where + ": TRUNCATED, the message claims " + std::to_string(total) + " bytes, the file holds " +
                std::to_string(size - pos) + " from it; skipped");
      ++damaged;
      pos += 4;
      continue;
    }
    msg.resize(static_cast<std::size_t>(total));
    if (std::fseek(f.get(), static_cast<long>(pos), SEEK_SET) != 0 ||
        std::fread(msg.data(), 1, msg.size(), f.get()) != msg.size()) {
      log.error(where + ": CANNOT READ: " + std::strerror(errno) + "; skipped");
      ++damaged;
      break;
    }
    if (std::memcmp(&msg[msg.size() - 4], "7777", 4) != 0) {
      log.error(where + ": DAMAGED, no end mark 7777 where its length says; skipped");
      ++damaged;
      pos += 4;
      continue;
    }
    std::vector<gemw::Grib2Field> fields;
    const bool whole = gemw::cut_grib2(msg, fields);
    if (!whole) {
      log.error(where + ": DAMAGED, a section runs past the message; skipped");
      ++damaged;
      pos += total;
      continue;
    }
    // a message whose last field has no data section (or that has none)
    if (const int lost = fields_without_data(msg); lost > 0 || fields.empty()) {
      log.error(where + (fields.empty() ? ": DAMAGED, no data section; skipped"
                                        : ": DAMAGED, field " + std::to_string(fields.size() + 1) +
                                              " has no data section; skipped"));
      ++damaged;
    }
    const int discipline = msg[6];
    for (std::size_t k = 0; k < fields.size(); ++k) {
      const std::string w = fields.size() > 1 ? where + " field " + std::to_string(k + 1) : where;
      // after a write failure the rest is still read, so that the fields
      // lost are counted whole (each file that failed takes none)
      if (!conv.add_field(w, discipline, fields[k])) written_all = false;
      any = true;
    }
    pos += total;
  }
  // (said on standard error: the run ends with errors for it)
  if (count == 0) log.error(shown + ": SKIPPED, no GRIB message in the file");
  return (any || count > 0) && written_all;
}

}  // namespace

int convert(const Options& o) {
  Log log;
  log.program = o.program;
  log.f = std::fopen(o.log_path.c_str(), "wb");
  std::time_t now = std::time(nullptr);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", std::gmtime(&now));
  log.line(o.program + " START " + stamp + " UTC, GRIB files in " + o.in_dir + ", processed data into " + o.out_dir);
  std::error_code ec;
  if (!fs::is_directory(o.in_dir, ec)) {
    log.error("GRIB FOLDER " + o.in_dir + " NOT FOUND (the folder of the settings' GRIB line: make it or name "
              "another in USER/ZORVCFG.DAT)");
    return 2;
  }
  fs::create_directories(o.out_dir, ec);
  if (!fs::is_directory(o.out_dir, ec)) {
    log.error("PROCESSED DATA FOLDER " + o.out_dir + " CANNOT BE MADE" + (ec ? ": " + write_error(ec.value()) : ""));
    return 2;
  }
  // the lock every writer of the processed data folder takes; a folder
  // that cannot be written ends the run before anything is read
  DataFolderLock data_lock;
  if (std::string why; !data_lock.open(o.out_dir, why) || ::access(o.out_dir.c_str(), W_OK) != 0) {
    if (why.empty()) why = std::strerror(errno);
    const std::string says = "PROCESSED DATA FOLDER " + o.out_dir + " CANNOT BE WRITTEN: " + why + " - NOTHING DONE";
    log.line(says);
    std::fprintf(stderr, "%s: %s\n", o.program.c_str(), says.c_str());
    return STATUS_FOLDER_NOT_WRITABLE;
  }
  // the temporary files of writers that ended without removing them
  // (killed, or the machine stopped) go, and the grid table is read and
  // written again by every converter: one at a time
  if (!data_lock.lock(DATA_LOCK_WAIT_MS)) {
    log.error("THE PROCESSED DATA FOLDER " + o.out_dir + " IS IN USE BY ANOTHER PROGRAM (ITS LOCK " +
              DATA_FOLDER_LOCK + " STAYED TAKEN FOR " + std::to_string(DATA_LOCK_WAIT_MS / 1000) +
              " S): NOTHING WRITTEN - CONVERT AGAIN ONCE IT HAS ENDED");
    return 1;
  }
  std::vector<std::string> removed;
  remove_temporaries_of_ended_writers(o.out_dir, 3, removed);
  remove_temporaries_of_ended_writers(fs::path(resolve("GRIB\\GRID.DAT")).parent_path().string(), 0, removed);
  for (const std::string& r : removed) log.line("REMOVED " + r + ": A TEMPORARY FILE OF A WRITER NO LONGER RUNNING");
  std::vector<std::string> finished, left_alone;
  finish_interrupted_deletes(o.out_dir, 3, finished, &left_alone);
  for (const std::string& f : finished)
    if (std::find(left_alone.begin(), left_alone.end(), f) == left_alone.end()) log.line(f);
  for (const std::string& f : left_alone) log.error(f);
  std::vector<std::string> names, not_files;
  for (const auto& e : fs::directory_iterator(o.in_dir, ec)) {
    if (!e.is_regular_file(ec)) {
      // a FIFO, a device, a folder or a link leading nowhere is not read
      // (it could hold the converter for ever), and named
      if (!e.is_directory(ec) || e.is_symlink(ec)) not_files.push_back(e.path().filename().string());
      continue;
    }
    const std::string n = e.path().filename().string();
    if (n == "GRID.DAT" || n == ".keep" || n.ends_with(".part")) continue;
    names.push_back(n);
  }
  std::sort(names.begin(), names.end());
  std::sort(not_files.begin(), not_files.end());
  for (const std::string& n : not_files) log.line(n + ": SKIPPED, not a regular file (a FIFO, a device or a link to nothing)");
  if (names.empty()) {
    data_lock.unlock();
    log.error("NO GRIB FILES IN " + o.in_dir + " - NOTHING WRITTEN");
    return 1;
  }
  data_lock.unlock();
  Converter conv(o, log);
  int damaged = 0;
  bool ok = true;
  // a line per file as it is read: the File menu and a batch job follow
  // the conversion by them
  for (std::size_t k = 0; k < names.size(); ++k) {
    log.line("(" + std::to_string(k + 1) + " of " + std::to_string(names.size()) + ") " + names[k]);
    ok = read_file(o.in_dir + "/" + names[k], names[k], conv, log, damaged) && ok;
  }
  ok = conv.finish(data_lock) && ok;
  damaged += conv.damaged();
  log.line(std::to_string(conv.written()) + " fields written, " + std::to_string(conv.skipped()) +
           " named and skipped, " + std::to_string(damaged) + " damaged");
  for (const std::string& f : conv.files()) log.line("WROTE " + f);
  if (conv.files().empty()) {
    if (!o.octants.empty())
      log.error("WAFS AREA " + o.area_code + " CANNOT BE SERVED: no global latitude-longitude field of " + o.in_dir +
                " covers its octants " + o.octants);
    // why, then the line the File menu shows
    if (conv.written_before_failure() == 0 && damaged > 0)
      log.error("no field of the GRIB files decoded (the damaged messages are named above)");
    if (conv.written_before_failure() == 0 && damaged == 0) {
      // the messages passed over, each with its reason, where the caller looks
      for (const std::string& s : log.skips) std::fprintf(stderr, "%s: %s\n", log.program.c_str(), s.c_str());
      if (log.skips_total > log.skips.size())
        std::fprintf(stderr, "%s: ... and %zu more, each named in the log %s\n", log.program.c_str(),
                     log.skips_total - log.skips.size(), o.log_path.c_str());
      log.error("no field of the GRIB files is one the converter places (each message is named above)");
    }
    log.error("NOTHING WRITTEN");
    return 1;
  }
  if (ok && damaged == 0)
    log.line(o.program + " END");
  else
    log.error(o.program + " END WITH ERRORS" +
              (damaged > 0 ? " (" + std::to_string(damaged) + " damaged message(s), each named in the log)" : ""));
  return ok && damaged == 0 ? 0 : 1;
}

}  // namespace zv::gribconv