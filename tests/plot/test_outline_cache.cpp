// The outlines drawn for a map window are kept between runs in the outline
// cache file: a later run draws the same strokes and picture from it, a
// changed outline file or another window draws from the outline files, and
// a damaged cache is never trusted.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <vector>

#include <sys/stat.h>

#include "common/cfgset.h"
#include "common/coltab.h"
#include "common/hooks_map.h"
#include "common/mapctr.h"
#include "common/panels.h"
#include "kit/keptfile.h"
#include "kit/kit.h"
#include "map_fixture.h"
#include "plot/map/mapcache.h"
#include "plot/map/mapdraw.h"
#include "plot/map/mapwin.h"
#include "plot/map/outlinecache.h"
#include "plot/plotdev.h"
#include "plot_rec.h"
#include "support/missing.h"
#include "support/progdir.h"

using namespace zv;
namespace fs = std::filesystem;

namespace {

using Strokes = std::vector<std::array<float, 3>>;

struct Drawn {
  Strokes strokes;
  std::vector<int> px;
};

class OutlineCache : public ::testing::Test {
 protected:
  void SetUp() override {
    zvtest::sample_grid_211();
    plot::reset_surface();
    pd.copy_default_tree();
    kit::reset();
    kit::set_headless_screen(800, 620);
    kit::RootOptions r;
    r.title = "map";
    kit::open_root(r);
    const int g = kit::split_command_bar(0, 0);
    ASSERT_GT(g, 0);
    kit::select_window(g);
    kit::set_colour_model(24);
    kit::set_units(0, 0, 1, 1);
    kit::clear_window(kit::rgb(255, 255, 255));
    zvtest::fresh_plot_state(kit::area_width(), kit::area_height());
    PANELS.IWINCUR = g;
    g_map_hooks.clrscrn = [] {};
    COLTAB.ISTLCLR = kit::rgb(0, 0, 0);
    COLTAB.ILLCLR = kit::rgb(0, 120, 0);
    COLTAB.IMPTCLR = kit::rgb(200, 0, 0);
    forget_outline_drawings();
  }
  void TearDown() override {
    forget_outline_drawings();
    g_map_hooks.reset();
    reset_map_cache();
    plot::reset_surface();
  }

  bool have_maps() const { return fs::exists(pd.at("MAPFIL/COAST.MAP")); }

  // The whole background of the window about (lat, lon) drawn as a new
  // run draws it (no drawing of this run kept): its strokes and pixels.
  Drawn draw(float lat, float lon) {
    forget_outline_drawings();
    forget_plan_background();
    MAPFLG.LSTDMAP = true;
    MAPFLG.LHIRES = false;
    MAPSTA.LAREA = true;
    MAPSTA.IVIEWKND = 1;
    kit::clear_window(kit::rgb(255, 255, 255));
    Drawn d;
    const plot::PlotSurface s = plot::surface();
    plot::PlotSurface w = s;
    Strokes* into = &d.strokes;
    w.move_to = [into, s](float x, float y) {
      into->push_back({x, y, 3});
      s.move_to(x, y);
    };
    w.line_to = [into, s](float x, float y) {
      into->push_back({x, y, 2});
      s.line_to(x, y);
    };
    plot::set_surface(w);
    int st = 0;
    SETQCN(lat, lon, 40, st);
    plot::set_surface(s);
    d.px = kit::grab_area().px;
    return d;
  }

  std::string cache() const { return pd.at("MAPOUTLN.CCH"); }

