// pictink: how much a picture draws beyond the bare map under it.
//
//   pictink PICTURE MAP
//
// Prints the number of pixels of PICTURE that differ from MAP (a picture of
// the same window showing the map alone), below the label lines at the top
// (the first 72 rows, where the three label lines go).  A
// picture of another size than MAP (a panel layout, a diagram without a
// map) is counted against its own background colour (the most common
// colour of its border) instead.  Exit status 2 when a picture cannot be
// read.  The user guide's example check uses it: a display that drew only
// the map, or nothing, prints 0.
//
//   pictink PICTURE OTHER all
//
// counts the differing pixels of every row, the label lines too (two
// pictures of the same display compared whole).
#include <cstdio>
#include <map>
#include <string>
#include <string_view>

#include "kit/kit.h"

namespace {

constexpr int kLabelRows = 72;

int background(const kit::Image& img) {
  std::map<int, long> count;
  for (int x = 0; x < img.width; ++x) {
    ++count[img.at(x, 0)];
    ++count[img.at(x, img.height - 1)];
  }
  for (int y = 0; y < img.height; ++y) {
    ++count[img.at(0, y)];
    ++count[img.at(img.width - 1, y)];
  }
  int best = 0;
  long most = -1;
  for (const auto& [c, n] : count) {
    if (n > most) {
      most = n;
      best = c;
    }
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  const bool all_rows = argc == 4 && std::string_view(argv[3]) == "all";
  if (argc != 3 && !all_rows) {
    std::fprintf(stderr, "usage: pictink PICTURE MAP [all]\n");
    return 2;
  }
  kit::Image pic, map;
  if (kit::read_image(argv[1], pic) != 0 || pic.width <= 0 || pic.height <= 0) {
    std::fprintf(stderr, "pictink: cannot read %s\n", argv[1]);
    return 2;
  }
  const bool same = kit::read_image(argv[2], map) == 0 && map.width == pic.width && map.height == pic.height;
  const int bg = same ? 0 : background(pic);
  long ink = 0;
  for (int y = all_rows ? 0 : kLabelRows; y < pic.height; ++y) {
    for (int x = 0; x < pic.width; ++x) {
      const int ref = same ? map.at(x, y) : bg;
      if (pic.at(x, y) != ref) ++ink;
    }
  }
  std::printf("%ld\n", ink);
  return 0;
}
