// guidebuild: typesets the user guide from its text sources into a PDF.
//
//   guidebuild OUT.pdf SOURCE.txt...
//
// The sources are plain text in a small markup, read in the order given:
//   #title TEXT, #subtitle TEXT   the title page
//   = HEADING                     a chapter (begins a page)
//   == HEADING                    a section
//   $ LINE                        a command line, set in a monospace box
//   #picture FILE.png CAPTION     a picture (the file beside the source),
//                                 the page's width, its caption under it
//   # TEXT                        a note in the source, not typeset
//   -> OUTCOME                    what the command line above does (set in
//                                 its box; the example check verifies it)
//   four blanks and a line        verbatim text, set in a monospace box
//   | WORD | WHAT | OPERANDS | EXAMPLE | OUTCOME
//                                 a row of a reference table (monospace);
//                                 the outcome is set under the example
//
//   any other line                paragraph text; a blank line ends it
// The PDF has a title page, a contents page with the page of every
// heading, page numbers and bookmarks, and ends with an alphabetical index
// of the words of the reference tables with their pages.  The layout runs twice: once to
// find the page of each heading, then to draw.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kit/pdfdoc.h"

namespace {

using kit::pdf::Document;
using kit::pdf::Face;

enum class Kind { H1, H2, Para, Verbatim, Row, Picture };

// Which fields hold data depends on kind. Headings and paragraphs use text. Verbatim blocks use
// lines. A row has five cells in lines. A picture has its caption in text, and its path, width and
// height as three strings in lines.
struct Block {
  Kind kind;
  std::string text;                // heading or paragraph
  std::vector<std::string> lines;  // verbatim lines, the row's cells, or the picture's path
};

// One Source collects all the input files: blocks are appended in reading order, while a later
// #title or #subtitle replaces an earlier one.
struct Source {
  std::string title = "User Guide";
  std::string subtitle;
  std::vector<Block> blocks;
};

std::string trim(const std::string& s) {
  std::size_t a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return {};
  std::size_t b = s.find_last_not_of(" \t\r");
  return s.substr(a, b - a + 1);
}

// Splits at a bar with a blank on both sides, so a bare bar inside a cell stays text. The
// separator uses up its trailing blank, so an empty middle cell needs two blanks between its bars.
std::vector<std::string> row_cells(const std::string& line) {
  std::vector<std::string> cells;
  std::string rest = line.substr(1);  // after the leading "|"
  std::size_t p = 0;
  while (true) {
    const std::size_t q = rest.find(" | ", p);
    cells.push_back(trim(rest.substr(p, q == std::string::npos ? std::string::npos : q - p)));
    if (q == std::string::npos) break;
    p = q + 3;
  }
  // row() reads cells 0 to 4 without checking, so there must be five. "| ADD | adds | A B" gives
  // ADD, adds, A B and two empty cells; cells past the fifth are dropped.
  cells.resize(5);
  return cells;
}

// Sorts each line by its prefix; what matches no prefix is gathered into para until something ends
// the paragraph. On failure it returns false with the reason in why, and src keeps the blocks read
// so far.
bool read_source(const std::string& path, Source& src, std::string& why) {
  std::ifstream in(path);
  if (!in) {
    why = "cannot read " + path;
    return false;
  }
  std::string line;
  std::string para;
  auto end_para = [&] {
    if (!para.empty()) src.blocks.push_back({Kind::Para, para, {}});
    para.clear();
  };
  // Consecutive verbatim lines join the last block if that is verbatim too, so a command and its
  // "->" line share one box. A blank source line adds no block and so does not split the box, but
  // a line of four blanks puts an empty line in it.
  auto verbatim = [&](const std::string& text) {
    end_para();
    if (src.blocks.empty() || src.blocks.back().kind != Kind::Verbatim) src.blocks.push_back({Kind::Verbatim, {}, {}});
    src.blocks.back().lines.push_back(text);
  };
  while (std::getline(in, line)) {
    // Sources with CRLF line ends leave a carriage return after getline, which would otherwise end
    // up in verbatim text.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("#title ", 0) == 0) {
      src.title = trim(line.substr(7));
    } else if (line.rfind("#subtitle ", 0) == 0) {
      src.subtitle = trim(line.substr(10));
    } else if (line.rfind("#picture ", 0) == 0) {
      end_para();
      const std::string rest = trim(line.substr(9));
      // The file name ends at the first blank, so it cannot contain one. Without a caption sp is
      // npos and the whole rest is the name.
      const std::size_t sp = rest.find(' ');
      const std::string file = rest.substr(0, sp);
      // Pictures are found relative to the source, not the working directory: docs/guide.txt with
      // a.png reads docs/a.png, and a bare guide.txt reads ./a.png.
      const std::string folder = path.find('/') == std::string::npos ? "." : path.substr(0, path.rfind('/'));
      int w = 0, h = 0;
      // The size is read here so that a bad picture stops the run before any layout, and so that
      // picture() can reserve the same height in both passes.
      if (!Document::png_size(folder + "/" + file, w, h)) {
        why = "cannot read the picture " + folder + "/" + file;
        return false;
      }
      src.blocks.push_back({Kind::Picture, sp == std::string::npos ? "" : trim(rest.substr(sp)),
                            {folder + "/" + file, std::to_string(w), std::to_string(h)}});
    } else if (line.rfind("# ", 0) == 0 || line == "#") {
      // a note in the source
    } else if (line.rfind("== ", 0) == 0) {
      end_para();
      src.blocks.push_back({Kind::H2, trim(line.substr(3)), {}});
    } else if (line.rfind("= ", 0) == 0) {
      end_para();
      src.blocks.push_back({Kind::H1, trim(line.substr(2)), {}});
    } else if (line.rfind("$ ", 0) == 0) {
      verbatim(line);
    } else if (line.rfind("-> ", 0) == 0) {
      verbatim("  -> " + trim(line.substr(3)));
    } else if (line.rfind("    ", 0) == 0) {
      verbatim(line.substr(4));
    } else if (line.rfind("| ", 0) == 0) {
      end_para();
      src.blocks.push_back({Kind::Row, {}, row_cells(line)});
    } else if (trim(line).empty()) {
      end_para();
    } else {
      // Source line breaks inside a paragraph become single blanks. A "# " note between two lines
      // does not end the paragraph.
      para += (para.empty() ? "" : " ") + trim(line);
    }
  }
  // Ends the last paragraph of the file, which may have no blank line after it; para is local and
  // would be lost.
  end_para();
  return true;
}

