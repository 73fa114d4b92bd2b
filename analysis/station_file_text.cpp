/*
 * Splits INI text into entries of section, key and value, and converts single values between their
 * written form and their meaning. ParseIniEntries goes line by line; on a malformed line strict
 * reading throws an IniSyntaxError, while lenient reading skips it. EncodeText and DecodeText are
 * a pair: each escape the first writes must be understood by the second, and they protect the line
 * breaks and edge blanks that the parser would cut away. No state is kept between calls.
 */
#include "analysis/station_file_text.h"

#include <cstdint>

namespace znt {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// Changes a to z alone, whatever the locale, so the bytes of a UTF-8 Cyrillic name stay intact.
std::string UpperLatin(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The byte is unsigned so that the shift yields an index from 0 to 15: 0x07 becomes \x07.
std::string Hex(unsigned char byte) {
  static const char kDigits[] = "0123456789ABCDEF";
  return std::string("\\x") + kDigits[byte >> 4] + kDigits[byte & 0x0F];
}

std::string LineWords(int line, const char* word) {
  return line > 0 ? std::string(word) + " " + std::to_string(line) + ": " : std::string();
}

}  // namespace

std::vector<IniEntry> ParseIniEntries(std::string_view content, IniStrictness strictness) {
  const bool strict = strictness == IniStrictness::kStrict;
  // A byte order mark would otherwise stick to the first line and hide its '[' or ';'.
  if (content.substr(0, 3) == "\xEF\xBB\xBF") content.remove_prefix(3);
  if (strict && !IsUtf8(content)) {
    throw IniSyntaxError{0, "it is not UTF-8 text", "это не текст UTF-8"};
  }
  std::vector<IniEntry> entries;
  std::string section;
  int number = 0;
  while (!content.empty()) {
    const std::size_t end = content.find('\n');
    std::string_view line = content.substr(0, end);
    content.remove_prefix(end == std::string_view::npos ? content.size() : end + 1);
    ++number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    line = TrimBlanks(line);
    if (line.empty() || line.front() == ';' || line.front() == '#') continue;
    if (line.front() == '[') {
      if (line.back() == ']') {
        // A line that starts with '[' and ends with ']' has at least two characters, so size() - 2
        // cannot wrap; "[]" gives an empty section name.
        section = UpperLatin(TrimBlanks(line.substr(1, line.size() - 2)));
        continue;
      }
      if (strict) {
        throw IniSyntaxError{number, "a section name without ']'", "имя раздела без «]»"};
      }
      // The section before stays in force for the keys that follow.
      continue;
    }
    // The first '=' divides the line, so a value may contain more of them: Note=a=b has the value
    // a=b.
    const std::size_t equals = line.find('=');
    const std::string_view key =
        TrimBlanks(equals == std::string_view::npos ? line : line.substr(0, equals));
    if (equals == std::string_view::npos || key.empty()) {
      if (strict) {
        throw IniSyntaxError{number, "neither a section nor Key=Value",
                             "не раздел и не «Ключ=Значение»"};
      }
      continue;
    }
    IniEntry entry{section, UpperLatin(key), std::string(TrimBlanks(line.substr(equals + 1))),
                   number};
    bool seen = false;  // the first of a key counts, as in the program's other settings
    // Compares the upper-cased names across the whole text, so a section opened twice counts as
    // one, and an empty first value still wins over a later one.
    for (const IniEntry& earlier : entries) {
      seen = seen || (earlier.section == entry.section && earlier.key == entry.key);
    }
    if (!seen) entries.push_back(std::move(entry));
  }
  return entries;
}

std::string EncodeText(std::string_view text) {
  std::string encoded;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\\') {
      encoded += "\\\\";
    } else if (c == '\n') {
      encoded += "\\n";
    } else if (c == '\r') {
      encoded += "\\r";
    } else if (c == '\t') {
      encoded += "\\t";
    } else if (byte < 0x20 || byte == 0x7F || (c == ' ' && (i == 0 || i + 1 == text.size()))) {
      // A space at either edge is written as \x20, because the parser trims blanks around a value;
      // spaces inside stay as they are.
      encoded += Hex(byte);
    } else {
      encoded += c;
    }
  }
  return encoded;
}

