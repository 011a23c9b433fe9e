// Message boxes and event polling through the kit.
#include "shell/ui.h"

#include <string>
#include <vector>

#include "common/runlog.h"
#include "kit/kit.h"

namespace zv {

void ui_message(std::string_view text, std::string_view title, int icon) {
  if (!kit::started()) {
    logline("MESSAGE BOX [" + std::string(title) + "] " + std::string(text));
    return;
  }
  kit::MsgIcon ic = icon == 3 ? kit::MsgIcon::Stop : icon == 1 ? kit::MsgIcon::Info : kit::MsgIcon::None;
  kit::message_box(title, text, kit::MsgButtons::Ok, ic);
}

void ui_poll_events() {
  // Only a real window needs its queue served while the program waits; the
  // headless script must not be consumed by a pause.
  if (!kit::started() || kit::backend_kind() != kit::BackendKind::Window) return;
  std::vector<kit::Event> held;
  kit::Event ev;
  while (kit::take_event(ev)) held.push_back(ev);
  for (const kit::Event& e : held) kit::post_event(e);
}

}  // namespace zv
