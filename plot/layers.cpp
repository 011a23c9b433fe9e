// Initialisation of the plotting layers, the attribute setters, the size
// query and the special-line pattern file.
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "common/devsta.h"
#include "common/paths.h"
#include "common/runlog.h"
#include "common/scrprm.h"
#include "common/st_util.h"
#include "kit/kit.h"
#include "plot/plot.h"
#include "plot/solidpen.h"
#include "plot/plotdev.h"

namespace zv {

namespace {

// A row is picked by the last digit of the line type. Entries are segment lengths that DSLINE
// scales, and zeros after the last used entry end the pattern. A first entry that is not positive
// makes DSLINE treat the row as dots. DINIT copies the table into DEVSTA, and DSLINE reads that
// copy.
constexpr int kDashTable[10][8] = {
    {-3, -3, 0, 0, 0, 0, 0, 0},       // 0 dots
    {1000000, 0, 0, 0, 0, 0, 0, 0},  // 1 solid
    {2, 1, 0, 0, 0, 0, 0, 0},         // 2
    {3, 3, 0, 0, 0, 0, 0, 0},         // 3
    {5, 3, 2, 1, 0, 0, 0, 0},         // 4
    {5, 2, 0, 0, 0, 0, 0, 0},         // 5
    {8, 3, 2, 3, 2, 3, 2, 3},         // 6
    {8, -4, 0, 0, 0, 0, 0, 0},        // 7
    {6, -3, -3, -3, 0, 0, 0, 0},      // 8
    {15, -5, -5, 0, 0, 0, 0, 0},      // 9
};

}  // namespace

void HINIT() {
  DevStaBlock& d = DEVSTA;
  d.LTYPE = 1;
  d.MKRSIZ = 1.0f;
  d.TXSIZE = 1.0f;
  d.BRBSIZ = 1.0f;
  d.SLSIZE = 1.0f;
  d.DSHUNT = 4.0f;
  d.IHWDSH = 1;
  d.IHWWID = 1;
  d.ASPECT = 1.0f;
  d.DEVSCL = 1.0f;
  d.ARWBAS = 5.0f;
  d.BRBBAS = 20.0f;
  d.MKRBAS = 1.0f;
  d.SYMBAS = 2.0f;
  d.SYMFAC = 1.4f;
  d.HEDBAS = 25.0f;
  d.CVSPAC = 30.0f;
  d.IDSHSC = 1;
  d.PATSCL = 2.0f;
  // Only the sign of the window size is used, so SCRPRM must be set before this runs. Zero counts
  // as positive.
  d.ISX = SCRPRM.W < 0 ? -1 : 1;
  d.ISY = SCRPRM.H < 0 ? -1 : 1;
}

void DINIT() {
  DevStaBlock& d = DEVSTA;
  for (int i = 0; i < 10; ++i)
    for (int j = 0; j < 8; ++j) d.IDSHTB[i][j] = kDashTable[i][j];
  // Cleared before the file is opened, so a missing file leaves default patterns rather than those
  // of an earlier call.
  for (auto& s : d.SPCL) s = SpclPattern{};

  const std::string path = resolve("DATA\\spclpatntbl.dat");
  std::ifstream in(path);
  if (path.empty() || !in) {
    logline("DINIT - UNABLE TO OPEN spclpatntbl.dat");
    return;
  }
  kit::str::skip_bom(in);
  auto read_line = [&](std::string& line) -> bool {
    if (!std::getline(in, line)) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > 80) line.resize(80);
    return true;
  };
  std::size_t slot = 0;
  std::string line;
  // A record is a TYPE line followed by three list lines. Other lines between records are skipped,
  // and slots fill in file order, whatever number the TYPE line gives.
  while (slot < d.SPCL.size() && read_line(line)) {
    if (line.compare(0, 4, "TYPE") != 0) continue;
    std::vector<std::string> words(2, std::string(8, ' '));
    int num = 0, ier = 0;
    ST_CLST(line, ' ', " ", 2, words, num, ier);
    SpclPattern& p = d.SPCL[slot];
    int itype = 0;
    ST_NUMB(words[1], itype, ier);
    p.ITYPE = itype;
    std::array<int, 20>* lists[3] = {&p.LEN, &p.CODE, &p.VAL};
    for (auto* l : lists) {
      std::string ll;
      // A record cut short by the end of the file gets empty text for its missing lists.
      if (!read_line(ll)) ll.clear();
      ST_ILST(ll, ' ', 0, 20, *l, num, ier);
    }
    ++slot;
  }
}

