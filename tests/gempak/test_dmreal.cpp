// Real data-management files (read in place) and damaged files.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "common/endian.h"
#include "common/runlog.h"
#include "common/st_util.h"
#include "gempak/dmfile.h"
#include "gempak/dmsearch.h"
#include "kit/bigendian.h"
#include "support/progdir.h"
#include "tests/gempak/dmfixture.h"
#include "tests/gempak/dmwalk.h"
#include "support/missing.h"

using namespace zv;
namespace fs = std::filesystem;
namespace gw = zv::gemw;

namespace {

// Returns an empty string when no data directory is known, so that callers can test for it;
// joining the suffix to an empty root would give the absolute path /gempak instead.
std::string gempak_dir() {
  const std::string d = zvtest::extdata_dir();
  return d.empty() ? d : d + "/gempak";
}

// Reads the bytes unchanged in binary mode. A file that cannot be opened gives an empty vector and
// no error, because the stream iterator then equals the end iterator at once.
std::vector<unsigned char> slurp(const std::string& p) {
  std::ifstream in(p, std::ios::binary);
  return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Gives an empty list when the folder is absent, which the caller turns into a skip. The
// extensions are compared with case.
std::vector<std::string> dm_samples() {
  std::vector<std::string> out;
  const std::string d = gempak_dir();
  if (d.empty() || !fs::exists(d)) return out;
  for (const auto& e : fs::directory_iterator(d)) {
    const auto ext = e.path().extension().string();
    if (ext == ".grd" || ext == ".sfc" || ext == ".snd" || ext == ".gem") out.push_back(e.path().string());
  }
  // directory_iterator has no specified order, so sorting keeps the order of the samples the same
  // from run to run.
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

TEST(DmReal, EverySampleOpensWithItsDirectory) {
  const auto files = dm_samples();
  if (files.empty()) ZV_SKIP_MISSING() << "no GEMPAK samples";
  for (const auto& p : files) {
    SCOPED_TRACE(p);
    int ifl = 0, ft = 0, fs = 0, nr = 0, nc = 0, np = 0, nf = 0, iret = 0;
    DM_OPEN(p, false, false, ifl, ft, fs, nr, nc, np, nf, iret);
    ASSERT_EQ(iret, 0);
    // The int named fs above does not get in the way here: the lookup of a name before ::
    // considers namespaces and types, not variables.
    const auto ext = fs::path(p).extension().string();
    // The extension fixes the expected file type: 3 for .grd, 2 for .snd, and 1 for both .sfc and
    // .gem.
    const int want = ext == ".grd" ? 3 : ext == ".snd" ? 2 : 1;
    EXPECT_EQ(ft, want);
    const DmFile& f = *dm_file(ifl);
    EXPECT_EQ(static_cast<int>(f.keyrow.size()), f.nrkeys());
    EXPECT_GT(f.lstrow, 0);
    EXPECT_GT(f.lstcol, 0);
    EXPECT_GE(np, 1);
    if (want == 3) {
      EXPECT_EQ(f.keyrow, (std::vector<std::string>{"GRID"}));
      EXPECT_EQ(f.keycol, (std::vector<std::string>{"GDT1", "GTM1", "GDT2", "GTM2", "GLV1", "GLV2", "GVCD",
                                                    "GPM1", "GPM2", "GPM3"}));
      EXPECT_EQ(f.parts[0].name, "GRID");
      std::vector<float> nav(256);
      int nw = 0;
      DM_RFHR(ifl, "NAVB", 256, nav, nw, iret);
      EXPECT_EQ(iret, 0);
      std::uint32_t u = 0;
      // The second navigation word holds four characters, not a number. Copying its bits keeps
      // them exact, where a conversion from float to integer would change them.
      std::memcpy(&u, &nav[1], 4);
      const std::string proj = st_detail::unpack4(static_cast<std::int32_t>(u));
      EXPECT_TRUE(proj == "CED " || proj == "MER " || proj == "STR " || proj == "LCC ") << proj;
      // Every grid in use names its parameter in readable characters.
      int r = 0, c = 0;
      DM_BEGS(ifl, iret);
      int n = 0;
      // The comma runs DM_NEXT first and then tests the status it set, so the loop ends at the
      // first non-zero status and the body does not see a failed step.
      while (DM_NEXT(ifl, r, c, iret), iret == 0) {
        std::vector<std::int32_t> h(10);
        DM_RCLH(ifl, c, h, iret);
        ASSERT_EQ(iret, 0);
        // Index 7 is GPM1, the eighth name in the column key list checked above. The cast in the
        // next line is needed because std::isalnum is undefined for negative char values.
        const std::string parm = st_detail::unpack4(h[7]);
        for (char ch : parm) EXPECT_TRUE(ch == ' ' || std::isalnum(static_cast<unsigned char>(ch))) << parm;
        ++n;
      }
      // Without this count a file in which DM_NEXT found nothing would pass, since the checks in
      // the loop would not have run.
      EXPECT_GT(n, 0);
    }
    DM_CLOS(ifl, iret);
  }
}

// Reads two files that should hold the same content in opposite byte orders and compares what the
// reader made of them, so a field that is left unswapped or swapped twice shows up as a
// difference.
TEST(DmReal, BigAndLittleEndianSamplesAgree) {
  const std::string d = gempak_dir();
  if (d.empty() || !fs::exists(d + "/big_endian.grd")) ZV_SKIP_MISSING() << "no GEMPAK samples";
  struct Dir {
    DmFile f;
    std::vector<float> nav, anl;
  };
  auto load = [](const std::string& p) {
    Dir out;
    int ifl = 0, ft = 0, fs = 0, nr = 0, nc = 0, np = 0, nf = 0, iret = 0;
    DM_OPEN(p, false, false, ifl, ft, fs, nr, nc, np, nf, iret);
    // EXPECT is used in this lambda because a fatal ASSERT returns without a value, which does not
    // compile in a function that returns a Dir.
    EXPECT_EQ(iret, 0);
    // Copies the table entry, so that the later comparison does not depend on what the second
    // DM_OPEN does to the table.
    out.f = *dm_file(ifl);
    out.nav.assign(256, 0.0f);
    out.anl.assign(128, 0.0f);
    int nw = 0;
    DM_RFHR(ifl, "NAVB", 256, out.nav, nw, iret);
    EXPECT_EQ(iret, 0);
    DM_RFHR(ifl, "ANLB", 128, out.anl, nw, iret);
    EXPECT_EQ(iret, 0);
    return out;
  };
  const Dir b = load(d + "/big_endian.grd");
  const Dir l = load(d + "/little_endian.grd");
  EXPECT_EQ(b.f.mtype, 11);
  EXPECT_TRUE(b.f.swap_ints);
  EXPECT_FALSE(l.f.swap_ints);
  EXPECT_EQ(b.f.lw, l.f.lw);
  EXPECT_EQ(b.f.keyrow, l.f.keyrow);
  EXPECT_EQ(b.f.keycol, l.f.keycol);
  EXPECT_EQ(b.f.rowhdr, l.f.rowhdr);
  EXPECT_EQ(b.f.colhdr, l.f.colhdr);
  EXPECT_EQ(b.f.dmg, l.f.dmg);
  // The sizes must agree before the loop, which indexes both part lists with the same p.
  ASSERT_EQ(b.f.parts.size(), l.f.parts.size());
  for (std::size_t p = 0; p < b.f.parts.size(); ++p) {
    EXPECT_EQ(b.f.parts[p].name, l.f.parts[p].name);
    EXPECT_EQ(b.f.parts[p].lenhdr, l.f.parts[p].lenhdr);
    EXPECT_EQ(b.f.parts[p].nbits, l.f.parts[p].nbits);
  }
  // Compares bits, not floats: the blocks can hold characters in float slots, and a word that
  // happens to be a NaN would be unequal to itself under ==.
  EXPECT_EQ(0, std::memcmp(b.nav.data(), l.nav.data(), 256 * 4));
  EXPECT_EQ(0, std::memcmp(b.anl.data(), l.anl.data(), 128 * 4));
}

// Mutations of a file: truncated at every record boundary (and inside the
// label), label counts and pointers set huge, negative or past the end, the
// directory words inside the file set the same way.
std::vector<std::vector<unsigned char>> mutations(const std::vector<unsigned char>& good, bool big) {
  std::vector<std::vector<unsigned char>> out;
  // Steps through 512-byte records, starting with an empty file. For 1100 bytes the cuts fall at
  // 0, 300, 512, 812 and 1024; 1324 is left out as it lies past the end.
  for (std::size_t n = 0; n < good.size(); n += 512) {
    out.emplace_back(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
    if (n + 300 < good.size()) out.emplace_back(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n + 300));
  }
  const std::int32_t nwords = static_cast<std::int32_t>(good.size() / 4);
  // Words count from 1, so nwords is the last word of the file and nwords + 1 the first one past
  // it; together they test both sides of that bound.
  const std::int32_t vals[] = {INT_MAX, INT_MIN, -1, 0, nwords, nwords + 1, 1 << 20, 13, 45, 129};
  // Writes one 1-based word in the byte order of the file. The value 13 becomes 00 00 00 0d when
  // big is set and 0d 00 00 00 otherwise.
  auto put = [&](std::vector<unsigned char>& b, std::size_t word, std::int32_t v) {
    unsigned char* p = b.data() + 4 * (word - 1);
    for (int j = 0; j < 4; ++j)
      p[j] = static_cast<unsigned char>((static_cast<std::uint32_t>(v) >> (big ? 8 * (3 - j) : 8 * j)) & 0xff);
  };
  // The inverse of put, but reading from good, so the pointers used below are the undamaged ones.
  auto get = [&](std::size_t word) {
    const unsigned char* p = good.data() + 4 * (word - 1);
    std::uint32_t u = 0;
    for (int j = 0; j < 4; ++j) u |= static_cast<std::uint32_t>(p[j]) << (big ? 8 * (3 - j) : 8 * j);
    return static_cast<std::int32_t>(u);
  };
  for (std::size_t w = 8; w <= 31; ++w) {
    for (auto v : vals) {
      // Starts again from the good file, so each of these variants differs in a single word: 24
      // label words times 10 values give 240 files.
      out.push_back(good);
      put(out.back(), w, v);
    }
  }
  // Words at the start of each directory area (counts, lengths, flags).
  for (std::size_t lw : {10, 13, 14, 17, 20, 21, 23}) {
    const std::int32_t first = get(lw);
    // An area that is absent or points outside the file is passed over, because put would
    // otherwise write outside the buffer. The loop bound below guards the end of the file in the
    // same way.
    if (first < 1 || first > nwords) continue;
    for (std::int32_t k = 0; k < 12 && first + k <= nwords; ++k) {
      for (auto v : {INT_MAX, -1, nwords + 5, 63}) {
        out.push_back(good);
        put(out.back(), static_cast<std::size_t>(first + k), v);
      }
    }
  }
  return out;
}

// Walks the damaged variants of built and real files. Most of the test is that each walk returns
// at all; the counters then show that damage is both noticed and sometimes harmless.
TEST(DmDamaged, MutatedFilesGiveAStatus) {
  zvtest::ProgDir pd;
  runlog_open(pd.at("ZORVANTIX.LOG"));
  // The flag next to the bytes is their byte order, which mutations needs to place a value in a
  // word correctly. The two built seeds let the test run without the samples.
  std::vector<std::pair<std::vector<unsigned char>, bool>> seeds;
  for (bool big : {false, true})
    seeds.push_back({gw::build(zvtest::rich_layout({big, big ? 3 : 11, big ? -8888 : -9999, 1.0E31f})), big});
  const std::string d = gempak_dir();
  if (!d.empty() && fs::exists(d + "/big_endian.grd")) {
    seeds.push_back({slurp(d + "/big_endian.grd"), true});
    seeds.push_back({slurp(d + "/oun_sfc.gem"), false});
    seeds.push_back({slurp(d + "/merged_nopack.snd"), false});
  }
  int refused = 0, total = 0;
  for (const auto& seed : seeds) {
    const auto& good = seed.first;
    const bool big = seed.second;
    // The unchanged seed must walk with status 0 first; otherwise the refusals counted below would
    // say nothing about the damage.
    ASSERT_EQ(zvtest::dm_walk([&] {
                pd.write_bytes("g.dm", good);
                return pd.at("g.dm");
              }()),
              0);
    for (const auto& m : mutations(good, big)) {
      pd.write_bytes("m.dm", m);
      const int st = zvtest::dm_walk(pd.at("m.dm"));
      ++total;
      if (st != 0) ++refused;
    }
  }
  runlog_close();
  // The two written seeds alone give about 300 refusals; the real files add more.
  EXPECT_GT(refused, seeds.size() > 2 ? 300 : 250);
  // Some variants must still be accepted, so a reader that refused everything would fail here.
  EXPECT_GT(total, refused);
  // Damaged directories are named in the run log.
  const std::string log = pd.read_text("ZORVANTIX.LOG");
  EXPECT_NE(log.find("DAMAGED FILE"), std::string::npos);
  EXPECT_NE(log.find("(label word 11)"), std::string::npos);
  EXPECT_NE(log.find("pointer area (label word 23)"), std::string::npos);
}

// Damages one label word at a time and checks both the status and the field named in the log. The
// last case differs: a bad free-space pointer is logged, yet the file still opens with status 0.
TEST(DmDamaged, HugeCountsAreRefusedWithTheirField) {
  zvtest::ProgDir pd;
  runlog_open(pd.at("ZORVANTIX.LOG"));
  struct Case {
    // The 1-based label word to overwrite. It need not be the word named in the log: a huge value
    // in word 11 is reported for the headers of word 14.
    int word;
    std::int32_t value;
    int iret;
    const char* field;
  } cases[] = {{9, 11, DM_DAMAGED, "file headers (label word 9)"},
               {11, 1 << 28, DM_DAMAGED, "row and column headers (label word 14)"},
               {12, 13, DM_DAMAGED, "row keys (label word 12)"},
               {16, -1, DM_DAMAGED, "column keys (label word 16)"},
               {19, 21, DM_DAMAGED, "parts (label word 19)"},
               {20, 1 << 30, DM_DAMAGED, "part directory (label word 20)"},
               {23, -5, DM_DAMAGED, "pointer area (label word 23)"},
               {21, 1 << 30, 0, "free-space block (label word 21)"}};
  for (const auto& c : cases) {
    // Built anew for each case, so that the damage of one case does not carry over to the next.
    auto w = gw::build_words(zvtest::rich_layout({false, 11, -9999, -9999.0f}));
    w[static_cast<std::size_t>(c.word - 1)] = gw::I(c.value);
    pd.write_bytes("h.dm", gw::to_bytes(gw::FileLayout{}, w));
    int ifl, ft, fs, nr, nc, np, nf, iret;
    DM_OPEN(pd.at("h.dm"), false, false, ifl, ft, fs, nr, nc, np, nf, iret);
    EXPECT_EQ(iret, c.iret) << c.word;
    // The log grows over the cases, but the field texts all differ, so a match cannot come from an
    // earlier case's expected message.
    EXPECT_NE(pd.read_text("ZORVANTIX.LOG").find(c.field), std::string::npos) << c.field;
  }
  runlog_close();
  int ier = 0;
  // The last case is the one expected to open, so it leaves a file to close here.
  DM_CLOS(1, ier);
}

// Inputs the fuzz target found (fuzz/dm_open.cpp): each gives a status.
TEST(DmDamaged, FuzzFindingsGiveAStatus) {
  zvtest::ProgDir pd;
  const std::string dir = zvtest::source_dir() + "/tests/gempak/fuzzfound";
  if (!fs::exists(dir)) ZV_SKIP_MISSING() << "no findings folder";
  int n = 0;
  for (const auto& e : fs::directory_iterator(dir)) {
    if (e.path().extension() == ".md") continue;
    auto b = slurp(e.path().string());
    const std::string lab = DM_LABEL;
    // Puts the label in front of inputs that lack it, so that their bytes are read as the part
    // after the label. The size is tested first to keep memcmp inside the buffer.
    if (b.size() < lab.size() || std::memcmp(b.data(), lab.data(), lab.size()) != 0)
      b.insert(b.begin(), lab.begin(), lab.end());
    pd.write_bytes("f.dm", b);
    // The status is not looked at; returning from the walk is what is tested.
    zvtest::dm_walk(pd.at("f.dm"));
    ++n;
  }
  EXPECT_GT(n, 0);
}

// The GRIB2 cutter: every field of a multi-field message becomes one grid
// record whose section blocks hold the message's sections unchanged.
TEST(GemWrite, Grib2CutterRecordsHoldTheSections) {
  const std::string p = zvtest::extdata_dir() + "/grib2/ds.maxt.bin";
  if (!fs::exists(p)) ZV_SKIP_MISSING() << "no GRIB2 samples";
  const auto msg = slurp(p);
  std::vector<gw::Grib2Field> fields;
  ASSERT_TRUE(gw::cut_grib2(msg, fields));
  // With fewer than two fields the sample would not exercise the cutting of a multi-field message.
  ASSERT_GE(fields.size(), 2u);
  for (const auto& f : fields) {
    EXPECT_GT(f.nx, 0);
    EXPECT_GT(f.ny, 0);
    // Section 2 is left out because it is optional in GRIB2. Octet 5, index 4, carries the section
    // number after the four-byte length.
    for (int k : {1, 3, 4, 5, 6, 7}) {
      ASSERT_GE(f.sec[static_cast<std::size_t>(k)].size(), 5u) << k;
      EXPECT_EQ(f.sec[static_cast<std::size_t>(k)][4], k);
    }
  }
  zvtest::ProgDir pd;
  for (bool big : {false, true}) {
    std::vector<gw::Grid> grids;
    for (const auto& f : fields) {
      gw::Grid g;
      g.nx = f.nx;
      g.ny = f.ny;
      g.data = gw::pack_grib2(f, 2, 1.0E20f);
      grids.push_back(g);
    }
    auto s = gw::grid_file(grids, std::vector<float>(256, 1.0f), {});
    s.big_endian = big;
    s.mtype = big ? 5 : 11;
    s.imiss = -7777;
    gw::Layout lay;
    pd.write_bytes("g2.grd", gw::to_bytes(s, gw::build_words(s, &lay)));
    int ifl, ft, fs, nr, nc, np, nf, iret;
    DM_OPEN(pd.at("g2.grd"), false, false, ifl, ft, fs, nr, nc, np, nf, iret);
    ASSERT_EQ(iret, 0);
    for (std::size_t g = 0; g < fields.size(); ++g) {
      // Two steps lead to a record: the pointer word of row 1, column g + 1, part 1 holds the
      // number of the record's first word, and that word holds the record length.
      const std::int64_t pw = dm_file(1)->pointer_word(1, static_cast<int>(g) + 1, 1);
      std::int32_t first = 0, len = 0;
      DM_RINT(1, static_cast<int>(pw), 1, std::span<std::int32_t>(&first, 1), iret);
      DM_RINT(1, first, 1, std::span<std::int32_t>(&len, 1), iret);
      std::vector<std::int32_t> hdr(7);
      DM_RINT(1, first + 1, 7, hdr, iret);
      EXPECT_EQ(hdr[0], fields[g].nx);
      EXPECT_EQ(hdr[2], 5);  // packing type
      EXPECT_EQ(hdr[3], 2);  // scaling power
      float miss = 0;
      DM_RFLT(1, first + 8, 1, std::span<float>(&miss, 1), iret);
      EXPECT_EQ(miss, 1.0E20f);
      // The length does not count its own word. Taking off 2 words for the grid size and 6 more up
      // to the missing value leaves the section bytes: a length of 108 gives 100 words or 400
      // bytes.
      const int nbytes_words = len - 2 - 6;
      std::vector<unsigned char> b(static_cast<std::size_t>(nbytes_words) * 4);
      dm_read_bytes(1, first + 9, nbytes_words, b, iret);
      ASSERT_EQ(iret, 0);
      std::size_t at = 0;
      for (int k = 1; k <= 7; ++k) {
        const auto& sec = fields[g].sec[static_cast<std::size_t>(k)];
        // The section blocks keep big-endian lengths in both kinds of file. An empty section 2
        // shows as length 0, and the offset then moves on by 4 bytes alone.
        const std::uint32_t n = kit::be::get_u32(&b[at]);
        ASSERT_EQ(n, sec.size()) << k;
        EXPECT_TRUE(std::equal(sec.begin(), sec.end(), b.begin() + static_cast<std::ptrdiff_t>(at + 4))) << k;
        at += 4 + n;
      }
    }
  }
}

// The grid packings of the writer decoded by the rules of each packing.
TEST(GemWrite, GridPackingsFollowTheirRules) {
  // Takes the i-th number of nb bits, highest bit first, starting at word from. Numbers may cross
  // words: with 6 bits, number 5 uses the last 2 bits of one word and the first 4 of the next.
  auto bits = [](const std::vector<gw::Word>& w, std::size_t from, int nb, std::size_t i) {
    std::uint64_t v = 0;
    for (int k = 0; k < nb; ++k) {
      const std::size_t bit = i * static_cast<std::size_t>(nb) + static_cast<std::size_t>(k);
      const std::uint32_t word = w[from + bit / 32].bits;
      v = (v << 1) | ((word >> (31 - bit % 32)) & 1u);
    }
    return static_cast<std::uint32_t>(v);
  };
  auto real = [](const gw::Word& w) {
    float f;
    std::memcpy(&f, &w.bits, 4);
    return f;
  };
  const std::vector<float> v{250.0f, 255.0f, -9999.0f, 300.5f};
  // With reference 250 and scale 0.5, 255 packs to 10 and 300.5 to 101. The missing value becomes
  // 255, all ones in 8 bits.
  const auto g = gw::pack_grib(v, 8, 250.0f, 0.5f, true);
  ASSERT_EQ(g[0].bits, 1u);
  EXPECT_EQ(bits(g, 6, 8, 0), 0u);
  EXPECT_EQ(bits(g, 6, 8, 1), 10u);
  EXPECT_EQ(bits(g, 6, 8, 2), 255u);
  EXPECT_EQ(bits(g, 6, 8, 3), 101u);
  // Two signed 16-bit values share a word, the first in the low half: 1 goes low and -2, as
  // 0xfffe, goes high. The third value starts the next word.
  const auto n = gw::pack_nmc({1.0f, -2.0f, 3.0f}, 0.0f, 1.0f);
  EXPECT_EQ(n[6].bits, (1u | (0xfffeu << 16)));
  EXPECT_EQ(n[7].bits, 3u);
  // Difference packing: rebuild the values as a reader walks them.
  const int kx = 3;
  const std::vector<float> d{-9999.0f, 10.0f, 12.0f, 11.0f, -9999.0f, 9.0f, -9999.0f, -9999.0f, 13.0f};
  const auto p = gw::pack_dif(d, kx, 6, 1.0f, true);
  const float first = real(p[5]), scale = real(p[6]), difmin = real(p[7]);
  std::vector<float> out(d.size(), -9999.0f);
  bool have = false;
  // The value of the first present point in the latest row that had one. The next row's first
  // difference is taken from it: 11 from 10 in the second row, 13 from 11 in the third.
  float row_start = 0;
  for (int r = 0; r < 3; ++r) {
    bool started = false;
    float prev = 0;
    for (int i = 0; i < kx; ++i) {
      const std::size_t k = static_cast<std::size_t>(r * kx + i);
      const std::uint32_t q = bits(p, 8, 6, k);
      // All ones in 6 bits marks a missing point. prev stays as it is, so the next difference
      // bridges the gap, as from 11 to 9 in the second row.
      if (q == 63u) continue;
      if (!have) {
        // The first present point takes its value from the header; its packed number is not used.
        out[k] = prev = row_start = first;
        have = started = true;
        continue;
      }
      out[k] = (started ? prev : row_start) + difmin + scale * static_cast<float>(q);
      if (!started) row_start = out[k];
      started = true;
      prev = out[k];
    }
  }
  EXPECT_EQ(out, d);
}
