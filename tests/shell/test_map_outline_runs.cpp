// Batch runs one after another in one program folder: the second run draws
// its map outlines from the outline cache the first one left
// (MAPOUTLN.CCH), and its picture is the same to the byte; a damaged cache
// or a changed outline file gives the picture the outline files give.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "kit/keptfile.h"
#include "support/batch_folder.h"

namespace fs = std::filesystem;

namespace {

std::vector<unsigned char> bytes_of(const zvtest::BatchFolder& f, const std::string& name) {
  return f.pd.read_bytes("PRTFIL/" + name + ".PNG");
}

// Whether a line of the run log says the cache file name was not used.
bool said_not_used(const std::string& log, const std::string& name) {
  for (std::size_t at = log.find("MAP CACHE NOT USED: "); at != std::string::npos;
       at = log.find("MAP CACHE NOT USED: ", at + 1)) {
    const std::size_t end = log.find('\n', at);
    if (log.substr(at, end == std::string::npos ? std::string::npos : end - at).find("/" + name) != std::string::npos)
      return true;
  }
  return false;
}

TEST(MapOutlineRuns, LaterRunsDrawTheSamePicture) {
  zvtest::BatchFolder f(false);
  const std::string macro = "HGHT 500\nSAVS ";
  ASSERT_EQ(f.run_text("FIRST", macro + "FIRST\n"), 0) << f.err;
  ASSERT_TRUE(fs::exists(f.pd.at("MAPOUTLN.CCH")));
  const std::vector<unsigned char> first = bytes_of(f, "FIRST");
  ASSERT_GT(first.size(), 1000u);
  const auto cache = f.pd.read_bytes("MAPOUTLN.CCH");

  // from the cache, typed on one line and as the second picture of a macro
  ASSERT_EQ(f.run_text("AGAIN", macro + "AGAIN\n"), 0) << f.err;
  EXPECT_EQ(bytes_of(f, "AGAIN"), first);
  EXPECT_EQ(f.pd.read_bytes("MAPOUTLN.CCH"), cache) << "a cache that holds the drawing is not written again";
  ASSERT_EQ(f.run_args({f.data, "HGHT 500/SAVS ONELINE"}), 0) << f.err;
  EXPECT_EQ(bytes_of(f, "ONELINE"), first);
  ASSERT_EQ(f.run_text("SECOND", "TEMP 850\nSAVS OTHER\nHGHT 500\nSAVS SECOND\n"), 0) << f.err;
  EXPECT_EQ(bytes_of(f, "SECOND"), first);

  // a damaged cache is not trusted: the outline files draw the map
  struct Damage {
    const char* what;
    void (*apply)(std::vector<unsigned char>&);
  };
  const Damage damages[] = {
      {"pen calls changed", [](std::vector<unsigned char>& b) {
         for (std::size_t k = b.size() / 3; k < b.size(); k += 997) b[k] ^= 0x10;
       }},
      {"cut short", [](std::vector<unsigned char>& b) { b.resize(b.size() - 5); }},
      {"another file", [](std::vector<unsigned char>& b) { b.assign(b.size(), 0); }},
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.what);
    std::vector<unsigned char> b = cache;
    d.apply(b);
    f.pd.write_bytes("MAPOUTLN.CCH", b);
    ASSERT_EQ(f.run_text("DAMAGED", macro + "DAMAGED\n"), 0) << f.err;
    EXPECT_EQ(bytes_of(f, "DAMAGED"), first);
    EXPECT_EQ(f.pd.read_bytes("MAPOUTLN.CCH").size(), cache.size()) << "written again";
  }
}

