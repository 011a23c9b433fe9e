#pragma once
// A command group built from words for the executor tests; "&" after a word
// sets that word's delimiter.  The items are padded with blanks to `slots`.
#include <string>
#include <vector>

#include "common/text.h"

struct Group {
  std::vector<zv::Item> items;
  std::vector<char> delims;
  explicit Group(std::vector<std::string> words, std::size_t slots = 50) {
    for (auto& w : words) {
      if (w == "&") {
        delims.back() = '&';
        continue;
      }
      items.emplace_back(w);
      delims.push_back(' ');
    }
    while (items.size() < slots) {
      items.emplace_back();
      delims.push_back(' ');
    }
  }
};
