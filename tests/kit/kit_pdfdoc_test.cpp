// The PDF writer of the user guide: pictures drawn into a page.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "kit/kit.h"
#include "kit/pdfdoc.h"
#include "support/missing.h"
#include "support/progdir.h"

namespace {
namespace fs = std::filesystem;

// A 40 x 20 picture: the left half red, the right half blue.
std::string two_colour_png(zvtest::ProgDir& dir) {
  kit::Image img;
  img.width = 40;
  img.height = 20;
  img.px.resize(static_cast<std::size_t>(img.width) * img.height);
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x)
      img.px[static_cast<std::size_t>(y) * img.width + x] = x < 20 ? kit::rgb(255, 0, 0) : kit::rgb(0, 0, 255);
  const std::string path = dir.at("two.png");
  EXPECT_EQ(kit::write_image(path, img), 0);
  return path;
}

TEST(KitPdf, PictureIsDrawnScaledIntoItsBox) {
  zvtest::ProgDir dir;
  const std::string png = two_colour_png(dir);
  int w = 0, h = 0;
  ASSERT_TRUE(kit::pdf::Document::png_size(png, w, h));
  EXPECT_EQ(w, 40);
  EXPECT_EQ(h, 20);
  const std::string pdf = dir.at("doc.pdf");
  {
    kit::pdf::Document doc(pdf, 200.0, 200.0);
    // 40 x 20 pixels into a 160 x 80 point box at (20, 60)
    EXPECT_TRUE(doc.image(png, 20.0, 60.0, 160.0, 80.0));
    ASSERT_TRUE(doc.finish()) << doc.error();
  }
  ASSERT_GT(fs::file_size(pdf), 0u);
  if (std::system("command -v pdftoppm > /dev/null 2>&1") != 0) ZV_SKIP_MISSING() << "no pdftoppm (poppler-utils)";
  // rendered at 72 dpi one pixel is one point
  const std::string cmd = "pdftoppm -r 72 -png -singlefile '" + pdf + "' '" + dir.at("page") + "'";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  kit::Image page;
  ASSERT_EQ(kit::read_image(dir.at("page.png"), page), 0);
  ASSERT_EQ(page.width, 200);
  auto is = [&](int x, int y, int r, int g, int b) {
    const int c = page.at(x, y);
    return std::abs((c & 255) - r) < 40 && std::abs(((c >> 8) & 255) - g) < 40 && std::abs(((c >> 16) & 255) - b) < 40;
  };
  EXPECT_TRUE(is(60, 100, 255, 0, 0));     // left half of the box: red
  EXPECT_TRUE(is(140, 100, 0, 0, 255));    // right half: blue
  EXPECT_TRUE(is(100, 30, 255, 255, 255));  // above the box: the white page
  EXPECT_TRUE(is(100, 170, 255, 255, 255)); // below it
}

TEST(KitPdf, MissingPictureDrawsNothingAndTheDocumentGoesOn) {
  zvtest::ProgDir dir;
  int w = 1, h = 1;
  EXPECT_FALSE(kit::pdf::Document::png_size(dir.at("none.png"), w, h));
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 0);
  kit::pdf::Document doc(dir.at("doc.pdf"), 200.0, 200.0);
  EXPECT_FALSE(doc.image(dir.at("none.png"), 10.0, 10.0, 50.0, 50.0));
  EXPECT_TRUE(doc.ok());
  doc.text(kit::pdf::Face::Serif, 10.0, 10.0, 100.0, "still writing");
  EXPECT_TRUE(doc.finish()) << doc.error();
}

}  // namespace