TEST(MapOutlineRuns, AChangedOutlineFileIsDrawnAsItIs) {
  zvtest::BatchFolder f(false);
  ASSERT_EQ(f.run_text("BEFORE", "HGHT 500\nSAVS BEFORE\n"), 0) << f.err;
  // the coastline file changed in place, its size and time kept: the
  // contents' hash tells it from the one the cache was made from
  const std::string coast = f.pd.at("MAPFIL/COAST.MAP");
  const auto stamp = fs::last_write_time(coast);
  std::vector<unsigned char> map = f.pd.read_bytes("MAPFIL/COAST.MAP");
  ASSERT_GT(map.size(), 4000u);
  std::vector<unsigned char> moved = map;
  // every point of the file's records a degree further north (the latitude
  // code is the first 4-byte number of each pair, little-endian; codes of
  // the end marks and pen lifts are left)
  for (std::size_t k = 0; k + 8 <= moved.size(); k += 8) {
    const std::int32_t c = static_cast<std::int32_t>(moved[k] | moved[k + 1] << 8 | moved[k + 2] << 16 |
                                                     static_cast<unsigned>(moved[k + 3]) << 24);
    if (c <= -9000 || c >= 9000 - 100) continue;
    const std::uint32_t n = static_cast<std::uint32_t>(c + 100);
    for (int i = 0; i < 4; ++i) moved[k + static_cast<std::size_t>(i)] = static_cast<unsigned char>(n >> (8 * i));
  }
  f.pd.write_bytes("MAPFIL/COAST.MAP", moved);
  fs::last_write_time(coast, stamp);
  ASSERT_EQ(f.run_text("CHANGED", "HGHT 500\nSAVS CHANGED\n"), 0) << f.err;
  EXPECT_NE(bytes_of(f, "CHANGED"), bytes_of(f, "BEFORE"));
  // the same as drawn with no cache at all
  fs::remove(f.pd.at("MAPOUTLN.CCH"));
  fs::remove(f.pd.at("MAPPIXEL.CCH"));
  ASSERT_EQ(f.run_text("FRESH", "HGHT 500\nSAVS FRESH\n"), 0) << f.err;
  EXPECT_EQ(bytes_of(f, "CHANGED"), bytes_of(f, "FRESH"));
}

// The pixels the outlines paint are kept too (MAPPIXEL.CCH): a later run
// lays them instead of painting the strokes, and its pictures are those of
// a folder that never drew a map, to the byte, for a contour map, a fill,
// and a map drawn after another file's; a damaged file is painted over.
TEST(MapOutlineRuns, KeptOutlinePixelsGiveTheSamePictures) {
  struct Form {
    const char* name;
    const char* macro;
  };
  const Form forms[] = {
      {"CONTOURS", "HGHT 500\nSAVS CONTOURS\n"},
      {"FILL", "TEMP 850\nSAVS OTHER\nRELH 700 CTFC\nSAVS FILL\n"},
  };
  for (const Form& form : forms) {
    SCOPED_TRACE(form.name);
    // the reference: a folder of its own, no cache file in it before
    zvtest::BatchFolder fresh(false);
    ASSERT_FALSE(fs::exists(fresh.pd.at("MAPPIXEL.CCH")));
    ASSERT_EQ(fresh.run_text("REF", form.macro), 0) << fresh.err;
    const std::vector<unsigned char> want = bytes_of(fresh, form.name);
    ASSERT_GT(want.size(), 1000u);
    const std::vector<unsigned char> kept = fresh.pd.read_bytes("MAPPIXEL.CCH");
    ASSERT_GT(kept.size(), 1000u);
    // again in the same folder: laid from the file, which is not written
    ASSERT_EQ(fresh.run_text("AGAIN", form.macro), 0) << fresh.err;
    EXPECT_EQ(bytes_of(fresh, form.name), want);
    EXPECT_EQ(fresh.pd.read_bytes("MAPPIXEL.CCH"), kept);
    // damaged: painted, the same picture, the file made whole again
    std::vector<unsigned char> bad = kept;
    for (std::size_t k = bad.size() / 2; k < bad.size(); k += 501) bad[k] ^= 0x21;
    fresh.pd.write_bytes("MAPPIXEL.CCH", bad);
    ASSERT_EQ(fresh.run_text("DAMAGED", form.macro), 0) << fresh.err;
    EXPECT_EQ(bytes_of(fresh, form.name), want);
    EXPECT_EQ(fresh.pd.read_bytes("MAPPIXEL.CCH"), kept);
  }
}

