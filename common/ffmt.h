#pragma once
// Formatting in the style of the edit descriptors the program's files use
// (I, F, E, A, X), and list-directed reading of numbers.
#include <string>
#include <string_view>
#include <vector>

namespace zv::ffmt {

// Iw: right-justified integer; "*" x w when it does not fit.
std::string I(long long v, int w);
// Iw.m: at least m digits.
std::string I(long long v, int w, int m);
// Fw.d: fixed point, right-justified; "*" x w on overflow.
std::string F(double v, int w, int d);
// Ew.d: 0.ddddE+xx form, right-justified; "*" x w on overflow.
std::string E(double v, int w, int d);
// Aw: text cut or blank-padded on the left as the descriptor does
// (a text longer than w keeps its first w characters).
std::string A(std::string_view s, int w);
// nX: blanks.
inline std::string X(int n) { return std::string(n > 0 ? static_cast<std::size_t>(n) : 0u, ' '); }

// List-directed read: numbers separated by blanks and/or commas (a slash ends
// the list).  Returns how many values were read; stops at the first item
// that is not a number, setting *bad to true.
int read_list(std::string_view text, std::vector<double>& out, bool* bad = nullptr);
// Read an integer from a fixed field (blank field reads 0).  false when the
// field does not hold a number.
bool read_int(std::string_view field, long long& v);
bool read_real(std::string_view field, double& v);

}  // namespace zv::ffmt
