// What batch jobs draw, read back: a cross section draws the same values
// whatever ran before it and however its set-up and field are split over
// lines; a layer word names in the title the layer the field was computed
// with, and the shipped macro computes what its lines say; a thinning word
// before a vector draws the arrows; a field stored at the surface code
// " SFC" is fetched.  Each job is the built program run as a user runs it
// (automatic mode, sample run), its values read back with DUMP (GRIDS.OUT)
// or the title and statistics line of the label file (ZORVLBL.DAT).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "data/qdxwriter.h"
#include "kit/kit.h"
#include "support/child.h"
#include "support/griddump.h"
#include "support/progdir.h"
#include "support/sample.h"
#include "tools/qdxsample.h"

namespace fs = std::filesystem;

namespace {

constexpr float MISSING_ABOVE = 1.0e25f;

struct Job {
  int status = -1;
  std::string why;
};

// A program folder with the default tree and the sample run.
void sample_folder(const zvtest::ProgDir& pd) {
  ASSERT_EQ(zvtest::write_sample_folder(pd, false), "");
}

// Runs the built program in the folder with the sample run and a command
// line (a typed line or "NAME." for MACROS/NAME.CMD, written first when
// macro is not empty).  GRIDS.OUT and the pictures of an earlier job are
// removed first.
Job run_job(const zvtest::ProgDir& pd, const std::string& line, const std::string& macro = {},
            const std::string& data = "26121200.SYN") {
  std::error_code ec;
  fs::remove(pd.at("GRIDS.OUT"), ec);
  for (const auto& e : fs::directory_iterator(pd.at("PRTFIL"), ec))
    if (e.path().extension() == ".PNG") fs::remove(e.path(), ec);
  if (!macro.empty()) pd.write_text("MACROS/" + line.substr(0, line.size() - 1) + ".CMD", macro);
  Job j;
  j.status = zvtest::run_program_headless(pd.path(), {data, line}, 120, j.why);
  return j;
}

// One grid of GRIDS.OUT: its size and values, column index fastest.
using Dumped = zvtest::DumpedGrid;

// Every grid DUMP wrote into GRIDS.OUT, in order.
std::vector<Dumped> read_dumps(const zvtest::ProgDir& pd) { return zvtest::read_grid_dump(pd.read_text("GRIDS.OUT")); }

// The valid values of a grid.
std::vector<float> valid(const Dumped& d) {
  std::vector<float> v;
  for (float x : d.v)
    if (x < MISSING_ABOVE) v.push_back(x);
  return v;
}

// The label file's layer ("1000/ 500") and the statistics line's minimum and
// maximum of the last picture.
struct Title {
  std::string layer;
  double min = 0, max = 0;
  bool ok = false;
};

Title read_title(const zvtest::ProgDir& pd) {
  Title t;
  const std::string s = pd.read_text("ZORVLBL.DAT");
  const std::size_t l = s.find("LYR=");
  const std::size_t m = s.find("N/X/MN/SD=");
  if (l == std::string::npos || m == std::string::npos) return t;
  t.layer = s.substr(l + 4, 9);
  std::istringstream ss(s.substr(m + 10, 60));
  ss >> t.min >> t.max;
  t.ok = static_cast<bool>(ss);
  return t;
}

// Pixels that differ between two pictures below the title lines (from row
// `from` down); -1 when a picture cannot be read or the sizes differ.
long differing_pixels(const std::string& a, const std::string& b, int from) {
  kit::Image x, y;
  if (kit::read_image(a, x) != 0 || kit::read_image(b, y) != 0) return -1;
  if (x.width != y.width || x.height != y.height) return -1;
  long n = 0;
  for (int r = from; r < x.height; ++r)
    for (int c = 0; c < x.width; ++c) {
      const std::size_t i = static_cast<std::size_t>(r) * static_cast<std::size_t>(x.width) + static_cast<std::size_t>(c);
      if (x.px[i] != y.px[i]) ++n;
    }
  return n;
}

// The title and statistics lines take the top 70 rows of a picture.
constexpr int BELOW_TITLE = 70;

// ------------------------------------------------------------------ sections

struct SectionForm {
  const char* what;
  const char* macro;  // MACROS/SECT.CMD; "" for the typed line
  const char* line;   // the typed line when macro is ""
};

// The guide's section from 30N 95W to 50N 80W, potential temperature, in
// every form a user writes it.  The pictured forms save PRTFIL/SECT.PNG.
const SectionForm SECTION_FORMS[] = {
    {"two lines", "EMAC\nXSCT 30 95 50 80\nTHTA DUMP\nSAVS SECT\n", ""},
    {"one line", "EMAC\nTHTA DUMP/XSCT 30 95 50 80\nSAVS SECT\n", ""},
    {"typed one line", "", "THTA DUMP/XSCT 30 95 50 80"},
    {"after a SKEW, one line", "EMAC\nSKEW LAT40.00N LON100.00W\nTHTA DUMP/XSCT 30 95 50 80\nSAVS SECT\n", ""},
    {"after a SKEW, two lines", "EMAC\nSKEW LAT40.00N LON100.00W\nXSCT 30 95 50 80\nTHTA DUMP\nSAVS SECT\n", ""},
    {"after a plan view, a SKEW and another section",
     "EMAC\nHGHT 500\nXSCT 50 120 30 80\nTEMP\nSKEW LAT35.00N LON90.00W\nTHTA DUMP/XSCT 30 95 50 80\nSAVS SECT\n", ""},
};

TEST(BatchDrawing, SectionValuesDoNotDependOnTheFormOrWhatRanBefore) {
  zvtest::ProgDir pd;
  ASSERT_NO_FATAL_FAILURE(sample_folder(pd));
  Dumped first;
  std::string first_picture;
  for (const SectionForm& f : SECTION_FORMS) {
    SCOPED_TRACE(f.what);
    const bool typed = *f.macro == '\0';
    const Job j = typed ? run_job(pd, f.line) : run_job(pd, "SECT.", f.macro);
    ASSERT_EQ(j.status, 0) << j.why;
    const std::vector<Dumped> d = read_dumps(pd);
    ASSERT_EQ(d.size(), 1u);
    const Dumped& s = d[0];
    ASSERT_GT(s.nx, 2);
    ASSERT_GT(s.ny, 2);
    ASSERT_EQ(s.v.size(), static_cast<std::size_t>(s.nx) * static_cast<std::size_t>(s.ny));
    // Potential temperature of a troposphere from 1000 to 100 hPa.
    const std::vector<float> v = valid(s);
    ASSERT_GT(v.size(), static_cast<std::size_t>(s.nx));
    const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
    EXPECT_GE(*lo, 250.0f);
    EXPECT_LE(*hi, 450.0f);
    // It rises with height (row 1 is the label row, row 2 the lowest level)
    // in all but a few places.
    int pairs = 0, falling = 0;
    for (int c = 0; c < s.nx; ++c)
      for (int r = 1; r + 1 < s.ny; ++r) {
        const float a = s.v[static_cast<std::size_t>(r * s.nx + c)];
        const float b = s.v[static_cast<std::size_t>((r + 1) * s.nx + c)];
        if (a > MISSING_ABOVE || b > MISSING_ABOVE) continue;
        ++pairs;
        if (b < a - 0.5f) ++falling;
      }
    EXPECT_GT(pairs, 0);
    EXPECT_LE(falling * 20, pairs) << falling << " of " << pairs << " level pairs fall with height";
    if (first.v.empty()) {
      first = s;
    } else {
      EXPECT_EQ(s.nx, first.nx);
      EXPECT_EQ(s.ny, first.ny);
      EXPECT_TRUE(s.v == first.v) << "section values differ from the two-line form";
    }
    if (typed) continue;
    const std::string pic = pd.at("PRTFIL/SECT.PNG");
    ASSERT_TRUE(fs::exists(pic));
    if (first_picture.empty()) {
      first_picture = pd.at("two-lines.png");
      fs::copy_file(pic, first_picture, fs::copy_options::overwrite_existing);
    } else {
      // The same picture (the title names the line as written).
      EXPECT_EQ(differing_pixels(pic, first_picture, BELOW_TITLE), 0);
    }
  }
}

// Temperatures of the one-line form are those of the two-line form and of
// the atmosphere (-70 to +40 C), also for the guide's vector overlay.
TEST(BatchDrawing, OneLineTemperatureSectionAndOverlay) {
  zvtest::ProgDir pd;
  ASSERT_NO_FATAL_FAILURE(sample_folder(pd));
  Job j = run_job(pd, "TEMP DUMP/XSCT 30 100 50 100");
  ASSERT_EQ(j.status, 0) << j.why;
  const std::vector<Dumped> one = read_dumps(pd);
  j = run_job(pd, "SECT.", "EMAC\nXSCT 30 100 50 100\nTEMP DUMP\n");
  ASSERT_EQ(j.status, 0) << j.why;
  const std::vector<Dumped> two = read_dumps(pd);
  ASSERT_EQ(one.size(), 1u);
  ASSERT_EQ(two.size(), 1u);
  EXPECT_TRUE(one[0].v == two[0].v);
  const std::vector<float> v = valid(one[0]);
  ASSERT_FALSE(v.empty());
  const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
  EXPECT_GE(*lo, -70.0f);
  EXPECT_LE(*hi, 40.0f);

  j = run_job(pd, "SECT.", "EMAC\nXREL WIND/THTA/XSCT 30 95 50 80\nSAVS ONE\n");
  ASSERT_EQ(j.status, 0) << j.why;
  const std::string one_pic = pd.at("one.png");
  fs::copy_file(pd.at("PRTFIL/ONE.PNG"), one_pic, fs::copy_options::overwrite_existing);
  j = run_job(pd, "SECT.", "EMAC\nXSCT 30 95 50 80\nXREL WIND/THTA\nSAVS TWO\n");
  ASSERT_EQ(j.status, 0) << j.why;
  EXPECT_EQ(differing_pixels(pd.at("PRTFIL/TWO.PNG"), one_pic, BELOW_TITLE), 0);
}

// ------------------------------------------------------------------- layers

// The 1000-500 hPa thickness is 4900 to 5900 m on Earth (hypsometric
// equation with layer-mean temperatures of 240 to 290 K: 29.3 m/K * T *
// ln 2), the 850-500 hPa thickness about 3700 to 4500 m.
TEST(BatchDrawing, LayerTitleNamesTheLayerTheFieldWasComputedWith) {
  zvtest::ProgDir pd;
  ASSERT_NO_FATAL_FAILURE(sample_folder(pd));
  struct Row {
    const char* line;
    const char* layer;
    double lo, hi;
  };
  const Row rows[] = {
      {"THCK SLYR 1000 500", "1000/ 500", 4900, 5900},
      {"THCK/SLYR 1000 500", "1000/ 500", 4900, 5900},
      // The layer word to the left holds for what follows: the thickness
      // is of the layer in force (850/500 at start-up), and so is the title.
      {"SLYR 1000 500 THCK", " 850/ 500", 3700, 4500},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.line);
    // Typed, and as the line of a macro.
    for (int in_macro = 0; in_macro < 2; ++in_macro) {
      const Job j = in_macro ? run_job(pd, "LYR.", std::string("EMAC\n") + r.line + "\nSAVS LYR\n")
                             : run_job(pd, r.line);
      ASSERT_EQ(j.status, 0) << j.why;
      const Title t = read_title(pd);
      ASSERT_TRUE(t.ok);
      EXPECT_EQ(t.layer, r.layer);
      EXPECT_GE(t.min, r.lo);
      EXPECT_LE(t.max, r.hi);
      EXPECT_LT(t.min, t.max);
    }
  }
}

