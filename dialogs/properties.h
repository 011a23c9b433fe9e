#pragma once
// The properties dialog (dialog 125, nine tabbed pages) over the settings
// file USER/ZORVCFG.DAT: every item of the file shown on its page, edited,
// and on OK the whole file written again through the shell's settings
// writer (a temporary file renamed over the old one).
#include <array>
#include <string>
#include <string_view>

#include "kit/kit.h"

namespace zv {

// Menu item 40038.  Nothing happens when the settings file is missing or is
// no text file.  The settings blocks are changed while the dialog runs
// (colours, folders, the custom grid file); the main loop's next reload of
// the settings makes the file's values current again.
void PROPERTIESCONFIG();

// The steps of PROPERTIESCONFIG, for a caller (a test) that looks at the
// pages between events.
class PropertiesDialog {
 public:
  static constexpr int COLOUR_ROWS = 57;
  // Reads the settings file into the blocks and shows the filled dialog;
  // false (nothing shown) when the file is missing or is no settings file.
  bool open();
  // One event; false once OK or Cancel has ended the dialog (OK has then
  // written the file, or shown why it could not).
  bool handle(const kit::Event& ev);
  // Hides and unloads the dialog.
  void close();
  // The custom-map-at-start-up state of line 98.
  int line98() const { return line98_; }

 private:
  std::array<int, COLOUR_ROWS> packed_{};  // swatch colours
  int line98_ = 0;
};

// The folder a "Select" chooser returned, as the dialog stores it: one
// backslash after its last non-blank character.
std::string selected_folder(std::string_view chosen);
// The bare file name of a chosen grid description file (the folder part
// removed, either separator); empty when the name is longer than the
// 80 characters line 99 holds.
std::string grid_file_name(std::string_view chosen);
// The chooser of a grid description file ("Select Custom Grid Description",
// *.grd), starting at `start` (a program path text such as "USER"): the
// bare name of the chosen file, or "" when nothing usable was chosen (a
// cancel is logged with the kit's error, a name too long for the settings
// is reported).
std::string choose_grid_file(std::string_view start);

}  // namespace zv
