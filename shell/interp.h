#pragma once
// KELDMARA32: the command interpreter.  Runs one command line: its own
// words, history, macros, aliases, file commands, masked parts, ensemble
// members, and one DOIT call per command group (last group first).
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/gridstack.h"
#include "executor/doit.h"
#include "shell/tokenise.h"

namespace zv {

// line: the command line (555 characters; blank on return).
// status: in non-zero when the previous line ended with a status; out the
// status of this line (0, -99, 9999, 999, 10, 99, ...).
void KELDMARA32(GridStack& stack, int& nx, int& ny, std::string& line, int& status);

// One of the twelve quit words as a 10-character item.
bool is_quit_item(const Item& it);
// The command bar's exit test: the first 10 characters of the upper-cased
// line compared whole with the quit words ("q" ends, "QUIT NOW" does not).
bool is_exit_line(std::string_view line);

// Automatic mode (program started with arguments).
bool automatic_mode();

// The interpreter state that lasts between lines.
struct InterpState {
  ItemArr LINITM{};
  DlmArr LINDLM{};
  Item LASTMAC;
};
InterpState& interp_state();

inline constexpr int GROUP_CAPACITY = 10000;

// Pieces of the line machinery that the animation runs for each frame line.

// The four accumulation grids of an ensemble statistic.
struct EnsGrids {
  std::vector<float> g[4];
  EnsAccum acc() {
    return {std::span<float>(g[0]), std::span<float>(g[1]), std::span<float>(g[2]),
            std::span<float>(g[3])};
  }
};

// IENSOP from the last of "EAVG", "EVAR", "ESTD" among the items.
void scan_ensemble_words(const ItemArr& items);
// Sets up the ensemble statistic of a line (IENSOP, NENS, LENSM, LENSLAST)
// and its accumulation grids; remembered: the current file, when a statistic
// is in force.
void ensemble_begin(const ItemArr& items, EnsGrids& ens, int nx, int ny, int& remembered);
// Makes open file k the current one for an ensemble member (remembered:
// the file to fall back to when it cannot be opened).
void open_member(GridStack& stack, int& nx, int& ny, int k, int remembered, int& status);

// How the group loop of a line ended.
enum class GroupsEnd {
  Done,         // every group ran, or one failed (status non-zero)
  FileCommand,  // a file command ran: the rest of the line is skipped
  Quit,         // item 1 is an exit word
  FileFailed,   // a file command answered -98, -99, 9999 or 999 (in status)
  NoFile        // no data file is open (the user was told)
};
// Groups that ran with status 0 and that failed (the loop stops at a failure).
struct GroupCounts {
  int ok = 0, failed = 0;
};
// The text of a group as it was run (its items and delimiters, without the
// "&" that ends it).
std::string group_text(const Item* items, const char* delims, int n);

// Records a failed group (its text as asked for) as a failure of the job,
// with the reason the layer below noted (AUTORUN.REASON) or the status.
void record_group_failure(const std::string& text, int status);
// After a line is cut: in automatic mode a line that lost its items past
// the 50th fails the job (its first 50 items still run), named as typed.
void note_line_cut(std::string_view line);
// Why a line cannot run because it begins with a group mark ("/HGHT 500",
// "&"); empty when it does not.
std::string leading_mark_reason(std::string_view line);
// Why a line cannot run as written: a leading group mark, or a word joined
// to the next by a comma ("500,TEMP", whose TEMP the cut would drop); empty
// when it can.
std::string line_form_reason(std::string_view line);
// Why a line cannot run for a picture name typed after SAVS (names as
// last_picture_names() gives them) that begins or ends with "/": a path
// from the disk's top or a folder, never a picture of the picture folder;
// empty when none does.
std::string picture_name_reason(const std::vector<std::string>& typed);
// The refusal of such a line: text line, run log and the job's failure.
void refuse_marked_line(std::string_view line, const std::string& why);
// Runs the groups of the interpreter's current line (interp_state().LINITM),
// last group first: aliases, file commands, DOIT.
GroupsEnd run_line_groups(GridStack& stack, int& nx, int& ny, int macflag, EnsGrids& ens,
                          std::vector<std::int32_t>& mask, int& status, GroupCounts* counts);
// The masked parts cut from a line, in the order they were cut, kept until
// the line's member loop evaluates them.
struct MaskTexts {
  std::vector<std::string> texts;
  bool typed = false;  // one was cut from the typed line (not a macro line)
};
// Cuts the masked part off a line ("POSMASK", "NEGMASK" in the command line
// or the macro line) and keeps it in pending.  Returns 1 when the command
// line was cut (run it again), 0 when nothing (more) was split.
int mask_split(std::string& line, MaskTexts& pending, ItemArr& items, DlmArr& dlm);
// Evaluates the pending mask texts through MASKDOIT on the current file into
// the mask grid (sized for the current grid and a section's values).  The
// member loop calls it once for every ensemble member, before the member's
// display command, so each member's terms read that member's file; status:
// in the macro flag, out the last MASKDOIT status.
void run_masks(const MaskTexts& pending, std::vector<std::int32_t>& mask, int macflag, int& status);

}  // namespace zv
