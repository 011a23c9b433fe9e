#pragma once
// GEMPAK grid files: the table of open grid files, their sorted time and
// grid lists, and the conversions between a column header and a grid
// identity; the navigation and analysis blocks and the level and time texts
// of a grid request (GR_).
//
// A grid file is a data-management file of type 3 with one row, one column
// per grid under the ten keys GDT1 GTM1 GDT2 GTM2 GLV1 GLV2 GVCD GPM1 GPM2
// GPM3, a part "GRID" and the file headers "NAVB" (navigation, up to 256
// reals) and "ANLB" (analysis, up to 128 reals; may be absent).
//
// The table has one slot per data-management slot.  A file is named by its
// access number, the count of new files opened during the run; GD_FCHK turns
// an access number (or, failing that, a slot number 1 to 8) into the slot.
// The time list holds the distinct grid times in order; the grid list holds
// the columns grouped by time, in each time by the key GVCD x 1,000,000 +
// GLV1 (+ 100,000 when GLV1 is 0) descending, equal keys in file order.
// Both lists grow with the file (the directory load has bounded the
// columns); the grid list is built on the first GD_GIDN after a change.
//
// Statuses: -2 the data-management open failed, -3 its close failed, -4 file
// number 0 or less or slot not open, -6 (GR_RNAV) unusable navigation, -7
// not a grid file (type, part "GRID" or keys), -8 no navigation block, -9
// the grid's first time is missing, -10 analysis type not 1 or 2, -12 grid
// number outside the file, -13 grid header longer than 128 words, -14 blank
// file name, -16 file number above 8 that no slot has as access number,
// -17 access counter exhausted.  GR_LEVL: -2 a level is not an integer;
// GR_GTIM: -1 a time cannot be completed.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "gempak/tiutil.h"

namespace zv {

inline constexpr int GD_MXNAV = 256;   // words of the navigation block
inline constexpr int GD_MXANL = 128;   // words of the analysis block
inline constexpr int GD_MXHDR = 128;   // largest grid part header
inline constexpr int GD_NKEYS = 10;    // column keys of a grid

// One grid of the grid list.
struct GdEntry {
  int col = 0;            // column of the data-management file
  std::int64_t key = 0;   // sort key within its time
};

// One slot of the grid-file table.
struct GdFile {
  int idmfil = 0;                    // data-management file; -1 closed, 0 never opened
  int khdrln = 0;                    // grid header words (part header length - 2)
  std::array<float, GD_MXNAV> navblk{};
  int lnavbl = 0;
  std::array<float, GD_MXANL> anlblk{};
  int lanlbl = 0;                    // 0: the file has no analysis block
  int maxgrd = 0;                    // columns of the file
  std::string name;                  // as given at the open (blank when closed)
  std::string dmpath;                // the data-management slot's file at the open
  int iacss = 0;                     // access number (0 when closed)
  std::vector<GridTime3> times;      // sorted grid times
  int ngrid = 0;                     // grids added to the time list
  std::vector<GdEntry> grids;        // grid list (valid when listed)
  bool listed = false;
  // The grid list as GD_GIDN numbers it: entry n-1 is grid n.
};

// The slot (1 to 8) or nullptr.
const GdFile* gd_file(int igdfln);

void GD_OPEN(std::string_view filnam, bool wrtflg, int mxanl, int mxnav, int& iacss,
             std::span<float> anlblk, std::span<float> rnvblk, int& maxgrd, int& iret);
void GD_OFIL(std::string_view filnam, bool wrtflg, bool shrflg, int& igdfln, int& navsz,
             std::span<float> rnvblk, int& ianlsz, std::span<float> anlblk, int& ihdrsz,
             int& maxgrd, int& iret);
void GD_FCHK(int iacss, int& igdfln, int& iret);
void GD_CLOS(int iacss, int& iret);
void GD_SRTT(int igdfln, int& iret);
void GD_ADDT(int igdfln, const GridTime3& intdtf, int& iret);
void GD_SRTL(int igdfln, int& iret);
// Time texts are 20 characters, the parameter 12.
void GD_GIDN(int iacss, int ignum, std::string& gdattm1, std::string& gdattm2, int& level1,
             int& level2, int& ivcord, std::string& parm, int& iret);
void GD_NGRD(int iacss, int& numgrd, std::string& firstm, std::string& lasttm, int& iret);
void GD_HTOI(std::span<const std::int32_t> ighd, std::string& gdattm1, std::string& gdattm2,
             int& level1, int& level2, int& ivcord, std::string& parm, int& iret);
void GD_ITOH(std::string_view gdattm1, std::string_view gdattm2, int level1, int level2,
             int ivcord, std::string_view parm, std::span<std::int32_t> ighd, int& iret);

void GR_RNAV(std::span<const float> rnvblk, std::string& proj, int& kx, int& ky, int& iret);
void GR_RBAN(std::span<const float> anlblk, float& deltan, float& deltax, float& deltay,
             std::array<float, 4>& gbnds, std::array<float, 4>& ebnds, std::array<float, 4>& dbnds,
             std::array<int, 4>& iextnd, int& iret);
void GR_LEVL(std::string_view glevel, int& level1, int& level2, int& iret);
void GR_GTIM(std::string_view gdtime, std::string_view firstm, std::string_view lasttm,
             std::string& gdtim1, std::string& gdtim2, int& iret);

// Back to the state of a fresh run (table empty, access counter 0).
void gd_reset();

}  // namespace zv
