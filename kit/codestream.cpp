// JPEG 2000 through OpenJPEG and PNG through libpng, both from memory.
#include "kit/codestream.h"

#include <openjpeg.h>
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>

#include "kit/bigendian.h"

namespace kit {

// ------------------------------------------------------------ JPEG 2000

namespace {

// Decodes JPEG 2000 and PNG streams held in memory into a flat array of integer samples, for a
// caller that knows how many samples must come out. Both decoders check the signature and compare
// the size in the header with the expected count before any pixel is decoded, then let the library
// pull bytes through callbacks that move a cursor over the caller's buffer. Failure is reported as
// false with a reason in `why`. OpenJPEG's objects are released by smart pointers, whereas
// libpng's are destroyed by hand on each way out, because libpng reports errors by a long jump.
struct MemStream {
  const unsigned char* data = nullptr;
  std::size_t size = 0;
  std::size_t pos = 0;
};

// OpenJPEG expects -1, not 0, at the end of the data. A short read is allowed: with 100 bytes, the
// cursor at 90 and 64 wanted, 10 are copied and the next call returns -1.
OPJ_SIZE_T mem_read(void* buf, OPJ_SIZE_T n, void* user) {
  auto* m = static_cast<MemStream*>(user);
  if (m->pos >= m->size) return static_cast<OPJ_SIZE_T>(-1);
  const std::size_t k = std::min<std::size_t>(n, m->size - m->pos);
  std::memcpy(buf, m->data + m->pos, k);
  m->pos += k;
  return k;
}

// A negative n moves back, and is refused with the cursor unmoved if it would pass the start. A
// forward skip stops at the end of the data and returns the distance really moved.
OPJ_OFF_T mem_skip(OPJ_OFF_T n, void* user) {
  auto* m = static_cast<MemStream*>(user);
  if (n < 0) {
    const auto back = static_cast<std::size_t>(-n);
    if (back > m->pos) return -1;
    m->pos -= back;
    return n;
  }
  const std::size_t k = std::min<std::size_t>(static_cast<std::size_t>(n), m->size - m->pos);
  m->pos += k;
  return static_cast<OPJ_OFF_T>(k);
}

// Seeking exactly to the end is allowed; the next read then reports the end. A refused seek leaves
// the cursor where it was.
OPJ_BOOL mem_seek(OPJ_OFF_T n, void* user) {
  auto* m = static_cast<MemStream*>(user);
  if (n < 0 || static_cast<std::size_t>(n) > m->size) return OPJ_FALSE;
  m->pos = static_cast<std::size_t>(n);
  return OPJ_TRUE;
}

void opj_quiet(const char*, void*) {}
// Keeps only the first error, since later ones are often consequences of it. `user` is the string
// registered with the handler, and trailing line ends are cut so that the text can be joined to a
// longer message.
void opj_keep(const char* msg, void* user) {
  auto* why = static_cast<std::string*>(user);
  if (why->empty() && msg) {
    *why = msg;
    while (!why->empty() && (why->back() == '\n' || why->back() == '\r')) why->pop_back();
  }
}

// These deleters let unique_ptr release OpenJPEG's objects on every early return of the decoder.
struct CodecDel {
  void operator()(opj_codec_t* c) const { opj_destroy_codec(c); }
};
struct StreamDel {
  void operator()(opj_stream_t* s) const { opj_stream_destroy(s); }
};
struct ImageDel {
  void operator()(opj_image_t* i) const { opj_image_destroy(i); }
};

// The image and tile sizes of a code stream's SIZ marker segment, read
// before OpenJPEG sees the stream: OpenJPEG sets up its tile structures
// from them while it reads the header, so a damaged size (one flipped bit
// makes a million rows) would cost hundreds of megabytes and seconds
// before the size could be compared with the grid's.  "" when the stream
// holds one image of `expected` samples in its first component, in a
// bounded number of tiles; else why not.
std::string siz_refused(std::span<const unsigned char> b, bool jp2, std::size_t expected) {
  // `at` is the offset of the code stream's first marker, which is 0 for a bare stream.
  std::size_t at = 0;
  if (jp2) {
    // the boxes of the JP2 file up to the contiguous code stream box
    std::size_t p = 0;
    // The end of the data stands for "not found": whichever way the loop stops without a code
    // stream box, the test after it reports the failure.
    at = b.size();
    while (p + 8 <= b.size()) {
      std::uint64_t len = be::get_u32(&b[p]);
      std::size_t head = 8;
      // A box starts with a 32-bit length and a four-character type. Length 1 means that the real
      // length follows as 64 bits, making the box header 16 bytes; length 0 means that the box
      // runs to the end of the file.
      if (len == 1) {
        if (p + 16 > b.size()) break;
        len = (std::uint64_t{be::get_u32(&b[p + 8])} << 32) | be::get_u32(&b[p + 12]);
        head = 16;
      } else if (len == 0) {
        len = b.size() - p;
      }
      if (std::memcmp(&b[p + 4], "jp2c", 4) == 0) {
        at = p + head;
        break;
      }
      // A length shorter than the box header could keep the loop from advancing, and one beyond
      // the data would carry p past the end. Comparing with the remaining size avoids a sum that
      // could overflow.
      if (len < head || len > b.size() - p) break;
      p += static_cast<std::size_t>(len);
    }
    if (at >= b.size()) return "JPEG 2000 file without a code stream";
  }
  // SOC, then SIZ: Lsiz, Rsiz, Xsiz, Ysiz, XOsiz, YOsiz, XTsiz, YTsiz,
  // XTOsiz, YTOsiz, Csiz and per component Ssiz, XRsiz, YRsiz
  if (b.size() - at < 4 + 38 + 3 || b[at] != 0xff || b[at + 1] != 0x4f || b[at + 2] != 0xff || b[at + 3] != 0x51)
    return "JPEG 2000 code stream without its size segment";
  // Offsets from here count from Lsiz. Lsiz and Rsiz take two bytes each, so Xsiz is at 4; the
  // eight 32-bit sizes end at 35, Csiz is at 36 and the first component's three bytes start at 38.
  const unsigned char* q = &b[at + 4];  // Lsiz
  // The 32-bit fields are held in 64 bits so that sums such as xto + xt and the products below
  // cannot wrap.
  const std::uint64_t xsiz = be::get_u32(q + 4), ysiz = be::get_u32(q + 8);
  const std::uint64_t xo = be::get_u32(q + 12), yo = be::get_u32(q + 16);
  const std::uint64_t xt = be::get_u32(q + 20), yt = be::get_u32(q + 24);
  const std::uint64_t xto = be::get_u32(q + 28), yto = be::get_u32(q + 32);
  const unsigned comps = (unsigned{q[36]} << 8) | q[37];
  // Each component adds three bytes, so one component needs 45 bytes from the first marker and
  // three need 51.
  if (comps < 1 || b.size() - at < 4 + 38 + 3 * std::size_t{comps}) return "JPEG 2000 size segment damaged";
  // The low seven bits of Ssiz hold the depth minus one and the high bit is the sign flag: a value
  // of 11 means 12 unsigned bits.
  const unsigned depth = (q[38] & 0x7fu) + 1, dx = q[39], dy = q[40];
  // The image must not be empty, and the first tile must start at or before the image's origin and
  // reach beyond it. The zero tests also protect the divisions below.
  if (xsiz <= xo || ysiz <= yo || xt == 0 || yt == 0 || dx == 0 || dy == 0 || xto > xo || yto > yo ||
      xto + xt <= xo || yto + yt <= yo)
    return "JPEG 2000 image or tile size not valid";
  // A component has a sample at each multiple of dx inside the image, hence the difference of two
  // rounded-up quotients. With xsiz = 101, xo = 1 and dx = 2 that is 51 - 1 = 50 columns.
  const std::uint64_t cw = (xsiz + dx - 1) / dx - (xo + dx - 1) / dx;
  const std::uint64_t ch = (ysiz + dy - 1) / dy - (yo + dy - 1) / dy;
  if (cw * ch != expected)
    return "JPEG 2000 image holds " + std::to_string(cw * ch) + " samples, expected " + std::to_string(expected);
  // OpenJPEG delivers samples as signed 32-bit integers, and 31 bits is the widest unsigned sample
  // that fits.
  if (depth > 31) return "JPEG 2000 samples of " + std::to_string(depth) + " bits";
  // tiles of at least 32 x 32 samples on average (a GRIB field is one tile)
  const std::uint64_t tiles = ((xsiz - xto + xt - 1) / xt) * ((ysiz - yto + yt - 1) / yt);
  // A grid of 1000000 samples may have up to 976 tiles. The floor of 16 applies to grids of fewer
  // than 16384 samples, where the quotient would be smaller.
  if (tiles > std::max<std::uint64_t>(16, expected / 1024))
    return "JPEG 2000 image of " + std::to_string(expected) + " samples in " + std::to_string(tiles) + " tiles";
  return "";
}

}  // namespace

bool decode_jpeg2000(std::span<const unsigned char> bytes, std::size_t expected,
                     std::vector<std::int32_t>& samples, std::string& why) {
  why.clear();
  // The signature tests below read up to eight bytes, so the length has to be checked first.
  if (bytes.size() < 12) {
    why = "JPEG 2000 code stream too short";
    return false;
  }
  // A JP2 file starts with its signature box; a bare code stream with SOC.
  static const unsigned char jp2sig[] = {0, 0, 0, 0x0c, 'j', 'P', ' ', ' '};
  const bool jp2 = std::memcmp(bytes.data(), jp2sig, sizeof jp2sig) == 0;
  if (!jp2 && !(bytes[0] == 0xff && bytes[1] == 0x4f)) {
    why = "not a JPEG 2000 code stream";
    return false;
  }
  // This must stay ahead of the codec, since OpenJPEG already allocates from these sizes while it
  // reads the header.
  if (why = siz_refused(bytes, jp2, expected); !why.empty()) return false;
  std::unique_ptr<opj_codec_t, CodecDel> codec(opj_create_decompress(jp2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K));
  if (!codec) {
    why = "JPEG 2000 decoder not available";
    return false;
  }
  std::string opjwhy;
  opj_set_info_handler(codec.get(), opj_quiet, nullptr);
  opj_set_warning_handler(codec.get(), opj_quiet, nullptr);
  opj_set_error_handler(codec.get(), opj_keep, &opjwhy);
  opj_dparameters_t par;
  opj_set_default_decoder_parameters(&par);
  if (!opj_setup_decoder(codec.get(), &par)) {
    why = "JPEG 2000 decoder set-up failed";
    return false;
  }
  // The callbacks work on this object through a plain pointer. It is declared before the stream,
  // so it outlives it.
  MemStream ms{bytes.data(), bytes.size(), 0};
  std::unique_ptr<opj_stream_t, StreamDel> stream(opj_stream_create(64 * 1024, OPJ_TRUE));
  if (!stream) {
    why = "JPEG 2000 stream set-up failed";
    return false;
  }
  // No free function is given, because the cursor is a local object that OpenJPEG must not
  // release.
  opj_stream_set_user_data(stream.get(), &ms, nullptr);
  // OpenJPEG works out the number of bytes left from this length, as it cannot ask the callbacks
  // for it.
  opj_stream_set_user_data_length(stream.get(), bytes.size());
  opj_stream_set_read_function(stream.get(), mem_read);
  opj_stream_set_skip_function(stream.get(), mem_skip);
  opj_stream_set_seek_function(stream.get(), mem_seek);
  opj_image_t* raw = nullptr;
  if (!opj_read_header(stream.get(), codec.get(), &raw)) {
    // The image has no owner yet at this point, so a partly built one must be destroyed by hand.
    opj_image_destroy(raw);
    why = "JPEG 2000 header does not decode" + (opjwhy.empty() ? std::string() : ": " + opjwhy);
    return false;
  }
  std::unique_ptr<opj_image_t, ImageDel> img(raw);
  if (img->numcomps < 1 || !img->comps) {
    why = "JPEG 2000 image without components";
    return false;
  }
  // Size check before the pixels are decoded (the header's grid size).
  const std::uint64_t w = img->x1 > img->x0 ? img->x1 - img->x0 : 0;
  const std::uint64_t h = img->y1 > img->y0 ? img->y1 - img->y0 : 0;
  const opj_image_comp_t& c0h = img->comps[0];
  // A step of zero yields a size of 0 instead of a division by zero. Otherwise the quotient is
  // rounded up: 101 columns with dx = 2 give 51.
  const std::uint64_t cw = c0h.dx ? (w + c0h.dx - 1) / c0h.dx : 0;
  const std::uint64_t ch = c0h.dy ? (h + c0h.dy - 1) / c0h.dy : 0;
  if (cw * ch != expected) {
    why = "JPEG 2000 image holds " + std::to_string(cw * ch) + " samples, expected " + std::to_string(expected);
    return false;
  }
  // opj_end_decompress runs only after a successful decode, and its failure rejects the image as
  // well.
  if (!opj_decode(codec.get(), stream.get(), img.get()) || !opj_end_decompress(codec.get(), stream.get())) {
    why = "JPEG 2000 code stream does not decode" + (opjwhy.empty() ? std::string() : ": " + opjwhy);
    return false;
  }
  const opj_image_comp_t& c0 = img->comps[0];
  // The size is checked once more from the decoded component, because the copy below reads n
  // values from its data. The cast makes the product 64 bits wide.
  const std::uint64_t n = static_cast<std::uint64_t>(c0.w) * c0.h;
  if (!c0.data || n != expected) {
    why = "JPEG 2000 image holds " + std::to_string(n) + " samples, expected " + std::to_string(expected);
    return false;
  }
  // Only the first component is delivered. `samples` is first touched here, so a failed decode
  // leaves the caller's vector as it was.
  samples.resize(static_cast<std::size_t>(n));
  std::copy(c0.data, c0.data + n, samples.begin());
  return true;
}

// ------------------------------------------------------------ PNG

namespace {

struct PngSource {
  const unsigned char* data = nullptr;
  std::size_t size = 0;
  std::size_t pos = 0;
};

// libpng expects exactly n bytes or an error. png_error does not return, so the copy is not
// reached when too few bytes remain.
void png_mem_read(png_structp png, png_bytep out, png_size_t n) {
  auto* s = static_cast<PngSource*>(png_get_io_ptr(png));
  if (n > s->size - s->pos) png_error(png, "PNG data end too early");
  std::memcpy(out, s->data + s->pos, n);
  s->pos += n;
}

// A fixed array rather than a string: it has no destructor, and the text remains readable after
// the long jump.
struct PngErr {
  char msg[160] = {0};
};

// libpng requires that an error handler does not return. The message is therefore stored first,
// cut to 159 characters, and the jump leads back to the setjmp in png_run.
void png_err(png_structp png, png_const_charp msg) {
  auto* e = static_cast<PngErr*>(png_get_error_ptr(png));
  if (e && msg) std::snprintf(e->msg, sizeof e->msg, "%s", msg);
  png_longjmp(png, 1);
}
// With a handler of its own here, libpng does not print warnings to the standard error output.
void png_warn(png_structp, png_const_charp) {}

// Reads the pixels into `values`; all objects with destructors live in the
// caller, so a longjmp out of libpng leaves nothing behind.
bool png_run(PngSource& src, std::size_t expected, std::vector<std::uint32_t>& values, std::vector<unsigned char>& row,
             int& bits, PngErr& err) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &err, png_err, png_warn);
  if (!png) {
    std::snprintf(err.msg, sizeof err.msg, "PNG decoder not available");
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    std::snprintf(err.msg, sizeof err.msg, "PNG decoder not available");
    return false;
  }
  // From here on, libpng's errors come back to this point. `png` and `info` are set before setjmp
  // and not changed between it and a jump, so their values are still defined for the clean-up.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;  // err.msg holds libpng's reason
  }
  png_set_read_fn(png, &src, png_mem_read);
  // Limits against damaged headers: neither side may exceed the samples
  // expected, the size check below comes before any pixel storage.
  const auto side = static_cast<png_uint_32>(std::min<std::size_t>(std::max<std::size_t>(expected, 1), 0x7fffffff));
  png_set_user_limits(png, side, side);
  // ancillary chunks (text, colour profiles) are not sample data: their
  // decompressed size is kept small
  png_set_chunk_malloc_max(png, 1u << 20);
  png_read_info(png, info);
  png_uint_32 width = 0, height = 0;
  int depth = 0, ctype = 0, interlace = 0;
  png_get_IHDR(png, info, &width, &height, &depth, &ctype, &interlace, nullptr, nullptr);
  int channels = 0;
  switch (ctype) {
    case PNG_COLOR_TYPE_GRAY: channels = 1; break;
    case PNG_COLOR_TYPE_GRAY_ALPHA: channels = 2; break;
    case PNG_COLOR_TYPE_RGB: channels = 3; break;
    case PNG_COLOR_TYPE_RGB_ALPHA: channels = 4; break;
    default: channels = 0; break;
  }
  // The caller gets the bits of a whole pixel, since one sample may be spread over its channels:
  // RGB with 8 bits a channel gives 24, while RGB with 16 gives 48 and is refused.
  bits = channels * depth;
  // The loop below reads each row once, whereas an interlaced image would need several passes.
  if (channels == 0 || bits > 32 || interlace != PNG_INTERLACE_NONE) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::snprintf(err.msg, sizeof err.msg, "%s",
                  channels == 0                       ? "PNG palette images are not sample data"
                  : interlace != PNG_INTERLACE_NONE ? "interlaced PNG images are not sample data"
                                                      : "PNG pixels wider than 32 bits");
    return false;
  }
  const std::uint64_t n = static_cast<std::uint64_t>(width) * height;
  if (n != expected) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::snprintf(err.msg, sizeof err.msg, "PNG image holds %llu samples, expected %llu",
                  static_cast<unsigned long long>(n), static_cast<unsigned long long>(expected));
    return false;
  }
  if (depth < 8) png_set_packing(png);  // one byte a pixel, value kept
  // This must follow the packing request and come before the row size is asked for, so that the
  // size describes the unpacked rows.
  png_read_update_info(png, info);
  const std::size_t rowbytes = png_get_rowbytes(png, info);
  // With palette images refused, only plain grey can have fewer than 8 bits, so such a pixel has
  // one channel and fills one byte after unpacking.
  const std::size_t bpp = depth < 8 ? 1 : static_cast<std::size_t>(bits / 8);
  // The loops below read bpp bytes for each of the `width` pixels, so the row buffer must hold at
  // least that many.
  if (rowbytes < bpp * width) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::snprintf(err.msg, sizeof err.msg, "PNG row shorter than its pixels");
    return false;
  }
  row.resize(rowbytes);
  values.resize(static_cast<std::size_t>(n));
  std::uint32_t* out = values.data();
  for (png_uint_32 r = 0; r < height; ++r) {
    png_read_row(png, row.data(), nullptr);
    const unsigned char* p = row.data();
    // The bytes of a pixel are joined with the first as the most significant, across channels too.
    // An RGB pixel 1, 2, 3 becomes 66051, and 16-bit grey with bytes 1 and 2 becomes 258.
    switch (bpp) {
      case 1:
        for (png_uint_32 c = 0; c < width; ++c) out[c] = p[c];
        break;
      case 2:
        for (png_uint_32 c = 0; c < width; ++c, p += 2) out[c] = (std::uint32_t{p[0]} << 8) | p[1];
        break;
      case 3:
        for (png_uint_32 c = 0; c < width; ++c, p += 3)
          out[c] = (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
        break;
      default:
        for (png_uint_32 c = 0; c < width; ++c, p += 4)
          out[c] = be::get_u32(p);
        break;
    }
    out += width;
  }
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

}  // namespace

bool decode_png(std::span<const unsigned char> bytes, std::size_t expected, std::vector<std::uint32_t>& values,
                int& bits, std::string& why) {
  why.clear();
  bits = 0;
  // The length is tested first, because png_sig_cmp reads eight bytes.
  if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) {
    why = "not a PNG stream";
    return false;
  }
  PngSource src{bytes.data(), bytes.size(), 0};
  std::vector<unsigned char> row;
  PngErr err;
  const bool ok = png_run(src, expected, values, row, bits, err);
  // An error in the middle of the image leaves `values` partly filled, so it is emptied here.
  // `bits` may already hold the pixel width even though the decode failed.
  if (!ok) {
    values.clear();
    why = err.msg;
  }
  return ok;
}

}  // namespace kit