void GINIT() {
  GATTR = GAttrBlock{};
}

void GSCOLR(int icolr, int& iret) {
  iret = 0;
  if (icolr >= 0) GATTR.ICOLR = icolr;
  // Runs for a negative icolr too, so such a call sets the second colour back to the current first
  // one.
  GATTR.ICOLR2 = GATTR.ICOLR;
}

void GSCLR2(int icolr, int icolr2, int& iret) {
  iret = 0;
  if (icolr >= 0) GATTR.ICOLR = icolr;
  if (icolr2 >= 0) GATTR.ICOLR2 = icolr2;
}

// Values out of range are ignored one by one, so 0 leaves an attribute alone. The comparison is
// with GATTR, not DEVSTA: repeating the attributes already held there does not reach DSLINE, even
// if the device line state was changed directly in between.
void GSLINE(int iltyp, int ilthw, int iwidth, int iwhw, int& iret) {
  iret = 0;
  bool changed = false;
  auto take = [&](int v, bool ok, int& field) {
    if (ok && v != field) {
      field = v;
      changed = true;
    }
  };
  take(iltyp, iltyp >= 1 && iltyp <= 99, GATTR.LTYPE);
  take(ilthw, ilthw >= 1 && ilthw <= 2, GATTR.LTHW);
  take(iwidth, iwidth > 0, GATTR.LWIDTH);
  take(iwhw, iwhw >= 1 && iwhw <= 2, GATTR.LWHW);
  if (!changed) return;
  int a, b, c, e, ier;
  DSLINE(GATTR.LTYPE, GATTR.LTHW, GATTR.LWIDTH, GATTR.LWHW, a, b, c, e, ier);
}

void GSSPCL(float size, int iwidth, int& iret) {
  iret = 0;
  float rs;
  int jw, ier;
  DSSPCL(size, iwidth, rs, jw, ier);
}

// Arguments of zero or less keep the current value, and the outputs report what is in force
// afterwards. The dash pattern is rebuilt, and so restarted, only when newpat is set.
void DSLINE(int iltyp, int ilthw, int iwidth, int iwhw, int& jltyp, int& jlthw, int& jwidth,
            int& jwhw, int& iret) {
  iret = 0;
  DevStaBlock& d = DEVSTA;
  bool newpat = false;
  if (iltyp > 0) {
    if (iltyp != d.LTYPE) newpat = true;
    d.LTYPE = iltyp;
  }
  if (ilthw == 1) {
    // No segments are built while LTHW is 2, so the type may have changed meanwhile; going back to
    // 1 must rebuild them.
    if (d.LTHW == 2) newpat = true;
    d.LTHW = 1;
  } else if (ilthw == 2) {
    const int f = (d.IHWDSH == 1) ? 2 : 1;
    if (d.LTHW == 2 && f == 1) newpat = true;
    d.LTHW = f;
  }
  if (iwidth > 0) d.LWIDTH = iwidth;
  if (iwhw == 1) {
    d.LWHW = 1;
  } else if (iwhw == 2) {
    d.LWHW = (d.IHWWID == 1) ? 2 : 1;
  }
  if (d.LTHW != 2) {
    if (d.LTYPE > 99) {
      if (d.LTYPE != 1) newpat = true;
      d.LTYPE = 1;
    }
    if (newpat) {
      // The tens digit gives the scale: types 1 to 9 use 1, 10 to 19 use 0.5, 20 to 29 use 1, 30
      // to 39 use 2. With IDSHSC at 1, type 32 doubles row 2 to segments 4 and 2, so NSEG is 2 and
      // DREM starts at 4 with the pen down.
      float s = static_cast<float>(d.LTYPE / 10 - 1);
      if (s == 0) s = 0.5f;
      if (s < 0) s = 1.0f;
      const int pat = d.LTYPE % 10;
      d.NSEG = 0;
      for (int j = 0; j < 8; ++j) {
        d.DSEG[static_cast<std::size_t>(j)] =
            static_cast<float>(d.IDSHTB[static_cast<std::size_t>(pat)][static_cast<std::size_t>(j)]) *
            s * static_cast<float>(d.IDSHSC);
        if (d.DSEG[static_cast<std::size_t>(j)] != 0) d.NSEG = j + 1;
      }
      if (d.DSEG[0] > 0) {
        d.DREM = d.DSEG[0];
        d.LDOT = false;
        d.LPENDN = true;
      } else {
        // Dots begin with the pen up for half the first length: type 20 gives -3, so DREM is 1.5.
        // LWHW becomes 1 here, overriding the iwhw taken above.
        d.DREM = -d.DSEG[0] / 2;
        d.LDOT = true;
        d.LPENDN = false;
        d.LWHW = 1;
        if (g_trace) logline("**** DSLINE: Dot pattern " + std::to_string(d.DSEG[0]));
      }
      d.ISEG = 1;
    }
  }
  jltyp = d.LTYPE;
  jlthw = d.LTHW;
  jwidth = d.LWIDTH;
  jwhw = d.LWHW;
}

