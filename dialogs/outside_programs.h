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
// status go to the run log when the kit reaps it, and the message line says
// how it ended (outside_program_ended).  A program that is not found or
// cannot be started gives a message box titled "Error" naming it; a program
// started before that is still running is not started again (the message
// line says so): false then.
bool start_outside_program(const std::vector<std::string>& argv);

// The end of a started program (the kit's child-exit callback): the run log
// line "PROGRAM name (pid N) ENDED, STATUS S" and, for a program the menus
// started, the message line of program_end_message with the summary line
// of its log NAME.LOG.
void outside_program_ended(int pid, const std::string& program, int status);

// "NGRB2QDX32 ENDED: 0 FIELDS WRITTEN - SEE NGRB2QDX32.LOG", "... ENDED
// (STATUS 1): ..." when it failed, fitted to the message line (the summary
// cut short).  Status 3 is a refused second run, 128 and above a signal.
std::string program_end_message(const std::string& name, int status, const std::string& summary);

// At the program's end: each program the menus started that still runs
// (a download) is named in the run log and on the message line, and in a
// box (its default answer logged in automatic mode): it goes on by itself
// after the program ends and says how it ended in its own log.
void outside_programs_at_end();

// A refusal of typed or listed text: a message box titled "Error" and the
// same text in the run log.
void refuse_input(std::string_view routine, std::string_view text);

}  // namespace zv
