#pragma once
// Surface fronts: the coded frontal-position bulletins (the word reader
// CWORD with MCTOKN and CLEANC, the number reader IFTOK, the kind test
// CHECKFRNTFILE and the section readers READFNT and READFNTHR filling the
// front store) and the fronts display PLOTFRONT.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "plot/plot.h"

namespace zv {

// The front store.  Each kind keeps a line table of GLINE's shape (up to
// GLINE_NL fronts of GLINE_NP points: latitude plane, then longitude plane,
// degrees north and degrees west); centres hold pressure, latitude and
// longitude, the pressure kCentreNoPressure when the bulletin gives none.
inline constexpr int kFrontKinds = 5;        // WARM, COLD, OCLD, STNR, TROF
inline constexpr int kMaxCentres = 100;      // highs, and lows
inline constexpr float kCentreNoPressure = -9999.0f;

struct FrontTable {
  std::vector<float> pos = std::vector<float>(static_cast<std::size_t>(GLINE_NL) * GLINE_NP * 2, 0.0f);
  std::array<std::int16_t, GLINE_NL> npts{};
  int count = 0;
};

struct FrontStoreBlock {
  std::array<FrontTable, kFrontKinds> kind;  // indexed by FrontKind
  int nhigh = 0, nlow = 0;
  std::array<std::array<float, 3>, kMaxCentres> high{}, low{};
  bool overflow = false;  // something beyond the store was ignored (logged once)
};
enum FrontKind { kWarm = 0, kCold = 1, kOcld = 2, kStnr = 3, kTrof = 4 };

inline FrontStoreBlock FRNTSTO;

// Clears every table, count and centre of the store.
void clear_front_store();

// The bulletin unit: opening a bulletin empties the word store.
int open_bulletin(const std::string& path);
void close_bulletin();

// Word reader: the next word (12 characters, blank padded); word_status()
// is 1 after a word, -1 at the end of the bulletin.
std::string CWORD();
int word_status();
// Splits a line into at most maxw words of wordlen characters; returns the
// count (also in nw).
int MCTOKN(std::string_view line, int maxw, int& nw, std::vector<std::string>& words, int linelen,
           int wordlen);
// Every character below code 32 becomes a blank.
void CLEANC(std::string& text, int len);
// The whole number written in the first n characters of text (0 when none).
int IFTOK(std::string_view text, int n);
// Sets kind to -1 for a high-resolution bulletin, 0 for a regular one;
// rewinds the bulletin.
void CHECKFRNTFILE(int& kind);
// The section valid at month, day and hour (date word MMDDHH after VALID)
// into the front store; true when anything was found.
bool READFNT(int month, int day, int hour);
bool READFNTHR(int month, int day, int hour);
// Points of front k of a kind ("COLD", "WARM", "OCLD", "STNR", "TROF") up
// to the first latitude of -9999; -1 for another kind.
int IXFORM(std::string_view kind, int k);
int IROUND(float x);
int IDMYYD(int day, int month, int year);

// The fronts display over the current map; status set to 0 (the open
// status of the settings when its line cannot be read).
int PLOTFRONT(std::span<float> grid, int nx, int ny, std::string& answer);
// The time the fronts drawn by the last PLOTFRONT are valid, as the title
// shows it ("SURFACE FRONTS VALID 18 UTC 28 JUN 2021"); empty when that call
// drew none.
const std::string& fronts_valid_title();

}  // namespace zv
