// Batch lines that once drew a wrong picture, or failed without their
// reason, with status 0 or a bare status: each now ends 3 with one line on
// standard error that gives the reason and the form that works, and the
// form that works draws.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "support/batch_folder.h"
#include "support/child.h"
#include "support/griddump.h"
#include "support/pixels.h"
#include "tools/qdxlatlon.h"

namespace fs = std::filesystem;

namespace {

struct SaidRefusal {
  const char* file;   // the sample run opened
  const char* lines;  // macro lines (after EMAC), joined by "\n"
  const char* says;   // words the one standard-error line holds
};

// Both sample runs and a latitude-longitude file of heights and
// temperatures alone (MODEL/26121200.L40: no surface fields, no wind).
zvtest::BatchFolder& said_folder() {
  static zvtest::BatchFolder f(true);
  static const bool latlon = [] {
    zv::qdxw::FileLayout layout;
    std::vector<zv::qdxw::Field> fields;
    zv::qdxlatlon::make(zv::qdxlatlon::grid(40, 30, 1.0), f.pd.at("MODEL"), layout, fields);
    return zv::qdxw::write(layout, fields).empty() && zvtest::write_plain_convective_run(f.pd).empty();
  }();
  EXPECT_TRUE(latlon);
  return f;
}

// Each refusal ends 3 with its reason on one standard-error line and in the
// run log, and a SAVS after it saves nothing.
void expect_said_refusals(const std::vector<SaidRefusal>& rows) {
  zvtest::BatchFolder& f = said_folder();
  for (const SaidRefusal& row : rows) {
    SCOPED_TRACE(std::string(row.file) + ": " + row.lines);
    fs::remove(f.pd.at("PRTFIL/REFUSED.PNG"));
    const int st = f.run("JOBS", std::string(row.lines) + "\nSAVS REFUSED\n", row.file);
    EXPECT_EQ(st, 3);
    const std::vector<std::string> lines = zvtest::program_lines(f.err);
    ASSERT_EQ(lines.size(), 1u) << f.err;
    EXPECT_NE(lines[0].find(row.says), std::string::npos) << lines[0];
    EXPECT_NE(f.log().find(row.says), std::string::npos);
    EXPECT_FALSE(fs::exists(f.pd.at("PRTFIL/REFUSED.PNG")));
  }
}

// Draws the lines, saving the picture as name: status 0, nothing on
// standard error.
kit::Image said_drawing(const std::string& lines, const std::string& name, const std::string& file = "26121200.SYN") {
  zvtest::BatchFolder& f = said_folder();
  fs::remove(f.pd.at("PRTFIL/" + name + ".PNG"));
  EXPECT_EQ(f.run("JOBD", lines + "\nSAVS " + name + "\n", file), 0) << lines;
  EXPECT_TRUE(zvtest::program_lines(f.err).empty()) << lines << ": " << f.err;
  return f.picture(name);
}

}  // namespace

// Two fields of different kinds in one group (a "/" forgotten) are no
// vector: refused naming both and the forms that draw them; two components
// of one kind are still a vector, and the form with "/" draws both.
TEST(SaidFailures, UnlikeFieldsAreNoVector) {
  expect_said_refusals({
      {"26121200.SYN", "HGHT 500 TEMP 850",
       "HGHT 500 TEMP 850: A HEIGHT AND A TEMPERATURE MAKE NO VECTOR (TWO FIELDS OF ONE KIND ARE ITS COMPONENTS): "
       "HGHT 500/TEMP 850 DRAWS BOTH"},
      {"26121200.SYN", "UGRD 500 RELH 700", "UGRD 500 RELH 700: A WIND COMPONENT AND A RELATIVE HUMIDITY MAKE NO VECTOR"},
      {"26121200.SYN", "XSCT 30 100 50 100\nHGHT TEMP", "HGHT TEMP: A HEIGHT AND A TEMPERATURE MAKE NO VECTOR"},
      {"26121200.SYN", "TSCT 40 100\nPRES SFC TEMP", "PRES SFC TEMP: A PRESSURE AND A TEMPERATURE MAKE NO VECTOR"},
  });
  // The wind's components are a vector: drawn over the bare map.
  const kit::Image map = said_drawing("MAP", "VMAP"), parts = said_drawing("UGRD 500 VGRD 500", "VPARTS");
  EXPECT_GT(zvtest::pixels_differing_below_labels(map, parts), 1000);
  // The form with "/" draws both: more than either alone.
  const kit::Image both = said_drawing("HGHT 500/TEMP 850", "VBOTH"), hght = said_drawing("HGHT 500", "VHGHT"),
                   temp = said_drawing("TEMP 850", "VTEMP");
  EXPECT_GT(zvtest::pixels_differing_below_labels(both, hght), 1000);
  EXPECT_GT(zvtest::pixels_differing_below_labels(both, temp), 1000);
  // DUMP of the two writes both grids as before.
  zvtest::BatchFolder& f = said_folder();
  EXPECT_EQ(f.run_args({"26121200.SYN", "DUMP HGHT 500 TEMP 850"}), 0) << f.err;
}

