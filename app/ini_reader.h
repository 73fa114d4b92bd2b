#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace znt {

// How much of a settings file is read: far more than any real one holds (a few lines).
inline constexpr std::size_t kMaxSettingsFileBytes = std::size_t{64} * 1024;

// An integer of the settings file: a decimal numeral with an optional sign in the 32-bit
// signed range, or a hexadecimal one after "0x", "0X" or "$" that fits in 32 bits, taken
// as a 32-bit pattern ("0xFFFFFFFF" is -1). Blanks and tabs around it do not count.
// Anything else gives nullopt.
std::optional<std::int32_t> ParseIniInteger(std::string_view value);

// The value of `key` in `section` of a settings file of the common profile form
//   [Section]
//   Key=Value
// with section and key names compared without regard to case (Latin and Windows-1251
// Cyrillic letters), and blanks around names and the value ignored. Only the first section
// of that name and its first such key count. nullopt when the file, the section or the key
// is missing. The file is only read, never created or changed. Only a regular file counts
// (a folder, a FIFO or a device in its place is no settings file), and only its first
// kMaxSettingsFileBytes bytes, up to the last whole line in them, are read.
std::optional<std::string> ReadIniString(const std::filesystem::path& file,
                                         const std::string& section, const std::string& key);

// The key's value read as ParseIniInteger does; `default_value` when the file, section or
// key is missing or the value is not such an integer.
std::int32_t ReadIniInteger(const std::filesystem::path& file, const std::string& section,
                            const std::string& key, std::int32_t default_value);

}  // namespace znt