// Each layer line of the shipped STABLTY macro computes what the same field
// computes after its layer was set on a line of its own.
TEST(BatchDrawing, ShippedStabilityMacroComputesItsLayers) {
  zvtest::ProgDir pd;
  pd.copy_default_tree();
  ASSERT_EQ(zvtest::write_convective_run(pd), "");
  std::ifstream in(zvtest::source_dir() + "/program/MACROS/STABLTY.CMD");
  std::string line;
  std::vector<std::string> layer_lines;
  while (std::getline(in, line))
    if (line.find("SLYR") != std::string::npos || line.find("LAYR") != std::string::npos)
      layer_lines.push_back(line);
  ASSERT_GE(layer_lines.size(), 2u);
  for (const std::string& l : layer_lines) {
    SCOPED_TRACE(l);
    std::istringstream ss(l);
    std::string word, w, bottom, top;
    std::vector<std::string> rest;
    while (ss >> w) rest.push_back(w);
    // "WORD SLYR BOTTOM TOP": the layer written to the right of its word.
    ASSERT_EQ(rest.size(), 4u);
    ASSERT_TRUE(rest[1] == "SLYR" || rest[1] == "LAYR");
    word = rest[0];
    bottom = rest[2];
    top = rest[3];
    Job j = run_job(pd, "LYR.", "EMAC\n" + l + " DUMP\n", "26121200.CNV");
    ASSERT_EQ(j.status, 0) << j.why;
    const std::vector<Dumped> shipped = read_dumps(pd);
    const Title t = read_title(pd);
    j = run_job(pd, "LYR.", "EMAC\nSLYR " + bottom + " " + top + "\n" + word + " DUMP\n", "26121200.CNV");
    ASSERT_EQ(j.status, 0) << j.why;
    const std::vector<Dumped> separate = read_dumps(pd);
    ASSERT_EQ(shipped.size(), 1u);
    ASSERT_EQ(separate.size(), 1u);
    EXPECT_FALSE(valid(shipped[0]).empty());
    EXPECT_TRUE(shipped[0].v == separate[0].v);
    // The title names the macro's layer.
    ASSERT_TRUE(t.ok);
    const std::string b4 = std::string(4 - std::min<std::size_t>(bottom.size(), 4), ' ') + bottom;
    EXPECT_EQ(t.layer.substr(0, 4), b4);
  }
}

