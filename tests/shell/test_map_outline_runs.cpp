// Batch runs one after another in one program folder: the second run draws
// its map outlines from the outline cache the first one left
// (MAPOUTLN.CCH), and its picture is the same to the byte; a damaged cache
// or a changed outline file gives the picture the outline files give.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "support/batch_folder.h"

namespace fs = std::filesystem;

namespace {

std::vector<unsigned char> bytes_of(const zvtest::BatchFolder& f, const std::string& name) {
  return f.pd.read_bytes("PRTFIL/" + name + ".PNG");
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

}  // namespace
