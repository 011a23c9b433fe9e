// Strokes whose pixels are kept in a file between runs (begin_kept_strokes):
// the window's pixels are those of painting the strokes, whether they come
// from the file or are painted, whatever lies under them, with other
// drawing in between, and with a damaged file.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "kit/keptfile.h"
#include "kit/kit.h"
#include "support/progdir.h"

namespace fs = std::filesystem;

namespace {

constexpr int kPaneW = 200, kPaneH = 150;

struct KeptLine {
  std::vector<double> x, y;
  int colour, style, width;
};

// Lines as a map's outlines come: mostly short segments, some longer
// polylines, a few dashed or two pixels wide, some far outside the area.
std::vector<KeptLine> map_like_lines(unsigned seed) {
  auto next = [&seed](int n) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 16) % static_cast<unsigned>(n));
  };
  const int colours[3] = {kit::rgb(0, 0, 128), kit::rgb(139, 0, 0), kit::rgb(255, 255, 255)};
  std::vector<KeptLine> lines;
  for (int i = 0; i < 2500; ++i) {
    KeptLine l;
    l.colour = colours[(i / 150) % 3];
    l.style = i % 97 == 0 ? 1 : 0;
    l.width = i % 89 == 0 && i % 5 != 2 ? 2 : 1;  // a wide point is a square, drawn at once
    const double x0 = (next(240) - 20) / double(kPaneW), y0 = (next(190) - 20) / double(kPaneH);
    const int reach = i % 10 == 3 ? 60 : 5;
    double dx = (next(2 * reach + 1) - reach) / double(kPaneW), dy = (next(2 * reach + 1) - reach) / double(kPaneH);
    if (i % 5 == 0) dy = 0;
    if (i % 5 == 1) dx = 0;
    if (i % 5 == 2) dx = dy = 0;
    l.x = {x0, x0 + dx};
    l.y = {y0, y0 + dy};
    if (i % 7 == 0) {
      l.x.push_back(x0 + dx + next(9) / double(kPaneW));
      l.y.push_back(y0 + 2 * dy);
    }
    if (i == 1000) {  // far outside at both ends, crossing the area
      l.x = {-1.0e9, 1.0e9};
      l.y = {-5.0e8, 9.0e8};
    }
    lines.push_back(l);
  }
  return lines;
}

// One pane, selected, laid with a background: white, or stripes of
// colours among them the lines' own (so that some strokes paint pixels
// the colour they already have).
void kept_pane(int background) {
  kit::reset();
  kit::set_headless_screen(kPaneW, kPaneH + 20);
  kit::RootOptions r;
  r.title = "kept";
  kit::open_root(r);
  const int g = kit::split_command_bar(0, 0);
  ASSERT_GT(g, 0);
  kit::select_window(g);
  kit::set_colour_model(24);
  kit::clear_window(kit::rgb(255, 255, 255));
  if (background == 1) {
    const int stripes[4] = {kit::rgb(0, 0, 128), kit::rgb(255, 255, 0), kit::rgb(139, 0, 0), kit::rgb(0, 90, 0)};
    for (int k = 0; k < 10; ++k) {
      kit::set_colour(stripes[k % 4]);
      const double x1 = k / 10.0, x2 = (k + 1) / 10.0;
      const double fx[] = {x1, x2, x2, x1}, fy[] = {0, 0, 1, 1};
      kit::fill_polygon(fx, fy);
    }
  }
}

void draw_kept_lines(const std::vector<KeptLine>& lines, std::size_t from = 0, std::size_t to = SIZE_MAX) {
  for (std::size_t i = from; i < lines.size() && i < to; ++i) {
    const KeptLine& l = lines[i];
    kit::set_line_style(l.style);
    kit::set_line_width(l.width);
    kit::set_colour(l.colour);
    kit::move_to(l.x[0], l.y[0]);
    for (std::size_t k = 1; k < l.x.size(); ++k) kit::line_to(l.x[k], l.y[k]);
  }
  kit::set_line_style(0);
  kit::set_line_width(1);
}

// The lines over a background, painted as always.
kit::Image painted(const std::vector<KeptLine>& lines, int background) {
  kept_pane(background);
  draw_kept_lines(lines);
  kit::move_to(0, 0);
  return kit::grab_area();
}

// The same inside a kept-strokes scope with the file.
kit::Image kept(const std::vector<KeptLine>& lines, int background, const std::string& file) {
  kept_pane(background);
  kit::begin_kept_strokes(file);
  draw_kept_lines(lines);
  kit::end_kept_strokes();
  return kit::grab_area();
}

