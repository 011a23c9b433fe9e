/*
 * Turns the level codes of a list file into a LevelList whose codes and values run in parallel.
 * The chosen ordering routine fills the codes, then level_code_number derives each value, and the
 * same parser serves the height codes and the pressure filter.
 */
#include "diagnostics/levellist.h"

#include <algorithm>
#include <string>

#include "common/cfgset.h"
#include "common/hooks_data.h"
#include "common/runlog.h"
#include "data/levels.h"
#include "data/lists.h"

namespace zv {

namespace {

int fail(const char* text, bool to_text, LevelList& list) {
  // Clears what the caller passed in, so levels from an earlier read cannot pass for this hour's.
  list = LevelList{};
  logline(text);
  if (to_text && g_data_hooks.wtqdxln) g_data_hooks.wtqdxln(0, text);
  return 1;
}

}  // namespace

int level_code_number(const Name4& code) {
  int v = 0;
  bool digit = false;
  for (char ch : code.view()) {
    if (ch == ' ') {
      // A blank after a digit rejects the code, so digits must be right-justified: " 850" gives
      // 850.
      if (digit) return -1;
      continue;
    }
    if (ch < '0' || ch > '9') return -1;
    v = v * 10 + (ch - '0');
    digit = true;
  }
  return digit ? v : -1;
}

bool height_code_metres(const Name4& code, float& metres) {
  if (code[0] != 'H') return false;
  // The blank replaces the H: "H050" becomes " 050", giving 5000 m, or about 1524 m when LFEET is
  // set.
  const int v = level_code_number(Name4(" " + std::string(code.view().substr(1, 3))));
  if (v < 0) return false;
  metres = 100.0f * static_cast<float>(v);
  if (LFEET) metres /= 3.28f;
  return true;
}

int read_level_list(LevelOrder order, LevelList& list, bool rewrite, bool to_text, int max) {
  if (rewrite) SAVLVTM();
  std::vector<Name4> raw;
  if (!read_list_file("CURRLEV.DSP", raw, std::max(max, 0))) {
    return fail(" ****ERROR OPENING CURRLEV.DSP", to_text, list);
  }
  // An empty list is written as one "????" record, so a file without any
  // whole record is a damaged one.
  if (raw.empty()) return fail(" ****ERROR READING PARMETERS FROM CURRLEV.DSP", to_text, list);
  list = LevelList{};
  const int count = static_cast<int>(raw.size());
  int nout = 0;
  switch (order) {
    case LevelOrder::Surface:
      ORDERLEVELSFC(raw, count, list.codes, nout, list.second);
      break;
    case LevelOrder::NonBoundary: {
      std::vector<int> vals;
      ORDERLEVELNONBL(raw, count, list.codes, vals, nout, list.second);
      break;
    }
    case LevelOrder::Full:
      ORDERLEVEL(raw, count, list.codes, nout, list.second);
      break;
    case LevelOrder::Raw:
      list.codes = raw;
      nout = count;
      break;
  }
  // Keeps resize from receiving a negative count or padding the list with codes the ordering never
  // supplied.
  nout = std::clamp(nout, 0, static_cast<int>(list.codes.size()));
  list.codes.resize(static_cast<std::size_t>(nout));
  list.values.reserve(list.codes.size());
  for (const Name4& c : list.codes) list.values.push_back(std::max(level_code_number(c), 0));
  return 0;
}

std::vector<Name4> pressure_codes(const LevelList& list, int min_value) {
  std::vector<Name4> out;
  for (std::size_t i = 0; i < list.codes.size(); ++i) {
    // Parses the code again because values holds 0 for non-numbers; here they give -1 and stay out
    // even with min_value 0.
    if (level_code_number(list.codes[i]) >= min_value) out.push_back(list.codes[i]);
  }
  return out;
}

}  // namespace zv
