#pragma once
// Element-wise grid kernels.  Grids are nx*ny values, column index fastest;
// point (i, j) (1-based) is value (j-1)*nx + i.  Windows I1..I2, J1..J2 are
// inclusive 1-based bounds; points outside keep their values.  An output may
// be the same array as an input.  No kernel reports an error.
#include <cstdint>
#include <string_view>

namespace zv {

// C = A + B (flag >= 0) or A - B (flag < 0); missing (>1e25) -> 1e30.
void GSUMDF(const float* a, const float* b, float* c, std::int16_t flag, int nx, int ny,
            std::int16_t i1, std::int16_t i2, std::int16_t j1, std::int16_t j2);
// C = A * B (flag >= 0) or A / B (flag < 0, divisor clamped to +-1e-25).
void GMLTDV(const float* a, const float* b, float* c, std::int16_t flag, int nx, int ny,
            std::int16_t i1, std::int16_t i2, std::int16_t j1, std::int16_t j2);
// C = A + constant; missing -> 1e30.
void GADDC(const float* a, float* c, float constant, int nx, int ny, std::int16_t i1,
           std::int16_t i2, std::int16_t j1, std::int16_t j2);
// C = A * constant; missing -> 9.9e31.
void GMULTC(const float* a, float* c, float constant, int nx, int ny, int i1, int i2, int j1,
            int j2);
// C = A ** power; missing, negative base with power < 1, or a negative base
// with a non-integer power -> 9.9e31.
void GPOWER(const float* a, float* c, float power, int nx, int ny, int i1, int i2, int j1,
            int j2);
// A = max(A, B) (flag > 0) or min(A, B) (flag <= 0); A kept where either > 1e30.
void MAXMIN(float* a, const float* b, int nx, int ny, std::int16_t i1, std::int16_t i2,
            std::int16_t j1, std::int16_t j2, std::int16_t flag);
// B = f(A) by the 8-character code ("SINE    " ...); B kept where A > 1e29.
void GMATH(const float* a, float* b, std::string_view code, int nx, int ny, std::int16_t i1,
           std::int16_t i2, std::int16_t j1, std::int16_t j2);
// S = sqrt(U*U + 1e-36 + V*V); missing -> 1e30.
void GMGNTD(const float* u, const float* v, float* s, int nx, int ny, std::int16_t i1,
            std::int16_t i2, std::int16_t j1, std::int16_t j2);
// P = packed direction and speed (100*INT((dir+5)/10) + INT(spd+0.5), +3600
// below 99.99); missing or out-of-range inputs give 9.9e31.
void F2DDFF(const float* speed, const float* dir, float* p, int nx, int ny, int i1, int i2,
            int j1, int j2);
// Clamp positive (flag >= 0) or negative (flag < 0) values through GRPLAC.
void ZEROPM(float* a, int nx, int ny, std::int16_t i1, std::int16_t i2, std::int16_t j1,
            std::int16_t j2, std::int16_t flag);
// Whole grid := constant, then value 1 *= 1.001.
void ACONST(float* g, int nx, int ny, float constant);
// B := A; with swap != 0 also A := old B.
void GCOPY(float* a, float* b, int nx, int ny, int swap);
// Mark the lowest bit of each valid value: 1 southern hemisphere, 0 otherwise.
void HEMIFL(float* g, const float* lat, int nx, int ny, char mode);
// Nine-point smoother in place with weight s.
void SMOOTH1(float* g, int nx, int ny, float s);
// Five-point smoother of the window with weight x.
void SMOOTH(float* a, float* b, int nx, int ny, std::int16_t i1, std::int16_t i2,
            std::int16_t j1, std::int16_t j2, float x);
// Threshold replacement: inside the window every valid v (<= 1e25) with
// v >= threshold (mode > 0) or v < threshold (mode <= 0) becomes the
// threshold (|mode| < 10) or 1e30 (|mode| >= 10).
void GRPLAC(float* g, int nx, int ny, std::int16_t i1, std::int16_t i2, std::int16_t j1,
            std::int16_t j2, float threshold, std::int16_t mode);

}  // namespace zv
