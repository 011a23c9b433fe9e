// Element-wise grid kernels.
#include "kernels/gridops.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "common/projection.h"
#include "common/runlog.h"
#include "common/words.h"

namespace zv {
namespace {

// The T values are limits for reading and the M values are markers for writing. Both markers
// exceed T25, so a point marked by one kernel is missing to those that test against T25.
constexpr float T25 = 1.0E25f;
constexpr float T29 = 1.0E29f;
constexpr float T30 = 1.0E30f;
constexpr float M30 = 1.0E30f;
constexpr float M31 = 9.9E31f;
constexpr float DEG = kDirectionDegPerRad;

// The window limited to the grid (a window outside the array would read and
// write past it); returns false when nothing is left.
struct Win {
  // Bounds count from 1 and include both ends.
  int i1, i2, j1, j2;
};
// On a grid of 10 columns, 0 to 12 becomes 1 to 10. A reversed window such as 5 to 3 returns
// false, and the callers then write nothing.
bool clip(int nx, int ny, int i1, int i2, int j1, int j2, Win& w) {
  w.i1 = std::max(i1, 1);
  w.i2 = std::min(i2, nx);
  w.j1 = std::max(j1, 1);
  w.j2 = std::min(j2, ny);
  return w.i1 <= w.i2 && w.j1 <= w.j2;
}

void trace(const char* text) {
  if (g_trace) logline(text);
}
// Only the logging is skipped when tracing is off; callers have built their text by then.
void trace(const std::string& text) {
  if (g_trace) logline(text);
}

// Apply f(k) to every point of the window, rows outer and columns inner.
template <class F>
void for_window(int nx, const Win& w, F f) {
  for (int j = w.j1; j <= w.j2; ++j) {
    // With nx 10, column 3 of row 2 is index 10 + 2 = 12.
    std::size_t row = static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(nx);
    for (int i = w.i1; i <= w.i2; ++i) f(row + static_cast<std::size_t>(i - 1));
  }
}

}  // namespace

void GSUMDF(const float* a, const float* b, float* c, std::int16_t flag, int nx, int ny,
            std::int16_t i1, std::int16_t i2, std::int16_t j1, std::int16_t j2) {
  trace("gsumdf start " + std::to_string(flag));
  Win w;
  if (clip(nx, ny, i1, i2, j1, j2, w)) {
    // Only the sign of flag counts: 0 and above adds b, below 0 subtracts it.
    const float s = flag >= 0 ? 1.0f : -1.0f;
    for_window(nx, w, [&](std::size_t k) {
      // Each point depends on its own index alone, so c may be the same grid as a or b.
      float av = a[k], bv = b[k];
      c[k] = (av > T25 || bv > T25) ? M30 : av + s * bv;
    });
  }
  trace("gsumdf end");
}

void GMLTDV(const float* a, const float* b, float* c, std::int16_t flag, int nx, int ny,
            std::int16_t i1, std::int16_t i2, std::int16_t j1, std::int16_t j2) {
  trace("gmltdv start " + std::to_string(flag));
  Win w;
  if (clip(nx, ny, i1, i2, j1, j2, w)) {
    if (flag >= 0) {
      for_window(nx, w, [&](std::size_t k) {
        float av = a[k], bv = b[k];
        c[k] = (av > T25 || bv > T25) ? M30 : av * bv;
      });
    } else {
      for_window(nx, w, [&](std::size_t k) {
        float av = a[k], bv = b[k];
        if (av > T25 || bv > T25) {
          c[k] = M30;
          return;
        }
        // NaN fails the magnitude test and divides by +1e-25 too.
        if (!(std::fabs(bv) > 1.0E-25f)) bv = std::signbit(bv) && !std::isnan(bv) ? -1.0E-25f : 1.0E-25f;
        // The divisor is now at least 1.0E-25 in size: 5 over 0 gives about 5.0E25, which is above
        // T25 and so reads as missing later, while 0 over 0 gives 0.
        c[k] = av / bv;
      });
    }
  }
  trace("gmltdv end");
}

void GADDC(const float* a, float* c, float constant, int nx, int ny, std::int16_t i1,
           std::int16_t i2, std::int16_t j1, std::int16_t j2) {
  trace("gaddc start " + std::to_string(constant));
  Win w;
  // Missing points are marked with M30 here, whereas GMULTC and GPOWER write M31.
  if (clip(nx, ny, i1, i2, j1, j2, w))
    for_window(nx, w, [&](std::size_t k) { c[k] = a[k] > T25 ? M30 : a[k] + constant; });
  trace("gaddc end");
}

void GMULTC(const float* a, float* c, float constant, int nx, int ny, int i1, int i2, int j1,
            int j2) {
  trace("gmultc start " + std::to_string(j1) + " " + std::to_string(j2) + " " +
        std::to_string(i1) + " " + std::to_string(i2));
  Win w;
  if (clip(nx, ny, i1, i2, j1, j2, w))
    for_window(nx, w, [&](std::size_t k) { c[k] = a[k] > T25 ? M31 : a[k] * constant; });
  trace("gmultc end");
}

void GPOWER(const float* a, float* c, float power, int nx, int ny, int i1, int i2, int j1,
            int j2) {
  trace("gpower start " + std::to_string(j1) + " " + std::to_string(j2) + " " +
        std::to_string(i1) + " " + std::to_string(i2));
  Win w;
  if (clip(nx, ny, i1, i2, j1, j2, w)) {
    // The finite test is needed because trunc leaves infinity equal to itself, which would pass as
    // a whole number.
    const bool integral = std::isfinite(power) && std::trunc(power) == power;
    for_window(nx, w, [&](std::size_t k) {
      float av = a[k];
      // A negative base needs a whole power of at least 1: -2 to the power 3 gives -8, while
      // powers 0.5, 0 and -1 give the missing marker.
      if (av > T25 || (av < 0.0f && (power < 1.0f || !integral))) {
        c[k] = M31;
        return;
      }
      float r = std::pow(av, power);
      // 0 to a negative power (or an overflow) is no value either.
      c[k] = std::isfinite(r) ? r : M31;
    });
  }
  trace("gpower end");
}

void MAXMIN(float* a, const float* b, int nx, int ny, std::int16_t i1, std::int16_t i2,
            std::int16_t j1, std::int16_t j2, std::int16_t flag) {
  trace("maxmin start");
  Win w;
  if (clip(nx, ny, i1, i2, j1, j2, w)) {
    for_window(nx, w, [&](std::size_t k) {
      float av = a[k], bv = b[k];
      // A value above T30 in either grid leaves a unchanged, so a gap in a is not filled from b.
      if (av > T30 || bv > T30) return;
      // A flag of 0 takes the smaller value, as a negative one does.
      a[k] = flag > 0 ? std::max(av, bv) : std::min(av, bv);
    });
  }
  trace("maxmin end");
}

void GMATH(const float* a, float* b, std::string_view code, int nx, int ny, std::int16_t i1,
           std::int16_t i2, std::int16_t j1, std::int16_t j2) {
  trace("gmath start");
  enum Fn { SINE, COSN, TNGT, ATAN, ALOG, LG10, ABSV, ASIN, ACOS, EXPP, EX10, INVS, SQRT, NONE };
  // The order must follow Fn, because the index found here is cast to Fn.
  static constexpr Word names[] = {"SINE", "COSN", "TNGT", "ATAN", "ALOG", "LG10", "ABSV",
                                   "ASIN", "ACOS", "EXPP", "EX10", "INVS", "SQRT"};
  char c8[8];
  std::memset(c8, ' ', 8);
  std::memcpy(c8, code.data(), std::min<std::size_t>(8, code.size()));
  Fn fn = NONE;
  // The name must be four characters followed by blanks: "SINE" matches but "SINEX" does not. With
  // no match fn stays NONE, and each point of the window that is not missing gets M30.
  if (std::string_view(c8 + 4, 4) == "    ") {
    for (int f = 0; f < NONE; ++f)
      if (std::string_view(c8, 4) == names[f]) fn = static_cast<Fn>(f);
  }
  Win w;
  if (clip(nx, ny, i1, i2, j1, j2, w)) {
    for_window(nx, w, [&](std::size_t k) {
      const float x = a[k];
      // A missing input leaves b as it was, so its marker carries over only when a and b are the
      // same grid.
      if (x > T29) return;
      const float m = std::fabs(x);
      // Starts as missing, so a value outside a function's domain below needs no branch of its
      // own.
      float r = M30;
      switch (fn) {
        // Angles are in degrees both ways: the sine of 30 is 0.5, and the inverse functions return
        // degrees.
        case SINE: r = std::sin(x / DEG); break;
        case COSN: r = std::cos(x / DEG); break;
        case TNGT: r = std::tan(x / DEG); break;
        case ATAN: r = DEG * std::atan(x); break;
        case ALOG: if (x > 1.0E-29f) r = std::log(x); break;
        case LG10: if (x > 1.0E-29f) r = std::log10(x); break;
        case ABSV: r = m; break;
        case ASIN: if (m <= 1.0f) r = DEG * std::asin(x); break;
        case ACOS: if (m <= 1.0f) r = DEG * std::acos(x); break;
        // The limits here and for EX10 keep results under T29, as e to the power 66 is about
        // 4.6E28. They test the size of x, so -70 gives the missing marker as well.
        case EXPP: if (m < 66.0f) r = std::exp(x); break;
        case EX10: if (m < 29.0f) r = std::pow(10.0f, x); break;
        case INVS:
          // The result is capped at 1.0E25 in size. That is not above T25, so the inverse of 0
          // still counts as a value.
          if (m < 1.0E25f) r = m > 1.0E-25f ? 1.0f / x : (x < 0.0f ? -1.0E25f : 1.0E25f);
          break;
        case SQRT:
          // The sign is kept: -9 gives -3.
          if (m > 1.0E-25f) r = x < 0.0f ? -std::sqrt(m) : std::sqrt(m);
          break;
        case NONE: break;
      }
      b[k] = r;
    });
  }
  trace("gmath end");
}

void GMGNTD(const float* u, const float* v, float* s, int nx, int ny, std::int16_t i1,
            std::int16_t i2, std::int16_t j1, std::int16_t j2) {
  trace("gmgntd start");
  Win w;
  if (clip(nx, ny, i1, i2, j1, j2, w)) {
    for_window(nx, w, [&](std::size_t k) {
      float uv = u[k], vv = v[k];
      if (uv > T25 || vv > T25) {
        s[k] = M30;
        return;
      }
      // squares of valid values up to 1e25 overflow single precision
      double uu = uv, ww = vv;
      // The sum is formed in double and only the root is narrowed. The small term makes a calm
      // point 1.0E-18 instead of 0.
      s[k] = static_cast<float>(std::sqrt(uu * uu + 1.0E-36 + ww * ww));
    });
  }
  trace("gmgntd end");
}

void F2DDFF(const float* speed, const float* dir, float* p, int nx, int ny, int i1, int i2,
            int j1, int j2) {
  trace("f2ddff start");
  Win w;
  if (clip(nx, ny, i1, i2, j1, j2, w)) {
    for_window(nx, w, [&](std::size_t k) {
      float sp = speed[k], dd = dir[k];
      float tens = (dd + 5.0f) * 0.1f;
      // The halves added here and to the direction make the casts below round to the nearest:
      // direction 270 gives 27.5 and then 27, and speed 25 gives 25.5 and then 25, packed as 2725.
      float units = sp + 0.5f;
      // Missing, huge or non-finite inputs cannot be packed into an integer.
      if (!(std::fabs(tens) < 1.0E6f) || !(std::fabs(units) < 1.0E6f) || sp > T25 ||
          dd > T25) {
        p[k] = M31;
        return;
      }
      long v = 100L * static_cast<long>(tens) + static_cast<long>(units);
      float r = static_cast<float>(v);
      // Below 100 the direction rounded to 0, so north is coded as 36: direction 3 with speed 10
      // packs to 10 and becomes 3610.
      if (r < 99.99f) r += 3600.0f;
      p[k] = r;
    });
  }
  trace("f2ddff end");
}

void GRPLAC(float* g, int nx, int ny, std::int16_t i1, std::int16_t i2, std::int16_t j1,
            std::int16_t j2, float threshold, std::int16_t mode) {
  trace("grplac start");
  Win w;
  if (clip(nx, ny, i1, i2, j1, j2, w)) {
    // The size of mode picks the replacement and its sign the side. With threshold 50, mode 1
    // turns 60 into 50 and mode 10 turns it into M30; mode 0 falls on the below-threshold side.
    const float repl = std::abs(static_cast<int>(mode)) < 10 ? threshold : M30;
    if (mode > 0) {
      for_window(nx, w, [&](std::size_t k) {
        float v = g[k];
        if (v <= T25 && v >= threshold) g[k] = repl;
      });
    } else {
      for_window(nx, w, [&](std::size_t k) {
        float v = g[k];
        if (v <= T25 && v < threshold) g[k] = repl;
      });
    }
  }
  trace("grplac end");
}

void ZEROPM(float* a, int nx, int ny, std::int16_t i1, std::int16_t i2, std::int16_t j1,
            std::int16_t j2, std::int16_t flag) {
  trace("zeropm start");
  // flag also serves as the mode: with 1, a 7 becomes 1.0E-25 and -7 stays; with -1, -7 becomes
  // -1.0E-25 and 7 stays.
  GRPLAC(a, nx, ny, i1, i2, j1, j2, flag >= 0 ? 1.0E-25f : -1.0E-25f, flag);
  trace("zeropm end");
}

void ACONST(float* g, int nx, int ny, float constant) {
  trace("aconst start");
  if (nx > 0 && ny > 0) {
    std::size_t n = static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny);
    // Every point holds the constant, the first as well: the statistics
    // count every point, and a grid of the mean or of the hour holds it
    // everywhere.
    std::fill(g, g + n, constant);
  }
  trace("aconst end");
}

