#pragma once
// The few kit services the settings, message and start-up code use directly,
// behind plain functions (message boxes, the current run's event pump).
#include <string_view>

namespace zv {

// Message box with an OK button; icon: 0 none, 1 information, 3 stop.
// Headless runs log the box and answer OK.
void ui_message(std::string_view text, std::string_view title, int icon);
// Take pending window events while a long wait runs (no blocking).
void ui_poll_events();

}  // namespace zv
