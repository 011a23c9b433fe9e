// Display-window services.
#include "shell/winsvc.h"

#include <algorithm>
#include <string>

#include "common/coltab.h"
#include "common/cfgset.h"
#include "common/devsta.h"
#include "common/panels.h"
#include "common/paths.h"
#include "common/runlog.h"
#include "common/runsta.h"
#include "common/scrprm.h"
#include "common/soundingframe.h"
#include "common/text.h"
#include "kit/kit.h"
#include "display/lblfile.h"
#include "display/status.h"
#include "display/textline.h"
#include "display/colorbar.h"
#include "shell/ui.h"

namespace zv {

// The extern declaration in the header is what gives this constant external linkage; without it a
// const at namespace scope would be private to this file.
const char* const STATUS_TEMPLATE =
    " LEVEL=****  LAYER=****/****  FHR=***  FHRS=***/***  MODEL=****   ";

namespace {

std::string image_name(int k) { return k == 0 ? std::string("DA.BMP") : "DA" + std::to_string(k) + ".BMP"; }

// Pixel size of the point (1,1) of the default user units.
void measure(int& w, int& h) {
  // With units running from 0 to 1, the point (1,1) falls at the window's far corner, so its pixel
  // position is the size. The window keeps these units afterwards.
  kit::set_units(0.0, 0.0, 1.0, 1.0);
  double px = 0, py = 0;
  kit::units_to_pixels(1.0, 1.0, px, py);
  w = static_cast<int>(px + 0.5);
  h = static_cast<int>(py + 0.5);
}

// A positive size gives the clip range 0 to w and 0 to h; a negative one puts its end on the left
// or bottom and turns the axis sign. The scale s divides the symbol sizes, so four panels (s = 4)
// turn an arrow base of 5 into 1.25. A scale of 0 leaves those sizes alone.
void set_device(int w, int h, int cw, int ch, float s) {
  DevStaBlock& d = DEVSTA;
  d.ISX = w >= 0 ? 1 : -1;
  d.ISY = h >= 0 ? 1 : -1;
  d.ICLPL = std::min(w, 0);
  d.ICLPB = std::min(h, 0);
  d.ICLPR = w;
  d.ICLPT = h;
  d.PWX1 = 0;
  d.PWY1 = 0;
  d.PWX2 = static_cast<float>(w);
  d.PWY2 = static_cast<float>(h);
  (void)cw;
  (void)ch;
  if (s > 0) {
    d.MKRBAS = 1.0f / s;
    d.SYMBAS = 2.0f / s;
    d.ARWBAS = 5.0f / s;
    d.BRBBAS = 20.0f / s;
    d.HEDBAS = 25.0f / s;
    d.SYMFAC = 1.4f / s;
    d.CVSPAC = 30.0f / s;
  }
}

}  // namespace

void WINSAVELOAD(int mode) {
  if (g_trace)
    logline("*****WINSAVELOAD STARTING " + std::to_string(mode) + " " + std::to_string(PANELS.IWINCUR) + " " +
            (PANELS.L4PNL ? "T" : "F"));
  if (mode == 1 || mode == 2) {
    int first = PANELS.L4PNL ? 1 : 0;
    int last = PANELS.L4PNL ? 4 : 0;
    for (int k = first; k <= last; ++k) {
      // One-panel mode (k = 0) uses the first entry of IWINPNL; in four-panel mode pictures 1 to 4
      // go with entries 0 to 3. A panel whose window cannot be selected is passed over.
      int win = PANELS.IWINPNL[k == 0 ? 0 : k - 1];
      if (!kit::select_window(win)) continue;
      std::string path = resolve(image_name(k));
      if (mode == 1) kit::save_picture(path);
      else if (kit::picture_exists(path)) kit::load_picture(path);
    }
  }
  // The loop leaves the last panel selected, so the current window is chosen again here.
  kit::select_window(PANELS.IWINCUR);
  if (g_trace) logline("*****WINSAVELOAD END ");
}

// A 1000 x 700 window gives 10000 <= 11900 and a height of 14; 1280 x 720 gives 12800 > 12240 and
// 13. Below 700 pixels in height the 6 x 12 cell replaces either result.
void text_cell_for(int w, int h, int& cw, int& ch) {
  // 10 W <= 17 H is the ratio W / H of at most 1.7, without rounding.
  ch = 10LL * w <= 17LL * h ? 14 : 13;
  cw = 8;
  if (h < 700) {
    cw = 6;
    ch = 12;
  }
}

void SETGRAPHICSPARMS() {
  if (g_trace) logline("SETGRAPHICSPARMS start ");
  ScrPrmBlock& p = SCRPRM;
  float s = PANELS.L4PNL ? 4.0f : 1.0f;
  int w = 0, h = 0;
  measure(w, h);
  // The values of the last window measured stay in force; going on would divide by zero.
  if (w <= 0 || h <= 0) {
    if (g_trace) logline("SETGRAPHICSPARMS end ");
    return;  // no window selected: nothing to measure
  }
  p.W = w;
  p.H = h;
  float a = static_cast<float>(w) / static_cast<float>(h);
  p.ASPECT = a;
  int cw = 8, ch = 14;
  text_cell_for(w, h, cw, ch);
  p.ICH2 = ch;
  TXTSIZ.ICW = cw;
  p.PXW = 1.0f / w;
  p.PXH = 1.0f / h;
  p.TLH = static_cast<float>(ch) / h;
  // Two pixels wider than the character itself; CWW below holds the bare width.
  p.TCW = static_cast<float>(cw + 2) / w;
  p.TLH2 = static_cast<float>(ch) / h;
  p.CWW = static_cast<float>(cw) / w;
  TXTSIZ.TXTSZ = 0.5f * ch / h;
  // Only whole rows and columns count, and NRH and NCW are the share of the window they cover: 720
  // pixels at 13 a row give 55 rows, 715 pixels, and NRH 0.993.
  int nr = h / ch, nc = w / cw;
  p.NR = static_cast<float>(nr);
  p.NC = static_cast<float>(nc);
  p.NRH = static_cast<float>(nr) * ch / h;
  p.NCW = static_cast<float>(nc) * cw / w;
  p.NCOLORS = kit::screen_colours();
  set_device(w, h, cw, ch, s);
  DEVSTA.ASPECT = a;
  SoundingFrame.IXLEFT = 100;
  SoundingFrame.IYBOT = 100;
  SoundingFrame.IXRIGHT = w - 100;
  SoundingFrame.IYTOP = h - 100;
  p.ICW = cw;
  p.ICH = ch;
  p.NCOLS = w / cw;
  p.NROWS = h / ch;
  kit::set_text_font(103, p.TCW, p.TLH);
  if (g_trace) logline("SETGRAPHICSPARMS end ");
}

// Keeps the character width of the last full set-up and a fixed height of 13, and leaves W, H and
// the symbol sizes unchanged.
void SETGRAPHICSPARMS_RESIZE() {
  ScrPrmBlock& p = SCRPRM;
  int w = 0, h = 0;
  measure(w, h);
  if (w <= 0 || h <= 0) return;
  p.ASPECT = static_cast<float>(w) / static_cast<float>(h);
  int ch = 13;
  p.ICH2 = ch;
  int cw = TXTSIZ.ICW > 0 ? TXTSIZ.ICW : 8;
  p.PXW = 1.0f / w;
  p.PXH = 1.0f / h;
  p.TLH = static_cast<float>(ch) / h;
  p.TCW = static_cast<float>(cw + 2) / w;
  p.TLH2 = static_cast<float>(ch) / h;
  p.CWW = static_cast<float>(cw) / w;
  TXTSIZ.TXTSZ = 0.5f * ch / h;
  // The added pixel lets a window one pixel short of a whole row count it: 714 high gives 55 rows
  // of 13, not 54.
  int nr = (h + 1) / ch, nc = (w + 1) / cw;
  p.NR = static_cast<float>(nr);
  p.NC = static_cast<float>(nc);
  p.NRH = static_cast<float>(nr) * ch / h;
  p.NCW = static_cast<float>(nc) * cw / w;
  // Takes the stored W and H, not the size just measured, and a scale of 0 so that the symbol
  // sizes stay.
  set_device(p.W, p.H, cw, ch, 0.0f);
  kit::set_text_font(103, p.TCW, p.TLH);
}


void CLRSCRN() { kit::clear_window(COLTAB.IBKGCLR); }

void PRINTSCREEN() {
  if (g_trace) logline("Printscreen start");
  if (PANELS.LPRTWIN) kit::select_window(kit::kRootWindow);
  kit::set_area(0.0, 0.0, 1.0, 1.0);
  std::string path = resolve("Screen.bmp");
  kit::save_picture(path);
  const int rc = kit::print_area(path);
  // The current window is selected again before the outcome is reported.
  if (PANELS.LPRTWIN) kit::select_window(PANELS.IWINCUR);
  // What became of the print is said on the screen, not only in the log.
  if (rc == 0) WTQDXLN(1, " PICTURE SENT TO THE PRINTER");
  else if (rc == kit::kErrNoPrinter)
    ui_message("No printer could be used; the picture is kept in\n" + path, "Print", 1);
  else
    ui_message("The picture could not be printed: " + kit::error_text(rc) + "\n" + path, "Print", 3);
  if (g_trace) logline("Printscreen end");
}

// Every refusal is logged and recorded as a failure, and none returns early, so the window
// selection at the end is always put back.
void SAVEBMP(std::string_view name) {
  if (g_trace) logline("SAVEBMP start ");
  if (PANELS.LPRTWIN) kit::select_window(kit::kRootWindow);
  PRTSET.IPICFLG = 1;
  PRTSET.IPAGCNT = 0;
  std::string dir(trim(PRTCFG.PRTDIR.view()));
  std::string folder = resolve(dir);
  std::string nm(trim(name.substr(0, std::min<std::size_t>(80, name.size()))));
  // A name written with the picture type's own ending (SAVS cape.png) is
  // the picture's file name: the ending is not added a second time.
  const std::string type(trim(PRTCFG.PRTTYP.view()));
  // Compared without regard to case, so with type .png the name cape.PNG is reduced to cape. A
  // name that is nothing but the type is left whole.
  if (!type.empty() && nm.size() > type.size() && upper(nm.substr(nm.size() - type.size())) == upper(type))
    nm.resize(nm.size() - type.size());
  if (dir.empty() || folder.empty() || !dir_exists(folder)) {
    logline("SAVEBMP: PICTURE " + nm + " NOT SAVED - PRINT DIRECTORY NOT FOUND: " + dir);
    record_failure("picture " + nm + " not saved: picture folder \"" + dir + "\" not found");
    ui_message("ERROR - PRINT DIRTECTORY NOT FOUND ", "Error", 3);
  } else if (const std::size_t whole = dir.size() + nm.size() + type.size(); whole > 80) {
    // The path is kept in a field of 80 characters: a longer one would be
    // cut, losing the picture's type or the end of its name.
    const std::size_t room = dir.size() + type.size() < 80 ? 80 - dir.size() - type.size() : 0;
    const std::string why = "the picture folder, the name and the type make " + std::to_string(whole) +
                            " characters, and a picture's path holds 80: name it in at most " + std::to_string(room) +
                            " characters";
    logline("SAVEBMP: PICTURE " + nm + " NOT SAVED - " + upper(why));
    record_failure("picture " + nm + " not saved: " + why);
  } else {
    // The parts are joined with nothing between them, so the folder setting has to end with its
    // own separator.
    std::string path = pad(dir + nm + type, 80);
    kit::set_area(0.0, 0.0, 1.0, 1.0);
    const std::string file = resolve(rtrim(path));
    if (leaves_through_link(program_folder(), file)) {
      // A picture folder (or picture name) that is a link out of the
      // program folder is not written through.
      logline("SAVEBMP: PICTURE NOT SAVED: " + file + " - LEADS OUT OF THE PROGRAM FOLDER THROUGH A LINK");
      record_failure("picture " + file + " not saved: the path leads out of the program folder through a link");
    } else if (const int rc = kit::save_picture(file); rc != 0) {
      logline("SAVEBMP: PICTURE NOT SAVED: " + file + " - " + kit::error_text(rc));
      record_failure("picture " + file + " not saved: " + kit::error_text(rc));
    }
  }
  if (PANELS.LPRTWIN) kit::select_window(PANELS.IWINCUR);
  if (g_trace) logline("SAVEBMP end");
}

}  // namespace zv