void GCOPY(float* a, float* b, int nx, int ny, int swap) {
  trace("gcopy start");
  // The same grid passed twice is skipped, since the library calls do not allow overlapping
  // ranges. Grids that overlap only in part must not be passed.
  if (nx > 0 && ny > 0 && a != b) {
    std::size_t n = static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny);
    // A swap also writes a, which then holds the old contents of b; a copy leaves a alone.
    if (swap != 0)
      std::swap_ranges(a, a + n, b);
    else
      std::copy(a, a + n, b);
  }
  trace("gcopy end");
}

void HEMIFL(float* g, const float* lat, int nx, int ny, char mode) {
  trace(std::string("hemifl start ") + mode);
  auto mark = [](float& v, bool south) {
    // Written so that NaN is skipped along with missing values, whose bits stay as they are.
    if (!(v < T25)) return;
    std::uint32_t bits = std::bit_cast<std::uint32_t>(v);
    // The lowest bit of the value carries the hemisphere, 1 for south and 0 for north. Later
    // arithmetic on the grid would lose it, so the marking has to come last.
    bits = south ? (bits | 1u) : (bits & ~1u);
    v = std::bit_cast<float>(bits);
  };
  if (nx > 0 && ny > 0) {
    const std::size_t unx = static_cast<std::size_t>(nx);
    if (mode == 'P') {
      std::size_t n = unx * static_cast<std::size_t>(ny);
      for (std::size_t k = 0; k < n; ++k) mark(g[k], lat[k] < 0.0f);
    } else {
      // Mode T judges the whole grid by its first point, and X judges each column by its latitude
      // in the second row. Other modes except P clear the bit, which means north.
      const bool t_south = (mode == 'T') && lat[0] < 0.0f;
      // Outside mode P the first row and first column are not marked.
      for (int j = 2; j <= ny; ++j) {
        for (int i = 2; i <= nx; ++i) {
          std::size_t k = static_cast<std::size_t>(j - 1) * unx + static_cast<std::size_t>(i - 1);
          bool south = false;
          if (mode == 'X')
            south = lat[unx + static_cast<std::size_t>(i - 1)] < 0.0f;
          else if (mode == 'T')
            south = t_south;
          mark(g[k], south);
        }
      }
    }
  }
  trace("hemifl end");
}

