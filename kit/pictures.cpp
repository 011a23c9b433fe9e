// Pictures: the graphics area as BMP (written and read by us), PNG (libpng
// with zlib) or JPEG (libjpeg); loading a picture back; printing.
#include <png.h>
#include <zlib.h>
#include <stdio.h>  // jpeglib needs FILE first
#include <jpeglib.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

#include "kit/internal.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kit {
namespace detail {

// Most of a map picture is long runs of one colour: eight pixels a step
// through them, then four, then one by one to the run's end.
std::size_t colour_run_end(const uint32_t* px, std::size_t x, std::size_t w, uint32_t v) {
  constexpr uint32_t rgb = 0x00FFFFFFu;
  std::size_t e = x + 1;
#if defined(__SSE2__)
  // the alpha bytes set in both sides, so only the colours compare
  const __m128i alpha = _mm_set1_epi32(static_cast<int>(~rgb));
  const __m128i want = _mm_set1_epi32(static_cast<int>(v | ~rgb));
  while (e + 8 <= w) {
    const __m128i a = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(px + e)), alpha);
    const __m128i b = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(px + e + 4)), alpha);
    if (_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi32(a, want), _mm_cmpeq_epi32(b, want))) != 0xFFFF) break;
    e += 8;
  }
#endif
  while (e + 4 <= w && (((px[e] ^ v) | (px[e + 1] ^ v) | (px[e + 2] ^ v) | (px[e + 3] ^ v)) & rgb) == 0) e += 4;
  while (e < w && (px[e] & rgb) == v) ++e;
  return e;
}

// Copy of a surface rectangle into img, reusing img's storage: pictures are
// saved several times a run at one size, and fresh megabyte buffers cost a
// page fault per 4 KB on every save.
void surface_image_into(Surface& s, int x0, int y0, int w, int h, Image& img) {
  cairo_surface_flush(s.s);
  x0 = std::clamp(x0, 0, s.w);
  y0 = std::clamp(y0, 0, s.h);
  w = std::clamp(w, 0, s.w - x0);
  h = std::clamp(h, 0, s.h - y0);
  img.width = w;
  img.height = h;
  img.px.resize(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y) {
    const uint32_t* r = s.read_row(y0 + y) + x0;
    int* out = img.px.data() + static_cast<size_t>(y) * w;
    for (int x = 0; x < w; ++x) {
      uint32_t p = r[x];
      out[x] = rgb(static_cast<int>((p >> 16) & 255), static_cast<int>((p >> 8) & 255), static_cast<int>(p & 255));
    }
  }
}

Image surface_image(Surface& s, int x0, int y0, int w, int h) {
  Image img;
  surface_image_into(s, x0, y0, w, h, img);
  return img;
}

void put_image(Surface& s, int x0, int y0, int maxw, int maxh, const Image& img) {
  cairo_surface_flush(s.s);
  int w = std::min({img.width, maxw, s.w - x0});
  int h = std::min({img.height, maxh, s.h - y0});
  for (int y = 0; y < h; ++y) {
    uint32_t* r = s.row(y0 + y) + x0;
    for (int x = 0; x < w; ++x) {
      int c = img.at(x, y);
      r[x] = 0xFF000000u | (static_cast<uint32_t>(red_of(c)) << 16) |
             (static_cast<uint32_t>(green_of(c)) << 8) | static_cast<uint32_t>(blue_of(c));
    }
  }
  cairo_surface_mark_dirty(s.s);
}