// --- layout -----------------------------------------------------------------

constexpr double PAGE_W = 595.28, PAGE_H = 841.89;  // A4
constexpr double LEFT = 62.0, RIGHT = 62.0, TOP = 66.0, BOTTOM = 72.0;
// 471.28 points, the width shared by paragraphs, boxes, tables and pictures.
constexpr double TEXT_W = PAGE_W - LEFT - RIGHT;

constexpr double BODY_SIZE = 10.5, BODY_LEAD = 14.5;
constexpr double CODE_SIZE = 8.8, CODE_LEAD = 11.6;
constexpr double TABLE_SIZE = 7.4, TABLE_LEAD = 9.4;

// Used for headings (level 1 or 2) and, with level 0, for the words of the index. The page is the
// printed number, counting the title page as 1.
struct TocEntry {
  int level;
  std::string title;
  int page;
};

// Splits text into lines no wider than width (measured), at blanks; a word
// wider than the line is broken where it must.
std::vector<std::string> wrap(Document& doc, Face face, double size, const std::string& text, double width) {
  std::vector<std::string> out;
  std::istringstream ss(text);
  std::string word, cur;
  while (ss >> word) {
    const std::string trial = cur.empty() ? word : cur + " " + word;
    if (doc.text_width(face, size, trial) <= width) {
      cur = trial;
      continue;
    }
    if (!cur.empty()) out.push_back(cur);
    cur = word;
    // The word alone is still too wide: cut off the longest beginning that fits, at least one
    // character, and go on with the rest. The tail stays in cur, so the next word can follow it on
    // the same line.
    while (doc.text_width(face, size, cur) > width && cur.size() > 1) {
      std::size_t n = cur.size() - 1;
      while (n > 1 && doc.text_width(face, size, cur.substr(0, n)) > width) --n;
      out.push_back(cur.substr(0, n));
      cur = cur.substr(n);
    }
  }
  if (!cur.empty()) out.push_back(cur);
  // Empty text still gives one empty line, so callers can count on at least one.
  if (out.empty()) out.emplace_back();
  return out;
}