// The caches belong to the build that wrote them.  This test program is
// another build of the same code: an outline cache it writes (its head
// names its build) whose pen calls differ from the program's own is not
// taken by the program, which draws its own outlines and says why; the very
// same entries under the program's own head are taken (so they were there
// to be taken).
TEST(MapOutlineRuns, ACacheOfAnotherBuildIsNotTaken) {
  zvtest::BatchFolder f(false);
  const std::string macro = "HGHT 500\nSAVS ";
  ASSERT_EQ(f.run_text("FIRST", macro + "FIRST\n"), 0) << f.err;
  const std::vector<unsigned char> first = bytes_of(f, "FIRST");
  const std::vector<unsigned char> cache = f.pd.read_bytes("MAPOUTLN.CCH");
  ASSERT_GT(cache.size(), 100u);
  // the first entry's x values moved by a twentieth of the picture: after
  // the head, its length and hash, the key (count, values), the outline
  // file's name (length, bytes), its size, time and hash, the pen calls
  // (count, x values, ...)
  std::vector<unsigned char> moved = cache;
  const auto u32 = [&moved](std::size_t at) {
    return static_cast<std::uint32_t>(moved[at] | moved[at + 1] << 8 | moved[at + 2] << 16 |
                                      static_cast<std::uint32_t>(moved[at + 3]) << 24);
  };
  const std::size_t body = kit::kept::kHeadBytes + kit::kept::kEntryHeadBytes;
  const std::uint32_t len = u32(kit::kept::kHeadBytes);
  std::size_t at = body + 4 + 8 * static_cast<std::size_t>(u32(body));
  at += 4 + u32(at) + 24;
  const std::uint32_t calls = u32(at);
  ASSERT_GT(calls, 100u);
  ASSERT_EQ(body + len - (at + 4), 9u * calls);
  for (std::uint32_t k = 0; k < calls; ++k) {
    float x;
    std::memcpy(&x, &moved[at + 4 + 4 * static_cast<std::size_t>(k)], 4);
    if (x < 100.0f) x += 0.05f;
    std::memcpy(&moved[at + 4 + 4 * static_cast<std::size_t>(k)], &x, 4);
  }
  const std::uint64_t sum = kit::kept::hash(moved.data() + body, len);
  for (int k = 0; k < 8; ++k)
    moved[kit::kept::kHeadBytes + 4 + static_cast<std::size_t>(k)] = static_cast<unsigned char>(sum >> (8 * k));
  // written by this test program: its own build in the head
  std::vector<unsigned char> head;
  constexpr char kOutlines[8] = {'Z', 'V', 'O', 'U', 'T', 'L', 'N', '2'};
  kit::kept::put_head(head, kOutlines);
  ASSERT_EQ(std::vector<unsigned char>(cache.begin(), cache.begin() + 8), std::vector<unsigned char>(head.begin(), head.begin() + 8));
  ASSERT_NE(std::vector<unsigned char>(cache.begin() + 8, cache.begin() + 16), std::vector<unsigned char>(head.begin() + 8, head.end()))
      << "the test program and the program are different builds";
  std::vector<unsigned char> other = moved;
  std::copy(head.begin(), head.end(), other.begin());
  f.pd.write_bytes("MAPOUTLN.CCH", other);
  ASSERT_EQ(f.run_text("OTHER", macro + "OTHER\n"), 0) << f.err;
  EXPECT_EQ(bytes_of(f, "OTHER"), first) << "another build's outlines drawn";
  EXPECT_NE(f.log().find("MAP CACHE NOT USED"), std::string::npos);
  EXPECT_NE(f.log().find("written by another build"), std::string::npos);
  EXPECT_EQ(f.pd.read_bytes("MAPOUTLN.CCH"), cache) << "written again by the program";
  // the same entries under the program's own head: taken as they are
  f.pd.write_bytes("MAPOUTLN.CCH", moved);
  ASSERT_EQ(f.run_text("OWN", macro + "OWN\n"), 0) << f.err;
  EXPECT_NE(bytes_of(f, "OWN"), first);
}