std::vector<unsigned char> file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void put_file_bytes(const std::string& path, const std::vector<unsigned char>& b) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

int pixels_differing(const kit::Image& a, const kit::Image& b) {
  if (a.px.size() != b.px.size()) return -1;
  int n = 0;
  for (std::size_t i = 0; i < a.px.size(); ++i) n += a.px[i] != b.px[i];
  return n;
}

TEST(KeptStrokes, PixelsAreThoseOfPaintingWhateverLiesUnder) {
  zvtest::ProgDir pd;
  const std::string file = pd.at("STROKES.CCH");
  const std::vector<KeptLine> lines = map_like_lines(777);
  const kit::Image on_white = painted(lines, 0), on_stripes = painted(lines, 1);
  ASSERT_GT(pixels_differing(on_white, on_stripes), 1000);
  // painted and kept on white, then laid from the file over the stripes
  // (the file is not written again: the pixels came from it)
  EXPECT_EQ(pixels_differing(kept(lines, 0, file), on_white), 0);
  const std::vector<unsigned char> stored = file_bytes(file);
  ASSERT_GT(stored.size(), 1000u);
  EXPECT_EQ(pixels_differing(kept(lines, 1, file), on_stripes), 0);
  EXPECT_EQ(file_bytes(file), stored) << "laid from the file, not painted";
  EXPECT_EQ(pixels_differing(kept(lines, 0, file), on_white), 0);
  // the other way round: kept over the stripes, where strokes paint
  // pixels of their own colour, laid on white
  fs::remove(file);
  EXPECT_EQ(pixels_differing(kept(lines, 1, file), on_stripes), 0);
  const std::vector<unsigned char> stored2 = file_bytes(file);
  EXPECT_EQ(pixels_differing(kept(lines, 0, file), on_white), 0);
  EXPECT_EQ(file_bytes(file), stored2);
}

TEST(KeptStrokes, OtherStrokesOrAnotherWindowSizeAreNotServed) {
  zvtest::ProgDir pd;
  const std::string file = pd.at("STROKES.CCH");
  std::vector<KeptLine> lines = map_like_lines(99);
  // two lines well inside the area, to be changed below
  lines[1503].x = {0.3, 0.6};
  lines[1503].y = {0.3, 0.5};
  lines[42].x = {0.2, 0.4};
  lines[42].y = {0.7, 0.7};
  lines[42].colour = lines[1503].colour = kit::rgb(0, 0, 128);
  lines[42].style = lines[1503].style = 0;
  lines[42].width = lines[1503].width = 1;
  EXPECT_EQ(pixels_differing(kept(lines, 0, file), painted(lines, 0)), 0);
  // one point moved by a pixel, one colour changed, one line dashed
  std::vector<KeptLine> moved = lines, recoloured = lines, dashed = lines;
  moved[1503].x[1] += 1.0 / kPaneW;
  recoloured[42].colour = kit::rgb(0, 200, 0);
  dashed[1503].style = 3;
  for (const auto* v : {&moved, &recoloured, &dashed}) {
    const kit::Image want = painted(*v, 0);
    ASSERT_GT(pixels_differing(want, painted(lines, 0)), 0);
    EXPECT_EQ(pixels_differing(kept(*v, 0, file), want), 0);
  }
  // the first set is still served after three others (the file keeps a few)
  const std::vector<unsigned char> before = file_bytes(file);
  EXPECT_EQ(pixels_differing(kept(dashed, 1, file), painted(dashed, 1)), 0);
  EXPECT_EQ(file_bytes(file), before);
  // a window of another size
  kit::reset();
  kit::set_headless_screen(kPaneW + 10, kPaneH + 20);
  kit::RootOptions r;
  kit::open_root(r);
  const int g = kit::split_command_bar(0, 0);
  kit::select_window(g);
  kit::clear_window(kit::rgb(255, 255, 255));
  draw_kept_lines(lines);
  kit::move_to(0, 0);
  const kit::Image wider = kit::grab_area();
  kit::clear_window(kit::rgb(255, 255, 255));
  kit::begin_kept_strokes(file);
  draw_kept_lines(lines);
  kit::end_kept_strokes();
  EXPECT_EQ(pixels_differing(kit::grab_area(), wider), 0);
}