namespace {

std::string lower_ext(const std::string& path) {
  auto slash = path.find_last_of('/');
  auto dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  std::string e = path.substr(dot + 1);
  for (char& c : e) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return e;
}

struct FileCloser {
  void operator()(FILE* f) const {
    if (f) std::fclose(f);
  }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

// ---- BMP: 24-bit, bottom-up rows padded to 4 bytes
void put16(std::vector<unsigned char>& b, int v) {
  b.push_back(v & 255);
  b.push_back((v >> 8) & 255);
}
void put32(std::vector<unsigned char>& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back((v >> (8 * i)) & 255);
}
uint32_t get32(const unsigned char* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
int get16(const unsigned char* p) { return p[0] | (p[1] << 8); }

// Rows of a picture to write: width, height and each row as RGB bytes;
// for a picture held as 32-bit pixels (0xXXRRGGBB, the top byte not
// read), also each row's pixels as they are.
struct Rows {
  int width = 0, height = 0;
  std::function<void(int y, unsigned char* rgb)> rgb_row;
  std::function<const uint32_t*(int y)> pixel_row;
};

int write_bmp(std::FILE* f, const Rows& img) {
  const int rowb = (img.width * 3 + 3) & ~3;
  const uint32_t data = static_cast<uint32_t>(rowb) * img.height;
  std::vector<unsigned char> b;
  b.reserve(54);
  b.push_back('B');
  b.push_back('M');
  put32(b, 54 + data);
  put32(b, 0);
  put32(b, 54);
  put32(b, 40);
  put32(b, img.width);
  put32(b, img.height);
  put16(b, 1);
  put16(b, 24);
  put32(b, 0);
  put32(b, data);
  put32(b, 2835);
  put32(b, 2835);
  put32(b, 0);
  put32(b, 0);
  if (std::fwrite(b.data(), 1, b.size(), f) != b.size()) return kErrFileWrite;
  // One row at a time, bottom row first; the row padding stays 0.
  std::vector<unsigned char> row(static_cast<std::size_t>(rowb), 0);
  for (int y = img.height - 1; y >= 0; --y) {
    img.rgb_row(y, row.data());
    unsigned char* p = row.data();
    for (int x = 0; x < img.width; ++x, p += 3) std::swap(p[0], p[2]);  // BGR
    if (std::fwrite(row.data(), 1, row.size(), f) != row.size()) return kErrFileWrite;
  }
  return 0;
}

int read_bmp(const std::string& path, Image& img) {
  FilePtr f(std::fopen(path.c_str(), "rb"));
  if (!f) return kErrFileOpen;
  if (std::fseek(f.get(), 0, SEEK_END) != 0) return kErrFileRead;
  const long fsize = std::ftell(f.get());
  if (fsize < 54 || std::fseek(f.get(), 0, SEEK_SET) != 0) return kErrFormat;
  unsigned char hd[54];
  if (std::fread(hd, 1, 54, f.get()) != 54 || hd[0] != 'B' || hd[1] != 'M') return kErrFormat;
  uint32_t off = get32(&hd[10]);
  uint32_t hs = get32(&hd[14]);
  if (hs < 40) return kErrFormat;
  int32_t w = static_cast<int32_t>(get32(&hd[18]));
  int32_t h = static_cast<int32_t>(get32(&hd[22]));
  int bpp = get16(&hd[28]);
  uint32_t comp = get32(&hd[30]);
  if ((bpp != 24 && bpp != 32) || comp != 0) return kErrFormat;
  bool top_down = h < 0;
  if (top_down) h = -h;
  if (w <= 0 || h <= 0 || w > 32768 || h > 32768) return kErrFormat;
  const size_t size = static_cast<size_t>(fsize);
  size_t rowb = (static_cast<size_t>(w) * (bpp / 8) + 3) & ~size_t(3);
  if (off > size || rowb * h > size - off) return kErrFileRead;
  if (std::fseek(f.get(), static_cast<long>(off), SEEK_SET) != 0) return kErrFileRead;
  img.width = w;
  img.height = h;
  img.px.resize(static_cast<size_t>(w) * h);
  std::vector<unsigned char> row(rowb);
  // rows are stored in file order: bottom-up unless the height was negative
  for (int k = 0; k < h; ++k) {
    if (std::fread(row.data(), 1, rowb, f.get()) != rowb) return kErrFileRead;
    const int y = top_down ? k : h - 1 - k;
    int* out = img.px.data() + static_cast<size_t>(y) * w;
    for (int x = 0; x < w; ++x) {
      const unsigned char* p = row.data() + static_cast<size_t>(x) * (bpp / 8);
      out[x] = rgb(p[2], p[1], p[0]);
    }
  }
  return 0;
}

// ---- PNG
namespace {

// The colours of a picture of at most 256 of them, in the order they first
// appear, and each pixel's index among them.
struct Palette {
  std::vector<uint32_t> colours;     // 0xRRGGBB
  std::vector<unsigned char> index;  // one a pixel, row after row
};

// Colours (0xRRGGBB) to palette indices: open addressing on the 24-bit
// colour, 1024 slots keep 256 colours at a quarter full.
class PaletteIndex {
 public:
  explicit PaletteIndex(Palette& pal) : pal_(pal) {
    std::fill(std::begin(key_), std::end(key_), kEmpty);
    pal_.colours.clear();
  }
  // The index of colour c; false when it would be the 257th colour.
  bool index_of(uint32_t c, unsigned char& ix) {
    if (c == last_) {
      ix = last_index_;
      return true;
    }
    uint32_t slot = (c * 2654435761u) >> 22;  // the top 10 bits
    while (key_[slot] != kEmpty && key_[slot] != c) slot = (slot + 1) & (kSlots - 1);
    if (key_[slot] == kEmpty) {
      if (pal_.colours.size() == 256) return false;
      key_[slot] = c;
      val_[slot] = static_cast<unsigned char>(pal_.colours.size());
      pal_.colours.push_back(c);
    }
    last_ = c;
    last_index_ = ix = val_[slot];
    return true;
  }

 private:
  static constexpr uint32_t kSlots = 1024, kEmpty = 0xFFFFFFFFu;
  Palette& pal_;
  uint32_t key_[kSlots];
  unsigned char val_[kSlots];
  uint32_t last_ = kEmpty;
  unsigned char last_index_ = 0;
};

// The palette of the RGB bytes of w x h pixels; false when they hold more
// than 256 colours.
bool palette_of(const std::vector<unsigned char>& rgb, int w, int h, Palette& pal) {
  PaletteIndex pi(pal);
  const std::size_t n = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
  pal.index.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char* p = &rgb[i * 3];
    const uint32_t c = (static_cast<uint32_t>(p[0]) << 16) | (static_cast<uint32_t>(p[1]) << 8) | p[2];
    if (!pi.index_of(c, pal.index[i])) return false;
  }
  return true;
}

// The same from the rows of 32-bit pixels: no RGB copy of the picture.
bool palette_of_pixels(const Rows& img, Palette& pal) {
  PaletteIndex pi(pal);
  const std::size_t w = static_cast<std::size_t>(img.width);
  pal.index.resize(w * static_cast<std::size_t>(img.height));
  unsigned char* out = pal.index.data();
  constexpr uint32_t rgb = 0x00FFFFFFu;
  for (int y = 0; y < img.height; ++y, out += w) {
    const uint32_t* r = img.pixel_row(y);
    std::size_t x = 0;
    while (x < w) {
      // a colour looked up once for its whole run (most of a map picture
      // is long runs of one colour), the run's indices set in one fill
      const uint32_t c = r[x] & rgb;
      unsigned char ix = 0;
      if (!pi.index_of(c, ix)) return false;
      const std::size_t e = colour_run_end(r, x, w, c);
      std::memset(out + x, ix, e - x);
      x = e;
    }
  }
  return true;
}

}  // namespace

// The rows (stride bytes apart) of a PNG of colour type `type`, bit depth
// `depth` and palette `plte` (npal colours, none for RGB).
int encode_png(std::FILE* f, int width, int height, int depth, int type, const png_color* plte, int npal,
               const unsigned char* rows, std::size_t stride) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return kErrFileWrite;
  png_infop info = png_create_info_struct(png);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, info ? &info : nullptr);
    return kErrFileWrite;
  }
  png_init_io(png, f);
  // The indices are those of the palette given: the library need not check
  // every row's.
  if (npal > 0) png_set_check_for_invalid_index(png, 0);
  // Fastest deflate level: pictures of flat colours and thin lines shrink
  // nearly as well, at a fraction of the time of the default level.
  png_set_compression_level(png, 1);
  // No row filters: they cost more time than they save on such pictures.
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  // Runs of one colour are most of such a picture: run-length matches
  // find them at a fraction of the cost of the general search.
  png_set_compression_strategy(png, Z_RLE);
  png_set_IHDR(png, info, width, height, depth, type, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (npal > 0) png_set_PLTE(png, info, plte, npal);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) png_write_row(png, const_cast<unsigned char*>(rows + static_cast<std::size_t>(y) * stride));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return 0;
}

