// The grid fetch's request translation, the listing's level codes and
// names, and the listing and fetch of the real sample grid files: every
// listed field is fetched and equals the grid read by its identity.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "common/filinf.h"
#include "common/missing.h"
#include "common/runlog.h"
#include "gempak/dgget.h"
#include "gempak/gdfile.h"
#include "gempak/gdinfo.h"
#include "gempak/gdread.h"
#include "gempak/lvutil.h"
#include "support/progdir.h"
#include "support/missing.h"

using namespace zv;
namespace fs = std::filesystem;

namespace {

// Returns an empty string when the sample directory is unset or the eta file is not in it, and the
// callers test for empty to skip. That one file stands as proof for the whole set, and the eta
// test below opens it by name.
std::string gempak_dir() {
  const std::string d = zvtest::extdata_dir();
  return d.empty() || !fs::exists(d + "/gempak/eta_740403_1200_f006.grd") ? std::string() : d + "/gempak";
}

// Keeps the run log open for the life of a test. Declare it after the ProgDir it takes, so that it
// is destroyed first and the log is closed while the directory object still exists.
struct LogFile {
  std::string path;
  explicit LogFile(const zvtest::ProgDir& pd) : path(pd.at("ZORVANTIX.LOG")) { runlog_open(path); }
  ~LogFile() { runlog_close(); }
  // Reads the log through a second stream while the run log is still open, so a line is found only
  // once it has been written out to disk.
  std::string text() const {
    std::ifstream f(path);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
  }
};

}  // namespace