// Monospace wrapping by character count.
std::vector<std::string> wrap_chars(const std::string& text, std::size_t cols) {
  // Reading by words drops the indent and folds runs of blanks, so verbatim() puts the indent back
  // itself. The column count must be at least 1, or the inner loop would never shorten a word.
  std::vector<std::string> out;
  std::istringstream ss(text);
  std::string word, cur;
  while (ss >> word) {
    while (word.size() > cols) {
      if (!cur.empty()) {
        out.push_back(cur);
        cur.clear();
      }
      out.push_back(word.substr(0, cols));
      word = word.substr(cols);
    }
    if (cur.empty()) cur = word;
    else if (cur.size() + 1 + word.size() <= cols) cur += " " + word;
    else {
      out.push_back(cur);
      cur = word;
    }
  }
  if (!cur.empty()) out.push_back(cur);
  if (out.empty()) out.emplace_back();
  return out;
}

// Text already n characters or longer comes back whole, not cut; the table cells are wrapped to
// their width beforehand.
std::string pad(const std::string& s, std::size_t n) { return s.size() >= n ? s : s + std::string(n - s.size(), ' '); }

// Flows the blocks down the pages, with y_ as the current height measured from the top of the
// page. It runs once with draw false to collect toc and words, and once with draw true. Page
// numbers agree only if both runs move y_ and page_ alike, so draw_ may guard drawing calls but
// never a change of position.
class Layout {
 public:
  Layout(Document& doc, bool draw, int first_page, std::string title)
      : doc_(doc), draw_(draw), page_(first_page), title_(std::move(title)) {}

  std::vector<TocEntry> toc;
  std::vector<TocEntry> words;  // the first cell of every row and its page
  int last_page() const { return page_; }

  void run(const std::vector<Block>& blocks) {
    y_ = TOP;
    bool first = true;
    for (std::size_t k = 0; k < blocks.size(); ++k) {
      const Block& b = blocks[k];
      const bool next_is_row = k + 1 < blocks.size() && blocks[k + 1].kind == Kind::Row;
      switch (b.kind) {
        case Kind::H1:
          // The caller has already opened a fresh page for the first block; breaking here would
          // leave it blank. The break also comes before chapter_ changes, so the page being closed
          // keeps the old chapter in its head line.
          if (!first) break_page();
          chapter_ = b.text;
          heading(b.text, 1, next_is_row);
          break;
        case Kind::H2: heading(b.text, 2, next_is_row); break;
        case Kind::Para: paragraph(b.text); break;
        case Kind::Verbatim: verbatim(b.lines); break;
        case Kind::Picture: picture(b); break;
        case Kind::Row:
          row(b.lines, k == 0 || blocks[k - 1].kind != Kind::Row);
          break;
      }
      first = false;
    }
    // break_page() finishes the pages that are left; the last one has no break after it and is
    // finished here.
    footer();
  }

 private:
  Document& doc_;
  bool draw_;
  int page_;
  double y_ = TOP;
  std::string title_;
  std::string chapter_;

  double room() const { return PAGE_H - BOTTOM - y_; }

  // Draws both the page number at the foot and the running head with its rule. It runs when a page
  // is complete, so the head names the chapter current at the end of that page.
  void footer() {
    if (!draw_) return;
    const std::string n = std::to_string(page_);
    doc_.text(Face::Sans, 9.0, (PAGE_W - doc_.text_width(Face::Sans, 9.0, n)) / 2.0, PAGE_H - 40.0, n, 0.25);
    const std::string head = title_ + (chapter_.empty() ? "" : "  -  " + chapter_);
    doc_.text(Face::Sans, 8.0, LEFT, 40.0, head, 0.45);
    doc_.line(LEFT, 45.0, PAGE_W - RIGHT, 45.0, 0.4, 0.6);
  }

  void break_page() {
    footer();
    if (draw_) doc_.new_page();
    // Counted in the measuring run too, where no real page is made; that is how the headings get
    // their numbers.
    ++page_;
    y_ = TOP;
  }

  // Breaks the page if h does not fit in the rest of it. At the top of a page it does nothing,
  // because a block taller than a page would fit no better on the next one and would leave an
  // empty page behind.
  void need(double h) {
    if (h > room() && y_ > TOP + 1.0) break_page();
  }