// A picture of at most 256 colours (maps, contours and fills are) is
// written with a palette, its indices packed as tightly as its count of
// colours allows: a third of the bytes (or less) of RGB rows, so the
// compression has that much less to do; the colours are the same exactly.
// A picture of more colours is written as RGB rows.
int write_png(std::FILE* f, const Rows& img) {
  const std::size_t w = static_cast<std::size_t>(img.width), h = static_cast<std::size_t>(img.height);
  std::vector<unsigned char> rgb;
  auto rgb_rows = [&] {
    rgb.resize(w * 3 * h);
    for (std::size_t y = 0; y < h; ++y) img.rgb_row(static_cast<int>(y), &rgb[y * w * 3]);
  };
  Palette pal;
  bool few;
  if (img.pixel_row) {
    few = palette_of_pixels(img, pal);
  } else {
    rgb_rows();
    few = palette_of(rgb, img.width, img.height, pal);
  }
  if (!few) {
    if (rgb.empty()) rgb_rows();
    return encode_png(f, img.width, img.height, 8, PNG_COLOR_TYPE_RGB, nullptr, 0, rgb.data(), w * 3);
  }
  const std::size_t ncol = pal.colours.size();
  const int depth = ncol <= 2 ? 1 : ncol <= 4 ? 2 : ncol <= 16 ? 4 : 8;
  std::vector<png_color> plte;
  for (uint32_t c : pal.colours)
    plte.push_back({static_cast<png_byte>(c >> 16), static_cast<png_byte>((c >> 8) & 255), static_cast<png_byte>(c & 255)});
  if (depth == 8)
    return encode_png(f, img.width, img.height, 8, PNG_COLOR_TYPE_PALETTE, plte.data(), static_cast<int>(ncol),
                      pal.index.data(), w);
  // Indices packed from the high bits of each byte, as PNG stores them.
  const std::size_t per_byte = static_cast<std::size_t>(8 / depth);
  const std::size_t stride = (w + per_byte - 1) / per_byte;
  std::vector<unsigned char> packed(stride * h);
  for (std::size_t y = 0; y < h; ++y) {
    const unsigned char* ix = &pal.index[y * w];
    unsigned char* out = &packed[y * stride];
    // whole bytes, then the last one (its unused low bits 0)
    std::size_t x = 0;
    for (; x + per_byte <= w; x += per_byte) {
      unsigned b = 0;
      for (std::size_t k = 0; k < per_byte; ++k) b = (b << depth) | ix[x + k];
      *out++ = static_cast<unsigned char>(b);
    }
    if (x < w) {
      unsigned b = 0;
      for (std::size_t k = 0; k < per_byte; ++k) b = (b << depth) | (x + k < w ? ix[x + k] : 0u);
      *out = static_cast<unsigned char>(b);
    }
  }
  return encode_png(f, img.width, img.height, depth, PNG_COLOR_TYPE_PALETTE, plte.data(), static_cast<int>(ncol),
                    packed.data(), stride);
}