  zvtest::ProgDir pd;
};

void expect_same(const Drawn& a, const Drawn& b, const char* what) {
  ASSERT_EQ(a.strokes.size(), b.strokes.size()) << what;
  for (std::size_t i = 0; i < a.strokes.size(); ++i) {
    // bit for bit: the cache keeps the projected values as drawn
    ASSERT_EQ(a.strokes[i], b.strokes[i]) << what << ", stroke " << i;
  }
  EXPECT_TRUE(a.px == b.px) << what << ": the pictures differ";
}

TEST_F(OutlineCache, ALaterRunDrawsTheSameFromTheCache) {
  if (!have_maps()) ZV_SKIP_MISSING() << "map outline files not built (scripts/mapdata.sh)";
  ASSERT_FALSE(fs::exists(cache()));
  const Drawn first = draw(40, 100);
  ASSERT_GT(first.strokes.size(), 1000u);
  ASSERT_TRUE(fs::exists(cache()));
  const Drawn again = draw(40, 100);
  expect_same(first, again, "drawn from the cache");

  const std::vector<unsigned char> sound = pd.read_bytes("MAPOUTLN.CCH");
  // every byte of the pen calls is covered by the entry's hash: each damage
  // below draws the file's strokes again and writes the cache sound again
  const std::vector<std::pair<const char*, std::function<void(std::vector<unsigned char>&)>>> damages = {
      {"a byte of the pen calls changed", [](std::vector<unsigned char>& b) { b[b.size() - 100] ^= 0x40; }},
      {"cut short", [](std::vector<unsigned char>& b) { b.resize(b.size() / 2); }},
      {"an entry length beyond the file", [](std::vector<unsigned char>& b) { b[16 + 3] = 0x7f; }},
      {"another build's", [](std::vector<unsigned char>& b) { b[8] ^= 1; }},
      {"not a cache", [](std::vector<unsigned char>& b) { b.assign(b.size(), 'x'); }},
      {"empty", [](std::vector<unsigned char>& b) { b.clear(); }},
  };
  for (const auto& [what, damage] : damages) {
    std::vector<unsigned char> b = sound;
    damage(b);
    pd.write_bytes("MAPOUTLN.CCH", b);
    const Drawn d = draw(40, 100);
    expect_same(first, d, what);
    EXPECT_EQ(pd.read_bytes("MAPOUTLN.CCH").size(), sound.size()) << what << ": the cache is written again";
    const Drawn later = draw(40, 100);
    expect_same(first, later, what);
  }
}

TEST_F(OutlineCache, ASoundEntryIsTrustedAndOnlyForItsOwnFile) {
  if (!have_maps()) ZV_SKIP_MISSING() << "map outline files not built (scripts/mapdata.sh)";
  // Only the coastline in the map list, so that the cache holds one entry.
  pd.write_text("USER/MAPFILE.DAT", "COAST.MAP Navy 1 0\n");
  const Drawn first = draw(40, 100);
  ASSERT_GT(first.strokes.size(), 100u);
  // The entry read back (its key is the first field of its body: a count,
  // then the values; then the outline file's name), its x values moved by
  // a tenth of the plot and stored again whole through the cache's writer
  // (a sound entry): the later run draws what the cache says.
  const std::vector<unsigned char> b = pd.read_bytes("MAPOUTLN.CCH");
  ASSERT_GT(b.size(), 20u);
  const std::size_t body = kit::kept::kHeadBytes + kit::kept::kEntryHeadBytes;
  const std::uint32_t nk = static_cast<std::uint32_t>(b[body]) | static_cast<std::uint32_t>(b[body + 1]) << 8;
  outline_cache::Drawing d;
  for (std::uint32_t k = 0; k < nk; ++k) {
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = v << 8 | b[body + 4 + 8 * k + static_cast<std::size_t>(i)];
    d.key.push_back(std::bit_cast<double>(v));
  }
  const std::string coast = fs::canonical(pd.at("MAPFIL/COAST.MAP")).string();
  std::size_t at = body + 4 + 8 * nk;
  const std::uint32_t np = static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8;
  d.path.assign(reinterpret_cast<const char*>(&b[at + 4]), np);
  ASSERT_EQ(fs::canonical(d.path).string(), coast);
  d.size = static_cast<long long>(fs::file_size(d.path));
  const auto stamp = fs::last_write_time(d.path);
  {
    struct stat st {};
    ASSERT_EQ(::stat(d.path.c_str(), &st), 0);
    d.mtime_ns = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
  }
  ASSERT_TRUE(outline_cache::file_hash(d.path, d.contents));
  ASSERT_TRUE(outline_cache::find(cache(), d));
  // the coastline's pen calls come first, the graticule's after them
  ASSERT_GT(d.xs.size(), 100u);
  ASSERT_LT(d.xs.size(), first.strokes.size());
  for (float& x : d.xs)
    if (x < 100.0f) x += 0.1f;
  ASSERT_TRUE(outline_cache::store(cache(), d));
  const Drawn moved = draw(40, 100);
  ASSERT_EQ(moved.strokes.size(), first.strokes.size());
  for (std::size_t i = 0; i < d.xs.size(); ++i) {
    // (the pen passes plot units on through the window's scale)
    ASSERT_NEAR(moved.strokes[i][0] - first.strokes[i][0], 0.1f, 1e-3f) << "drawn from the cache, stroke " << i;
    ASSERT_NEAR(moved.strokes[i][1], first.strokes[i][1], 1e-6f) << i;
  }

  // The same entry in a file of another build (its head's build changed):
  // not taken, the outline file drawn.
  {
    std::vector<unsigned char> other = pd.read_bytes("MAPOUTLN.CCH");
    other[8] ^= 0x5a;
    pd.write_bytes("MAPOUTLN.CCH", other);
    expect_same(first, draw(40, 100), "another build's cache");
  }

  // The outline file changed with the same size and time: its contents'
  // hash differs, so the cache's entry is not used.  The file's first
  // point moved one unit north.
  std::vector<unsigned char> map = pd.read_bytes("MAPFIL/COAST.MAP");
  map[0] = static_cast<unsigned char>(map[0] + 1);
  pd.write_bytes("MAPFIL/COAST.MAP", map);
  fs::last_write_time(d.path, stamp);
  const Drawn changed = draw(40, 100);
  fs::remove(cache());
  const Drawn fresh = draw(40, 100);
  expect_same(fresh, changed, "the changed file drawn, not the cache");
}

TEST_F(OutlineCache, EachWindowHasItsOwnEntry) {
  if (!have_maps()) ZV_SKIP_MISSING() << "map outline files not built (scripts/mapdata.sh)";
  const Drawn a = draw(40, 100);
  const Drawn b = draw(35, 85);
  ASSERT_NE(a.strokes, b.strokes);
  // both windows from the cache, in either order
  expect_same(a, draw(40, 100), "first window again");
  expect_same(b, draw(35, 85), "second window again");
  // and the same as drawn with no cache at all
  fs::remove(cache());
  expect_same(b, draw(35, 85), "second window without a cache");
}

}  // namespace

