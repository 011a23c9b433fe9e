#pragma once
// The words of the command language, one table per family.  The executor's
// recognisers test items against these tables and the word-list tool prints
// them, so the user guide's reference can be checked against exactly what
// the program takes.  Every layer that compares an item with a word names
// the word through the checked types below (`Word`, `WordStart`, `WordEnd`),
// so that a misspelt word anywhere does not compile.
//
// An entry is a whole word, or a pattern: a trailing "*" stands for any
// ending (the word is recognised by its first characters), a "#" for one
// digit and a "?" for one character that is not a blank.
//
// Where a recogniser names a word of a table in its code, it names it as a
// TableWord of that table, so a word that is not in the table does not
// compile: what is recognised and what the tables (and the guide made from
// them) list cannot drift apart.
#include <cstddef>
#include <iterator>
#include <span>
#include <string_view>

#include "common/diagwords.h"
#include "common/fieldwords.h"
#include "common/text.h"

namespace zv {

// A word or pattern of the tables against an item (10 characters, blank
// padded).
inline bool word_matches(const Item& it, std::string_view w) {
  const bool any_ending = !w.empty() && w.back() == '*';
  const std::string_view p = any_ending ? w.substr(0, w.size() - 1) : w;
  if (!any_ending && p.find_first_of("#?") == std::string_view::npos) return it == w;
  if (p.size() > Item::size()) return false;
  if (!any_ending && it.trimmed().size() != p.size()) return false;
  for (std::size_t k = 0; k < p.size(); ++k) {
    const bool ok = p[k] == '#' ? it[k] >= '0' && it[k] <= '9' : p[k] == '?' ? it[k] != ' ' : it[k] == p[k];
    if (!ok) return false;
  }
  return true;
}

inline bool word_in(const Item& it, std::span<const std::string_view> table) {
  for (std::string_view w : table)
    if (word_matches(it, w)) return true;
  return false;
}

// Position in the table of the first entry the item matches (the table's
// size when none does).
inline std::size_t table_index(const Item& it, std::span<const std::string_view> table) {
  std::size_t k = 0;
  while (k < table.size() && !word_matches(it, table[k])) ++k;
  return k;
}

// Whether a table holds the word w (an entry equal to it, trailing blanks
// ignored on both sides: "MAP " and "RVRT    " are entries as written).
constexpr std::string_view without_trailing_blanks(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}
// A word a pattern of the tables takes ("DAT+" of "DAT*", "LST1" of "LST#")
// is a word of the table too; a pattern that begins with a wildcard (the
// numbers, "#SEC*") names no word.
constexpr bool pattern_takes(std::string_view pattern, std::string_view w) {
  const bool any_ending = !pattern.empty() && pattern.back() == '*';
  const std::string_view p = any_ending ? pattern.substr(0, pattern.size() - 1) : pattern;
  if (p.empty() || p[0] == '#' || p[0] == '?' || (p[0] >= '0' && p[0] <= '9') || p[0] == '+') return false;
  if (p.find_first_of("#?") == std::string_view::npos && !any_ending) return false;
  if (w.size() < p.size() || (!any_ending && w.size() != p.size())) return false;
  for (std::size_t k = 0; k < p.size(); ++k) {
    const bool ok = p[k] == '#' ? w[k] >= '0' && w[k] <= '9' : p[k] == '?' ? w[k] != ' ' : w[k] == p[k];
    if (!ok) return false;
  }
  return true;
}
constexpr bool holds(std::span<const std::string_view> table, std::string_view w) {
  w = without_trailing_blanks(w);
  for (std::string_view e : table)
    if (without_trailing_blanks(e) == w || pattern_takes(e, w)) return true;
  return false;
}

// Whether some entry of a table begins (ends) with the text t, the
// wildcards of a pattern standing for any character: the leading or
// trailing characters of a word that a recogniser compares by themselves
// ("LST" of "LST#", "ADC" of "SADC").
constexpr bool part_fits(std::string_view e, std::string_view t, bool at_end) {
  e = without_trailing_blanks(e);
  if (!e.empty() && e.back() == '*') e.remove_suffix(1);
  if (t.empty() || t.size() > e.size()) return false;
  const std::string_view p = at_end ? e.substr(e.size() - t.size()) : e.substr(0, t.size());
  for (std::size_t k = 0; k < t.size(); ++k) {
    const bool ok = p[k] == '?' || (p[k] == '#' ? t[k] >= '0' && t[k] <= '9' : p[k] == t[k]);
    if (!ok) return false;
  }
  return true;
}
// A word as the tables hold it: in capitals (the command line takes "txt"
// as "TXT").  The words are short; a longer text is no word.
struct UpperWord {
  char c[16] = {};
  std::size_t n = 0;
  constexpr std::string_view view() const { return {c, n}; }
};
constexpr UpperWord upper_case(std::string_view w) {
  UpperWord u;
  if (w.size() > sizeof u.c) return u;
  for (char ch : w) u.c[u.n++] = ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch;
  return u;
}

// Reached only when a checked word names a word none of its tables holds; as it
// is not constexpr, that word's construction cannot be evaluated at compile
// time and the program does not build.
void word_is_missing_from_its_table();

// A word (or the first or last characters of one) that the check Holds
// finds in the tables, checked when the program is built.
template <class Holds>
struct CheckedWord {
  std::string_view w;
  consteval CheckedWord(const char* s) : w(s) {
    if (!Holds::text(upper_case(w).view())) word_is_missing_from_its_table();
  }
  // The item is the word (for a pattern: matches it).
  bool matches(const Item& it) const { return word_matches(it, w); }
  // The text begins with these characters.
  constexpr bool begins(std::string_view s) const { return s.starts_with(w); }
  // A text field (an item, a four-character name), or a text taken from
  // one, compared with the word as with its plain text (`it == Word("DUMP")`,
  // `op != Word("SSBC")`).
  template <std::size_t N>
  friend bool operator==(const Chars<N>& it, const CheckedWord& t) {
    return it == t.w;
  }
  friend bool operator==(std::string_view s, const CheckedWord& t) { return s == t.w; }
};

// A word or pattern of one of the tables.
template <const auto&... Tables>
struct InTables {
  static constexpr bool text(std::string_view w) { return (holds(Tables, w) || ...); }
};
template <const auto&... Tables>
using TableWord = CheckedWord<InTables<Tables...>>;

// --- Group, mode and point words (item 1) --------------------------------

// Words that do one job and end the group when they stand first.
inline constexpr std::string_view FIRST_ITEM_WORDS[] = {"ANIM", "ANMA", "ANFA", "FULG",
                                                        "NRMG", "POPT", "LSVG", "SVMP"};
inline constexpr std::string_view ANIMATION_WORDS[] = {"ANIM", "ANMA", "ANFA"};
// Sea-level pressure spellings rewritten to "PMSL".
inline constexpr std::string_view SEA_LEVEL_WORDS[] = {"MMSL", "NMSL"};
inline constexpr std::string_view CROSS_SECTION_WORDS[] = {"XSCT", "XSCI", "XSTN", "XSTI", "XSCH",
                                                           "XSTH", "CROS", "CRSI", "CRSH"};
inline constexpr std::string_view TIME_SECTION_WORDS[] = {"TSCT", "TSCI", "TSTN", "TSTI", "TSCH",
                                                          "TSTH", "TIME", "TIMI", "TIMH"};
inline constexpr std::string_view PLAN_WORDS[] = {"AREA", "PLAN"};
inline constexpr std::string_view POINT_DISPLAY_WORDS[] = {"SKEW", "STUV", "TEPH",
                                                           "HODO", "BUFK", "TRAJ"};
inline constexpr std::string_view SOUNDING_WORDS[] = {"SKEW", "STUV", "TEPH", "HODO"};
inline constexpr std::string_view TEXT_WORDS[] = {"TEXT", "TXT*", "LTX*"};
// A section label line: the first level (or hour) only.
inline constexpr std::string_view SECTION_LABEL_WORDS[] = {"XLBL", "XLBB"};

// --- Display options and stack control ------------------------------------

inline constexpr std::string_view EXTREMUM_WORDS[] = {"HILO", "MXMN", "MAXS", "MAXD", "MINS",
                                                      "MIND", "HIIS", "HIID", "LOWS", "LOWD"};
// Display-option words of one display ("DATA", "BOXn", "DPOS", ...).
inline constexpr std::string_view DATA_OPTION_WORDS[] = {"DAT*", "BOX*", "DPOS", "DNEG"};
inline constexpr std::string_view DISPLAY_OPTION_WORDS[] = {
    "CISV", "CINX", "RCLR", "XWID", "XNRO", "SCLR", "DAT*", "BOX*", "DPOS", "DNEG",
    "DUMP", "HILO", "MXMN", "MAXS", "MAXD", "MINS", "MIND", "HIIS", "HIID", "LOWS",
    "LOWD", "NCLB", "NLBL", "CONT", "LAST", "LST#", "MAP ", "EMAP"};
inline constexpr std::string_view DISPLAY_REQUEST_WORDS[] = {"STID", "STIDU", "STWX", "FRNT",
                                                             "TRAJ"};

// --- Operators with a constant operand ------------------------------------

inline constexpr std::string_view PROMPTED_CONSTANT_WORDS[] = {
    "SADC", "SSBC", "SMLC", "SDVC", "SPOW", "VADC", "VSBC", "VMLC", "VDVC", "VPOW"};
inline constexpr std::string_view BOUND_WORDS[] = {"GRTN", "LSTN", "GTNE", "LTNE"};
inline constexpr std::string_view REPLACE_BOUND_WORDS[] = {"RGTN", "RLTN", "MGTN", "MLTN"};
inline constexpr std::string_view CONSTANT_OPERAND_WORDS[] = {
    "GTLT",     "SLIN", "GRTN", "LSTN",  "GTNE",  "LTNE",  "RGTN", "RLTN", "MGTN",
    "MLTN",     "CALCSYSMO*", "SYSRWIND", "GWFS", "GWFV", "LAPS*", "MWND*", "DIST"};
inline constexpr std::string_view DIFFERENCE_WORDS[] = {"VDIF", "VTND", "SDIF", "STND"};

// --- Stepping words, level and time operators -------------------------------

inline constexpr std::string_view FILE_STEP_WORDS[] = {"SFIL", "FIL*", "FI+*", "FI-*"};
// As item 1 every word beginning "FI" steps or names a file.
inline constexpr std::string_view FIRST_FILE_STEP_WORDS[] = {"SFIL", "FI*"};
inline constexpr std::string_view LEVEL_STEP_WORDS[] = {"LV+*", "LV-*", "LS+*", "LS-*"};
inline constexpr std::string_view LAYER_STEP_WORDS[] = {"LY+*", "LY-*"};
inline constexpr std::string_view HOUR_STEP_WORDS[] = {"FH+*", "FH-*"};
inline constexpr std::string_view STEPPING_WORDS[] = {"HOUR", "LVL0"};
// The forms of a level written in a group (a level code of the open file
// is one too): only the first four characters count.  "#*" is a number of
// at least 1 (a pressure in hPa; 0000 is the surface); a lettered code is
// the letter, one character and two digits; PV, P+ and P- codes exclude
// the diagnostics PVTA ... PVSA and PVCT.
inline constexpr std::string_view LEVEL_FORM_WORDS[] = {
    "SFC",   "#*",    "+#*",   "###M*", "###Z*", "###U*", "PV*",   "P+*",   "P-*",
    "I?##*", "H?##*", "B?##*", "E?##*", "W?##*", "S?##*", "L?##*", "Z?##*", "M?##*",
    "U?##*", "Y?##*"};
// Forecast-hour words: the first four characters count; "F" alone is hour 0.
inline constexpr std::string_view HOUR_WORDS[] = {"ANAL*", "INIT*", "GUES*", "GES6*",
                                                  "F",     "F#*",   "F-*"};
inline constexpr std::string_view LAYER_OPERATOR_WORDS[] = {"LYDF", "LYSM", "LYAV"};
inline constexpr std::string_view TIME_OPERATOR_WORDS[] = {"TMDF", "TMSM", "TMAV", "TMTN"};
inline constexpr std::string_view ANOMALY_WORDS[] = {"ANOMLY30", "ANOMLY60"};
inline constexpr std::string_view CLIMATOLOGY_WORDS[] = {"CLIMO30", "CLIMO60"};
// Position grids along and across a cross section.
inline constexpr std::string_view SECTION_AXIS_WORDS[] = {"XLTN", "XLNT"};

// --- Section rotation, map geometry, storage ---------------------------------

inline constexpr std::string_view ROTATION_WORDS[] = {"XREL", "EREL", "TANG", "VTNG", "VCR*",
                                                      "OCR*", "NORM", "VNRM"};
inline constexpr std::string_view GEOMETRY_WORDS[] = {"EDIR", "ALAT", "ALON", "MSG0", "MSG1",
                                                      "FFFF", "DMAP", "GRDX", "GRDY"};
inline constexpr std::string_view STORAGE_WORDS[] = {"WSTOS*", "WSTOV*", "RSTOS*", "RSTOV*"};
inline constexpr std::string_view GEOMETRY_ROW_WORDS[] = {"DIST", "VECR", "WAIT"};

// --- Stack operators ---------------------------------------------------------

inline constexpr std::string_view STACK_OPERATOR_WORDS[] = {
    "LFIL", "FILS", "LIST", "L",    "ZERO", "GMIN", "GMAX", "GMEN", "GSDV", "ZPOS", "ZNEG",
    "SMTH", "SMOO", "SMT*", "VSMT", "VSMO", "VSM*", "SMAX", "SMIN", "INV1", "QUAD", "MAGN",
    "SINE", "COSN", "TNGT", "ATAN", "ALOG", "LG10", "ABSV", "ASIN", "ACOS", "EXPP", "EX10",
    "INVS", "SQRT", "UCMP", "XCMP", "VCMP", "YCMP", "SCPY", "SSWP", "VCPY", "VSWP", "VSUM",
    "VAVR", "SSUM", "SAVR", "VDVD", "VMLT", "SDVD", "SMLT", "DOTP", "CRSP", "HRLY", "PRHR",
    "DALY", "PRDY"};
inline constexpr std::string_view GRID_STATISTIC_WORDS[] = {"GMIN", "GMAX", "GMEN", "GSDV"};
inline constexpr std::string_view GRID_FUNCTION_WORDS[] = {"SINE", "COSN", "TNGT", "ATAN", "ALOG",
                                                           "LG10", "ABSV", "ASIN", "ACOS", "EXPP",
                                                           "EX10", "INVS", "SQRT"};

// --- Display and setting flags (FLGSET) ---------------------------------------

inline constexpr std::string_view VECTOR_STYLE_WORDS[] = {"AROW", "BARB", "STRM"};
inline constexpr std::string_view LINE_PATTERN_WORDS[] = {
    "LINE", "DOTS", "DASH", "LDSH", "DDSH", "MDASH", "LSDASH", "LSSSDASH", "LDASHD", "LDASHDD",
    "MDASHDDD"};
// Contour modes: lines, coloured lines and the fills.
inline constexpr std::string_view CONTOUR_MODE_WORDS[] = {"CTLN", "CTLG", "CTFP", "CTFC", "CTFG"};
// Colour-file names taken by the contour modes.
inline constexpr std::string_view COLOUR_FILE_WORDS[] = {"CLN*", "CFP*", "CFC*", "CFG*"};
inline constexpr std::string_view LAYER_OPTION_WORDS[] = {"LVL1", "LYR1", "LVL2", "LYR2",
                                                          "LAVE", "LDIF", "LSUM", "LADD", "LEVL"};
inline constexpr std::string_view TIME_OPTION_WORDS[] = {"FHR1", "FHR2", "TAVE",
                                                         "TDIF", "TTND", "TTOT"};
inline constexpr std::string_view UNIT_SYSTEM_WORDS[] = {"MUSI", "SBSI", "MLSI", "USSI"};
inline constexpr std::string_view USER_LIST_WORDS[] = {"XLVL", "ULVL", "THRS", "UTIM"};
// Words written before their values ("SLVL 500", "WDFL 0 12", ...).
inline constexpr std::string_view TRAILING_OPTION_WORDS[] = {"WDFL", "WSFL", "CNSM", "KSMO",
                                                             "SFHR", "FHOR", "SFHS", "FHRS",
                                                             "SLVL", "SLYR", "LAYR"};
inline constexpr std::string_view FLAG_WORDS[] = {
    "EAVG", "EVAR", "ESTD", "CNUM", "TINC",  "THN*",   "LNW*",   "VTMP", "ALWN", "PMSV", "STON",
    "STOF", "ALVL", "ATIM", "MAP?", "CINT",  "CINX",   "GTXX",   "LTXX", "OLAY", "PMNS", "PPLS",
    "NOSCALE", "CNTFLT", "CNTINT", "ERAS", "BKWT", "SVLV", "RSLV", "SVLY", "RSLY", "CLR*",
    "BKG*", "##KM*"};
// Contour interval ("C"), lower ("G") and upper ("L") value bound with the
// number written in the word (CI05, C100, GT32, L-05 ...).
inline constexpr std::string_view CONTOUR_NUMBER_WORDS[] = {"CI*", "C-*", "C#*", "GT*", "G-*",
                                                            "G#*", "LT*", "L-*", "L#*"};
// Pauses and contour-label formats; only the first four characters count.
inline constexpr std::string_view LABEL_FORM_WORDS[] = {
    "#SEC*", "##SC*", "##SE*", "#DGT*", "SCL#*", "SC+#*", "SC-#*",
    "SC0#*", "DML#*", "DM+#*", "DM-#*", "DM0#*", "MOD#*"};

// --- Label requests ------------------------------------------------------------

inline constexpr std::string_view LABEL_WORDS[] = {"LTM*", "LPL*", "LFL*", "LDN*", "LFD*",
                                                   "LMN*", "LFO*", "LLN*", "LLL*", "LWT*",
                                                   "LSN*", "LNDF", "LDEF"};

// --- Pages, pictures, panels and the map area ------------------------------------

inline constexpr std::string_view PAGE_WORDS[] = {"SAVE", "SAVM", "ENDS", "ENDM", "REST", "SAVS",
                                                  "ASTN", "AREA", "NS##", "4PNL", "1PNL", "WIN#"};

// --- Diagnostic keywords handled one by one -------------------------------------

inline constexpr std::string_view DIAGNOSTIC_WORDS[] = {
    "IPVO",    "IPVA",    "IPVU",    "ISAL",   "INAD",    "JCBN",   "FNADVTA", "FNADVTW",
    "FNTW",    "FNSP",    "FNZN",    "CFDV",   "CFDVU",   "CFDVV",  "FRTG",    "VFORCE",
    "GSTRM",   "ERPV",    "PSYM",    "GEOS",   "WGEO",    "DDFF",   "DRCT",    "DDDD",
    "DBRSH",   "BRSH",    "WIND",    "FLUX",   "ADVT",    "DFCP",   "DFRM",    "MCSPROB",
    "MAXSHR",  "TRVC",    "GRAD",    "DSDX",   "DSDY",    "DVDX",   "DVDY",    "TLCL",
    "PLCL",    "DWPT",    "CNVT",    "STAB",   "IMAS",    "VTMK",   "TTHE",    "TPC*",
    "CPC*",    "LPC*",    "THCK",    "TWND",   "CFA",     "WFA",    "CSI",     "PSI",
    "MAUL",    "WKMAUL",  "PVCT"};

// --- Words of the command line, the macros and the menus -------------------

// Words the command interpreter takes itself, before the executor sees the
// line (they are in the word list).
inline constexpr std::string_view INTERPRETER_WORDS[] = {"PLOTGC", "CSTMGRID"};
// Words the command line, the macro and animation readers and the history
// act on before a line reaches the executor: opening and deleting files,
// the loops and ends of macros and animations, help, text and the command
// history.  The guide describes them in its chapters on macros and the
// command line; the word list (which the word sweep runs in every mode)
// leaves them out.
inline constexpr std::string_view COMMAND_LINE_WORDS[] = {
    "OPEN", "DELETE", "BSMP", "LOOP", "ENDL", "ENDA", "EMAC", "STOP", "COMM", "MAND", "CMD",  "CMD*",
    "CMDS", "LCMD", "RPT*", "HELP", "HLPX", "HLP=", "HLPC", "TUTR", "PRNT", "AGEO", "WRX*"};

// Every entry of the tables, the whole words apart from the patterns, made
// once when the program is built: a checked word looks at each entry once,
// a whole word by plain equality.
template <const auto&... Tables>
struct EntryIndex {
  static constexpr std::size_t count = (std::size(Tables) + ...);
  std::string_view words[count] = {};
  std::size_t nwords = 0;
  std::string_view patterns[count] = {};
  std::size_t npatterns = 0;
  constexpr void add(std::string_view e) {
    e = without_trailing_blanks(e);
    const bool pattern = e.find_first_of("*#?") != std::string_view::npos;
    (pattern ? patterns[npatterns++] : words[nwords++]) = e;
  }
  constexpr void add_all(std::span<const std::string_view> t) {
    for (std::string_view e : t) add(e);
  }
  constexpr void add_all(std::span<const KindEntry> t) {
    for (const KindEntry& e : t) add(e.word);
  }
  constexpr void add_all(std::span<const StabilityName> t) {
    for (const StabilityName& e : t) add(e.name);
  }
  constexpr EntryIndex() { (add_all(Tables), ...); }
  constexpr bool holds(std::string_view w) const {
    w = without_trailing_blanks(w);
    for (std::size_t k = 0; k < nwords; ++k)
      if (words[k] == w) return true;
    for (std::size_t k = 0; k < npatterns; ++k)
      if (pattern_takes(patterns[k], w)) return true;
    return false;
  }
  constexpr bool holds_part(std::string_view t, bool at_end) const {
    for (std::size_t k = 0; k < nwords; ++k)
      if (part_fits(words[k], t, at_end)) return true;
    for (std::size_t k = 0; k < npatterns; ++k)
      if (part_fits(patterns[k], t, at_end)) return true;
    return false;
  }
};

// The words of every table, for the places that name a word outside the
// recogniser of its family (any layer) or a field name the tables hold: a
// `Word` does not compile when no table holds the word (a pattern's words
// included: "DAT+" of "DAT*"), a `WordStart` (`WordEnd`) when no entry
// begins (ends) with its characters.
inline constexpr EntryIndex<
    FIRST_ITEM_WORDS, ANIMATION_WORDS, SEA_LEVEL_WORDS, CROSS_SECTION_WORDS, TIME_SECTION_WORDS, PLAN_WORDS,
    POINT_DISPLAY_WORDS, SOUNDING_WORDS, TEXT_WORDS, SECTION_LABEL_WORDS, EXTREMUM_WORDS, DATA_OPTION_WORDS,
    DISPLAY_OPTION_WORDS, DISPLAY_REQUEST_WORDS, PROMPTED_CONSTANT_WORDS, BOUND_WORDS, REPLACE_BOUND_WORDS,
    CONSTANT_OPERAND_WORDS, DIFFERENCE_WORDS, FILE_STEP_WORDS, FIRST_FILE_STEP_WORDS, LEVEL_STEP_WORDS,
    LAYER_STEP_WORDS, HOUR_STEP_WORDS, STEPPING_WORDS, LEVEL_FORM_WORDS, HOUR_WORDS, LAYER_OPERATOR_WORDS,
    TIME_OPERATOR_WORDS, ANOMALY_WORDS, CLIMATOLOGY_WORDS, SECTION_AXIS_WORDS, ROTATION_WORDS, GEOMETRY_WORDS,
    STORAGE_WORDS, GEOMETRY_ROW_WORDS, STACK_OPERATOR_WORDS, GRID_STATISTIC_WORDS, GRID_FUNCTION_WORDS,
    VECTOR_STYLE_WORDS, LINE_PATTERN_WORDS, CONTOUR_MODE_WORDS, COLOUR_FILE_WORDS, LAYER_OPTION_WORDS,
    TIME_OPTION_WORDS, UNIT_SYSTEM_WORDS, USER_LIST_WORDS, TRAILING_OPTION_WORDS, FLAG_WORDS,
    CONTOUR_NUMBER_WORDS, LABEL_FORM_WORDS, LABEL_WORDS, PAGE_WORDS, DIAGNOSTIC_WORDS, INTERPRETER_WORDS,
    COMMAND_LINE_WORDS, PV_ISOBARIC_WORDS, QF_KINDS, STRM_KINDS, STRMV_KINDS, RFG_KINDS, EFG_KINDS, TURB_KINDS,
    BVF_KINDS, VORT_KINDS, THETAE_KINDS, SHEAR_SCALAR_WORDS, SHEAR_VECTOR_WORDS, KINEMATIC_WORDS,
    SURFACE_WORDS, SCAPE_WORDS, LIDS_WORDS, MOISTURE_FIELD_WORDS, STABILITY_NAMES, DERIVED_FIELD_WORDS,
    FIELD_NAME_WORDS>
    LANGUAGE_ENTRIES;
struct AnyTable {
  static constexpr bool text(std::string_view w) { return LANGUAGE_ENTRIES.holds(w); }
};
struct AnyTableStart {
  static constexpr bool text(std::string_view w) { return LANGUAGE_ENTRIES.holds_part(w, false); }
};
struct AnyTableEnd {
  static constexpr bool text(std::string_view w) { return LANGUAGE_ENTRIES.holds_part(w, true); }
};
using Word = CheckedWord<AnyTable>;
using WordStart = CheckedWord<AnyTableStart>;
using WordEnd = CheckedWord<AnyTableEnd>;

}  // namespace zv