int read_png(const std::string& path, Image& img) {
  FilePtr f(std::fopen(path.c_str(), "rb"));
  if (!f) return kErrFileOpen;
  unsigned char sig[8];
  if (std::fread(sig, 1, 8, f.get()) != 8 || png_sig_cmp(sig, 0, 8)) return kErrFormat;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return kErrFileRead;
  png_infop info = png_create_info_struct(png);
  std::vector<unsigned char> row;
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    return kErrFileRead;
  }
  png_init_io(png, f.get());
  png_set_sig_bytes(png, 8);
  png_read_info(png, info);
  png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
  if (w == 0 || h == 0 || w > 32768 || h > 32768) {
    png_destroy_read_struct(&png, &info, nullptr);
    return kErrFormat;
  }
  int ct = png_get_color_type(png, info);
  if (png_get_bit_depth(png, info) == 16) png_set_strip_16(png);
  if (ct == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (ct == PNG_COLOR_TYPE_GRAY || ct == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
  if (ct == PNG_COLOR_TYPE_GRAY && png_get_bit_depth(png, info) < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
  png_set_strip_alpha(png);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != static_cast<size_t>(w) * 3) {
    png_destroy_read_struct(&png, &info, nullptr);
    return kErrFormat;
  }
  std::vector<unsigned char> all(static_cast<size_t>(w) * 3 * h);
  std::vector<png_bytep> rows(h);
  for (png_uint_32 y = 0; y < h; ++y) rows[y] = &all[static_cast<size_t>(y) * w * 3];
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  img.width = static_cast<int>(w);
  img.height = static_cast<int>(h);
  img.px.resize(static_cast<size_t>(w) * h);
  for (size_t i = 0; i < img.px.size(); ++i) img.px[i] = rgb(all[i * 3], all[i * 3 + 1], all[i * 3 + 2]);
  return 0;
}

// ---- JPEG
struct JErr {
  jpeg_error_mgr mgr;
  std::jmp_buf jb;
};
void jerr_exit(j_common_ptr c) { std::longjmp(reinterpret_cast<JErr*>(c->err)->jb, 1); }
void jerr_quiet(j_common_ptr, int) {}

int write_jpeg(std::FILE* f, const Rows& img, int quality) {
  jpeg_compress_struct c;
  JErr je;
  c.err = jpeg_std_error(&je.mgr);
  je.mgr.error_exit = jerr_exit;
  std::vector<unsigned char> row(static_cast<size_t>(img.width) * 3);
  if (setjmp(je.jb)) {
    jpeg_destroy_compress(&c);
    return kErrFileWrite;
  }
  jpeg_create_compress(&c);
  jpeg_stdio_dest(&c, f);
  c.image_width = img.width;
  c.image_height = img.height;
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, std::clamp(quality, 1, 100), TRUE);
  jpeg_start_compress(&c, TRUE);
  while (c.next_scanline < c.image_height) {
    img.rgb_row(static_cast<int>(c.next_scanline), row.data());
    JSAMPROW rp = row.data();
    jpeg_write_scanlines(&c, &rp, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  return 0;
}

int read_jpeg(const std::string& path, Image& img) {
  FilePtr f(std::fopen(path.c_str(), "rb"));
  if (!f) return kErrFileOpen;
  jpeg_decompress_struct c;
  JErr je;
  c.err = jpeg_std_error(&je.mgr);
  je.mgr.error_exit = jerr_exit;
  je.mgr.emit_message = jerr_quiet;
  std::vector<unsigned char> row;
  Image out;
  if (setjmp(je.jb)) {
    jpeg_destroy_decompress(&c);
    return kErrFileRead;
  }
  jpeg_create_decompress(&c);
  jpeg_stdio_src(&c, f.get());
  jpeg_read_header(&c, TRUE);
  c.out_color_space = JCS_RGB;
  jpeg_start_decompress(&c);
  if (c.output_width == 0 || c.output_height == 0 || c.output_width > 32768 ||
      c.output_height > 32768 || c.output_components != 3) {
    jpeg_destroy_decompress(&c);
    return kErrFormat;
  }
  out.width = static_cast<int>(c.output_width);
  out.height = static_cast<int>(c.output_height);
  out.px.resize(static_cast<size_t>(out.width) * out.height);
  row.resize(static_cast<size_t>(out.width) * 3);
  while (c.output_scanline < c.output_height) {
    int y = static_cast<int>(c.output_scanline);
    JSAMPROW rp = row.data();
    jpeg_read_scanlines(&c, &rp, 1);
    for (int x = 0; x < out.width; ++x)
      out.px[static_cast<size_t>(y) * out.width + x] = rgb(row[x * 3], row[x * 3 + 1], row[x * 3 + 2]);
  }
  jpeg_finish_decompress(&c);
  jpeg_destroy_decompress(&c);
  img = std::move(out);
  return 0;
}

// The root window's picture: its own surface with the panes laid over it.
Image composed_root(Window& r) {
  Image img = surface_image(*r.surf, 0, 0, r.surf->w, r.surf->h);
  for (auto& [h, w] : st().windows) {
    if (h == kRootWindow || !root_pane(w)) continue;
    Image p = surface_image(*w.surf, 0, 0, w.surf->w, w.surf->h);
    int ox = w.x, oy = w.y + w.title_h;
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x) {
        int X = ox + x, Y = oy + y;
        if (X >= 0 && Y >= 0 && X < img.width && Y < img.height)
          img.px[static_cast<size_t>(Y) * img.width + X] = p.at(x, y);
      }
  }
  return img;
}

int fail(int code, const std::string& detail) {
  set_error(code, detail);
  return code;
}

// The part of the root window's area that its graphics panes cover (with
// their title strips): a picture of the whole window shows the panes, not
// the strip of the command bar above them (black when no bar is drawn, as
// in a batch job) nor the status line below them.  A root without
// graphics panes keeps the whole area.
void root_picture_px(int& x0, int& y0, int& aw, int& ah) {
  int ux0 = INT_MAX, uy0 = INT_MAX, ux1 = INT_MIN, uy1 = INT_MIN;
  for (const auto& [h, p] : st().windows) {
    if (h == kRootWindow || !root_pane(p) || p.bar_dialog) continue;
    ux0 = std::min(ux0, p.x);
    uy0 = std::min(uy0, p.y);
    ux1 = std::max(ux1, p.x + p.surf->w);
    uy1 = std::max(uy1, p.y + p.title_h + p.surf->h);
  }
  if (ux0 >= ux1 || uy0 >= uy1) return;
  const int x1 = std::min(x0 + aw, ux1), y1 = std::min(y0 + ah, uy1);
  x0 = std::max(x0, ux0);
  y0 = std::max(y0, uy0);
  aw = std::max(0, x1 - x0);
  ah = std::max(0, y1 - y0);
}
}  // namespace

void MemoryPicture::begin(int width, int height) {
  detach();
  w = width;
  h = height;
  runs.clear();
  row_first.clear();
  row_first.reserve(static_cast<std::size_t>(height));
}

void MemoryPicture::add_row(const uint32_t* px) {
  row_first.push_back(static_cast<uint32_t>(runs.size()));
  int x = 0;
  constexpr uint32_t rgb = 0x00FFFFFFu;
  while (x < w) {
    const uint32_t v = px[x] & rgb;
    const int e = static_cast<int>(colour_run_end(px, static_cast<std::size_t>(x), static_cast<std::size_t>(w), v));
    runs.push_back(static_cast<uint32_t>(e - x));
    runs.push_back(v);
    x = e;
  }
}

void MemoryPicture::wait_on(Surface& s, int ax, int ay) {
  detach();
  runs.clear();
  row_first.clear();
  from = &s;
  x0 = ax;
  y0 = ay;
  s.waiting.push_back(this);
}

void MemoryPicture::detach() {
  if (!from) return;
  std::erase(from->waiting, this);
  from = nullptr;
}

void MemoryPicture::settle() {
  if (!from) return;
  Surface& s = *from;
  detach();
  cairo_surface_flush(s.s);
  row_first.reserve(static_cast<std::size_t>(h));
  for (int y = 0; y < h; ++y) add_row(s.read_row(y0 + y) + x0);
}

