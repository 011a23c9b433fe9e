// Background cache and replay.
#include "plot/map/mapcache.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "common/cfgset.h"
#include "common/coltab.h"
#include "common/cstmap.h"
#include "common/datafile.h"
#include "common/dspsta.h"
#include "common/gridnavvalue.h"
#include "common/endian.h"
#include "common/hooks_map.h"
#include "common/mapctr.h"
#include "common/mapwin.h"
#include "common/panels.h"
#include "common/paths.h"
#include "common/runlog.h"
#include "common/runsta.h"
#include "common/scrprm.h"
#include "common/sectdef.h"
#include "kit/kit.h"
#include "plot/plot.h"
#include "plot/plotdev.h"

namespace zv {

namespace {

struct FileCloser {
  void operator()(std::FILE* f) const {
    if (f) std::fclose(f);
  }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// The one cache channel: the file it fills (-1: none open) and its strokes
// so far.  A map's strokes (some hundred kilobytes of 8-byte records) are
// kept here and written when the channel closes, through a temporary file
// renamed over the old one: a program killed while a map is drawn leaves
// the last whole cache, never an empty or cut one, and a link of that name
// is replaced, not followed.  A cache that holds these strokes already (the
// same map as the last run's) is left as it is.
int g_cache_kind = -1;
std::vector<unsigned char> g_cache_strokes;

// The last full drawing of the plan background: under way, ended (with
// what it was drawn from), and the bytes of each cache file it wrote
// (-1: none written; kinds 0 to 2 are the plan's layers).
struct DrawnBackground {
  bool drawing = false, ended = false, failed = false;
  std::string inputs;
  long long bytes[3] = {-1, -1, -1};
};
DrawnBackground g_drawn;

const char* const kFiles[5] = {"QCONLTLN.OUT", "QCONTEMP.OUT", "QCONTEMP.XST", "XSCTN.OUT",
                               "TSCTN.OUT"};

void cache_put(const unsigned char* b, std::size_t n) {
  if (g_cache_kind >= 0) g_cache_strokes.insert(g_cache_strokes.end(), b, b + n);
}

void cache_close() {
  if (g_cache_kind < 0) return;
  const std::string path = resolve(kFiles[g_cache_kind]);
  const std::string_view bytes(reinterpret_cast<const char*>(g_cache_strokes.data()), g_cache_strokes.size());
  const bool written = kit::os::replace_file_if_changed(path, bytes);
  if (!written) logline("MAP CACHE NOT WRITTEN: " + path);
  if (g_drawn.drawing && g_cache_kind < 3) {
    g_drawn.bytes[g_cache_kind] = static_cast<long long>(bytes.size());
    if (!written) g_drawn.failed = true;
  }
  g_cache_kind = -1;
  g_cache_strokes.clear();
}

int g_count = -1;      // strokes in the open file; -1: none open
std::string g_image = "PLAN.BMP";

// Layer word -> replay kind of its file.
int kind_of_layer(int layer) {
  switch (layer) {
    case 1: return 1;
    case 2: return 0;
    case 3: return 2;
    case 4: return 3;
    case 5: return 4;
    default: return -1;
  }
}

bool pen_matches(int layer, int pen) {
  switch (layer) {
    case 1: return pen > 0;
    case 2: return pen == 0;
    case 3: return pen < 0;
    case 4:
    case 5: return true;
    default: return false;
  }
}

// Decode a stored stroke and hand it to the pen primitive.
void replay_stroke(float sx, float sy) {
  if (sx > 100.0f) {
    if (sx >= 4000.0f && sx <= 5050.0f) {
      PLOT(sx - 4000.0f, sy, 4);
    } else {
      PLOT(sx - 1000.0f, sy, 3);
    }
  } else {
    PLOT(sx, sy, 2);
  }
}

void set_style(int style) {
  if (plot::surface().drawing_style) plot::surface().drawing_style(style);
}

// The record that sets the line style of the strokes after it.
constexpr float kStyleMarkX = 8000.0f;
constexpr float kStyleMarkY = 3.0e21f;
bool style_mark(float sx, float sy, int& style) {
  if (sy != kStyleMarkY || !(sx >= kStyleMarkX && sx <= kStyleMarkX + 10.0f)) return false;
  style = static_cast<int>(sx - kStyleMarkX);
  return true;
}

// What the plan background depends on: the window, the navigation of the
// grid, the map selection, the section marks and the size of the picture.
struct PlanKey {
  std::vector<double> v;
  std::string s;
  bool operator==(const PlanKey&) const = default;
};

PlanKey plan_key() {
  PlanKey k;
  k.v = {static_cast<double>(SUBAUX.IXWST), static_cast<double>(SUBAUX.IXEST),
         static_cast<double>(SUBAUX.IYSTH), static_cast<double>(SUBAUX.IYNTH),
         SUBWIN.XLLFT, SUBWIN.YLLFT, SUBWIN.XURHT, SUBWIN.YURHT,
         MAPCTR.FLAT, MAPCTR.FLON, MAPCTR.BLOWUP,
         CSTMAP.LCSTMAP ? 1.0 : 0.0, MAPFLG.LHIRES ? 1.0 : 0.0, MAPFLG.LSTDMAP ? 1.0 : 0.0,
         DSPSTA.LXSDEF ? 1.0 : 0.0, DSPSTA.LTSDEF ? 1.0 : 0.0,
         SECTDEF.XLAT1, SECTDEF.XLON1, SECTDEF.XLAT2, SECTDEF.XLON2, SECTDEF.TLAT, SECTDEF.TLON,
         kit::started() ? static_cast<double>(kit::area_width()) : 0.0,
         kit::started() ? static_cast<double>(kit::area_height()) : 0.0};
  const std::vector<double> nav = map_nav().key();
  k.v.insert(k.v.end(), nav.begin(), nav.end());
  k.s = std::string(MAPDEF.CMAPFIL.view());
  return k;
}

bool g_plan_saved = false;  // PLAN.BMP was saved for g_plan_key
PlanKey g_plan_key;

}  // namespace

std::string background_image_name_for(int view_kind) {
  switch (view_kind) {
    case 2: return "CROS.BMP";
    case 3: return "TIME.BMP";
    default: return "PLAN.BMP";
  }
}

std::string background_image_name(int view_kind) {
  switch (view_kind) {
    case 1: g_image = "PLAN.BMP"; break;
    case 2: g_image = "CROS.BMP"; break;
    case 3: g_image = "TIME.BMP"; break;
    default: break;
  }
  return g_image;
}

void reset_map_cache() {
  cache_close();
  g_count = -1;
  forget_plan_background();
  g_drawn = DrawnBackground{};
}

bool plan_background_valid() {
  if (!g_plan_saved || DSPSTA.LNEWMAP) return false;
  if (!kit::picture_exists(resolve(background_image_name_for(1)))) return false;
  return plan_key() == g_plan_key;
}

void forget_plan_background() {
  g_plan_saved = false;
  g_plan_key = PlanKey{};
}

bool plan_background_current(const std::string& inputs) {
  if (!g_drawn.ended || g_drawn.inputs != inputs || !plan_background_valid()) return false;
  for (int k = 0; k < 3; ++k) {
    if (g_drawn.bytes[k] < 0) continue;
    struct stat sb {};
    if (::stat(resolve(kFiles[k]).c_str(), &sb) != 0 || sb.st_size != g_drawn.bytes[k]) return false;
  }
  return true;
}

void plan_background_drawing_begins() {
  g_drawn = DrawnBackground{};
  g_drawn.drawing = true;
}

void plan_background_drawing_ends(const std::string& inputs) {
  g_drawn.drawing = false;
  g_drawn.ended = !g_drawn.failed && plan_background_valid();
  g_drawn.inputs = inputs;
}

void select_colour_number(int c) {
  if (kit::started() && kit::colour_model() == 8) {
    kit::set_colour(c);  // refused above 255: a colour chosen by name stays
    return;
  }
  if (plot::surface().colour_rgb) plot::surface().colour_rgb(c);
}

void PLOTMP(float x, float y, int pen) {
  int c = pen < 0 ? -pen : pen;
  if (g_count == -1) {
    const int layer = MAPSTA.IBGLYR;
    if (pen_matches(layer, pen)) {
      const int k = kind_of_layer(layer);
      cache_close();
      g_cache_kind = k;
      g_count = 0;
    }
    if (pen == 0) c = 4;
  }
  float sx = x, sy = y;
  if (c == 3) sx = x + 1000.0f;
  if (c == 4) sx = x + 4000.0f;
  if (c == 999) sx = sy = 9999.0f;
  if (g_count >= 0) {
    ++g_count;
    {
      unsigned char b[8];
      le::put_f32(b, sx);
      le::put_f32(b + 4, sy);
      cache_put(b, 8);
    }
  }
  if (c == 999) {
    cache_close();
    g_count = -1;
    return;
  }
  // A colour chosen by name for a listed map (palette mode) stays in force
  // while that map is drawn, whatever the map colour's number is.
  if (!(kit::started() && kit::colour_model() == 8)) select_colour_number(COLTAB.ISTLCLR);
  if (sx < -190.0f || sy < -190.0f) return;
  if (sx > 9.0e20f && sy > 9.0e20f) return;
  if (sx > 100.0f && sy > 1.0e20f) return;
  replay_stroke(sx, sy);
}

void map_stroke_style(int style) {
  if (g_count >= 0) {
    ++g_count;
    unsigned char b[8];
    le::put_f32(b, kStyleMarkX + static_cast<float>(style));
    le::put_f32(b + 4, kStyleMarkY);
    cache_put(b, 8);
  }
  set_style(style);
}

void DMPMAP(int kind, int colour) {
  if (kind < 0 || kind > 4) return;
  // A cache being written is read as far as it got.
  std::vector<unsigned char> file;
  if (kind != g_cache_kind) {
    FilePtr f(std::fopen(resolve(kFiles[kind]).c_str(), "rb"));
    if (!f) return;
    unsigned char chunk[1u << 14];
    std::size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, f.get())) > 0) file.insert(file.end(), chunk, chunk + got);
  }
  const std::vector<unsigned char>& strokes = kind == g_cache_kind ? g_cache_strokes : file;
  select_colour_number(colour);
  for (std::size_t at = 0; at + 8 <= strokes.size(); at += 8) {
    const unsigned char* b = strokes.data() + at;
    const float sx = le::get_f32(b), sy = le::get_f32(b + 4);
    if (int style = 0; style_mark(sx, sy, style)) {
      set_style(style);
      continue;
    }
    if (sx < -190.0f || sy < -190.0f) continue;
    if (kind >= 1 && sx > 999.0f && sy > 999.0f) break;
    if (sx > 100.0f && sy > 1.0e20f) continue;
    replay_stroke(sx, sy);
  }
}

