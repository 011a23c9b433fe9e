#pragma once
// Every word of the command language the program recognises, gathered from
// the tables the executor, the field fetch and the stability dispatcher
// test items against: the word-list tool prints them and the tests check the
// user guide's reference against them.
#include <string_view>
#include <vector>

namespace zv {

struct WordGroup {
  std::string_view kind;                 // e.g. "point", "stack-operator"
  std::vector<std::string_view> words;   // trailing "*": any ending; "#": a digit
};

std::vector<WordGroup> language_words();

}  // namespace zv
