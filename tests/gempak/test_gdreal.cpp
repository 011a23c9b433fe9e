// Real GEMPAK grid files (read in place): every grid by its identity, the
// same field in four packings against its reference values, both byte
// orders, the navigation of each projection, and files that are not grid
// files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "gempak/gdfile.h"
#include "gempak/gdread.h"
#include "support/progdir.h"
#include "support/missing.h"

using namespace zv;
namespace fs = std::filesystem;

namespace {

// An empty result means the samples are absent, and the tests below then skip. The presence of
// grib.grd alone stands for the whole sample set, so a directory that holds it but lacks another
// file makes the tests fail rather than skip.
std::string gempak_dir() {
  const std::string d = zvtest::extdata_dir();
  return d.empty() || !fs::exists(d + "/gempak/grib.grd") ? std::string() : d + "/gempak";
}

// One fetched grid with its own status, so a grid that cannot be read is still listed and the
// caller decides what its iret means.
struct Read {
  int iret = 0, igx = 0, igy = 0;
  std::string parm;
  std::vector<float> grid;
};

// Every grid of a file, read by the identity the grid list gives it.
std::vector<Read> read_all(const std::string& path, int* iacss_out = nullptr) {
  std::vector<Read> out;
  int iacss = 0, maxgrd = 0, iret = 0;
  std::array<float, GD_MXANL> anl{};
  std::array<float, GD_MXNAV> nav{};
  GD_OPEN(path, false, GD_MXANL, GD_MXNAV, iacss, anl, nav, maxgrd, iret);
  EXPECT_EQ(iret, 0) << path;
  // An ASSERT cannot be used in a function that returns a value, so the return is explicit. The
  // caller gets an empty list, which its size or emptiness check reports.
  if (iret != 0) return out;
  if (iacss_out) *iacss_out = iacss;
  int ngrd = 0;
  std::string first(20, ' '), last(20, ' ');
  GD_NGRD(iacss, ngrd, first, last, iret);
  // Grid numbers start at 1 and run through ngrd itself.
  for (int n = 1; n <= ngrd; ++n) {
    std::string t1, t2, parm;
    int l1 = 0, l2 = 0, vc = 0;
    GD_GIDN(iacss, n, t1, t2, l1, l2, vc, parm, iret);
    EXPECT_EQ(iret, 0) << path << " grid " << n;
    Read r;
    std::vector<std::int32_t> hdr;
    // The fetch gets no grid number, just the identity that GD_GIDN listed for n, so listing and
    // lookup have to agree for the right grid to come back.
    GD_RDAT(iacss, t1, t2, l1, l2, vc, parm, r.grid, r.igx, r.igy, hdr, r.iret);
    r.parm = parm;
    out.push_back(std::move(r));
  }
  return out;
}

// The reference values: 45 rows of 53, the first row southernmost.
std::vector<double> csv_values(const std::string& path) {
  // A file that does not open yields no lines and an empty vector, which the caller's check
  // against 45 x 53 = 2385 values turns into a failure.
  std::ifstream in(path);
  std::vector<double> v;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::stringstream ss(line);
    std::string item;
    while (std::getline(ss, item, ',')) v.push_back(std::stod(item));
  }
  return v;
}

}  // namespace

TEST(GdReal, EveryGridOfEveryFileByItsIdentity) {
  const std::string d = gempak_dir();
  if (d.empty()) ZV_SKIP_MISSING() << "no GEMPAK samples";
  gd_reset();
  std::vector<std::string> files;
  for (const auto& e : fs::directory_iterator(d))
    if (e.path().extension() == ".grd") files.push_back(e.path().string());
  // Directory order is unspecified; sorting makes the files run in the same order each time.
  std::sort(files.begin(), files.end());
  ASSERT_GE(files.size(), 14u);
  int grids = 0;
  for (const auto& p : files) {
    SCOPED_TRACE(p);
    const auto all = read_all(p);
    EXPECT_FALSE(all.empty());
    for (const auto& r : all) {
      EXPECT_EQ(r.iret, 0) << r.parm;
      EXPECT_EQ(r.grid.size(), static_cast<std::size_t>(r.igx) * static_cast<std::size_t>(r.igy));
      // Nothing here closes a file, so this relies on the file just read by read_all being the one
      // found under number 1.
      const GdFile& g = *gd_file(1);
      std::string proj;
      int kx = 0, ky = 0, ier = 0;
      GR_RNAV(g.navblk, proj, kx, ky, ier);
      EXPECT_EQ(r.igx, kx);
      EXPECT_EQ(r.igy, ky);
      ++grids;
    }
  }
  // A lower bound, so that further sample files can be added without a change here.
  EXPECT_GE(grids, 20);
}

