#pragma once
// Contour levels and grid statistics: the interval rules shared by the
// contour tracer and the toolkit contour modes, CTOURCALC (levels, codes,
// labels and the plot rectangle), BOGUS and CTFLTMINMAX.
#include <string>

#include "data/stogrid.h"

namespace zv {

inline constexpr int MAXCLEV = 1000;  // level arrays of the contour driver

// Grid statistics: GDSTAT (data/stogrid.h), missing value 9.9E31.

// The automatic interval by range (CI exactly 0): above 5000 and below
// 10000: 500; 10000 to below 15000: 1000; 15000 to below 20000: 1500;
// 20000 and above: 2000; otherwise 0.
float interval_by_range(float range);

// Decade and leading digit of an interval estimate E.  automatic: a digit 3
// becomes 4 and a digit above 5 becomes 5.  keep_digits: lower the decade
// until the digit keeps all of E (requested intervals in CTOURCALC).
struct Decade {
  double P = 1;  // power of ten
  int D = 1;     // leading digit(s)
  double interval() const { return D * P; }
};
Decade interval_decade(double E, bool automatic, bool keep_digits);

// FIRST: smallest multiple of the interval strictly above AM; LAST: largest
// multiple strictly below AX.
void first_last(double am, double ax, double interval, double& first, double& last);

// Step INC and START of the level loop; EPS flat-edge tolerance.
struct LevelStep {
  double inc = 0, start = 0, eps = 0;
};
LevelStep level_step(double interval, double first, double range);

// The level a stepped value stands for.  The level loop of a small range
// starts a thousandth of an interval above the first level and steps a
// little more than the interval, so that the level codes, cut to whole
// numbers, come out right; the level drawn, filled and written in the key is
// the nearest whole multiple of the interval (0.5, not 0.50014).  A value
// farther than a hundredth of an interval from every multiple is no stepped
// level and is answered unchanged.
double round_level(double L, double interval);

// Decimal scale DS of the level codes (code = level value times DS).  With
// the fallback field (LFALLBK 1): 10 when the step is below 1, else 1.
// Otherwise, while the first level START + INC lies strictly between 0 and
// 1 and the step is below 1, DS grows tenfold (the level value times the
// new DS).  The tracer scales so only for ranges below 1 (its codes of
// larger ranges are whole level values), the toolkit levels for any range
// (every_range): on a field of range 4 with a step of 0.5, DS is 10 for the
// toolkit levels and 1 for the tracer.
double decimal_scale(const LevelStep& ls, double range, bool every_range);

// Scale of the tracer's whole-number level codes (code = level value times
// the scale): a power of ten, at least DS (ten times it for ranges from 1
// to below 5 unless a fallback field; one over the decade for ranges below
// 1), raised until the interval times it is whole, so that two levels one
// interval apart never share a code.
double level_code_scale(double interval, double range, double ds, const Decade& dec);

// The largest magnitude a contoured or filled field may hold: the level
// codes are whole numbers of the levels times their decimal scale, and the
// fill's bands are found from them; beyond it (a "missing" value of
// 9.999e20 written as data, a damaged file) no level can be computed.
inline constexpr double MAX_CONTOUR_MAGNITUDE = 1.0e15;

// The refusal of a requested contour interval ci that gives more than 1000
// levels over the range, with the interval word that draws.
std::string interval_too_small(double ci, double range);

// "" when a field of values from am to ax can be contoured and filled,
// else the message that refuses it.
std::string contour_range_refused(double am, double ax);

// CTOURCALC: levels for the toolkit modes.  lvlcod, lvlval, lvllab hold at
// least MAXCLEV entries.  ci is the caller's requested interval (in-out).
void CTOURCALC(const float* work, int& nx, int& ny, int* lvlcod, float* lvlval, float* lvllab,
               float& am, float& ax, int& nclev, float& ci);

// BOGUS: put the toolkit contour state into a known condition.
void BOGUS(const float* work, int nx, int ny);

// CTFLTMINMAX: every value not exactly equal to missing becomes
// min(vhi, max(vlo, value)).
void CTFLTMINMAX(float* grid, int nx, int ny, float vlo, float vhi, float missing);

// Trace lines with exact texts: logs begin on entry and end on exit while
// the trace flag is set.
class ExactTrace {
 public:
  ExactTrace(const char* begin, const char* end);
  ~ExactTrace();
  ExactTrace(const ExactTrace&) = delete;
  ExactTrace& operator=(const ExactTrace&) = delete;

 private:
  const char* end_;
};

// Free-format real for run-log lines.
std::string logreal(double v);

}  // namespace zv
