// The Bufkit sounding file as text.
#include "sounding/bufkit_file.h"

#include <cmath>

#include "common/ffmt.h"
#include "common/text.h"

namespace zv {

namespace {

// Builds one part's sounding text in memory, from header to closing empty lines. bufkit_part_text
// drives the order: header, one block_text per forecast hour, then the surface table with six
// lines per row. Numbers pass through bufkit_value, so missing data look alike everywhere. The
// STNPRM line and a block's last level line are left without CR LF, and whatever is written next
// has to end them.
constexpr const char* kCrLf = "\r\n";

constexpr const char* kSnparm = "SNPARM = PRES;TMPC;TMWC;DWPC;THTE;DRCT;SKNT;OMEG;CFRL;HGHT ";
constexpr const char* kStnprm = "STNPRM = SHOW;LIFT;SWET;KINX;LCLP;PWAT;TOTL;CAPE;LCLT;CINS;EQLV;LFCT;BRCH ";
// Same order as enum BufkitIndex, since block_text uses one subscript for the name and the value.
constexpr const char* kIndexNames[BK_INDEX_COUNT] = {"SHOW", "LIFT", "SWET", "KINX", "LCLP", "PWAT", "TOTL",
                                                      "CAPE", "LCLT", "CINS", "EQLV", "LFCT", "BRCH"};
// The rows below must list their values in this order: five lines of six columns and TD2M alone,
// 31 in all.
constexpr const char* kSurfaceHeader[6] = {
    "STN YYMMDD/HHMM PMSL PRES SKTC STC1 SNFL WTNS", "P03M C03M STC2 LCLD MCLD HCLD",
    "SNRA UWND VWND R01M BFGR T2MS",                 "Q2MS WXTS WXTP WXTZ WXTR USTM",
    "VSTM HLCY SLLH WSYM CDBP VSBK",                 "TD2M"};

// Values joined by single blanks.
std::string joined(std::initializer_list<float> values) {
  std::string s;
  for (float v : values) {
    if (!s.empty()) s += ' ';
    s += bufkit_value(v);
  }
  return s;
}

void line(std::string& out, std::string_view text) {
  out += text;
  out += kCrLf;
}

void block_text(std::string& out, const BufkitPart& part, const BufkitBlock& b) {
  // Ends the line left open before (the STNPRM line or the previous
  // block's last level line) and leaves one empty line.
  out += kCrLf;
  out += kCrLf;
  line(out, bufkit_station_line(part.stid, part.stnm, b.time));
  line(out, "SLAT = " + bufkit_value(b.slat) + " SLON = " + bufkit_value(b.slon) + " SELV = " +
                bufkit_value(b.selv));
  line(out, "STIM = " + std::to_string(b.fhr));
  out += kCrLf;
  for (int row = 0; row < 4; ++row) {
    std::string s;
    // Four indices a line; the bound stops the last row at k = 12, so 13 values fall as 4, 4, 4
    // and 1.
    for (int k = row * 4; k < std::min(row * 4 + 4, static_cast<int>(BK_INDEX_COUNT)); ++k) {
      if (!s.empty()) s += ' ';
      s += std::string(kIndexNames[k]) + " = " + bufkit_value(b.index[static_cast<std::size_t>(k)]);
    }
    line(out, s);
  }
  out += kCrLf;
  line(out, "PRES TMPC TMWC DWPC THTE DRCT SKNT OMEG");
  line(out, "CFRL HGHT");
  for (std::size_t k = 0; k < b.levels.size(); ++k) {
    const BufkitLevel& l = b.levels[k];
    line(out, joined({l.pres, l.tmpc, l.tmwc, l.dwpc, l.thte, l.drct, l.sknt, l.omeg}));
    out += joined({l.cfrl, l.hght});
    // The last level's line stays open: the next block, or the surface
    // table, ends it.
    if (k + 1 < b.levels.size()) out += kCrLf;
  }
}

}  // namespace

std::string bufkit_value(float v) {
  // NaN fails every comparison, so isfinite has to catch it.
  if (!std::isfinite(v) || v >= 1.0e29f) v = -9999.0f;
  std::string t = ffmt::F(v, 10, 2);
  // Asterisks mark a number too wide for its field: 12345678.00 needs 11 characters. Large
  // negative values, which pass the test above, end here too.
  if (t.find('*') != std::string::npos) t = ffmt::F(-9999.0, 10, 2);
  return std::string(trim(t));
}

std::string bufkit_station_line(std::string_view stid, std::string_view stnm, std::string_view time) {
  const std::string s = "STID = " + std::string(rtrim(stid)) + " STNM = " + std::string(rtrim(stnm)) +
                        " TIME = " + std::string(rtrim(time));
  // A 4-character stid, 6-character stnm and 11-character time fill exactly 44; shorter ones are
  // padded at the end.
  return pad(s, 44);
}

std::string bufkit_part_text(const BufkitPart& part) {
  std::string out;
  // Without an ensemble member the text starts with an empty line.
  if (part.ensemble) out += pad(part.member, 60);
  out += kCrLf;
  line(out, kSnparm);
  out += kStnprm;
  for (const BufkitBlock& b : part.blocks) block_text(out, part, b);
  // The open line ends here whether or not the last hour was written.
  out += kCrLf;
  for (const char* h : kSurfaceHeader) line(out, h);
  for (const BufkitSurfaceRow& r : part.rows) {
    const auto& v = r.v;
    // Only the first of a row's six lines carries the station and time.
    line(out, std::string(rtrim(part.stnm)) + " " + std::string(rtrim(r.time)) + " " +
                  joined({v[SF_PMSL], v[SF_PRES], v[SF_SKTC], v[SF_STC1], v[SF_SNFL], v[SF_WTNS]}));
    line(out, joined({v[SF_P03M], v[SF_C03M], v[SF_STC2], v[SF_LCLD], v[SF_MCLD], v[SF_HCLD]}));
    line(out, joined({v[SF_SNRA], v[SF_UWND], v[SF_VWND], v[SF_R01M], v[SF_BFGR], v[SF_T2MS]}));
    line(out, joined({v[SF_Q2MS], v[SF_WXTS], v[SF_WXTP], v[SF_WXTZ], v[SF_WXTR], v[SF_USTM]}));
    line(out, joined({v[SF_VSTM], v[SF_HLCY], v[SF_SLLH], v[SF_WSYM], v[SF_CDBP], v[SF_VSBK]}));
    line(out, joined({v[SF_TD2M]}));
  }
  out += kCrLf;
  out += kCrLf;
  return out;
}

}  // namespace zv
