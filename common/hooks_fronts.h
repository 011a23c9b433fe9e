#pragma once
// The title lines of a fronts picture, written by the display layer after
// the executor has drawn the fronts of a command group.
#include <functional>

namespace zv {

// label_flag: the group's title-label switch (0 after "NLBL": nothing is
// written).  Writes nothing when no fronts were drawn.
inline std::function<void(int label_flag)> g_front_title;

}  // namespace zv
