#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace znt {

// Windows-1251 bytes of a UTF-8 text, or nullopt when the text holds a character that
// Windows-1251 cannot represent (or is not valid UTF-8). `bad_character`, when given,
// receives the UTF-8 of the first character that could not be converted.
std::optional<std::string> TryCp1251FromUtf8(std::string_view utf8,
                                             std::string* bad_character = nullptr);

// Windows-1251 bytes of a UTF-8 text known to be representable (the system's own texts);
// throws std::invalid_argument naming the character otherwise.
std::string Cp1251FromUtf8(std::string_view utf8);

// UTF-8 of a Windows-1251 text. The one unassigned byte (0x98) becomes U+FFFD.
std::string Utf8FromCp1251(std::string_view cp1251);

}  // namespace znt
