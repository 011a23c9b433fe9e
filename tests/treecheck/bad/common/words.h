// The word table of the small tree, which the word check reads.
#include <string_view>
inline constexpr std::string_view DISPLAY_OPTION_WORDS[] = {"DUMP", "DAT*"};
