#pragma once
// The command history CMDS.LST (the 21 newest lines, newest first) with its
// scratch copy CMDS.CPY, the listing and recall words, and GETCOMMAND.
#include <string>
#include <utility>
#include <vector>

#include "shell/tokenise.h"

namespace zv {

inline constexpr int HISTORY_RECORDS = 21;

// Record, list ("CMDS", "LCMD"), recall ("RPTn") or show ("CMDn").
// status 0: run the (possibly recalled) line; 1: the line is answered.
void LSTCMD(ItemArr& items, DlmArr& dlm, int nrep, int& status);

// Record command lines that ran, the first given first (the last given
// becomes record 1), as LSTCMD records a line.
void history_record(const std::vector<std::pair<ItemArr, DlmArr>>& lines);

// Wait for GO on the command bar; text gets its first 80 characters.
void GETCOMMAND(std::string& text, int& status);

// Create CMDS.LST and CMDS.CPY with 22 blank records (start-up).
void history_create();

// The label of history record n (1-9, A-L).
char history_label(int n);

}  // namespace zv
