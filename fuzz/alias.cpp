// Fuzz target: the alias files DATA/ALIAS.DAT and USER/ALIAS.USR read and
// used to expand a command line, as the interpreter expands each group (a
// large group capacity) and as the dialogs expand one term (the capacity of
// one command line).  An input is the two files and the command line,
// separated by "\xffZVFILE\xff".  Besides the command line, every name
// the two files define (the first 16) is expanded alone, as a user types
// it: the one-item group, where a definition naming itself or a cycle of
// definitions is met at once whatever the line.
// Seeds: the shipped alias files with lines that use their names.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzzdir.h"
#include "shell/alias.h"
#include "shell/interp.h"
#include "shell/tokenise.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& root = zvfuzz::program_dir("alias", {"DATA", "USER"});
  const std::vector<std::string_view> parts = zvfuzz::split(data, size, 3);
  zvfuzz::put(root, "DATA/ALIAS.DAT", parts[0]);
  zvfuzz::put(root, "USER/ALIAS.USR", parts.size() > 1 ? parts[1] : std::string_view());
  const std::string_view line = parts.size() > 2 ? parts[2] : std::string_view("TEMP 850");
  std::vector<std::string_view> names;
  for (std::size_t f = 0; f < 2 && f < parts.size() && names.size() < 16; ++f) {
    std::string_view text = parts[f];
    while (!text.empty() && names.size() < 16) {
      const std::size_t nl = text.find('\n');
      const std::string_view l = text.substr(0, nl);
      text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
      const std::size_t eq = l.rfind('=');
      if (eq != std::string_view::npos && eq > 0) names.push_back(l.substr(0, std::min<std::size_t>(eq, 10)));
    }
  }
  for (const std::string_view name : names) {
    zv::ItemArr items;
    zv::DlmArr dlm;
    zv::CLRCMD(items.data(), dlm.data(), static_cast<int>(zv::MAX_ITEMS));
    items[0] = name;
    int m = 1, out = 1;
    zv::ALIAS(items.data(), dlm.data(), static_cast<int>(zv::MAX_ITEMS), m, out);
  }
  zv::ItemArr items;
  zv::DlmArr dlm;
  const int n = zv::CONVSTRG2CMD(line.substr(0, 2000), items, dlm) - 1;
  if (n <= 0) return 0;
  {
    std::vector<zv::Item> it(static_cast<std::size_t>(zv::GROUP_CAPACITY));
    std::vector<char> dl(static_cast<std::size_t>(zv::GROUP_CAPACITY), ' ');
    for (int k = 0; k < n; ++k) {
      it[static_cast<std::size_t>(k)] = items[static_cast<std::size_t>(k)].view();
      dl[static_cast<std::size_t>(k)] = dlm[static_cast<std::size_t>(k)];
    }
    int m = n, out = n;
    zv::ALIAS(it.data(), dl.data(), zv::GROUP_CAPACITY, m, out);
  }
  {
    int m = n, out = n;
    zv::ALIAS(items.data(), dlm.data(), static_cast<int>(zv::MAX_ITEMS), m, out);
  }
  return 0;
}
