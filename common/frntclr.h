#pragma once
// FRNTCLR: the three front colours (packed red + 256 green + 65536 blue)
// that the fronts display sets and the pattern renderer selects by slot:
// slot 25 (stationary) warm for elements flagged 1 and cold for the others,
// slot 28 warm, slot 31 cold, slot 34 occluded.
namespace zv {

struct FrntClrBlock {
  int ICOLD = 255 * 65536;                  // blue
  int IWARM = 255;                          // red
  int IOCLD = 145 + 44 * 256 + 238 * 65536;  // purple
};

inline FrntClrBlock FRNTCLR;

}  // namespace zv