// Puts back the dashes and the two width fields only; other DEVSTA changes made since the save
// stay.
void put_back_line_state(const DevStaBlock& saved) {
  DeviceDashes::of(saved).put_back();
  DEVSTA.LWIDTH = saved.LWIDTH;
  DEVSTA.LWHW = saved.LWHW;
}

SolidPen::SolidPen() : SolidPen(plot::drawing_style_in_force()) {}

// kept_ is built before the body runs, so it is in place before the line state changes.
SolidPen::SolidPen(int kit_style) : kept_(PenGuard::DeviceLine | (kit_style != 0 ? PenGuard::SurfaceStyle : 0u)) {
  if (DEVSTA.LTYPE != 1 || DEVSTA.LTHW == 2) {
    int a, b, c, e, ier;
    // The zero widths leave the current line width untouched.
    DSLINE(1, 1, 0, 0, a, b, c, e, ier);
  }
  if (kit_style != 0) plot::surface().drawing_style(0);
}

void DSSPCL(float size, int iwidth, float& rsize, int& jwidth, int& iret) {
  iret = 0;
  if (size > 0) DEVSTA.SPSIZE = size;
  if (iwidth > 0) DEVSTA.ISPWID = iwidth;
  rsize = DEVSTA.SPSIZE;
  jwidth = DEVSTA.ISPWID;
}

// Direction is tested against zero rather than for being positive, so a negative isldir is
// accepted.
void DSSPLN(int isltyp, int islstr, int isldir, float slsiz, int islwid, int& jsltyp,
            int& jslstr, int& jsldir, float& rslsiz, int& jslwid, int& iret) {
  iret = 0;
  DevStaBlock& d = DEVSTA;
  if (isltyp > 0) d.ISLTYP = isltyp;
  if (islstr > 0) d.ISLSTR = islstr;
  if (isldir != 0) d.ISLDIR = isldir;
  if (slsiz > 0) d.SLSIZE = slsiz;
  if (islwid > 0) d.ISLWID = islwid;
  jsltyp = d.ISLTYP;
  jslstr = d.ISLSTR;
  jsldir = d.ISLDIR;
  rslsiz = d.SLSIZE;
  jslwid = d.ISLWID;
}

void DSFILL(float size, int ifltyp, float& rsize, int& jfltyp, int& iret) {
  iret = 0;
  if (size > 0) DEVSTA.FILSIZ = size;
  if (ifltyp > 0) DEVSTA.IFILTY = ifltyp;
  rsize = DEVSTA.FILSIZ;
  jfltyp = DEVSTA.IFILTY;
}

// A named routine of the program; only tests/plot/test_plot_pen.cpp calls it.
void GQSYSZ(float& rmkx, float& rmky, float& txw, float& txh, float& brbx, float& brby,
            int& iret) {
  iret = 0;
  float xext, xorg, yext, yorg;
  UPDNXY(xext, xorg, yext, yorg);
  // The extent can be negative, but sizes must not be. It must not be zero, since everything below
  // divides by it. Heights use the x extent too: with HINIT's values and an extent of 1000, text
  // is 0.007 by 0.009 and a barb 0.02.
  const float a = std::fabs(xext);
  const DevStaBlock& d = DEVSTA;
  rmkx = rmky = d.MKRSIZ * 7.0f * d.MKRBAS / a;
  txw = 7.0f * d.TXSIZE * d.DEVSCL / a;
  txh = 9.0f * d.TXSIZE * d.DEVSCL / a;
  brbx = brby = d.BRBSIZ * d.BRBBAS / a;
}

}  // namespace zv