// Each good row runs both steps: gem_request turns name, level and hour into texts, then
// gem_request_id turns those texts into the numeric identity. A layer code names its middle: B090
// gives 180 to 0, and S830 gives 7200 to 9400 around 8300. S995 is a single level, 995 * 10 =
// 9950.
TEST(GemRequest, TranslationTable) {
  struct Case {
    const char* name;
    const char* level;
    int hour;
    const char* parm;     // first four characters expected
    const char* time;     // grid time text
    const char* vcoord;
    // An l2 of -1 marks a single level. In rows with a nonzero status only parm and status are
    // compared; their time, vcoord and levels are not checked.
    int l1, l2, status;
  } cases[] = {
      {"TEMP", " 500", 6, "TMPK", "740403/1200F006", "PRES", 500, -1, 0},
      {"HGHT", "1000", 120, "HGHT", "740403/1200F120", "PRES", 1000, -1, 0},
      {"HGHT", " 850", 36, "HGHT", "740403/1200F036", "PRES", 850, -1, 0},
      {"TMPK", "B090", 0, "TMPK", "740403/1200F000", "PDLY", 180, 0, 0},
      {"TMPK", "B015", 0, "TMPK", "740403/1200F000", "PDLY", 30, 0, 0},
      {"TMPK", "S995", 0, "TMPK", "740403/1200F000", "SGMA", 9950, -1, 0},
      {"TMPK", "S830", 0, "TMPK", "740403/1200F000", "SGMA", 7200, 9400, 0},
      {"PRES", "P+15", 0, "PRES", "740403/1200F000", "POTV", 1500, -1, 0},
      {"PRES", "P+02", 0, "PRES", "740403/1200F000", "POTV", 2, -1, 0},
      {"PRES", "P-07", 0, "PRES", "740403/1200F000", "POTV", -700, -1, 0},
      {"PMSL", "0000", 0, "PMSL", "740403/1200F000", "NONE", 538976304, -1, 0},
      {"PMSL", " SFC", 0, "PMSL", "740403/1200F000", "NONE", 0, -1, 0},
      {"HGHT", "TROP", 0, "HGHT", "740403/1200F000", "TROP", 0, -1, 0},
      {"HGHT", "0DEG", 0, "HGHT", "740403/1200F000", "FRZH", 0, -1, 0},
      {"UGRDXY", " 10M", 0, "UREL", "740403/1200F000", "HGHT", 10, -1, 0},
      {"VGRD", "H036", 0, "VREL", "740403/1200F000", "HGHT", 3658, -1, 0},
      {"TPCP06", " SFC", 6, "APCP", "740403/1200F006", "NONE", 0, -1, 0},
      {"DWPT", "  2M", 0, "DWPK", "740403/1200F000", "HGHT", 2, -1, 0},
      {"TMPK", "B999", 0, "TMPK", "", "PDLY", -1, -1, -23},
      {"TMPK", "S123", 0, "TMPK", "", "SGMA", -1, -1, -23},
      {"TMPK", "H999", 0, "TMPK", "", "HGHT", -1, -1, -23},
      {"TMPK", "P*12", 0, "TMPK", "", "POTV", -1, -1, -23},
      {"TMPK", " MSL", 0, "TMPK", "", "", -1, -1, -23},
      {"TMPK", " 500", 1000, "TMPK", "", "PRES", -1, -1, -22},
      {"TMPK", " 500", -1, "TMPK", "", "PRES", -1, -1, -22},
  };
  for (const auto& c : cases) {
    // The brackets make leading blanks in the level visible in a failure message.
    SCOPED_TRACE(std::string(c.name) + " [" + c.level + "] " + std::to_string(c.hour));
    const GemRequest rq = gem_request(c.name, Name4(c.level), c.hour, 1974, 4, 3, 12);
    // Checked before the status, because a refused request must still carry the translated name,
    // padded to twelve characters.
    EXPECT_EQ(rq.parm.substr(0, 4), c.parm);
    EXPECT_EQ(rq.parm.size(), 12u);
    if (c.status != 0) {
      EXPECT_EQ(rq.status, c.status);
      continue;
    }
    // A failed request must not go on to gem_request_id. The ASSERT ends the whole test, so the
    // rows after it are not run.
    ASSERT_EQ(rq.status, 0);
    EXPECT_EQ(rq.gdtime, c.time);
    EXPECT_EQ(rq.vcoord, c.vcoord);
    GemGridId id;
    ASSERT_EQ(gem_request_id(rq, "", "", id), 0);
    EXPECT_EQ(id.level1, c.l1);
    EXPECT_EQ(id.level2, c.l2);
    // The identity's times may be padded with blanks, so they are trimmed first. An all-blank
    // time2 means the grid has one time, not a range.
    EXPECT_EQ(std::string(rtrim(id.time1)), c.time);
    EXPECT_TRUE(rtrim(id.time2).empty());
  }
  // A pressure level is read back from its text: level count 0.
  const GemRequest p = gem_request("TEMP", Name4(" 500"), 6, 1974, 4, 3, 12);
  EXPECT_EQ(p.nlev, 0);
  EXPECT_EQ(p.levtext, "500");
  // Only four letters are compared; "TPCP" keeps the rest after "APCP".
  EXPECT_EQ(gem_request("UGRDXY", Name4(" 10M"), 0, 1974, 4, 3, 12).parm, "UREL        ");
  EXPECT_EQ(gem_request("TPCP06", Name4(" SFC"), 0, 1974, 4, 3, 12).parm, "APCP06      ");
  // The year's last two digits, month and day with leading zeros.
  EXPECT_EQ(gem_request("TEMP", Name4(" 500"), 6, 2007, 3, 9, 0).gdtime, "070309/0000F006");
  // A two-digit year works like a four-digit one, as only the last two digits are used. The file
  // tests rely on this when they pass on inv.yr, which is 74 for the eta sample.
  EXPECT_EQ(gem_request("TEMP", Name4(" 500"), 6, 99, 12, 31, 18).gdtime, "991231/1800F006");
}

// The texts carry the number as well as the words, and a code past the end of the table, -33,
// gives an empty text. The last check is the sum 48 + 8192 + 2097152 + 536870912 = 538976304, the
// level1 that the translation table expects for "0000".
TEST(GemRequest, StatusTexts) {
  EXPECT_EQ(dg_status_text(-7), "-7 = grid cannot be found");
  EXPECT_EQ(dg_status_text(-8), "-8 = grid is the wrong size");
  EXPECT_EQ(dg_status_text(-24), "-24 = IVCORD is invalid");
  EXPECT_EQ(dg_status_text(-32), "-32 = invalid file number");
  EXPECT_EQ(dg_status_text(-33), "");
  // "0000" is the four characters "0   " taken as a little-endian integer.
  EXPECT_EQ(538976304, '0' | ' ' << 8 | ' ' << 16 | ' ' << 24);
}