// ---------------------------------------------------------------- thinning

TEST(BatchDrawing, ThinningBeforeVectorsDrawsTheArrows) {
  zvtest::ProgDir pd;
  ASSERT_NO_FATAL_FAILURE(sample_folder(pd));
  Job j = run_job(pd, "PIC.", "EMAC\nMAP\nSAVS MAPONLY\n");
  ASSERT_EQ(j.status, 0) << j.why;
  const std::string map_only = pd.at("maponly.png");
  fs::copy_file(pd.at("PRTFIL/MAPONLY.PNG"), map_only, fs::copy_options::overwrite_existing);
  long ink2 = 0, ink4 = 0;
  for (const char* line : {"THN2 WIND 500", "THN4 WIND 500"}) {
    SCOPED_TRACE(line);
    j = run_job(pd, "PIC.", std::string("EMAC\n") + line + "\nSAVS THIN\n");
    ASSERT_EQ(j.status, 0) << j.why;
    const long ink = differing_pixels(pd.at("PRTFIL/THIN.PNG"), map_only, BELOW_TITLE);
    // Arrows over the whole map: thousands of pixels more than the map alone.
    EXPECT_GT(ink, 3000);
    (line[3] == '2' ? ink2 : ink4) = ink;
  }
  // Every fourth point draws fewer arrows than every second one.
  EXPECT_LT(ink4, ink2);
  EXPECT_GT(ink4, 0);
}