namespace {

// A window where an outline file draws nothing (no point of it falls
// there) keeps an entry of no pen calls, read back as such.
TEST(OutlineCacheFile, ADrawingOfNoPenCallsIsKept) {
  zvtest::ProgDir pd;
  outline_cache::Drawing d;
  d.key = {1.0, 2.0, 3.0};
  d.path = pd.at("MAPFIL/NONE.MAP");
  d.size = 1000;
  d.mtime_ns = 7;
  d.contents = 42;
  const std::string cache = pd.at("MAPOUTLN.CCH");
  ASSERT_TRUE(outline_cache::store(cache, d));
  outline_cache::Drawing back = d;
  back.xs = {9.0f};
  back.ys = {9.0f};
  back.pens = {2};
  ASSERT_TRUE(outline_cache::find(cache, back));
  EXPECT_TRUE(back.xs.empty() && back.ys.empty() && back.pens.empty());
  // another file's contents hash finds nothing
  back.contents = 43;
  EXPECT_FALSE(outline_cache::find(cache, back));
}

// The finds of one map's outline files read the cache file once (a Held):
// each file's entry is found in those bytes, a store leaves in the Held
// what it wrote (found by the next find without a read), and a Held that
// could not read the file finds nothing.
TEST(OutlineCacheFile, OneReadServesTheFindsOfAMap) {
  zvtest::ProgDir pd;
  const std::string cache = pd.at("MAPOUTLN.CCH");
  const auto drawing = [&](const char* name, float x) {
    outline_cache::Drawing d;
    d.key = {1.0, 2.0};
    d.path = pd.at(name);
    d.size = 100;
    d.mtime_ns = 5;
    d.contents = 77;
    d.xs = {x, x + 1};
    d.ys = {0.5f, 0.25f};
    d.pens = {3, 2};
    return d;
  };
  const outline_cache::Drawing coast = drawing("MAPFIL/COAST.MAP", 0.1f), states = drawing("MAPFIL/STATES.MAP", 0.3f);
  ASSERT_TRUE(outline_cache::store(cache, coast));
  ASSERT_TRUE(outline_cache::store(cache, states));
  const auto found = [](const outline_cache::Drawing& want, outline_cache::Drawing got) {
    return got.xs == want.xs && got.ys == want.ys && got.pens == want.pens;
  };
  outline_cache::Held held;
  outline_cache::Drawing a = coast, b = states;
  a.xs.clear();
  b.xs.clear();
  ASSERT_TRUE(outline_cache::find(cache, a, &held));
  EXPECT_TRUE(held.read);
  // the file removed: the bytes held still serve the map's next file
  std::filesystem::remove(cache);
  ASSERT_TRUE(outline_cache::find(cache, b, &held));
  EXPECT_TRUE(found(coast, a));
  EXPECT_TRUE(found(states, b));
  // a store through the Held: the file written, and the Held holds its bytes
  outline_cache::Drawing borders = drawing("MAPFIL/BORDERS.MAP", 0.7f);
  ASSERT_TRUE(outline_cache::store(cache, borders, &held));
  std::ifstream in(cache, std::ios::binary);
  const std::vector<unsigned char> on_disk((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(held.bytes, on_disk);
  outline_cache::Drawing c = borders;
  c.xs.clear();
  ASSERT_TRUE(outline_cache::find(cache, c, &held));
  EXPECT_TRUE(found(borders, c));
  // a Held whose read found no file finds nothing, even once the file is there
  outline_cache::Held none;
  const std::string other = pd.at("OTHER.CCH");
  outline_cache::Drawing d = borders;
  EXPECT_FALSE(outline_cache::find(other, d, &none));
  std::filesystem::copy_file(cache, other);
  EXPECT_FALSE(outline_cache::find(other, d, &none));
  EXPECT_TRUE(outline_cache::find(other, d));
}

}  // namespace

namespace {

// A file larger than the entries of the map's outline files can be is
// refused by its size: not read (nothing held), the reason given, and the
// cache written anew over it.
TEST(OutlineCacheFile, AFileTooLargeForItsEntriesIsNotRead) {
  zvtest::ProgDir pd;
  const std::string cache = pd.at("MAPOUTLN.CCH");
  pd.write_text("MAPOUTLN.CCH", "ZVOUTLN2");
  std::filesystem::resize_file(cache, std::uintmax_t{300} << 20);  // sparse: no disk taken
  outline_cache::Drawing d;
  d.key = {1.0};
  d.path = pd.at("MAPFIL/COAST.MAP");
  d.size = 706000;
  d.contents = 9;
  d.xs = {0.5f};
  d.ys = {0.5f};
  d.pens = {3};
  outline_cache::Held held;
  held.largest_outline = d.size;
  outline_cache::Drawing probe = d;
  EXPECT_FALSE(outline_cache::find(cache, probe, &held));
  EXPECT_TRUE(held.read);
  EXPECT_TRUE(held.bytes.empty());
  EXPECT_NE(held.why.find("more than its entries can hold"), std::string::npos) << held.why;
  ASSERT_TRUE(outline_cache::store(cache, d, &held));
  EXPECT_LT(std::filesystem::file_size(cache), 1000u);
  outline_cache::Drawing back = d;
  back.xs.clear();
  ASSERT_TRUE(outline_cache::find(cache, back));
  EXPECT_EQ(back.xs, d.xs);
}

}  // namespace