  void heading(const std::string& text, int level, bool table_follows) {
    const double size = level == 1 ? 20.0 : 13.5;
    const double before = level == 1 ? 8.0 : 12.0;
    const double after = level == 1 ? 16.0 : 8.0;
    // Keep a heading with a few lines of what follows it.
    need(before + size + after + (table_follows ? 4 * TABLE_LEAD + 16.0 : 3 * BODY_LEAD));
    // The space above a heading is dropped at the top of a page.
    if (y_ > TOP + 1.0) y_ += before;
    y_ += size;
    // Recorded after need(), which may have moved the heading to the next page.
    toc.push_back({level, text, page_});
    if (draw_) {
      doc_.outline(text, level, y_ - size);
      doc_.text(level == 1 ? Face::SansBold : Face::SansBold, size, LEFT, y_, text, level == 1 ? 0.0 : 0.1);
      if (level == 1) doc_.line(LEFT, y_ + 6.0, PAGE_W - RIGHT, y_ + 6.0, 1.0, 0.0);
    }
    y_ += after;
  }

  void paragraph(const std::string& text) {
    const auto lines = wrap(doc_, Face::Serif, BODY_SIZE, text, TEXT_W);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      // No single first or last line of a paragraph alone on a page.
      need(i == 0 ? std::min<double>(2, static_cast<double>(lines.size())) * BODY_LEAD : BODY_LEAD);
      y_ += BODY_LEAD;
      if (draw_) doc_.text(Face::Serif, BODY_SIZE, LEFT, y_ - 3.5, lines[i]);
    }
    y_ += 7.0;
  }

  // Draws a shaded box, split over pages when it is too long. Lines that fit keep their spacing
  // exactly; longer ones are wrapped at blanks first, because the box height depends on the final
  // line count.
  void verbatim(const std::vector<std::string>& src) {
    const double cw = doc_.text_width(Face::Mono, CODE_SIZE, "M");
    // One measured character gives the column count since the face is monospace. The 16 points are
    // the 8-point margins left and right; 80 stands in if no width is reported, which avoids
    // dividing by zero.
    const std::size_t cols = cw > 0.0 ? static_cast<std::size_t>((TEXT_W - 16.0) / cw) : 80;
    std::vector<std::string> lines;
    for (const std::string& l : src) {
      if (l.size() <= cols) {
        lines.push_back(l);
        continue;
      }
      // A long line keeps its own indent and continues indented under itself.
      const std::string lead = l.substr(0, std::min(l.find_first_not_of(' '), l.size()));
      auto parts = wrap_chars(l, cols > lead.size() + 8 ? cols - lead.size() - 4 : cols);
      for (std::size_t i = 0; i < parts.size(); ++i) lines.push_back(lead + (i == 0 ? "" : "    ") + parts[i]);
    }
    std::size_t i = 0;
    while (i < lines.size()) {
      // Asks for up to three lines plus the box's 8 points of padding, so that a box does not
      // begin with a scrap at the foot of a page.
      need(std::min<double>(3, static_cast<double>(lines.size() - i)) * CODE_LEAD + 8.0);
      const std::size_t fit =
          std::max<std::size_t>(1, static_cast<std::size_t>((room() - 8.0) / CODE_LEAD));
      // An empty page has room for 59 lines, (703.89 - 8) / 11.6 rounded down. A box of 70 lines
      // begun there is drawn as 59 lines, a page break and 11 more.
      const std::size_t n = std::min(fit, lines.size() - i);
      const double h = static_cast<double>(n) * CODE_LEAD + 8.0;
      if (draw_) doc_.fill_rect(LEFT, y_, TEXT_W, h, 0.93);
      double y = y_ + 4.0;
      for (std::size_t k = 0; k < n; ++k) {
        y += CODE_LEAD;
        if (draw_) doc_.text(Face::Mono, CODE_SIZE, LEFT + 8.0, y - 3.0, lines[i + k], 0.05);
      }
      y_ += h;
      i += n;
      if (i < lines.size()) break_page();
    }
    y_ += 9.0;
  }

  void picture(const Block& b) {
    const double pw = std::stod(b.lines[1]), ph = std::stod(b.lines[2]);
    // Scaled to the text width with its proportions kept: a picture of 800 by 600 becomes 471.28
    // by 353.46 points.
    const double w = TEXT_W, h = w * ph / pw;
    const auto caption = wrap(doc_, Face::SerifItalic, 9.5, b.text, TEXT_W);
    const double ch = static_cast<double>(caption.size()) * 12.5;
    need(h + ch + 12.0);
    // A picture that fails to draw is only reported; y_ still moves on by its height, so the pages
    // after it keep the numbers found in the first pass.
    if (draw_ && !doc_.image(b.lines[0], LEFT, y_, w, h)) {
      std::fprintf(stderr, "guidebuild: cannot draw the picture %s\n", b.lines[0].c_str());
    }
    y_ += h + 4.0;
    for (const std::string& l : caption) {
      y_ += 12.5;
      if (draw_) doc_.text(Face::SerifItalic, 9.5, LEFT, y_ - 3.0, l, 0.2);
    }
    y_ += 10.0;
  }

  // Column widths of the reference tables, in characters.
  struct Cols {
    // Word and operands have fixed widths; what and ex are filled in by cols().
    std::size_t word = 11, what = 0, ops = 19, ex = 0;
    double cw = 0.0;
  };
  Cols cols() {
    Cols c;
    c.cw = doc_.text_width(Face::Mono, TABLE_SIZE, "M");
    const std::size_t total = c.cw > 0.0 ? static_cast<std::size_t>(TEXT_W / c.cw) : 100;
    // The 6 are the three gaps of two blanks between the four columns. With 106 characters in a
    // line, 70 remain after the fixed columns: 42 for the description and 28 for the example.
    const std::size_t rest = total > c.word + c.ops + 6 ? total - c.word - c.ops - 6 : 40;
    c.what = rest * 60 / 100;
    c.ex = rest - c.what;
    return c;
  }

  // Takes TABLE_LEAD + 5 points in all, the amount row() reserves for it; change both together.
  void table_header(const Cols& c) {
    const std::string h = pad("WORD", c.word) + "  " + pad("WHAT IT DOES", c.what) + "  " + pad("OPERANDS", c.ops) +
                          "  " + "EXAMPLE";
    y_ += TABLE_LEAD + 2.0;
    if (draw_) {
      doc_.text(Face::MonoBold, TABLE_SIZE, LEFT, y_ - 2.5, h);
      doc_.line(LEFT, y_ + 1.0, PAGE_W - RIGHT, y_ + 1.0, 0.6, 0.2);
    }
    y_ += 3.0;
  }

  // A row is kept whole: its cells are wrapped side by side and the tallest decides the height.
  // When a row moves to a new page inside a table, the header is repeated there.
  void row(const std::vector<std::string>& cells, bool first_of_table) {
    const Cols c = cols();
    const auto w = wrap_chars(cells[0], c.word);
    const auto a = wrap_chars(cells[1], c.what);
    const auto o = wrap_chars(cells[2], c.ops);
    auto e = wrap_chars(cells[3], c.ex);
    // The outcome goes into the example column beneath the example, so it adds to that column's
    // line count.
    if (!cells[4].empty()) {
      for (const std::string& l : wrap_chars("-> " + cells[4], c.ex)) e.push_back(l);
    }
    const std::size_t n = std::max({w.size(), a.size(), o.size(), e.size()});
    const double h = static_cast<double>(n) * TABLE_LEAD + 3.0;
    if (first_of_table) {
      need(TABLE_LEAD + 5.0 + h);
      table_header(c);
    } else if (h > room()) {
      break_page();
      table_header(c);
    }
    // Added after a possible page break so that the index gets the page the row really stands on.
    words.push_back({0, cells[0], page_});
    for (std::size_t k = 0; k < n; ++k) {
      auto at = [&](const std::vector<std::string>& v, std::size_t width) {
        return pad(k < v.size() ? v[k] : std::string(), width);
      };
      y_ += TABLE_LEAD;
      // The height has already been added above, so the measuring run skips only the drawing.
      if (!draw_) continue;
      const double base = y_ - 2.5;
      doc_.text(Face::MonoBold, TABLE_SIZE, LEFT, base, at(w, c.word));
      // Drawn apart from the word because that is in bold; it starts right after the word column,
      // and its two leading blanks are the first gap.
      const std::string rest = "  " + at(a, c.what) + "  " + at(o, c.ops) + "  " + (k < e.size() ? e[k] : "");
      doc_.text(Face::Mono, TABLE_SIZE, LEFT + static_cast<double>(c.word) * c.cw, base, rest);
    }
    y_ += 3.0;
    if (draw_) doc_.line(LEFT, y_ - 1.5, PAGE_W - RIGHT, y_ - 1.5, 0.3, 0.75);
  }
};

