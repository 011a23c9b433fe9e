// The point of a point command, as a batch job reads it on the sample run:
// the number written after LAT and LON is read whatever its digits (40N,
// 40.5N, 40.00N), so each form draws the diagram of the point written; a
// number that cannot be read is refused by name, with the form that works,
// never put at the equator.
#include <gtest/gtest.h>

#include <string>

#include "kit/kit.h"
#include "support/batch_folder.h"

// Every point command draws the same diagram for the point written with
// two decimals, with one and with none (the label lines, which repeat the
// line as typed, left out).
TEST(PointNumbers, EveryDigitCountReadsThePointWritten) {
  zvtest::BatchFolder f(false);
  for (const char* word : {"SKEW", "STUV", "TEPH", "HODO", "TRAJ"}) {
    SCOPED_TRACE(word);
    const std::string w(word);
    const std::string before = w == "TRAJ" ? "HGHT 500\n" : "";
    ASSERT_EQ(f.run("TWO", before + w + " LAT40.00N LON100.00W\nSAVS PT\n"), 0) << f.err;
    const kit::Image two = f.picture("PT");
    for (const char* form : {" LAT40N LON100W", " LAT40.0N LON100.0W", " LAT 40.00N LON 100.00W"}) {
      SCOPED_TRACE(form);
      ASSERT_EQ(f.run("OTHER", before + w + form + "\nSAVS PT\n"), 0) << f.err;
      EXPECT_EQ(zvtest::pixels_differing_below_labels(f.picture("PT"), two), 0);
    }
  }
  ASSERT_EQ(f.run("BUFK", "BUFK LAT40N LON100W\n"), 0) << f.err;
}

// What cannot be read is refused by name, with the form that works: the
// job fails with the line, and nothing is drawn at the equator.
TEST(PointNumbers, UnreadableNumbersAreRefusedByName) {
  zvtest::BatchFolder f(false);
  struct Case {
    const char* line;
    const char* said;
  } const cases[] = {
      {"SKEW LAT4O.00N LON100.00W", "LATITUDE NOT READ FROM \"LAT4O.00N\" - WRITE IT AS LAT40.00N"},
      {"HODO LAT40.00N LONW", "LONGITUDE NOT READ FROM \"LONW\" - WRITE IT AS LON105.00W"},
      {"TEPH LAT40.00X LON100.00W", "LATITUDE NOT READ FROM \"LAT40.00X\" - WRITE IT AS LAT40.00N"},
      {"TRAJ LAT95.00N LON100.00W", "LATITUDE 95.00 IS BEYOND 90 DEGREES"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(f.run("BAD", std::string(c.line) + "\n"), 3) << f.err;
    EXPECT_NE(f.err.find(c.said), std::string::npos) << f.err;
  }
}
