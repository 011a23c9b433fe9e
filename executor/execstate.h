#pragma once
// State of the command executor kept between calls of DOIT, and the context
// of one call that the recognisers of the word families work on.
#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "common/gridstack.h"
#include "common/text.h"
#include "executor/makemask.h"
#include "common/words.h"

namespace zv {

struct ExecState {
  Item CITEM;                      // current item
  Chars<8> CITEM8;                 // its first 8 characters
  char ICH[10] = {};               // characters of the current item
  std::int16_t IVAL[10] = {};      // their values (CCHSUB10)
  Chars<8> CLEFTOP;                // operator word left of the current item
  Chars<8> COPTDQ{"MXN"};          // display option word handed to DOQCON
  int ISTUFK = 0;                  // kept depth ("LAST")
  int ICISV = 0;                   // 1 after "CISV", 0 after "CINX"
  int ISECT[6] = {0, 0, 0, 0, 0, 0};  // section counters
  char CENDDL = ' ';               // end delimiter default
  bool LFIRST = true;              // label first-call flag
  int IFRSAV = 1;                  // frame counter saved by "SCLR"
  int NSECPT = 1000;               // section point count
  Chars<78> CPROMPT;               // last prompt line
  Chars<80> CANSWR;                // answer line
  int ICLIMFLG = 0;                // climatology flag
  Chars<10> CSYSPRM;               // parameter text of the system-motion words
};

inline ExecState EXECST;

// Answers of a recogniser.
enum class Rc {
  NotMine,    // offer the item to the next recogniser
  Next,       // taken: go on with the next item (a grid it left on top was
              // made with the layer in force)
  Applied,    // a setting, or a stack operator applied to the grids there:
              // go on with the next item (the grids keep the layer they
              // were made with)
  EndGroup,   // taken, and the group ends with it: the frame count back to
              // the group's first, then the pen put back
  Listing,    // a listing was shown in place of a picture: the group's
              // display settings are put back and DOIT answers 998
  Fail,       // the handler failed (plan view: abandon the group)
  DropLevel,  // plan view: abandon the group silently; a section: this level
              // ends unsampled and the loop goes on with the next level
  Display,    // go to the display hand-off at once (e.g. "STID")
  EndNoData,  // no data: say so, then end as EndAbandon
  EndAbandon, // give up the group: its frame and labels undone
  EndReset,   // put the group's display settings back
  EndPen,     // put the pen back (ends a section's default set)
  EndCleanup  // the group's scratch state only
};

// What a plane of the grid stack holds, as far as the line shows it: a grid
// fetched by name, a component of a vector a word made, or not known (a
// result of a word whose kind is not tracked).
enum class PlaneKind : std::uint8_t { Unknown, Grid, VectorU, VectorV };

// The kinds of the stack's planes and the items that made them, kept while a
// group is evaluated, so that an operator can tell a grid from a vector
// among its operands and say the order that works.
struct OperandTrack {
  static constexpr int PLANES = 32;  // planes tracked (the deeper are not known)
  static constexpr int ITEMS = 128;  // items tracked
  std::array<PlaneKind, PLANES + 1> kind{};
  std::array<std::int16_t, PLANES + 1> made_at{};  // item that made the plane (0: not known)
  std::array<std::uint8_t, ITEMS + 1> part{};      // 1: the item went into an operand
  void clear() {
    kind.fill(PlaneKind::Unknown);
    made_at.fill(0);
    part.fill(0);
  }
};

// Context of one DOIT call handed to the recognisers.
struct ExecCtx {
  std::span<Item> items;
  std::span<char> delims;
  std::span<const Item> line_items;
  std::span<const char> line_delims;
  GridStack& stack;
  int nx = 0, ny = 0;
  int n = 0;                 // items of the group
  int i = 0;                 // position of the current item (1-based)
  std::int16_t depth = 0;    // stack depth
  int skip = 0;              // items to the left already consumed
  int activity = 0;          // 0, 205, 220..223
  int label_flag = 1;
  Chars<4> extremum;         // high/low word handed to DOQCON
  int req_stid = 0;          // 1 "STID", 2 "STIDU"
  bool req_stwx = false;
  bool req_frnt = false;
  int status = 0;            // status a handler leaves for the caller
  int macro = 0;             // macro flag at entry
  int t = 1, l = 1;          // time and level index
  int slots = 0;             // item slots the caller filled (the group's item count)
  std::int16_t frame_entry = 0;  // IFRAME at entry
  Name4 level_start{std::string_view("\0\0\0\0", 4)};  // LEVEL at group start
  bool stidu_named = false;  // "STIDU" came from its operand (custom file named)
  // The custom station file "STIDU NAME" names (USER/NAME.DAT), handed to the
  // station display; blank when the word came without a usable name.
  Chars<10> station_file{};
  // What the contour display just drawn said of a field of one value, for
  // the title lines written next (empty after any other display).
  std::string constant_note{};
  int last_depth = 0;        // depth set by "LAST" / "LSTn" (0: neither used)
  bool cont = false;         // "CONT" ended a section level
  bool in_section = false;   // a cross or time section is set up
  // The line is one of a section's default command set (its frame): there
  // "PRES" in an isentropic or height section is the level's axis value.
  bool command_set = false;
  // The layer in force when the grid on top of the stack was made: a layer
  // word processed after it (written to its left) holds for what follows,
  // and the title still names the layer the grid was computed with.
  Name4 field_layer[2] = {};
  bool field_layer_set = false;
  // A mask term (MASKDOIT): no display words or requests, the bound words
  // set the term's bounds (mask_bounds, the fold's), pushed grids get no
  // names.
  bool masked = false;
  MaskBounds* mask_bounds = nullptr;
  // The depth the current group started from (a depth carried by "CONT" in
  // plan view), and whether the word just run made one grid of the grids it
  // took: such a word, first in its group, leaves nothing beneath its result.
  std::int16_t group_base = 0;
  bool one_grid_result = false;
  OperandTrack operands{};
  // The current item is the first of its group (the last one evaluated;
  // a "DUMP" before it takes no grid): the whole group's grids are its
  // operands.
  bool group_root() {
    for (int k = i - 1; k >= 1; --k) {
      if (delim(k) == '&') return true;
      if (!(item(k) == Word("DUMP"))) return false;
    }
    return true;
  }
  Item& item(int k) { return items[static_cast<std::size_t>(k - 1)]; }
  char& delim(int k) { return delims[static_cast<std::size_t>(k - 1)]; }
};

}  // namespace zv