void title_page(Document& doc, const Source& src) {
  doc.text(Face::SansBold, 30.0, LEFT, 300.0, src.title);
  doc.line(LEFT, 316.0, PAGE_W - RIGHT, 316.0, 1.5);
  doc.text(Face::Serif, 14.0, LEFT, 345.0, src.subtitle, 0.2);
}

constexpr double TOC_LEAD = 16.0;

// Must agree with the space contents() really uses, because the body's first page number rests on
// it. The 50 points are the heading, 20 down to its baseline and 30 below it, which leaves 40
// entries a page.
int toc_pages(std::size_t entries) {
  const auto per_page = static_cast<std::size_t>((PAGE_H - TOP - BOTTOM - 50.0) / TOC_LEAD);
  return static_cast<int>(std::max<std::size_t>(1, (entries + per_page - 1) / per_page));
}

// Writes the contents onto the page already open and adds pages as needed. Numbering starts at 2,
// after the title page.
void contents(Document& doc, const std::vector<TocEntry>& toc, const std::string& title) {
  int page = 2;
  double y = TOP;
  auto start = [&] {
    y = TOP + 20.0;
    doc.text(Face::SansBold, 20.0, LEFT, y, "Contents");
    doc.line(LEFT, y + 6.0, PAGE_W - RIGHT, y + 6.0, 1.0);
    y += 30.0;
  };
  auto finish_page = [&] {
    const std::string n = std::to_string(page);
    doc.text(Face::Sans, 9.0, (PAGE_W - doc.text_width(Face::Sans, 9.0, n)) / 2.0, PAGE_H - 40.0, n, 0.25);
    doc.text(Face::Sans, 8.0, LEFT, 40.0, title, 0.45);
    doc.line(LEFT, 45.0, PAGE_W - RIGHT, 45.0, 0.4, 0.6);
  };
  start();
  for (const TocEntry& e : toc) {
    if (y + TOC_LEAD > PAGE_H - BOTTOM) {
      finish_page();
      doc.new_page();
      ++page;
      start();
    }
    y += TOC_LEAD;
    const Face f = e.level == 1 ? Face::SansBold : Face::Serif;
    const double size = e.level == 1 ? 11.0 : 10.5;
    // Sections are indented under their chapter; the page numbers still align at the right margin.
    const double x = LEFT + (e.level == 1 ? 0.0 : 18.0);
    doc.text(f, size, x, y, e.title);
    const std::string n = std::to_string(e.page);
    const double nw = doc.text_width(f, size, n);
    // Dot leaders from the title to the page number.
    const double from = x + doc.text_width(f, size, e.title) + 6.0;
    const double to = PAGE_W - RIGHT - nw - 6.0;
    for (double d = from; d < to; d += 5.0) doc.text(Face::Serif, 9.0, d, y, ".", 0.5);
    doc.text(f, size, PAGE_W - RIGHT - nw, y, n);
  }
  finish_page();
}

