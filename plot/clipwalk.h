#pragma once
// The clip walk shared by ILINE and ISPLN: runs of visible points of a
// polyline, each handed to sink(count, x, y).
#include <functional>
#include <span>

namespace zv::plot {

using RunSink = std::function<void(int np, std::span<const int> x, std::span<const int> y)>;
void clip_walk(int np, std::span<const int> ix, std::span<const int> iy, const RunSink& sink);

}  // namespace zv::plot
