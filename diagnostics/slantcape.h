#pragma once
// Slantwise CAPE: parcels started at nearly saturated levels below 400 hPa
// where the upright surface CAPE is small are moved for three hours along
// slanted three-dimensional paths that keep their along-flow momentum
// (absolute momentum of the geostrophic flow), and the CAPE and CIN of each
// parcel against the environment met along its path are credited to every
// grid point the path passes; a point keeps the path with the largest CAPE.
//
// Words: "SCAPE" (J/kg), "SCIN" (J/kg), "SCAPEP" (start pressure of the best
// path, hPa) and "SCPTP" (1 where the best path's positive area between 0 and
// -20 C is at least 75 J/kg and its parcel ends at -17.5 C or colder, else 0).
#include <cstdint>
#include <string_view>
#include <vector>

#include "common/gridnavvalue.h"
#include "common/progress.h"

namespace zv {

// Trilinear interpolation in one cell: the corners v<x><y><z>, the fractions
// fy, fx, fz; along x on the four x-edges, then along y, then along z.
float TRIPINT(float v000, float v100, float v010, float v110, float v001, float v101, float v011, float v111,
              float fy, float fx, float fz);

// The three-dimensional work fields of the path step: nlev levels of nx*ny
// points each, level 1 the highest pressure, value (k, i, j) (1-based) at
// (k-1)*nx*ny + (j-1)*nx + i-1.  Missing values are 1.0E25 or more in
// magnitude.
struct SlantFields {
  int nx = 0, ny = 0, nlev = 0;
  std::vector<float> pres;      // pressure (hPa)
  std::vector<float> u, v;      // grid wind (m/s)
  std::vector<float> omega;     // vertical motion (Pa/s)
  std::vector<float> cosa;      // direction of the geostrophic wind:
  std::vector<float> sina;      //   cosine and sine of its angle from the x axis
  std::vector<float> temp, dwpt;  // Celsius
  std::vector<float> lat;       // nx*ny latitude (degrees)
  double dx = 0;                // grid length (m)

  void resize(int nx_, int ny_, int nlev_);
  std::size_t points() const { return static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny); }
  std::size_t at(int k, int i, int j) const {
    return static_cast<std::size_t>(k - 1) * points() + static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(nx) +
           static_cast<std::size_t>(i - 1);
  }
};

// What one path gives back.
struct SlantPath {
  float scape = -9999.0f;  // CAPE of the path's parcel; -9999 when it credits nothing
  float scin = -9999.0f;   // its CIN (J/kg, negative), -9999 when exactly 0
  float flag = -9999.0f;   // 1.0 or -9999
  int npts = 0;            // path points (the start is point 1)
  std::vector<int> xpath, ypath;  // column and row of each point, rounded
  std::vector<float> t, td, p;    // the sounding met along the path
  std::vector<double> xs, ys;     // the positions of the points (grid units)
  std::vector<float> dts;         // the time step of each accepted step (s)
  int steps = 0;                  // path steps tried (accepted and rejected)
};

// The path of the parcel (t0, td0, p0) from column i, row j, level k (1-based)
// with the along-path wind w (m/s), vertical motion omega (Pa/s), direction
// angle (degrees from the x axis) and time step dt (s).  Columns pres(k, i, j)
// of the start column are the pressures of the level coordinate.  Never more
// than 100 points nor 2000 tried steps.
void NRTRAJ(const SlantFields& f, int i, int j, int k, float w, float omega, float angle, float dt, float t0,
            float td0, float p0, SlantPath& out);

// Result grids of the column scan (nx*ny each).
struct SlantResults {
  std::vector<float> scape, scin, scapep, scptp;
  long paths = 0;     // paths run
  long steps = 0;     // path steps tried
  long complete = 0;  // paths that ran their three hours and rose more than 50 hPa
  long positive = 0;  // paths of those with positive CAPE
};

// The scan over all columns: start levels, paths and crediting.  psfc and
// capesfc: surface pressure (hPa) and surface-based CAPE (J/kg).  The
// progress run, when given, advances by whole percent of columns scanned.
void slantwise_scan(const SlantFields& f, const float* psfc, const float* capesfc, SlantResults& out,
                    ProgressRun* progress = nullptr);

// The mode of a word: 1 "SCAPE", 2 "SCIN", 3 "SCAPEP", 4 "SCPTP", else 0.
int slantwise_mode(std::string_view word);

// The word's grid of the open file at the current hour into plane (nx*ny).
// hour: set to the current forecast hour.  status: that of the last field
// fetch of the level loop.  On every failure (unknown word, level list
// unreadable, no surface pressure or map geometry) the plane is 9.9E31.
// nav is the open grid's navigation.
void CALCSLANTWISECAPE(float* plane, int depth, const GridNav& nav, int nx, int ny, std::string_view word, int& hour,
                       int& status);

}  // namespace zv
