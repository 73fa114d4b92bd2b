#pragma once

#include <charconv>

namespace znt {

// Faster forms of std::to_chars for the numbers of a large report, each giving exactly the
// characters of the call it replaces (the exact routine still writes what they cannot).

// As std::to_chars(first, last, value, std::chars_format::general, digits) (printf's
// "%.{digits}g"): the digits are rounded from the double scaled by an exact power of ten
// whenever that decides the rounding, which is nearly always.
std::to_chars_result SignificantToChars(char* first, char* last, double value, int digits);

// As std::to_chars(first, last, value), the shortest text that reads back to the same
// double: a whole number below 2^53 (point numbers, speeds) is written from its integer.
std::to_chars_result ShortestToChars(char* first, char* last, double value);

}  // namespace znt
