// Starting the downloader and the converters.
#include "dialogs/outside_programs.h"

#include "common/paths.h"
#include "common/runlog.h"
#include "kit/kit.h"

namespace zv {

bool plain_file_name(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '/' || c == '\\' || u < 0x20 || u == 0x7f) return false;
  }
  return true;
}

void refuse_input(std::string_view routine, std::string_view text) {
  logline(std::string(routine) + ": " + kit::str::printable(text));
  kit::message_box("Error", text, kit::MsgButtons::Ok, kit::MsgIcon::Exclamation);
}

bool start_outside_program(const std::vector<std::string>& argv) {
  if (argv.empty()) return false;
  std::string shown;
  for (const std::string& a : argv) shown += (shown.empty() ? "'" : " '") + a + "'";
  shown = kit::str::printable(shown);
  // The converters and the downloader live beside the program's own files.
  const std::string& folder = program_folder();
  kit::os::set_program_folder(folder);
  const int pid = kit::os::start_program(argv, folder);
  if (pid >= 0) {
    logline("STARTED " + shown + " (PID " + std::to_string(pid) + ")");
    return true;
  }
  const int err = kit::last_error();
  const std::string name = kit::str::printable(argv[0]);
  std::string text;
  if (err == kit::ERR_NOT_FOUND)
    text = "The program " + name + " was not found in the program folder or on the search path.";
  else
    text = "The program " + name + " could not be started.";
  logline("NOT STARTED " + shown + ": " + text);
  kit::message_box("Error", text, kit::MsgButtons::Ok, kit::MsgIcon::Stop);
  return false;
}

}  // namespace zv
