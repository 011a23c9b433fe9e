// Words named through the checked word of common/words.h: the spellings of
// words_compile compile; each ZV_MISSPELT case adds a word no table holds,
// which must not (tests/CMakeLists.txt compiles the file each way).
#include <string_view>

#include "common/words.h"

namespace zv {

bool words_compile(const Item& it, std::string_view s) {
  bool any = it == Word("DUMP") || s == Word("SHER") || it == Word("DAT+") || s == Word("txt") ||
             s == Word("OPEN") || s == Word("PRES") || s == WordStart("LST") || s == WordEnd("ADC");
#if ZV_MISSPELT == 1
  any = any || s == Word("SFHX");
#elif ZV_MISSPELT == 2
  any = any || s == WordEnd("ADX");
#elif ZV_MISSPELT == 3
  any = any || s == WordStart("WSTOX");
#endif
  return any;
}

}  // namespace zv
