// Packed colour tables and the default fill colours.
#include "common/cfgfil.h"
#include "common/cfgset.h"
#include "common/coltab.h"
#include "common/paths.h"
#include "common/runlog.h"
#include "shell/settings.h"

namespace zv {

// Returns false only when the file cannot be opened; if the heading or the count cannot be read,
// it still returns true and leaves CFGFIL as it was.
bool read_fill_colours() {
  TextFile f;
  if (f.open(resolve("USER\\ZORVCONTFILLDEF.DAT"), OpenStatus::Old) != IO_OK) return false;
  const char* name = "ZORVCONTFILLDE";
  if (POSFIL(name, f, 1) == 0) {
    std::string item;
    bool got = false;
    if (read_free_text(f, item, &got) == IO_OK) {
      int count = got ? int_word(item) : 0;
      // The cap comes before the count is stored, since the same count bounds the writes into the
      // colour arrays.
      if (count > CfgFilBlock::MAXFILL) {
        logline("ZORVCONTFILLDEF.DAT: " + std::to_string(count) + " FILL COLOURS, ONLY " +
                std::to_string(CfgFilBlock::MAXFILL) + " KEPT");
        count = CfgFilBlock::MAXFILL;
      }
      CFGFIL.NFILCOL = count;
      for (int k = 1; k <= count; ++k) {
        // Entry 1 under the heading is the count, so colour k is entry k + 1: the third colour
        // comes from entry 4 and goes to index 2.
        if (POSFIL(name, f, k + 1) != 0) break;
        std::string line;
        if (!f.read_line(line)) break;
        int rgb[3];
        read_rgb(line, "USER/ZORVCONTFILLDEF.DAT LINE " + std::to_string(k + 1), rgb);
        CFGFIL.IFILR[k - 1] = rgb[0];
        CFGFIL.IFILG[k - 1] = rgb[1];
        CFGFIL.IFILB[k - 1] = rgb[2];
      }
    }
  }
  f.close();
  return true;
}

// Packs what CFGSET holds at the time of the call, so a later change there needs another call to
// reach COLTAB and SYMSET.
void LOADCOLOR() {
  if (g_trace) logline("LOADCOLOR start ");
  const CfgSetBlock& c = CFGSET;
  // ICONRGB has the colour component as its first index; ISTNRGB and IMAPRGB below have it last.
  for (int k = 0; k < 16; ++k) COLTAB.ICONCLR[k] = pack_rgb(c.ICONRGB[0][k], c.ICONRGB[1][k], c.ICONRGB[2][k]);
  COLTAB.ILLPAT = c.IMAPPAT[0];
  COLTAB.ISTPAT = c.IMAPPAT[1];
  COLTAB.ISCPAT = c.IMAPPAT[2];
  for (int k = 0; k < 8; ++k) SYMSET.ISTNCLR[k] = pack_rgb(c.ISTNRGB[k][0], c.ISTNRGB[k][1], c.ISTNRGB[k][2]);
  auto packed = [&](int col) { return pack_rgb(c.IMAPRGB[col][0], c.IMAPRGB[col][1], c.IMAPRGB[col][2]); };
  COLTAB.IBKGCLR = packed(2);
  COLTAB.ILLCLR = packed(0);
  COLTAB.ISTLCLR = packed(1);
  COLTAB.IMPTCLR = packed(3);
  if (g_trace) logline("LOADCOLOR end ");
}

}  // namespace zv