// Files planted in the caches' places cost nothing and are said: a pipe
// (never waited on), a link (never followed, left as it is), a file larger
// than a cache can be (refused before it is read); a killed writer's
// temporary is removed by the next run; with ZV_NO_MAP_CACHE set, no cache
// is read or written.  Every picture is the one drawn from the outline files.
TEST(MapOutlineRuns, PlantedCachesAndDeadTemporariesCostNothing) {
  zvtest::BatchFolder f(false);
  const std::string macro = "HGHT 500\nSAVS ";
  ASSERT_EQ(f.run_text("FIRST", macro + "FIRST\n"), 0) << f.err;
  const std::vector<unsigned char> first = bytes_of(f, "FIRST");
  const std::string target = f.pd.at("TARGET.TXT");
  f.pd.write_text("TARGET.TXT", "the user's file");
  enum Plant { kPipe, kLink, kHuge };
  const struct {
    const char* what;
    Plant outlines, pixels;
  } cases[] = {{"pipe, link", kPipe, kLink}, {"link, pipe", kLink, kPipe}, {"too large", kHuge, kHuge}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& [name, plant] : {std::pair{"MAPOUTLN.CCH", c.outlines}, std::pair{"MAPPIXEL.CCH", c.pixels}}) {
      const std::string file = f.pd.at(name);
      fs::remove(file);
      if (plant == kPipe) ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0);
      if (plant == kLink) fs::create_symlink(target, file);
      if (plant == kHuge) {
        f.pd.write_text(name, "ZVOUTLN2");
        fs::resize_file(file, std::uintmax_t{300} << 20);  // sparse: no disk taken
      }
    }
    // a killed writer's temporaries beside them
    f.pd.write_text(".MAPOUTLN.CCH.k1Ll3d", "half");
    f.pd.write_text(".MAPPIXEL.CCH.k1Ll3d", "half");
    ASSERT_EQ(f.run_text("PLANTED", macro + "PLANTED\n"), 0) << f.err;
    EXPECT_EQ(bytes_of(f, "PLANTED"), first);
    EXPECT_FALSE(fs::exists(f.pd.at(".MAPOUTLN.CCH.k1Ll3d")));
    EXPECT_FALSE(fs::exists(f.pd.at(".MAPPIXEL.CCH.k1Ll3d")));
    const std::string log = f.log();
    for (const auto& [name, plant] : {std::pair{"MAPOUTLN.CCH", c.outlines}, std::pair{"MAPPIXEL.CCH", c.pixels}}) {
      SCOPED_TRACE(name);
      const fs::path file = f.pd.at(name);
      EXPECT_TRUE(said_not_used(log, name)) << log;
      if (plant == kPipe) EXPECT_TRUE(fs::is_fifo(fs::symlink_status(file)));
      if (plant == kLink) EXPECT_TRUE(fs::is_symlink(file));
      if (plant == kHuge) {
        EXPECT_NE(log.find("more than its entries can hold"), std::string::npos);
        EXPECT_LT(fs::file_size(file), std::uintmax_t{20} << 20) << "made a cache again";
      }
    }
    EXPECT_EQ(f.pd.read_text("TARGET.TXT"), "the user's file");
  }
  // turned off: nothing read or written
  fs::remove(f.pd.at("MAPOUTLN.CCH"));
  fs::remove(f.pd.at("MAPPIXEL.CCH"));
  ::setenv("ZV_NO_MAP_CACHE", "1", 1);
  const int st = f.run_text("OFF", macro + "OFF\n");
  ::unsetenv("ZV_NO_MAP_CACHE");
  ASSERT_EQ(st, 0) << f.err;
  EXPECT_EQ(bytes_of(f, "OFF"), first);
  EXPECT_FALSE(fs::exists(f.pd.at("MAPOUTLN.CCH")));
  EXPECT_FALSE(fs::exists(f.pd.at("MAPPIXEL.CCH")));
}

}  // namespace