TEST(GdReal, FourPackingsOfOneFieldMatchTheirValues) {
  const std::string d = gempak_dir();
  if (d.empty()) ZV_SKIP_MISSING() << "no GEMPAK samples";
  gd_reset();
  for (const char* name : {"none", "grib", "dec", "diff"}) {
    SCOPED_TRACE(name);
    const auto ref = csv_values(d + "/" + name + ".values.csv");
    ASSERT_EQ(ref.size(), 45u * 53u);
    const auto all = read_all(d + "/" + name + ".grd");
    ASSERT_EQ(all.size(), 1u);
    const Read& r = all[0];
    ASSERT_EQ(r.iret, 0);
    // The name comes back padded to twelve characters: TMPK and eight blanks.
    EXPECT_EQ(r.parm, "TMPK        ");
    ASSERT_EQ(r.igx, 53);
    ASSERT_EQ(r.igy, 45);
    double worst = 0.0;
    // Grid and reference are compared index by index with no reordering, because both begin with
    // the southernmost row. Keeping the largest error gives one figure to report instead of up to
    // 2385.
    for (std::size_t k = 0; k < ref.size(); ++k) worst = std::max(worst, std::fabs(r.grid[k] - ref[k]));
    EXPECT_LE(worst, 0.0002);
  }
}

TEST(GdReal, BigAndLittleEndianGridsAreEqual) {
  const std::string d = gempak_dir();
  if (d.empty()) ZV_SKIP_MISSING() << "no GEMPAK samples";
  gd_reset();
  const auto b = read_all(d + "/big_endian.grd");
  const auto l = read_all(d + "/little_endian.grd");
  ASSERT_EQ(b.size(), l.size());
  ASSERT_FALSE(b.empty());
  for (std::size_t k = 0; k < b.size(); ++k) {
    ASSERT_EQ(b[k].iret, 0);
    EXPECT_EQ(b[k].parm, l[k].parm);
    ASSERT_EQ(b[k].grid.size(), l[k].grid.size());
    // Compares bit patterns, which is stricter than comparing floats: 0.0 and -0.0 would count as
    // different.
    EXPECT_EQ(0, std::memcmp(b[k].grid.data(), l[k].grid.data(), b[k].grid.size() * sizeof(float)));
  }
}

TEST(GdReal, NavigationOfEachProjection) {
  const std::string d = gempak_dir();
  if (d.empty()) ZV_SKIP_MISSING() << "no GEMPAK samples";
  gd_reset();
  // Expected navigation of a file: the projection name blank-padded to four characters, columns,
  // rows and number of grids.
  struct Case {
    const char* file;
    const char* proj;
    int kx, ky, ngrd;
  };
  const Case cases[] = {
      {"ced.grd", "CED ", 614, 428, 1},           {"lcc.grd", "LCC ", 614, 428, 1},
      {"mercator.grd", "MER ", 151, 113, 1},      {"stereographic.grd", "STR ", 53, 45, 1},
      {"eta_740403_1200_f006.grd", "LCC ", 185, 129, 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    int iacss = 0, maxgrd = 0, iret = 0;
    std::array<float, GD_MXANL> anl{};
    std::array<float, GD_MXNAV> nav{};
    GD_OPEN(d + "/" + c.file, false, GD_MXANL, GD_MXNAV, iacss, anl, nav, maxgrd, iret);
    ASSERT_EQ(iret, 0);
    std::string proj;
    int kx = 0, ky = 0;
    // The projection is read from the block that GD_OPEN handed back, not from the open file's own
    // copy as in the first test.
    GR_RNAV(nav, proj, kx, ky, iret);
    EXPECT_EQ(iret, 0);
    EXPECT_EQ(proj, c.proj);
    EXPECT_EQ(kx, c.kx);
    EXPECT_EQ(ky, c.ky);
    int ngrd = 0;
    std::string first(20, ' '), last(20, ' ');
    GD_NGRD(iacss, ngrd, first, last, iret);
    EXPECT_EQ(ngrd, c.ngrd);
  }
  // The six grids of the Eta file at one time: the 10-metre winds (height
  // coordinate) before the surface grids (coordinate 0), file order within.
  const auto all = read_all(d + "/eta_740403_1200_f006.grd");
  std::vector<std::string> parms;
  // Drops the blank padding, leaving four letters to compare.
  for (const auto& r : all) parms.push_back(r.parm.substr(0, 4));
  EXPECT_EQ(parms, (std::vector<std::string>{"VREL", "UREL", "TMPF", "DWPF", "PMSL", "THTE"}));
}

TEST(GdReal, SurfaceAndSoundingFilesAreNotGridFiles) {
  const std::string d = gempak_dir();
  if (d.empty()) ZV_SKIP_MISSING() << "no GEMPAK samples";
  gd_reset();
  for (const char* name : {"oun_sfc.gem", "msn_std_sfc.sfc", "climate.sfc", "merged_nopack.snd",
                           "msn_hrrr_mrg.snd"}) {
    SCOPED_TRACE(name);
    int igdfln = 0, navsz = 0, ianlsz = 0, ihdrsz = 0, maxgrd = 0, iret = 0;
    std::array<float, GD_MXNAV> nav{};
    std::array<float, GD_MXANL> anl{};
    GD_OFIL(d + "/" + name, false, false, igdfln, navsz, nav, ianlsz, anl, ihdrsz, maxgrd, iret);
    // The two entry points answer differently for the same file: GD_OFIL gives -7 and GD_OPEN
    // gives -2. Both codes are pinned, and iacss has to stay 0 so that no file number is handed
    // out.
    EXPECT_EQ(iret, -7);
    int iacss = 0;
    GD_OPEN(d + "/" + name, false, GD_MXANL, GD_MXNAV, iacss, anl, nav, maxgrd, iret);
    EXPECT_EQ(iret, -2);
    EXPECT_EQ(iacss, 0);
  }
}
