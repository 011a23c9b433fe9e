#pragma once
// DEVSTA: state of the layered plotting library (line, dash, text, symbol,
// barb, arrow, special-line and fill attributes, curve smoothing, the dash
// and special-line pattern tables, clip window, axis signs, plot window).
// GATTR: attributes requested at the application layer.
//
// HINIT sets the layer defaults; SETGRAPHICSPARMS (shell) sets the window
// dependent fields after every change of the window or panel mode.
#include <array>

namespace zv {

struct SpclPattern {
  int ITYPE = 0;                 // type number (0: empty slot)
  std::array<int, 20> LEN{};     // element lengths in pattern units
  std::array<int, 20> CODE{};    // element codes
  std::array<int, 20> VAL{};     // a further value per element
};

struct DevStaBlock {
  // lines
  int LTYPE = 1;      // line type (1 solid)
  int LTHW = 0;       // 1 software dashing, 2 hardware dashing
  int LWIDTH = 0;     // line width in pixels
  int LWHW = 0;       // 1 software widening, 2 hardware
  float MKRSIZ = 1;   // marker size multiplier
  // text
  int IFONT = 0;      // last digit: font 1 or 2
  int ITXMOD = 0;     // 2: boxes only
  float TXSIZE = 1;   // text size
  int ITXSTY = 0;     // text style (three decimal digits)
  int ITXJST = 0;     // text justification 1 left, 3 right, else centred
  float TXBOXS = 1;   // text box scale
  // barbs, special symbols, fronts, special lines, fills
  float BRBSIZ = 1;   // barb size multiplier
  float SPSIZE = 0;   // special-symbol size
  int ISPWID = 0;     // special-symbol width
  int IFCODE = 0, IFDIR = 0;  // front code and direction
  float FSIZE = 0;            // front size
  int ISLTYP = 0, ISLSTR = 0, ISLDIR = 0;  // special line type, stroke, direction
  float SLSIZE = 1;                        // special line size
  int ISLWID = 0;                          // special line width (pixels)
  float FILSIZ = 0;   // fill pattern size
  int IFILTY = 0;     // fill type
  // curve smoothing
  int ISMTYP = 0;     // 0 none, 1 spline, 2 parametric curve
  float SMDENS = 0;   // smoothing density
  int ISPLEND = 0;    // spline end condition (open curve)
  float CVSPAC = 30;  // curve point spacing (device units per step at density 1)
  // dashing
  float DSHUNT = 4;   // device units per pattern unit
  int IHWDSH = 1, IHWWID = 1;  // hardware dash / width available
  int IDSHSC = 1;              // dash scale factor
  std::array<std::array<int, 8>, 10> IDSHTB{};  // dash pattern table
  // sizes
  float ASPECT = 1;   // aspect ratio
  float DEVSCL = 1;   // device scale
  float ARWBAS = 5, BRBBAS = 20, MKRBAS = 1, SYMBAS = 2, SYMFAC = 1.4f, HEDBAS = 25;
  float PATSCL = 2;   // pattern length scale
  std::array<SpclPattern, 50> SPCL{};  // special-line pattern table
  // clip window and axis signs (device units)
  int ICLPL = 0, ICLPB = 0, ICLPR = 0, ICLPT = 0;
  int ISX = 1, ISY = 1;
  // current dash pattern
  std::array<float, 8> DSEG{};
  int NSEG = 0, ISEG = 1;
  bool LPENDN = true;
  float DREM = 0;
  bool LDOT = false;
  // plot window corners
  float PWX1 = 0, PWY1 = 0, PWX2 = 0, PWY2 = 0;
};

inline DevStaBlock DEVSTA;

struct GAttrBlock {
  int ICOLR = 1, ICOLR2 = 1;
  int LTYPE = 1, LTHW = 1, LWIDTH = 1, LWHW = 2;
  int IFCODE = 425;   // front attributes of the front display
  float FPIPSZ = 1;
  int IFPIPST = 1, IFPIPDR = 1;
};

inline GAttrBlock GATTR;

}  // namespace zv
