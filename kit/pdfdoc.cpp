// The PDF writer: Cairo's PDF surface with its "toy" text calls, which
// embed the fonts fontconfig finds for the three families.
#include "kit/pdfdoc.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <cstdio>

namespace kit::pdf {

// Draws pages through one Cairo context on a PDF surface, with all state held here behind the
// public class. Each drawing call first asks usable(), then sets its own font or colour, draws,
// and lets check() record a Cairo failure. The first error sticks and turns later drawing into
// no-ops, so callers may test once at the end. finish() must come last, as it closes the final
// page and completes the file.
struct Document::Impl {
  cairo_surface_t* surface = nullptr;
  cairo_t* cr = nullptr;
  double width = 0.0, height = 0.0;
  int page = 1;
  bool finished = false;
  std::string error;
  // The latest chapter's bookmark, under which deeper entries are hung; the root until a chapter
  // exists.
  int chapter_outline = CAIRO_PDF_OUTLINE_ROOT;

  // Keeps the first error only, since later ones tend to follow from it. The surface is asked as
  // well as the context because output failures can show up there.
  bool check(const char* what) {
    if (!error.empty()) return false;
    cairo_status_t st = cr ? cairo_status(cr) : CAIRO_STATUS_NULL_POINTER;
    if (st == CAIRO_STATUS_SUCCESS && surface) st = cairo_surface_status(surface);
    if (st != CAIRO_STATUS_SUCCESS) {
      error = std::string(what) + ": " + cairo_status_to_string(st);
      return false;
    }
    return true;
  }

  // The defaults describe Serif, so each case sets only what differs from it.
  void select(Face face, double size) {
    const char* family = "DejaVu Serif";
    cairo_font_slant_t slant = CAIRO_FONT_SLANT_NORMAL;
    cairo_font_weight_t weight = CAIRO_FONT_WEIGHT_NORMAL;
    switch (face) {
      case Face::Serif: break;
      case Face::SerifBold: weight = CAIRO_FONT_WEIGHT_BOLD; break;
      case Face::SerifItalic: slant = CAIRO_FONT_SLANT_ITALIC; break;
      case Face::Sans: family = "DejaVu Sans"; break;
      case Face::SansBold:
        family = "DejaVu Sans";
        weight = CAIRO_FONT_WEIGHT_BOLD;
        break;
      case Face::Mono: family = "DejaVu Sans Mono"; break;
      case Face::MonoBold:
        family = "DejaVu Sans Mono";
        weight = CAIRO_FONT_WEIGHT_BOLD;
        break;
    }
    cairo_select_font_face(cr, family, slant, weight);
    cairo_set_font_size(cr, size);
  }

  // False after finish() too, when the surface no longer accepts drawing.
  bool usable() const { return error.empty() && !finished; }
};

Document::Document(const std::string& path, double width, double height) : impl_(std::make_unique<Impl>()) {
  Impl& d = *impl_;
  d.width = width;
  d.height = height;
  // Returns before any Cairo object exists; both pointers stay null, which the destructor tests
  // for.
  if (width <= 0.0 || height <= 0.0) {
    d.error = "page size must be positive";
    return;
  }
  d.surface = cairo_pdf_surface_create(path.c_str(), width, height);
  // Cairo returns an object in an error state rather than null, so a path that cannot be opened is
  // caught by the check below.
  d.cr = cairo_create(d.surface);
  if (!d.check(("cannot write " + path).c_str())) return;
  cairo_pdf_surface_set_metadata(d.surface, CAIRO_PDF_METADATA_CREATOR, "ZORVANTIX guide builder");
}

Document::~Document() {
  if (impl_->cr) cairo_destroy(impl_->cr);
  if (impl_->surface) cairo_surface_destroy(impl_->surface);
}

bool Document::ok() const { return impl_->error.empty(); }
const std::string& Document::error() const { return impl_->error; }
double Document::width() const { return impl_->width; }
double Document::height() const { return impl_->height; }
int Document::page() const { return impl_->page; }

double Document::text_width(Face face, double size, std::string_view text) {
  Impl& d = *impl_;
  if (!d.usable()) return 0.0;
  d.select(face, size);
  // Cairo needs a terminating zero, which a string_view does not promise.
  const std::string s(text);
  cairo_text_extents_t e;
  cairo_text_extents(d.cr, s.c_str(), &e);
  // The advance, unlike the inked width, counts trailing spaces and so tells where the next text
  // should start.
  return d.check("measuring text") ? e.x_advance : 0.0;
}

void Document::text(Face face, double size, double x, double y, std::string_view text, double grey) {
  Impl& d = *impl_;
  if (!d.usable() || text.empty()) return;
  d.select(face, size);
  cairo_set_source_rgb(d.cr, grey, grey, grey);
  cairo_move_to(d.cr, x, y);
  const std::string s(text);
  cairo_show_text(d.cr, s.c_str());
  d.check("drawing text");
}

void Document::line(double x1, double y1, double x2, double y2, double width, double grey) {
  Impl& d = *impl_;
  if (!d.usable()) return;
  cairo_set_source_rgb(d.cr, grey, grey, grey);
  cairo_set_line_width(d.cr, width);
  cairo_move_to(d.cr, x1, y1);
  cairo_line_to(d.cr, x2, y2);
  // Stroking also clears the path, so the next line starts fresh.
  cairo_stroke(d.cr);
  d.check("drawing a line");
}

void Document::fill_rect(double x, double y, double w, double h, double grey) {
  Impl& d = *impl_;
  if (!d.usable()) return;
  cairo_set_source_rgb(d.cr, grey, grey, grey);
  cairo_rectangle(d.cr, x, y, w, h);
  cairo_fill(d.cr);
  d.check("filling a box");
}

namespace {

// A PNG file as a Cairo image surface; null when it cannot be read.
struct PngSurface {
  cairo_surface_t* s = nullptr;
  explicit PngSurface(const std::string& path) {
    // On failure Cairo returns an error surface that still has to be destroyed; s then becomes
    // null as the sign for callers.
    s = cairo_image_surface_create_from_png(path.c_str());
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
      cairo_surface_destroy(s);
      s = nullptr;
    }
  }
  ~PngSurface() {
    if (s) cairo_surface_destroy(s);
  }
  // A copy would destroy the same surface twice.
  PngSurface(const PngSurface&) = delete;
  PngSurface& operator=(const PngSurface&) = delete;
};

}  // namespace

