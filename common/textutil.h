#pragma once
// Small pure text routines of the command language, one copy for every
// layer: comma lists, next word, character splits and byte copies.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zv {

// Split text (first len characters) at commas into count items of itemlen
// characters.  flag: '0' ok, '1' too long, '2' too few, '3' too many,
// '4' too long and too few, '5' too long and too many.  Any flag but '0'
// calls PARSERR.
void PARSE1(std::string_view text, int len, int count, int itemlen,
            std::vector<std::string>& items, char& flag);
// The PARSE1 error message (80 characters, also returned); it goes to the
// message line.
std::string PARSERR(char flag, std::string_view text, int len);

// Next blank-delimited word from start (1-based): status 0 blank follows,
// 1 runs to the end, 2 none left.  The text is upper-cased in place.
void SUBSTR(std::string& text, int& start, int& end, int& status);

// Value of one character: digits 0-9, letters A-Z 11-36 (cchsub_value) or
// 10-35 (ichsub_value), 9999 for anything else.
std::int16_t cchsub_value(char c);
std::int16_t ichsub_value(char c);

// Character splits: each character and its value, letters 11-36 (CCHSUB,
// CCHSUB10) or 10-35 (CCHSUB8, ICHSUB).  Short texts are blank-filled;
// CCHSUB8 left-justifies its text first.
void CCHSUB(std::string_view text4, char chars[4], std::int16_t vals[4]);
void CCHSUB8(std::string_view text8, char chars[8], std::int16_t vals[8]);
void CCHSUB10(std::string_view text10, char chars[10], std::int16_t vals[10]);
void ICHSUB(std::int32_t word, char chars[4], std::int16_t vals[4]);

// Byte copies between numbers and text (memory order, little-endian).
std::string INT2CHAR4(std::int32_t v);
std::string INT2CHAR8(const unsigned char bytes[8]);
std::string INT2CHAR10(const unsigned char bytes[10]);
void CHAR2INT8(std::string_view text8, unsigned char bytes[8]);

// Compare the first n characters of the word's bytes with text: -1, 0, 1.
int STRNCMP(std::int32_t word, std::string_view text, int n);

}  // namespace zv
