#pragma once
// Small text and number routines of the command language: comma lists,
// next word, character splits and byte copies.  Numbers and
// latitudes/longitudes with hemisphere letters (IN2RL) are read by the
// plotting layer's degree routines (plot/projections/geodesy.h).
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
// The PARSE1 error message (80 characters, also returned).
std::string PARSERR(char flag, std::string_view text, int len);

// Next blank-delimited word from start (1-based): status 0 blank follows,
// 1 runs to the end, 2 none left.  The text is upper-cased in place.
void SUBSTR(std::string& text, int& start, int& end, int& status);

// Character splits: values 0-9 for digits, letters 11-36 (CCHSUB, CCHSUB10)
// or 10-35 (CCHSUB8, ICHSUB), 9999 otherwise.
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
