// The properties dialog: the settings file on nine tabbed pages.  Tables
// drive the 57 colour rows, the seven folder rows and the radio groups; the
// file is read and written by the shell's settings reader and writer, so the
// dialog and the main loop's reload read every file alike.
#include "dialogs/properties.h"

#include <algorithm>
#include <array>

#include "common/cfgfil.h"
#include "common/cfgset.h"
#include "common/panels.h"
#include "common/paths.h"
#include "common/runlog.h"
#include "common/text.h"
#include "kit/kit.h"
#include "shell/settings.h"

namespace zv {

namespace {

constexpr int DLG = 125;
constexpr int B_OK = 1466, B_CANCEL = 1467, B_LOAD = 1631, F_TABS = 1149;
constexpr int F_CUSTOM_MAP = 1623, F_GRID_FILE = 1630, F_RING_SPEED = 1584, F_OBS_GRID = 1408;
constexpr int F_PATTERN[3] = {1245, 1246, 1247};
constexpr int F_STREAM[6] = {1569, 1570, 1571, 1572, 1573, 1574};
constexpr int F_SOUNDING_SWITCH[10] = {1300, 1301, 1302, 1303, 1304, 1305, 1306, 1307, 1332, 1333};
constexpr int F_OLD_FORMAT = 1635, F_WIDTH = 1620, F_HEIGHT = 1621;
constexpr int PAGES[9] = {103, 131, 132, 130, 137, 126, 127, 128, 129};
constexpr std::size_t GRID_NAME_MAX = 80;

// ---- colour rows ------------------------------------------------------------

// The colour items of the settings blocks a row can edit.
enum class Colours { Contour, Gradient, Map, Status, Station, Sounding, Hodograph, WindLayer };

struct ColourRow {
  int page;
  int red, green, blue;
  int button;
  int swatch;
  Colours item;
  int index;  // 0-based within the item (the gradient column for Gradient)
};

// Page by page, in the order the pages are filled and read back.
constexpr ColourRow ROWS[] = {
    // page 103: contour colours 1-16 (lines 23-38)
    {103, 1150, 1151, 1152, 1515, 1195, Colours::Contour, 0},
    {103, 1153, 1167, 1181, 1514, 1196, Colours::Contour, 1},
    {103, 1154, 1168, 1182, 1500, 1197, Colours::Contour, 2},
    {103, 1155, 1169, 1183, 1501, 1198, Colours::Contour, 3},
    {103, 1156, 1170, 1184, 1502, 1199, Colours::Contour, 4},
    {103, 1157, 1171, 1185, 1503, 1200, Colours::Contour, 5},
    {103, 1158, 1172, 1186, 1504, 1201, Colours::Contour, 6},
    {103, 1159, 1173, 1187, 1505, 1202, Colours::Contour, 7},
    {103, 1160, 1174, 1188, 1506, 1203, Colours::Contour, 8},
    {103, 1161, 1175, 1189, 1507, 1204, Colours::Contour, 9},
    {103, 1162, 1176, 1190, 1508, 1205, Colours::Contour, 10},
    {103, 1163, 1177, 1191, 1509, 1206, Colours::Contour, 11},
    {103, 1164, 1178, 1192, 1510, 1207, Colours::Contour, 12},
    {103, 1165, 1179, 1193, 1511, 1208, Colours::Contour, 13},
    {103, 1166, 1180, 1194, 1512, 1209, Colours::Contour, 14},
    {103, 1219, 1218, 1217, 1513, 1216, Colours::Contour, 15},
    // page 126: map colours (lines 39-42) and the status line text (line 94)
    {126, 1229, 1230, 1231, 1519, 1232, Colours::Map, 0},
    {126, 1233, 1234, 1235, 1520, 1236, Colours::Map, 1},
    {126, 1237, 1238, 1239, 1516, 1240, Colours::Map, 2},
    {126, 1241, 1242, 1243, 1517, 1244, Colours::Map, 3},
    {126, 1462, 1463, 1464, 1518, 1465, Colours::Status, 0},
    // page 131: station model colours (lines 46-53)
    {131, 1248, 1249, 1250, 1498, 1276, Colours::Station, 0},
    {131, 1251, 1258, 1265, 1499, 1277, Colours::Station, 1},
    {131, 1252, 1259, 1266, 1492, 1278, Colours::Station, 2},
    {131, 1253, 1260, 1267, 1493, 1279, Colours::Station, 3},
    {131, 1254, 1261, 1268, 1494, 1272, Colours::Station, 4},
    {131, 1255, 1262, 1269, 1495, 1273, Colours::Station, 5},
    {131, 1256, 1263, 1270, 1496, 1274, Colours::Station, 6},
    {131, 1257, 1264, 1271, 1497, 1275, Colours::Station, 7},
    // page 128: sounding colours (lines 54-67)
    {128, 1280, 1281, 1282, 1490, 1342, Colours::Sounding, 0},
    {128, 1283, 1286, 1289, 1491, 1343, Colours::Sounding, 1},
    {128, 1284, 1287, 1290, 1478, 1344, Colours::Sounding, 2},
    {128, 1285, 1288, 1291, 1479, 1345, Colours::Sounding, 3},
    {128, 1292, 1308, 1316, 1480, 1324, Colours::Sounding, 4},
    {128, 1293, 1309, 1317, 1481, 1325, Colours::Sounding, 5},
    {128, 1294, 1310, 1318, 1482, 1326, Colours::Sounding, 6},
    {128, 1295, 1311, 1319, 1483, 1327, Colours::Sounding, 7},
    {128, 1296, 1312, 1320, 1484, 1328, Colours::Sounding, 8},
    {128, 1297, 1313, 1321, 1485, 1329, Colours::Sounding, 9},
    {128, 1298, 1314, 1322, 1486, 1330, Colours::Sounding, 10},
    {128, 1299, 1315, 1323, 1487, 1331, Colours::Sounding, 11},
    {128, 1334, 1336, 1339, 1488, 1337, Colours::Sounding, 12},
    {128, 1335, 1338, 1340, 1489, 1341, Colours::Sounding, 13},
    // page 129: hodograph colours (lines 68-72) and wind layers (lines 73-77)
    {129, 1346, 1351, 1356, 1476, 1382, Colours::Hodograph, 0},
    {129, 1347, 1352, 1357, 1477, 1383, Colours::Hodograph, 1},
    {129, 1348, 1353, 1358, 1468, 1384, Colours::Hodograph, 2},
    {129, 1349, 1354, 1359, 1469, 1385, Colours::Hodograph, 3},
    {129, 1350, 1355, 1360, 1470, 1361, Colours::Hodograph, 4},
    {129, 1362, 1367, 1372, 1471, 1377, Colours::WindLayer, 0},
    {129, 1363, 1368, 1373, 1472, 1378, Colours::WindLayer, 1},
    {129, 1364, 1369, 1374, 1473, 1379, Colours::WindLayer, 2},
    {129, 1365, 1370, 1375, 1474, 1380, Colours::WindLayer, 3},
    {129, 1366, 1371, 1376, 1475, 1381, Colours::WindLayer, 4},
    // page 130: default gradient colours; the block holds maximum first
    // (line 20 is column 1, line 19 column 2, line 22 column 3, line 21 column 4)
    {130, 1417, 1422, 1423, 1523, 1431, Colours::Gradient, 0},
    {130, 1418, 1424, 1425, 1524, 1426, Colours::Gradient, 1},
    {130, 1419, 1427, 1429, 1521, 1432, Colours::Gradient, 2},
    {130, 1420, 1428, 1430, 1522, 1433, Colours::Gradient, 3},
};
constexpr std::size_t NROWS = std::size(ROWS);
static_assert(NROWS == PropertiesDialog::COLOUR_ROWS);

int& component(const ColourRow& r, int c) {
  CfgSetBlock& s = CFGSET;
  switch (r.item) {
    case Colours::Contour: return s.ICONRGB[c][r.index];
    case Colours::Gradient: return s.IGRDRGB[r.index][c];
    case Colours::Map: return s.IMAPRGB[r.index][c];
    case Colours::Status: return s.ISTSRGB[c];
    case Colours::Station: return s.ISTNRGB[r.index][c];
    case Colours::Sounding: return s.ISNDRGB[r.index][c];
    case Colours::Hodograph: return s.IHODRGB[r.index][c];
    case Colours::WindLayer: break;
  }
  return s.IWLYRGB[r.index][c];
}

// The swatch colour of a row.  Page 103 takes numbers outside 0-255; the
// swatch (and a chooser started from it) shows them at the nearest end.
int pack(int red, int green, int blue) {
  auto c = [](int v) { return std::clamp(v, 0, 255); };
  return kit::rgb(c(red), c(green), c(blue));
}

// ---- folder rows ----------------------------------------------------------------

struct FolderRow {
  int line;
  int field;
  int button;
  const char* title;
};

constexpr FolderRow FOLDERS[] = {
    {1, 1221, 1565, "Select WAFS GRIB Directory"},
    {2, 1222, 1566, "Select NWS GRIB Directory"},
    {3, 1223, 1560, "Select MOS GRIB Directory"},
    {4, 1224, 1561, "Select OBS Data Directory"},
    {5, 1225, 1562, "Select Processed Data Directory"},
    {6, 1226, 1563, "Select Screen Print Directory"},
    {7, 1228, 1564, "Select BUFKIT Destination Directory"},
};

std::string folder_item(int line) {
  switch (line) {
    case 1: return std::string(CFGSET.WAFSDIR.trimmed());
    case 2: return std::string(CFGSET.GRIBDIR.trimmed());
    case 3: return std::string(CFGSET.MOSDIR.trimmed());
    case 4: return std::string(CFGSET.OBSDIR.trimmed());
    case 5: return std::string(CFGSET.PRCDIR.trimmed());
    case 6: return std::string(PRTCFG.PRTDIR.trimmed());
    default: return std::string(CFGSET.BUFDIRCFG.trimmed());
  }
}

// Stores a folder into its item (the item's width cuts it: 60 characters
// for the screen prints); the Bufkit folder goes into both copies.
void set_folder_item(int line, std::string_view v) {
  switch (line) {
    case 1: CFGSET.WAFSDIR = v; break;
    case 2: CFGSET.GRIBDIR = v; break;
    case 3: CFGSET.MOSDIR = v; break;
    case 4: CFGSET.OBSDIR = v; break;
    case 5: CFGSET.PRCDIR = v; break;
    case 6: PRTCFG.PRTDIR = v; break;
    default:
      CFGSET.BUFDIRCFG = v;
      PRTCFG.BUFDIR = v;
      break;
  }
}

// ---- radio groups ---------------------------------------------------------------

// A group of words (page 130, lines 8-16): the stored word selects its
// button, any other word the fallback button; OK stores the selected word.
struct WordGroup {
  int first_button;
  std::array<const char*, 4> words;
  int count;
  int fallback;
  std::string (*get)();
  void (*set)(std::string_view);
};

// In the order OK reads them: lines 8, 10, 11, 12, 13, 14, 15, 16, 9.
const WordGroup WORD_GROUPS[] = {
    {1386, {"METER", "FEET"}, 2, 2, [] { return std::string(CFGSET.CHGTUNIT.trimmed()); },
     [](std::string_view v) { CFGSET.CHGTUNIT = v; }},
    {1388, {".PNG", ".BMP"}, 2, 2, [] { return std::string(PRTCFG.PRTTYP.trimmed()); },
     [](std::string_view v) { PRTCFG.PRTTYP = v; }},
    {1390, {"WMO", "ICAO"}, 2, 2, [] { return std::string(STNCFG.CSTNIDTYP.trimmed()); },
     [](std::string_view v) { STNCFG.CSTNIDTYP = v; }},
    {1392, {"F", "C", "K"}, 3, 3, [] { return std::string(STNCFG.CTMPUNIT.trimmed()); },
     [](std::string_view v) { STNCFG.CTMPUNIT = v; }},
    {1395, {"KTS", "MPH", "KLM", "MPS"}, 4, 4, [] { return std::string(STNCFG.CWSPDUNIT.trimmed()); },
     [](std::string_view v) { STNCFG.CWSPDUNIT = v; }},
    // the arrow word is cut to the item's four letters: "ARRO"
    {1399, {"BARB", "ARROW"}, 2, 2, [] { return std::string(STNCFG.CWNDDSP.trimmed()); },
     [](std::string_view v) { STNCFG.CWNDDSP = v; }},
    {1402, {"1PNL", "4PNL"}, 2, 2, [] { return std::string(PANELS.CWINDSPLPNLTYPE.trimmed()); },
     [](std::string_view v) { PANELS.CWINDSPLPNLTYPE = v; }},
    {1405, {"BANNER", "NOBANNER"}, 2, 1, [] { return std::string(PANELS.CWINDSPBANNER.trimmed()); },
     [](std::string_view v) { PANELS.CWINDSPBANNER = v; }},
    {1410, {"WORLD", "USA", "ALASKA", "OTHER"}, 4, 4, [] { return std::string(CFGSET.CMAPBASE.trimmed()); },
     [](std::string_view v) { CFGSET.CMAPBASE = v; }},
};

// A group of numbers: value k selects button k; any other value the
// fallback (0: none); OK stores the value of the selected position and
// leaves the item alone when none is selected.
struct NumberGroup {
  int page;
  int first_button;
  std::array<int, 2> values;
  int fallback;
  int& (*item)();
};

const NumberGroup POLARITY = {130, 1415, {2, 1}, 0, []() -> int& { return CFGSET.ILONPOL; }};
const NumberGroup RING_SCALING = {129, 1581, {1, 0}, 2, []() -> int& { return CFGSET.IHODSCL[0]; }};
const NumberGroup WINDOW_SIZE = {137, 1618, {1, 0}, 2, []() -> int& { return CFGSET.IWINSIZ[0]; }};
const NumberGroup CONTOUR_LABELS = {137, 1637, {0, 1}, 0, []() -> int& { return CFGSET.IZORVCONTFLAG; }};

void put_number_group(const NumberGroup& g) {
  kit::dialog_select(g.page);
  const int v = g.item();
  int pos = g.fallback;
  for (int k = 0; k < 2; ++k)
    if (g.values[k] == v) pos = k + 1;
  kit::put_radio(g.first_button, pos);
}

int get_number_group(const NumberGroup& g) {
  kit::dialog_select(g.page);
  const int pos = kit::get_radio(g.first_button);
  if (pos >= 1 && pos <= 2) g.item() = g.values[pos - 1];
  return pos;
}

// ---- the dialog's working state -------------------------------------------------

// The dialog's working state while it runs.
struct State {
  std::array<int, NROWS>& packed;
  int& line98;
};

void put_int(int field, int v) { kit::put_integer(field, v); }

// An integer field into an item; a field that holds no number (the toolkit
// refuses such input) leaves the item as it is.
void get_int(int field, int& item) {
  int v = 0;
  if (kit::get_integer(field, v)) item = v;
}

void colour_swatch(const ColourRow& r, int packed) {
  kit::dialog_select(r.page);
  kit::set_field_colours(r.swatch, -1, packed);
}

void put_row(State& s, std::size_t i) {
  const ColourRow& r = ROWS[i];
  kit::dialog_select(r.page);
  put_int(r.red, component(r, 0));
  put_int(r.green, component(r, 1));
  put_int(r.blue, component(r, 2));
  s.packed[i] = pack(component(r, 0), component(r, 1), component(r, 2));
  kit::set_field_colours(r.swatch, -1, s.packed[i]);
}

void read_row(const ColourRow& r) {
  kit::dialog_select(r.page);
  get_int(r.red, component(r, 0));
  get_int(r.green, component(r, 1));
  get_int(r.blue, component(r, 2));
}

void recolour_page(const State& s, int page) {
  for (std::size_t i = 0; i < NROWS; ++i)
    if (ROWS[i].page == page) colour_swatch(ROWS[i], s.packed[i]);
}

void put_rows_of(State& s, int page) {
  for (std::size_t i = 0; i < NROWS; ++i)
    if (ROWS[i].page == page) put_row(s, i);
}

void read_rows_of(int page) {
  for (const ColourRow& r : ROWS)
    if (r.page == page) read_row(r);
}

void get_real(int field, float& item) {
  double v = 0;
  if (kit::get_real(field, v)) item = static_cast<float>(v);
}

void read_streamlines() {
  kit::dialog_select(132);
  for (int k = 0; k < 6; ++k) get_real(F_STREAM[k], CFGSET.STRMSET[k]);
}

// ---- filling ------------------------------------------------------------------

void fill(State& s) {
  CfgSetBlock& c = CFGSET;
  // the colour pages, with the grid file name of page 126
  put_rows_of(s, 103);
  put_rows_of(s, 126);
  kit::dialog_select(126);
  kit::put_string(F_GRID_FILE, CSTGRD.CSTGRDFIL.trimmed());
  put_rows_of(s, 131);
  put_rows_of(s, 128);
  kit::dialog_select(128);
  for (int k = 0; k < 10; ++k) kit::put_check(F_SOUNDING_SWITCH[k], false);
  for (int k = 0; k < 10; ++k)
    if (c.ISNDSW[k] == 1) kit::put_check(F_SOUNDING_SWITCH[k], true);
  put_rows_of(s, 129);
  put_number_group(RING_SCALING);
  kit::dialog_select(129);
  put_int(F_RING_SPEED, c.IHODSCL[1]);
  put_rows_of(s, 130);
  kit::dialog_select(132);
  for (int k = 0; k < 6; ++k) kit::put_real(F_STREAM[k], c.STRMSET[k], "F10.4");
  kit::dialog_select(127);
  for (const FolderRow& f : FOLDERS) kit::put_string(f.field, folder_item(f.line));
  // the rest of page 126: patterns and the custom-map box
  kit::dialog_select(126);
  for (int k = 0; k < 3; ++k) put_int(F_PATTERN[k], c.IMAPPAT[k]);
  kit::put_check(F_CUSTOM_MAP, s.line98 != 0);
  // the rest of page 130: radio groups and the observation grid id
  kit::dialog_select(130);
  for (const WordGroup& g : WORD_GROUPS) {
    const std::string v = g.get();
    int pos = g.fallback;
    for (int k = 0; k < g.count; ++k)
      if (v == g.words[k]) pos = k + 1;
    kit::put_radio(g.first_button, pos);
  }
  put_number_group(POLARITY);
  kit::dialog_select(130);
  put_int(F_OBS_GRID, IOBSGRD);
  // page 137
  put_number_group(WINDOW_SIZE);
  kit::dialog_select(137);
  // no start-up size the next start would refuse
  kit::set_integer_range(F_WIDTH, 1, kit::max_window_side());
  kit::set_integer_range(F_HEIGHT, 1, kit::max_window_side());
  put_int(F_WIDTH, c.IWINSIZ[1]);
  put_int(F_HEIGHT, c.IWINSIZ[2]);
  kit::put_check(F_OLD_FORMAT, false);
  if (c.IOLDFMT == 1) kit::put_check(F_OLD_FORMAT, true);
  put_number_group(CONTOUR_LABELS);
}

// ---- events ---------------------------------------------------------------------

// Every field change: the colour rows, the ring speed and the streamline
// reals into their items, the swatches from the spins; the custom-map box
// into the line-98 state when it is the field that changed.
void live_refresh(State& s, int page, int field) {
  for (std::size_t i = 0; i < NROWS; ++i) {
    const ColourRow& r = ROWS[i];
    read_row(r);
    s.packed[i] = pack(component(r, 0), component(r, 1), component(r, 2));
    kit::set_field_colours(r.swatch, -1, s.packed[i]);
  }
  kit::dialog_select(129);
  get_int(F_RING_SPEED, CFGSET.IHODSCL[1]);
  read_streamlines();
  if (page == 126 && field == F_CUSTOM_MAP) {
    kit::dialog_select(126);
    const bool on = kit::get_check(F_CUSTOM_MAP);
    s.line98 = on ? 1 : 0;
    kit::put_check(F_CUSTOM_MAP, on);
  }
}

void colour_button(State& s, std::size_t i) {
  const ColourRow& r = ROWS[i];
  kit::dialog_select(r.page);
  const int chosen = kit::select_colour(s.packed[i]);
  if (!kit::last_dialog_ok()) return;
  s.packed[i] = chosen;
  kit::dialog_select(r.page);
  kit::set_field_colours(r.swatch, -1, chosen);
  put_int(r.red, chosen & 255);
  put_int(r.green, (chosen >> 8) & 255);
  put_int(r.blue, (chosen >> 16) & 255);
}

void select_button(const FolderRow& f) {
  kit::dialog_select(127);
  // The chooser starts in the folder shown (relative names from the program
  // folder); the program's working folder is never changed.
  const std::string item = folder_item(f.line);
  const std::string start = item.empty() ? program_folder() : resolve(item);
  const std::string chosen = kit::select_folder(f.title, start);
  if (!kit::last_dialog_ok() || chosen.empty()) return;
  set_folder_item(f.line, selected_folder(chosen));
  kit::dialog_select(127);
  kit::put_string(f.field, folder_item(f.line));
}

void load_button() {
  kit::dialog_select(126);
  const std::string name(CSTGRD.CSTGRDFIL.trimmed());
  const std::string bare = choose_grid_file(name.empty() ? std::string("USER") : "USER\\" + name);
  if (bare.empty()) return;
  CSTGRD.CSTGRDFIL = bare;
  kit::dialog_select(126);
  kit::put_string(F_GRID_FILE, bare);
}

// A colour value outside 0-255 is refused at OK: its page is shown and the
// reason put beside the field.  True when every colour field holds 0-255.
bool colours_in_range() {
  for (const ColourRow& r : ROWS) {
    kit::dialog_select(r.page);
    for (const auto& [field, name] : {std::pair{r.red, "red"}, std::pair{r.green, "green"}, std::pair{r.blue, "blue"}}) {
      int v = 0;
      if (!kit::get_integer(field, v) || (v >= 0 && v <= 255)) continue;
      const std::string why = "Colour value " + std::to_string(v) + " refused: the " + name + " of a colour is 0 to 255.";
      logline("PROPERTIESCONFIG: " + why);
      kit::dialog_select(DLG);
      kit::put_tab(F_TABS, r.page);
      kit::dialog_select(r.page);
      kit::refuse_field(field, why);
      return false;
    }
  }
  return true;
}

// OK: every page back into the blocks, the log line, the sounding switches,
// then the file.  False when the file could not be written (the message has
// been shown; the old file is whole).
bool ok_button(State& s) {
  CfgSetBlock& c = CFGSET;
  read_rows_of(103);
  read_rows_of(126);
  kit::dialog_select(126);
  for (int k = 0; k < 3; ++k) get_int(F_PATTERN[k], c.IMAPPAT[k]);
  read_rows_of(131);
  read_rows_of(128);
  read_rows_of(129);
  get_number_group(RING_SCALING);
  kit::dialog_select(129);
  get_int(F_RING_SPEED, c.IHODSCL[1]);
  read_rows_of(130);
  kit::dialog_select(127);
  for (const FolderRow& f : FOLDERS) set_folder_item(f.line, kit::get_string(f.field));
  read_streamlines();
  kit::dialog_select(130);
  for (const WordGroup& g : WORD_GROUPS) {
    const int pos = kit::get_radio(g.first_button);
    if (pos >= 1 && pos <= g.count) g.set(g.words[pos - 1]);
  }
  get_number_group(POLARITY);
  get_number_group(WINDOW_SIZE);
  kit::dialog_select(137);
  get_int(F_WIDTH, c.IWINSIZ[1]);
  get_int(F_HEIGHT, c.IWINSIZ[2]);
  c.IOLDFMT = kit::get_check(F_OLD_FORMAT) ? 1 : 0;
  const int label_pos = get_number_group(CONTOUR_LABELS);
  logline("PROPERTIESCONFIG: IDF_CONTOURLABEL_INTEGER ISET START = " + std::to_string(label_pos));
  kit::dialog_select(128);
  for (int k = 0; k < 10; ++k) c.ISNDSW[k] = kit::get_check(F_SOUNDING_SWITCH[k]) ? 1 : 0;

  std::string lines[NCFGLINES];
  settings_lines(lines, SettingsForm::Dialog, s.line98);
  return write_settings_file(lines) == 0;
}

bool our_dialog(int id) {
  return id == DLG || std::find(std::begin(PAGES), std::end(PAGES), id) != std::end(PAGES);
}

// One event of the dialog's loop; false when OK or Cancel ended it.
bool handle_event(State& s, const kit::Event& ev) {
  if (!our_dialog(ev.v[0])) return true;  // other windows wait
  switch (ev.type) {
    case kit::kEvFieldChanged:
      live_refresh(s, ev.v[0], ev.v[1]);
      break;
    case kit::kEvTabChanged:
      if (ev.v[2] != 132 && ev.v[2] != 137 && ev.v[2] != 127) recolour_page(s, ev.v[2]);
      break;
    case kit::kEvClose:
      return ev.v[0] != DLG;
    case kit::kEvButton: {
      const int b = ev.v[1];
      if (b == B_OK) {
        if (!colours_in_range()) break;
        ok_button(s);
        return false;
      }
      if (b == B_CANCEL) return false;
      if (b == B_LOAD) {
        load_button();
        break;
      }
      for (std::size_t i = 0; i < NROWS; ++i)
        if (ROWS[i].button == b && ROWS[i].page == ev.v[0]) colour_button(s, i);
      for (const FolderRow& f : FOLDERS)
        if (f.button == b) select_button(f);
      break;
    }
    default:
      break;
  }
  kit::dialog_select(DLG);
  return true;
}

}  // namespace

std::string selected_folder(std::string_view chosen) { return std::string(rtrim(chosen)) + "\\"; }

std::string choose_grid_file(std::string_view start) {
  const std::string chosen =
      kit::select_file_open("Select Custom Grid Description", "Data Files (*.grd)|*.grd;*.GRD|", resolve(start));
  const int ierror6 = kit::last_error();
  if (!kit::last_dialog_ok() || chosen.empty()) {
    logline("ERROR..., IERROR6 = " + std::to_string(ierror6));
    logline("IERROR6 MSG = " + kit::error_text(ierror6).substr(0, 90));
    return {};
  }
  const std::string bare = grid_file_name(chosen);
  if (bare.empty())
    kit::message_box("Select Custom Grid Description",
                     "The file name is longer than 80 characters and cannot be kept in the settings:\n" + chosen,
                     kit::MsgButtons::Ok, kit::MsgIcon::Exclamation);
  return bare;
}

std::string grid_file_name(std::string_view chosen) {
  std::string_view v = rtrim(chosen);
  const std::size_t cut = v.find_last_of("\\/");
  if (cut != std::string_view::npos) v.remove_prefix(cut + 1);
  if (v.size() > GRID_NAME_MAX) return {};
  return std::string(v);
}

bool PropertiesDialog::open() {
  const std::string path = resolve("USER\\ZORVCFG.DAT");
  if (path.empty() || !file_exists(path)) return false;
  if (!settings_file_is_text(path)) {
    logline("PROPERTIESCONFIG: ZORVCFG.DAT IS EMPTY OR IS NOT A SETTINGS FILE");
    return false;
  }
  TextFile f;
  if (f.open(path, OpenStatus::Old) != IO_OK) return false;
  // Line 98 lives in the dialog only; a file that ends before it leaves the
  // state the last load derived from it.
  line98_ = CSTGRD.LCSTGRD ? 1 : 0;
  const int nread = read_settings_lines(f, SettingsForm::Dialog, line98_);
  f.close();
  if (nread == NCFGLINES)
    logline("PROPERTIESCONFIG: IZORVCONTFLAG READ = " + std::to_string(CFGSET.IZORVCONTFLAG));
  if (!kit::dialog_load(DLG)) return false;
  State s{packed_, line98_};
  fill(s);
  kit::dialog_select(DLG);
  kit::dialog_show(kit::ShowMode::Modeless);
  for (int page : {103, 126, 131, 128, 129, 130}) recolour_page(s, page);
  kit::dialog_select(DLG);
  return true;
}

bool PropertiesDialog::handle(const kit::Event& ev) {
  State s{packed_, line98_};
  return handle_event(s, ev);
}

void PropertiesDialog::close() {
  if (!kit::dialog_loaded(DLG)) return;
  kit::dialog_select(DLG);
  kit::dialog_hide();
  kit::dialog_unload(DLG);
}

void PROPERTIESCONFIG() {
  if (g_trace) logline("PROPERTIESCONFIG Start");
  PropertiesDialog d;
  if (d.open()) {
    while (d.handle(kit::wait_event())) {
    }
    d.close();
  }
  kit::last_error();
  if (g_trace) logline("PROPERTIESCONFIG end");
}

}  // namespace zv
