// A window's picture drawn again at a new size from its recorded drawing
// (the picture file the kit saved brings the drawing along), and where the
// kit puts a child window that must stay clear of the main window.
#include <gtest/gtest.h>

#include <filesystem>
#include <span>
#include <string>

#include "kit/kit.h"
#include "support/progdir.h"

namespace fs = std::filesystem;

namespace {

constexpr int kWhite = kit::rgb(255, 255, 255);

// A root of w x (h + 20) with one graphics pane of w x h, selected, white.
int pane(int w, int h) {
  kit::reset();
  kit::set_headless_screen(w, h + 20);  // the status bar takes 20
  kit::RootOptions r;
  r.title = "redraw";
  kit::open_root(r);
  int g = kit::split_command_bar(0, 0);
  EXPECT_GT(g, 0);
  kit::select_window(g);
  kit::clear_window(kWhite);
  return g;
}

// A picture touching all four edges: a red frame, a blue diagonal, a green
// box in the lower right corner and a text row at the top right.
void draw_picture() {
  kit::set_colour(kit::rgb(255, 0, 0));
  const double fx[] = {0, 1, 1, 0, 0}, fy[] = {0, 0, 1, 1, 0};
  kit::polyline(std::span<const double>(fx), std::span<const double>(fy));
  kit::set_colour(kit::rgb(0, 0, 255));
  kit::move_to(0, 0);
  kit::line_to(1, 1);
  kit::set_colour(kit::rgb(0, 160, 0));
  const double bx[] = {0.8, 1.0, 1.0, 0.8}, by[] = {0.0, 0.0, 0.2, 0.2};
  kit::fill_polygon(std::span<const double>(bx), std::span<const double>(by));
  kit::set_colour(kit::rgb(0, 0, 0));
  kit::set_text_cell_pixels(8, 13);
  kit::set_text_align(2);
  kit::text(1.0, 0.9, "KEY 5760");
  kit::set_text_align(0);
}

int count(const kit::Image& img, int colour, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = std::max(0, y0); y < std::min(img.height, y1); ++y)
    for (int x = std::max(0, x0); x < std::min(img.width, x1); ++x) n += img.at(x, y) == colour;
  return n;
}

}  // namespace

// Grown and shrunk: the reloaded picture is drawn again at the new size, so
// the frame runs along the new edges, the diagonal joins the new corners, the
// corner box fills the new corner and the right-aligned text stays whole.
TEST(KitRedraw, SavedPictureIsDrawnAgainAtTheNewSize) {
  zvtest::ProgDir pd;
  struct Case {
    int w, h;
  } sizes[] = {{300, 200}, {120, 90}, {160, 120}};
  for (const Case& c : sizes) {
    int g = pane(160, 120);
    draw_picture();
    const std::string file = pd.at("DA.BMP");
    ASSERT_EQ(kit::save_picture(file), 0);
    ASSERT_TRUE(kit::resize_window(kit::kRootWindow, c.w, c.h + 20));
    kit::select_window(g);
    ASSERT_EQ(kit::area_width(), c.w);
    ASSERT_EQ(kit::area_height(), c.h);
    kit::clear_window(kWhite);
    ASSERT_EQ(kit::load_picture(file), 0);
    kit::Image img = kit::grab_area();
    ASSERT_EQ(img.width, c.w);
    ASSERT_EQ(img.height, c.h);
    const int red = kit::rgb(255, 0, 0), blue = kit::rgb(0, 0, 255), green = kit::rgb(0, 160, 0);
    // the frame on every edge of the new area (no white margin, nothing cut)
    EXPECT_GT(count(img, red, 0, 0, c.w, 1), c.w / 2) << c.w;                // top row
    EXPECT_GT(count(img, red, 0, 0, 1, c.h), c.h / 2) << c.w;                // left column
    EXPECT_GT(count(img, red, c.w - 1, 0, c.w, c.h), c.h / 3) << c.w;        // right column
    // the diagonal reaches both new corners
    EXPECT_GT(count(img, blue, 0, c.h - 4, 4, c.h), 0) << c.w;
    EXPECT_GT(count(img, blue, c.w - 4, 0, c.w, 4), 0) << c.w;
    // the corner box fills the new lower right fifth
    const int bw = c.w / 5, bh = c.h / 5;
    EXPECT_GT(count(img, green, c.w - bw, c.h - bh, c.w, c.h), bw * bh / 2) << c.w;
    EXPECT_EQ(count(img, green, 0, 0, c.w - bw - 2, c.h), 0) << c.w;
    // the right-aligned text is inside the area, its last letter at the edge
    EXPECT_GT(count(img, kit::rgb(0, 0, 0), c.w - 10, 0, c.w, c.h / 2), 0) << c.w;
  }
}