void MemoryPicture::row(int y, uint32_t* out) const {
  if (from) {
    const uint32_t* px = from->read_row(y0 + y) + x0;
    for (int x = 0; x < w; ++x) out[x] = 0xFF000000u | (px[x] & 0x00FFFFFFu);
    return;
  }
  std::size_t k = row_first[static_cast<std::size_t>(y)];
  int x = 0;
  while (x < w) {
    const int n = static_cast<int>(runs[k]);
    const uint32_t v = 0xFF000000u | runs[k + 1];
    std::fill(out + x, out + x + n, v);
    x += n;
    k += 2;
  }
}

}  // namespace detail

using namespace detail;

namespace {
// The program saves and loads its window pictures several times a run,
// always at the same size: one buffer serves them all (fresh megabyte
// buffers cost a page fault per 4 KB each time).
Image& scratch_image() {
  static Image img;
  return img;
}

// The selected window's area into img; false when no window is selected.
bool grab_area_into(Image& img) {
  flush_pending();
  Window* w = cur();
  if (!w) {
    set_error(kErrNoWindow, "no window selected");
    return false;
  }
  int x0, y0, aw, ah;
  area_px(*w, x0, y0, aw, ah);
  if (st().current == kRootWindow) {
    img = grab_area();
    return true;
  }
  surface_image_into(*w->surf, x0, y0, aw, ah, img);
  return true;
}
}  // namespace

Image grab_area() {
  flush_pending();
  Window* w = cur();
  if (!w) {
    set_error(kErrNoWindow, "no window selected");
    return {};
  }
  int x0, y0, aw, ah;
  area_px(*w, x0, y0, aw, ah);
  if (st().current == kRootWindow) {
    root_picture_px(x0, y0, aw, ah);
    Image all = composed_root(*w);
    Image part;
    part.width = aw;
    part.height = ah;
    part.px.resize(static_cast<size_t>(aw) * ah);
    for (int y = 0; y < ah; ++y)
      for (int x = 0; x < aw; ++x) part.px[static_cast<size_t>(y) * aw + x] = all.at(x0 + x, y0 + y);
    return part;
  }
  return surface_image(*w->surf, x0, y0, aw, ah);
}

Image grab_area_rows(int top, int bottom) {
  flush_pending();
  Window* w = cur();
  if (!w) {
    set_error(kErrNoWindow, "no window selected");
    return {};
  }
  if (st().current == kRootWindow) {
    // the root's picture is composed of its panes: cut from the whole
    const Image all = grab_area();
    top = std::max(top, 0);
    bottom = std::min(bottom, all.height - 1);
    Image part;
    if (all.width <= 0 || bottom < top) return part;
    part.width = all.width;
    part.height = bottom - top + 1;
    const auto first = all.px.begin() + static_cast<std::ptrdiff_t>(top) * all.width;
    part.px.assign(first, first + static_cast<std::ptrdiff_t>(part.height) * all.width);
    return part;
  }
  int x0, y0, aw, ah;
  area_px(*w, x0, y0, aw, ah);
  top = std::max(top, 0);
  bottom = std::min(bottom, ah - 1);
  if (aw <= 0 || bottom < top) return {};
  return surface_image(*w->surf, x0, y0 + top, aw, bottom - top + 1);
}

// Only the tests call it: the kit tests read a pixel of the selected window's picture with it.
int area_pixel(int col, int row) {
  flush_pending();
  Window* w = cur();
  if (!w) return -1;
  int x0, y0, aw, ah;
  area_px(*w, x0, y0, aw, ah);
  if (col < 0 || row < 0 || col >= aw || row >= ah) return -1;
  cairo_surface_flush(w->surf->s);
  uint32_t p = w->surf->read_row(y0 + row)[x0 + col];
  return rgb(static_cast<int>((p >> 16) & 255), static_cast<int>((p >> 8) & 255), static_cast<int>(p & 255));
}

namespace {

// A picture encoded into memory (open_memstream); the buffer is the
// stream's until it is closed.
struct EncodedPicture {
  char* buf = nullptr;
  std::size_t size = 0;
  std::FILE* f = nullptr;
  EncodedPicture() { f = ::open_memstream(&buf, &size); }
  ~EncodedPicture() {
    if (f != nullptr) std::fclose(f);
    std::free(buf);
  }
  EncodedPicture(const EncodedPicture&) = delete;
  EncodedPicture& operator=(const EncodedPicture&) = delete;
  bool close() {
    const bool ok = std::fclose(f) == 0;
    f = nullptr;
    return ok;
  }
};

// Temporary files that a save of `path` killed half-way left beside it
// (".NAME.XXXXXX", the names replace_file gives): removed before the next
// save of the same picture.
void remove_left_temporaries(const std::string& path) {
  namespace fs = std::filesystem;
  const fs::path p(path);
  const std::string prefix = "." + p.filename().string() + ".";
  std::error_code ec;
  const fs::path dir = p.has_parent_path() ? p.parent_path() : fs::path(".");
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0 &&
        it->is_regular_file(ec) && !it->is_symlink(ec)) {
      std::error_code rm;
      fs::remove(it->path(), rm);
    }
  }
}

// The picture is encoded whole in memory, then written to a temporary file
// beside the old one and renamed over it: a save that fails or is killed
// leaves the old picture as it was, never a half-written one, and a link of
// that name is replaced, not followed.
int write_rows(const std::string& path, const Rows& rows, int jpeg_quality) {
  if (rows.width <= 0 || rows.height <= 0) return fail(kErrBadArgument, "empty picture");
  std::string e = lower_ext(path);
  if (e != "bmp" && e != "png" && e != "jpg" && e != "jpeg") return fail(kErrFormat, path);
  EncodedPicture enc;
  if (enc.f == nullptr) return fail(kErrFileWrite, path);
  int rc;
  if (e == "bmp") rc = write_bmp(enc.f, rows);
  else if (e == "png") rc = write_png(enc.f, rows);
  else rc = write_jpeg(enc.f, rows, jpeg_quality);
  if (!enc.close() && rc == 0) rc = kErrFileWrite;
  if (rc) return fail(rc, path);
  remove_left_temporaries(path);
  if (!os::replace_file(path, std::string_view(enc.buf, enc.size), false)) {
    const std::string why = st().last_error_detail;
    return fail(kErrFileWrite, why.empty() ? path : why);
  }
  return 0;
}