void SMOOTH1(float* g, int nx, int ny, float s) {
  // Too small for an interior: left as it is.
  if (nx < 3 || ny < 3) return;
  const float o = 1.0f - s, t = s * 0.5f;
  // The weights add up to 1, so a constant field stays as it is: with s 0.5 they are 0.25 for the
  // centre, 0.125 for each side and 0.0625 for each corner.
  const float oo = o * o, ot = o * t, tt = t * t;
  const std::size_t unx = static_cast<std::size_t>(nx);
  auto at = [&](int i, int j) -> float& {
    return g[static_cast<std::size_t>(j - 1) * unx + static_cast<std::size_t>(i - 1)];
  };
  // Two work rows: the new values of the previous and of the current row.
  std::vector<float> prev(unx), cur(unx);
  for (int j = 2; j <= ny - 1; ++j) {
    for (int i = 2; i <= nx - 1; ++i) {
      float side = at(i - 1, j) + at(i + 1, j) + at(i, j - 1) + at(i, j + 1);
      float corner = at(i - 1, j - 1) + at(i + 1, j - 1) + at(i - 1, j + 1) + at(i + 1, j + 1);
      cur[i - 1] = oo * at(i, j) + ot * side + tt * corner;
    }
    // A new row is written back only after the row above it has been computed, because that row
    // still needs the old values.
    if (j > 2)
      for (int i = 2; i <= nx - 1; ++i) at(i, j - 1) = prev[i - 1];
    std::swap(prev, cur);
  }
  // The last interior row is still waiting in prev after the final swap.
  for (int i = 2; i <= nx - 1; ++i) at(i, ny - 1) = prev[i - 1];
  // Edge rows, left to right, the left neighbour already smoothed.
  for (int j : {1, ny})
    for (int i = 2; i <= nx - 1; ++i)
      at(i, j) = o * at(i, j) + t * (at(i - 1, j) + at(i + 1, j));
  // Edge columns, bottom to top.
  for (int i : {1, nx})
    for (int j = 2; j <= ny - 1; ++j)
      at(i, j) = o * at(i, j) + t * (at(i, j - 1) + at(i, j + 1));
}

