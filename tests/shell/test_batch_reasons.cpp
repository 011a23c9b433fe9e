// Batch jobs that once drew an empty picture with status 0, or failed
// without a reason: each ends 3 with its reason on the one stderr line and
// in the run log, typed as one line and as a macro line after a different
// picture; a picture a failed line left half-made is not saved under the
// product's name, and a good picture saved before it stays.  The absolute
// vorticity at hour 12 (the map-geometry Coriolis grid is kept at hour 0)
// is checked against finite differences of the file's own wind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/batch_folder.h"
#include "support/child.h"
#include "support/griddump.h"
#include "support/progdir.h"
#include "support/sample.h"
#include "tools/qdxsample.h"

namespace fs = std::filesystem;

namespace {

using zvtest::JobRun;
using zvtest::run_job;

// One program folder with both sample runs for the tests of this file.
const zvtest::ProgDir& folder() {
  static const zvtest::ProgDir pd;
  static const bool ready = [] {
    pd.copy_default_tree();
    const bool ok = zvtest::write_sample_run(pd).empty() && zvtest::write_convective_run(pd).empty() &&
                    zvtest::write_plain_convective_run(pd).empty();
    fs::create_directories(pd.at("PRTFIL"));
    return ok;
  }();
  EXPECT_TRUE(ready);
  return pd;
}

struct Failure {
  const char* file;  // the sample run opened
  const char* line;  // the command line (macro lines joined by "\n")
  const char* says;  // the reason, on stderr and in the run log
};

// Each failure typed as one line, and as the second line of a macro after a
// different picture, followed by a SAVS that must save nothing.
TEST(BatchReasons, EachFailureEndsThreeWithItsReason) {
  const zvtest::ProgDir& pd = folder();
  const std::string syn = "26121200.SYN";
  const Failure rows[] = {
      {"26121200.CNO", "CFA 700", "NO DMAP GRID (MAP GEOMETRY) IN THE DATA FILE FOR CFA"},
      {"26121200.CNO", "TSCT 40 100\nTEMP", "ONE HOUR IS NOT A TIME SECTION: HOURS 6 12 18 24 ARE NOT IN THE FILE (HOURS IN THE FILE: 0)"},
      {"26121200.CNV", "ADVT", "ADVT NEEDS A VECTOR AND A GRID AFTER IT (0 GRIDS ON THE STACK)"},
      {"26121200.CNV", "DDDD", "DDDD NEEDS A VECTOR AFTER IT (0 GRIDS ON THE STACK)"},
      {"26121200.CNV", "SQRT", "SQRT NEEDS A GRID AFTER IT (0 GRIDS ON THE STACK)"},
      {"26121200.SYN", "SMT3", "SMT3 NEEDS A GRID AFTER IT (0 GRIDS ON THE STACK)"},
      {"26121200.SYN", "SSUM TEMP 850", "SSUM NEEDS TWO GRIDS AFTER IT (1 GRID ON THE STACK)"},
      {"26121200.SYN", "VSUM WIND 500", "VSUM NEEDS TWO VECTORS AFTER IT (2 GRIDS ON THE STACK)"},
      {"26121200.SYN", "XSCT 30 100 50 100\nMAGN", "MAGN NEEDS A VECTOR AFTER IT (0 GRIDS ON THE STACK)"},
      {"26121200.SYN", "XSCT 30 100 50 100\nUCMP", "UCMP NEEDS A VECTOR AFTER IT (0 GRIDS ON THE STACK)"},
      {"26121200.CNO", "SYSRWIND HGHT WIND 500", "HOUR 0 IS THE LAST OF THE FILE: THE MOTION NEEDS THE NEXT FORECAST HOUR"},
      {"26121200.SYN", "DUMP TEMP 2M",
       "LEVEL 2M IS NOT IN THE FILE (LEVELS OF TEMP IN THE FILE AT HOUR 0: 100 200 250 300 500 700 850 SFC 1000)"},
      // a bound that is no number, by name with the forms that work
      {"26121200.SYN", "THCK SLYR 1000 500 GT53A0",
       "WORD GT53A0 IS NO LOWER BOUND: WRITE GT AND THE VALUE (GT5390, G-10), OR GTLT 5370 5430"},
      // storm motions without a definition
      {"26121200.SYN", "SMV3075U", "GETSHEAR: SMV3075U IS NOT AVAILABLE (THE STORM MOTION OF THE 30R75 RULE"},
      {"26121200.SYN", "SMV1585V", "GETSHEAR: SMV1585V IS NOT AVAILABLE (THE STORM MOTION OF THE 15R85 RULE"},
      // an hour the file lacks, with the file's hours
      {"26121200.SYN", "SFHR 48", "HOUR 48 IS NOT IN THE FILE (HOURS IN THE FILE: 0 6 12 18 24)"},
      // words that need the map geometry, on a run without it
      {"26121200.CNO", "JCBN WIND 500", "NO DMAP GRID (MAP GEOMETRY) IN THE DATA FILE FOR JCBN"},
      {"26121200.CNO", "SHRRVRT WIND 500", "NO DMAP GRID (MAP GEOMETRY) IN THE DATA FILE FOR SHRRVRT"},
      {"26121200.CNO", "SHRAVRT WIND 500", "NO DMAP GRID (MAP GEOMETRY) IN THE DATA FILE FOR SHRAVRT"},
      {"26121200.CNO", "CRVRVRT WIND 500", "NO DMAP GRID (MAP GEOMETRY) IN THE DATA FILE FOR CRVRVRT"},
      {"26121200.CNO", "CRVAVRT WIND 500", "NO DMAP GRID (MAP GEOMETRY) IN THE DATA FILE FOR CRVAVRT"},
      {"26121200.CNO", "TROFAXIS WIND 500", "NO DMAP GRID (MAP GEOMETRY) IN THE DATA FILE FOR TROFAXIS"},
      {"26121200.CNO", "JETAXIS WIND 500", "NO DMAP GRID (MAP GEOMETRY) IN THE DATA FILE FOR JETAXIS"},
      {"26121200.CNO", "JETANGLE WIND 500", "NO DMAP GRID (MAP GEOMETRY) IN THE DATA FILE FOR JETANGLE"},
      // pictures with nothing of their field: plan view, section, time section
      {"26121200.SYN", "MAUL", "NO DATA FOR CNTR/VCTR: THE FIELD HAS NO VALUE ON THE MAP (MISSING AT EVERY POINT SHOWN)"},
      {"26121200.SYN", "XSCT 30 100 50 100\nMAUL", "NO DATA FOR CNTR/VCTR: MAUL HAS NO VALUE IN THE CROSS SECTION"},
      {"26121200.SYN", "HGHT 500 GTLT 9000 9500", ", NO LEVEL WITHIN THE BOUNDS ASKED)"},
      // a comma joining two words would drop the second: refused by name
      {"26121200.SYN", "DUMP HGHT 500,TEMP 850",
       "A COMMA ENDS A WORD: 500,TEMP WOULD BE READ AS 500 WITH TEMP LEFT OUT - WRITE BLANKS BETWEEN WORDS (500 TEMP), "
       "OR \"/\" BETWEEN TWO PICTURES"},
      {"26121200.SYN", "TEMP,HGHT 500", "A COMMA ENDS A WORD: TEMP,HGHT WOULD BE READ AS TEMP WITH HGHT LEFT OUT"},
      // words match whole: a climatology word with a letter after it is no
      // climatology word
      {"26121200.SYN", "DUMP CLIMO30X", "FIELD CLIMO30X IS NOT IN THE FILE"},
      {"26121200.SYN", "CLIMO60A 500", "FIELD CLIMO60A IS NOT IN THE FILE"},
      // the climatology marker with no field after it
      {"26121200.SYN", "DUMP CLIMO30",
       "CLIMO30 GIVES THE CLIMATOLOGY OF THE FIELD WRITTEN AFTER IT, AND NONE IS: WRITE CLIMO30 HGHT 500"},
      // a parcel word with no stability field before it, in plan view and in
      // a time section
      {"26121200.SYN", "DUMP SBSI",
       "SBSI CHOOSES THE PARCEL OF THE STABILITY FIELD WRITTEN BEFORE IT, AND NO FIELD IS: WRITE DUMP CPOS SBSI"},
      {"26121200.SYN", "MUSI", "MUSI CHOOSES THE PARCEL OF THE STABILITY FIELD WRITTEN BEFORE IT, AND NO FIELD IS: WRITE CPOS MUSI"},
      {"26121200.SYN", "TSCT 40 100\nDUMP SBSI",
       "SBSI IN A TIME SECTION: A SECTION LIFTS THE PARCEL OF EACH OF ITS LEVELS, A PARCEL WORD CHOOSES NONE - WRITE "
       "CPOS ALONE"},
  };
  for (const Failure& row : rows) {
    SCOPED_TRACE(std::string(row.file) + ": " + row.line);
    std::string text(row.line);
    const bool several = text.find('\n') != std::string::npos;
    for (int form = 0; form < 2; ++form) {
      SCOPED_TRACE(form == 0 ? "typed" : "macro, after another picture");
      fs::remove(pd.at("PRTFIL/PRODUCT.PNG"));
      std::vector<std::string> args{row.file};
      if (form == 0 && several) continue;  // a set-up and its display: a macro only
      if (form == 0) {
        args.push_back(text);
      } else {
        pd.write_text("MACROS/JOBR.CMD", "EMAC\nHGHT 500\n" + text + "\nSAVS PRODUCT\n");
        args.push_back("JOBR.");
      }
      const JobRun r = run_job(pd, args);
      EXPECT_EQ(r.status, 3);
      ASSERT_EQ(r.lines.size(), 1u);
      EXPECT_NE(r.lines[0].find(row.says), std::string::npos) << r.lines[0];
      EXPECT_NE(r.log.find(row.says), std::string::npos);
      EXPECT_FALSE(fs::exists(pd.at("PRTFIL/PRODUCT.PNG")));
    }
  }
  // The same words with their operands draw and end 0.
  for (const char* line : {"ADVT TEMP 850 WIND 850", "SSUM TEMP 850 TEMP 700", "MAGN WIND 500", "DUMP TEMP 850",
                           "DUMP CPOS SBSI", "TXT A, B AND C"}) {
    SCOPED_TRACE(line);
    const JobRun r = run_job(pd, {syn, line});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.lines.empty());
  }
}