// A surface rectangle written row by row (no copy of the whole picture).
int write_surface_area(const std::string& path, Surface& s, int x0, int y0, int w, int h) {
  cairo_surface_flush(s.s);
  Rows rows;
  rows.width = w;
  rows.height = h;
  rows.rgb_row = [&](int y, unsigned char* out) {
    const uint32_t* r = s.read_row(y0 + y) + x0;
    for (int x = 0; x < w; ++x, out += 3) {
      const uint32_t p = r[x];
      out[0] = static_cast<unsigned char>((p >> 16) & 255);
      out[1] = static_cast<unsigned char>((p >> 8) & 255);
      out[2] = static_cast<unsigned char>(p & 255);
    }
  };
  rows.pixel_row = [&](int y) -> const uint32_t* { return s.read_row(y0 + y) + x0; };
  return write_rows(path, rows, 90);
}

}  // namespace

int write_image(const std::string& path, const Image& img, int jpeg_quality) {
  Rows rows;
  rows.width = img.width;
  rows.height = img.height;
  rows.rgb_row = [&img](int y, unsigned char* out) {
    const int* src = img.px.data() + static_cast<size_t>(y) * img.width;
    for (int x = 0; x < img.width; ++x, out += 3) {
      const int c = src[x];
      out[0] = static_cast<unsigned char>(red_of(c));
      out[1] = static_cast<unsigned char>(green_of(c));
      out[2] = static_cast<unsigned char>(blue_of(c));
    }
  };
  return write_rows(path, rows, jpeg_quality);
}

namespace {
// Reads into img directly (its storage reused); img is unspecified on failure.
int read_image_into(const std::string& path, Image& img) {
  std::string e = lower_ext(path);
  int rc;
  if (e == "bmp") rc = read_bmp(path, img);
  else if (e == "png") rc = read_png(path, img);
  else if (e == "jpg" || e == "jpeg") rc = read_jpeg(path, img);
  else return fail(kErrFormat, path);
  return rc ? fail(rc, path) : 0;
}
}  // namespace

int read_image(const std::string& path, Image& img) {
  Image tmp;
  if (int rc = read_image_into(path, tmp); rc) return rc;
  img = std::move(tmp);
  return 0;
}

namespace {

std::string drawing_key(const std::string& path) {
  std::error_code ec;
  auto p = std::filesystem::absolute(path, ec);
  return ec ? path : p.lexically_normal().string();
}

bool file_stamp(const std::string& path, long long& size, long long& mtime_ns) {
  std::error_code ec;
  const auto sz = std::filesystem::file_size(path, ec);
  if (ec) return false;
  const auto t = std::filesystem::last_write_time(path, ec);
  if (ec) return false;
  size = static_cast<long long>(sz);
  mtime_ns = static_cast<long long>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count());
  return true;
}

// Memory a drawing holds (the operations, their points and texts, loaded
// images), counted whole although a window may share its operations.
std::size_t drawing_bytes(const Drawing& d) {
  std::size_t n = d.capacity() * sizeof(Drawing::value_type);
  for (const auto& p : d) {
    n += sizeof(PictureOp) + p->pts.capacity() * sizeof(p->pts[0]) + p->text.capacity();
    if (p->image) n += p->image->px.capacity() * sizeof(int);
  }
  return n;
}

void forget_drawing(const std::string& key) {
  auto& all = st().saved_drawings;
  if (auto it = all.find(key); it != all.end()) {
    st().saved_drawings_bytes -= std::min(st().saved_drawings_bytes, it->second.bytes);
    all.erase(it);
  }
}

// Keeps sd behind key, then drops the least recently used drawings until
// the kept ones fit kSavedDrawingsBudget (the newest always stays).
void keep_drawing(const std::string& key, SavedDrawing sd) {
  State& S = st();
  sd.bytes = drawing_bytes(sd.drawing);
  sd.stamp = ++S.saved_drawings_clock;
  S.saved_drawings_bytes += sd.bytes;
  S.saved_drawings[key] = std::move(sd);
  while (S.saved_drawings_bytes > kSavedDrawingsBudget && S.saved_drawings.size() > 1) {
    auto oldest = S.saved_drawings.end();
    for (auto it = S.saved_drawings.begin(); it != S.saved_drawings.end(); ++it)
      if (it->first != key && (oldest == S.saved_drawings.end() || it->second.stamp < oldest->second.stamp))
        oldest = it;
    if (oldest == S.saved_drawings.end()) break;
    forget_drawing(oldest->first);
  }
}

std::string upper_file_name(const std::string& path) {
  const auto slash = path.find_last_of('/');
  std::string n = slash == std::string::npos ? path : path.substr(slash + 1);
  for (char& c : n) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return n;
}

bool kept_in_memory(const std::string& path) {
  const auto& names = st().memory_picture_names;
  return !names.empty() && std::find(names.begin(), names.end(), upper_file_name(path)) != names.end();
}

MemoryPicture* memory_picture(const std::string& path) {
  auto& all = st().memory_pictures;
  if (all.empty()) return nullptr;
  auto it = all.find(drawing_key(path));
  return it == all.end() ? nullptr : &it->second;
}

