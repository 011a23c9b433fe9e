#pragma once
// The marks of one colour in a saved picture: each set of pixels of that
// colour joined side by side or corner to corner, with its box (for
// counting characters, barbs or labels drawn in a colour of their own).
#include <algorithm>
#include <cstddef>
#include <vector>

#include "kit/kit.h"

namespace zvtest {

struct Mark {
  int height = 0, width = 0, bottom = 0;
  int top = 0, left = 0, right = 0;
  int pixels = 0;
};

// The marks of `colour` whose pixels lie in the rows y0 to y1 and the
// columns x0 to x1 (inclusive; the whole picture by default).
inline std::vector<Mark> marks_of(const kit::Image& img, int colour, int x0 = 0, int y0 = 0, int x1 = -1,
                                  int y1 = -1) {
  if (x1 < 0) x1 = img.width - 1;
  if (y1 < 0) y1 = img.height - 1;
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, img.width - 1);
  y1 = std::min(y1, img.height - 1);
  std::vector<Mark> out;
  const auto index = [&](int x, int y) {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(img.width) + static_cast<std::size_t>(x);
  };
  std::vector<char> seen(img.px.size(), 0);
  std::vector<std::size_t> stack;
  for (int ys = y0; ys <= y1; ++ys)
    for (int xs = x0; xs <= x1; ++xs) {
      const std::size_t at = index(xs, ys);
      if (seen[at] || img.px[at] != colour) continue;
      Mark m{1, 1, ys, ys, xs, xs, 0};
      seen[at] = 1;
      stack.assign(1, at);
      while (!stack.empty()) {
        const std::size_t p = stack.back();
        stack.pop_back();
        ++m.pixels;
        const int x = static_cast<int>(p % static_cast<std::size_t>(img.width));
        const int y = static_cast<int>(p / static_cast<std::size_t>(img.width));
        m.top = std::min(m.top, y);
        m.bottom = std::max(m.bottom, y);
        m.left = std::min(m.left, x);
        m.right = std::max(m.right, x);
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            const int nx = x + dx, ny = y + dy;
            if (nx < x0 || ny < y0 || nx > x1 || ny > y1) continue;
            const std::size_t n = index(nx, ny);
            if (seen[n] || img.px[n] != colour) continue;
            seen[n] = 1;
            stack.push_back(n);
          }
      }
      m.height = m.bottom - m.top + 1;
      m.width = m.right - m.left + 1;
      out.push_back(m);
    }
  return out;
}

}  // namespace zvtest
