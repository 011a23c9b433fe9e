#pragma once
// Contour configuration files USER\<name>.DAT: fill values and colours,
// fill patterns and colour gradients for the toolkit contour modes and the
// coloured arrow and streamline displays.
#include <string>

namespace zv {

inline constexpr int MAXFILVAL = 500;
inline constexpr int CFG_END_MARKER = 201;  // "*" ended the colour section
inline constexpr int CFG_NOT_FOUND = 10;    // the file cannot be opened

// The file name for a configuration name: "USER\" + name (trimmed) +
// ".DAT".  Empty when the name is not a plain file name (path separators,
// "..", a drive, or longer than 20 characters with the extension).
std::string cfg_file_name(const std::string& name);

// GETFILLDATCFG: KIND, the count of entries read (values, counted again from
// 0 when the colour section starts), NDATA (third out-argument, written at
// return), the fill values (MAXFILVAL), the end indicator and STATUS.
// Colours go to IFILR, IFILG, IFILB of CFGFIL and NCOLOR to NFILCOL.
void GETFILLDATCFG(int& kind, int& count, int& ndata, float* values, int& endind, int& status);

// Why the fill file named by CCFGNAM cannot give the fill classes it is
// meant to ("COLOUR FILE <name> (USER\\<name>.DAT) REFUSED: <what> (LINE
// n)"); empty when it can, when it is missing (GETFILLDATCFG reports that),
// and when an end marker "*" leaves the fields after it at their defaults.
std::string fill_file_fault();

// GETPATDATCFG: limits (unchanged when absent) and the pattern word IFILPAT.
void GETPATDATCFG(float& vlo, float& vhi, int& status);

// GETGRADDATCFG: limits and the low and high end colours.
void GETGRADDATCFG(float& vlo, float& vhi, int& lr, int& lg, int& lb, int& hr, int& hg, int& hb,
                   int& status);

// Conversions of one 12-character field (a bad number gives 0).
int cfg_int_token(const std::string& line, int index);
double cfg_real(const std::string& line, int mantissa_len = 8);

}  // namespace zv
