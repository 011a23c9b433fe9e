// A run's file converted again while the program has it open: every field
// read after that is refused by name (the program's next run reads the new
// conversion), so that the hours of one run shown come from one
// conversion.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "common/endian.h"
#include "common/folderlock.h"
#include "common/runsta.h"

#include "data/getit.h"
#include "data/grdopn.h"
#include "data/qdxfmt.h"
#include "fixture.h"

using namespace zv;
using zvtest::QdxFixture;

namespace {

int open_converted(const std::string& name) {
  CFILESTRING = "OPEN " + name;
  int nx = 0, ny = 0, st = 0;
  GRDOPN(true, nx, ny, nullptr, st);
  return st;
}

std::vector<float> fetch_converted(const char* name, const char* level, int hour, int& st) {
  std::vector<float> g(10 * 8, -1.0f);
  GETIT(Chars<8>(name), g.data(), Name4(level), static_cast<std::int16_t>(hour), st);
  return g;
}

TEST(ConversionNumber, AFileConvertedAgainSinceItWasOpenedIsNotReadUntilTheNextRun) {
  QdxFixture fx;
  fx.standard();
  fx.layout.generation = 1;
  ASSERT_EQ(fx.write(), "");
  ASSERT_EQ(open_converted("MODEL\\23010100.GFS"), 0);
  int st = -1;
  const auto first = fetch_converted("TEMP", " 850", 6, st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(first, fx.fields[static_cast<std::size_t>(fx.index_of("TEMP", " 850", 6) - 1)].values);
  // converted again: hour 6 with other values, conversion 2
  for (auto& f : fx.fields)
    if (f.hour == 6)
      for (float& v : f.values) v += 1.0f;
  fx.layout.generation = 2;
  ASSERT_EQ(fx.write(), "");
  for (int hour : {6, 12}) {
    SCOPED_TRACE(hour);
    st = 0;
    fetch_converted("TEMP", " 850", hour, st);
    EXPECT_NE(st, 0);
  }
  EXPECT_NE(fx.log().find("23010100.GFS WAS CONVERTED AGAIN (CONVERSION 2) SINCE IT WAS OPENED (CONVERSION 1): "
                          "TEMP 850 HOUR 6 NOT READ, SO THAT THE HOURS SHOWN COME FROM ONE CONVERSION - START ZORVANTIX AGAIN TO "
                          "READ THE NEW ONE"),
            std::string::npos)
      << fx.log();
  // the next run of the program: the new conversion's values
  QdxFixture::reset_state();
  ASSERT_EQ(open_converted("MODEL\\23010100.GFS"), 0) << fx.log();
  st = -1;
  const auto again = fetch_converted("TEMP", " 850", 6, st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(again, fx.fields[static_cast<std::size_t>(fx.index_of("TEMP", " 850", 6) - 1)].values);
}


// The inventory taken away, put out of reach or emptied after the run was
// opened: the field is refused saying what became of it (a FIFO is not
// waited on), not as a conversion numbered -1.
TEST(ConversionNumber, AnInventoryGoneSinceTheOpenIsNamedWithWhatBecameOfIt) {
  struct Case {
    const char* what;
    std::function<void(const std::string&)> change;  // of the inventory's path
    std::string said;
  };
  const Case cases[] = {
      {"removed", [](const std::string& p) { std::filesystem::remove(p); }, "CANNOT BE OPENED (NO SUCH FILE)"},
      {"a FIFO", [](const std::string& p) { std::filesystem::remove(p); ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
       "CANNOT BE OPENED (A FIFO"},
      {"a folder", [](const std::string& p) { std::filesystem::remove(p); std::filesystem::create_directory(p); },
       "CANNOT BE OPENED ("},
      {"emptied", [](const std::string& p) { std::filesystem::resize_file(p, 0); }, "HOLDS NO WHOLE FIRST RECORD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QdxFixture::reset_state();
    QdxFixture fx;
    fx.standard();
    fx.layout.generation = 1;
    ASSERT_EQ(fx.write(), "");
    ASSERT_EQ(open_converted("MODEL\\23010100.GFS"), 0);
    c.change(fx.dir.at("MODEL/2023-01-01-00/GFS.INV"));
    int st = 0;
    fetch_converted("TEMP", " 850", 6, st);
    EXPECT_NE(st, 0);
    const std::string said = "TEMP 850 HOUR 6: THE INVENTORY 2023-01-01-00/GFS.INV " + c.said;
    EXPECT_NE(fx.log().find(said), std::string::npos) << fx.log();
    EXPECT_EQ(fx.log().find("CONVERSION -1"), std::string::npos) << fx.log();
  }
  QdxFixture::reset_state();
}

// Damage of a converted run refused by name: the open names the directory
// record of the data file and what is wrong with it (the data file's name
// follows the reason), a fetch names the field, the inventory or grid file
// and its record; a record that is not its field while a writer holds the
// data folder's lock is said to be being written, not damaged.
struct DamageCase {
  const char* name;
  std::function<void(QdxFixture&)> damage;
  bool at_open;        // refused by the open (else by the fetch of TEMP 850 hour 6)
  bool writer_holds;   // a writer holds the data folder's lock meanwhile
  std::string reason;  // a part of the reason said
};

// The byte offset of directory record r (records of 14024 bytes: 80 points).
std::size_t dir_at(int r) { return static_cast<std::size_t>(r - 1) * 14024; }

// The inventory's header record of hour h and field record of name, level
// and hour (byte offsets).
std::size_t header_of(const std::vector<unsigned char>& inv, int hour) {
  const int n = le::get_i32(inv.data() + 25);  // the header records: 2 to n
  for (int r = 2; r <= n && static_cast<std::size_t>(r) * 100 <= inv.size(); ++r)
    if (le::get_i32(inv.data() + static_cast<std::size_t>(r - 1) * 100 + 25) == hour)
      return static_cast<std::size_t>(r - 1) * 100;
  return 0;
}
std::size_t field_of(const std::vector<unsigned char>& inv, const char* name, const char* level, int hour) {
  for (std::size_t at = 100; at + 100 <= inv.size(); at += 100)
    if (le::get_i32(inv.data() + at + 25) == hour && le::get_text(inv.data() + at + 29, 4) == level &&
        le::get_text(inv.data() + at + 33, 8) == name)
      return at;
  return 0;
}

// The byte offset of the data file's directory entry of name, level and
// hour (entries 2 to 5 of each record of 14024 bytes, 14 bytes each from
// byte 442), and what names it in a refusal: "RECORD r ENTRY i".
std::size_t entry_of(const std::vector<unsigned char>& data, const char* name, const char* level, int hour) {
  for (std::size_t rec = 0; rec + 14024 <= data.size(); rec += 14024)
    for (std::size_t at = rec + 442; at + 14 <= rec + 442 + 4 * 14; at += 14)
      if (le::get_text(data.data() + at, 8) == name && le::get_text(data.data() + at + 8, 4) == level &&
          le::get_i16(data.data() + at + 12) == hour)
        return at;
  return 0;
}
std::string entry_named(std::size_t at) {
  return std::to_string(at / 14024 + 1) + " ENTRY " + std::to_string((at % 14024 - 442) / 14 + 2);
}

void patch(QdxFixture& fx, const std::string& rel, const std::function<void(std::vector<unsigned char>&)>& f) {
  auto b = fx.dir.read_bytes(rel);
  f(b);
  fx.dir.write_bytes(rel, b);
}

TEST(DamagedRun, EveryRefusalNamesTheFileTheRecordAndWhatIsWrong) {
  const std::string data = "MODEL/23010100.GFS", inv = "MODEL/2023-01-01-00/GFS.INV", grd = "MODEL/2023-01-01-00/GFSF006.GRD";
  const std::string open_says = "ERROR READING FORECAST FILE - ITS DIRECTORY RECORD ";
  const auto record_of_temp = [&](QdxFixture& fx) {
    const auto b = fx.dir.read_bytes(inv);
    return le::get_i32(b.data() + field_of(b, "TEMP    ", " 850", 6) + 53);
  };
  // a bit of a value of TEMP 850 hour 6 in its grid file
  const auto flip_a_value = [&](QdxFixture& fx) {
    const int r = record_of_temp(fx);
    patch(fx, grd, [r](auto& b) { b[static_cast<std::size_t>(r - 1) * 320 + 7] ^= 1; });
  };
  // one bit of the directory entry of TEMP 850 hour 6 (octet k of it, mask m)
  std::string temp850_entry;
  const auto flip_entry = [&](int k, unsigned char m) {
    return [&, k, m](QdxFixture& fx) {
      patch(fx, data, [&, k, m](auto& b) {
        const std::size_t at = entry_of(b, "TEMP    ", " 850", 6);
        ASSERT_NE(at, 0u);
        temp850_entry = entry_named(at);
        b[at + static_cast<std::size_t>(k)] ^= m;
      });
    };
  };
  const auto set_name = [&](const char* name) {
    return [&, name](QdxFixture& fx) {
      patch(fx, data, [&, name](auto& b) {
        const std::size_t at = entry_of(b, "TEMP    ", " 850", 6);
        ASSERT_NE(at, 0u);
        temp850_entry = entry_named(at);
        le::put_text(b.data() + at, name, 8);
      });
    };
  };
  const std::vector<DamageCase> cases = {
      {"no entries in record 1", [&](QdxFixture& fx) { patch(fx, data, [](auto& b) { le::put_i32(b.data() + 16, 0); }); },
       true, false, open_says + "1 IS DAMAGED: NRECFL 0 BELOW 1"},
      {"record 1's chain past the file",
       [&](QdxFixture& fx) { patch(fx, data, [](auto& b) { le::put_i32(b.data() + 20, 999); }); }, true, false,
       open_says + "1 IS DAMAGED: LSTREC 999 OUTSIDE THE FILE"},
      {"a chained record's chain past the file",
       [&](QdxFixture& fx) { patch(fx, data, [](auto& b) { le::put_i32(b.data() + dir_at(5) + 20, 999); }); }, true,
       false, open_says + "5 GIVES THE CHAIN'S LAST RECORD AS 999, OUTSIDE THE FILE'S 21 RECORDS"},
      {"a chained record's run date",
       [&](QdxFixture& fx) { patch(fx, data, [](auto& b) { le::put_i16(b.data() + dir_at(9) + 30, 6); }); }, true,
       false, open_says + "9 GIVES THE RUN 2023-01-01-06, RECORD 1 2023-01-01-00 - THE FILE IS DAMAGED"},
      {"a chained record's grid description",
       [&](QdxFixture& fx) {
         patch(fx, data, [](auto& b) { le::put_i32(b.data() + dir_at(13) + 32 + 4, le::get_i32(b.data() + 36) ^ 4); });
       },
       true, false, open_says + "13 GIVES ANOTHER GRID DESCRIPTION THAN RECORD 1 (WORD 2: "},
      {"a field's record past its grid file",
       [&](QdxFixture& fx) {
         patch(fx, inv, [](auto& b) { le::put_i32(b.data() + field_of(b, "TEMP    ", " 850", 6) + 53, 99); });
       },
       false, false,
       "TEMP 850 HOUR 6: THE INVENTORY 2023-01-01-00/GFS.INV GIVES RECORD 99 OF GRID FILE GFSF006.GRD, WHICH HOLDS 5 "
       "RECORDS: THE RUN'S FILES ARE DAMAGED"},
      {"a field's name", [&](QdxFixture& fx) {
         patch(fx, inv, [](auto& b) { b[field_of(b, "TEMP    ", " 850", 6) + 36] ^= 1; });
       },
       false, false, "TEMP 850 HOUR 6: HEADER RECORD "},
      {"an hour's records outside the inventory",
       [&](QdxFixture& fx) { patch(fx, inv, [](auto& b) { le::put_i32(b.data() + header_of(b, 6) + 29, 999); }); },
       false, false, " GIVES ITS FIELDS IN RECORDS 999 TO "},
      // a header record whose grid file's name holds a folder, which would
      // lead out of the run's folder
      {"a grid file's name holding \"/\"",
       [&](QdxFixture& fx) {
         patch(fx, inv, [](auto& b) { le::put_text(b.data() + header_of(b, 6), "../GFSF006.GRD", 25); });
       },
       false, false,
       "TEMP 850 HOUR 6: HEADER RECORD 3 OF THE INVENTORY 2023-01-01-00/GFS.INV NAMES ITS GRID FILE \"../GFSF006.GRD\", "
       "A NAME HOLDING A FOLDER (\"/\"): A GRID FILE LIES IN THE RUN'S FOLDER BESIDE ITS INVENTORY - THE RUN'S FILES "
       "ARE DAMAGED"},
      // a flipped bit making a blank of the name's padding "!": no file of
      // that name is looked for
      {"a grid file's name with a character after its padding",
       [&](QdxFixture& fx) { patch(fx, inv, [](auto& b) { b[header_of(b, 6) + 20] ^= 1; }); }, false, false,
       "TEMP 850 HOUR 6: HEADER RECORD 3 OF THE INVENTORY 2023-01-01-00/GFS.INV NAMES ITS GRID FILE \"GFSF006.GRD"
       "         !\", A NAME HOLDING A BLANK OR A CHARACTER THAT CANNOT BE SHOWN (A CONVERTER WRITES NONE) - THE RUN'S "
       "FILES ARE DAMAGED, CONVERT THE RUN AGAIN"},
      {"a grid file's name with a control character",
       [&](QdxFixture& fx) { patch(fx, inv, [](auto& b) { b[header_of(b, 6) + 3] ^= 0x40; }); }, false, false,
       "NAMES ITS GRID FILE \"GFS\\x06006.GRD\", A NAME HOLDING A BLANK OR A CHARACTER THAT CANNOT BE SHOWN"},
      // record 1's count of header records past the file (the hours would be
      // read from field records)
      {"record 1's header count 2^31-1",
       [&](QdxFixture& fx) { patch(fx, inv, [](auto& b) { le::put_i32(b.data() + 25, 2147483647); }); }, true, false,
       "GFS.INV IS DAMAGED: ITS RECORD 1 GIVES 2147483647 AS ITS LAST HEADER RECORD, AND THE FILE HOLDS 21 RECORDS - "
       "CONVERT THE RUN AGAIN"},
      {"an empty inventory", [&](QdxFixture& fx) { patch(fx, inv, [](auto& b) { b.clear(); }); }, true, false,
       "GFS.INV IS EMPTY (0 BYTES): IT LISTS NO FIELD OF THE RUN - CONVERT THE RUN AGAIN"},
      // the field record's check mark overwritten: its record would be read
      // unchecked
      {"an overwritten check mark",
       [&](QdxFixture& fx) {
         patch(fx, inv, [](auto& b) { le::put_text(b.data() + field_of(b, "TEMP    ", " 850", 6) + 45, "XXXX", 4); });
       },
       false, false,
       " OF THE INVENTORY 2023-01-01-00/GFS.INV HAS ITS CHECK MARK OVERWRITTEN (THE INVENTORY OF CONVERSION 1 GIVES "
       "EACH FIELD'S CHECK WORD WITH ITS MARK, OR NONE AND ZEROS), SO ITS RECORD "},
      // a folder planted at the data file's name
      {"a folder at the data file's name",
       [&](QdxFixture& fx) {
         std::filesystem::remove(fx.dir.at(data));
         std::filesystem::create_directory(fx.dir.at(data));
       },
       true, false, "ERROR OPENING DATA FILE - A FOLDER, NOT A REGULAR FILE: "},
      {"a value of the field, no writer", flip_a_value, false, false,
       "IS NOT THE FIELD ITS INVENTORY GFS.INV NAMES (ITS CHECK WORD DIFFERS): THE RUN'S FILES ARE DAMAGED - CONVERT "
       "THE RUN AGAIN"},
      {"a value of the field, a writer at work", flip_a_value, false, true,
       "IS NOT THE FIELD ITS INVENTORY GFS.INV NAMES (ITS CHECK WORD DIFFERS): A CONVERTER IS PUTTING THE RUN'S FILES "
       "IN PLACE (THEY ARE BEING WRITTEN) - READ IT AGAIN ONCE THE CONVERSION HAS ENDED"},
  };
  // A field entry of the data file's directory whose name, level or hour a
  // flipped bit has changed: refused at the open with the entry and what is
  // wrong with it ("@" stands for the entry's record and number).
  const std::string entry_says = open_says + "@ (TEMP ";
  const std::vector<DamageCase> entry_cases = {
      {"a level's digit 8 made \"(\" (octet 9, bit 4)", flip_entry(9, 0x10), true, false,
       entry_says + "\" (50\" HOUR 6) GIVES THE LEVEL \" (50\", WHICH HOLDS \"(\" (CHARACTER 2), NO CAPITAL LETTER, "
                    "DIGIT OR BLANK - THE FILE IS DAMAGED"},
      {"a level's last digit made a blank (octet 11, bit 4)", flip_entry(11, 0x10), true, false,
       entry_says + "\" 85 \" HOUR 6) GIVES THE LEVEL \" 85 \", WHICH ENDS IN A BLANK - THE FILE IS DAMAGED"},
      {"a level's digit made a control character (octet 10, bit 5)", flip_entry(10, 0x20), true, false,
       entry_says + "\" 8\\x150\" HOUR 6) GIVES THE LEVEL \" 8\\x150\", WHICH HOLDS \"\\x15\" (CHARACTER 3)"},
      {"a name's M made m (octet 2, bit 5)", flip_entry(2, 0x20), true, false,
       open_says + "@ (\"TEmP    \" 850 HOUR 6) GIVES THE NAME \"TEmP    \", WHICH HOLDS \"m\" (CHARACTER 3), NO "
                   "CAPITAL LETTER, DIGIT OR BLANK - THE FILE IS DAMAGED"},
      {"a name with a blank within it", set_name("TE P"), true, false,
       open_says + "@ (\"TE P    \" 850 HOUR 6) GIVES THE NAME \"TE P    \", WHICH HOLDS A BLANK BEFORE CHARACTER 4"},
      {"a name starting with a blank", set_name(" EMP"), true, false,
       open_says + "@ (\" EMP    \" 850 HOUR 6) GIVES THE NAME \" EMP    \", WHICH STARTS WITH A BLANK"},
      {"an hour 6 made 4102 (octet 13, bit 4)", flip_entry(13, 0x10), true, false,
       entry_says + "850 HOUR 4102) GIVES THE HOUR 4102, WHICH THE RUN'S INVENTORY 2023-01-01-00/GFS.INV DOES NOT LIST "
                    "(ITS HOURS: 0 6 12) - THE FILE IS DAMAGED"},
      {"an hour 6 made -32762 (octet 13, bit 7)", flip_entry(13, 0x80), true, false,
       entry_says + "850 HOUR -32762) GIVES THE HOUR -32762, WHICH THE RUN'S INVENTORY 2023-01-01-00/GFS.INV DOES NOT "
                    "LIST (ITS HOURS: 0 6 12)"},
      {"an hour 6 made 7 (octet 12, bit 0)", flip_entry(12, 0x01), true, false,
       entry_says + "850 HOUR 7) GIVES THE HOUR 7, WHICH THE RUN'S INVENTORY 2023-01-01-00/GFS.INV DOES NOT LIST"},
      // a flip that leaves a name or level of the characters allowed: the
      // entry is no field of its hour in the inventory, whose record of
      // TEMP 850 hour 6 is sound (its check word is of its own name)
      {"a name's P made Q (octet 3, bit 0)", flip_entry(3, 0x01), true, false,
       open_says + "@ (TEMQ 850 HOUR 6) IS NOT A FIELD OF ITS HOUR IN THE RUN'S INVENTORY 2023-01-01-00/GFS.INV (ITS "
                   "HOUR 6 LISTS TEMP 850, WHICH THE DIRECTORY DOES NOT) - THE FILE IS DAMAGED"},
      {"a name's T made U (octet 0, bit 0)", flip_entry(0, 0x01), true, false,
       open_says + "@ (UEMP 850 HOUR 6) IS NOT A FIELD OF ITS HOUR IN THE RUN'S INVENTORY 2023-01-01-00/GFS.INV (ITS "
                   "HOUR 6 LISTS TEMP 850, WHICH THE DIRECTORY DOES NOT) - THE FILE IS DAMAGED"},
      {"a level's 8 made 9 (octet 9, bit 0)", flip_entry(9, 0x01), true, false,
       entry_says + "950 HOUR 6) IS NOT A FIELD OF ITS HOUR IN THE RUN'S INVENTORY 2023-01-01-00/GFS.INV (ITS HOUR 6 "
                    "LISTS TEMP 850, WHICH THE DIRECTORY DOES NOT) - THE FILE IS DAMAGED"},
  };
  for (const DamageCase& c : entry_cases) {
    SCOPED_TRACE(c.name);
    QdxFixture fx;
    fx.standard();
    fx.layout.generation = 1;
    fx.layout.nrecfl = 4;
    ASSERT_EQ(fx.write(), "");
    c.damage(fx);
    AUTORUN = {};
    EXPECT_NE(open_converted("MODEL\\23010100.GFS"), 0);
    std::string reason = c.reason;
    reason.replace(reason.find('@'), 1, temp850_entry);
    EXPECT_NE(fx.log().find(reason), std::string::npos) << reason << "\n" << fx.log();
  }
  for (const DamageCase& c : cases) {
    SCOPED_TRACE(c.name);
    QdxFixture fx;
    fx.standard();
    fx.layout.generation = 1;
    fx.layout.nrecfl = 4;  // three fields a directory record: a chain of six
    ASSERT_EQ(fx.write(), "");
    ASSERT_EQ(fx.dir.read_bytes(data).size(), 21u * 14024);
    c.damage(fx);
    AUTORUN = {};
    const int open = open_converted("MODEL\\23010100.GFS");
    if (c.at_open) {
      EXPECT_NE(open, 0);
      EXPECT_NE(fx.log().find(c.reason), std::string::npos) << fx.log();
      continue;
    }
    ASSERT_EQ(open, 0) << fx.log();
    // the writer's lock of the data folder (two above the run's folder)
    int lock_fd = -1;
    if (c.writer_holds) {
      const std::string lock = std::filesystem::path(fx.layout.inv_dir).parent_path().parent_path().string() + "/" +
                               DATA_FOLDER_LOCK;
      lock_fd = ::open(lock.c_str(), O_RDWR | O_CREAT, 0644);
      ASSERT_GE(lock_fd, 0);
      ASSERT_EQ(::flock(lock_fd, LOCK_EX), 0);
    }
    int st = 0;
    fetch_converted("TEMP", " 850", 6, st);
    if (lock_fd >= 0) ::close(lock_fd);
    EXPECT_NE(st, 0);
    EXPECT_NE(AUTORUN.REASON.find(c.reason), std::string::npos) << AUTORUN.REASON << "\n" << fx.log();
  }
}

// The check word's CRC-32 against its published check value and against a
// bit-at-a-time reference over lengths and starting offsets that cover
// every remainder of the eight-byte steps and of the 16- and 64-byte folds.
std::uint32_t crc32_bitwise(const unsigned char* p, std::size_t n, std::uint32_t crc) {
  crc = ~crc;
  for (std::size_t i = 0; i < n; ++i) {
    crc ^= p[i];
    for (int k = 0; k < 8; ++k) crc = (crc & 1u) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
  }
  return ~crc;
}

TEST(CheckWord, Crc32GivesThePublishedCheckValueAndTheBitwiseAnswersAtAnyLengthAndOffset) {
  const char* nine = "123456789";
  EXPECT_EQ(qdx::crc32(reinterpret_cast<const unsigned char*>(nine), 9), 0xCBF43926u);
  EXPECT_EQ(qdx::crc32(nullptr, 0), 0u);
  std::vector<unsigned char> b(200007);
  std::uint32_t x = 12345;
  for (auto& c : b) {
    x = x * 1103515245u + 12345u;
    c = static_cast<unsigned char>(x >> 23);
  }
  for (std::size_t off : {0u, 1u, 3u, 7u})
    for (std::size_t n : {0u, 1u, 5u, 7u, 8u, 9u, 15u, 16u, 17u, 63u, 64u, 65u, 79u, 80u, 127u, 128u, 129u, 1000u, 4091u, 200000u}) {
      SCOPED_TRACE(testing::Message() << "offset " << off << " length " << n);
      EXPECT_EQ(qdx::crc32(b.data() + off, n), crc32_bitwise(b.data() + off, n, 0));
      // continued from an earlier part, as the check word chains its parts
      EXPECT_EQ(qdx::crc32(b.data() + off, n, 0x89abcdefu), crc32_bitwise(b.data() + off, n, 0x89abcdefu));
    }
}

}  // namespace

// Every bit of every element of the grid description that is not zero
// (the Lambert grid 211's fourteen), and of the header check word the
// inventory keeps, flipped one at a time in a converted run: the open is
// refused naming the damaged header, never drawn on a moved grid; the
// file as written opens.  A run of an older converter (its inventory keeps
// no header check word) still opens.
TEST(DamagedRun, EveryBitOfTheHeadersGridDescriptionFlippedIsRefusedByName) {
  const std::string data = "MODEL/23010100.GFS", inv = "MODEL/2023-01-01-00/GFS.INV";
  QdxFixture fx;
  // whether the log says, past what was read of it, that the header is
  // damaged (a version word damaged into no version, and navigation no grid
  // can have, are named so before the header check)
  std::streamoff seen = 0;
  const auto said_damaged = [&] {
    std::ifstream in(fx.dir.at("ZORVANTIX.LOG"), std::ios::binary);
    in.seekg(seen);
    const std::string more((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    seen += static_cast<std::streamoff>(more.size());
    for (const char* t : {"ITS HEADER (DIRECTORY RECORD 1: MODEL, WINDOW, RUN TIME AND GRID DESCRIPTION) IS DAMAGED: IT "
                          "IS NOT THE HEADER THE RUN'S INVENTORY MODEL/2023-01-01-00/GFS.INV WAS WRITTEN WITH (ITS "
                          "CHECK WORD DIFFERS) - CONVERT THE RUN AGAIN",
                          "ITS HEADER GIVES NO FILE VERSION (WORDS 99 AND 100 OF ITS GRID DESCRIPTION: ",
                          "GRID NAVIGATION CANNOT BE READ - "})
      if (more.find(t) != std::string::npos) return true;
    return false;
  };
  // the open's status, and whether it said the header is damaged
  const auto open_says = [&](bool& named) {
    said_damaged();
    QdxFixture::reset_state();
    const int st = open_converted("MODEL\\23010100.GFS");
    named = said_damaged();
    return st;
  };
  fx.layout.gds = qdxw::gds_211(3);
  fx.nx = 93;
  fx.ny = 65;
  fx.layout.ixe = 93;
  fx.layout.jye = 65;
  fx.standard();
  fx.layout.generation = 1;
  ASSERT_EQ(fx.write(), "");
  bool named = false;
  ASSERT_EQ(open_says(named), 0) << fx.log();
  ASSERT_FALSE(named);
  const std::vector<unsigned char> whole = fx.dir.read_bytes(data), whole_inv = fx.dir.read_bytes(inv);
  int elements = 0, refused = 0;
  for (std::size_t e = 0; e < 100; ++e) {
    const std::size_t at = 32 + 4 * e;
    if (le::get_i32(whole.data() + at) == 0) continue;
    ++elements;
    for (int bit = 0; bit < 32; ++bit) {
      SCOPED_TRACE("element " + std::to_string(e + 1) + " bit " + std::to_string(bit));
      std::vector<unsigned char> b = whole;
      b[at + static_cast<std::size_t>(bit / 8)] ^= static_cast<unsigned char>(1u << (bit % 8));
      fx.dir.write_bytes(data, b);
      EXPECT_NE(open_says(named), 0);
      EXPECT_TRUE(named) << fx.log().substr(fx.log().size() - 500);
      refused += named ? 1 : 0;
    }
  }
  EXPECT_EQ(elements, 14);
  EXPECT_EQ(refused, 14 * 32);
  // the check word and its mark in the inventory's record 1 (octets 33-40)
  fx.dir.write_bytes(data, whole);
  for (std::size_t at = 33; at < 41; ++at)
    for (int bit = 0; bit < 8; ++bit) {
      SCOPED_TRACE("inventory octet " + std::to_string(at) + " bit " + std::to_string(bit));
      std::vector<unsigned char> b = whole_inv;
      b[at] ^= static_cast<unsigned char>(1u << bit);
      fx.dir.write_bytes(inv, b);
      EXPECT_NE(open_says(named), 0);
      EXPECT_TRUE(named);
    }
  // an older converter's run: no word, no mark
  std::vector<unsigned char> older = whole_inv;
  std::fill(older.begin() + 33, older.begin() + 41, 0);
  fx.dir.write_bytes(inv, older);
  EXPECT_EQ(open_says(named), 0) << fx.log();
  EXPECT_FALSE(named);
  QdxFixture::reset_state();
}
