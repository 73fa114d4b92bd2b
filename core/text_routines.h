#pragma once

#include <cstdint>
#include <string>

#include "core/cp1251_text.h"

// Small routines on 8-bit Windows-1251 texts. A blank is the byte 32 and nothing else;
// tab, CR, LF and the no-break space (160) are ordinary characters here.
namespace znt {

// Deletes blanks at the end of the text.
void TrimRightSpaces(Cp1251Text& text);
// Deletes blanks at the front of the text.
void TrimLeftSpaces(Cp1251Text& text);
// Deletes blanks at both ends; blanks inside stay.
void TrimSpaces(Cp1251Text& text);
// The same on the byte strings of the alias configuration (names and paths): the blank is
// the byte 32 in every encoding here, and never part of a longer UTF-8 character.
void TrimSpaces(std::string& utf8);
// destination := source, then TrimSpaces(destination).
void AssignTrimmed(const Cp1251Text& source, Cp1251Text& destination);

// The value in fixed-point notation with exactly `decimals` digits after a full stop
// (whatever the locale), no blanks, a minus sign whenever the sign bit is set; from a
// magnitude of 2^120 on the exponent form d.ddddddddddddddddddE+dddd.
Cp1251Text FormatFixed(double value, std::int32_t decimals);

// Upper-cases one Windows-1251 letter: а..я, ё and a..z; every other byte stays.
void UpCaseRusChar(char& character);
// UpCaseRusChar on every character of the text.
void UpperCaseRus(Cp1251Text& text);

// Pads the text with `pad` up to `width` characters, at the end when `at_end`, else at the
// front. Does nothing when width > 255 or the text is already as long as width.
void PadText(Cp1251Text& text, char pad, std::int32_t width, bool at_end);

// Alignment modes of AlignText: 0 left, 1 centre, 2..255 right.
inline constexpr std::uint8_t kAlignLeft = 0;
inline constexpr std::uint8_t kAlignCentre = 1;
inline constexpr std::uint8_t kAlignRight = 2;

// Pads the text with blanks to `width` in the given mode; a centred text gets
// floor(free / 2) blanks in front and the rest at the end. Width > 255 does nothing.
void AlignText(Cp1251Text& text, std::int32_t width, std::uint8_t mode);
// destination := source, then AlignText(destination, width, mode).
void AssignAligned(const Cp1251Text& source, std::int32_t width, std::uint8_t mode,
                   Cp1251Text& destination);

// True when the trimmed text is a decimal numeral: [sign] digits* [. digits*]
// [(E|e) [sign] digits+], with at least one character after the sign.
bool IsNumericText(const Cp1251Text& text);

}  // namespace znt