// A picture name written with the picture type's ending is the file's
// name: SAVS cape.png writes PRTFIL/CAPE.PNG (not CAPE.PNG.PNG), the same
// picture SAVS CAPE writes.
TEST(SaidFailures, PictureNameWithItsEndingIsNotGivenItTwice) {
  zvtest::BatchFolder& f = said_folder();
  for (const char* name : {"CAPE.PNG", "CAPE.PNG.PNG", "PLAIN.PNG"}) fs::remove(f.pd.at(std::string("PRTFIL/") + name));
  ASSERT_EQ(f.run("JOBP", "HGHT 500\nSAVS cape.png\nSAVS PLAIN\n"), 0) << f.err;
  EXPECT_TRUE(zvtest::program_lines(f.err).empty()) << f.err;
  EXPECT_FALSE(fs::exists(f.pd.at("PRTFIL/CAPE.PNG.PNG")));
  EXPECT_EQ(zvtest::pixels_differing_below_labels(f.picture("CAPE"), f.picture("PLAIN")), 0);
}

// A picture name that reads like a word of the language (a contour interval
// C1..., a bound L500..., an hour F012, a field TEMP) is only a name: saved
// on its own line and on the drawing's line, the same picture as a plain
// name, and the lines after it draw as before (F012 sets no hour).
TEST(SaidFailures, PictureNamesThatReadLikeWordsAreNames) {
  zvtest::BatchFolder& f = said_folder();
  const std::vector<std::string> names = {"C1CMC", "L500MB", "GT5ZZ", "F012", "TEMP", "C12Z T850"};
  for (const std::string& n : names) fs::remove(f.pd.at("PRTFIL/" + n + ".PNG"));
  ASSERT_EQ(f.run("JOBW",
                  "HGHT 500\nSAVS PLAINW\nSAVS C1CMC\nHGHT 500/SAVS L500MB\nSAVS GT5ZZ\nSAVS F012\nSAVS TEMP\n"
                  "SAVS C12Z T850\nHGHT 500\nSAVS AFTERW\n"),
            0)
      << f.err;
  EXPECT_TRUE(zvtest::program_lines(f.err).empty()) << f.err;
  const kit::Image plain = f.picture("PLAINW");
  for (const std::string& n : names) EXPECT_EQ(zvtest::pixels_differing_below_labels(f.picture(n), plain), 0) << n;
  EXPECT_EQ(zvtest::pixels_differing(f.picture("AFTERW"), plain), 0);
}

