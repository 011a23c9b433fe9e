/*
 * Keeps one shared line state that drawing code marks and two guard classes save, replace and put
 * back, so nested lines unwind like a stack. Marks made while no line is open are dropped.
 */
#include "common/linestate.h"

#include <algorithm>

#include "common/hooks_exec.h"
#include "common/words.h"

namespace zv {
namespace {
LineState g_line;
}  // namespace

const LineState& current_line() { return g_line; }

void line_drew() {
  if (g_line.open) g_line.drawn = true;
}

void line_titled() {
  if (g_line.open) g_line.titled = true;
}

void line_groups_left(int n) {
  if (g_line.open) g_line.groups_left = n;
}

bool line_asks_overlay(std::span<const Item> items, std::span<const char> delims) {
  const std::size_t n = std::min(items.size(), delims.size());
  if (n == 0) return false;
  if (items[0] == Word("OLAY")) return true;
  // Trailing blank items are skipped: with items HGHT, TEMP, blank and delimiters '&', '&', ' ',
  // TEMP's '&' decides and the answer is true.
  for (std::size_t k = n; k-- > 0;)
    if (!items[k].is_blank()) return delims[k] == '&';
  return false;
}

LineScope::LineScope(std::span<const Item> items, std::span<const char> delims) : outer_(g_line) {
  g_line.open = true;
  g_line.overlay = line_asks_overlay(items, delims);
  g_line.drawn = false;
  g_line.groups_left = 0;
  g_line.titled = false;
}

LineScope::~LineScope() {
  // Must come before the restore, so the hook still sees this line's state.
  if (g_line.titled && g_exec_hooks.line_labels) g_exec_hooks.line_labels();
  g_line = outer_;
}

OutsideLine::OutsideLine() : outer_(g_line) { g_line = LineState{}; }

OutsideLine::~OutsideLine() { g_line = outer_; }

}  // namespace zv
