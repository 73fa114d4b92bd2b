#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace znt {

// Blanks of a LAS line: space, tab and the other ASCII control blanks.
inline bool IsLasBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}
// The text without leading and trailing blanks.
std::string_view TrimLas(std::string_view text);
// ASCII letters compared without case; other bytes must be equal.
bool EqualsIgnoringCase(std::string_view a, std::string_view b);
bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix);
std::string UpperAscii(std::string_view text);
// True when the bytes are well-formed UTF-8 (no overlong forms, no surrogates).
bool IsValidUtf8(std::string_view bytes);

// The file's text as a message quotes it: whole up to 40 bytes, else its first 40 bytes
// (not ending inside a UTF-8 character) and "...". A file's text may be megabytes long.
std::string QuotedLas(std::string_view text);

// Shortest text of a finite value, with a full stop whatever the locale.
std::string LasNumberText(double value);

// A LAS number: optional sign, digits with an optional full stop, an optional exponent,
// nothing else; nullopt for any other text and for values that are not finite doubles.
// Locale-free (std::from_chars).
std::optional<double> ParseLasNumber(std::string_view text);

}  // namespace znt
