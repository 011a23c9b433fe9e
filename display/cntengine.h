#pragma once
// Toolkit contour modes: lines in the current colour (1), lines coloured
// along a gradient (2), pattern fill (3), colour fill (4) and gradient fill
// (5), drawn with the kit's contour engine over the plot rectangle PLTAREA.
#include <cstddef>
#include <string>
#include <vector>

namespace kit {
struct NodeMap;
}

namespace zv {

// Common arguments: WORK (NX by NY, may be clamped), level codes, values and
// labels (codes, labels and cintrq are not used), grid minimum and maximum,
// number of levels, requested interval.
void CTOURLINE(float* work, int nx, int ny, const int* lvlcod, const float* lvlval,
               const float* lvllab, float am, float ax, int nclev, float cintrq);
void CTOURLINEGRAD(float* work, int nx, int ny, const int* lvlcod, const float* lvlval,
                   const float* lvllab, float am, float ax, int nclev, float cintrq);
// lvlval is written in mode 4 with a KIND 3 file (the file's levels).
void CTOURFILL(float* work, int nx, int ny, const int* lvlcod, float* lvlval, const float* lvllab,
               float am, float ax, int nclev, float cintrq);
void CTOURFILLGRAD(float* work, int nx, int ny, const int* lvlcod, const float* lvlval,
                   const float* lvllab, float am, float ax, int nclev, float cintrq);

// The bands of a colour fill (pattern fill when `pattern`) without the key:
// the configuration file, the colours spread over the levels lvlval (nclev)
// and the bands drawn; gives the packed colours and the levels of the bands.
// Leaves NFILCOL as the file gave it (callers restore it).
std::vector<int> fill_bands(float* work, int nx, int ny, float* lvlval, int nclev, float am,
                            float ax, bool pattern, std::vector<float>& levels_out);
// The key labels of a colour fill's bands (levels_out of fill_bands): each
// level in nine characters, with the decimals the levels need; a blank
// label for the band a computed fill adds below its first level (from the
// grid's minimum) when `minimum_band`.
std::vector<std::string> band_key_labels(const std::vector<float>& levels, bool minimum_band);
// The shading of a gradient fill from am to ax without the key; lo and hi
// receive the packed end colours.
void fill_gradient(float* work, int nx, int ny, float am, float ax, int& lo, int& hi);

// Spreads ncol configured colours (ir, ig, ib) over nclev levels into the
// output tables r, g, b (500 entries each; the first 100 cleared first).
void CTOURFILLCOLORINTP(int nclev, int ncol, const int* ir, const int* ig, const int* ib, int* r,
                        int* g, int* b);

// Grid-node to user-unit mapping of the contour engine, taken from CTRANS
// so that the engine's contours overlay the traced lines and the map.
kit::NodeMap contour_node_map(int nx, int ny);

// The pieces the last toolkit display drew: areas of a fill (bands,
// pattern or gradient) or lines of a line mode (0: it drew nothing), and
// the lower bounds of the last fill's bands.
std::size_t toolkit_pieces_drawn();
const std::vector<float>& fill_class_bounds();

// The key labels of the last fill (9 characters each).
const std::vector<std::string>& fill_key_labels();

}  // namespace zv
