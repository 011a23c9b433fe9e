#pragma once
// The thermodynamic diagrams' frame and the skew-T and Stuve geometry.
//
// Every diagram (skew-T, Stuve, tephigram) is drawn into the frame of
// SoundingFrame (common/soundingframe.h), in pixels of the graphics area
// with y upward and pixel (0, 0) at the lower left.  The routines compute in
// these pixels and convert each point to graphics units only when they draw
// it (frame_pen.h).  All arithmetic of the two mappings is single precision,
// so a point lands on the same whole pixel every time.
//
// Labels: the kit draws a text vertically centred on its anchor; the
// diagrams anchor every label at the left end of its text (alignment 0), so
// a label is centred on its line's row and begins at the anchor's column.
#include <cstddef>
#include <initializer_list>
#include <span>

namespace zv {

// Diagram kinds held in SoundingFrame.IDGKIND.
inline constexpr int kDiagramTephigram = 0, kDiagramSkewT = 1, kDiagramStuve = 2;

// The frame reset of the SKEW, STUV and TEPH displays, after the graphics
// area (units 0 to 1) was cleared: the corners are the pixels of graphics
// points (0, 0) and (1, 1); a margin of 50 (10 for a skew-T or Stuve whose
// top row is 530 or less) comes off the left, bottom and top; the right
// edge becomes IYTOP - IYBOT, so the frame is one left margin narrower than
// it is high.  Sets IDGKIND; leaves ITSPAN, ITSKEW and ITREF alone.
void RESET_SOUNDING_FRAME(int kind);

// The frame border in the current colour and the frame as the clip
// rectangle of everything the diagram draws next; frame_clip_off() (frame_pen.h)
// widens the area again (before the wind column).
void FRAME_BORDER_AND_CLIP();

// ITSPAN, ITSKEW and ITREF from the frame size and the diagram kind.
void SET_SKEWT_AXES();

// Pixel row of pressure p (hPa), logarithmic between 1050 and 100 hPa and
// extrapolated beyond; a whole number.
float PRES_TO_PIX(float p);
// Pixel column of temperature t (C) at pressure p (hPa); a whole number.
// The skew-T tilts the isotherms by ITSKEW over the height of the frame;
// the Stuve (and any other kind) keeps them vertical.
float TEMP_TO_PIX(float t, float p);

// The skew-T or Stuve background: sets the axes (SET_SKEWT_AXES), then the
// isobars, isotherms, dry adiabats, saturated adiabats and mixing-ratio
// lines, each when its switch of CFGSET.ISNDSW is 1, in its ISNDRGB colour.
// Restores the colour in force at entry and leaves line style 0.
void DRAW_SKEWT();
void ISOBAR();
void ISOTHERM();
void DRY_ADIABAT();
void SAT_ADIABAT();
void DRAW_MIX_RATIO();

// The sounding on the skew-T or Stuve frame.  Levels bottom up, -9999 for
// a missing value.
// Temperature, virtual temperature, dew point and wet bulb (switches 6 to
// 9); a missing level is bridged.  The virtual temperature and the wet bulb
// need both the temperature and the dew point of a level.
void PLOT_SKEWTTEMP(std::span<const float> p, std::span<const float> t, std::span<const float> td,
                    int n);
// The lifted parcel from (p0, t0, td0): the dry segment to the condensation
// level, then the moist adiabat every 50 hPa to 100 hPa.  A t0 above 120 is
// kelvin and turned into Celsius in the caller's variable.
void PLOT_SKEWTPARCEL(float& p0, float& t0, float& td0);
// Wind barbs (STNCFG.CWNDDSP "BARB" or "barb") or arrows on the frame's
// right edge at each level's row, coloured by the level's height band.
void PLOT_SKEWTWIND(std::span<const float> p, std::span<const float> hght,
                    std::span<const float> drct, std::span<const float> sped, int n);

// Shared by the diagrams' traces: ISNDRGB entry k (1-based) as the current
// colour; whether ISNDSW switch k is exactly 1; the level count n cut to
// the shortest of the arrays (0 for a negative n).
void diagram_colour(int k);
bool diagram_switch(int k);
int diagram_level_count(int n, std::initializer_list<std::size_t> sizes);

// The wet bulb (C) of a trace level from t and td (C, -9999 missing) at p:
// false when either is missing or TW gives no value between the dew point
// and the temperature (very dry air far aloft), and the level is left out.
bool trace_wet_bulb(float t, float td, float p, float& w);

// The barb size of a wind column from the frame's top row: 20 above 900,
// 15 above 500, else 10 (left set in DEVSTA.BRBBAS).
float wind_column_barb_size();
// The IWLYRGB colour (packed) of a wind at height h (m): up to 3000 m the
// first band (a missing height too), then 6000, 9000, 12000 and above.
int wind_band_colour(float h);
// Draws one wind symbol at frame pixel (x, y): a barb or an arrow by
// STNCFG.CWNDDSP.
void wind_symbol(float x, float y, float spd, float dir);

}  // namespace zv
