#pragma once
// Aliases: names standing for lists of command items, defined in
// DATA\ALIAS.DAT and USER\ALIAS.USR and read again for every group.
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

}  // namespace zv
