/*
 * Converts vertical coordinate names to integer codes and back, and decodes, generates and orders
 * lists of levels. LV_CORD and LV_CCRD share one name table whose index is the code, with other
 * four-character names packed into an integer. The level routines work on caller-owned spans,
 * where 0 stands for SFC and -1 for TOP, and LV_SORT gives these two values fixed places at the
 * ends.
 */
#include "gempak/lvutil.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "common/runlog.h"
#include "common/st_util.h"

namespace zv {

namespace {

// The position is the code that callers hold, so reordering changes results; LV_SORT also relies
// on 1 and 4 for its direction.
constexpr const char* kCoords[9] = {"NONE", "PRES", "THTA", "HGHT", "SGMA",
                                    "DPTH", "HYBL", "PVBL", "PVAB"};
constexpr float kMandatory[12] = {0, 1000, 925, 850, 700, 500, 400, 300, 250, 200, 150, 100};

bool alnum_upper(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

}  // namespace

void LV_CORD(std::string_view vcoord, std::string& vparm, int& ivert, int& iret) {
  if (g_trace) logline("LV_CORD start " + std::string(vcoord));
  const std::string v = st_detail::field(vcoord, 4);
  iret = 0;
  ivert = -1;
  st_detail::put(vparm, "");
  for (int k = 0; k < 9 && ivert == -1; ++k) {
    bool match = false;
    // A blank in the fourth place means a short name, which is tried as an abbreviation. The loop
    // stops at the first match, so table order decides when several entries fit.
    if (v[3] == ' ') {
      int ier = 0;
      ST_ABBR(kCoords[k], v, match, ier);
    } else {
      match = v == kCoords[k];
    }
    if (match) {
      ivert = k;
      st_detail::put(vparm, kCoords[k]);
    }
  }
  if (ivert == -1) {
    // A short name without a match still holds a blank, fails this test and gets -3.
    if (std::all_of(v.begin(), v.end(), alnum_upper)) {
      ivert = st_detail::pack4(v);
    } else {
      iret = -3;
    }
  }
  if (g_trace) logline("LV_CORD end " + std::to_string(iret));
}

void LV_CCRD(int ivcord, std::string& vcoord, int& iret) {
  iret = 0;
  st_detail::put(vcoord, "");
  if (ivcord >= 0 && ivcord <= 8) {
    st_detail::put(vcoord, kCoords[ivcord]);
    return;
  }
  if (ivcord > 100) {
    const std::string s = st_detail::unpack4(ivcord);
    if (std::all_of(s.begin(), s.end(), alnum_upper)) {
      st_detail::put(vcoord, s);
      return;
    }
  }
  iret = -3;
}

// A named routine of the program; only tests/gempak/test_lvutil.cpp calls it.
void LV_DECD(std::string_view vlevel, float& rlevel, int& iret) {
  iret = 0;
  std::string u(20, ' ');
  int ier = 0, len = 0;
  ST_LCUC(st_detail::field(vlevel, 20), u, ier);
  ST_LSTR(u, len, ier);
  const std::string_view t = std::string_view(u).substr(0, static_cast<std::size_t>(len));
  if (t == "SFC") {
    rlevel = 0.0f;
  } else if (t == "TOP") {
    rlevel = -1.0f;
  } else {
    ST_CRNM(u, rlevel, ier);
    if (ier != 0) iret = -1;
  }
}

// A named routine of the program; only tests/gempak/test_lvutil.cpp calls it.
void LV_GRNG(std::string_view first, std::string_view last, std::string_view inc, int nexp,
             std::span<float> rlevel, int& nlev, int& iret) {
  nlev = 0;
  iret = 0;
  int a = 0, b = 0, d = 0, e1 = 0, e2 = 0, e3 = 0;
  ST_NUMB(first, a, e1);
  ST_NUMB(last, b, e2);
  ST_NUMB(inc, d, e3);
  // A zero increment is refused here because the loop below would never advance.
  if (e1 != 0 || e2 != 0 || e3 != 0 || d == 0) {
    iret = -1;
    return;
  }
  if (a == 0 || b == 0) {
    iret = -5;
    return;
  }
  if (a == -1 || b == -1) {
    iret = -1;
    return;
  }
  const int room = std::clamp(nexp, 0, static_cast<int>(rlevel.size()));
  // The sign of the increment is dropped and levels always rise: 1000 to 850 by -50 gives 850,
  // 900, 950, 1000. The 64-bit type keeps v from overflowing near the int limit.
  const std::int64_t step = std::llabs(static_cast<long long>(d));
  for (std::int64_t v = std::min(a, b); v <= std::max(a, b); v += step) {
    if (nlev >= room) {
      iret = 1;
      return;
    }
    rlevel[static_cast<std::size_t>(nlev++)] = static_cast<float>(v);
  }
}

// A named routine of the program; only tests/gempak/test_lvutil.cpp calls it.
void LV_MANL(int nexp, int& nlev, std::span<float> rlevel, int& iret) {
  iret = 0;
  int n = 12;
  if (nexp < 12) {
    n = std::max(nexp, 0);
    iret = 1;
  }
  n = std::min(n, static_cast<int>(rlevel.size()));
  for (int k = 0; k < n; ++k) rlevel[static_cast<std::size_t>(k)] = kMandatory[k];
  nlev = n;
}

// A named routine of the program; only tests/gempak/test_lvutil.cpp calls it.
void LV_SORT(int ivcord, int& nlev, std::span<float> rlevel, int& iret) {
  iret = 0;
  nlev = std::clamp(nlev, 0, static_cast<int>(rlevel.size()));
  // The duplicate removal below starts with one level kept, so an empty list must leave here.
  if (nlev == 0) return;
  auto r = rlevel.first(static_cast<std::size_t>(nlev));
  // Zeros move to the front and -1 to the back, and only the stretch between is sorted. With
  // ivcord 1, the list 500, 0, 850, -1, 500 becomes 0, 850, 500, -1 and nlev 4.
  std::size_t front = 0;
  for (std::size_t i = 0; i < r.size(); ++i)
    if (r[i] == 0.0f) std::swap(r[i], r[front++]);
  std::size_t back = r.size();
  for (std::size_t i = r.size(); i-- > front;)
    if (r[i] == -1.0f) std::swap(r[i], r[--back]);
  const bool decreasing = ivcord == 1 || ivcord == 4;
  for (std::size_t i = front; i < back; ++i)
    for (std::size_t k = i + 1; k < back; ++k)
      if (decreasing ? r[k] > r[i] : r[k] < r[i]) std::swap(r[i], r[k]);
  // Equal levels are neighbours by now, so comparing with the last one kept finds every duplicate.
  std::size_t n = 1;
  for (std::size_t i = 1; i < r.size(); ++i)
    if (r[i] != r[n - 1]) r[n++] = r[i];
  nlev = static_cast<int>(n);
}

}  // namespace zv