// The selected window's graphics area into a picture kept in memory (its
// storage reused).
int save_to_memory(const std::string& path) {
  flush_pending();
  Window* w = cur();
  if (!w) return fail(kErrNoWindow, "no window selected");
  int x0, y0, aw, ah;
  area_px(*w, x0, y0, aw, ah);
  if (aw <= 0 || ah <= 0) return fail(kErrBadArgument, "empty picture");
  if (st().current == kRootWindow) {
    // the root's picture is its panes composed, which may cover less than
    // its area (a small window): kept at the size the panes give, as a
    // picture file of it is
    const Image img = grab_area();
    if (img.width <= 0 || img.height <= 0) return fail(kErrBadArgument, "empty picture");
    MemoryPicture& m = st().memory_pictures[drawing_key(path)];
    m.begin(img.width, img.height);
    std::vector<uint32_t> row(static_cast<std::size_t>(img.width));
    for (int y = 0; y < img.height; ++y) {
      for (int x = 0; x < img.width; ++x) {
        const int c = img.at(x, y);
        row[static_cast<std::size_t>(x)] = (static_cast<uint32_t>(red_of(c)) << 16) |
                                           (static_cast<uint32_t>(green_of(c)) << 8) |
                                           static_cast<uint32_t>(blue_of(c));
      }
      m.add_row(row.data());
    }
    m.has_drawing = false;
    m.drawing.clear();
  } else {
    MemoryPicture& m = st().memory_pictures[drawing_key(path)];
    m.begin(aw, ah);
    // the pixels stay in the window until it changes
    m.wait_on(*w->surf, x0, y0);
    m.has_drawing = true;
    m.drawing = w->drawing;
  }
  return 0;
}

// A picture pasted at the window's top-left corner that covers the whole
// window hides everything drawn before: the window's drawing starts again
// from it, so that pictures loaded one after another (an animation's
// frames played back) do not pile up in memory.
void start_drawing_from_picture(Window& w, int x0, int y0, int aw, int ah, const Image& img) {
  if (x0 == 0 && y0 == 0 && std::min(img.width, aw) >= w.surf->w && std::min(img.height, ah) >= w.surf->h)
    w.drawing.clear();
}

// The kept picture m into the selected window w, as load_picture does with
// a file the kit saved.
int load_from_memory(MemoryPicture& m, Window& w, const std::function<void()>& note_loaded) {
  int x0, y0, aw, ah;
  area_px(w, x0, y0, aw, ah);
  Surface* const s = w.surf.get();
  // The window still holds the very pixels saved, at the same place (they
  // have not changed since): only the drawing is taken back.
  if (m.from == s && m.has_drawing && m.x0 == x0 && m.y0 == y0 && m.w == aw && m.h == ah) {
    w.drawing = m.drawing;
    note_loaded();
    notify_updated(st().current);
    return 0;
  }
  // Read from the window it is put into: taken first.  (From another
  // window it is read where it waits.)
  if (m.from == s) m.settle();
  if (m.has_drawing && (m.w != aw || m.h != ah)) {
    w.drawing = m.drawing;
    replay_drawing(w);
    note_loaded();
    return 0;
  }
  std::vector<uint32_t> row(static_cast<std::size_t>(m.w));
  if (m.has_drawing) {
    // the same size: the pixels as saved, and the window keeps the drawing
    cairo_surface_flush(w.surf->s);
    const int ch = std::min(m.h, w.surf->h - y0);
    const std::size_t cw = static_cast<std::size_t>(std::max(0, std::min(m.w, w.surf->w - x0)));
    for (int y = 0; y < ch; ++y) {
      m.row(y, row.data());
      std::memcpy(w.surf->row(y0 + y) + x0, row.data(), cw * sizeof(uint32_t));
    }
    cairo_surface_mark_dirty(w.surf->s);
    w.drawing = m.drawing;
    note_loaded();
    notify_updated(st().current);
    return 0;
  }
  Image img;
  img.width = m.w;
  img.height = m.h;
  img.px.resize(static_cast<std::size_t>(m.w) * m.h);
  for (int y = 0; y < m.h; ++y) {
    m.row(y, row.data());
    for (int x = 0; x < m.w; ++x) {
      const uint32_t p = row[static_cast<std::size_t>(x)];
      img.px[static_cast<std::size_t>(y) * m.w + x] =
          rgb(static_cast<int>((p >> 16) & 255), static_cast<int>((p >> 8) & 255), static_cast<int>(p & 255));
    }
  }
  put_image(*w.surf, x0, y0, aw, ah, img);
  start_drawing_from_picture(w, x0, y0, aw, ah, img);
  PictureOp op;
  op.kind = PictureOp::Picture;
  op.sw = w.surf->w;
  op.sh = w.surf->h;
  op.pts = {{double(x0) / op.sw, double(y0) / op.sh}};
  op.image = std::make_shared<const Image>(std::move(img));
  picture_add(std::move(op));
  note_loaded();
  notify_updated(st().current);
  return 0;
}

}  // namespace

void keep_pictures_in_memory(const std::vector<std::string>& names) {
  State& S = st();
  S.memory_picture_names.clear();
  for (const std::string& n : names) S.memory_picture_names.push_back(upper_file_name(n));
  if (names.empty()) S.memory_pictures.clear();
}

bool picture_exists(const std::string& path) { return memory_picture(path) || os::file_exists(path); }

int save_picture(const std::string& path) {
  if (kept_in_memory(path)) {
    forget_drawing(drawing_key(path));
    return save_to_memory(path);
  }
  flush_pending();
  Window* w = cur();
  if (!w) return fail(kErrNoWindow, "no window selected");
  int x0, y0, aw, ah;
  area_px(*w, x0, y0, aw, ah);
  int rc;
  if (st().current == kRootWindow) {
    Image& img = scratch_image();
    if (!grab_area_into(img)) img.width = img.height = 0;
    if (img.width == 0) return peek_error() ? peek_error() : fail(kErrNoWindow, "no area");
    rc = write_image(path, img);
  } else {
    if (aw <= 0) return peek_error() ? peek_error() : fail(kErrNoWindow, "no area");
    rc = write_surface_area(path, *w->surf, x0, y0, aw, ah);
  }
  // Keep the drawing behind the file: loading it into a window of another
  // size draws the picture again at that size.  (The root window's picture
  // holds its panes' pictures: not kept.)
  const std::string key = drawing_key(path);
  forget_drawing(key);
  if (rc == 0 && w->handle != kRootWindow) {
    SavedDrawing sd;
    sd.drawing = w->drawing;
    sd.aw = aw;
    sd.ah = ah;
    if (file_stamp(path, sd.size, sd.mtime_ns)) keep_drawing(key, std::move(sd));
  }
  return rc;
}

