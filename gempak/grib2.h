#pragma once
// GRIB edition 2 unpacking for grid records of packing type 5.
//
// Such a record holds a GEMPAK header (packing type 5, scaling power,
// columns, rows, scanning mode, missing value) and then the GRIB2 sections 1
// to 7 of one field, each as a 4-byte big-endian length and the section's
// bytes (length 0: the section is absent).  `gb2_ugem` unpacks the sections
// one after another, decodes the data (simple, complex, complex with spatial
// differencing, spectral simple and complex, JPEG 2000 and PNG code
// streams), spreads the values with the bit map, expands quasi-regular rows,
// replaces the missing-value substitutes, scales by the power of ten and
// reorders the field into the GEMPAK order (south-west corner first, rows
// west to east, rows from south to north).  Every step is written to the
// debug log ZORVANTIX-C.TXT in the program folder, which holds the lines of
// the last decode only.
//
// Nothing is trusted: every length, count and bit width read from the
// record is checked against the bytes that hold it before it is used.  A
// damaged record gives status -31 with a line that says what is wrong (in
// the debug log and the run log); nothing is read past the record's bytes.
//
// Unpacker codes (the debug log's "Could not unpack grib2 sections [jerr =
// %d]"): 2 not the expected section, 4 data representation not decoded (5.4
// and 5.40010), 5 template not in the tables or unsuitable grid, 6 no
// storage, an empty optional list or a bit map for no points, 7 data
// representation not in the tables or data that do not decode (complex
// packing, JPEG 2000 and PNG code streams), 8 a section shorter than its
// contents (damaged).
#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace zv {

inline constexpr int G2_DAMAGED = 8;        // unpacker code: section damaged
inline constexpr int GB2_FAILED = -31;      // status of gb2_ugem
// The largest grid taken (2^27 points, 512 MB of values; radar mosaics of
// 7000 x 3500 points fit): the program allocates its working grids and
// grid-stack planes at the grid's size, so a record may not ask for more
// whatever its packing.  Readers also check a claimed size against the
// length of the file before allocating.
inline constexpr std::int64_t G2_MAXPTS = std::int64_t{1} << 27;

// The debug log of one decode: printf-style lines collected in a text, or
// dropped.
class G2Log {
 public:
  G2Log() = default;
  explicit G2Log(std::string* text) : text_(text) {}
  void line(const char* fmt, ...) const __attribute__((format(printf, 2, 3)));

 private:
  std::string* text_ = nullptr;
};

// Bits, IEEE words, integer powers.
// n unsigned values of nbits bits (0 to 32) from bit iskip on, most
// significant bit first; false (nothing read) when a width is above 32 or
// the values run past the bytes.
bool g2_bits(std::span<const unsigned char> in, std::uint64_t iskip, int nbits, std::size_t n,
             std::uint32_t* out);
void g2_ieee(const std::uint32_t* rieee, float* a, std::size_t n);
float g2_ieee1(std::uint32_t w);
double g2_ipow(double x, int n);

// Template tables.
struct G2Template {
  int type = 0;    // section: 3, 4 or 5
  int num = 0;     // template number
  int maplen = 0;  // entries
  bool needext = false;
  std::vector<int> map;  // octet widths, negative: sign and magnitude
  int extlen = 0;
  std::vector<int> ext;  // widths of the added entries
};
std::optional<G2Template> getgridtemplate(int number);
std::optional<G2Template> getpdstemplate(int number);
std::optional<G2Template> getdrstemplate(int number);
// The added entries of a template with the extension flag, from the values
// read so far; false when a count is impossible (negative, or more entries
// than the section can hold: `room` entries at most).
bool g2_extend(G2Template& t, const std::vector<std::int64_t>& values, std::int64_t room);

// The results of the section unpackers for one field.
struct G2Field {
  std::array<std::int64_t, 13> idsect{};
  std::vector<unsigned char> local;
  std::array<std::int64_t, 5> igds{};  // source, data points, list octets, list meaning, template
  std::vector<std::int64_t> igdtmpl;
  std::vector<std::int64_t> list_opt;  // points per row of a quasi-regular grid
  int ipdtnum = 0;
  std::vector<std::int64_t> ipdtmpl;
  std::vector<float> coord_list;
  std::int64_t ndpts = 0;
  int idrtnum = 0;
  std::vector<std::int64_t> idrtmpl;
  int ibmap = 255;
  std::vector<unsigned char> bmap;
  std::vector<float> fld;
};