// This is the way back from stored levels to codes. Layers are named by their middle: 180 and 150
// give B165, 3300 and 10000 give 6650 and so S665. It is not one to one, since POTV 15 and 1500
// both give P+15, and levels without a code are refused.
TEST(GemListing, LevelCodesAndNames) {
  struct Case {
    const char* vc;
    int l1, l2;
    const char* code;  // nullptr: not listed
  } cases[] = {
      {"PRES", 500, -1, " 500"}, {"PRES", 1000, -1, "1000"}, {"PRES", 10000, -1, nullptr},
      {"HGHT", 3658, -1, "H036"}, {"HGHT", 10, -1, " 10M"},  {"HGHT", 2, -1, "  2M"},
      {"HGHT", 500, -1, nullptr}, {"TROP", 0, -1, "TROP"},   {"FRZH", 0, -1, "0DEG"},
      {"NONE", 0, -1, "0000"},    {"PDLY", 180, 0, "B090"},  {"PDLY", 30, 0, "B015"},
      {"PDLY", 180, 150, "B165"}, {"PDLY", 10, 0, nullptr},  {"SGMA", 9950, -1, "S995"},
      {"SGMA", 3300, 10000, "S665"}, {"POTV", 15, -1, "P+15"}, {"POTV", 2, -1, "P+02"},
      {"POTV", -2, -1, "P-02"}, {"POTV", -7, -1, nullptr},   {"POTV", 1500, -1, "P+15"}, {"THTA", 300, -1, nullptr},
  };
  for (const auto& c : cases) {
    Name4 code;
    const bool ok = gem_level_code(c.vc, c.l1, c.l2, code);
    EXPECT_EQ(ok, c.code != nullptr) << c.vc << " " << c.l1;
    // EXPECT_EQ above does not stop the test, so both are checked here; a null expected code must
    // not reach the string comparison.
    if (ok && c.code) {
      EXPECT_EQ(code.str(), c.code) << c.vc << " " << c.l1;
    }
  }
  // Names come back padded to twelve characters. ACPC06 loses its suffix, while TMPKX, which only
  // begins like a known name, passes unchanged.
  EXPECT_EQ(gem_list_name("TMPK"), "TEMP        ");
  EXPECT_EQ(gem_list_name("UREL"), "UGRD        ");
  EXPECT_EQ(gem_list_name("DPDK"), "DPDP        ");
  EXPECT_EQ(gem_list_name("ACPC06"), "TPCP        ");
  EXPECT_EQ(gem_list_name("TMPKX"), "TMPKX       ");
}