bool Document::png_size(const std::string& path, int& width, int& height) {
  width = height = 0;
  PngSurface png(path);
  if (!png.s) return false;
  width = cairo_image_surface_get_width(png.s);
  height = cairo_image_surface_get_height(png.s);
  return width > 0 && height > 0;
}

bool Document::image(const std::string& path, double x, double y, double w, double h) {
  Impl& d = *impl_;
  if (!d.usable() || w <= 0.0 || h <= 0.0) return false;
  PngSurface png(path);
  // An unreadable picture is not recorded as a document error, so drawing can go on.
  if (!png.s) return false;
  const int pw = cairo_image_surface_get_width(png.s);
  const int ph = cairo_image_surface_get_height(png.s);
  if (pw <= 0 || ph <= 0) return false;
  // The clip, shift and scale below last until the restore, leaving the frame and later drawing in
  // page points.
  cairo_save(d.cr);
  cairo_rectangle(d.cr, x, y, w, h);
  cairo_clip(d.cr);
  cairo_translate(d.cr, x, y);
  // Maps pixels to the box: 200 x 100 pixels in a box of 100 x 50 points scale by 0.5 each way.
  // The two factors are independent, so a box of other proportions stretches the picture.
  cairo_scale(d.cr, w / pw, h / ph);
  cairo_set_source_surface(d.cr, png.s, 0.0, 0.0);
  cairo_paint(d.cr);
  cairo_restore(d.cr);
  cairo_set_source_rgb(d.cr, 0.6, 0.6, 0.6);
  cairo_set_line_width(d.cr, 0.5);
  cairo_rectangle(d.cr, x, y, w, h);
  cairo_stroke(d.cr);
  return d.check("drawing a picture");
}

void Document::outline(std::string_view title, int level, double y) {
  Impl& d = *impl_;
  if (!d.usable()) return;
  char link[96];
  // On page 3 with y 72 this gives "page=3 pos=[0 72.0]".
  std::snprintf(link, sizeof link, "page=%d pos=[0 %.1f]", d.page, y);
  const std::string t(title);
  // A section added before any chapter lands at the top level, because chapter_outline still holds
  // the root.
  const int parent = level <= 1 ? CAIRO_PDF_OUTLINE_ROOT : d.chapter_outline;
  const int id = cairo_pdf_surface_add_outline(d.surface, parent, t.c_str(), link,
                                               static_cast<cairo_pdf_outline_flags_t>(0));
  if (level <= 1) d.chapter_outline = id;
  d.check("adding a bookmark");
}

void Document::new_page() {
  Impl& d = *impl_;
  if (!d.usable()) return;
  cairo_show_page(d.cr);
  // The number moves on only when Cairo ended the page without error.
  if (d.check("ending a page")) ++d.page;
}

bool Document::finish() {
  Impl& d = *impl_;
  // A repeated call does nothing more and returns the first outcome.
  if (d.finished) return ok();
  if (d.error.empty()) {
    cairo_show_page(d.cr);
    d.check("ending the last page");
    // Finishing writes out what remains, so the status must be checked after it to notice a failed
    // write.
    cairo_surface_finish(d.surface);
    d.check("writing the file");
  }
  d.finished = true;
  return ok();
}

void release_fonts() {
  // Cairo's font caches hold fontconfig objects, so they are released before fontconfig itself
  // shuts down.
  cairo_debug_reset_static_data();
  FcFini();
}

}  // namespace kit::pdf
