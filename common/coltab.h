#pragma once
// COLTAB: drawing colours packed as red + 256 green + 65536 blue, the map line
// patterns, and the current contour, map and text colour indices.  SYMSET:
// the packed station-model colours.  LOADCOLOR rebuilds the packed tables
// after every settings load.
namespace zv {

// No range check: a component outside 0..255 spills into its neighbour.
inline int pack_rgb(int r, int g, int b) { return r + 256 * g + 65536 * b; }

struct ColTabBlock {
  int ICOLCNT = 1, ICOLMAP = 1, ICOLTXT = 1;
  int ICONCLR[16] = {};  // contour colours 1-16 (index k-1)
  int ILLCLR = 0;        // latitude/longitude and section lines
  int ISTLCLR = 0;       // state and county lines
  int IBKGCLR = 0;       // map background; windows are cleared with it
  int IMPTCLR = 0;       // section map points
  int ILLPAT = 0, ISTPAT = 0, ISCPAT = 0;  // line patterns 0-4
  int ICURCLR = 0;  // pending colour: > 0, the next SETCOLR below 36 uses it once
  int ICLRSEL = 0;  // colour code last requested of SETCOLR
  int ILINPAT = 0;  // contour line pattern 0-10 (0 solid; -1 switched off)
  int ICLRIDX = 1;  // current colour slot 1-16 kept by SETCOLR
  int ISGNSW = 0;   // value-sign switch of the grid-value plot ("PMNS" 0, "PPLS" 1)
};

inline ColTabBlock COLTAB;

// SYMSET: 1 sky cover, 2 temperature, 3 current weather, 4 pressure,
// 5 pressure trend, 6 dew point, 7 past weather, 8 wind (index k-1).
struct SymSetBlock {
  int ISTNCLR[8] = {};
};

inline SymSetBlock SYMSET;

}  // namespace zv