// Every sample grid file: the listing holds only fields the fetch reads, and
// each fetched field equals the grid read by its identity (missing points
// as 9.9E31).  Surface, sounding and unreadable files are refused.
TEST(GemListing, RealFilesListExactlyWhatTheFetchReads) {
  const std::string d = gempak_dir();
  if (d.empty()) ZV_SKIP_MISSING() << "no sample GEMPAK files";
  zvtest::ProgDir pd;
  LogFile log(pd);
  // Counted so that the minimums at the end fail if the loop finds too few files or fields to
  // prove anything.
  int files = 0, fields = 0;
  for (const auto& e : fs::directory_iterator(d)) {
    const std::string path = e.path().string();
    const std::string ext = e.path().extension().string();
    if (ext != ".grd" && ext != ".sfc" && ext != ".snd" && ext != ".gem") continue;
    SCOPED_TRACE(path);
    GemInventory inv;
    const int st = GDINFO(path, inv);
    if (ext != ".grd") {
      EXPECT_EQ(st, -2);
      EXPECT_FALSE(inv.reason.empty());
      continue;
    }
    const std::string base = e.path().filename().string();
    // These two open as grid files, but none of their grids can be listed, so they give -12 and
    // not the -2 of a wrong file type.
    if (base == "multi_time.grd" || base == "multilevel_multidate.grd") {
      EXPECT_EQ(st, -12);
      EXPECT_EQ(inv.reason, "NO GRIDS THE PROGRAM CAN READ");
      continue;
    }
    ASSERT_EQ(st, 0) << inv.reason;
    ++files;
    // The loops here start at entry 1 and pass over entry 0, so two entries mean at least one
    // field to fetch.
    ASSERT_GE(inv.fields.size(), 2u);
    // GETITGEMPK takes neither a path nor a run date. The date reaches it through FILINF, and
    // nothing but the GDINFO call above has named the file to it, so both must come before the
    // fetch.
    FILINF.IRUNYR = inv.yr;
    FILINF.IRUNMO = inv.mo;
    FILINF.IRUNDY = inv.da;
    FILINF.IRUNHR = inv.hr;
    const int nx = inv.gds[1], ny = inv.gds[2];
    // The identities of the file's grids, by the same order as the listing.
    int iacss = 0, maxgrd = 0, ier = 0;
    GD_OPEN(path, false, 0, 0, iacss, {}, {}, maxgrd, ier);
    ASSERT_EQ(ier, 0);
    for (std::size_t k = 1; k < inv.fields.size(); ++k) {
      const GemField& f = inv.fields[k];
      SCOPED_TRACE(f.name.str() + " " + f.level.str() + " " + std::to_string(f.hour));
      // The listing writes "0000" for level 0 of NONE, but a request for "0000" asks for level
      // 538976304. " SFC" is the request that gives level 0, so the code is exchanged before
      // fetching.
      const Name4 lv = f.level == "0000" ? Name4(" SFC") : f.level;
      std::vector<float> got(static_cast<std::size_t>(nx) * ny, 0.0f);
      int gst = 0;
      GETITGEMPK(f.name.view(), got.data(), nx, ny, lv, f.hour, gst);
      ASSERT_EQ(gst, 0);
      // The same grid by its identity.
      const GemRequest rq = gem_request(f.name.view(), lv, f.hour, inv.yr, inv.mo, inv.da, inv.hr);
      GemGridId id;
      ASSERT_EQ(gem_request_id(rq, "", "", id), 0);
      std::vector<float> ref;
      std::vector<std::int32_t> hdr;
      int igx = 0, igy = 0;
      GD_RDAT(iacss, id.time1, id.time2, id.level1, id.level2, id.ivcord, id.parm, ref, igx, igy, hdr, ier);
      // Grids stored without an "F" forecast are read at hour 0.
      for (char type : {'A', 'G', 'I'}) {
        // Goes on to the next type only while the read gives -12 and the hour is 0. Any other
        // result, good or bad, ends the search and is judged by the ASSERT below.
        if (ier != -12 || f.hour != 0) break;
        // Copied afresh from id.time1 on each pass, because the replacement removes the 'F' that
        // find looks for: 740403/1200F000 becomes 740403/1200A000, then G, then I.
        std::string t = id.time1;
        t[t.find('F')] = type;
        GD_RDAT(iacss, t, id.time2, id.level1, id.level2, id.ivcord, id.parm, ref, igx, igy, hdr, ier);
      }
      ASSERT_EQ(ier, 0);
      // Guards the loop below, which indexes got by the size of ref.
      ASSERT_EQ(ref.size(), got.size());
      const float miss = dm_record_missing();
      int mismatch = 0;
      for (std::size_t p = 0; p < ref.size(); ++p) {
        // The direct read leaves missing points at the file library's own value, while the fetch
        // hands them out as RMISSD, so the reference is converted before an exact comparison.
        const float want = ref[p] == miss ? RMISSD : ref[p];
        if (!(got[p] == want)) ++mismatch;
      }
      EXPECT_EQ(mismatch, 0);
      ++fields;
    }
  }
  EXPECT_GE(files, 10);
  EXPECT_GE(fields, 16);
  const std::string text = log.text();
  // A grid left out of the listing must leave a log line with its number, name and reason.
  EXPECT_NE(text.find("GR_LIST: GRID 1 TMPK LEFT OUT, IT HAS A SECOND GRID TIME"), std::string::npos);
  EXPECT_NE(text.find("GR_LIST: GRID 1 STPC LEFT OUT, NO LEVEL CODE"), std::string::npos);
}