// The same size: the file is pasted pixel for pixel, and the window takes
// the drawing over, so a later resize still draws it again.  A file changed
// by someone else is only pasted.
TEST(KitRedraw, SameSizeIsPastedAndChangedFilesAreOnlyPasted) {
  zvtest::ProgDir pd;
  int g = pane(160, 120);
  draw_picture();
  const std::string file = pd.at("DA.BMP");
  ASSERT_EQ(kit::save_picture(file), 0);
  const kit::Image before = kit::grab_area();
  kit::clear_window(kWhite);
  ASSERT_EQ(kit::load_picture(file), 0);
  EXPECT_EQ(kit::grab_area().px, before.px);
  // save again from the loaded window: the drawing came along
  const std::string again = pd.at("AGAIN.BMP");
  ASSERT_EQ(kit::save_picture(again), 0);
  ASSERT_TRUE(kit::resize_window(kit::kRootWindow, 320, 260));
  kit::select_window(g);
  ASSERT_EQ(kit::load_picture(again), 0);
  kit::Image big = kit::grab_area();
  EXPECT_GT(count(big, kit::rgb(0, 0, 255), 316, 0, 320, 4), 0);  // diagonal at the new corner

  // another writer replaced the file: pasted as it is, white beyond it
  kit::Image small;
  small.width = 50;
  small.height = 40;
  small.px.assign(50 * 40, kit::rgb(10, 20, 30));
  ASSERT_EQ(kit::write_image(file, small), 0);
  kit::clear_window(kWhite);
  ASSERT_EQ(kit::load_picture(file), 0);
  kit::Image pasted = kit::grab_area();
  EXPECT_EQ(pasted.at(49, 39), kit::rgb(10, 20, 30));
  EXPECT_EQ(pasted.at(60, 50), kWhite);
}

// Pictures kept in memory: whatever changes the window after the save (each
// way the kit changes a window's pixels), the picture loaded back is the one
// saved, pixel for pixel; a picture saved twice unchanged, or never changed
// before the run ends, is the same too.
TEST(KitRedraw, MemoryPictureIsThePictureSavedWhateverChangesTheWindowAfter) {
  using Change = void (*)(int g, const std::string& other);  // other: a second picture's path
  struct Case {
    const char* what;
    Change change;
  } cases[] = {
      {"a line", [](int, const std::string&) {
         kit::set_colour(kit::rgb(255, 0, 255));
         kit::move_to(0, 0.5);
         kit::line_to(1, 0.5);
       }},
      {"a filled polygon", [](int, const std::string&) {
         kit::set_colour(kit::rgb(255, 128, 0));
         const double x[] = {0.1, 0.6, 0.6}, y[] = {0.1, 0.1, 0.7};
         kit::fill_polygon(std::span<const double>(x), std::span<const double>(y));
       }},
      {"a text", [](int, const std::string&) {
         kit::set_colour(kit::rgb(0, 0, 0));
         kit::text(0.1, 0.2, "CHANGED");
       }},
      {"a marker", [](int, const std::string&) { kit::marker(0.5, 0.5, 15); }},
      {"a cleared window", [](int, const std::string&) { kit::clear_window(kit::rgb(20, 40, 60)); }},
      {"an exclusive-or line", [](int, const std::string&) {
         kit::set_draw_mode(3);
         kit::move_to(0, 0);
         kit::line_to(1, 1);
         kit::set_draw_mode(0);
       }},
      {"a pasted image", [](int, const std::string&) {
         kit::Image img;
         img.width = 30;
         img.height = 20;
         img.px.assign(30 * 20, kit::rgb(1, 2, 3));
         kit::put_area_image(img, 5, 5);
       }},
      {"another picture loaded", [](int, const std::string& other) {
         kit::clear_window(kit::rgb(200, 0, 0));
         ASSERT_EQ(kit::save_picture(other), 0);
         kit::clear_window(kWhite);
         ASSERT_EQ(kit::load_picture(other), 0);
       }},
      {"the window resized", [](int g, const std::string&) {
         ASSERT_TRUE(kit::resize_window(kit::kRootWindow, 100, 80));
         ASSERT_TRUE(kit::resize_window(kit::kRootWindow, 160, 140));
         kit::select_window(g);
       }},
      {"nothing", [](int, const std::string&) {}},
  };
  for (const Case& c : cases) {
    zvtest::ProgDir pd;
    int g = pane(160, 120);
    kit::keep_pictures_in_memory({"DA.BMP", "DA1.BMP", "OTHER.BMP"});
    draw_picture();
    const kit::Image saved = kit::grab_area();
    ASSERT_EQ(kit::save_picture(pd.at("DA.BMP")), 0) << c.what;
    ASSERT_EQ(kit::save_picture(pd.at("DA1.BMP")), 0) << c.what;  // the same picture again
    EXPECT_FALSE(fs::exists(pd.at("DA.BMP"))) << c.what;          // kept in memory, no file
    kit::set_area(0, 0, 1, 1);
    c.change(g, pd.at("OTHER.BMP"));
    kit::select_window(g);
    kit::set_area(0, 0, 1, 1);
    for (const char* name : {"DA.BMP", "DA1.BMP"}) {
      kit::clear_window(kit::rgb(9, 9, 9));
      ASSERT_TRUE(kit::picture_exists(pd.at(name))) << c.what;
      ASSERT_EQ(kit::load_picture(pd.at(name)), 0) << c.what << " " << name;
      const kit::Image back = kit::grab_area();
      ASSERT_EQ(back.width, saved.width) << c.what;
      ASSERT_EQ(back.height, saved.height) << c.what;
      EXPECT_EQ(back.px, saved.px) << c.what << " " << name;
    }
  }
  // loaded back into the unchanged window, and into another window of the
  // same size, while the window still holds it; then the window changes and
  // it is loaded again
  {
    zvtest::ProgDir pd;
    int g = pane(160, 120);
    const kit::SplitResult two = kit::split_pane(g, kit::SplitMode::SideBySide, 1, 1, "", "");
    ASSERT_GT(two.second, 0);
    kit::select_window(two.first);
    kit::clear_window(kWhite);
    kit::keep_pictures_in_memory({"DA.BMP"});
    draw_picture();
    const kit::Image saved = kit::grab_area();
    ASSERT_EQ(kit::save_picture(pd.at("DA.BMP")), 0);
    ASSERT_EQ(kit::load_picture(pd.at("DA.BMP")), 0);
    EXPECT_EQ(kit::grab_area().px, saved.px);
    kit::select_window(two.second);
    kit::clear_window(kit::rgb(9, 9, 9));
    ASSERT_EQ(kit::area_width(), saved.width);
    ASSERT_EQ(kit::load_picture(pd.at("DA.BMP")), 0);
    EXPECT_EQ(kit::grab_area().px, saved.px);
    kit::select_window(two.first);
    kit::clear_window(kit::rgb(9, 9, 9));
    ASSERT_EQ(kit::load_picture(pd.at("DA.BMP")), 0);
    EXPECT_EQ(kit::grab_area().px, saved.px);
  }
  // a window closed with its picture still kept: the picture stays whole
  {
    zvtest::ProgDir pd;
    int g = pane(160, 120);
    kit::keep_pictures_in_memory({"DA.BMP"});
    draw_picture();
    const kit::Image saved = kit::grab_area();
    ASSERT_EQ(kit::save_picture(pd.at("DA.BMP")), 0);
    kit::RootOptions r;
    r.title = "again";
    kit::open_root(r);  // every window below the root goes
    g = kit::split_command_bar(0, 0);
    kit::select_window(g);
    ASSERT_EQ(kit::load_picture(pd.at("DA.BMP")), 0);
    EXPECT_EQ(kit::grab_area().px, saved.px);
  }
  kit::reset();
}

