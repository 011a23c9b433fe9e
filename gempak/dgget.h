#pragma once
// The grid fetch of a GEMPAK grid file: the program's request (parameter,
// level code, forecast hour of the open run) turned into a GEMPAK grid
// request (parameter, grid time, levels, vertical coordinate), and the small
// request layer (DG_) that checks it and reads the grid through GD_RDAT.
//
// Statuses of the request layer (each written as one line to the run log by
// DG_GETS, whatever the trace flag): -7 grid cannot be found, -8 grid is the
// wrong size, -21 stack is empty, -22 TIME is invalid, -23 LEVEL is invalid,
// -24 IVCORD is invalid, -32 invalid file number; DG_NFIL: -33 too many files
// or a bad list, -62 a file did not open, -30 its grid times cannot be read.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/text.h"

namespace zv {

inline constexpr int DG_MAXFIL = 8;

// The GEMPAK request of one program request.
struct GemRequest {
  std::string parm;        // GEMPAK parameter (blank-padded to 12)
  std::string gdtime;      // grid time text YYMMDD/HHMMFhhh
  std::string vcoord;      // "PRES", "HGHT", "NONE", "PDLY", "SGMA", "POTV", "TROP", "FRZH"
  int level1 = -1, level2 = -1;
  int nlev = 0;            // 0: the level comes from levtext
  std::string levtext;     // the level as digits (pressure codes)
  int status = 0;          // 0, -22 (hour or run time out of range), -23 (level code not known)
};

// The translation of GETITGEMPK: name (first eight characters), level code,
// forecast hour and the run time (year of four or two digits, month, day,
// hour).
GemRequest gem_request(std::string_view name, const Name4& level, int hour, int yr, int mo, int da,
                       int hr);

// The checked request as GD_RDAT takes it.
struct GemGridId {
  std::string time1, time2;  // 20 characters each
  int level1 = -1, level2 = -1, ivcord = 0;
  std::string parm;          // 12 characters
};
// DG_TOPS's conversion of a request against a file's first and last grid
// times: 0, -22, -23 or -24.
int gem_request_id(const GemRequest& rq, std::string_view firstm, std::string_view lasttm, GemGridId& id);

// The text of a request-layer status ("-7 = grid cannot be found"), empty
// for codes without one.
std::string dg_status_text(int code);

// DG_NFIL(file list separated by "+", output file name, status).
void DG_NFIL(std::string_view gdfile, std::string_view gdoutf, int& iret);
// The files of the request table as DG_NFIL takes them ("a+b"; empty when
// none is set).
std::string dg_file_list();
// DG_GETS(parameter, level count, grid, columns, rows expected, status):
// the request set by GETITGEMPK on file entry 1.
void DG_GETS(std::string_view parm, int nlev, std::vector<float>& grid, int nx, int ny, int& iret);
void DG_TOPS(std::string_view parm, int nlev, GemGridId& id, int& iret);
void DG_GRDR(const GemGridId& id, std::vector<float>& grid, int nx, int ny, int& iret);
void DG_NRDT(int ifn, const GemGridId& id, std::vector<float>& grid, int nx, int ny, int& iret);

// GETITGEMPK(name, grid of nx x ny values, level code, hour, status): the run
// time comes from FILINF.  Missing points of the record (-9999.0, or a
// GRIB2-packed record's own missing value) become 9.9E31.
void GETITGEMPK(std::string_view name, float* grid, int nx, int ny, const Name4& level, std::int16_t hour,
                int& iret);

// Forget the request file table (a new run, tests).
void dg_reset();

}  // namespace zv
