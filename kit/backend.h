#pragma once
// The presentation side of the kit.  The kit keeps the window tree, the
// drawing surfaces, menu/toolbar states and dialog values itself; a backend
// shows them and delivers events and the user's answers.  The headless
// backend answers from the script (kit.h, namespace script); the window
// backend registers itself through set_window_backend_factory().
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "kit/kit.h"

namespace kit {

class Backend {
 public:
  virtual ~Backend() = default;
  virtual BackendKind kind() const = 0;

  // Notifications (default: nothing to show).
  virtual void window_opened(int /*handle*/) {}
  virtual void window_closed(int /*handle*/) {}
  virtual void child_visibility(int /*handle*/) {}  // a child hidden or shown again
  virtual void window_updated(int /*handle*/) {}  // its surface changed
  virtual void items_changed() {}                 // menu / toolbar states, tips, items
  virtual void status_changed() {}
  virtual void dialog_shown(int /*dialog*/, bool /*modal*/) {}
  virtual void dialog_hidden(int /*dialog*/) {}
  virtual void field_changed(int /*dialog*/, int /*field*/) {}  // a value set by the program
  // A field's value refused by the program: the reason shown beside it.
  virtual void field_refused(int /*dialog*/, int /*field*/, const std::string& /*why*/) {}
  // The root window's outer frame on the screen (menu, toolbar and title
  // included) and the screen size; false: the kit's own sizes serve.
  virtual bool root_frame(int& /*x*/, int& /*y*/, int& /*w*/, int& /*h*/, int& /*sw*/, int& /*sh*/) {
    return false;
  }
  // Extra height a child window takes on the screen besides its drawing
  // surface (title bar, toolbar).
  virtual int child_chrome_height(int /*toolbar_id*/) { return 0; }

  // Next event; wait=false only takes a pending one.  Returns false when
  // there is none (wait=false), or when the backend cannot wait any more.
  virtual bool next_event(Event& ev, bool wait) = 0;

  // Questions to the user.
  virtual int message_box(std::string_view title, std::string_view text, MsgButtons buttons,
                          MsgIcon icon) = 0;
  // Runs the (loaded, current) modal dialog; returns the exit button id.
  virtual int run_modal(int dialog) = 0;
  // false = cancelled.
  virtual bool choose_file(std::string_view title, std::string_view filter,
                           std::string_view initial, bool save, std::string& path) = 0;
  virtual bool choose_folder(std::string_view title, std::string_view initial,
                             std::string& path) = 0;
  virtual bool choose_colour(int initial, int& packed) = 0;
  virtual bool prompt(std::string_view title, std::string_view text, std::string_view initial,
                      std::string& answer) = 0;
  virtual void view_text(std::string_view title, std::string_view text) = 0;
  virtual bool open_document(const std::string& path) = 0;
  // A modal text editor over `text`; `save` writes the edited text and
  // answers whether it worked (a failure is reported by it).  Returns true
  // when a save worked.  Default: nothing shown, nothing saved.
  virtual bool edit_text(std::string_view /*title*/, const std::string& /*text*/,
                         const std::function<bool(const std::string&)>& /*save*/) {
    return false;
  }
};

// The window backend's maker; returns nullptr when no display can be opened.
using BackendFactory = std::function<std::unique_ptr<Backend>()>;
void set_window_backend_factory(BackendFactory f);
Backend* backend();  // never null after start()
std::unique_ptr<Backend> make_headless_backend();

// What the user typed or chose in a dialog field, recorded without changing
// the current dialog (and without calling field_changed back).  Text fields
// take text (cut to capacity, upper-cased when marked); check boxes (0/1),
// radio buttons (1 = this one selected), option lists (1-based index),
// trackbars and tabs (page) take a number.  false for an unknown dialog or
// field.
bool user_set_field(int dialog, int field, std::string_view text);
// A line the window backend took from an edit field at its Enter: the
// number to put in v[kLineSlot] of the button event that carries it.
inline constexpr int kLineSlot = 15;
int attach_line(std::string text);
bool user_set_field_state(int dialog, int field, int value);
// What the user did in a field, with the event the program gets for it:
// - typed text (text, integer and real fields): false when refused (an
//   integer or real field takes only a number within its range; the old
//   value stays, the text is held for the field to show); `ev` is filled
//   and `deliver` set when the field is live;
// - a spin step (integer and real spin fields, trackbars), direction +1 or
//   -1, large = page step: true (and ev) when the value moved or the field
//   is a spin field;
// - a choice (list, option, check box, radio button, trackbar, tab): true
//   with the event (kEvFieldChanged, kEvTabChanged with v[2] the page id).
bool user_type_field(int dialog, int field, std::string_view text, Event& ev, bool& deliver);
// Why a number field refuses a typed text ("" when it takes it, or when the
// text is only an unfinished number: empty, a sign, a point).
std::string field_refusal(int dialog, int field, std::string_view text);
// A number field keeps a text it does not take, for the person to mend:
// the text the field shows (the held text, else its value).
std::string field_shown_text(int dialog, int field);
// A button of `dialog` that would take the dialog's values (its default
// button, one that ends it; never Cancel) while a number field of the
// dialog or of its pages holds a text it does not take: that field's id
// (its dialog in `field_dialog`) and why, named by the field's label, also
// written to the run log; 0 when the press may go on.
int held_refusal(int dialog, int button, int& field_dialog, std::string& why);
bool user_step_field(int dialog, int field, int direction, bool large, Event& ev);
bool user_choose_field(int dialog, int field, int value, Event& ev);

// Helpers the backends use.
void kit_log(std::string_view line);
// The drawing surface of a window for display: 32-bit pixels 0x00RRGGBB,
// rows of `stride` bytes, top row first.  nullptr for an unknown window.
// Pane and child positions and titles: window_info(); resources (menus,
// toolbars, dialog layouts) are in kit/internal.h for backends in kit/.
const unsigned char* window_pixels(int handle, int& width, int& height, int& stride);
}  // namespace kit
