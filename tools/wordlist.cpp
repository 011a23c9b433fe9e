// Prints every word of the command language the program recognises, one a
// line: its kind, a blank and the word (a trailing "*" stands for any ending,
// a "#" for one digit).  The lists are the program's own tables,
// so the user guide's reference can be checked against them.
//
//   wordlist            all words
//   wordlist KIND       the words of one kind
#include <cstdio>
#include <string>
#include <string_view>

#include "shell/wordtables.h"

namespace {

std::string_view trimmed(std::string_view w) {
  while (!w.empty() && w.back() == ' ') w.remove_suffix(1);
  return w;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view only = argc > 1 ? std::string_view(argv[1]) : std::string_view();
  bool any = false;
  for (const zv::WordGroup& g : zv::language_words()) {
    if (!only.empty() && g.kind != only) continue;
    any = true;
    for (std::string_view w : g.words) {
      const std::string line = std::string(g.kind) + " " + std::string(trimmed(w)) + "\n";
      std::fputs(line.c_str(), stdout);
    }
  }
  if (!any) {
    std::fprintf(stderr, "wordlist: no kind %.*s\n", static_cast<int>(only.size()), only.data());
    return 2;
  }
  return 0;
}
