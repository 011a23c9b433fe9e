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
//
//   pictink PICTURE MAP note
//
// leaves out the line under the label lines as well, where a field of one
// value says so (the picture of a constant field is otherwise the map
// alone).
//
//   pictink PICTURE FRAME frame
//
// leaves out the colour bar along the bottom edge as well as the label
// lines: a section's bare frame (the picture its set-up draws) has no bar,
// which every display of the section draws, so that a display that drew
// nothing on the frame but the bar prints 0.
//
//   pictink -
//
// reads one comparison a line from standard input, "PICTURE<TAB>OTHER",
// "PICTURE<TAB>OTHER<TAB>all" or "PICTURE<TAB>OTHER<TAB>frame", and prints one count a line in their order
// (-1 for a picture that cannot be read).  The word sweep compares
// thousands of pictures, each against the one before it and the bare map:
// one process reads each picture once (the last pictures read are kept).
#include <array>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>

#include "display/colorbar.h"
#include "kit/kit.h"

namespace {

constexpr int kLabelRows = 72;
// The line under the label lines that says a field is constant.
constexpr int kNoteRows = 14;

// The rows compared: every row, the rows below the label lines, or those
// and above the colour bar.
enum class Rows { all, below_labels, frame, below_note };

Rows rows_named(std::string_view word) {
  if (word == "all") return Rows::all;
  if (word == "frame") return Rows::frame;
  if (word == "note") return Rows::below_note;
  return Rows::below_labels;
}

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


// The pixels of PIC that differ from MAP (or from PIC's background when MAP
// is missing or of another size) in the rows asked.
long count_ink(const kit::Image& pic, const kit::Image* map, Rows rows) {
  const bool same = map != nullptr && map->width == pic.width && map->height == pic.height;
  const int bg = same ? 0 : background(pic);
  const int last = rows == Rows::frame ? pic.height - zv::clrbar_rows(pic.height) : pic.height;
  long ink = 0;
  const int first = rows == Rows::all ? 0 : rows == Rows::below_note ? kLabelRows + kNoteRows : kLabelRows;
  for (int y = first; y < last; ++y) {
    for (int x = 0; x < pic.width; ++x) {
      const int ref = same ? map->at(x, y) : bg;
      if (pic.at(x, y) != ref) ++ink;
    }
  }
  return ink;
}

bool readable(const std::string& path, kit::Image& img) {
  return kit::read_image(path, img) == 0 && img.width > 0 && img.height > 0;
}

// The last few pictures read, by name: a sweep compares each picture with
// the one before it and with the bare map.  A picture read is never put in
// the place of the one the comparison holds (`held`): the two would then be
// the same picture, and a picture that drew would count as drawing nothing.
class Recent {
 public:
  const kit::Image* get(const std::string& path, const kit::Image* held = nullptr) {
    for (auto& e : kept_)
      if (e.path == path) return e.ok ? &e.img : nullptr;
    if (held != nullptr && &kept_[next_].img == held) next_ = (next_ + 1) % kept_.size();
    Entry& e = kept_[next_];
    next_ = (next_ + 1) % kept_.size();
    e.path = path;
    e.ok = readable(path, e.img);
    return e.ok ? &e.img : nullptr;
  }

 private:
  struct Entry {
    std::string path;
    kit::Image img;
    bool ok = false;
  };
  std::array<Entry, 4> kept_{};
  std::size_t next_ = 0;
};

int compare_list() {
  Recent recent;
  std::string line;
  char buf[4096];
  while (std::fgets(buf, sizeof buf, stdin) != nullptr) {
    line = buf;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    const auto t1 = line.find('\t');
    if (t1 == std::string::npos) {
      std::printf("-1\n");
      continue;
    }
    const auto t2 = line.find('\t', t1 + 1);
    const std::string pic_name = line.substr(0, t1);
    const std::string other_name = line.substr(t1 + 1, t2 == std::string::npos ? std::string::npos : t2 - t1 - 1);
    const Rows rows = t2 == std::string::npos ? Rows::below_labels : rows_named(std::string_view(line).substr(t2 + 1));
    // The other picture first: the cache then keeps the bare map and the
    // picture before longest.
    const kit::Image* other = recent.get(other_name);
    const kit::Image* pic = recent.get(pic_name, other);
    if (pic == nullptr) {
      std::printf("-1\n");
      continue;
    }
    std::printf("%ld\n", count_ink(*pic, other, rows));
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string_view(argv[1]) == "-") return compare_list();
  const Rows rows = argc == 4 ? rows_named(argv[3]) : Rows::below_labels;
  if (argc != 3 && (argc != 4 || rows == Rows::below_labels)) {
    std::fprintf(stderr, "usage: pictink PICTURE MAP [all|frame|note] | pictink -\n");
    return 2;
  }
  kit::Image pic, map;
  if (!readable(argv[1], pic)) {
    std::fprintf(stderr, "pictink: cannot read %s\n", argv[1]);
    return 2;
  }
  const bool same = kit::read_image(argv[2], map) == 0;
  std::printf("%ld\n", count_ink(pic, same ? &map : nullptr, rows));
  return 0;
}
