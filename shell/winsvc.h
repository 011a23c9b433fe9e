#pragma once
// Display-window services: window images, text metrics of the selected
// window, the status bar, clearing, printing and saving pictures.
#include <string_view>

namespace zv {

// Mode 1 saves, 2 reloads the image of each panel ("DA.BMP" in one-panel
// mode, "DA1.BMP".."DA4.BMP" in four-panel mode); any mode selects IWINCUR.
void WINSAVELOAD(int mode);
// Text metrics and plotting defaults of the selected window.
void SETGRAPHICSPARMS();
// The lighter variant run on resize and expose.
void SETGRAPHICSPARMS_RESIZE();
// The pure metric rule: character width and height for a W x H window.
void text_cell_for(int w, int h, int& cw, int& ch);
void CLRSCRN();
void PRINTSCREEN();
void SAVEBMP(std::string_view name);
// The status-bar template used while no status text exists.
extern const char* const STATUS_TEMPLATE;

}  // namespace zv
