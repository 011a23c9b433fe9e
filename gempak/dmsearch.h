#pragma once
// Questions about an open data-management file answered from its directory
// in memory: keys, parts, column headers, key searches, and the search that
// steps through the rows and columns in use under key-range conditions.
//
// Statuses: -4 file number outside 1 to 8, -9 column outside the file, -10
// no such part, -11 the column is not in use, -14 key not found or a key
// count outside 1 to 12, -17 no (further) row or column.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zv {

void DM_KEYS(int ifile, int& nrkeys, std::vector<std::string>& keyrow, int& nckeys,
             std::vector<std::string>& keycol, int& iret);
// type is "ROW" or "COL"; loc is the key's 1-based position.
void DM_FKEY(int ifile, std::string_view key, std::string& type, int& loc, int& iret);
void DM_PART(int ifile, std::string_view prtnam, int& lenhdr, int& ityprt, int& nparms,
             std::vector<std::string>& prmnam, std::vector<int>& iscale, std::vector<int>& ioffst,
             std::vector<int>& nbits, int& iret);
// The column's key values (as many as the column keys; iheadr must hold them).
void DM_RCLH(int ifile, int icol, std::span<std::int32_t> iheadr, int& iret);
void DM_SRCH(int ifile, std::string_view type, int nkey, std::span<const int> iloc,
             std::span<const std::int32_t> ival, int& irwcl, int& iret);
void DM_PSRC(int ifile, int nkey, std::span<const std::string> keys,
             std::span<const std::int32_t> ilow, std::span<const std::int32_t> ihigh, int& iret);
void DM_BEGS(int ifile, int& iret);
// Search number 0 is the search set by DM_PSRC; icol 0 tests the row alone.
bool DM_COND(int ifile, int isrch, int irow, int icol);
void DM_NEXT(int ifile, int& irow, int& icol, int& iret);

}  // namespace zv
