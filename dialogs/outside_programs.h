#pragma once
// The outside programs the File menu starts (the downloader and the GRIB and
// observation converters): started by argument vector in the program
// folder, never through a shell, and never waited for.  Text a user typed
// or a list file gave is checked before it becomes an argument.
#include <string>
#include <string_view>
#include <vector>

namespace zv {

// A file name without a folder part: not empty, not "." or "..", no "/" or
// "\", no control character.
bool plain_file_name(std::string_view name);

// Starts argv[0] (looked up in the program folder, then on PATH) with the
// working folder the program folder and returns at once; its end and exit
// status go to the run log when the kit reaps it.  A program that is not
// found or cannot be started gives a message box titled "Error" naming it;
// false then.
bool start_outside_program(const std::vector<std::string>& argv);

// A refusal of typed or listed text: a message box titled "Error" and the
// same text in the run log.
void refuse_input(std::string_view routine, std::string_view text);

}  // namespace zv
