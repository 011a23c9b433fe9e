#pragma once
// The ids of the main window's menu, toolbars, menu items and toolbar
// buttons: one name per id for the code that builds them, dispatches them
// and keeps their states.
namespace kit {

// Menus and toolbars.
inline constexpr int MENU_MAIN = 30001;
inline constexpr int TOOLBAR_MAIN = 30101;
inline constexpr int TOOLBAR_ANIMATION = 30102;
// The Products menu; its entries are PRODUCT_FIRST and up, at most PRODUCT_LAST.
inline constexpr int MENU_PRODUCTS = 50000;
inline constexpr int PRODUCT_FIRST = 50001;
inline constexpr int PRODUCT_LAST = 59998;

// Menu items.
inline constexpr int MENU_FILE_OPEN = 40006;
inline constexpr int MENU_FILE_CHANGE = 40007;
inline constexpr int MENU_FILE_LIST = 40008;
inline constexpr int MENU_SPECS_HOUR = 40009;
inline constexpr int MENU_SPECS_LEVEL = 40010;
inline constexpr int MENU_PLAN = 40011;
inline constexpr int MENU_CROS = 40012;
inline constexpr int MENU_TIME = 40013;
inline constexpr int MENU_EXIT = 40014;
inline constexpr int MENU_CONVERT_WAFS = 40015;
inline constexpr int MENU_DOWNLOAD_WAFS = 40017;
inline constexpr int MENU_CONVERT_REGULAR = 40018;
inline constexpr int MENU_CONVERT_MOS = 40019;
inline constexpr int MENU_DOWNLOAD_MOS = 40021;
inline constexpr int MENU_DOWNLOAD_REGULAR = 40022;
inline constexpr int MENU_DOWNLOAD_ENSEMBLE = 40023;
inline constexpr int MENU_DOWNLOAD_ENSEMBLE_WAFS = 40025;
inline constexpr int MENU_MACRO_HELP = 40026;
inline constexpr int MENU_GUIDE = 40027;
inline constexpr int MENU_GRIB1_DOC = 40028;
inline constexpr int MENU_GRIB2_DOC = 40029;
inline constexpr int MENU_ABOUT = 40030;
inline constexpr int MENU_DELETE_WAFS = 40031;
inline constexpr int MENU_DELETE_REGULAR = 40032;
inline constexpr int MENU_DELETE_MOS = 40033;
inline constexpr int MENU_CONVERT_OBS = 40035;
inline constexpr int MENU_DELETE_OBS = 40036;
inline constexpr int MENU_POINT_DISPLAYS = 40037;
inline constexpr int MENU_PROPERTIES = 40038;
inline constexpr int MENU_DOWNLOAD_FRONTS = 40039;
inline constexpr int MENU_DELETE_FRONTS = 40040;
inline constexpr int MENU_DOWNLOAD_TEXT_OBS = 40041;
inline constexpr int MENU_DELETE_DATA_FILE = 40042;
inline constexpr int MENU_DOWNLOAD_BUFR_OBS = 40043;

// Toolbar buttons.
inline constexpr int BTN_OPEN = 40101;
inline constexpr int BTN_CHANGE_FILE = 40102;
inline constexpr int BTN_LIST = 40103;
inline constexpr int BTN_PRINT = 40104;
inline constexpr int BTN_OVERLAY = 40105;
inline constexpr int BTN_FHR_DOWN = 40106;
inline constexpr int BTN_LVL_DOWN = 40107;
inline constexpr int BTN_PLAN = 40108;
inline constexpr int BTN_CROS = 40109;
inline constexpr int BTN_TIME = 40110;
inline constexpr int BTN_FILE_DOWN = 40111;
inline constexpr int BTN_FILE_UP = 40112;
inline constexpr int BTN_REDISPLAY = 40113;
inline constexpr int BTN_ANIM_STOP = 40114;
inline constexpr int BTN_ANIM_RUN = 40115;
inline constexpr int BTN_ANIM_PAUSE = 40116;
inline constexpr int BTN_ANIM_BACK = 40117;
inline constexpr int BTN_ANIM_FORWARD = 40118;
inline constexpr int BTN_ANIM_FASTER = 40119;
inline constexpr int BTN_ANIM_SLOWER = 40120;
// Closes (hides) the Animation Control window: without a window manager it
// has no title bar to close it by.
inline constexpr int BTN_ANIM_CLOSE = 40125;
inline constexpr int BTN_FHR_UP = 40121;
inline constexpr int BTN_LVL_UP = 40122;
inline constexpr int BTN_ERASE_MAP = 40123;
inline constexpr int BTN_FRONTS = 40124;
// Map zoom and pan: out, in, west, east, north, south (BTN_ZOOM_OUT + k).
inline constexpr int BTN_ZOOM_OUT = 40137;
inline constexpr int BTN_ZOOM_IN = 40138;
inline constexpr int BTN_PAN_WEST = 40139;
inline constexpr int BTN_PAN_EAST = 40140;
inline constexpr int BTN_PAN_NORTH = 40141;
inline constexpr int BTN_PAN_SOUTH = 40142;
inline constexpr int BTN_STATIONS = 40143;
inline constexpr int BTN_PANELS = 40144;
// Windows 1 to 4 of the four-panel mode (BTN_WINDOW1 + n - 1).
inline constexpr int BTN_WINDOW1 = 40145;
inline constexpr int BTN_WINDOW2 = 40146;
inline constexpr int BTN_WINDOW3 = 40147;
inline constexpr int BTN_WINDOW4 = 40148;

}  // namespace kit
