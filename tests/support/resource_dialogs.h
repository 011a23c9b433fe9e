#pragma once
// The dialogs of the program's resource files (resources/*.zrc and
// dialogs/*.zrc of the source tree), read from the files themselves: the
// tests compare what the kit makes of them with the files' own text.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/progdir.h"

namespace zvtest {

struct ResourceDialog {
  int id = 0;
  std::string file;
  std::vector<int> fields;                          // every field, in the file's order
  std::vector<std::pair<int, std::string>> labels;  // label, button, check, radio, group: field, text
  std::vector<std::pair<int, std::vector<std::string>>> tabs;  // tab: field, page names
};

// The text between the double quotes after `key=` (key empty: the first
// quoted text of the line); nullopt when the line has none.
inline std::optional<std::string> quoted_text(const std::string& line, const std::string& key) {
  std::size_t at = key.empty() ? line.find('"') : line.find(key + "=\"");
  if (at == std::string::npos) return std::nullopt;
  if (!key.empty()) at += key.size() + 1;
  const std::size_t end = line.find('"', at + 1);
  if (end == std::string::npos) return std::nullopt;
  return line.substr(at + 1, end - at - 1);
}

inline std::vector<ResourceDialog> resource_dialogs() {
  std::vector<ResourceDialog> out;
  for (const char* folder : {"resources", "dialogs"}) {
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::directory_iterator(source_dir() + "/" + folder))
      if (e.path().extension() == ".zrc") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    for (const auto& path : files) {
      std::ifstream in(path);
      std::string line;
      bool inside = false;
      while (std::getline(in, line)) {
        std::istringstream w(line);
        std::string kw;
        int id = 0;
        if (!(w >> kw)) continue;
        if (kw == "dialog" && (w >> id)) {
          out.push_back({id, path.filename().string(), {}, {}, {}});
          inside = true;
        } else if (kw == "end") {
          inside = false;
        } else if (inside && (w >> id)) {
          ResourceDialog& d = out.back();
          d.fields.push_back(id);
          if (kw == "label" || kw == "button" || kw == "check" || kw == "radio" || kw == "group") {
            if (auto t = quoted_text(line, "")) d.labels.emplace_back(id, *t);
          } else if (kw == "tab") {
            std::vector<std::string> names;
            std::istringstream e(quoted_text(line, "entries").value_or(""));
            for (std::string n; std::getline(e, n, '|');) names.push_back(n);
            d.tabs.emplace_back(id, names);
          }
        }
      }
    }
  }
  return out;
}

}  // namespace zvtest