// Failures once said as a bare status or as the wrong thing, each with its
// reason and the form that works; the forms named draw.
TEST(SaidFailures, EachFailureSaysItsReasonAndTheFormThatWorks) {
  said_folder().pd.write_text("MACROS/MYMAC.CMD", "EMAC\nHGHT 500\n");
  expect_said_refusals({
      {"26121200.SYN", "WGEO 500", "WGEO NEEDS A HEIGHT AFTER IT (0 GRIDS ON THE STACK): WGEO HGHT 500, OR GEOS 500"},
      {"26121200.CNV", "WGEO", "WGEO NEEDS A HEIGHT AFTER IT (0 GRIDS ON THE STACK): WGEO HGHT 500, OR GEOS 500"},
      {"26121200.SYN", "XSCT 30 100 50 100\nWGEO", "WGEO NEEDS A HEIGHT AFTER IT"},
      {"26121200.SYN", "TSCT 40 100\nWGEO 500", "WGEO NEEDS A HEIGHT AFTER IT"},
      {"26121200.SYN", "DUMP TEMP 850 SMLC 2.5",
       "SMLC 2.5 NEEDS A GRID AFTER IT (0 GRIDS ON THE STACK): A GROUP IS READ FROM THE RIGHT, SO WRITE DUMP SMLC 2.5 "
       "TEMP 850"},
      {"26121200.SYN", "WIND 850 VMLC 2", "VMLC 2 NEEDS A VECTOR AFTER IT (0 GRIDS ON THE STACK)"},
      {"26121200.SYN", "TEMP 850hPa", "\"850HPA\" IS NO LEVEL: A PRESSURE LEVEL IS WRITTEN AS ITS NUMBER OF HPA ALONE (TEMP 850)"},
      {"26121200.SYN", "MYMAC", "\"MYMAC\" IS NOT A FIELD: IT IS THE NAME OF A MACRO (MACROS/MYMAC.CMD), RUN BY ITS NAME AND A FULL STOP (MYMAC.)"},
      {"26121200.SYN", "XSCT 40 -100 40 -90\nTEMP", "CROSS SECTION IS OFF THE GRID (LONGITUDES ARE WRITTEN WEST POSITIVE: -100 IS 100E"},
      {"26121200.SYN", "TSCT 40 -100\nTEMP", "TIME SECTION POINT IS OFF THE GRID (LONGITUDES ARE WRITTEN WEST POSITIVE"},
      {"26121200.CNO", "INAD", "INAD NEEDS TWO FORECAST HOURS (THE CHANGE OF THE WIND FROM ONE TO THE NEXT): THE FILE "
                               "HOLDS ONE HOUR (0); OPEN A RUN OF SEVERAL HOURS"},
      {"26121200.CNO", "ISAL", "ISAL NEEDS TWO FORECAST HOURS"},
      {"26121200.SYN", "SFHR 24\nISAL", "ISAL NEEDS THE FORECAST HOUR AFTER THE ONE SHOWN (THE CHANGE OF THE HEIGHT): "
                                        "HOUR 24 IS THE LAST OF THE FILE OR NOT IN IT - WRITE ISAL/SFHR 18"},
      {"26121200.SYN", "CLIMO30 TEMP 850",
       "NO CLIMATOLOGY FILE CLIMO/DEC018500-30.CLM002 FOR TEMP: THE CLIMATOLOGY WORDS (CLIMO30, CLIMO60, ANOMLY30) NEED "
       "THE CLIMATOLOGY FILES IN THE CLIMO FOLDER; WITHOUT THEM DRAW THE FIELD ITSELF (TEMP 850)"},
      {"26121200.L40", "OMEG 500", "VERTICAL MOTION AT 500 IS NOT IN THE FILE (NO OMEG, VVEL OR OMGA) AND CANNOT BE "
                                   "ESTIMATED: NO SURFACE PRESSURE (PRES SFC)"},
      {"26121200.SYN", "XSTN KDEN", "XSTN KDEN: THE SECOND STATION IS MISSING - A CROSS SECTION RUNS BETWEEN TWO "
                                    "STATIONS (XSTN KDEN AND THE ID OF THE OTHER END)"},
      {"26121200.SYN", "XSTN KQQQ KDEN", "STATION NOT FOUND: KQQQ IS NOT IN DATA/STNID.DAT (XSTN KQQQ KDEN)"},
      // a macro's file is named with "/" as paths are typed
      {"26121200.SYN", "HGHT 500 TEMP 850", "(line 2 of MACROS/JOBS.CMD)"},
  });
  // The forms named draw, and DUMP SMLC 2.5 TEMP 850 writes 2.5 times the
  // temperature.
  // The map area's refusal (which leaves the picture before it standing).
  zvtest::BatchFolder& f = said_folder();
  EXPECT_EQ(f.run_args({"26121200.SYN", "AREA 40 -100 20"}), 3);
  EXPECT_NE(f.err.find("LIES OUTSIDE THE GRID (LONGITUDES ARE WRITTEN WEST POSITIVE: -100 IS 100E; WRITE 100 FOR 100W)"),
            std::string::npos)
      << f.err;
  EXPECT_EQ(f.run_args({"26121200.SYN", "MYMAC."}), 0) << f.err;
  for (const char* line : {"WGEO HGHT 500", "GEOS 500", "TEMP 850", "AREA 40 100 20\nHGHT 500",
                           "XSCT 40 100 40 90\nTEMP", "TSCT 40 100\nTEMP", "VMLC 2 WIND 850", "SFHR 18\nISAL"})
    said_drawing(line, "FORM");
  f.dump_per_run = true;
  ASSERT_EQ(f.run_args({"26121200.SYN", "DUMP TEMP 850"}), 0) << f.err;
  const std::string plain = f.dump();
  ASSERT_EQ(f.run_args({"26121200.SYN", "DUMP SMLC 2.5 TEMP 850"}), 0) << f.err;
  const std::string scaled = f.dump();
  f.dump_per_run = false;
  const auto a = zvtest::read_grid_dump(plain), b = zvtest::read_grid_dump(scaled);
  ASSERT_EQ(a.size(), 1u);
  ASSERT_EQ(b.size(), 1u);
  ASSERT_EQ(a[0].v.size(), b[0].v.size());
  for (std::size_t k = 0; k < a[0].v.size(); ++k) EXPECT_NEAR(b[0].v[k], 2.5 * a[0].v[k], 1e-3 * std::fabs(a[0].v[k]) + 1e-4);
}