TEST(KeptStrokes, DamagedFileIsPaintedOverAndWrittenAgain) {
  zvtest::ProgDir pd;
  const std::string file = pd.at("STROKES.CCH");
  const std::vector<KeptLine> lines = map_like_lines(4242);
  const kit::Image want = painted(lines, 1);
  kept(lines, 0, file);
  const std::vector<unsigned char> good = file_bytes(file);
  ASSERT_GT(good.size(), 100u);
  struct Damage {
    const char* what;
    void (*apply)(std::vector<unsigned char>&);
  };
  const Damage damages[] = {
      {"a pixel changed", [](std::vector<unsigned char>& b) { b[b.size() - 3] ^= 0x40; }},
      {"a run's place beyond the window",
       [](std::vector<unsigned char>& b) {
         // the first run's first pixel (after the head 16, length 4, hash
         // 8, key 16, width 4, height 4, count 4)
         for (int k = 0; k < 4; ++k) b[56 + k] = 0xFF;
       }},
      {"cut short", [](std::vector<unsigned char>& b) { b.resize(b.size() / 2); }},
      {"an entry's length past the end", [](std::vector<unsigned char>& b) { b[19] = 0x7F; }},
      {"another kind of file", [](std::vector<unsigned char>& b) { b[0] = 'X'; }},
      {"empty", [](std::vector<unsigned char>& b) { b.clear(); }},
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.what);
    std::vector<unsigned char> b = good;
    d.apply(b);
    put_file_bytes(file, b);
    EXPECT_EQ(pixels_differing(kept(lines, 1, file), want), 0);
    EXPECT_EQ(file_bytes(file).size(), good.size()) << "written again whole";
  }
  // not a plain file: a pipe (never waited on), a link to an endless
  // device, a file larger than any entries of this window: painted, and
  // what is there left as it was
  fs::remove(file);
  ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0);
  EXPECT_EQ(pixels_differing(kept(lines, 1, file), want), 0);
  EXPECT_TRUE(fs::is_fifo(file));
  fs::remove(file);
  fs::create_symlink("/dev/zero", file);
  EXPECT_EQ(pixels_differing(kept(lines, 1, file), want), 0);
  EXPECT_TRUE(fs::is_symlink(file));
  fs::remove(file);
  put_file_bytes(file, good);
  fs::resize_file(file, std::uintmax_t{1} << 30);  // sparse: no disk taken
  EXPECT_EQ(pixels_differing(kept(lines, 1, file), want), 0);
  EXPECT_LE(fs::file_size(file), good.size()) << "written again";
  // a folder in the file's place: painted, nothing written, no error left
  fs::remove(file);
  fs::create_directory(file);
  kept_pane(1);
  (void)kit::last_error();  // reading clears it
  kit::begin_kept_strokes(file);
  draw_kept_lines(lines);
  kit::end_kept_strokes();
  EXPECT_EQ(kit::peek_error(), 0);
  EXPECT_EQ(pixels_differing(kit::grab_area(), want), 0);
  EXPECT_TRUE(fs::is_directory(file));
}

// The pixels belong to the build that kept them: a sound file of another
// build whose pixels differ is painted over (the same file under this
// build's head is laid, so the pixels were there to be taken).
TEST(KeptStrokes, AnotherBuildsPixelsAreNotLaid) {
  zvtest::ProgDir pd;
  const std::string file = pd.at("STROKES.CCH");
  const std::vector<KeptLine> lines = map_like_lines(777);
  const kit::Image want = painted(lines, 1);
  kept(lines, 1, file);
  std::vector<unsigned char> b = file_bytes(file);
  ASSERT_GT(b.size(), 100u);
  // every kept pixel another colour, the entry's hash made whole again
  const std::size_t body = kit::kept::kHeadBytes + kit::kept::kEntryHeadBytes;
  const std::uint32_t len = static_cast<std::uint32_t>(b[16] | b[17] << 8 | b[18] << 16 | b[19] << 24);
  ASSERT_EQ(body + len, b.size()) << "one entry";
  const auto u32 = [&b](std::size_t at) {
    return static_cast<std::uint32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | b[at + 3] << 24);
  };
  const std::uint32_t nruns = u32(body + 24);
  ASSERT_GT(nruns, 0u);
  std::size_t q = body + 28;
  for (std::uint32_t r = 0; r < nruns; ++r) {
    const std::uint32_t count = u32(q + 4);
    for (std::uint32_t c = 0; c < count; ++c) b[q + 8 + 4 * static_cast<std::size_t>(c)] ^= 0x35;  // blue
    q += 8 + 4 * static_cast<std::size_t>(count);
  }
  ASSERT_EQ(q, b.size());
  const std::uint64_t sum = kit::kept::hash(b.data() + body, len);
  for (int k = 0; k < 8; ++k) b[20 + static_cast<std::size_t>(k)] = static_cast<unsigned char>(sum >> (8 * k));
  std::vector<unsigned char> other = b;
  other[8] ^= 1;  // the head's build
  put_file_bytes(file, other);
  EXPECT_EQ(pixels_differing(kept(lines, 1, file), want), 0) << "another build's pixels laid";
  EXPECT_NE(file_bytes(file), other) << "written again for this build";
  put_file_bytes(file, b);
  EXPECT_GT(pixels_differing(kept(lines, 1, file), want), 0) << "this build's file is laid as it is";
}