// Section unpackers: the section's bytes (starting with its own length and
// number) and a bit offset that starts at 0 and ends behind the section.
int g2_unpack1(const G2Log& log, std::span<const unsigned char> sec, std::uint64_t& iofst,
               std::array<std::int64_t, 13>& ids);
int g2_unpack2(const G2Log& log, std::span<const unsigned char> sec, std::uint64_t& iofst,
               std::vector<unsigned char>& local);
int g2_unpack3(const G2Log& log, std::span<const unsigned char> sec, std::uint64_t& iofst,
               std::array<std::int64_t, 5>& igds, std::vector<std::int64_t>& igdstmpl,
               std::vector<std::int64_t>& ideflist);
int g2_unpack4(const G2Log& log, std::span<const unsigned char> sec, std::uint64_t& iofst, int& ipdsnum,
               std::vector<std::int64_t>& ipdstmpl, std::vector<float>& coordlist);
int g2_unpack5(const G2Log& log, std::span<const unsigned char> sec, std::uint64_t& iofst, std::int64_t& ndpts,
               int& idrsnum, std::vector<std::int64_t>& idrstmpl);
int g2_unpack6(const G2Log& log, std::span<const unsigned char> sec, std::uint64_t& iofst, std::int64_t ngpts,
               int& ibmap, std::vector<unsigned char>& bmap);
int g2_unpack7(const G2Log& log, std::span<const unsigned char> sec, std::uint64_t& iofst, int igdsnum,
               const std::vector<std::int64_t>& igdstmpl, int idrsnum, const std::vector<std::int64_t>& idrstmpl,
               std::int64_t ndpts, std::vector<float>& fld);

// Decoders: the packed bytes after the 5-octet opening of section 7.  Each
// returns 0, or non-zero when the data do not decode (the field is then
// left as far as it was filled).
int simunpack(std::span<const unsigned char> cpack, const std::vector<std::int64_t>& idrstmpl, std::int64_t ndpts,
              float* fld);
int comunpack(const G2Log& log, std::span<const unsigned char> cpack, int idrsnum,
              const std::vector<std::int64_t>& idrstmpl, std::int64_t ndpts, float* fld);
int specunpack(std::span<const unsigned char> cpack, const std::vector<std::int64_t>& idrstmpl, std::int64_t ndpts,
               std::int64_t JJ, std::int64_t KK, std::int64_t MM, float* fld);
int jpcunpack(const G2Log& log, std::span<const unsigned char> cpack, const std::vector<std::int64_t>& idrstmpl,
              std::int64_t ndpts, float* fld);
int pngunpack(const G2Log& log, std::span<const unsigned char> cpack, const std::vector<std::int64_t>& idrstmpl,
              std::int64_t ndpts, float* fld);

// Quasi-regular rows: `nin` input rows of list_opt[r] points each, expanded
// to nx x ny.  Needs nx >= 2, ny >= 2, and as many input values as the rows
// hold; false otherwise.  The work arrays belong to the calling thread.
bool g2_rowexpand(const std::vector<std::int64_t>& list_opt, const std::vector<float>& in, int nx, int ny,
                  std::vector<float>& out);
void g2_rowlin(const float* in, std::int64_t n, float* out, int nx, const std::vector<double>& w);

// From the GRIB2 scanning order to the GEMPAK order; `in` and `out` hold
// nx x ny values.
void g2_scanfix(int nx, int ny, int scan, const float* in, float* out, int& iret);

// The whole record: `rec` is the section blocks.  grid gets nx x ny values.
void gb2_ugem(std::span<const unsigned char> rec, int power, float rmsval, int nx, int ny, int scan, int& nval,
              std::vector<float>& grid, int& iret);
// The same of one field's sections as they are, no record built: sec[k] the
// bytes of section k (its own length first), empty when absent.
void gb2_ugem_sections(const std::array<std::span<const unsigned char>, 8>& sec, int power, float rmsval, int nx,
                       int ny, int scan, int& nval, std::vector<float>& grid, int& iret);
// Logs the call in the run log around gb2_ugem.
void DP_UGB2(std::span<const unsigned char> rec, int power, int nx, int ny, int scan, float rmsval, int& nval,
             std::vector<float>& grid, int& iret);
// Reads nword words from word iword of an open data-management file as the
// section blocks and decodes them (the header words as the record gives
// them).  -35 no storage; a failing read gives its status; -31 a damaged
// record.
void DM_RPKG2(int ifile, int iword, int nword, int power, int nx, int ny, int scan, float rmsval, int& nval,
              std::vector<float>& grid, int& iret);

// Path of the debug log (in the program folder).
std::string gb2_debug_log_path();

}  // namespace zv
