// Station tables: the fixed-column line, STLTLN and STNIDINFO on small
// tables written here, the shipped tables against their source and against
// published upper-air site positions, and damaged or oversized tables.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/hooks_data.h"
#include "common/runlog.h"
#include "data/stations.h"
#include "support/progdir.h"
#include "support/missing.h"

using namespace zv;

namespace {

// A table line in the shipped layout; the identifier as given (5 columns).
std::string stn(std::string_view id5, double lat, double lonw, std::string_view num = "",
                std::string_view name = "", std::string_view state = "",
                std::string_view country = "") {
  // The widths add up to 68 characters: identifier at offset 0, latitude at 5, longitude at 11, an
  // integer at 18, number at 25, name at 32, state at 63 and country at 66. The precisions in the
  // text formats cut long text, so an oversized name cannot push the later columns out of place.
  // Longitude is written west-positive, as the tables hold it.
  char b[128];
  std::snprintf(b, sizeof b, "%-5.5s%6.2f%7.2f%5d  %-6.6s %-30.30s %-2.2s %-2.2s",
                std::string(id5).c_str(), lat, lonw, 0, std::string(num).c_str(),
                std::string(name).c_str(), std::string(state).c_str(),
                std::string(country).c_str());
  return b;
}

// Gives each test its own program folder, run log and hook set, so a test writes only the table it
// needs and then inspects the answers, the log and the text line.
class StationTables : public ::testing::Test {
 protected:
  zvtest::ProgDir pd;
  // Row and text of each call to the wtqdxln hook, in call order; the tests read it to see what
  // the user would have been shown.
  std::vector<std::pair<int, std::string>> lines_on_text_line;
  void SetUp() override {
    runlog_open(pd.at("ZORVANTIX.LOG"));
    g_data_hooks.reset();
    // The hook captures this fixture, so TearDown has to reset the hooks before the object goes
    // away; a later call would otherwise write into a destroyed vector.
    g_data_hooks.wtqdxln = [this](int row, std::string_view t) {
      lines_on_text_line.emplace_back(row, std::string(t));
    };
  }
  void TearDown() override {
    g_data_hooks.reset();
    runlog_close();
  }
  // Replaces the whole table and ends each line with a newline. A test that never calls this or
  // ship() runs with no station table, which the missing-table test relies on.
  void table(const std::vector<std::string>& lines) {
    std::string t;
    for (const auto& l : lines) t += l + "\n";
    pd.write_text("DATA/STNID.DAT", t);
  }
  std::string log() { return pd.read_text("ZORVANTIX.LOG"); }
  // Copies the two real tables over whatever the program folder holds, so the tests of shipped
  // data work on copies and leave the source tree untouched.
  void ship() {
    for (const char* f : {"DATA/STNID.DAT", "DATA/STNID-PRIME.DAT"})
      std::filesystem::copy_file(zvtest::source_dir() + "/program/" + f, pd.at(f),
                                 std::filesystem::copy_options::overwrite_existing);
  }
};

// ---- the line ---------------------------------------------------------------

TEST(StationLine, ColumnsAndRefusedNumbers) {
  struct Case {
    std::string line;
    // Reading runs from left to right and stops at the first bad field. With a bad longitude the
    // latitude is still expected to be there, while the failed value and those behind it stay 0.
    int bad;  // 0 or the field that cannot be read
    float lat, lon;
  };
  // Latitude fills six columns and longitude seven. Digits without a point take their last two as
  // decimals, so 10467 means 104.67, while 1.0467 is taken as written. The accepted ranges include
  // their ends: 90 and 360 pass, 90.01 and 360.01 do not.
  const Case cases[] = {
      {stn("KDEN ", 39.87, 104.67, "724690", "Denver", "CO", "US"), 0, 39.87f, 104.67f},
      {"KDEN  39.87", 0, 39.87f, 0.0f},             // short line: blank-padded
      {"KDEN  39.87 1.0467", 0, 39.87f, 1.0467f},   // decimal point wins
      {"KDEN -90.00-360.00", 0, -90.0f, -360.0f},   // the ends of the earth
      {"KDEN  39.87 1E20", STN_LON, 39.87f, 0.0f},  // beyond a turn: refused
      {"KDEN  39.87 360.01", STN_LON, 39.87f, 0.0f},
      {"KDEN  90.01 104.67", STN_LAT, 0.0f, 0.0f},  // beyond the pole
      {"KDEN   3987  10467", 0, 39.87f, 104.67f},  // implied decimals
      {"KDEN  3X.87 104.67", STN_LAT, 0.0f, 0.0f},  // letter in a number column
      {"KDEN  39.87 104.6Z", STN_LON, 39.87f, 0.0f},
      {"KDEN    nan 104.67", STN_LAT, 0.0f, 0.0f},  // no words for numbers
      {"KDEN   0x10 104.67", STN_LAT, 0.0f, 0.0f},
      {"KDEN  39.87 104.67  ABC", STN_INT, 39.87f, 104.67f},
  };
  for (const Case& c : cases) {
    // A fresh object per case keeps a value from the previous line from passing as the result of
    // this one. The identifier is expected even on refused lines, because it is read before any
    // number.
    StationLine s;
    EXPECT_EQ(read_station_line(c.line, s), c.bad) << c.line;
    EXPECT_FLOAT_EQ(s.lat, c.lat) << c.line;
    EXPECT_FLOAT_EQ(s.lon, c.lon) << c.line;
    EXPECT_EQ(s.id.view(), "KDEN ");
  }
  StationLine s;
  ASSERT_EQ(read_station_line(stn(" KDEN", 39.87, 104.67, "724690", "Denver Intl", "CO", "US"), s), 0);
  EXPECT_EQ(s.number.view(), "724690");
  EXPECT_EQ(s.name.trimmed(), "Denver Intl");
  EXPECT_EQ(s.state.view(), "CO");
  EXPECT_EQ(s.country.view(), "US");
  // A failed field leaves the later fields as they were.
  s.name = "KEPT";
  // The same object is reused on purpose: the identifier changes to ABCD, but reading ends at the
  // letters in the integer columns, so the name set just above survives.
  EXPECT_EQ(read_station_line("ABCD   1.00   2.00 ZZZZZ  111111 OTHER", s), STN_INT);
  EXPECT_EQ(s.name.trimmed(), "KEPT");
  EXPECT_EQ(s.id.view(), "ABCD ");
}

// ---- STLTLN -----------------------------------------------------------------

TEST_F(StationTables, StltlnPassesTurnThreeLetterAndKIdentifiersIntoEachOther) {
  struct Case {
    std::vector<std::string> table;
    std::string id;
    int status;
    float lat, lon;
    // STLTLN changes the identifier it is given: afterwards it is right-justified in eight
    // characters with its case kept, whether or not the station was found.
    std::string justified;
  };
  const std::string kden = stn("KDEN ", 39.87, 104.67);
  const std::string den = stn(" DEN ", 39.77, 104.87);
  const std::string oun = stn("KOUN ", 35.25, 97.47);
  // The order of the passes counts for more than the order of the lines. KDEN takes the KDEN line
  // even though DEN stands above it, because the identifier as given is tried over the table
  // before its three-letter form. Longitudes come back with the sign turned, so 104.67 in the
  // table becomes -104.67.
  const Case cases[] = {
      {{oun, kden}, "DEN", 0, 39.87f, -104.67f, "     DEN"},   // third pass: KDEN
      {{oun, den}, "KDEN", 0, 39.77f, -104.87f, "    KDEN"},  // second pass: " DEN"
      {{oun, den, kden}, "KDEN", 0, 39.87f, -104.67f, "    KDEN"},  // first pass wins
      {{oun, den, kden}, "DEN", 0, 39.77f, -104.87f, "     DEN"},
      {{oun, kden}, "kden", 0, 39.87f, -104.67f, "    kden"},  // case ignored
      {{oun, kden}, "KXYZ", 1, 0.0f, 0.0f, "    KXYZ"},       // in no pass
      {{stn("     ", 1.0, 2.0), kden}, "", 1, 0.0f, 0.0f, "        "},  // blank key
      {{stn("     ", 1.0, 2.0), kden}, "    ", 1, 0.0f, 0.0f, "        "},
      {{stn("KOUN ", 35.25, 97.47), "KBAD  3X.00 100.00", kden}, "KDEN", 1, 0.0f, 0.0f,
       "    KDEN"},  // an unreadable line ends the lookup
  };
  for (const Case& c : cases) {
    table(c.table);
    std::string id = c.id;
    // Starting at -1 shows that a failed lookup really writes 0 to both coordinates and does not
    // merely leave them alone.
    float lat = -1, lon = -1;
    EXPECT_EQ(STLTLN(id, lat, lon), c.status) << c.id;
    EXPECT_FLOAT_EQ(lat, c.lat) << c.id;
    EXPECT_FLOAT_EQ(lon, c.lon) << c.id;
    EXPECT_EQ(id, c.justified);
  }
}

TEST_F(StationTables, MissingTableIsLoggedAndNotCreated) {
  std::string id = "KDEN";
  float lat = 5, lon = 5;
  // A table that cannot be opened gives the same status 1 as an unknown station; only the log
  // tells the two apart.
  EXPECT_EQ(STLTLN(id, lat, lon), 1);
  EXPECT_EQ(lat, 0.0f);
  EXPECT_FALSE(std::filesystem::exists(pd.at("DATA/STNID.DAT")));

  Chars<4> key("KDEN"), idf;
  Chars<6> num, numf;
  Chars<30> name;
  Chars<2> st, co;
  int status = 0;
  STNIDINFO(2, key, idf, num, numf, name, st, co, lat, lon, status);
  // STNIDINFO does separate the cases: 1 means the table could not be opened, 999 that no line
  // matched.
  EXPECT_EQ(status, 1);
  // Exactly one line after both calls: a single failure reaches the text line, while the log names
  // both routines.
  ASSERT_EQ(lines_on_text_line.size(), 1u);
  EXPECT_EQ(lines_on_text_line[0].first, 2);
  EXPECT_EQ(lines_on_text_line[0].second, pad(" ****ERROR OPENING DATA\\STNID.DAT", 90));
  EXPECT_FALSE(std::filesystem::exists(pd.at("DATA/STNID.DAT")));
  EXPECT_NE(log().find("STNIDINFO: OUT    1"), std::string::npos);
  EXPECT_NE(log().find("STLTLN: CANNOT OPEN DATA\\STNID.DAT"), std::string::npos);
}

// ---- STNIDINFO --------------------------------------------------------------

struct Info {
  // Bundles the arguments of STNIDINFO. A test fills in only the key its mode searches by; id,
  // number, lat and lon serve as keys in some modes and as results in others, so each lookup
  // starts from a new object.
  Chars<4> id, idfound;
  Chars<6> number, numfound;
  Chars<30> name;
  Chars<2> state, country;
  float lat = 0, lon = 0;
  // STNIDINFO is expected to give 0, 1 or 999 here, so -1 shows up a call that never set the
  // status.
  int status = -1;
  // Mode 1 searches by position, 2 by identifier and 3 by station number.
  void run(int mode) {
    STNIDINFO(mode, id, idfound, number, numfound, name, state, country, lat, lon, status);
  }
};

TEST_F(StationTables, StnidinfoModes) {
  table({stn("KOUN ", 35.25, 97.47, "723570", "Norman", "OK", "US"),
         stn("ABQ  ", 35.04, 106.62, "", "Albuquerque", "NM", "US"),
         stn("KDEN ", 39.87, 104.67, "724690", "Denver", "CO", "US"),
         stn("KSLE ", 44.91, 123.00, "726940", "Salem", "OR", "US"),
         stn("KBLK ", 40.00, 100.00, "", "No number", "", "US")});
  {  // by identifier
    Info i;
    i.id = "KDEN";
    i.run(2);
    EXPECT_EQ(i.status, 0);
    EXPECT_EQ(i.idfound.view(), "KDEN");
    EXPECT_EQ(i.numfound.view(), "724690");
    EXPECT_FLOAT_EQ(i.lat, 39.87f);
    EXPECT_FLOAT_EQ(i.lon, -104.67f);
    EXPECT_EQ(i.name.trimmed(), "Denver");
    EXPECT_EQ(i.state.view(), "CO");
  }
  {  // KABQ is not there; the second pass finds "ABQ " with the K removed
    Info i;
    i.id = "KABQ";
    i.run(2);
    EXPECT_EQ(i.status, 0);
    // The key itself is overwritten when the K is dropped: the caller gets back "ABQ " with a
    // trailing blank, not the KABQ it passed in.
    EXPECT_EQ(i.id.view(), "ABQ ");
    EXPECT_EQ(i.idfound.view(), "ABQ ");
    EXPECT_FLOAT_EQ(i.lon, -106.62f);
  }
  {  // by position: exact stored values only
    Info i;
    // The key uses the east-positive sign of the results, while the table line holds 123.00.
    // Nearness does not count: the next lookup is off by 0.01 degrees and finds nothing.
    i.lat = 44.91f;
    i.lon = -123.00f;
    i.run(1);
    EXPECT_EQ(i.status, 0);
    EXPECT_EQ(i.idfound.view(), "KSLE");
    EXPECT_EQ(i.numfound.view(), "726940");
    Info j;
    j.lat = 44.91f;
    j.lon = -123.01f;
    j.run(1);
    EXPECT_EQ(j.status, 999);
    Info k;  // west-positive longitude given: no match
    k.lat = 44.91f;
    k.lon = 123.00f;
    k.run(1);
    EXPECT_EQ(k.status, 999);
  }
  {  // by number
    Info i;
    i.number = "723570";
    i.run(3);
    EXPECT_EQ(i.status, 0);
    EXPECT_EQ(i.idfound.view(), "KOUN");
    EXPECT_FLOAT_EQ(i.lat, 35.25f);
    Info blank;  // a blank number matches no line, not even one without a number
    blank.run(3);
    EXPECT_EQ(blank.status, 999);
    // A blank identifier is refused in the same way and ends with 999.
    Info blankid;
    blankid.run(2);
    EXPECT_EQ(blankid.status, 999);
  }
  EXPECT_NE(log().find("STNIDINFO: OUT "), std::string::npos);
}

TEST_F(StationTables, StnidinfoAbsentStationKeepsTheShortenedIdentifier) {
  table({stn("KDEN ", 39.87, 104.67)});
  Info i;
  i.id = "KABQ";
  i.run(2);
  EXPECT_EQ(i.status, 999);
  // The shortened form stays in the key even when the second pass fails too, so a caller that
  // wants to report the original identifier must keep its own copy.
  EXPECT_EQ(i.id.view(), "ABQ ");
  Info j;  // without a leading K there is no second pass
  j.id = "XABQ";
  j.run(2);
  EXPECT_EQ(j.status, 999);
  EXPECT_EQ(j.id.view(), "XABQ");
}

TEST_F(StationTables, StnidinfoLineWithABadColumnMatchesOnlyByColumnsItRead) {
  table({stn("KOUN ", 35.25, 97.47, "723570"), "KXYZ  10.00 1X0.00    0  999999",
         stn("KDEN ", 39.87, 104.67, "724690")});
  // The longitude 1X0.00 stops the reading of this line after its identifier and latitude.
  Info i;  // the identifier was read but not the position: no answer from it
  i.id = "KXYZ";
  i.run(2);
  EXPECT_EQ(i.status, 999);
  Info j;  // the table goes on after the bad line
  j.id = "KDEN";
  j.run(2);
  EXPECT_EQ(j.status, 0);
  // 999999 does stand on the bad line, but behind the column that failed, so it was never read and
  // cannot match.
  Info k;
  k.number = "999999";
  k.run(3);
  EXPECT_EQ(k.status, 999);
}

// ---- damaged and oversized tables -----------------------------------------

TEST_F(StationTables, ShortLinesLettersAndAMillionAndOneLinesAreBounded) {
  // Garbage of every kind before the station: STLTLN stops at the first
  // unreadable line, STNIDINFO goes on.
  table({"", "K", "KD\tEN", std::string(5000, 'Z'), "KOUN  ab.cd efghijk", stn("KDEN ", 39.87, 104.67)});
  // The 5000 Z's put letters into the latitude columns, which ends STLTLN's lookup with status 1
  // before it reaches KDEN.
  std::string id = "KDEN";
  float lat = 0, lon = 0;
  EXPECT_EQ(STLTLN(id, lat, lon), 1);
  Info i;
  i.id = "KDEN";
  i.run(2);
  EXPECT_EQ(i.status, 0);

  // 1,000,001 lines: the station on the last line is beyond every pass.
  {
    std::ofstream f(pd.at("DATA/STNID.DAT"), std::ios::binary);
    const std::string filler = "ZZZZ\n";
    std::string block;
    for (int k = 0; k < 1000; ++k) block += filler;
    for (int k = 0; k < 1000; ++k) f << block;
    f << stn("KDEN ", 39.87, 104.67) << "\n";
  }
  id = "KDEN";
  EXPECT_EQ(STLTLN(id, lat, lon), 1);
  Info j;
  j.id = "KDEN";
  j.run(2);
  EXPECT_EQ(j.status, 999);
  StationFile sf;
  ASSERT_TRUE(sf.open(pd.at("DATA/STNID.DAT")));
  // The count stops at the same limit, so it does not report the line that the lookups cannot
  // reach.
  EXPECT_EQ(sf.count_lines(), STATION_MAX_LINES);
}

// A table saved by an editor as UTF-8 begins with the byte-order mark: the
// first station is read as if it were not there, and found.
TEST_F(StationTables, ByteOrderMarkBeforeTheFirstLineIsSkipped) {
  // Left in place, the three bytes of the mark would shift every column of the first line, and the
  // identifier would no longer be KDEN.
  table({"\xEF\xBB\xBF" + stn("KDEN ", 39.87, 104.67), stn("KOUN ", 35.24, 97.46)});
  std::string id = "KDEN";
  float lat = 0, lon = 0;
  EXPECT_EQ(STLTLN(id, lat, lon), 0);
  EXPECT_NEAR(lat, 39.87, 0.01);
  StationFile sf;
  ASSERT_TRUE(sf.open(pd.at("DATA/STNID.DAT")));
  std::string line;
  ASSERT_TRUE(sf.next(line));
  // Searching backwards from position 0 can only match at the start, so this tests for a prefix.
  EXPECT_EQ(line.rfind("KDEN ", 0), 0u) << line;
  // Only the file's first line loses a mark; a line after a rewind is read
  // afresh.
  sf.rewind();
  ASSERT_TRUE(sf.next(line));
  EXPECT_EQ(line.rfind("KDEN ", 0), 0u) << line;
}

// ---- the shipped tables -----------------------------------------------------

std::vector<std::string> read_lines(const std::string& path) {
  // A file that cannot be opened gives an empty list, so callers need a check on the number of
  // lines or their loops would pass without testing anything.
  std::ifstream f(path);
  std::vector<std::string> v;
  std::string l;
  while (std::getline(f, l)) v.push_back(l);
  return v;
}

double km(double la1, double lo1, double la2, double lo2) {
  // Great-circle distance by the haversine formula, with degrees turned into radians and a mean
  // earth radius of 6371 km; one degree of latitude comes to about 111 km.
  const double r = 3.14159265358979323846 / 180.0;
  const double h = std::pow(std::sin((la2 - la1) * r / 2), 2) +
                   std::cos(la1 * r) * std::cos(la2 * r) * std::pow(std::sin((lo2 - lo1) * r / 2), 2);
  // Rounding can lift the root just above 1 for opposite points, where asin would give NaN; the
  // minimum prevents that.
  return 2 * 6371.0 * std::asin(std::min(1.0, std::sqrt(h)));
}

TEST_F(StationTables, ShippedTablesHaveTheLayoutAndAgree) {
  ship();
  const auto all = read_lines(pd.at("DATA/STNID.DAT"));
  const auto prime = read_lines(pd.at("DATA/STNID-PRIME.DAT"));
  ASSERT_GT(all.size(), 5000u);
  ASSERT_GT(prime.size(), 400u);
  EXPECT_LE(prime.size(), 500u);
  std::map<std::string, std::string> pos;  // identifier -> columns 6-18
  for (const auto& l : all) {
    ASSERT_EQ(l.size(), 68u) << l;
    StationLine s;
    ASSERT_EQ(read_station_line(l, s), 0) << l;
    EXPECT_NE(l[0], ' ') << l;  // left-justified
    EXPECT_EQ(l[4], ' ') << l;
    // Tighter than the reader, which accepts longitudes up to 360: the shipped table has to keep
    // within half a turn.
    EXPECT_LE(std::fabs(s.lat), 90.0f);
    EXPECT_LE(std::fabs(s.lon), 180.0f);
    EXPECT_EQ(l.substr(23, 2), "  ");
    EXPECT_EQ(l[31], ' ');
    EXPECT_EQ(l[62], ' ');
    EXPECT_EQ(l[65], ' ');
    // Thirteen characters from offset 5 cover latitude and longitude together. Keeping them as
    // text makes the comparison below exact to the character, with no rounding involved.
    pos[l.substr(0, 4)] = l.substr(5, 13);
  }
  for (const auto& l : prime) {
    ASSERT_EQ(l.size(), 68u) << l;
    EXPECT_EQ(l[0], ' ') << l;  // right-justified
    // Read as the observation plot reads it: the last four of five characters.
    const std::string id = l.substr(1, 4);
    // Checking first matters, since pos[id] would insert an empty entry for an unknown identifier
    // and hide the real cause.
    ASSERT_TRUE(pos.count(id)) << id;
    EXPECT_EQ(l.substr(5, 13), pos[id]) << id;
  }
  bool den = false;
  for (const auto& l : prime) den = den || l.substr(0, 5) == " KDEN";
  EXPECT_TRUE(den);

  // KDEN against the source list (0.6958046 rad N, 1.8267780 rad W).
  std::string id = "KDEN";
  float lat = 0, lon = 0;
  ASSERT_EQ(STLTLN(id, lat, lon), 0);
  // 0.6958046 rad is about 39.8667 degrees, which the table rounds to 39.87. The 0.01 here allows
  // for that rounding; the tighter 0.005 below pins the table's own value.
  EXPECT_NEAR(lat, 0.6958046 * 180 / 3.14159265358979323846, 0.01);
  EXPECT_NEAR(lon, -1.8267780 * 180 / 3.14159265358979323846, 0.01);
  EXPECT_NEAR(lat, 39.87, 0.005);
  EXPECT_NEAR(lon, -104.67, 0.005);
}

// Published positions of North American upper-air launch sites (WMO index,
// latitude north, longitude east).
struct Site {
  // The first five digits of a table number. Longitude is east-positive here, the opposite of the
  // table.
  int wmo;
  double lat, lon;
};
const Site SITES[] = {
    {70026, 71.29, -156.78}, {70133, 66.87, -162.63}, {70200, 64.50, -165.43},
    {70219, 60.78, -161.84}, {70231, 62.96, -155.61}, {70261, 64.82, -147.88},
    {70273, 61.16, -150.00}, {70308, 57.15, -170.22}, {70316, 55.20, -162.72},
    {70326, 58.68, -156.65}, {70350, 57.75, -152.49}, {70361, 59.51, -139.67},
    {70398, 55.04, -131.57}, {71043, 65.28, -126.75}, {71081, 68.78, -81.25},
    {71082, 82.50, -62.33},  {71109, 50.68, -127.36}, {71119, 53.55, -114.10},
    {71203, 49.97, -119.38}, {71603, 43.87, -66.10},  {71811, 50.22, -66.27},
    {71815, 48.53, -58.55},  {71816, 53.30, -60.37},  {71836, 51.27, -80.65},
    {71867, 53.97, -101.10}, {71906, 58.10, -68.42},  {71909, 63.75, -68.55},
    {71913, 58.73, -94.08},  {71917, 79.98, -85.93},  {71924, 74.72, -94.98},
    {71925, 69.10, -105.12}, {71934, 60.03, -111.93}, {71945, 58.83, -122.60},
    {71957, 68.32, -133.53}, {71964, 60.72, -135.07}, {72201, 24.55, -81.79},
    {72202, 25.75, -80.38},  {72206, 30.50, -81.70},  {72208, 32.90, -80.03},
    {72210, 27.70, -82.40},  {72214, 30.45, -84.30},  {72215, 33.36, -84.57},
    {72230, 33.17, -86.77},  {72233, 30.34, -89.83},  {72235, 32.32, -90.08},
    {72240, 30.12, -93.22},  {72248, 32.45, -93.84},  {72249, 32.83, -97.30},
    {72250, 25.92, -97.42},  {72251, 27.78, -97.51},  {72261, 29.37, -100.92},
    {72265, 31.95, -102.19}, {72274, 32.23, -110.96}, {72293, 32.85, -117.12},
    {72305, 34.78, -76.88},  {72317, 36.10, -79.94},  {72318, 37.20, -80.41},
    {72327, 36.25, -86.56},  {72340, 34.83, -92.26},  {72357, 35.18, -97.44},
    {72363, 35.23, -101.71}, {72364, 31.87, -106.70}, {72365, 35.04, -106.62},
    {72376, 35.23, -111.82}, {72381, 34.90, -117.92}, {72387, 36.62, -116.02},
    {72388, 36.05, -115.18}, {72393, 34.75, -120.57}, {72402, 37.93, -75.47},
    {72403, 38.98, -77.49},  {72426, 39.42, -83.82},  {72440, 37.23, -93.40},
    {72451, 37.76, -99.97},  {72456, 39.07, -95.63},  {72469, 39.77, -104.87},
    {72476, 39.12, -108.53}, {72489, 39.57, -119.80}, {72493, 37.73, -122.22},
    {72501, 40.87, -72.86},  {72518, 42.69, -73.83},  {72520, 40.53, -80.22},
    {72528, 42.94, -78.72},  {72558, 41.32, -96.37},  {72562, 41.13, -100.68},
    {72572, 40.77, -111.95}, {72582, 40.86, -115.74}, {72597, 42.38, -122.88},
    {72632, 42.70, -83.47},  {72634, 44.91, -84.72},  {72645, 44.48, -88.13},
    {72649, 44.85, -93.57},  {72659, 45.45, -98.41},  {72662, 44.07, -103.21},
    {72672, 43.06, -108.48}, {72681, 43.57, -116.21}, {72694, 44.92, -123.02},
    {72712, 46.87, -68.02},  {72747, 48.57, -93.38},  {72764, 46.77, -100.76},
    {72768, 48.21, -106.63}, {72776, 47.46, -111.38}, {72786, 47.68, -117.63},
    {72797, 47.94, -124.56}, {74389, 43.89, -70.25},  {74455, 41.61, -90.58},
    {74494, 41.67, -69.97},  {74560, 40.15, -89.34},  {76225, 28.70, -106.07},
    {76394, 25.87, -100.23}, {76405, 24.07, -110.37}, {76458, 23.18, -106.42},
    {76612, 20.68, -103.35}, {76644, 20.98, -89.65},  {76679, 19.43, -99.07},
    {76692, 19.15, -96.12},
};

TEST_F(StationTables, ShippedStationNumbersLieAtTheirLaunchSites) {
  ship();
  int numbered = 0;
  for (const auto& l : read_lines(pd.at("DATA/STNID.DAT"))) {
    StationLine s;
    ASSERT_EQ(read_station_line(l, s), 0);
    // Stations without a number are skipped; the rest must each have an entry in SITES.
    if (s.number.is_blank()) continue;
    ++numbered;
    const std::string n(s.number.view());
    ASSERT_EQ(n.size(), 6u);
    EXPECT_EQ(n[5], '0') << n;  // five digits and 0
    // For example 724690 becomes 72469, the key in SITES.
    const int wmo = std::stoi(n.substr(0, 5));
    const Site* site = nullptr;
    for (const Site& t : SITES)
      if (t.wmo == wmo) site = &t;
    ASSERT_NE(site, nullptr) << n;
    // The minus sign turns the table's west-positive longitude to match SITES. The 50 km leave
    // room for a station that stands some way from its launch site, yet catch a number given to
    // the wrong town.
    EXPECT_LT(km(site->lat, site->lon, s.lat, -s.lon), 50.0) << n << " " << s.id.view();
  }
  // The loop alone would not notice a station that had lost its number; the count does.
  EXPECT_EQ(numbered, static_cast<int>(std::size(SITES)));
}

// Salem by number against the position printed with the decoded TEMP report.
TEST_F(StationTables, SalemByNumberMatchesTheTempReportListing) {
  ship();
  Info i;
  i.number = "726940";
  i.run(3);
  ASSERT_EQ(i.status, 0);
  EXPECT_EQ(i.idfound.view(), "KSLE");
  const std::string list = zvtest::extdata_dir() + "/obs/SLE_20180620_00Z_TextList.dat";
  std::ifstream f(list);
  // The listing is external data, so its absence skips the comparison, but only after the lookup
  // by number has been checked.
  if (!f) ZV_SKIP_MISSING() << "no decoded TEMP listing at " << list;
  double lat = 999, lon = 999;
  std::string l;
  while (std::getline(f, l)) {
    // Overwrites v only on a line that holds the key, so the 999 set above survives if the listing
    // has no such line; if a key appears twice, the last one counts.
    auto take = [&](const char* key, double& v) {
      const auto p = l.find(key);
      if (p != std::string::npos) v = std::stod(l.substr(p + std::strlen(key)));
    };
    take("Station latitude:", lat);
    take("Station longitude:", lon);
  }
  ASSERT_NE(lat, 999);
  // Checks that the listing itself was read correctly before the table is compared with it. The
  // comparison then allows 0.02 degrees, a little over 2 km in latitude.
  EXPECT_NEAR(lat, 44.91, 1e-6);
  EXPECT_NEAR(i.lat, lat, 0.02);
  EXPECT_NEAR(i.lon, lon, 0.02);
}

}  // namespace
