#pragma once
// Real-packing blocks: how one real-packed part of a data-management file
// stores its values.  Each record of such a part holds one unsigned integer
// per parameter, laid one after another from the least significant bit of
// word 1 upward (a parameter may straddle two words).  A packed integer with
// all its bits set is missing (-9999.0); any other unpacks to
// (packed + offset) x 10^scale.
//
// Statuses: DP_SETP -2 no free block, -3 parameter count not 1 to 44, -4 a
// bit count not 1 to 31; DP_ENDP -1 block outside 1 to 160; DP_UNPK -1 block
// outside 1 to 160 or not in use, -5 fewer packed words than one record.
#include <cstdint>
#include <span>

namespace zv {

inline constexpr int DP_MAXBLK = 160;
inline constexpr int DP_MAXPRM = 44;

void DP_SETP(int nparm, std::span<const int> iscale, std::span<const int> ioffst,
             std::span<const int> nbits, int& iprblk, int& nwordp, int& iret);
void DP_UNPK(int iprblk, std::span<const std::int32_t> idata, std::span<float> rdata, int& iret);
void DP_ENDP(int iprblk, int& iret);

// Number of blocks in use (for tests and the close of a file).
int dp_blocks_in_use();

}  // namespace zv