int load_picture(const std::string& path) {
  flush_pending();
  Window* w = cur();
  if (!w) return fail(kErrNoWindow, "no window selected");
  ++w->clears;  // the whole picture is replaced
  int x0, y0, aw, ah;
  area_px(*w, x0, y0, aw, ah);
  auto note_loaded = [&] {
    if (!st().recording) return;
    DrawOp op;
    op.kind = DrawOp::Picture;
    op.window = st().current;
    op.text = path;
    st().ops.push_back(op);
  };
  if (MemoryPicture* m = memory_picture(path)) return load_from_memory(*m, *w, note_loaded);
  // A picture the kit saved from a drawing, unchanged since: the window
  // takes that drawing over, and at another size it is drawn again (not
  // stretched or cut).
  if (auto it = st().saved_drawings.find(drawing_key(path)); it != st().saved_drawings.end()) {
    long long size = -1, mtime = 0;
    if (file_stamp(path, size, mtime) && size == it->second.size && mtime == it->second.mtime_ns) {
      it->second.stamp = ++st().saved_drawings_clock;  // used: kept longest
      const SavedDrawing& sd = it->second;
      if (sd.aw != aw || sd.ah != ah) {
        w->drawing = sd.drawing;
        replay_drawing(*w);
        note_loaded();
        return 0;
      }
      Image& img = scratch_image();  // the window keeps the drawing, not the picture
      if (int rc = read_image_into(path, img); rc) return rc;
      put_image(*w->surf, x0, y0, aw, ah, img);
      w->drawing = sd.drawing;
      note_loaded();
      notify_updated(st().current);
      return 0;
    }
    forget_drawing(it->first);
  }
  Image img;
  int rc = read_image(path, img);
  if (rc) return rc;
  put_image(*w->surf, x0, y0, aw, ah, img);
  start_drawing_from_picture(*w, x0, y0, aw, ah, img);
  {
    PictureOp op;
    op.kind = PictureOp::Picture;
    op.sw = w->surf->w;
    op.sh = w->surf->h;
    op.pts = {{double(x0) / op.sw, double(y0) / op.sh}};
    op.image = std::make_shared<const Image>(std::move(img));
    picture_add(std::move(op));
  }
  note_loaded();
  notify_updated(st().current);
  return 0;
}

// Only the tests call it: the kit tests paste an image into the graphics area with it.
void put_area_image(const Image& img, int col, int row) {
  flush_pending();
  Window* w = cur();
  if (!w || img.width <= 0 || img.height <= 0) return;
  int x0, y0, aw, ah;
  area_px(*w, x0, y0, aw, ah);
  // cut the image to the area: the part left of / above the area is skipped
  int sx = std::max(0, -col), sy = std::max(0, -row);
  int dx = std::max(0, col), dy = std::max(0, row);
  int cw = std::min(img.width - sx, aw - dx), ch = std::min(img.height - sy, ah - dy);
  if (cw <= 0 || ch <= 0) return;
  Image part;
  part.width = cw;
  part.height = ch;
  part.px.resize(static_cast<size_t>(cw) * ch);
  for (int y = 0; y < ch; ++y)
    for (int x = 0; x < cw; ++x) part.px[static_cast<size_t>(y) * cw + x] = img.at(sx + x, sy + y);
  put_image(*w->surf, x0 + dx, y0 + dy, cw, ch, part);
  {
    PictureOp op;
    op.kind = PictureOp::Picture;
    op.sw = w->surf->w;
    op.sh = w->surf->h;
    op.pts = {{double(x0 + dx) / op.sw, double(y0 + dy) / op.sh}};
    op.image = std::make_shared<const Image>(std::move(part));
    picture_add(std::move(op));
  }
  if (st().recording) {
    DrawOp op;
    op.kind = DrawOp::Picture;
    op.window = st().current;
    op.pts = {{double(dx), double(dy)}, {double(dx + cw - 1), double(dy + ch - 1)}};
    st().ops.push_back(op);
  }
  notify_updated(st().current);
}

int print_area(const std::string& print_file) {
  std::string path = print_file;
  if (path.empty()) {
    const char* t = std::getenv("TMPDIR");
    path = std::string(t && *t ? t : "/tmp") + "/kitprint.png";
  }
  int rc = save_picture(path);
  if (rc) {
    kit_log("PRINT: cannot write the print file " + path);
    return rc;
  }
  // hand the file to the system print command when there is one
  for (const char* cmd : {"lp", "lpr"}) {
    std::vector<std::string> argv{cmd, path};
    bool found = false;
    if (const char* p = std::getenv("PATH")) {
      std::string all = p;
      size_t a = 0;
      while (a <= all.size()) {
        size_t b = all.find(':', a);
        if (b == std::string::npos) b = all.size();
        std::string dir = all.substr(a, b - a);
        if (!dir.empty() && os::file_exists(dir + "/" + cmd)) found = true;
        a = b + 1;
      }
    }
    if (!found) continue;
    if (st().kind == BackendKind::Headless) {
      kit_log("PRINT: " + path + " written (headless: not sent to " + cmd + ")");
      return 0;
    }
    int status = os::run_program(argv);
    if (status == 0) {
      kit_log("PRINT: " + path + " sent to " + cmd);
      return 0;
    }
    kit_log("PRINT: " + std::string(cmd) + " failed with status " + std::to_string(status));
    return fail(kErrNoPrinter, cmd);
  }
  kit_log("PRINT: no print command; picture kept in " + path);
  return fail(kErrNoPrinter, path);
}

}  // namespace kit