// The index: every word of the reference tables in alphabetical order with
// its page, in two columns a page, beginning on page `page`.
void index_pages(Document& doc, std::vector<TocEntry> words, int page, const std::string& title) {
  // Comparison is by character code, so capitals sort before small letters. The stable sort keeps
  // repeated words in the order of their pages.
  std::stable_sort(words.begin(), words.end(),
                   [](const TocEntry& a, const TocEntry& b) { return a.title < b.title; });
  constexpr double lead = 11.0, size = 8.6;
  const double col_w = (TEXT_W - 24.0) / 2.0;
  double y = 0.0, top = 0.0;
  int col = 0;
  auto finish_page = [&] {
    const std::string n = std::to_string(page);
    doc.text(Face::Sans, 9.0, (PAGE_W - doc.text_width(Face::Sans, 9.0, n)) / 2.0, PAGE_H - 40.0, n, 0.25);
    doc.text(Face::Sans, 8.0, LEFT, 40.0, title + "  -  Index", 0.45);
    doc.line(LEFT, 45.0, PAGE_W - RIGHT, 45.0, 0.4, 0.6);
  };
  auto start = [&](bool first) {
    y = TOP + 20.0;
    if (first) {
      doc.outline("Index", 1, TOP);
      doc.text(Face::SansBold, 20.0, LEFT, y, "Index");
      doc.line(LEFT, y + 6.0, PAGE_W - RIGHT, y + 6.0, 1.0);
      y += 18.0;
    }
    // Remembered so that the second column starts level with the first. On the first page that is
    // lower, below the heading: 60 words fit in a column there, 62 on later pages.
    top = y;
  };
  start(true);
  for (const TocEntry& w : words) {
    if (y + lead > PAGE_H - BOTTOM) {
      // A full left column continues in the right one; only when that is full too does a new page
      // begin.
      if (col == 0) {
        col = 1;
        y = top;
      } else {
        finish_page();
        doc.new_page();
        ++page;
        start(false);
        col = 0;
      }
    }
    y += lead;
    // The columns are 223.64 points wide with 24 between them, so the right one starts at 309.64.
    const double x = LEFT + col * (col_w + 24.0);
    const std::string n = std::to_string(w.page);
    doc.text(Face::MonoBold, size, x, y, w.title);
    const double nw = doc.text_width(Face::Serif, size, n);
    const double from = x + doc.text_width(Face::MonoBold, size, w.title) + 4.0;
    for (double d = from; d < x + col_w - nw - 4.0; d += 4.0) doc.text(Face::Serif, 7.0, d, y, ".", 0.6);
    doc.text(Face::Serif, size, x + col_w - nw, y, n);
  }
  finish_page();
}

}  // namespace

