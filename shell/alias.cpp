#include "shell/alias.h"

#include <algorithm>
#include <string>
#include <vector>

#include "common/paths.h"
#include "common/recfile.h"
#include "common/runlog.h"
#include "common/runsta.h"
#include "shell/interp_services.h"
#include "shell/tokenise.h"

namespace zv {

namespace {

struct AliasDef {
  Item name;
  ItemArr items;
  DlmArr dlm;
};

void read_file(const std::string& rel, std::vector<AliasDef>& table) {
  TextFile f;
  if (f.open(resolve(rel), OpenStatus::Old) != 0) return;
  std::string line;
  while (f.read_line(line)) {
    if (line.size() > LEN_CMDLINE) line.resize(LEN_CMDLINE);
    // A tab is a blank, as between the words of a command line: a name
    // written with a tab before its "=" is the name, not the name and a tab.
    std::replace(line.begin(), line.end(), '\t', ' ');
    if (line.empty() || line[0] == '#' || line[0] == ' ') continue;
    std::size_t eq = line.rfind('=');
    if (eq == std::string::npos) continue;
    AliasDef d;
    d.name = std::string_view(line).substr(0, std::min<std::size_t>(eq, LEN_ITEM));
    bool dup = false;
    for (const auto& e : table) dup = dup || e.name.view() == d.name.view();
    if (dup) continue;  // the first definition of a name is used
    CONVSTRG2CMD(std::string_view(line).substr(eq + 1), d.items, d.dlm);
    UPRCAS(d.items.data(), static_cast<int>(MAX_ITEMS));
    // An overlay mark "/" in a definition separates groups as it does on a
    // typed line, where it has become "&" before the aliases are expanded:
    // "ZA = HGHT 500/TEMP 850" is the two groups, not one group of four
    // items.  A definition that is a macro call keeps its delimiters.
    if (d.dlm[0] != '.' && d.dlm[0] != ':')
      for (char& c : d.dlm)
        if (c == '/') c = '&';
    table.push_back(d);
  }
}

std::string slots_text(const Item* items, const char* dlm, int n) {
  std::string s;
  for (int k = 0; k < n; ++k) {
    s.append(items[k].view());
    s.push_back(dlm[k]);
  }
  return std::string(rtrim(s));
}

}  // namespace

namespace {
std::vector<AliasDef> alias_table() {
  std::vector<AliasDef> table;
  if (file_exists(resolve("DATA\\ALIAS.DAT"))) {
    read_file("DATA\\ALIAS.DAT", table);
    read_file("USER\\ALIAS.USR", table);
  }
  return table;
}
}  // namespace

bool is_alias(const Item& item) {
  if (item.is_blank()) return false;
  for (const AliasDef& e : alias_table())
    if (e.name.view() == item.view()) return true;
  return false;
}

bool alias_macro_call(Item& item, char& dlm) {
  if (item.is_blank()) return false;
  for (const AliasDef& e : alias_table()) {
    if (e.name.view() != item.view()) continue;
    const char d = e.dlm[0];
    bool rest_blank = true;
    for (std::size_t k = 1; k < MAX_ITEMS; ++k) rest_blank = rest_blank && e.items[k].is_blank();
    if ((d != '.' && d != ':') || e.items[0].is_blank() || !rest_blank) return false;
    logline("ALIAS " + std::string(item.trimmed()) + " = MACRO " + std::string(e.items[0].trimmed()) + d);
    item = e.items[0].view();
    dlm = d;
    return true;
  }
  return false;
}

int ALIAS(Item* items, char* dlm, int capacity, int& count_in, int& count_out) {
  TraceScope trace("ALIAS");
  const std::vector<AliasDef> table = alias_table();
  count_out = count_in;
  if (table.empty()) return 0;
  bool replaced = false, too_long_shown = false;
  // The expansions the examined position lies in: an alias and the first
  // position of its items.  The walk goes down, so an expansion is left for
  // good when the walk passes below its first position.  An item naming an
  // alias it lies in would expand for ever (a definition using its own
  // name, or two naming each other): the group is refused instead.
  struct Open {
    const AliasDef* def;
    int first;
  };
  std::vector<Open> open;
  // The loop the walk has come round: the aliases from the one met again
  // to the innermost expansion, each naming the next.
  const auto alias_loop_message = [](const std::vector<Open>& chain, std::size_t from) {
    if (from + 1 == chain.size())
      return "ALIAS " + std::string(chain[from].def->name.trimmed()) + " REFERS TO ITSELF - GROUP NOT RUN";
    std::string names, path;
    for (std::size_t k = from; k < chain.size(); ++k) {
      const std::string name(chain[k].def->name.trimmed());
      names += k == from ? name : (k + 1 == chain.size() ? " AND " : ", ") + name;
      path += name + " -> ";
    }
    path += std::string(chain[from].def->name.trimmed());
    return "ALIASES " + names + " REFER TO EACH OTHER (A LOOP: " + path + ") - GROUP NOT RUN";
  };
  int p = count_out;
  while (p >= 1) {
    while (!open.empty() && open.back().first > p) open.pop_back();
    Item& it = items[p - 1];
    if (it == "TPCI" || it == "CPCI" || it == "PWAI") {
      --p;
      continue;
    }
    const AliasDef* def = nullptr;
    for (const auto& e : table)
      if (e.name.view() == it.view()) {
        def = &e;
        break;
      }
    if (def == nullptr) {
      --p;
      continue;
    }
    for (std::size_t o = 0; o < open.size(); ++o)
      if (open[o].def == def) {
        const std::string msg = alias_loop_message(open, o);
        logline(msg);
        note_failure_reason(msg);
        interp_services().WTQDXMSG(msg, 2);
        return 3;
      }
    int k = 0;
    while (k < static_cast<int>(MAX_ITEMS) &&
           !(def->items[static_cast<std::size_t>(k)].is_blank() &&
             def->dlm[static_cast<std::size_t>(k)] == ' '))
      ++k;
    if (k == 0) {  // an empty definition removes nothing and adds nothing
      --p;
      continue;
    }
    if (count_out - 1 + k > capacity) {
      std::string msg =
          "Command line too long; no substitution                       made for alias command:" +
          std::string(it.trimmed());
      // one press-Enter message per group; a runaway definition would
      // otherwise ask once for every copy of its name
      if (!too_long_shown) interp_services().WTQDXMSG(msg, 2);
      else logline(msg);
      too_long_shown = true;
      --p;
      continue;
    }
    if (!replaced) logline(slots_text(items, dlm, count_out));
    replaced = true;
    logline(std::string(it.trimmed()) + "=" + slots_text(def->items.data(), def->dlm.data(), k));
    char lastdlm = dlm[count_out - 1];
    char olddlm = dlm[p - 1];
    for (int q = count_out; q > p; --q) {  // move p+1..count_out up by k-1
      items[q - 1 + k - 1] = items[q - 1].view();
      dlm[q - 1 + k - 1] = dlm[q - 1];
    }
    for (int j = 0; j < k; ++j) {
      items[p - 1 + j] = def->items[static_cast<std::size_t>(j)].view();
      if (j < k - 1) dlm[p - 1 + j] = def->dlm[static_cast<std::size_t>(j)];
    }
    char kd = def->dlm[static_cast<std::size_t>(k - 1)];
    dlm[p - 1 + k - 1] = kd != ' ' ? kd : olddlm;
    count_out += k - 1;
    dlm[count_out - 1] = lastdlm;
    open.push_back({def, p});
    p = p + k - 1;
  }
  if (replaced) {
    ItemArr it50;
    DlmArr dl50;
    for (std::size_t k = 0; k < MAX_ITEMS; ++k) {
      it50[k] = k < static_cast<std::size_t>(capacity) ? items[k].view() : std::string_view();
      dl50[k] = k < static_cast<std::size_t>(capacity) ? dlm[k] : ' ';
    }
    int len = 0;
    logline("");
    logline(rtrim(COMPRESSSTRING(it50, dl50, len)));
    logline("");
    logline("TOTAL COMMANDS USED  = " + std::to_string(count_out));
    logline("TOTAL COMMANDS AVAIL = " + std::to_string(capacity - count_out));
  }
  return 0;
}

}  // namespace zv
