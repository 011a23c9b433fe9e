// Damaged GRIB2 records: a fixed corpus of mutations of records built here
// (every truncation, bytes changed at fixed places, lengths past the end,
// unknown templates, huge counts and widths).  What the fuzz target
// (fuzz/grib2_ugem.cpp) finds becomes a case here.  Each decodes or fails with -31 and a reason; none crashes or reads
// past its bytes (the sanitizers watch).
#include <gtest/gtest.h>

#include "gempak/grib2.h"
#include "support/progdir.h"
#include "tests/gempak/grib2build.h"
#include "tests/gempak/grib2fixture.h"

using namespace zv;
using namespace zvtest::g2b;

namespace {

// The grid size and scan stay as they are when rec is mutated, so the decoder is asked for the
// same grid whatever the damaged bytes declare.
struct Base {
  const char* name;
  Bytes rec;
  int nx, ny, scan;
};

// Builds one small record for each way of packing under test. An empty Bytes in the list given to
// record() stands for an absent section, here section 2 except in the bitmap base.
std::vector<Base> bases() {
  std::vector<Base> b;
  const std::vector<std::uint32_t> ints{1, 2, 3, 4, 5, 6};
  b.push_back({"simple", record({sec1(), {}, sec3_latlon(3, 2, 64), sec4_0(), sec5(6, 0, 1.0f, 0, 1, 8, {{0, 1}}),
                                 sec6(255), sec7(pack_ints(ints, 8))}),
               3, 2, 64});
  // The bit map 1 0 1 1 0 1 covers the six grid points and has four ones, so section 5 declares 4
  // values and section 7 packs four, at 12 bits each.
  b.push_back({"bitmap", record({sec1(), section(2, Bytes{1, 2, 3}), sec3_latlon(3, 2, 0), sec4_0(),
                                 sec5(4, 0, 1.0f, 0, 1, 12, {{0, 1}}), sec6(0, {1, 0, 1, 1, 0, 1}),
                                 sec7(pack_ints({1, 2, 3, 4}, 12))}),
               3, 2, 0});
  b.push_back({"complex", record({sec1(), {}, sec3_latlon(3, 2, 64), sec4_0(), sec5_complex(2), sec6(255),
                                  sec7(complex_data())}),
               3, 2, 64});
  // The minimum is stored as sign and magnitude: 0x81 is the sign bit plus 1. These three bytes
  // have to come before the group data that the complex base uses alone.
  Bytes d3{0x01, 0x02, 0x81};  // first value 1, second 2, minimum -1
  const Bytes cd = complex_data();
  d3.insert(d3.end(), cd.begin(), cd.end());
  b.push_back({"differencing", record({sec1(), {}, sec3_latlon(3, 2, 64), sec4_0(), sec5_complex(3), sec6(255),
                                       sec7(d3)}),
               3, 2, 64});
  // The rows hold 3, 5 and 4 points, so 12 values are packed, while the caller asks for the full
  // grid of 5 by 3, 15 points, as wide as the longest row.
  b.push_back({"quasi-regular", record({sec1(), {}, sec3_latlon(5, 3, 64, {3, 5, 4}), sec4_0(),
                                        sec5(12, 0, 0.0f, 0, 0, 8, {{0, 1}}), sec6(255),
                                        sec7(pack_ints({0, 1, 2, 10, 11, 12, 13, 14, 20, 21, 22, 23}, 8))}),
               5, 3, 64});
  // With zero bits a value the field is constant, so section 7 can be empty and the record still
  // decodes.
  b.push_back({"jpeg2000", record({sec1(), {}, sec3_latlon(3, 2, 64), sec4_0(),
                                   sec5(6, 40, 5.0f, 0, 1, 0, {{0, 1}, {0, 1}, {255, 1}}), sec6(255), sec7({})}),
               3, 2, 64});
  // Section 7 holds just the eight-byte PNG signature and two zero bytes, with no image after
  // them.
  b.push_back({"png", record({sec1(), {}, sec3_latlon(3, 2, 64), sec4_0(), sec5(6, 41, 5.0f, 0, 1, 8, {{0, 1}}),
                              sec6(255), sec7(Bytes{0x89, 'P', 'N', 'G', 13, 10, 26, 10, 0, 0})}),
               3, 2, 64});
  // Section 5 declares six values but five are packed: the first coefficient sits in the template
  // itself, as the bits of a float (0x3f800000 is 1.0).
  b.push_back({"spectral", record({sec1(), {}, sec3_latlon(3, 2, 64), sec4_0(),
                                   sec5(6, 50, 1.0f, 0, 0, 8, {{0x3f800000, 4}}), sec6(255),
                                   sec7(pack_ints({1, 2, 3, 4, 5}, 8))}),
               3, 2, 64});
  return b;
}

struct Result {
  int iret, nval;
  std::string log;
};

// Decodes one record and brings back the status, the count and the text of the debug log. If the
// log can't be opened the text stays empty, and expect_reason then fails.
Result run(const Bytes& rec, int nx, int ny, int scan) {
  int nval = 0, iret = 0;
  std::vector<float> g;
  gb2_ugem(rec, 0, -9999.0f, nx, ny, scan, nval, g, iret);
  Result r{iret, nval, ""};
  std::FILE* f = std::fopen(gb2_debug_log_path().c_str(), "r");
  if (f) {
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) r.log.append(buf, n);
    std::fclose(f);
  }
  // The count must match the size of the grid on success; after a failure the size of g is left
  // unchecked.
  if (iret == 0) {
    EXPECT_EQ(static_cast<std::size_t>(nval), g.size());
  }
  return r;
}