// ------------------------------------------------------------ surface code

// The sample run written with its surface fields stored at " SFC" (as some
// converters write them) instead of "0000".
TEST(BatchDrawing, FieldStoredAtSurfaceCodeIsFetched) {
  zvtest::ProgDir zero, sfc;
  zero.copy_default_tree();
  sfc.copy_default_tree();
  for (const zvtest::ProgDir* pd : {&zero, &sfc}) {
    zv::qdxw::FileLayout layout;
    std::vector<zv::qdxw::Field> fields;
    zv::qdxsample::make(pd->path(), layout, fields);
    layout.sfc_as_0000 = pd == &zero;
    ASSERT_EQ(zv::qdxw::write(layout, fields), "");
  }
  std::vector<Dumped> got[2];
  int k = 0;
  for (const zvtest::ProgDir* pd : {&zero, &sfc}) {
    const Job j = run_job(*pd, "TEMP SFC DUMP");
    ASSERT_EQ(j.status, 0) << j.why;
    got[k++] = read_dumps(*pd);
  }
  ASSERT_EQ(got[0].size(), 1u);
  ASSERT_EQ(got[1].size(), 1u);
  const std::vector<float> v = valid(got[1][0]);
  ASSERT_FALSE(v.empty());
  EXPECT_TRUE(got[1][0].v == got[0][0].v);
  // Surface temperatures (C).
  const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
  EXPECT_GE(*lo, -60.0f);
  EXPECT_LE(*hi, 50.0f);
}

}  // namespace
