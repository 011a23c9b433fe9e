// Scalar and vector stack wrappers.
#include "kernels/stackwrap.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "common/runlog.h"
#include "kernels/gridops.h"

namespace zv {
namespace {

// Applies the grid kernels to the planes on top of the grid stack and keeps the depth and the
// plane names in step with the results. An operator reads its operands from the highest planes,
// writes the result over the lowest of them and then lowers the depth, so the freed planes stay in
// memory above the new top. The two templates hold the depth test, tracing and naming shared by
// the sum and product wrappers. The dot and cross products take the address of their lowest plane
// instead and honour the caller's window.
std::size_t npts(int nx, int ny) {
  return nx > 0 && ny > 0 ? static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny) : 0;
}
void trace(const std::string& text) {
  if (g_trace) logline(text);
}
// Whole-grid window in the kernels' 16-bit bounds.
std::int16_t b16(int v) { return static_cast<std::int16_t>(std::clamp(v, -32768, 32767)); }

// Product or quotient of two vectors / sum or difference, u then v.
template <class K>
void vec_pair(GridStack& st, int nx, int ny, std::int16_t& depth, std::int16_t flag, K kernel) {
  // With depth 4 the lower vector is in planes 1 and 2 and the top one in planes 3 and 4; the
  // results land in planes 1 and 2 and the depth becomes 2. The caller must have checked that four
  // planes exist.
  float* u2 = stack_plane(st, depth - 3, nx, ny);
  float* v2 = stack_plane(st, depth - 2, nx, ny);
  float* u1 = stack_plane(st, depth - 1, nx, ny);
  float* v1 = stack_plane(st, depth, nx, ny);
  // The top vector is the first operand, so the order matters for a difference or a quotient. The
  // lower vector's plane is passed twice, as second operand and as output.
  kernel(u1, u2, u2, flag, nx, ny, 1, b16(nx), 1, b16(ny));
  kernel(v1, v2, v2, flag, nx, ny, 1, b16(nx), 1, b16(ny));
  depth = static_cast<std::int16_t>(depth - 2);
}

// Works in place on four consecutive planes: a and b are u and v of the lower vector, c and d
// those of the top one. The result replaces a, and points outside the window keep the lower
// vector's u.
void dot_cross(float* first, int nx, int ny, std::int16_t& depth, std::int16_t i1,
               std::int16_t i2, std::int16_t j1, std::int16_t j2, bool cross) {
  const std::size_t n = npts(nx, ny);
  float* a = first;
  float* b = first + n;
  float* c = first + 2 * n;
  float* d = first + 3 * n;
  // The window is 1-based and inclusive. It is clipped to the grid here, so a window wholly
  // outside the grid runs no loop at all.
  int ii1 = std::max<int>(i1, 1), ii2 = std::min<int>(i2, nx);
  int jj1 = std::max<int>(j1, 1), jj2 = std::min<int>(j2, ny);
  for (int j = jj1; j <= jj2; ++j) {
    for (int i = ii1; i <= ii2; ++i) {
      // Rows of nx values follow each other: with nx = 10, the point i = 3, j = 2 is at index 12.
      std::size_t k = static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(nx) +
                      static_cast<std::size_t>(i - 1);
      float av = a[k], bv = b[k], cv = c[k], dv = d[k];
      // One missing component makes the result missing. The 1.0E30 written is itself above the
      // 1.0E20 limit, so a later product recognises it.
      if (av > 1.0E20f || bv > 1.0E20f || cv > 1.0E20f || dv > 1.0E20f)
        a[k] = 1.0E30f;
      else
        a[k] = cross ? av * dv - bv * cv : av * cv + bv * dv;
    }
  }
  // Four planes become one, for example depth 4 becomes 1.
  depth = static_cast<std::int16_t>(depth - 3);
}

}  // namespace

void set_stknam(GridStack& stack, int k, std::string_view name) {
  // A k outside the name table is ignored, so callers may name a high plane without testing k
  // first.
  if (k >= 1 && k <= GridStack::MAXNAMES) stack.STKNAM[k - 1] = name.substr(0, LEN_ITEM);
}