// A failure names its reason in the debug log.
void expect_reason(const Result& r) {
  // Either wording will do: the general unpacking message, or a line that carries the gb2_ugem
  // prefix.
  EXPECT_TRUE(r.log.find("Could not unpack grib2 sections") != std::string::npos ||
              r.log.find("gb2_ugem: ") != std::string::npos)
      << r.log;
}

}  // namespace

// Shows that the undamaged records decode, so that failures in the tests below can be put down to
// the damage.
TEST(Grib2Damaged, BasesDecode) {
  zvtest::ProgDir pd;
  for (const auto& b : bases()) {
    SCOPED_TRACE(b.name);
    const auto r = run(b.rec, b.nx, b.ny, b.scan);
    // The PNG base's code stream is cut short: it fails.
    EXPECT_EQ(r.iret, std::string(b.name) == "png" ? -31 : 0) << r.log;
  }
}

TEST(Grib2Damaged, EveryTruncationFails) {
  zvtest::ProgDir pd;
  for (const auto& b : bases()) {
    SCOPED_TRACE(b.name);
    // Starts with an empty record and stops one byte short of the whole, since the whole record
    // would decode.
    for (std::size_t n = 0; n < b.rec.size(); ++n) {
      // The heap copy of exactly n bytes: a read past them is caught.
      const Bytes cut(b.rec.begin(), b.rec.begin() + static_cast<std::ptrdiff_t>(n));
      const auto r = run(cut, b.nx, b.ny, b.scan);
      EXPECT_EQ(r.iret, -31) << "cut at " << n;
      expect_reason(r);
    }
  }
}

// Damages each base in two ways: each byte in turn set to 0x00 and 0xff, then 200 copies with
// random bit flips. Status 0 is allowed, because a changed data byte may simply give another
// value.
TEST(Grib2Damaged, ChangedBytesNeverCrash) {
  zvtest::ProgDir pd;
  std::uint32_t seed = 12345;
  // The seed is fixed, so each run makes the same mutations. The unsigned arithmetic wraps by
  // definition, and the shift drops the low bits, which vary least in this kind of generator.
  auto rnd = [&] {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  };
  // Counted in the first pass only; the random flips don't enter the ratio tested at the end.
  int failed = 0, total = 0;
  for (const auto& b : bases()) {
    SCOPED_TRACE(b.name);
    for (std::size_t at = 0; at < b.rec.size(); ++at)
      for (unsigned char v : {0x00, 0xff}) {
        Bytes m = b.rec;
        m[at] = v;
        const auto r = run(m, b.nx, b.ny, b.scan);
        EXPECT_TRUE(r.iret == 0 || r.iret == -31);
        if (r.iret != 0) {
          expect_reason(r);
          ++failed;
        }
        ++total;
      }
    for (int k = 0; k < 200; ++k) {
      Bytes m = b.rec;
      // The right side of the assignment is evaluated first, so the bit is drawn before the
      // position; drawing them the other way round would change the corpus. Two flips of the same
      // bit cancel out.
      for (int f = 0; f < 3; ++f) m[rnd() % m.size()] ^= static_cast<unsigned char>(1u << (rnd() % 8));
      const auto r = run(m, b.nx, b.ny, b.scan);
      EXPECT_TRUE(r.iret == 0 || r.iret == -31);
      if (r.iret != 0) expect_reason(r);
    }
  }
  // Keeps the test from passing with a decoder that accepts nearly everything: of 1000 mutations,
  // at least 101 have to fail.
  EXPECT_GT(failed, total / 10);
}

