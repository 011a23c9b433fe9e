// The sample runs are written as the converter writes a run: a conversion
// number and every field's check word, so that a record that is not the
// field the inventory names is refused by name, as in a converted run.  A
// run in the older form, without check words, still reads.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "data/qdxwriter.h"
#include "support/batch_folder.h"
#include "support/griddump.h"
#include "tools/qdxconvect.h"
#include "tools/qdxsample.h"

namespace sample_check_words {

using Make = void (*)(const std::string&, zv::qdxw::FileLayout&, std::vector<zv::qdxw::Field>&);

struct Sample {
  const char* file;       // the name given to the program
  const char* inventory;  // its inventory under MODEL/MODEL/2026-12-12-00
  const char* grid_file;  // its grid-record file of hour 0
  const char* other;      // a field at 850 hPa whose record the flipped bit reaches
  Make make;
};

const Sample kSamples[] = {
    {"26121200.SYN", "SYN.INV", "SYNF000.GRD", "RELH", zv::qdxsample::make},
    {"26121200.CNV", "CNV.INV", "CNVF000.GRD", "DWPT", zv::qdxconvect::make},
};

constexpr std::size_t RECLEN = 100;  // an inventory record

std::int32_t i32_at(const std::string& b, std::size_t at) {
  std::int32_t v = 0;
  std::memcpy(&v, b.data() + at, 4);  // little-endian, as the machine
  return v;
}

// The inventory record (its offset) of a field at hour 0.
std::size_t record_of(const std::string& inv, const std::string& name, const std::string& level) {
  std::string n8 = name, l4 = level;
  n8.resize(8, ' ');
  l4.resize(4, ' ');
  const std::size_t count = static_cast<std::size_t>(i32_at(inv, 25));
  for (std::size_t r = count * RECLEN; r + RECLEN <= inv.size(); r += RECLEN)
    if (inv.compare(r + 33, 8, n8) == 0 && inv.compare(r + 29, 4, l4) == 0 && i32_at(inv, r + 25) == 0) return r;
  return std::string::npos;
}

const zv::qdxw::Field* field_of(const std::vector<zv::qdxw::Field>& fields, const std::string& name,
                                const std::string& level) {
  for (const auto& f : fields)
    if (f.name == name && f.level == level && f.hour == 0) return &f;
  return nullptr;
}

// Every field record of both samples carries a check word and the file
// its conversion number; TEMP 850's record number with one bit flipped
// reaches another field's record: DUMP TEMP 850 is refused by name and the
// run ends non-zero, while the other field still reads.
TEST(SampleCheckWords, AFlippedBitInTheInventoryIsRefusedByName) {
  zvtest::BatchFolder f(true);
  f.dump_per_run = true;
  for (const Sample& s : kSamples) {
    SCOPED_TRACE(s.file);
    const std::string good = f.pd.read_text(std::string("MODEL/MODEL/2026-12-12-00/") + s.inventory);
    ASSERT_GT(good.size(), RECLEN);
    EXPECT_EQ(i32_at(good, 29), 1) << "the conversion number";
    const std::size_t count = static_cast<std::size_t>(i32_at(good, 25));
    int marked = 0, records = 0;
    for (std::size_t r = count * RECLEN; r + RECLEN <= good.size(); r += RECLEN, ++records)
      marked += good.compare(r + 45, 4, "ZVCK") == 0;
    EXPECT_GT(records, 100);
    EXPECT_EQ(marked, records) << "every field record with its check word";
    const std::size_t temp = record_of(good, "TEMP", " 850"), other = record_of(good, s.other, " 850");
    ASSERT_NE(temp, std::string::npos);
    ASSERT_NE(other, std::string::npos);
    const std::int32_t temp_rec = i32_at(good, temp + 53), other_rec = i32_at(good, other + 53);
    // the bit that turns TEMP's record number into the other's when they
    // differ by one bit, else the lowest bit
    std::int32_t flip = temp_rec ^ other_rec;
    if (__builtin_popcount(static_cast<unsigned>(flip)) != 1) flip = 1;
    const std::int32_t reached = temp_rec ^ flip;
    std::string bad = good;
    std::memcpy(bad.data() + temp + 53, &reached, 4);
    f.pd.write_text(std::string("MODEL/MODEL/2026-12-12-00/") + s.inventory, bad);
    EXPECT_NE(f.run("FLIPPED", "DUMP TEMP 850\n", s.file), 0);
    EXPECT_NE(f.err.find("TEMP 850 HOUR 0: RECORD " + std::to_string(reached) + " OF GRID FILE " + s.grid_file +
                         " IS NOT THE FIELD ITS INVENTORY " + s.inventory + " NAMES (ITS CHECK WORD DIFFERS)"),
              std::string::npos)
        << f.err;
    EXPECT_TRUE(zvtest::read_grid_dump(f.dump()).empty()) << "no values written for the refused field";
    // the other field's own record still reads
    EXPECT_EQ(f.run("OTHER", std::string("DUMP ") + s.other + " 850\n", s.file), 0) << f.err;
    EXPECT_EQ(zvtest::read_grid_dump(f.dump()).size(), 1u);
    // whole again: TEMP 850 reads
    f.pd.write_text(std::string("MODEL/MODEL/2026-12-12-00/") + s.inventory, good);
    EXPECT_EQ(f.run("WHOLE", "DUMP TEMP 850\n", s.file), 0) << f.err;
    ASSERT_EQ(zvtest::read_grid_dump(f.dump()).size(), 1u);
  }
}

// Both samples written in the older form, without a conversion number and
// check words: every field still reads, with its own values.
TEST(SampleCheckWords, ARunInTheOlderFormStillReads) {
  zvtest::BatchFolder f(false);
  f.dump_per_run = true;
  for (const Sample& s : kSamples) {
    SCOPED_TRACE(s.file);
    zv::qdxw::FileLayout layout;
    std::vector<zv::qdxw::Field> fields;
    s.make(f.pd.path(), layout, fields);
    layout.generation = 0;
    ASSERT_EQ(zv::qdxw::write(layout, fields), "");
    const std::string inv = f.pd.read_text(std::string("MODEL/MODEL/2026-12-12-00/") + s.inventory);
    EXPECT_EQ(i32_at(inv, 29), 0);
    const std::size_t temp = record_of(inv, "TEMP", " 850");
    ASSERT_NE(temp, std::string::npos);
    EXPECT_NE(inv.compare(temp + 45, 4, "ZVCK"), 0) << "no check word";
    ASSERT_EQ(f.run("OLDER", std::string("DUMP TEMP 850\nDUMP ") + s.other + " 850\n", s.file), 0) << f.err;
    const std::vector<zvtest::DumpedGrid> g = zvtest::read_grid_dump(f.dump());
    ASSERT_EQ(g.size(), 2u);
    const char* names[] = {"TEMP", s.other};
    for (std::size_t n = 0; n < 2; ++n) {
      const zv::qdxw::Field* want = field_of(fields, names[n], " 850");
      ASSERT_NE(want, nullptr);
      // the dumped points: every step-th of the stored rows and columns
      const int snx = layout.ixe - layout.ixs + 1;
      ASSERT_GT(g[n].nx, 1);
      const int step = (snx - 1) / (g[n].nx - 1);
      ASSERT_GE(step, 1);
      int bad = 0;
      for (int j = 0; j < g[n].ny && bad < 3; ++j)
        for (int i = 0; i < g[n].nx && bad < 3; ++i) {
          // DUMP writes degrees Celsius for temperatures and dew points
          const double stored = want->values[static_cast<std::size_t>(j * step * snx + i * step)];
          const double w = names[n] == std::string("RELH") ? stored : stored - 273.15;
          const double got = g[n].v[static_cast<std::size_t>(j * g[n].nx + i)];
          if (std::fabs(got - w) > 1e-3 + 1e-5 * std::fabs(w)) {
            ++bad;
            ADD_FAILURE() << names[n] << " point " << i << "," << j << ": " << got << ", stored " << w;
          }
        }
    }
  }
}

}  // namespace sample_check_words