float* stack_plane(GridStack& stack, int k, int nx, int ny) {
  // There is no range check: k must be at least 1 and the plane must fit. The offset depends on nx
  // and ny, so one k means another address for another grid size.
  return stack.data.data() + static_cast<std::size_t>(k - 1) * npts(nx, ny);
}

bool stack_fits(const GridStack& stack, int k, int nx, int ny) {
  // No planes are needed for k below 1. Returning here also keeps a negative k from becoming a
  // huge unsigned number in the comparison.
  if (k < 1) return true;
  return static_cast<std::size_t>(k) <= stack.planes(static_cast<std::size_t>(std::max(nx, 0)),
                                                     static_cast<std::size_t>(std::max(ny, 0)));
}

namespace {

// The stack wrapper of a binary scalar operator: the top plane with the one
// below it into the one below, named `result`; status 11 with fewer than two
// planes.  The start is traced with the depth; answers whether it ran.
template <class K>
bool scalar_wrapper(GridStack& stack, int nx, int ny, std::int16_t& depth, std::int16_t flag, int& status,
                    K kernel, const char* name, std::string_view result) {
  trace(std::string(name) + " start " + std::to_string(depth));
  if (depth < 2) {
    status = 11;
    return false;
  }
  status = 0;
  // The top plane is the first operand and the one below it is both second operand and output.
  // With depth 3, planes 3 and 2 are combined into plane 2.
  float* top = stack_plane(stack, depth, nx, ny);
  float* sec = stack_plane(stack, depth - 1, nx, ny);
  kernel(top, sec, sec, flag, nx, ny, 1, b16(nx), 1, b16(ny));
  // The depth is lowered before the naming, so that the name goes to the result's plane.
  depth = static_cast<std::int16_t>(depth - 1);
  set_stknam(stack, depth, result);
  return true;
}

// The stack wrapper of a binary vector operator (vec_pair), the two result
// planes named u and v; status 11 with fewer than four planes.
template <class K>
void vector_wrapper(GridStack& stack, int nx, int ny, std::int16_t& depth, std::int16_t flag, int& status,
                    K kernel, const char* name, std::string_view u, std::string_view v) {
  trace(std::string(name) + " start");
  if (depth < 4) {
    status = 11;
    return;
  }
  status = 0;
  // vec_pair has already lowered the depth by 2 here, so depth - 1 and depth below are the
  // result's u and v.
  vec_pair(stack, nx, ny, depth, flag, kernel);
  set_stknam(stack, depth - 1, u);
  set_stknam(stack, depth, v);
  trace(std::string(name) + " end");
}

}  // namespace

void SSUMDF(GridStack& stack, int nx, int ny, std::int16_t& depth, std::int16_t flag, int, int,
            int, int, int& status) {
  if (!scalar_wrapper(stack, nx, ny, depth, flag, status, GSUMDF, "ssumdf", "SSUM")) return;
  char buf[8];
  // The depth is a 16-bit value, so its longest text, "-32768", fits the 8 characters with its end
  // mark.
  std::snprintf(buf, sizeof buf, "%4d", static_cast<int>(depth));
  std::string line = buf;
  // The line lists every entry of the name table, including those above the current depth.
  for (const auto& nm : stack.STKNAM) line += " " + std::string(nm.sub(1, 4));
  logline(line);
  trace("ssumdf end");
}

void SMLTDV(GridStack& stack, int nx, int ny, std::int16_t& depth, std::int16_t flag, int, int,
            int, int, int& status) {
  if (scalar_wrapper(stack, nx, ny, depth, flag, status, GMLTDV, "smltdv", "SPDT")) trace("smltdv end");
}

void VSUMDF(GridStack& stack, int nx, int ny, std::int16_t& depth, std::int16_t flag, int, int,
            int, int, int& status) {
  vector_wrapper(stack, nx, ny, depth, flag, status, GSUMDF, "vsumdf", "USUM", "VSUM");
}

void VMLTDV(GridStack& stack, int nx, int ny, std::int16_t& depth, std::int16_t flag, int, int,
            int, int, int& status) {
  vector_wrapper(stack, nx, ny, depth, flag, status, GMLTDV, "vmltdv", "UPDT", "VPDT");
}