TEST(Grib2Damaged, NamedDamage) {
  zvtest::ProgDir pd;
  const Bytes s1 = sec1(), s3 = sec3_latlon(3, 2, 64), s4 = sec4_0(), s6 = sec6(255);
  const Bytes s5 = sec5(6, 0, 1.0f, 0, 0, 8, {{0, 1}});
  const Bytes s7 = sec7(pack_ints({1, 2, 3, 4, 5, 6}, 8));
  Bytes longer = s3;
  // Index 3 is the low byte of the big-endian section length, so the section claims 10 bytes more
  // than it has.
  longer[3] = static_cast<unsigned char>(longer[3] + 10);  // section length beyond its block
  Bytes unknown4 = s4;
  // Indexes 7 and 8 hold the template number, high byte first, so changing the low one turns 4.0
  // into 4.77.
  unknown4[8] = 77;  // product template 4.77
  const Bytes wide = sec5(6, 0, 1.0f, 0, 0, 40, {{0, 1}});  // 40 bits a value
  // Six values again; the mismatch comes from the case that uses it, which asks for 4 by 2, eight
  // points.
  const Bytes many = sec5(6, 0, 1.0f, 0, 0, 8, {{0, 1}});
  // Each case spoils one thing and names a text that the log must contain, so a failure for some
  // other reason doesn't pass. The 100000 by 100000 grid has 10^10 points, more than a 32-bit int
  // can count.
  const struct {
    const char* name;
    Bytes rec;
    int nx, ny;
    const char* says;
  } cases[] = {
      {"section 3 longer than its block", record({s1, {}, longer, s4, s5, s6, s7}), 3, 2, "length disagrees"},
      {"section 5 absent", record({s1, {}, s3, s4, {}, s6, s7}), 3, 2, "section 5 is absent"},
      {"section 7 absent", record({s1, {}, s3, s4, s5, s6, {}}), 3, 2, "section 7 is absent"},
      {"product template 4.77", record({s1, {}, s3, unknown4, s5, s6, s7}), 3, 2, "[jerr = 5]"},
      {"40-bit values", record({s1, {}, s3, s4, wide, s6, s7}), 3, 2, "[jerr = 7]"},
      {"bit map 254", record({s1, {}, s3, s4, s5, sec6(254), s7}), 3, 2, "bit map 254"},
      {"fewer values than the grid", record({s1, {}, s3, s4, many, s6, s7}), 4, 2, "smaller than the grid"},
      {"grid larger than any", record({s1, {}, s3, s4, s5, s6, s7}), 100000, 100000, "refused"},
      {"data points past the grid", record({s1, {}, s3, s4, sec5(7, 0, 1.0f, 0, 0, 8, {{0, 1}}), s6, s7}), 3, 2,
       "more than the grid"},
      {"huge group count", record({s1, {}, s3, s4, sec5_complex(2, 0x7fffffff), s6, sec7(complex_data())}), 3, 2,
       "[jerr = 7]"},
      {"group widths of 40 bits", record({s1, {}, s3, s4, sec5_complex(2, 2, 40), s6, sec7(complex_data())}), 3, 2,
       "[jerr = 7]"},
      {"bit map without its points",
       record({s1, {}, s3, s4, sec5(4, 0, 1.0f, 0, 0, 8, {{0, 1}}), sec6(0, {1, 1, 1, 1, 1, 1}), s7}), 3, 2,
       "bit map has 6 points"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto r = run(c.rec, c.nx, c.ny, 64);
    EXPECT_EQ(r.iret, -31);
    // run() starts the count at 0, so this catches a decoder that sets a count and then fails.
    EXPECT_EQ(r.nval, 0);
    EXPECT_NE(r.log.find(c.says), std::string::npos) << r.log;
  }
}