// Beside the main window when the screen has room on its right, else over
// the lower right corner of the main window's picture, above its status bar
// (wherever the main window lies on the screen): never over the main
// window's menu, toolbar and command bar, and never apart from it below.
TEST(KitRedraw, ChildPlacedBesideOrOverTheMainWindow) {
  struct Case {
    int rx, ry, rw, rh, sw, sh;
    int x, y;
  } cases[] = {
      {0, 0, 800, 600, 1366, 768, 808, 0},     // beside
      {0, 0, 1300, 500, 1366, 768, 1132, 438}, // room below, none beside: over its corner
      {0, 0, 1366, 768, 1366, 768, 1198, 706}, // fills the screen: lower right corner
      {50, 30, 900, 720, 1024, 768, 782, 688},  // no room beside or below: over its corner, not the screen's
  };
  for (const Case& c : cases) {
    int x = -1, y = -1;
    kit::place_beside(c.rx, c.ry, c.rw, c.rh, c.sw, c.sh, 160, 30, x, y);
    EXPECT_EQ(x, c.x) << c.rw << "x" << c.rh;
    EXPECT_EQ(y, c.y) << c.rw << "x" << c.rh;
  }
  // through open_child: the maximised root of the headless screen
  kit::reset();
  kit::RootOptions r;
  r.flags |= kit::kWinMaximised;
  kit::open_root(r);
  int anim = kit::open_child({"Animation Control", 750, 0, 160, 30, kit::kWinOwned | kit::kWinBesideRoot, 0});
  ASSERT_GT(anim, 0);
  kit::WindowInfo i = kit::window_info(anim);
  EXPECT_GE(i.y, 100);  // well below the menu, toolbar and command bar
  EXPECT_LE(i.x + i.width, kit::screen_width());
  EXPECT_LE(i.y + i.height, kit::screen_height());
}
