#pragma once
// The ids of the main window's menu, toolbars, menu items and toolbar
// buttons: one name per id for the code that builds them, dispatches them
// and keeps their states.
namespace kit {

// Menus and toolbars.
inline constexpr int kMenuMain = 30001;
inline constexpr int kToolbarMain = 30101;
inline constexpr int kToolbarAnimation = 30102;
// The Products menu; its entries are kProductFirst and up, at most kProductLast.
inline constexpr int kMenuProducts = 50000;
inline constexpr int kProductFirst = 50001;
inline constexpr int kProductLast = 59998;

// Menu items.
inline constexpr int kMenuFileOpen = 40006;
inline constexpr int kMenuFileChange = 40007;
inline constexpr int kMenuFileList = 40008;
inline constexpr int kMenuSpecsHour = 40009;
inline constexpr int kMenuSpecsLevel = 40010;
inline constexpr int kMenuPlan = 40011;
inline constexpr int kMenuCros = 40012;
inline constexpr int kMenuTime = 40013;
inline constexpr int kMenuExit = 40014;
inline constexpr int kMenuConvertWafs = 40015;
inline constexpr int kMenuDownloadWafs = 40017;
inline constexpr int kMenuConvertRegular = 40018;
inline constexpr int kMenuConvertMos = 40019;
inline constexpr int kMenuDownloadMos = 40021;
inline constexpr int kMenuDownloadRegular = 40022;
inline constexpr int kMenuDownloadEnsemble = 40023;
inline constexpr int kMenuDownloadEnsembleWafs = 40025;
inline constexpr int kMenuMacroHelp = 40026;
inline constexpr int kMenuGuide = 40027;
inline constexpr int kMenuGrib1Doc = 40028;
inline constexpr int kMenuGrib2Doc = 40029;
inline constexpr int kMenuAbout = 40030;
inline constexpr int kMenuDeleteWafs = 40031;
inline constexpr int kMenuDeleteRegular = 40032;
inline constexpr int kMenuDeleteMos = 40033;
inline constexpr int kMenuConvertObs = 40035;
inline constexpr int kMenuDeleteObs = 40036;
inline constexpr int kMenuPointDisplays = 40037;
inline constexpr int kMenuProperties = 40038;
inline constexpr int kMenuDownloadFronts = 40039;
inline constexpr int kMenuDeleteFronts = 40040;
inline constexpr int kMenuDownloadTextObs = 40041;
inline constexpr int kMenuDeleteDataFile = 40042;
inline constexpr int kMenuDownloadBufrObs = 40043;

// Toolbar buttons.
inline constexpr int kBtnOpen = 40101;
inline constexpr int kBtnChangeFile = 40102;
inline constexpr int kBtnList = 40103;
inline constexpr int kBtnPrint = 40104;
inline constexpr int kBtnOverlay = 40105;
inline constexpr int kBtnFhrDown = 40106;
inline constexpr int kBtnLvlDown = 40107;
inline constexpr int kBtnPlan = 40108;
inline constexpr int kBtnCros = 40109;
inline constexpr int kBtnTime = 40110;
inline constexpr int kBtnFileDown = 40111;
inline constexpr int kBtnFileUp = 40112;
inline constexpr int kBtnRedisplay = 40113;
inline constexpr int kBtnAnimStop = 40114;
inline constexpr int kBtnAnimRun = 40115;
inline constexpr int kBtnAnimPause = 40116;
inline constexpr int kBtnAnimBack = 40117;
inline constexpr int kBtnAnimForward = 40118;
inline constexpr int kBtnAnimFaster = 40119;
inline constexpr int kBtnAnimSlower = 40120;
// Closes (hides) the Animation Control window: without a window manager it
// has no title bar to close it by.
inline constexpr int kBtnAnimClose = 40125;
inline constexpr int kBtnFhrUp = 40121;
inline constexpr int kBtnLvlUp = 40122;
inline constexpr int kBtnEraseMap = 40123;
inline constexpr int kBtnFronts = 40124;
// Map zoom and pan: out, in, west, east, north, south (kBtnZoomOut + k).
inline constexpr int kBtnZoomOut = 40137;
inline constexpr int kBtnZoomIn = 40138;
inline constexpr int kBtnPanWest = 40139;
inline constexpr int kBtnPanEast = 40140;
inline constexpr int kBtnPanNorth = 40141;
inline constexpr int kBtnPanSouth = 40142;
inline constexpr int kBtnStations = 40143;
inline constexpr int kBtnPanels = 40144;
// Windows 1 to 4 of the four-panel mode (kBtnWindow1 + n - 1).
inline constexpr int kBtnWindow1 = 40145;
inline constexpr int kBtnWindow2 = 40146;
inline constexpr int kBtnWindow3 = 40147;
inline constexpr int kBtnWindow4 = 40148;

}  // namespace kit