TEST(GemListing, EtaSampleNamesLevelsAndHour) {
  const std::string d = gempak_dir();
  if (d.empty()) ZV_SKIP_MISSING() << "no sample GEMPAK files";
  zvtest::ProgDir pd;
  LogFile log(pd);
  GemInventory inv;
  ASSERT_EQ(GDINFO(d + "/eta_740403_1200_f006.grd", inv), 0);
  EXPECT_EQ(inv.gds[0], 3);
  EXPECT_EQ(inv.yr, 74);
  EXPECT_EQ(inv.mo, 4);
  EXPECT_EQ(inv.da, 3);
  EXPECT_EQ(inv.hr, 12);
  // Sets drop order and repeats, so this shows which names and levels occur, not how they pair or
  // how often.
  std::set<std::string> names, levels;
  for (std::size_t k = 1; k < inv.fields.size(); ++k) {
    names.insert(inv.fields[k].name.str());
    levels.insert(inv.fields[k].level.str());
    EXPECT_EQ(inv.fields[k].hour, 6);
  }
  // The names in the fields are eight characters wide, not the twelve of gem_list_name, and the
  // blanks count in the comparison.
  EXPECT_EQ(names, (std::set<std::string>{"DWPF    ", "PMSL    ", "THTE    ", "TMPF    ", "UGRD    ", "VGRD    "}));
  EXPECT_EQ(levels, (std::set<std::string>{" 10M", "0000"}));
  // A field the file does not hold: -7 with its line, whatever the trace flag.
  FILINF.IRUNYR = 1974;
  FILINF.IRUNMO = 4;
  FILINF.IRUNDY = 3;
  FILINF.IRUNHR = 12;
  std::vector<float> g(static_cast<std::size_t>(inv.gds[1]) * inv.gds[2]);
  int st = 0;
  GETITGEMPK("HGHT", g.data(), inv.gds[1], inv.gds[2], Name4(" 500"), 6, st);
  EXPECT_EQ(st, -7);
  // B999 fails in the translation, as in the table above, so this is -23 although the file does
  // hold PMSL.
  GETITGEMPK("PMSL", g.data(), inv.gds[1], inv.gds[2], Name4("B999"), 6, st);
  EXPECT_EQ(st, -23);
  // A grid of another size than the caller's: -8.
  GETITGEMPK("PMSL", g.data(), inv.gds[1] - 1, inv.gds[2], Name4(" SFC"), 6, st);
  EXPECT_EQ(st, -8);
  // The same field with the right size must succeed after three failures, so a failed fetch may
  // not spoil the next one.
  GETITGEMPK("PMSL", g.data(), inv.gds[1], inv.gds[2], Name4(" SFC"), 6, st);
  EXPECT_EQ(st, 0);
  const std::string text = log.text();
  EXPECT_NE(text.find("-7 = grid cannot be found"), std::string::npos);
  EXPECT_NE(text.find("-23 = LEVEL is invalid"), std::string::npos);
  EXPECT_NE(text.find("-8 = grid is the wrong size"), std::string::npos);
}

// The same grids written in both byte orders list alike at hour 0 (stored
// without an "F" forecast) and fetch alike.
TEST(GemListing, BothByteOrdersListAndFetchAlike) {
  const std::string d = gempak_dir();
  if (d.empty()) ZV_SKIP_MISSING() << "no sample GEMPAK files";
  zvtest::ProgDir pd;
  LogFile log(pd);
  // Index 0 holds the big-endian file and index 1 the little-endian one, following the order of
  // the loop.
  std::vector<std::vector<float>> grids[2];
  std::vector<std::string> listed[2];
  int k = 0;
  for (const char* f : {"big_endian.grd", "little_endian.grd"}) {
    GemInventory inv;
    ASSERT_EQ(GDINFO(d + "/" + f, inv), 0) << f;
    // Set again for each file, since the fetch builds its grid time from these shared values.
    FILINF.IRUNYR = inv.yr;
    FILINF.IRUNMO = inv.mo;
    FILINF.IRUNDY = inv.da;
    FILINF.IRUNHR = inv.hr;
    for (std::size_t n = 1; n < inv.fields.size(); ++n) {
      const GemField& e = inv.fields[n];
      EXPECT_EQ(e.hour, 0);
      listed[k].push_back(e.name.str() + e.level.str());
      std::vector<float> g(static_cast<std::size_t>(inv.gds[1]) * inv.gds[2]);
      int st = 0;
      GETITGEMPK(e.name.view(), g.data(), inv.gds[1], inv.gds[2], e.level == "0000" ? Name4(" SFC") : e.level,
                 e.hour, st);
      ASSERT_EQ(st, 0) << f;
      grids[k].push_back(std::move(g));
    }
    ++k;
  }
  // Two empty lists would compare equal, so at least one field is required first.
  ASSERT_FALSE(listed[0].empty());
  // Vectors are compared, so the order of the listing must match too, and the grids must agree
  // value for value without a tolerance.
  EXPECT_EQ(listed[0], listed[1]);
  EXPECT_EQ(grids[0], grids[1]);
}
