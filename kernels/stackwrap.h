#pragma once
// Wrappers that apply the grid kernels to the top of the grid stack and keep
// the stack in order (depth, STKNAM).  Plane k (1-based) of the stack is
// stack.plane(k-1, nx*ny); a vector is u in plane depth-1 and v in plane depth.
#include <cstdint>
#include <string_view>

#include "common/gridstack.h"

namespace zv {

// STKNAM(k) := name (its first 10 characters) for 1 <= k <= 20; planes above
// the 20th get no name.
void set_stknam(GridStack& stack, int k, std::string_view name);
// Plane k (1-based) of the stack.
float* stack_plane(GridStack& stack, int k, int nx, int ny);
// True when planes 1..k fit into the stack array.
bool stack_fits(const GridStack& stack, int k, int nx, int ny);

// Arithmetic wrappers; status 0, or 11 when the stack holds too few grids
// (stack unchanged).  The window bounds are accepted and ignored.
void SSUMDF(GridStack& stack, int nx, int ny, std::int16_t& depth, std::int16_t flag, int i1,
            int i2, int j1, int j2, int& status);
void SMLTDV(GridStack& stack, int nx, int ny, std::int16_t& depth, std::int16_t flag, int i1,
            int i2, int j1, int j2, int& status);
void VSUMDF(GridStack& stack, int nx, int ny, std::int16_t& depth, std::int16_t flag, int i1,
            int i2, int j1, int j2, int& status);
void VMLTDV(GridStack& stack, int nx, int ny, std::int16_t& depth, std::int16_t flag, int i1,
            int i2, int j1, int j2, int& status);
void SVMLDV(GridStack& stack, int nx, int ny, std::int16_t& depth, int i1, int i2, int j1,
            int j2, int& status);

// Copy and swap of planes given by address.
void SGRCPY(float* a, float* b, int nx, int ny);
void SGRSWP(float* a, float* b, int nx, int ny);
void VGRCPY(float* u1, float* v1, float* u2, float* v2, int nx, int ny);
void VGRSWP(float* u1, float* v1, float* u2, float* v2, int nx, int ny);
// Leave the u (component 1) or v (other) component of the top vector on top.
void UVCOMP(GridStack& stack, int nx, int ny, std::int16_t& depth, int component);
// Dot / cross product of the two top vectors; first = plane depth-3.  The
// result goes to plane depth-3 and the depth is lowered by 3.
void VDOTPR(float* first, int nx, int ny, std::int16_t& depth, std::int16_t i1, std::int16_t i2,
            std::int16_t j1, std::int16_t j2, int& status);
void VCRSPR(float* first, int nx, int ny, std::int16_t& depth, std::int16_t i1, std::int16_t i2,
            std::int16_t j1, std::int16_t j2, int& status);
// u (first nx*ny values) or v (second nx*ny values) of a two-plane array.
void XCMPNT(const float* vec, float* out, int nx, int ny, int& status);
void YCMPNT(const float* vec, float* out, int nx, int ny, int& status);

}  // namespace zv