int build(int argc, char** argv);

int main(int argc, char** argv) {
  // build() is a function of its own so that its Document objects are destroyed on every return
  // path before the fonts are released.
  const int status = build(argc, argv);
  kit::pdf::release_fonts();
  return status;
}

int build(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: guidebuild OUT.pdf SOURCE.txt...\n");
    return 2;
  }
  // The sources are read completely before any output is opened, so an unreadable one ends the run
  // with status 1 and touches no file.
  Source src;
  for (int i = 2; i < argc; ++i) {
    std::string why;
    if (!read_source(argv[i], src, why)) {
      std::fprintf(stderr, "guidebuild: %s\n", why.c_str());
      return 1;
    }
  }
  const std::string out = argv[1];
  // Both passes write to this name beside the target, so a run that fails while typesetting leaves
  // an existing OUT.pdf as it was.
  const std::string tmp = out + ".part";
  int body_start = 0;
  int index_start = 0;
  std::vector<TocEntry> toc;
  std::vector<TocEntry> words;
  {
    // Pass 1: the pages of the headings (nothing is drawn).
    Document probe(tmp, PAGE_W, PAGE_H);
    std::size_t headings = 0;
    for (const Block& b : src.blocks) headings += b.kind == Kind::H1 || b.kind == Kind::H2 ? 1 : 0;
    // The title page and the contents come first. The extra entry is the index: 39 headings make
    // 40 entries on one page and the body starts on page 3, while 40 headings need a second page
    // and it starts on 4.
    body_start = 2 + toc_pages(headings + 1);
    Layout pass(probe, false, body_start, src.title);
    pass.run(src.blocks);
    toc = pass.toc;
    words = pass.words;
    index_start = pass.last_page() + 1;
    // Added by hand since Layout does not see the index; it takes the page after the last one of
    // the body.
    toc.push_back({1, "Index", index_start});
    if (!probe.ok()) {
      std::fprintf(stderr, "guidebuild: %s\n", probe.error().c_str());
      std::remove(tmp.c_str());
      return 1;
    }
    probe.finish();
  }
  // Opened only after probe is finished and out of scope, because both use the same temporary
  // file. From here the order of calls must match the page numbers worked out above: title,
  // contents, body, index, each begun with new_page().
  Document doc(tmp, PAGE_W, PAGE_H);
  title_page(doc, src);
  doc.new_page();
  contents(doc, toc, src.title);
  doc.new_page();
  Layout pass(doc, true, body_start, src.title);
  pass.run(src.blocks);
  doc.new_page();
  index_pages(doc, words, index_start, src.title);
  if (!doc.finish()) {
    std::fprintf(stderr, "guidebuild: %s\n", doc.error().c_str());
    std::remove(tmp.c_str());
    return 1;
  }
  // The finished file replaces the old one whole.
  if (std::rename(tmp.c_str(), out.c_str()) != 0) {
    std::fprintf(stderr, "guidebuild: cannot write %s\n", out.c_str());
    std::remove(tmp.c_str());
    return 1;
  }
  std::printf("guidebuild: %s, %d pages\n", out.c_str(), doc.page());
  return 0;
}
