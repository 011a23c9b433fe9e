#pragma once
// Two ageostrophic winds from the current forecast hour h1 and the next hour
// h2 of the open file, at the current level (Bluestein 1992, vol. I):
//   inertial-advective wind ("INAD")  (1/f) k x (V1 . grad) V2
//   isallobaric wind ("ISAL")         (1/f) k x (Vg2 - Vg1) / dt
// where V is the actual wind, Vg the geostrophic wind of the height (or of
// "PSYM" where there is no height) and dt = (h2 - h1) * 3600 s.
#include <cstdint>

#include "common/gridnavvalue.h"

namespace zv {

// The two hours: h1 = FHR of GRIDHDR, h2 the hour after it in the file's
// list.  Status 0, or 1 (with the message of the word on text line 2 and in
// the run log) when the file has one hour, or FHR is the last hour or not in
// the list.  inad: the messages of "INAD", else those of "ISAL".
int wind_hour_pair(bool inad, std::int16_t& h1, std::int16_t& h2);

// result: plane `depth` of the stack (the caller has counted it), with room
// for the plane after it; x component there, y component in the next plane,
// depth + 1.  Status 0; 1 for the hour cases above (nothing written); a
// failed fetch gives its status, both planes 9.9E31 and the depth unchanged.
// 9.9E31 where an input is missing or f is 0.  FHR and LEVEL are as found.
// nav is the open grid's navigation.
int CALCINAD(float* result, const GridNav& nav, int nx, int ny, int& depth);
int CALCISAL(float* result, const GridNav& nav, int nx, int ny, int& depth);

}  // namespace zv