void SVMLDV(GridStack& stack, int nx, int ny, std::int16_t& depth, int, int, int, int,
            int& status) {
  trace("svmldv start");
  if (depth < 3) {
    status = 11;
    return;
  }
  status = 0;
  float* s = stack_plane(stack, depth, nx, ny);
  float* v = stack_plane(stack, depth - 1, nx, ny);
  float* u = stack_plane(stack, depth - 2, nx, ny);
  // The scalar s on top multiplies both components in place. It must stay unchanged until the
  // second call, and it drops off when the depth is lowered. With depth 3, planes 1 and 2 become
  // the flux vector and the depth becomes 2.
  GMLTDV(s, v, v, 1, nx, ny, 1, b16(nx), 1, b16(ny));
  GMLTDV(s, u, u, 1, nx, ny, 1, b16(nx), 1, b16(ny));
  depth = static_cast<std::int16_t>(depth - 1);
  set_stknam(stack, depth - 1, "UFLX");
  set_stknam(stack, depth, "VFLX");
  trace("svmldv end");
}

void SGRCPY(float* a, float* b, int nx, int ny) {
  trace("sgrcpy start");
  GCOPY(a, b, nx, ny, 0);
  trace("sgrcpy end");
}

void SGRSWP(float* a, float* b, int nx, int ny) {
  trace("sgrswp start");
  GCOPY(a, b, nx, ny, 1);
  trace("sgrswp end");
}

void VGRCPY(float* u1, float* v1, float* u2, float* v2, int nx, int ny) {
  trace("vgrcpy start");
  GCOPY(u1, u2, nx, ny, 0);
  GCOPY(v1, v2, nx, ny, 0);
  trace("vgrcpy end");
}

void VGRSWP(float* u1, float* v1, float* u2, float* v2, int nx, int ny) {
  trace("vgrswp start");
  GCOPY(u1, u2, nx, ny, 1);
  GCOPY(v1, v2, nx, ny, 1);
  trace("vgrswp end");
}

void UVCOMP(GridStack& stack, int nx, int ny, std::int16_t& depth, int component) {
  trace("uvcomp start");
  if (depth < 2) return;
  // Lowering the depth alone keeps u, which lies below v. For v the two planes are swapped first,
  // so that v is in the plane that stays.
  if (component != 1)
    SGRSWP(stack_plane(stack, depth - 1, nx, ny), stack_plane(stack, depth, nx, ny), nx, ny);
  depth = static_cast<std::int16_t>(depth - 1);
  trace("uvcomp end");
}

void VDOTPR(float* first, int nx, int ny, std::int16_t& depth, std::int16_t i1, std::int16_t i2,
            std::int16_t j1, std::int16_t j2, int& status) {
  trace("vdotpr start");
  // The caller must have two vectors on the stack and pass the address of the lowest of their four
  // planes; neither is tested here.
  dot_cross(first, nx, ny, depth, i1, i2, j1, j2, false);
  status = 0;
  trace("vdotpr end");
}

void VCRSPR(float* first, int nx, int ny, std::int16_t& depth, std::int16_t i1, std::int16_t i2,
            std::int16_t j1, std::int16_t j2, int& status) {
  trace("vcrspr start");
  dot_cross(first, nx, ny, depth, i1, i2, j1, j2, true);
  status = 0;
  trace("vcrspr end");
}

// The u plane of a vector as a single grid (YCMPNT the v plane), kept with
// the stack routines; nothing here calls it.
void XCMPNT(const float* vec, float* out, int nx, int ny, int& status) {
  std::size_t n = npts(nx, ny);
  std::copy(vec, vec + n, out);
  status = 0;
}

// The v plane (see XCMPNT); nothing here calls it.
void YCMPNT(const float* vec, float* out, int nx, int ny, int& status) {
  std::size_t n = npts(nx, ny);
  // The v values start right after the n values of u: for a 3 by 2 grid they are elements 6 to 11.
  std::copy(vec + n, vec + 2 * n, out);
  status = 0;
}

}  // namespace zv