std::optional<std::string> DecodeText(std::string_view value) {
  std::string decoded;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '\\') {
      decoded += value[i];
      continue;
    }
    // A backslash at the very end escapes nothing, so the value is refused.
    if (++i == value.size()) return std::nullopt;
    switch (value[i]) {
      case '\\':
        decoded += '\\';
        break;
      case 'n':
        decoded += '\n';
        break;
      case 'r':
        decoded += '\r';
        break;
      case 't':
        decoded += '\t';
        break;
      case 'x': {
        // Both digits must exist: in \x41 i is 1 at the x and 3 < 4 passes, while \x4 has 3 >= 3
        // and is refused.
        if (i + 2 >= value.size()) return std::nullopt;
        const int high = HexDigit(value[i + 1]);
        const int low = HexDigit(value[i + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        decoded += static_cast<char>(high * 16 + low);
        // Stops on the second digit; the loop's own ++i steps past it.
        i += 2;
        break;
      }
      default:
        return std::nullopt;
    }
  }
  // Checked after decoding, since \x escapes can build bytes that are not UTF-8 from a plain ASCII
  // value.
  if (!IsUtf8(decoded)) return std::nullopt;
  return decoded;
}

std::optional<bool> ParseFlag(std::string_view value) {
  const std::string upper = UpperLatin(TrimBlanks(value));
  // An empty flag is false, not an error.
  if (upper.empty() || upper == "FALSE" || upper == "0") return false;
  if (upper == "TRUE" || upper == "1") return true;
  return std::nullopt;
}

bool IsUtf8(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    int extra = 0;
    std::uint32_t code = 0;
    if (lead < 0x80) {
      ++i;
      // Lead bytes 0x80 to 0xC1 fall to the last branch: they are continuation bytes or could
      // start just an overlong pair. So the overlong test below needs no case for two bytes.
      continue;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      extra = 1;
      code = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      extra = 2;
      code = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      extra = 3;
      code = lead & 0x07u;
    } else {
      return false;
    }
    // The sequence must not run past the end; this keeps the reads in the loop below within the
    // text.
    if (bytes.size() - i <= static_cast<std::size_t>(extra)) return false;
    for (int k = 1; k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(bytes[i + static_cast<std::size_t>(k)]);
      if ((next & 0xC0u) != 0x80u) return false;
      // Each continuation byte adds six bits: D0 9C gives 0x10, then 0x400 | 0x1C = 0x41C.
      code = (code << 6) | (next & 0x3Fu);
    }
    // Lead bytes alone do not settle these cases: E0 80 80 decodes to 0 and is overlong, F4 90 80
    // 80 to 0x110000, past the last code point.
    const bool overlong = (extra == 2 && code < 0x800) || (extra == 3 && code < 0x10000);
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    if (overlong || surrogate || code > 0x10FFFF) return false;
    i += static_cast<std::size_t>(extra) + 1;
  }
  return true;
}

// Control characters turn into spaces before the trim, so a line break at an edge goes too:
// "112\n" becomes "112".
std::string TrimmedText(std::string_view text) {
  std::string line(text);
  for (char& c : line) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) c = ' ';
  }
  const std::string_view trimmed = TrimBlanks(line);
  return std::string(trimmed);
}

std::string DamagedEnglish(const std::filesystem::path& file, int line, const std::string& what) {
  return "The station description " + file.u8string() + " is damaged: " + LineWords(line, "line") +
         what + "; correct or remove the file";
}

std::string DamagedRussian(const std::filesystem::path& file, int line, const std::string& what) {
  return "Описание станции " + file.u8string() + " повреждено: " + LineWords(line, "строка") +
         what + ". Исправьте или удалите этот файл.";
}

}  // namespace znt
