#include "shell/alias.h"

#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "common/paths.h"
#include "common/recfile.h"
#include "common/runlog.h"
#include "common/runsta.h"
#include "common/words.h"
#include "shell/interp_services.h"
#include "shell/tokenise.h"

namespace zv {

namespace {

struct AliasDef {
  Item name;
  ItemArr items;
  DlmArr dlm;
  bool cut = false;  // the definition held more than 50 items: the rest was dropped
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
    d.cut = last_line_cut();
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
// What a file was when the table was read from it: its name, whether it
// was there, and the system's record of its place, length and changes.
struct FileState {
  std::string path;
  bool there = false;
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = 0;
  long long mtime_ns = 0, ctime_ns = 0;
  bool operator==(const FileState&) const = default;
};

FileState file_state(std::string path) {
  FileState f;
  struct stat st {};
  f.there = ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
  if (f.there) {
    f.dev = st.st_dev;
    f.ino = st.st_ino;
    f.size = st.st_size;
    f.mtime_ns = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    f.ctime_ns = static_cast<long long>(st.st_ctim.tv_sec) * 1000000000LL + st.st_ctim.tv_nsec;
  }
  f.path = std::move(path);
  return f;
}

// The table is asked for by every command line (several times): it is kept
// while both files stand as they were when it was read.  A file changed
// less than a few seconds before it was read may change again within the
// same tick of the file times, so such a table is read again each time.
struct KeptTable {
  FileState dat, usr;
  bool settled = false;
  std::shared_ptr<const std::vector<AliasDef>> table;
};

KeptTable& kept_table() {
  static KeptTable k;
  return k;
}

constexpr long long kSettle = 3000000000LL;  // 3 s
long long g_settle = kSettle;

bool settled_before(const FileState& f, long long now_ns) {
  return !f.there || (f.mtime_ns < now_ns - g_settle && f.ctime_ns < now_ns - g_settle);
}

// (shared: a caller walking the table keeps it while a later look reads the files again)
std::shared_ptr<const std::vector<AliasDef>> alias_table() {
  KeptTable& k = kept_table();
  FileState dat = file_state(resolve("DATA\\ALIAS.DAT"));
  FileState usr = file_state(resolve("USER\\ALIAS.USR"));
  if (k.settled && k.table && dat == k.dat && usr == k.usr) return k.table;
  timespec now {};
  clock_gettime(CLOCK_REALTIME, &now);
  const long long now_ns = static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
  auto table = std::make_shared<std::vector<AliasDef>>();
  if (dat.there) {
    read_file("DATA\\ALIAS.DAT", *table);
    read_file("USER\\ALIAS.USR", *table);
  }
  // read between two looks at the files that agree: what was read is what they hold
  const bool same_after = file_state(dat.path) == dat && file_state(usr.path) == usr;
  k.settled = same_after && settled_before(dat, now_ns) && settled_before(usr, now_ns);
  k.dat = std::move(dat);
  k.usr = std::move(usr);
  k.table = std::move(table);
  return k.table;
}
}  // namespace

// Only the tests call it: the tests take files as settled at once with it,
// to reach the kept table without waiting.
void set_alias_settle_time(long long ns) {
  g_settle = ns < 0 ? kSettle : ns;
  kept_table() = KeptTable{};
}

bool is_alias(const Item& item) {
  if (item.is_blank()) return false;
  const auto table = alias_table();
  for (const AliasDef& e : *table)
    if (e.name.view() == item.view()) return true;
  return false;
}

bool alias_macro_call(Item& item, char& dlm) {
  if (item.is_blank()) return false;
  const auto table = alias_table();
  for (const AliasDef& e : *table) {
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
  const auto kept = alias_table();
  const std::vector<AliasDef>& table = *kept;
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
    if (it == Word("TPCI") || it == Word("CPCI") || it == Word("PWAI")) {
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
    // A definition cut to its first 50 items would run without the rest:
    // the group is refused as a line that long is.
    if (def->cut) {
      const std::string msg = std::string(LINE_CUT_JOB_REASON) + " (THE DEFINITION OF ALIAS " +
                              std::string(def->name.trimmed()) + ") - GROUP NOT RUN";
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
