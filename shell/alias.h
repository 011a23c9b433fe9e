#pragma once
// Aliases: names standing for lists of command items, defined in
// DATA\ALIAS.DAT and USER\ALIAS.USR.  Every group sees the files as they
// are: the table read from them is kept only while neither file changed
// (its place, length and times the same) and both had stood unchanged for
// a few seconds when it was read.
#include "common/text.h"

namespace zv {

// items/dlm: arrays of capacity slots; count_in: items in use (in/out);
// count_out: item count after the expansion.  Answers 0, or 3 when an
// alias expands into itself (directly or through other aliases): the
// message naming it is shown and noted as the failure's reason, and the
// group must not run.
int ALIAS(Item* items, char* dlm, int capacity, int& count_in, int& count_out);

// A line that is one alias whose definition is a macro call ("JET =
// MYJET."): the item and its delimiter become the call; true when so.
bool alias_macro_call(Item& item, char& dlm);

// True when the name is defined as an alias.
bool is_alias(const Item& item);

// Only the tests call it: the time (nanoseconds) the alias files must have
// stood unchanged before a table read from them is kept; a negative value
// gives back the program's own.
void set_alias_settle_time(long long ns);

}  // namespace zv
