#pragma once
// The tephigram chart: chart centimetres x and y are linear in the
// temperature and in the logarithm of the potential temperature, which
// turns the isotherms and dry adiabats about 45 degrees and keeps them
// (nearly) perpendicular.  XTEPH/YTEPH place a point on the chart, FINDT,
// TINV and OINV go back, XYCM2PIX turns chart centimetres into frame pixels
// (sounding/diagram.h), AINTRP and TRIM cut polylines at the chart's edges.
//
// XTEPH and YTEPH add the offsets 1 (x) and 1.35365 (y) that the inverses
// do not subtract: FINDT(XTEPH(T, P), P) lies about 2.3 K above T, and TINV
// of a drawn point about 0.42 K below its temperature.  Chart and pixel
// positions of everything drawn depend on these offsets, so they stay.
#include <span>

namespace zv {

// Chart coefficients, set at the start of every tephigram.
struct TephCofBlock {
  float XCT = 0.2450394f;   // x per C
  float XCS = 50.17733f;    // x per unit of ln theta
  float XC0 = -281.4691f;   // x constant
  float YCT = -0.218579f;   // y per C
  float YCS = 57.40971f;    // y per unit of ln theta
  float YC0 = -322.0388f;   // y constant
};
inline TephCofBlock TEPHCOF;

// The chart's extent in cm and the frame's size in pixels.
struct TephExtBlock {
  float CMXL = 0, CMXR = 0, CMYB = 0, CMYT = 0;
  float PXW = 0, PXH = 0;  // IXRIGHT - IXLEFT, IYTOP - IYBOT
};
inline TephExtBlock TEPHEXT;

// The temperatures (K) of the chart's left and right edges at 1000 hPa;
// the edges are recomputed from them while MODE is 1 (the TEPH command sets
// it, the temperature traces clear it).
struct TephRngBlock {
  int MODE = 0;
  float T1 = 233.16f;
  float T2 = 318.16f;
};
inline TephRngBlock TEPHRNG;

// Chart x and y (cm) of temperature t (C, or kelvin above 120; the
// logarithm takes t as given, so kelvin is what makes sense) at p (hPa).
float XTEPH(float t, float p);
float YTEPH(float t, float p);
// The temperature (K) at p whose chart x is x (Newton, 15 steps at most).
float FINDT(float x, float p);
// Temperature and potential temperature (K) of a chart point.
float TINV(float x, float y);
float OINV(float x, float y);
// Chart point (cm) to frame pixels.
void XYCM2PIX(float x, float y, int& ix, int& iy);
// The y at x0 on the line through (x1, y1) and (x2, y2).
float AINTRP(float x0, float x1, float y1, float x2, float y2);
// Cuts the polyline of the first n points, whose x increases along it, to
// xlo <= x <= xhi in place, adding the crossing points; nout points are
// left (0 when nothing is).  The arrays hold the result's points in front.
void TRIM(std::span<float> x, std::span<float> y, int n, int& nout, float xlo, float xhi);

// The coefficients and the chart's extent for the current frame: the left
// and right edges from TEPHRNG while its MODE is 1 (else kept), the bottom
// and top from the 1000 and 200 hPa isobars across them.
void TEPH_EXTENT();

}  // namespace zv