// A writer killed while it wrote the file leaves its hidden temporary
// (".NAME.XXXXXX"): the next use removes it; one still locked by a live
// writer stays.  Turned off (ZV_NO_MAP_CACHE), nothing is read or written.
TEST(KeptStrokes, DeadWritersTemporariesGoAndTheCacheCanBeTurnedOff) {
  zvtest::ProgDir pd;
  const std::string file = pd.at("STROKES.CCH");
  const std::string dead = pd.at(".STROKES.CCH.k1Ll3d"), live = pd.at(".STROKES.CCH.w0rk1n");
  put_file_bytes(dead, std::vector<unsigned char>(1000, 'x'));
  put_file_bytes(live, std::vector<unsigned char>(10, 'y'));
  const int fd = ::open(live.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
  const std::vector<KeptLine> lines = map_like_lines(4242);
  const kit::Image want = painted(lines, 0);
  EXPECT_EQ(pixels_differing(kept(lines, 0, file), want), 0);
  EXPECT_TRUE(fs::exists(file));
  EXPECT_FALSE(fs::exists(dead));
  EXPECT_TRUE(fs::exists(live));
  ::close(fd);
  EXPECT_EQ(kit::kept::remove_dead_temporaries(file, true), 1);
  EXPECT_FALSE(fs::exists(live));

  const std::string off = pd.at("OFF.CCH");
  ::setenv("ZV_NO_MAP_CACHE", "1", 1);
  EXPECT_EQ(pixels_differing(kept(lines, 0, off), want), 0);
  EXPECT_EQ(pixels_differing(kept(lines, 0, off), want), 0);
  EXPECT_FALSE(fs::exists(off));
  ::unsetenv("ZV_NO_MAP_CACHE");
}

TEST(KeptStrokes, OtherDrawingInsideKeepsItsPlace) {
  zvtest::ProgDir pd;
  const std::string file = pd.at("STROKES.CCH");
  const std::vector<KeptLine> lines = map_like_lines(31337);
  // a fill over half the strokes, more strokes over it, text, a picture
  // saved half-way: the same pixels and the same saved picture as without
  // the scope, whether the first half's pixels come from the file or not
  auto draw = [&](bool scoped, const std::string& picture) {
    kept_pane(0);
    if (scoped) kit::begin_kept_strokes(file);
    draw_kept_lines(lines, 0, 1200);
    EXPECT_EQ(kit::save_picture(picture), 0);
    kit::set_colour(kit::rgb(0, 160, 0));
    const double fx[] = {0.1, 0.9, 0.5}, fy[] = {0.1, 0.2, 0.9};
    kit::fill_polygon(fx, fy);
    draw_kept_lines(lines, 1200);
    kit::set_colour(kit::rgb(0, 0, 0));
    kit::text(0.05, 0.5, "TEXT OVER");
    draw_kept_lines(lines, 0, 300);
    if (scoped) kit::end_kept_strokes();
    kit::move_to(0, 0);
    return kit::grab_area();
  };
  const kit::Image want = draw(false, pd.at("WANT.PNG"));
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    EXPECT_EQ(pixels_differing(draw(true, pd.at("GOT.PNG")), want), 0);
    kit::Image a, b;
    ASSERT_EQ(kit::read_image(pd.at("WANT.PNG"), a), 0);
    ASSERT_EQ(kit::read_image(pd.at("GOT.PNG"), b), 0);
    EXPECT_EQ(pixels_differing(a, b), 0);
  }
  // a scope of strokes only, after the one above: served from the file
  // only when its strokes were held whole (here they were not kept)
  EXPECT_EQ(pixels_differing(kept(lines, 0, file), painted(lines, 0)), 0);
}

}  // namespace
