/*
 * Compile-time tables that sort diagnostic keywords into families, some pairing each word with an
 * integer kind and others holding the bare words. Kinds start again at 1 in each paired table, so
 * a kind means something only together with the table it came from. The array sizes are written
 * out: an extra entry fails to compile, while one too few leaves an empty word at the end, with
 * kind 0 in a paired table.
 */
#pragma once
// The keyword lists and kind codes of the diagnostic keyword dispatch.
#include <array>
#include <string_view>

namespace zv {

// One row of a paired table. The word views a string literal, which lives as long as the program,
// so rows can be copied freely.
struct KindEntry {
  std::string_view word;
  int kind;
};

// Bare words without kinds: a match tells the family, and the word itself must tell the members
// apart.
inline constexpr std::array<std::string_view, 6> PV_ISOBARIC_WORDS = {"PVTA", "PVTE", "PVTS",
                                                                      "PVAA", "PVEA", "PVSA"};

// Several words begin with another one, as FVCTSU does with FVCTS and FVCT, so a lookup has to
// compare the whole word; a prefix test in table order would give FVCTSU kind 1 instead of 11.
// From 7 on, a U word has an odd kind and its V partner the next even one.
inline constexpr std::array<KindEntry, 18> QF_KINDS = {{
    {"FVCT", 1},    {"QVCT", 2},    {"FVCTS", 3},   {"QVCTS", 4},   {"FVCTN", 5},
    {"QVCTN", 6},   {"FVCTU", 7},   {"FVCTV", 8},   {"QVCTU", 9},   {"QVCTV", 10},
    {"FVCTSU", 11}, {"FVCTSV", 12}, {"QVCTSU", 13}, {"QVCTSV", 14}, {"FVCTNU", 15},
    {"FVCTNV", 16}, {"QVCTNU", 17}, {"QVCTNV", 18},
}};

// Kinds 5 to 26 run in U and V pairs, odd for U and even for V, and the WIND words fill 27 to 36.
// A new word inserted in the middle must not shift these numbers.
inline constexpr std::array<KindEntry, 36> STRM_KINDS = {{
    {"VELPOT", 1},     {"STRMFNC", 2},    {"VELPOTHW", 3},   {"STRMFNCHW", 4},
    {"UNDI", 5},       {"VNDI", 6},       {"UIRR", 7},       {"VIRR", 8},
    {"UHAR", 9},       {"VHAR", 10},      {"UHVP", 11},      {"VHVP", 12},
    {"USUMVP", 13},    {"VSUMVP", 14},    {"USUMSF", 15},    {"VSUMSF", 16},
    {"UDIFF", 17},     {"VDIFF", 18},     {"UDIFFVP", 19},   {"VDIFFVP", 20},
    {"UDIFFSF", 21},   {"VDIFFSF", 22},   {"UDD", 23},       {"VDD", 24},
    {"UROT", 25},      {"VROT", 26},      {"WINDNDI", 27},   {"WINDIRR", 28},
    {"WINDHAR", 29},   {"WINDINV", 30},   {"WINDINS", 31},   {"WINDDIFF", 32},
    {"WINDDIFFV", 33}, {"WINDDIFFS", 34}, {"WINDDD", 35},    {"WINDROT", 36},
}};

inline constexpr std::array<KindEntry, 10> STRMV_KINDS = {{
    {"VCHI", 1},
    {"PSIVCT", 2},
    {"PSIU", 3},
    {"PSIV", 4},
    {"PSIXD", 5},
    {"PSIYD", 6},
    {"PSIXDX", 7},
    {"PSIXDY", 8},
    {"PSIYDX", 9},
    {"PSIYDY", 10},
}};

inline constexpr std::array<KindEntry, 4> RFG_KINDS = {
    {{"RFGN", 1}, {"RFGD", 2}, {"RFGT", 3}, {"RFGV", 4}}};
// Kinds 1 to 3 have the same endings as in RFG_KINDS, but 4 ends in G here and in V there.
inline constexpr std::array<KindEntry, 4> EFG_KINDS = {
    {{"EFGN", 1}, {"EFGD", 2}, {"EFGT", 3}, {"EFGG", 4}}};
inline constexpr std::array<KindEntry, 3> TURB_KINDS = {
    {{"TURBH", 1}, {"TURBV", 2}, {"TURBT", 3}}};

inline constexpr std::array<KindEntry, 3> BVF_KINDS = {{{"BVFS", 1}, {"BVFQ", 2}, {"BVFP", 3}}};

inline constexpr std::array<KindEntry, 7> VORT_KINDS = {{
    {"SHRRVRT", 1},
    {"SHRAVRT", 2},
    {"CRVRVRT", 3},
    {"CRVAVRT", 4},
    {"TROFAXIS", 5},
    {"JETAXIS", 6},
    {"JETANGLE", 7},
}};

// THTE and EPOT are two spellings of kind 1, so the kind alone cannot give back the word that was
// typed.
inline constexpr std::array<KindEntry, 6> THETAE_KINDS = {
    {{"THTE", 1}, {"EPOT", 1}, {"THTS", 2}, {"THTM", 3}, {"THTW", 4}, {"THTEWB", 5}}};

inline constexpr std::array<std::string_view, 28> SHEAR_SCALAR_WORDS = {
    "UAVG",     "VAVG",     "USHR",     "VSHR",     "RMSU",      "RMSV",      "RMSP",
    "RMDR",     "LMSU",     "LMSV",     "LMSP",     "LMDR",      "SHER",      "SHEL",
    "SHOR",     "SHOL",     "TCSH",     "BLKS",     "SMV3075U",  "SMV3075V",  "SMV1585U",
    "SMV1585V", "SHRVCT03U", "SHRVCT03V", "SHRVCT36U", "SHRVCT36V", "SHRVCT612U", "SHRVCT612V"};
// The last five words return in SHEAR_SCALAR_WORDS with U and V added, as SMV3075 does in SMV3075U
// and SMV3075V.
inline constexpr std::array<std::string_view, 11> SHEAR_VECTOR_WORDS = {
    "WAVG",    "RMSS",    "LMSS",     "TSHR",     "SRWR",     "SRWL",
    "SMV3075", "SMV1585", "SHRVCT03", "SHRVCT36", "SHRVCT612"};

inline constexpr std::array<std::string_view, 5> KINEMATIC_WORDS = {"DVRG", "STDF", "RVRT",
                                                                    "SHDF", "CNVG"};

inline constexpr std::array<std::string_view, 8> SURFACE_WORDS = {
    "PWAT", "PMSL", "LFTB", "CZRN", "CPEL", "CRAN", "CPC0", "PSFC"};

inline constexpr std::array<std::string_view, 4> SCAPE_WORDS = {"SCAPE", "SCIN", "SCAPEP",
                                                                "SCPTP"};
inline constexpr std::array<std::string_view, 12> LIDS_WORDS = {
    "LIDS",     "LIDSDT",     "LIDSLOW",    "LIDSDTLOW", "LIDSHIGH",   "LIDSDTHIGH",
    "SWBPTMAX", "SWBPTMAXLO", "SWBPTMAXHI", "LIDVALUE",  "LIDVALUELO", "LIDVALUEHI"};

}  // namespace zv
