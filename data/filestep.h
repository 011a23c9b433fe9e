#pragma once
// Stepping between the run's data files (FI+n, FI-n, FILn, SFIL), the DELETE
// command and the list of the run's files.
#include <string>
#include <string_view>

#include "common/textutil.h"
#include "data/deletecheck.h"

namespace zv {

// REOPEN(file item, NX, NY, grid stack (may be null), status in/out).
// 999 not a file item (or a number beyond the run's files), GRDOPN's status
// on a failed open, 99 / 0 opened with a different / the same grid (or the
// listing's status when it is 1 or more); unchanged when the wanted file is
// the current one.
void REOPEN(std::string_view item, int& nx, int& ny, float* stack, int& status);

// GRDDELETE(status): 0 deletes made, 9999 the name was "EXIT" or "X", 999
// otherwise.  The name comes as for GRDOPN (dialog, automatic argument or the
// words of CFILESTRING).
void GRDDELETE(int& status);

// Removes what DELETE removes for an examined data file (name: its plain
// name, path: where it is): the file, and for versions 3 and 4 the run's
// grid-record files, its inventory and the emptied run folder (not when
// another data file shares the inventory); an obs file's companion.
void delete_target(const DeleteTarget& t, const std::string& name, const std::string& path);
// The files delete_target removes, one a line, for the question asked
// before it.
std::string delete_target_list(const DeleteTarget& t, const std::string& name, const std::string& path);

// LSTFIL: the run's files on the text window and in the run log.
void LSTFIL();

// Count character of a file number: "1".."9", then "A" for 10, "B" for 11 ...
char file_count_char(int n);
// The value of a count character is ichsub_value (common/textutil.h).

// The message of the last GRDDELETE call.
const std::string& grddelete_message();

}  // namespace zv
