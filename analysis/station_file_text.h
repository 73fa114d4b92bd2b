#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace znt {

// The text form of the station description file: lines "[Section]" and "Key=Value" (blanks
// around names and values do not count; names compare without regard to Latin case),
// comments after ';' or '#' at a line's start, lines ending in LF or CR LF, an optional
// UTF-8 byte order mark before the first.

// One "Key=Value" line; section and key in capitals.
struct IniEntry {
  std::string section;
  std::string key;
  std::string value;
  int line = 0;  // 1-based
};

// A line that is neither a section, an entry, a comment nor blank, or bytes that are not
// UTF-8, in a strictly read file.
struct IniSyntaxError {
  int line;  // 0: the file as a whole
  std::string english;
  std::string russian;
};

enum class IniStrictness {
  kStrict,   // the description's own file: damage throws IniSyntaxError
  kLenient,  // a file another writer made: what cannot be read is skipped
};

std::vector<IniEntry> ParseIniEntries(std::string_view content, IniStrictness strictness);

// A text value with its escapes: "\\", "\n", "\r", "\t" and "\xHH" (two hex digits); every
// other control character and a blank at the start or the end are written as "\xHH", so
// that the text reads back exactly. DecodeText gives nullopt for an unknown escape or a
// result that is not UTF-8.
std::string EncodeText(std::string_view text);
std::optional<std::string> DecodeText(std::string_view value);

// "true"/"false"/"1"/"0" in any case; an empty value is false.
std::optional<bool> ParseFlag(std::string_view value);

// Whether the bytes are well-formed UTF-8 (no overlong forms, no surrogates).
bool IsUtf8(std::string_view bytes);

// The text on one line: control characters become blanks, blanks around it go.
std::string TrimmedText(std::string_view text);

// "The station description <file> is damaged: line <n>: <what>; correct or remove the
// file" and its Russian form; line 0 names no line.
std::string DamagedEnglish(const std::filesystem::path& file, int line, const std::string& what);
std::string DamagedRussian(const std::filesystem::path& file, int line, const std::string& what);

}  // namespace znt