// Bounds written with all their digits are taken as written: the 540 line
// of the 1000-500 hPa thickness alone (not 540 m, the first three digits);
// GT5390 draws from 5390 up.  A field of one value is an answer: drawn
// without contours, its value said, status 0.
TEST(BatchReasons, BoundsTakeTheNumberWrittenAndAConstantIsSaid) {
  const zvtest::ProgDir& pd = folder();
  const std::string syn = "26121200.SYN";
  auto drawn = [](const std::string& log) {
    std::vector<double> levels;
    const std::string mark = "CTOUR: LEVEL DRAWN";
    for (std::size_t at = log.find(mark); at != std::string::npos; at = log.find(mark, at + 1))
      levels.push_back(std::strtod(log.c_str() + at + mark.size(), nullptr));
    return levels;
  };
  {
    const JobRun r = run_job(pd, {syn, "THCK SLYR 1000 500 G5400 L5400"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(drawn(r.log), std::vector<double>{5400.0});
  }
  {
    const JobRun r = run_job(pd, {syn, "THCK SLYR 1000 500 GT5390"});
    EXPECT_EQ(r.status, 0);
    const std::vector<double> levels = drawn(r.log);
    ASSERT_FALSE(levels.empty());
    EXPECT_GE(*std::min_element(levels.begin(), levels.end()), 5390.0);
  }
  for (const char* line : {"SMLC 0 TEMP 850", "SADC 5 SMLC 0 TEMP 850"}) {
    SCOPED_TRACE(line);
    const JobRun r = run_job(pd, {syn, line});
    EXPECT_EQ(r.status, 0);
    const std::string value = std::string(line).starts_with("SADC") ? "5" : "0";
    const std::string said = "THE FIELD IS " + value + " AT EVERY POINT SHOWN (A CONSTANT FIELD): NO CONTOURS";
    ASSERT_EQ(r.lines.size(), 1u);  // on standard error too
    EXPECT_EQ(r.lines[0], "zorvantix: " + said);
    EXPECT_NE(r.log.find(said), std::string::npos);
  }
}

// A macro whose line fails leaves no picture under the name SAVS asks for
// after it, though a later line drew over it; a picture saved before the
// failure stays, and a new picture after it is saved.
TEST(BatchReasons, HalfMadePictureIsNotSaved) {
  const zvtest::ProgDir& pd = folder();
  for (const char* name : {"GOOD", "HALF", "AFTER"}) fs::remove(pd.at(std::string("PRTFIL/") + name + ".PNG"));
  pd.write_text("MACROS/JOBH.CMD",
                "EMAC\nHGHT 500\nSAVS GOOD\nHGHT 700\nMAGN&\nTEMP 700&\nSAVS HALF\nHGHT 850\nSAVS AFTER\n");
  const JobRun r = run_job(pd, {"26121200.SYN", "JOBH."});
  EXPECT_EQ(r.status, 3);
  ASSERT_EQ(r.lines.size(), 1u);
  EXPECT_NE(r.lines[0].find("MAGN NEEDS A VECTOR AFTER IT"), std::string::npos) << r.lines[0];
  EXPECT_NE(r.log.find("SAVS: NO PICTURE HALF - THE PICTURE IS INCOMPLETE"), std::string::npos);
  EXPECT_TRUE(fs::exists(pd.at("PRTFIL/GOOD.PNG")));
  EXPECT_FALSE(fs::exists(pd.at("PRTFIL/HALF.PNG")));
  EXPECT_TRUE(fs::exists(pd.at("PRTFIL/AFTER.PNG")));
}

// A line that starts a picture of its own after a failed line (a Skew-T,
// a hodograph, a tephigram, a cross section set up and drawn) leaves
// nothing of the failure: its picture is saved.  The failed line's own
// picture is still refused, whichever line failed before it.
TEST(BatchReasons, NewPictureAfterAFailedLineIsSaved) {
  const zvtest::ProgDir& pd = folder();
  const char* names[] = {"FAILED", "SKEWT", "HODOG", "TEPHI", "XSECT", "AGAIN"};
  for (const char* name : names) fs::remove(pd.at(std::string("PRTFIL/") + name + ".PNG"));
  pd.write_text("MACROS/JOBN.CMD",
                "EMAC\nAVOR 500&HGHT 500\nSAVS FAILED\nSKEW LAT40.00N LON100.00W\nSAVS SKEWT\n"
                "AVOR 500\nHODO LAT40.00N LON100.00W\nSAVS HODOG\n"
                "AVOR 500&HGHT 500\nTEPH LAT40.00N LON100.00W\nSAVS TEPHI\n"
                "AVOR 500\nXSCT 40 120 40 80\nTEMP\nSAVS XSECT\n"
                "SKEW LAT40.00N LON100.00W\nHGHT 700\nMAGN&\nTEMP 700&\nSAVS AGAIN\n");
  const JobRun r = run_job(pd, {"26121200.SYN", "JOBN."});
  EXPECT_EQ(r.status, 3);
  EXPECT_NE(r.log.find("SAVS: NO PICTURE FAILED - THE DISPLAY BEFORE IT FAILED"), std::string::npos);
  EXPECT_NE(r.log.find("SAVS: NO PICTURE AGAIN - THE PICTURE IS INCOMPLETE"), std::string::npos);
  for (const char* name : {"FAILED", "AGAIN"}) EXPECT_FALSE(fs::exists(pd.at(std::string("PRTFIL/") + name + ".PNG")));
  for (const char* name : {"SKEWT", "HODOG", "TEPHI", "XSECT"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(r.log.find(std::string("SAVS: NO PICTURE ") + name), std::string::npos);
    EXPECT_TRUE(fs::exists(pd.at(std::string("PRTFIL/") + name + ".PNG")));
  }
}

// Precipitation read from a file: an amount not above 0.000999 (a stored 0
// among them) is the dry mark -1.0E-6, which the contours at 0 leave
// outside every area of rain; from 0.001 up the stored amount comes back
// as it is.  Each dumped value is one of these and each of them is there.
TEST(BatchReasons, DryPrecipitationIsMarkedAndAmountsComeBackAsStored) {
  zvtest::ProgDir pd;
  pd.copy_default_tree();
  const float stored[] = {0.0f, 0.0001f, 0.0005f, 0.000999f, 0.001f, 0.0014f, 2.5f};
  const std::map<float, double> read_back = {{0.0f, -1.0e-6},     {0.0001f, -1.0e-6}, {0.0005f, -1.0e-6},
                                             {0.000999f, -1.0e-6}, {0.001f, 0.001},    {0.0014f, 0.0014},
                                             {2.5f, 2.5}};
  {
    zv::qdxw::FileLayout layout;
    std::vector<zv::qdxw::Field> fields;
    zv::qdxsample::make(pd.path(), layout, fields);
    std::vector<float> tpcp(static_cast<std::size_t>(zv::qdxw::points(layout)));
    for (std::size_t k = 0; k < tpcp.size(); ++k) tpcp[k] = stored[k % std::size(stored)];
    fields.push_back({"TPCP", " SFC", 0, tpcp});
    ASSERT_EQ(zv::qdxw::write(layout, fields), "");
  }
  fs::remove(pd.at("GRIDS.OUT"));
  pd.write_text("MACROS/JOBP.CMD", "EMAC\nFULG\nDUMP TPCP SFC\n");
  const JobRun r = run_job(pd, {"26121200.SYN", "JOBP."});
  ASSERT_EQ(r.status, 0) << (r.lines.empty() ? "" : r.lines[0]);
  const auto grids = zvtest::read_grid_dump(pd.read_text("GRIDS.OUT"));
  ASSERT_EQ(grids.size(), 1u);
  ASSERT_GT(grids[0].v.size(), 100u);
  std::map<double, int> seen;
  for (const double v : grids[0].v) {
    bool known = false;
    for (const auto& kv : read_back)
      if (std::fabs(v - kv.second) <= 1e-9 + 1e-4 * std::fabs(kv.second)) known = true;
    EXPECT_TRUE(known) << v;
    ++seen[v];
  }
  for (const double want : {-1.0e-6, 0.001, 0.0014, 2.5}) {
    int n = 0;
    for (const auto& [v, count] : seen)
      if (std::fabs(v - want) <= 1e-9 + 1e-4 * std::fabs(want)) n += count;
    EXPECT_GT(n, 0) << want;
  }
  EXPECT_GE(seen.size(), 4u);
}

const zvtest::DumpedGrid* grid_named(const std::vector<zvtest::DumpedGrid>& grids, const std::string& name,
                                     std::size_t nth = 0) {
  for (const auto& g : grids)
    if (g.items.find(name) != std::string::npos && nth-- == 0) return &g;
  return nullptr;
}

// SSUM RVRT WIND 500 FFFF at hour 12: the relative vorticity of the hour-12
// wind (centred differences over the file's grid distances DMAP) plus
// 2 Omega sin(latitude).
TEST(BatchReasons, AbsoluteVorticityAtHourTwelve) {
  const zvtest::ProgDir& pd = folder();
  fs::remove(pd.at("GRIDS.OUT"));
  pd.write_text("MACROS/JOBV.CMD",
                "EMAC\nFULG\nDUMP SSUM RVRT WIND 500 FFFF/SFHR 12\nFULG\nDUMP UGRD 500/SFHR 12\nFULG\n"
                "DUMP VGRD 500/SFHR 12\nFULG\nDUMP ALAT\nFULG\nDUMP DMAP\nFULG\nDUMP UGRD 500/SFHR 0\nFULG\n"
                "DUMP VGRD 500/SFHR 0\n");
  const JobRun r = run_job(pd, {"26121200.SYN", "JOBV."});
  ASSERT_EQ(r.status, 0) << (r.lines.empty() ? "" : r.lines[0]);
  const auto grids = zvtest::read_grid_dump(pd.read_text("GRIDS.OUT"));
  const auto *av = grid_named(grids, "SSUM"), *u = grid_named(grids, "UGRD"), *v = grid_named(grids, "VGRD"),
             *lat = grid_named(grids, "ALAT"), *d = grid_named(grids, "DMAP"), *u0 = grid_named(grids, "UGRD", 1),
             *v0 = grid_named(grids, "VGRD", 1);
  ASSERT_TRUE(av && u && v && lat && d && u0 && v0);
  const int nx = av->nx, ny = av->ny;
  ASSERT_GT(nx, 10);
  ASSERT_GT(ny, 10);
  for (const auto* g : {u, v, lat, d, u0, v0}) ASSERT_EQ(g->v.size(), av->v.size());
  constexpr double omega = 7.2921e-5;
  double worst = 0, largest = 0, hour0_apart = 0;
  for (int j = 1; j < ny - 1; ++j)
    for (int i = 1; i < nx - 1; ++i) {
      const std::size_t k = static_cast<std::size_t>(j) * nx + i;
      const double h = d->v[k];
      auto vort = [&](const zvtest::DumpedGrid& uu, const zvtest::DumpedGrid& vv) {
        return (vv.v[k + 1] - vv.v[k - 1]) / (2 * h) - (uu.v[k + nx] - uu.v[k - nx]) / (2 * h);
      };
      const double f = 2 * omega * std::sin(lat->v[k] * M_PI / 180.0);
      const double want = vort(*u, *v) + f;
      worst = std::max(worst, std::fabs(av->v[k] - want));
      largest = std::max(largest, std::fabs(want));
      hour0_apart = std::max(hour0_apart, std::fabs(vort(*u0, *v0) - vort(*u, *v)));
    }
  // Within 3% of the largest value (the differences of the file's own
  // scheme near the map factor's change), and the hour-0 wind far outside.
  EXPECT_LT(worst, 0.03 * largest) << worst << " " << largest;
  EXPECT_GT(hour0_apart, 5 * 0.03 * largest);
}

}  // namespace

// Barbs over their speed fill: the key is the fill's, the colour file's
// values (CFCWSPD: 0 to 60 by 5), whether the fill is drawn by the barbs'
// line or by a group of its own beneath them; never classes of the speed
// range of their own (7.12 to 76.06 on the sample's 250 hPa wind).
TEST(BatchReasons, BarbsOverTheirFillKeepTheFillsKey) {
  const zvtest::ProgDir& pd = folder();
  const std::string file_values = "0 5 10 15 20 25 30 35 40 45 50 55 60";
  for (const char* line : {"WIND 250 BARB CTFC CFCWSPD", "THN3 WIND 250 BARB CTFC CFCWSPD"}) {
    SCOPED_TRACE(line);
    const JobRun r = run_job(pd, {"26121200.SYN", line});
    EXPECT_EQ(r.status, 0);
    const std::size_t at = r.log.find("VECTOR: KEY LABELS:");
    ASSERT_NE(at, std::string::npos);
    const std::string keyline = r.log.substr(at, r.log.find('\n', at) - at);
    EXPECT_EQ(keyline, "VECTOR: KEY LABELS: " + file_values);
  }
}
