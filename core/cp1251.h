#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/cp1251_text.h"

namespace znt {

// Windows-1251 bytes of a UTF-8 text, or nullopt when the text holds a character that
// Windows-1251 cannot represent (or is not valid UTF-8). `bad_character`, when given,
// receives the UTF-8 of the first character that could not be converted.
std::optional<Cp1251Text> TryCp1251FromUtf8(std::string_view utf8,
                                            std::string* bad_character = nullptr);

// Windows-1251 bytes of a UTF-8 text known to be representable (the system's own texts);
// throws std::invalid_argument naming the character otherwise.
Cp1251Text Cp1251FromUtf8(std::string_view utf8);

// UTF-8 of a Windows-1251 text. The one unassigned byte (0x98) becomes U+FFFD.
std::string Utf8FromCp1251(const Cp1251Text& cp1251);

// The system's own texts in the source (UTF-8) as Windows-1251: "Значения"_cp1251.
// Throws std::invalid_argument for a character Windows-1251 cannot hold.
inline Cp1251Text operator""_cp1251(const char* utf8, std::size_t length) {
  return Cp1251FromUtf8(std::string_view(utf8, length));
}

}  // namespace znt
