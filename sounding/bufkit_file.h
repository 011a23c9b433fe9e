#pragma once
// The Bufkit sounding file as text: a header, one block per forecast hour
// written (station line, stability indices, the level rows) and the table
// of surface values with six lines per forecast hour of the hour list.
// Every line ends with CR LF.  The text is built in memory; the command
// (bufkit.h) writes it to disk in one go.
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace zv {

// One level of a block's profile, bottom first.
struct BufkitLevel {
  float pres = -9999.0f;  // hPa
  float tmpc = -9999.0f;  // air temperature, Celsius
  float tmwc = -9999.0f;  // wet-bulb temperature, Celsius
  float dwpc = -9999.0f;  // dew point, Celsius
  float thte = -9999.0f;  // equivalent potential temperature, K
  float drct = -9999.0f;  // degrees from true north, where the wind blows from
  float sknt = -9999.0f;  // knots
  float omeg = -9999.0f;  // vertical velocity as stored
  float cfrl = 0.0f;      // cloud fraction (0 on every level)
  float hght = -9999.0f;  // m
};

// The 13 stability values of a block, in the order of the STNPRM line.
enum BufkitIndex {
  BK_SHOW, BK_LIFT, BK_SWET, BK_KINX, BK_LCLP, BK_PWAT, BK_TOTL,
  BK_CAPE, BK_LCLT, BK_CINS, BK_EQLV, BK_LFCT, BK_BRCH, BK_INDEX_COUNT
};

// One forecast hour's block.
struct BufkitBlock {
  std::string time;  // valid time "YYMMDD/HHMM"
  int fhr = 0;
  float slat = 0.0f;  // north positive
  float slon = 0.0f;  // east positive
  float selv = 0.0f;
  std::array<float, BK_INDEX_COUNT> index{};
  std::vector<BufkitLevel> levels;
};

// The 31 columns of the surface table, in the order of its header lines.
enum BufkitSurface {
  SF_PMSL, SF_PRES, SF_SKTC, SF_STC1, SF_SNFL, SF_WTNS,
  SF_P03M, SF_C03M, SF_STC2, SF_LCLD, SF_MCLD, SF_HCLD,
  SF_SNRA, SF_UWND, SF_VWND, SF_R01M, SF_BFGR, SF_T2MS,
  SF_Q2MS, SF_WXTS, SF_WXTP, SF_WXTZ, SF_WXTR, SF_USTM,
  SF_VSTM, SF_HLCY, SF_SLLH, SF_WSYM, SF_CDBP, SF_VSBK,
  SF_TD2M, SF_COUNT
};

struct BufkitSurfaceRow {
  std::string time;  // valid time "YYMMDD/HHMM"
  std::array<float, SF_COUNT> v{};
  BufkitSurfaceRow() { v.fill(-9999.0f); }
};

// One data file's part of the file.
struct BufkitPart {
  std::string member;  // ensemble mode: the data file's name (written in 60 characters); else empty
  bool ensemble = false;
  std::string stid;    // 4 characters
  std::string stnm;    // 6 characters
  std::vector<BufkitBlock> blocks;     // the hours written, in list order
  std::vector<BufkitSurfaceRow> rows;  // every hour of the list, in list order
};

// A value as the file writes it: "(F10.2)" without its blanks; a value that
// is missing (9.9E31, or 1.0E29 and above), not finite or too wide for the
// ten characters is the file's missing value, "-9999.00".
std::string bufkit_value(float v);

// The station line: "STID = ", "STNM = ", "TIME = " with their values, cut
// or padded to 44 characters.
std::string bufkit_station_line(std::string_view stid, std::string_view stnm, std::string_view time);

// The whole text of one part: header, blocks, surface table, closing empty
// lines.  The line left open by the last block (or by the header when no
// hour was written) is always ended before the surface table.
std::string bufkit_part_text(const BufkitPart& part);

}  // namespace zv