// A named routine of the program; only tests/shell/test_display_overlays.cpp and
// tests/kernels/test_kernels.cpp call it.
void SMOOTH(float* a, float* b, int nx, int ny, std::int16_t i1, std::int16_t i2,
            std::int16_t j1, std::int16_t j2, float x) {
  trace("smooth start");
  Win w;
  if (clip(nx, ny, i1, i2, j1, j2, w)) {
    const std::size_t unx = static_cast<std::size_t>(nx);
    // Neighbours are clamped to the window, so a point on its edge uses its own value in place of
    // one outside.
    auto idx = [&](int i, int j) {
      i = std::clamp(i, w.i1, w.i2);
      j = std::clamp(j, w.j1, w.j2);
      return static_cast<std::size_t>(j - 1) * unx + static_cast<std::size_t>(i - 1);
    };
    // The sum of the weights, so a constant field is kept; with x = 1 each result is the mean of
    // five values. An x of -0.25 would make it 0.
    const float d = 1.0f + 4.0f * x;
    for (int j = w.j1; j <= w.j2; ++j)
      for (int i = w.i1; i <= w.i2; ++i)
        b[idx(i, j)] = (a[idx(i, j)] + x * (a[idx(i - 1, j)] + a[idx(i + 1, j)] +
                                            a[idx(i, j - 1)] + a[idx(i, j + 1)])) / d;
    // Copied back only after the full pass, since the stencil reads old values from a. b must
    // therefore be a separate grid, and both end with the smoothed window.
    for (int j = w.j1; j <= w.j2; ++j)
      for (int i = w.i1; i <= w.i2; ++i) a[idx(i, j)] = b[idx(i, j)];
  }
  trace("smooth end");
}

}  // namespace zv
