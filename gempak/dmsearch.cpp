/*
 * Looks up keys, parts and headers in the directory held in a file's slot, and steps through the
 * row and column pairs that meet key ranges. The search state lives in the slot, so a file has one
 * search at a time. DM_PSRC stores the conditions, DM_BEGS rewinds, and DM_NEXT hands out one pair
 * per call after testing it with DM_COND. The plain lookups leave that state alone.
 */
#include "gempak/dmsearch.h"

#include <algorithm>

#include "gempak/dmfile.h"

namespace zv {

namespace {

// Key value at 1-based key position loc of a header (flag first); false when
// the position lies outside the header.
bool key_value(std::span<const std::int32_t> h, int loc, std::int32_t& v) {
  if (loc < 1 || static_cast<std::size_t>(loc) >= h.size()) return false;
  v = h[static_cast<std::size_t>(loc)];
  return true;
}

// Conditions are joined by AND, and both ends of a range count as inside. An empty list holds for
// any header, so a search on column keys alone leaves the rows free.
bool holds(const std::vector<DmSearch::Cond>& conds, std::span<const std::int32_t> h) {
  for (const auto& c : conds) {
    std::int32_t v = 0;
    if (!key_value(h, c.loc, v) || v < c.low || v > c.high) return false;
  }
  return true;
}

}  // namespace

void DM_KEYS(int ifile, int& nrkeys, std::vector<std::string>& keyrow, int& nckeys,
             std::vector<std::string>& keycol, int& iret) {
  nrkeys = nckeys = 0;
  DM_CHKF(ifile, iret);
  if (iret != 0) return;
  const DmFile& f = *dm_file(ifile);
  keyrow = f.keyrow;
  keycol = f.keycol;
  nrkeys = static_cast<int>(keyrow.size());
  nckeys = static_cast<int>(keycol.size());
}

// The name is compared in full, blanks included. Row keys are tried first, so a name present in
// both lists is reported as ROW. On -14 loc is 0 and type keeps what the caller had in it.
void DM_FKEY(int ifile, std::string_view key, std::string& type, int& loc, int& iret) {
  loc = 0;
  DM_CHKF(ifile, iret);
  if (iret != 0) return;
  const DmFile& f = *dm_file(ifile);
  for (std::size_t k = 0; k < f.keyrow.size(); ++k) {
    if (f.keyrow[k] == key) {
      type = "ROW";
      loc = static_cast<int>(k) + 1;
      return;
    }
  }
  for (std::size_t k = 0; k < f.keycol.size(); ++k) {
    if (f.keycol[k] == key) {
      type = "COL";
      loc = static_cast<int>(k) + 1;
      return;
    }
  }
  iret = -14;
}

void DM_PART(int ifile, std::string_view prtnam, int& lenhdr, int& ityprt, int& nparms,
             std::vector<std::string>& prmnam, std::vector<int>& iscale, std::vector<int>& ioffst,
             std::vector<int>& nbits, int& iret) {
  lenhdr = ityprt = nparms = 0;
  DM_CHKF(ifile, iret);
  if (iret != 0) return;
  const DmFile& f = *dm_file(ifile);
  // The loop runs on past a match, so of two parts with the same name the later one is taken.
  const DmPart* found = nullptr;
  for (const auto& p : f.parts)
    if (p.name == prtnam) found = &p;
  if (!found) {
    iret = -10;
    return;
  }
  lenhdr = found->lenhdr;
  ityprt = found->type;
  nparms = found->nparm;
  prmnam = found->prmnam;
  iscale = found->iscale;
  ioffst = found->ioffst;
  nbits = found->nbits;
}

void DM_RCLH(int ifile, int icol, std::span<std::int32_t> iheadr, int& iret) {
  DM_CHKF(ifile, iret);
  if (iret != 0) return;
  const DmFile& f = *dm_file(ifile);
  const std::size_t n = std::min(iheadr.size(), f.keycol.size());
  const auto h = f.col_header(icol);
  if (icol < 1 || icol > f.ncol() || h.empty()) {
    iret = -9;
  } else if (h[0] == -9999) {
    iret = -11;
  }
  // Header word 0 is the in-use flag, hence k + 1. On -9 or -11 the buffer is filled with -9999,
  // so no values of an earlier column remain in it.
  for (std::size_t k = 0; k < n; ++k) iheadr[k] = iret == 0 ? h[k + 1] : -9999;
}

void DM_SRCH(int ifile, std::string_view type, int nkey, std::span<const int> iloc,
             std::span<const std::int32_t> ival, int& irwcl, int& iret) {
  irwcl = 0;
  DM_CHKF(ifile, iret);
  if (iret != 0) return;
  const DmFile& f = *dm_file(ifile);
  const bool rows = type == "ROW";
  if (!rows && type != "COL") {
    iret = -17;
    return;
  }
  // The count is cut to the shorter list and a negative one becomes 0. With nothing to compare,
  // the first header that exists matches.
  const int n = std::clamp(nkey, 0, static_cast<int>(std::min(iloc.size(), ival.size())));
  const int last = rows ? f.lstrow : f.lstcol;
  for (int i = 1; i <= last; ++i) {
    const auto h = rows ? f.row_header(i) : f.col_header(i);
    bool match = !h.empty();
    for (int k = 0; k < n && match; ++k) {
      std::int32_t v = 0;
      match = key_value(h, iloc[static_cast<std::size_t>(k)], v) &&
              v == ival[static_cast<std::size_t>(k)];
    }
    if (match) {
      irwcl = i;
      return;
    }
  }
  iret = -17;
}

void DM_PSRC(int ifile, int nkey, std::span<const std::string> keys,
             std::span<const std::int32_t> ilow, std::span<const std::int32_t> ihigh, int& iret) {
  DM_CHKF(ifile, iret);
  if (iret != 0) return;
  if (nkey < 1 || nkey > 12 || keys.size() < static_cast<std::size_t>(nkey) ||
      ilow.size() < static_cast<std::size_t>(nkey) || ihigh.size() < static_cast<std::size_t>(nkey)) {
    iret = -14;
    return;
  }
  DmSearch& s = dm_file_slot(ifile)->search;
  // This drops the old conditions, position and row marks together. A call refused by the count
  // test above leaves the old search untouched, while one unknown key leaves the file with no
  // conditions at all.
  s = DmSearch{};
  for (int k = 0; k < nkey; ++k) {
    const auto u = static_cast<std::size_t>(k);
    std::string type;
    int loc = 0, ier = 0;
    // DM_FKEY compares whole names, so a short key such as "GTM" has to become "GTM " first.
    std::string key = keys[u].substr(0, 4);
    key.resize(4, ' ');
    DM_FKEY(ifile, key, type, loc, ier);
    if (ier != 0) {
      iret = -14;
      continue;
    }
    (type == "ROW" ? s.row : s.col).push_back({loc, ilow[u], ihigh[u]});
  }
  if (iret != 0) {
    s.row.clear();
    s.col.clear();
    return;
  }
  s.on = true;
}

void DM_BEGS(int ifile, int& iret) {
  DM_CHKF(ifile, iret);
  if (iret != 0) return;
  DmSearch& s = dm_file_slot(ifile)->search;
  // Only the position and the row marks go; the conditions stay, so the same search can be run
  // again.
  s.crow = s.ccol = 0;
  s.exhausted = false;
  s.skip.clear();
}

bool DM_COND(int ifile, int isrch, int irow, int icol) {
  const DmFile* f = dm_file(ifile);
  if (!f || isrch != 0) return false;
  const auto rh = f->row_header(irow);
  if (rh.empty() || rh[0] == -9999) return false;
  std::span<const std::int32_t> ch;
  if (icol != 0) {
    ch = f->col_header(icol);
    if (ch.empty() || ch[0] == -9999) return false;
  }
  if (f->search.on) {
    if (!holds(f->search.row, rh)) return false;
    if (icol != 0 && !holds(f->search.col, ch)) return false;
  }
  return true;
}

// Position (0, 0) means not started, and column 0 means the row itself is still to be tested. With
// one row and three columns of which 1 and 3 match, the calls give (1,1), then (1,3), then -17.
// From then on -17 is repeated until DM_BEGS or DM_PSRC resets the search.
void DM_NEXT(int ifile, int& irow, int& icol, int& iret) {
  irow = icol = 0;
  DM_CHKF(ifile, iret);
  if (iret != 0) return;
  DmFile& f = *dm_file_slot(ifile);
  DmSearch& s = f.search;
  if (s.exhausted || s.crow > f.lstrow) {
    s.exhausted = true;
    iret = -17;
    return;
  }
  if (s.skip.size() < static_cast<std::size_t>(f.lstrow) + 1)
    s.skip.resize(static_cast<std::size_t>(f.lstrow) + 1, 0);
  for (;;) {
    if (s.crow == 0 && s.ccol == 0) {
      s.crow = 1;
      s.ccol = 0;
    } else if (s.skip[static_cast<std::size_t>(s.crow)] || s.ccol + 1 > f.lstcol) {
      ++s.crow;
      s.ccol = 0;
    } else {
      ++s.ccol;
    }
    if (s.crow > f.lstrow) {
      s.exhausted = true;
      iret = -17;
      return;
    }
    if (s.ccol == 0) {
      if (!DM_COND(ifile, 0, s.crow, 0)) {
        // The mark makes the next turn of the loop go straight to the following row instead of
        // trying each column of this one.
        s.skip[static_cast<std::size_t>(s.crow)] = 1;
        continue;
      }
      s.ccol = 1;
    }
    if (DM_COND(ifile, 0, s.crow, s.ccol)) {
      irow = s.crow;
      icol = s.ccol;
      return;
    }
  }
}

}  // namespace zv
