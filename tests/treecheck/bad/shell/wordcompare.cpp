// Compares texts with words as plain strings: findings of the word check (a
// word of the table, and one its pattern takes).  The checked word, a
// number, a text no table holds and a marked line are not.
#include <string_view>
const std::string_view kItem = "DUMP";
const bool kPlain = kItem == "DUMP";
const bool kPattern = "DAT+" != kItem;
const bool kChecked = kItem == Word("DUMP");
const bool kNumber = kItem == "9999";
const bool kFileText = kItem == "VALID";
const bool kMarked = kItem == "DUMP";  // a file's heading, not a command word
