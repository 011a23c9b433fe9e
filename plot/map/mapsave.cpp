// Zoom and pan macro, saved map windows.
#include "plot/map/mapsave.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "common/cfgset.h"
#include "common/endian.h"
#include "common/ffmt.h"
#include "common/gridnav.h"
#include "common/hooks_map.h"
#include "common/mapctr.h"
#include "common/paths.h"
#include "common/recfile.h"
#include "common/runlog.h"
#include "plot/projections/geodesy.h"

namespace zv {

namespace fs = std::filesystem;

namespace {

// Saves the current map window by copying its QCON*.OUT cache files into MAPFIL under a
// three-digit slot code, and keeps a record of each numbered slot in MAPFIL\MAP.IDX. LSDMAP opens
// that index and shares it with SAVMAP through g_index, so the numbered slots can be saved only
// from inside it. SAVMAP looks for an equal window, then picks a slot, copies the files and writes
// the record. DELMAP removes a slot's files and marks its record with this latitude, which SAVMAP
// recognises as free by exact comparison.
constexpr float kFree = 9999.99f;

// Points to a local of LSDMAP, so it must be null again before that function returns.
DirectFile* g_index = nullptr;  // open while LSDMAP runs

std::string upper_ext(const fs::path& p) {
  std::string e = p.extension().string();
  if (!e.empty() && e[0] == '.') e.erase(0, 1);
  for (char& c : e) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return e;
}

std::string upper_name(const std::string& s) {
  std::string u = s;
  for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return u;
}

}  // namespace

// Slot 1 gives "000" and slot 2 "001"; slots outside 1 to 1000 take the nearest code.
std::string slot_code(int slot) {
  const int c = std::clamp(slot - 1, 0, 999);
  char b[8];
  std::snprintf(b, sizeof b, "%03d", c);
  return b;
}

// Option 1 uses slot 1 and leaves the index alone. Other options return 0, with nothing copied,
// when no index is open or an equal window is already saved; otherwise the slot used is returned.
int SAVMAP(int option) {
  float lon = 0;
  // The same converted longitude is compared with the records and stored in them, so both sides
  // have one form.
  LONGLIM(MAPCTR.FLON, lon);
  const std::string proj(GRIDNAV.IPJTYP.view());
  const std::string name(MAPDEF.CMAPNAM.view());
  int slot = 1;
  if (option != 1) {
    if (!g_index) return 0;
    int free_slot = 0;
    // Record 1 is skipped because slot 1 belongs to option 1.
    std::int64_t rec = 2;
    for (;; ++rec) {
      unsigned char b[36];
      if (rec > g_index->record_count() || g_index->read(rec, b, 36) != 0) break;
      const float rlat = le::get_f32(b), rlon = le::get_f32(b + 4), rext = le::get_f32(b + 8);
      if (rlat == kFree) {
        // Only the first free record is remembered, and the search goes on, since an equal window
        // may still follow it.
        if (free_slot == 0) free_slot = static_cast<int>(rec);
        continue;
      }
      const std::string rproj(reinterpret_cast<const char*>(b + 12), 4);
      const float rori = le::get_f32(b + 16);
      const std::string rname(reinterpret_cast<const char*>(b + 20), 8);
      // Latitude, longitude and extent may differ by 0.01, but projection, orientation and name
      // must match exactly.
      if (std::fabs(rlat - MAPCTR.FLAT) <= 0.01f && std::fabs(rlon - lon) <= 0.01f &&
          std::fabs(rext - MAPCTR.BLOWUP) <= 0.01f && rproj == proj && rori == GRIDNAV.GLONVT &&
          rname == name)
        return 0;
    }
    // Without a free record, rec is where the reading stopped: one past the end when all records
    // could be read.
    slot = free_slot != 0 ? free_slot : static_cast<int>(rec);
  }
  const std::string code = slot_code(slot);
  // every cache file QCON*.OUT goes to MAPFIL/QCON*.<code>
  std::error_code ec;
  const fs::path work(program_folder());
  const fs::path mapdir(resolve("MAPFIL"));
  for (const auto& de : fs::directory_iterator(work, ec)) {
    if (!de.is_regular_file()) continue;
    const std::string fn = de.path().filename().string();
    const std::string un = upper_name(fn);
    if (un.rfind("QCON", 0) != 0 || upper_ext(de.path()) != "OUT") continue;
    const std::string stem = de.path().stem().string();
    // For slot 3, QCON1.OUT becomes QCON1.002, replacing an earlier copy. Passing ec makes a
    // failed copy a log line instead of an exception, and the loop goes on to the next file.
    fs::copy_file(de.path(), mapdir / (stem + "." + code), fs::copy_options::overwrite_existing,
                  ec);
    if (ec) logline("SAVMAP: COPY FAILED " + fn);
  }
  if (g_index && option != 1) {
    // Record layout by byte offset: latitude 0, longitude 4, extent 8, projection 12, orientation
    // 16, name 20, code 28. The search above and DELMAP depend on these offsets.
    unsigned char b[36] = {};
    le::put_f32(b, MAPCTR.FLAT);
    le::put_f32(b + 4, lon);
    le::put_f32(b + 8, MAPCTR.BLOWUP);
    std::memcpy(b + 12, pad(proj, 4).data(), 4);
    le::put_f32(b + 16, GRIDNAV.GLONVT);
    std::memcpy(b + 20, pad(name, 8).data(), 8);
    std::memcpy(b + 28, code.data(), 3);
    g_index->write(slot, b, 31);
  }
  if (slot == 1) {
    g_map_hooks.blqdxln(0);
  } else {
    std::string t1, t2, t3;
    char l1 = ' ', l2 = ' ', l3 = ' ';
    // Only the letters are used in the log line, beside absolute values; the texts t1 to t3 are
    // dropped.
    RL2DEG(MAPCTR.FLAT, 5, 1, t1, l1);
    RL2DEG(lon, 6, 1, t2, l2);
    RL2DEG(GRIDNAV.GLONVT, 6, 1, t3, l3);
    const std::string line = " " + code + "      " + ffmt::F(std::fabs(MAPCTR.FLAT), 4, 1) + " " +
                             l1 + "    " + ffmt::F(std::fabs(lon), 5, 1) + " " + l2 + "    " +
                             ffmt::F(MAPCTR.BLOWUP, 5, 1) + "     " + pad(proj, 4) +
                             "        " + ffmt::F(std::fabs(GRIDNAV.GLONVT), 5, 1) + " " + l3 +
                             "   " + name;
    logline("SAVED MAP:" + line);
  }
  return slot;
}

void LSDMAP(int option) {
  // LRUNSTA1 is put back at the end, whatever the calls in between do to it.
  const bool keep = LRUNSTA1;
  DirectFile idx;
  if (idx.open(resolve("MAPFIL\\MAP.IDX"), 36, OpenStatus::Unknown) == 0) {
    g_index = &idx;
    SAVMAP(option);
    g_index = nullptr;
    idx.close();
  } else {
    logline("LSDMAP: CANNOT OPEN MAPFIL\\MAP.IDX");
  }
  LRUNSTA1 = keep;
}

// A named routine of the program; only tests/plot/test_map_window.cpp calls it.
void DELMAP(int slot, int& status) {
  const std::string code = slot_code(slot);
  std::error_code ec;
  const fs::path mapdir(resolve("MAPFIL"));
  for (const auto& de : fs::directory_iterator(mapdir, ec)) {
    if (!de.is_regular_file()) continue;
    // Matches by extension alone, so every regular file in MAPFIL carrying the slot's code goes,
    // whatever its stem.
    if (upper_ext(de.path()) == code) fs::remove(de.path(), ec);
  }
  status = 0;
  DirectFile idx;
  if (idx.open(resolve("MAPFIL\\MAP.IDX"), 36, OpenStatus::Unknown) != 0) return;
  unsigned char b[36] = {};
  // The record stays in place, so later slots keep their numbers, and the next numbered save can
  // reuse it.
  le::put_f32(b, kFree);
  std::memcpy(b + 20, pad(std::string(MAPDEF.CMAPNAM.view()), 8).data(), 8);
  std::memcpy(b + 28, code.data(), 3);
  idx.write(slot, b, 31);
}

}  // namespace zv
