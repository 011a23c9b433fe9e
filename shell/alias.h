#pragma once
// Aliases: names standing for lists of command items, defined in
// DATA\ALIAS.DAT and USER\ALIAS.USR and read again for every group.
#include "common/text.h"

namespace zv {

// items/dlm: arrays of capacity slots; count_in: items in use (in/out);
// count_out: item count after the expansion.
void ALIAS(Item* items, char* dlm, int capacity, int& count_in, int& count_out);

}  // namespace zv
