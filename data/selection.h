#pragma once
// The field selection a fetch reads (level, hour, layer, their options and
// the field being read) and the one guard that puts it back.
//
// Every routine that fetches at a level, an hour or a layer other than the
// one the user chose changes the selection in GRIDHDR for the fetch (the
// fetch reads it there) and keeps it with a SelectionGuard made before the
// first change; the guard's end puts back what it keeps on every way out, so
// that the titles, the status line and the next line see the selection the
// user chose.  A guard keeps only the parts its routine changes (Part): a
// part it does not keep stays as the routine left it, which is what the
// routine means when it sets it for the lines after it.
#include <cstdint>

#include "common/datafile.h"
#include "common/gridhdr.h"
#include "common/text.h"

namespace zv {

class SelectionGuard {
 public:
  // What a guard keeps, and why each is kept.
  enum Part : unsigned {
    // GRIDHDR.LEVEL: the level the fetch reads and the titles name; a
    // per-level loop or a surface fallback ("  2M", " 10M") sets it for
    // each of its fetches.
    Level = 1u << 0,
    // GRIDHDR.FHR: the forecast hour the fetch reads and the titles name;
    // a time loop or a time difference sets it for each of its fetches.
    Hour = 1u << 1,
    // GRIDHDR.LAYER[0], LAYER[1]: the two levels of the layer words, which
    // a layer fetch and the layer's titles read.
    Layer = 1u << 2,
    // GRIDHDR.LYROPT: the layer operation the fetch applies; a routine
    // fetching single levels clears it for its fetches.
    LayerOption = 1u << 3,
    // GRIDHDR.TIMOPT: the time operation the fetch applies, likewise (a
    // failed fetch clears both options).
    TimeOption = 1u << 7,
    // GRIDHDR.FHRS[0], FHRS[1]: the hour pair of a time difference.
    HourPair = 1u << 4,
    // The field being read: GRIDHDR.PRMNAM (named in the titles), the
    // derivation selector ITHKND and the fetch's name buffer, which a
    // nested fetch of another field overwrites.
    Field = 1u << 5,
    // LBLSTAT: the label state the fetch writes for the titles of the
    // field it read; a nested fetch must not leave its own.
    Labels = 1u << 6,
  };
  static constexpr unsigned Selection = Level | Hour | Layer;
  static constexpr unsigned Options = LayerOption | TimeOption;
  static constexpr unsigned Everything = Level | Hour | Layer | Options | HourPair | Field | Labels;

  // Where the guard's end puts the level and hour back to.
  enum class BackTo {
    Kept,     // the values when the guard was made
    Working,  // the working level and hour as they are at the guard's end
              // (LVLTIM.LVLCUR, IFHRCUR): what a section's loops leave is
              // replaced by the selection the level and hour words keep,
              // which the group's own words may have changed
  };

  explicit SelectionGuard(unsigned parts = Everything, BackTo to = BackTo::Kept);
  ~SelectionGuard();
  SelectionGuard(const SelectionGuard&) = delete;
  SelectionGuard& operator=(const SelectionGuard&) = delete;

  // The guard's end puts nothing back: the selection as it is then stays.
  void leave_as_is() { parts_ = 0; }

 private:
  unsigned parts_;
  BackTo to_;
  GridHdrBlock hdr_;
  LblStatBlock lbl_;
  int ithknd_;
  Chars<8> fetch_name_;
};

}  // namespace zv
