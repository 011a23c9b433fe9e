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

#include "data/qdxwriter.h"
#include "kit/keptfile.h"
#include "support/batch_folder.h"
#include "tools/qdxlatlon.h"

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
      if (plant == kPipe) {
        ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0);
      }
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
      if (plant == kPipe) {
        EXPECT_TRUE(fs::is_fifo(fs::symlink_status(file)));
      }
      if (plant == kLink) {
        EXPECT_TRUE(fs::is_symlink(file));
      }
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

// Outlines at and beyond the west edge of a latitude-longitude grid lie
// where the grid's projection puts them.  The grid of the GrADS benchmark
// (91 x 51 points a degree apart from 140W, 15N) and a map of test lines:
// meridians at 141W (a degree west of the first column), 140W (on it),
// 139W, 130W and 60W, parallels at 15N (the first row), 20N, 40N and 60N.
// On a latitude-longitude grid the picture is an affine image of the plate
// carree (PROJ's eqc); the lines' pixel places must keep the ratios of
// their eqc coordinates, taken from PROJ's cs2cs:
//   cs2cs +proj=longlat +R=6371200 +to +proj=eqc +R=6371200
//   141W -15678976.840, 140W -15567778.422, 139W -15456580.005,
//   130W -14455794.249, 60W -6671905.038 (x, metres); 60N 6671905.038,
//   40N 4447936.692, 20N 2223968.346, 15N 1667976.260 (y, metres).
// (An earlier build drew every point at or west of 140W a degree, about
// nine pixels, east of its place: the 141W border on the 140W meridian.)
TEST(MapOutlineRuns, OutlinesWestOfALatLonGridLieWhereItsProjectionPutsThem) {
  zvtest::ProgDir pd;
  pd.copy_default_tree();
  zv::qdxlatlon::Grid g = zv::qdxlatlon::grid(91, 51, 1.0);
  g.lat1 = 15.0;
  g.lon1 = -140.0;
  {
    zv::qdxw::FileLayout layout;
    std::vector<zv::qdxw::Field> fields;
    zv::qdxlatlon::make(g, pd.at("MODEL"), layout, fields);
    // described as the benchmark's file (tools/fieldpair) is: the base
    // point a step south-west of the first point, the northern latitude
    layout.gds[3] = (15 + 50) * 1000;
    layout.gds[4] = (360 - 140 - 1) * 1000;
    layout.gds[6] = (15 - 1) * 1000;
    ASSERT_EQ(zv::qdxw::write(layout, fields), "");
  }
  // the outline file: records of 250 (latitude, longitude) pairs of 4-byte
  // numbers in hundredths of a degree, longitude west positive, a line's
  // last latitude raised by 50000, the points' end and the file's end
  // marked 666666
  struct Line {
    double lat1, lon1, lat2, lon2;
  };
  const Line lines[] = {{40, 141, 50, 141}, {40, 140, 50, 140}, {40, 139, 50, 139}, {40, 130, 50, 130},
                        {40, 60, 50, 60},   {60, 100, 60, 90},  {40, 100, 40, 90}, {20, 100, 20, 90},
                        {15, 100, 15, 90}};
  std::vector<std::int32_t> rec;
  for (const Line& l : lines) {
    for (int k = 0; k <= 20; ++k) {
      const double lat = l.lat1 + (l.lat2 - l.lat1) * k / 20.0, lon = l.lon1 + (l.lon2 - l.lon1) * k / 20.0;
      rec.push_back(static_cast<std::int32_t>(std::lround(lat * 100)) + (k == 20 ? 50000 : 0));
      rec.push_back(static_cast<std::int32_t>(std::lround(lon * 100)));
    }
  }
  ASSERT_LT(rec.size(), 500u);
  rec.push_back(666666);
  rec.resize(500, 0);
  rec.push_back(666666);
  rec.resize(1000, 0);
  std::vector<unsigned char> bytes;
  for (std::int32_t v : rec)
    for (int k = 0; k < 4; ++k) bytes.push_back(static_cast<unsigned char>(static_cast<std::uint32_t>(v) >> (8 * k)));
  pd.write_bytes("MAPFIL/EDGE.MAP", bytes);
  pd.write_text("USER/MAPFILE.DAT", "EDGE.MAP Magenta 1 0\n");
  // the benchmark's window, a picture area of 800 x 600 (settings lines
  // 100-102: not maximised, width, height), where 141W is in the picture
  {
    std::string cfg = pd.read_text("USER/ZORVCFG.DAT"), out;
    std::size_t at = 0;
    for (int line = 1; at < cfg.size(); ++line) {
      std::size_t e = cfg.find('\n', at);
      if (e == std::string::npos) e = cfg.size();
      out += line == 100 ? "0" : line == 101 ? "   800" : line == 102 ? "   652" : cfg.substr(at, e - at);
      out += '\n';
      at = e + 1;
    }
    pd.write_text("USER/ZORVCFG.DAT", out);
  }
  std::string why;
  ASSERT_EQ(zvtest::run_program_headless(pd.path(), {zv::qdxlatlon::file_name(g), "HGHT 500/SAVS EDGE"}, 180, why), 0)
      << why;
  kit::Image im;
  ASSERT_EQ(kit::read_image(pd.at("PRTFIL/EDGE.PNG"), im), 0);
  // the columns and rows that hold many of the lines' pixels (a meridian
  // is about 80 pixels tall, a parallel about 80 wide)
  const int magenta = kit::rgb(255, 0, 255);
  std::vector<int> per_col(static_cast<std::size_t>(im.width)), per_row(static_cast<std::size_t>(im.height));
  for (int y = 0; y < im.height; ++y)
    for (int x = 0; x < im.width; ++x)
      if (im.px[static_cast<std::size_t>(y) * im.width + x] == magenta) {
        ++per_col[static_cast<std::size_t>(x)];
        ++per_row[static_cast<std::size_t>(y)];
      }
  const auto places = [](const std::vector<int>& counts) {
    // each run of busy columns (rows) by its middle
    std::vector<double> at;
    for (std::size_t i = 0; i < counts.size();) {
      if (counts[i] < 40) {
        ++i;
        continue;
      }
      std::size_t e = i;
      while (e < counts.size() && counts[e] >= 40) ++e;
      at.push_back((static_cast<double>(i) + static_cast<double>(e - 1)) / 2);
      i = e;
    }
    return at;
  };
  const std::vector<double> xs = places(per_col), ys = places(per_row);
  const auto listed = [](const std::vector<double>& v) {
    std::string t;
    for (double d : v) t += " " + std::to_string(d);
    return t;
  };
  ASSERT_EQ(xs.size(), 5u) << "the five meridians, at" << listed(xs) << " in " << im.width << " x " << im.height;
  ASSERT_EQ(ys.size(), 4u) << "the four parallels, at" << listed(ys);
  const double ex[5] = {-15678976.840, -15567778.422, -15456580.005, -14455794.249, -6671905.038};
  const double ey[4] = {6671905.038, 4447936.692, 2223968.346, 1667976.260};  // top to bottom
  // pixels a metre from the meridians of 130W and 60W, the parallels of 60N
  // and 20N, well inside the grid; every line where that scale puts it,
  // within the rounding of the lines to whole pixels (a degree is about
  // nine pixels)
  const double sx = (xs[4] - xs[3]) / (ex[4] - ex[3]), sy = (ys[2] - ys[0]) / (ey[2] - ey[0]);
  for (int k = 0; k < 5; ++k)
    EXPECT_NEAR(xs[static_cast<std::size_t>(k)], xs[3] + (ex[k] - ex[3]) * sx, 1.5) << "meridian " << k;
  for (int k = 0; k < 4; ++k)
    EXPECT_NEAR(ys[static_cast<std::size_t>(k)], ys[0] + (ey[k] - ey[0]) * sy, 1.5) << "parallel " << k;
}

}  // namespace