void XFERMAP(int mode) {
  if (mode != 1 && mode != 2) return;
  // The map's colour selection leaves a colour word of the command ("CLR2")
  // for the display it was given to.
  const int pending = COLTAB.ICURCLR;
  SETCOLR(0);
  COLTAB.ICURCLR = pending;
  if (kit::started()) kit::select_window(PANELS.IWINCUR);
  if (mode == 2) {
    PENDRAW(0, 0, 18);
    set_style(COLTAB.ISTPAT);
    DMPMAP(1, COLTAB.ISTLCLR);
    set_style(COLTAB.ILLPAT);
    DMPMAP(0, COLTAB.ILLCLR);
    if (MAPSTA.IBGLYR > 2) {
      set_style(COLTAB.ISCPAT);
      DMPMAP(2, COLTAB.IMPTCLR);
    }
    return;
  }
  if (MAPSTA.IVIEWKND == 1 && MAPSTA.IBGLYR > 2) {
    set_style(COLTAB.ISCPAT);
    DMPMAP(2, COLTAB.IMPTCLR);
  }
  const std::string name = background_image_name(MAPSTA.IVIEWKND);
  if (!kit::started()) {
    logline("XFERMAP: NO GRAPHICS, " + name + " NOT SAVED");
    return;
  }
  const bool plan = name == background_image_name_for(1);
  if (plan) forget_plan_background();
  const PlanKey key = plan ? plan_key() : PlanKey{};
  kit::set_area(0, 0, 1, 1);
  double px = 0, py = 0;
  kit::units_to_pixels(1, 1, px, py);
  SCRPRM.W = static_cast<int>(px);
  SCRPRM.H = static_cast<int>(py);
  // The pixel sizes go with the new width and height: the device layer
  // turns plot units into pixels by W and H and back by PXW and PXH, and
  // lines drawn after this would otherwise move by their ratio.
  if (SCRPRM.W > 0) SCRPRM.PXW = 1.0f / static_cast<float>(SCRPRM.W);
  if (SCRPRM.H > 0) SCRPRM.PXH = 1.0f / static_cast<float>(SCRPRM.H);
  if (kit::save_picture(resolve(name)) != 0) {
    logline("XFERMAP: CANNOT SAVE " + name);
  } else if (plan) {
    // the plan background of this window is saved: the map is built
    g_plan_key = key;
    g_plan_saved = true;
    DSPSTA.LNEWMAP = false;
  }
  // a toolbar pan or zoom command is running: let the picture be seen
  if (!LAUTOMODE && !PANFLG) g_map_hooks.twait(-2);
}

void REDRAWBG() {
  switch (MAPSTA.IVIEWKND) {
    case 1:
      IBGRPLY = 1;
      XFERMAP(2);
      break;
    case 2:
      IBGRPLY = 1;
      DMPMAP(3, COLTAB.ILLCLR);
      break;
    case 3:
      IBGRPLY = 1;
      DMPMAP(4, COLTAB.ILLCLR);
      break;
    default: break;
  }
  IBGRPLY = 0;
}

void DMPXYMAP() {
  const std::string name = background_image_name(MAPSTA.IVIEWKND);
  if (kit::started()) kit::load_picture(resolve(name));
}

void DUMPMP() {
  PENDRAW(0, 0, 18);
  DMPXYMAP();
  g_map_hooks.clrbar();
}

}  // namespace zv