// A field of one value, in plan view, a cross section and a time section:
// status 0, its value said on standard error and under the title on the
// picture (the picture below the title lines is that of the set-up alone:
// no line drawn); station identifiers after a section, which would leave
// the bare frame, are refused with the form that works.
TEST(SaidFailures, ConstantFieldsAreSaidAndStationIdsNeedAMap) {
  zvtest::BatchFolder& f = said_folder();
  struct Mode {
    const char* setup;  // "" for plan view
    const char* line;
  };
  for (const Mode& m : {Mode{"", "SMLC 0 TEMP 850"}, Mode{"XSCT 30 100 50 100", "SADC 5 SMLC 0 TEMP"},
                        Mode{"TSCT 40 100", "SADC -1 SMLC 0 TEMP"}}) {
    SCOPED_TRACE(m.line);
    const std::string setup = *m.setup ? std::string(m.setup) : std::string("MAP");
    ASSERT_EQ(f.run("JOBC", setup + "\nSAVS BARE\n" + m.line + "\nSAVS CONST\n"), 0) << f.err;
    const std::vector<std::string> lines = zvtest::program_lines(f.err);
    const std::string value = std::string(m.line).starts_with("SADC 5") ? "5" : std::string(m.line).starts_with("SADC -1") ? "-1" : "0";
    ASSERT_EQ(lines.size(), 1u) << f.err;
    EXPECT_EQ(lines[0], "zorvantix: THE FIELD IS " + value + " AT EVERY POINT SHOWN (A CONSTANT FIELD): NO CONTOURS");
    const kit::Image bare = f.picture("BARE"), shown = f.picture("CONST");
    ASSERT_EQ(bare.width, shown.width);
    ASSERT_EQ(bare.height, shown.height);
    // The title lines differ (the note among them); below them the
    // picture is the set-up's.
    std::size_t title_differs = 0;
    for (std::size_t k = 0; k < 80u * static_cast<std::size_t>(bare.width) && k < bare.px.size(); ++k)
      title_differs += bare.px[k] != shown.px[k];
    EXPECT_GT(title_differs, 100u);
  }
  expect_said_refusals({
      {"26121200.SYN", "XSCT 30 100 50 100\nSTID",
       "STID PLOTS STATION IDS ON A MAP, NOT IN A CROSS OR TIME SECTION: WRITE PLAN ON A LINE OF ITS OWN, THEN STID"},
      {"26121200.SYN", "TSCT 40 100\nSTID", "STID PLOTS STATION IDS ON A MAP, NOT IN A CROSS OR TIME SECTION"},
  });
  said_drawing("XSCT 30 100 50 100\nPLAN\nSTID", "STIDMAP");
}
