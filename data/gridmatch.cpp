/*
 * Decides whether the map on display can stay when a forecast file is opened or switched to, by
 * comparing the file's projection and orientation longitude with those in GRIDNAV. On a switch
 * they come from the cached directory slot. On a new open the file head is read: a version 1 file
 * is looked up by model code in MAPTYPE.DAT and then GRID.DAT, while a newer file supplies its own
 * grid description. GRIDMATCH also sets WAFSFLG and FILINF.CURFIL, and keeps the last description
 * in one static state that gridmatch_held hands out.
 */
#include "data/gridmatch.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <vector>

#include "common/cstmap.h"
#include "common/datafile.h"
#include "common/endian.h"
#include "common/ffmt.h"
#include "common/filinf.h"
#include "common/gridnav.h"
#include "common/hooks_data.h"
#include "common/hooks_files.h"
#include "common/longitude.h"
#include "common/navflags.h"
#include "common/paths.h"
#include "common/recfile.h"
#include "common/runlog.h"
#include "common/sectdef.h"
#include "common/words.h"
#include "data/dircache.h"
#include "data/reader_state.h"
#include "data/w3fi71.h"

namespace zv {

namespace {

struct MatchState {
  // Replaced only when a new open goes through GRID.DAT or a newer file's own description; a
  // switch of file or a MAPTYPE.DAT match leaves the earlier one in place.
  Gds held{};
  Name4 proj;
};
MatchState& mstate() {
  static MatchState s;
  return s;
}

// F10.4: a number without a decimal point has four implied decimals.
float f10_4(std::string_view f) {
  const std::string_view t = trim(f);
  if (t.empty()) return 0.0f;
  double v = 0.0;
  // A decimal point or exponent means the number is taken as written, so "95.0" gives 95. Without
  // either, "950000" is read as an integer and scaled by 0.0001, which also gives 95. Blank or
  // unreadable fields give 0.
  if (t.find('.') != std::string_view::npos || t.find('E') != std::string_view::npos ||
      t.find('e') != std::string_view::npos) {
    if (!ffmt::read_real(t, v)) return 0.0f;
    return static_cast<float>(v);
  }
  long long i = 0;
  if (!ffmt::read_int(t, i)) return 0.0f;
  return static_cast<float>(static_cast<double>(i) * 1.0e-4);
}

int i5(std::string_view f) {
  long long v = 0;
  const std::string_view t = trim(f);
  if (t.empty() || !ffmt::read_int(t, v)) return 0;
  return static_cast<int>(v);
}

// Reads the first n bytes of a file; false when it is shorter or missing.
bool read_head(std::string_view path, unsigned char* buf, std::size_t n) {
  if (path.empty()) return false;
  std::ifstream f(std::string(path), std::ios::binary);
  if (!f) return false;
  f.read(reinterpret_cast<char*>(buf), static_cast<std::streamsize>(n));
  // A short read fails the stream but still delivers bytes, so the count decides, not the stream
  // state.
  return static_cast<std::size_t>(f.gcount()) == n;
}

// A file opened anew on another grid: the picture of the file before is
// cleared first (a person sees the message on the new file's screen, not
// over the titles of a map it no longer belongs to).  With a section set up
// the open is refused (the section stays on its grid): the section's
// picture stays too.
void show_difference(const char* log, const char* text, bool new_screen) {
  logline(log);
  // Both flags must be 1 for the open to go ahead; otherwise the picture is left alone and only
  // the message is shown.
  const bool opens = SECTDEF.ICRSST == 1 && SECTDEF.ITIMST == 1;
  if (new_screen && opens && !LAUTOMODE && g_file_hooks.clrscrn) g_file_hooks.clrscrn();
  g_file_hooks.blqdxln(0);
  g_data_hooks.wtqdxln(0, text);
  g_data_hooks.twait(-1);
}

}  // namespace

MapTypeLine parse_maptype_line(std::string_view line) {
  // substr throws when its start lies past the end, so a short line is filled to 70 characters
  // first. Columns it lacks then read as blanks and give 0 or a blank projection.
  const std::string l = pad(line, 70);
  const std::string_view v(l);
  MapTypeLine m;
  m.model = v.substr(0, 4);
  m.glonvt = f10_4(v.substr(5, 10));
  m.gpolei = f10_4(v.substr(15, 10));
  m.gpolej = f10_4(v.substr(25, 10));
  m.gmeshl = f10_4(v.substr(35, 10));
  m.trulat = f10_4(v.substr(45, 10));
  m.imax = i5(v.substr(55, 5));
  m.jmax = i5(v.substr(60, 5));
  m.proj = v.substr(66, 4);
  return m;
}

// The table is read from the top on each call and the first matching line wins. When nothing
// matches, out keeps what the caller had in it.
bool maptype_lookup(const Name4& model, MapTypeLine& out) {
  const std::string path = resolve("DATA\\MAPTYPE.DAT");
  TextFile f;
  if (path.empty() || !file_exists(path) || f.open(path, OpenStatus::Old) != IO_OK) {
    note_missing_table("DATA\\MAPTYPE.DAT");
    return false;
  }
  std::string line;
  while (f.read_line(line)) {
    if (line.size() < 4) continue;
    const MapTypeLine m = parse_maptype_line(line);
    if (m.model.view() == model.view()) {
      out = m;
      return true;
    }
  }
  return false;
}

// The number stands in columns 1-3 and the letter in column 5, so a line "104 C" gives 104 for
// 'C'. A matching line whose number can't be read is passed over and the search goes on.
int griddat_lookup(char letter) {
  const std::string path = resolve("GRIB\\GRID.DAT");
  TextFile f;
  if (path.empty() || !file_exists(path) || f.open(path, OpenStatus::Old) != IO_OK) {
    note_missing_table("GRIB\\GRID.DAT");
    return -1;
  }
  std::string line;
  while (f.read_line(line)) {
    if (line.size() < 5 || line[4] != letter) continue;
    long long n = 0;
    if (ffmt::read_int(trim(std::string_view(line).substr(0, 3)), n)) return static_cast<int>(n);
  }
  return 0;
}

// Longitudes in the description are thousandths of a degree, east positive, hence the sign change:
// -95000 becomes 95.0. For an unknown grid type proj and lon are left untouched.
bool gds_projection(const Gds& g, Name4& proj, float& lon) {
  switch (g[0]) {
    case 0:
    case 1:
      proj = g[0] == 0 ? "LTLN" : "MERC";
      lon = static_cast<float>(-g[4] / 1000.0);
      return true;
    case 3: {
      const double v = lon_wrap180(-g[6] / 1000.0);
      proj = "NLCC";
      lon = static_cast<float>(v);
      return true;
    }
    case 5: {
      // East longitudes above 180 degrees are brought to the negative side first: 255000 becomes
      // -105000, which gives 105.0 west.
      const int e = g[6] > 180000 ? g[6] - 360000 : g[6];
      proj = "NPST";
      lon = static_cast<float>(e * -0.001);
      return true;
    }
    default:
      return false;
  }
}

// Only the tests call it: test reader: the tests read the grid description held with it.
const Gds& gridmatch_held() { return mstate().held; }
// Only the tests call it: test reset: the tests forget the grid description held with it.
void gridmatch_reset() { mstate() = MatchState{}; }

void GRIDMATCH(bool newopen, std::string_view name, int /*unused*/, std::string_view path, int& status) {
  MatchState& ms = mstate();
  WAFSFLG = 0;
  // Stays 0 through each early return below, so a caller sees 0 whenever the file's grid could not
  // be determined.
  status = 0;
  const Name4 cur_proj = GRIDNAV.IPJTYP;
  FILINF.CURFIL = name.substr(0, std::min<std::size_t>(LEN_FILENAME, name.size()));
  if (g_trace)
    logline("GRIDMATCH start " + std::string(newopen ? "T" : "F") + " " + std::to_string(FILINF.NFILOPN) + " " +
            std::to_string(FILINF.NUMFIL));
  auto end = [&] {
    if (g_trace) logline("GRIDMATCH end " + std::to_string(status));
  };

  Name4 new_proj;
  float new_lon = 0.0f;
  // Only gds_projection can clear this; the cached slot and MAPTYPE.DAT supply a longitude
  // themselves.
  bool have_lon = true;

  if (!newopen) {
    RctySlot s;
    // The slot of the current file number stands in for the file, which is not opened here. A slot
    // with a blank name counts as unreadable.
    if (!cache_read_slot(FILINF.NUMFIL, s) || s.name.is_blank()) {
      const std::string m = "ERROR READING FORECAST FILE";
      g_data_hooks.wtqdxmsg(m + std::string(name), 1, 1);
      return end();
    }
    new_proj = s.nav.ipjtyp;
    new_lon = s.nav.glonvt;
  } else {
    // Just enough for the two marks needed: the model code in bytes 0-3 and the version 1 tag in
    // bytes 40-43.
    unsigned char head[44];
    if (path.empty() || !file_exists(std::string(path))) {
      g_data_hooks.wtqdxmsg("ERROR OPENING FORECAST FILE" + std::string(name), 1, 1);
      return end();
    }
    if (!read_head(path, head, sizeof head)) {
      g_data_hooks.wtqdxmsg("ERROR READING FORECAST FILE" + std::string(name), 1, 1);
      return end();
    }
    const std::string tag(reinterpret_cast<const char*>(head + 40), 4);
    if (tag == Word("MSG0") || tag == Word("ALAT")) {
      logline("GRIDMATCH - FILE IS VERSION 1");
      const Name4 model(std::string(reinterpret_cast<const char*>(head), 4));
      MapTypeLine m;
      if (maptype_lookup(model, m)) {
        // With the display's own longitude the difference taken later is 0, so such a file can
        // differ by projection only.
        new_proj = m.proj;
        // A latitude-longitude table grid takes the display's own longitude.
        new_lon = m.proj == "LTLN" ? GRIDNAV.DLONVT : m.glonvt;
        WAFSFLG = 1;
        logline("GRIDMATCH - WAFS GRID");
      } else {
        g_data_hooks.msgbox("Error", "GRID TYPE IS NOT LISTED IN MAPTYPE.DAT,\rLOOKING IN GRID.DAT", 0, 2);
        // The fourth character of the model code is the grid letter. Both failure results, 0 and
        // -1, end the search in the same way.
        const int grid = griddat_lookup(model[3]);
        if (grid <= 0) {
          g_data_hooks.msgbox("Error", "GRID TYPE IS NOT LISTED IN \rGRID.DAT OR MAPTYPE.DAT", 0, 2);
          return end();
        }
        Gds g{};
        int ierr = 0;
        W3FI71(grid, g, ierr);
        ms.held = g;
        have_lon = gds_projection(g, new_proj, new_lon);
      }
    } else {
      logline("GRIDMATCH: NOT VERSION 1 - CHECK FOR NEWER VERSION...");
      // 432 bytes are a 32-byte lead plus 100 four-byte little-endian integers; element i starts
      // at byte 32 + 4 * i, so the last one ends exactly at the buffer's end.
      std::vector<unsigned char> pr(432);
      if (!read_head(path, pr.data(), pr.size())) {
        g_data_hooks.wtqdxmsg("ERROR READING FORECAST FILE" + std::string(name), 1, 1);
        return end();
      }
      Gds g{};
      for (int i = 0; i < 100; ++i) g[static_cast<std::size_t>(i)] = le::get_i32(pr.data() + 32 + 4 * i);
      const int h = g[98], k = g[99];
      logline("GRIDMATCH:*** TGDS 99/100 = " + std::to_string(h) + " " + std::to_string(k));
      if (h > 2) {
        if (h == 3 && k == 0) logline("FILE IS VERSION 2 - OBS");
        if (k != 0) {
          logline("GRIDMATCH:VERSION 3 OR 4...");
          if (h == 3) logline("FILE IS VERSION 3 - GRIB");
          if (h == 4) logline("FILE IS VERSION 4 - GRIB");
        }
      } else if (k != 0) {
        logline("FILE IS VERSION 2");
      }
      // Every newer file carries its description: it is always taken (also
      // for version 2 grid files, whose marks are 0 and 0).
      ms.held = g;
      const std::string model(reinterpret_cast<const char*>(pr.data()), 4);
      bool wafs = false;
      // The last element, 1 or 2, picks how the longitude is read. The projection is then set to
      // LTLN without asking gds_projection.
      if (h <= 2 && k != 0 && (g[99] == 1 || g[99] == 2) && g[8] != 2500 && model.rfind("ECM", 0) != 0) {
        wafs = true;
        WAFSFLG = 1;
        new_proj = "LTLN";
        if (g[99] == 1) {
          logline("WAFS GRID VERSION 1");
          new_lon = static_cast<float>(g[4]);
        } else {
          logline("WAFS GRID VERSION 2");
          int e5 = g[4];
          // These two meridians are rewritten as their 0-360 west equivalents: 60000 gives 300.0
          // instead of -60.0, and 150000 gives 210.0 instead of -150.0. The form matters because
          // the comparison below is a plain subtraction that does not wrap.
          if (e5 == 60000) e5 = -300000;
          else if (e5 == 150000) e5 = -210000;
          new_lon = static_cast<float>(-e5 / 1000.0);
        }
      }
      if (!wafs) have_lon = gds_projection(g, new_proj, new_lon);
    }
  }
  ms.proj = new_proj;

  // Decision.
  if (CSTMAP.LCSTMAP) {
    status = 10;
    return end();
  }
  // Projection comes first, since the longitude tolerance depends on it and longitudes are
  // compared only within one projection.
  if (!(cur_proj.view() == new_proj.view())) {
    show_difference("GRIDMATCH: GRID PROJECTION DIFFERENT ", "GRID PROJECTION DIFFERENT - RECALCULATING GRID ",
                    newopen);
    status = 100;
    return end();
  }
  status = 10;
  if (!have_lon) return end();  // no orientation longitude: the map is kept
  // Each side is rounded to a whole degree before subtracting, so the tolerances are not exact:
  // 95.5 and 97.4 become 96 and 97 and differ by 1, while 95.4 and 96.6 become 95 and 97 and
  // differ by 2.
  const long d = std::lround(GRIDNAV.DLONVT) - std::lround(new_lon);
  if (new_proj == "LTLN" || new_proj == "MERC") {
    // Four degrees of slack here against one for the conic and polar grids: a display at 100 keeps
    // a file at 104 but not one at 105.
    if (d < -4 || d > 4) {
      show_difference("GRIDMATCH: LATLON/MERCATOR LONGITUDE DIFFERENT ",
                      "LATLON/MERCATOR LONGITUDE DIFFERENT - RECALCULATING GRID ", newopen);
      status = 100;
    }
  } else if (new_proj == "NLCC") {
    if (d < -1 || d > 1) {
      show_difference("GRIDMATCH: NLCC LONGITUDE DIFFERENT ", "NLCC LONGITUDE DIFFERENT - RECALCULATING GRID ",
                      newopen);
      status = 100;
    }
  } else if (new_proj == "NPST") {
    if (d < -1 || d > 1) {
      show_difference("GRIDMATCH: POLAR LONGITUDE DIFFERENT ", "POLAR LONGITUDE DIFFERENT - RECALCULATING GRID ",
                      newopen);
      status = 100;
    }
  }
  // A projection code outside the four tested above arrives here with status 10 once the codes
  // agree.
  end();
}

}  // namespace zv
