#pragma once
// A small PDF writer for typeset documents (the user guide): pages of a
// fixed size, text in three font families, lines and grey boxes.  Built on
// Cairo's PDF surface; the text stays text in the file (fonts embedded), so
// PDF readers can search and extract it.
//
// Coordinates are points (1/72 inch) from the top-left corner of the page;
// text is placed by its baseline.  Errors never throw: ok() turns false and
// error() says why, and every later call does nothing.
//
//   kit::pdf::Document doc("guide.pdf", 595.0, 842.0);   // A4
//   doc.text(kit::pdf::Face::SerifBold, 18.0, 72.0, 100.0, "Title");
//   doc.new_page();
//   ...
//   if (!doc.finish()) report(doc.error());
#include <memory>
#include <string>
#include <string_view>

namespace kit::pdf {

enum class Face { Serif, SerifBold, SerifItalic, Sans, SansBold, Mono, MonoBold };

class Document {
 public:
  // Opens the file for writing (the first page is begun at once).
  Document(const std::string& path, double width, double height);
  ~Document();
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

  bool ok() const;
  const std::string& error() const;
  double width() const;
  double height() const;
  int page() const;  // 1-based number of the page being drawn

  // Width of text set in face and size (points); 0 after an error.
  double text_width(Face face, double size, std::string_view text);
  // Ascent plus descent of the face at size: the height a line needs.
  // Draws UTF-8 text with its baseline at y, starting at x; grey 0 is black.
  void text(Face face, double size, double x, double y, std::string_view text, double grey = 0.0);
  void line(double x1, double y1, double x2, double y2, double width, double grey = 0.0);
  void fill_rect(double x, double y, double w, double h, double grey);
  // Pixel size of a PNG file; false (sizes 0) when it cannot be read.
  static bool png_size(const std::string& path, int& width, int& height);
  // Draws a PNG file scaled into the box x, y, w, h (its top-left corner at
  // x, y) with a thin grey frame.  A file that cannot be read draws nothing
  // and returns false; the document stays usable.
  bool image(const std::string& path, double x, double y, double w, double h);
  // An entry of the document outline (the reader's bookmarks) pointing at
  // the current page at y; level 1 entries are chapters, level 2 sections.
  void outline(std::string_view title, int level, double y);

  void new_page();
  // Ends the last page and writes the file.  False (with error()) when the
  // document could not be completed.
  bool finish();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Releases the font caches the documents filled (Cairo's and fontconfig's).
// For a program that only writes documents, once at its end: no text may
// be measured or drawn afterwards, in a document or anywhere else.
void release_fonts();

}  // namespace kit::pdf
