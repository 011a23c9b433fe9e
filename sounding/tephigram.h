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

// ---------------------------------------------------------------------------
// Drawing on the chart (sounding/tephigram_draw.cpp).  Every chart point
// goes to frame pixels with XYCM2PIX and is drawn through frame_pen.h, so
// the frame's clip cuts it.

// The background: TEPH_EXTENT, then isobars (200 to 1000 hPa, labelled at
// their left end), isotherms every 10 C (labelled at their lower end), dry
// adiabats every 10 K (the first of the range left out), the saturation
// mixing-ratio lines of the drawn table entries left of the right edge and
// the saturated adiabats every 5 C of wet-bulb potential temperature from
// -5 C up, each family when its switch of CFGSET.ISNDSW is 1 (1 isobars,
// 2 isotherms, 3 dry adiabats, 4 saturated adiabats, 5 mixing ratios), in
// its ISNDRGB colour.  Restores the colour in force at entry and leaves line
// style 0.
void DRAW_TEPHI();

// The mixing ratios (g/kg) of the chart's table and whether each is drawn.
inline constexpr int kTephiRatios = 27;
inline constexpr float kTephiRatio[kTephiRatios] = {0.15f, 0.2f, 0.3f, 0.4f, 0.6f, 0.8f, 1,  1.5f, 2,
                                                    3,     4,    5,    6,    7,    8,    9,  10,   12,
                                                    14,    16,   18,   20,   25,   30,   35, 40,   50};
inline constexpr bool kTephiRatioDrawn[kTephiRatios] = {
    true, true, true,  true, true,  false, true,  true,  true, true, true, false, true, false,
    true, false, true, false, true, false, true, false, true, true, true, true,  true};

// The sounding on the tephigram, levels bottom up, -9999 for a missing
// value.  PLOT_TEPHITEMP clears TEPHRNG.MODE, then draws the temperature,
// virtual temperature, dew point and wet bulb (switches 6 to 9) through the
// levels whose temperature is below 100 C; the last three only through
// levels with a dew point below 100 C.
void PLOT_TEPHITEMP(std::span<const float> p, std::span<const float> t, std::span<const float> td,
                    int n);
// The lifted parcel from (p0, t0, td0) (switch 10): from the virtual
// temperature of the start level to the condensation level, up the moist
// adiabat every 50 hPa into the 100 to 150 hPa range, ending at 200 hPa.
// A t0 above 120 is kelvin and turned into Celsius in the caller's variable.
void PLOT_TEPHIPARCEL(float& p0, float& t0, float& td0);
// Wind symbols on the frame's right edge, each at the row where its level's
// isobar meets the chart's right edge, coloured by height band.
void PLOT_TEPHIWIND(std::span<const float> p, std::span<const float> hght,
                    std::span<const float> drct, std::span<const float> sped, int n);

}  // namespace zv
