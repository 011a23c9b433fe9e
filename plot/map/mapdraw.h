#pragma once
// Map outlines and the background drawing: outline files in three record
// variants, the map list USER/MAPFILE.DAT, the graticule with degree labels
// and the section marks.
#include <functional>
#include <string>
#include <vector>

namespace zv {

// Record variants of the outline files.
struct OutlineVariant {
  int width;      // bytes per integer: 2 or 4
  double scale;   // degrees per unit
  int T;          // end-of-line threshold
  int O;          // end-of-line offset
  int endmark;    // latitude code ending the points of a record
  int reclen() const { return 500 * width; }
};
inline constexpr OutlineVariant kSingleMap{2, 0.1, 3000, 5000, 6666};
inline constexpr OutlineVariant kListMap{4, 0.01, 30000, 50000, 666666};
inline constexpr OutlineVariant kHiResMap{4, 0.0001, 3000000, 5000000, 666666};

struct OutlinePoint {
  float lat = 0, lon = 0;  // degrees, longitude west positive
  bool eol = false;        // the pen rises after this point
};

// Reads an outline file record by record until the end record or a record
// that cannot be read; each record's points before its end marker.  false
// when the file cannot be opened.
bool read_outline_file(const std::string& path, const OutlineVariant& v,
                       std::vector<std::vector<OutlinePoint>>& records);
// The same reading, handing each record's points to each() in file order
// (the vector is reused from record to record).
bool for_each_outline_record(const std::string& path, const OutlineVariant& v,
                             const std::function<void(const std::vector<OutlinePoint>&)>& each);
// Decodes one latitude code (end-of-line flag and value in units).
void decode_lat_code(long code, const OutlineVariant& v, long& value, bool& eol);

// The polyline rules of the outline drawing, in plot units: a polyline is
// broken at an end-of-line point, at a jump of more than 0.6 across the plot,
// at a segment wholly outside the plot and after 249 points; out(x, y, pen)
// receives pen 3 for the first point of each drawn polyline and 2 after it.
class PolylineBuilder {
 public:
  explicit PolylineBuilder(std::function<void(float, float, int)> out) : out_(std::move(out)) {}
  // Adds a point; true when the point set a break (the next point must be
  // used whatever the stride).
  bool add(float x, float y, bool eol);
  // Drops the open polyline (end of file).
  void drop() { buf_.clear(); }

 private:
  void flush();
  std::function<void(float, float, int)> out_;
  std::vector<std::pair<float, float>> buf_;
};

// Map list entries.
struct MapListEntry {
  std::string path;    // "MAPFIL\" + file name
  std::string colour;  // blank: the map colour of the settings
  int width = 1, style = 0, has_colour = 0, hires = 0;
};
// Reads the map list (USER/MAPFILE.DAT or the one-shot name); error 1 when
// it cannot be opened.
void MAPFILEREAD(std::vector<MapListEntry>& entries, int& error);

// Degree label centred on (x, y) in plot units; kind 1 latitude, 2
// longitude; device 1 through PLOTMP, 2 through the selection-window hook.
void PLDGMP(float x, float y, float value, float size, int kind, int device);
// The label text as PLDGMP builds it (9 characters).
std::string degree_label_text(float value, int kind);

// The boxes (plot units) of the degree labels the last map background drew
// on the plan view: the contour labels keep clear of them, so that a
// contour's "10" is not read with the map's "90W" as one text.  The
// background drawing starts the list again.
struct MapLabelBox {
  float x1, y1, x2, y2;
};
// Whether the box (plot units) overlaps a degree label of the plan view's
// map; never in a section or time section, whose pictures have no map.
bool on_map_label(float x1, float y1, float x2, float y2);
// Whether one of the position or hour lines of the section shown runs
// between x1 and x2, or one of its level lines between y1 and y2 (plot
// units): a label there would be struck through, its minus read as a plus,
// its 5 as a 6.
bool on_section_line(float x1, float y1, float x2, float y2);

// Draws the background of the current window.
void QCNMP1();
// Forgets the outline drawings this run made (the next drawing of a window
// takes them from the outline cache file, or from the outline files, as a
// new run does).
void forget_outline_drawings();

// Pen action in a map selection window (installed by the selection windows).
inline std::function<void(float x, float y, int pen)> g_plotmapselect = [](float, float, int) {};

// Graticule parameters of a latitude range R: interval G, outline stride K,
// dot step S, label modulus M and residue Q.
struct GraticuleParams {
  int G, K, S, M, Q;
};
GraticuleParams graticule_params(double range);

}  // namespace zv
