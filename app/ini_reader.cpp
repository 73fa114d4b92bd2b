#include "app/ini_reader.h"

#include <cerrno>
#include <cstdint>
#include <fstream>
#include <limits>
#include <sstream>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "core/text_routines.h"

namespace znt {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// Section and key names compared by the Russian rule; the file's bytes are Windows-1251.
std::string UpperName(std::string_view name) {
  Cp1251Text upper = Cp1251Text::FromBytes(std::string(TrimBlanks(name)));
  UpperCaseRus(upper);
  return upper.Bytes();
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Hexadecimal digits as a 32-bit pattern; leading zeros may make the text longer than 8.
std::optional<std::int32_t> ParseHex(std::string_view digits) {
  if (digits.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : digits) {
    const int digit = HexDigit(c);
    if (digit < 0) return std::nullopt;
    value = value * 16 + static_cast<std::uint64_t>(digit);
    if (value > 0xFFFFFFFFu) return std::nullopt;
  }
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

std::optional<std::int32_t> ParseDecimal(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  std::int64_t magnitude = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    magnitude = magnitude * 10 + (c - '0');
    if (magnitude > 2147483648LL) return std::nullopt;
  }
  const std::int64_t value = negative ? -magnitude : magnitude;
  if (value > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

// The first kMaxSettingsFileBytes bytes of a regular file, cut after the last whole line
// when the file is longer; nullopt for anything else. Opened without blocking, so that a
// FIFO in the file's place cannot stop the caller.
std::optional<std::string> ReadSettingsFileText(const std::filesystem::path& file) {
  std::string content(kMaxSettingsFileBytes + 1, '\0');
  std::size_t length = 0;
#ifdef _WIN32
  std::error_code error;
  if (!std::filesystem::is_regular_file(file, error)) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  in.read(content.data(), static_cast<std::streamsize>(content.size()));
  length = static_cast<std::size_t>(in.gcount());
#else
  const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return std::nullopt;
  }
  while (length < content.size()) {
    const ssize_t got = ::read(fd, content.data() + length, content.size() - length);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    length += static_cast<std::size_t>(got);
  }
  ::close(fd);
#endif
  content.resize(length);
  if (length > kMaxSettingsFileBytes) {
    // A line the limit cuts would give a wrong value: it does not count.
    const std::size_t last_ending = content.rfind('\n', kMaxSettingsFileBytes - 1);
    content.resize(last_ending == std::string::npos ? 0 : last_ending + 1);
  }
  return content;
}

}  // namespace

std::optional<std::int32_t> ParseIniInteger(std::string_view value) {
  value = TrimBlanks(value);
  if (value.size() >= 2 && value[0] == '0' && (value[1] == 'x' || value[1] == 'X')) {
    return ParseHex(value.substr(2));
  }
  if (!value.empty() && value[0] == '$') return ParseHex(value.substr(1));
  return ParseDecimal(value);
}

std::optional<std::string> ReadIniString(const std::filesystem::path& file,
                                         const std::string& section, const std::string& key) {
  const std::optional<std::string> content = ReadSettingsFileText(file);
  if (!content) return std::nullopt;
  std::istringstream in(*content);
  const std::string wanted_section = UpperName(section);
  const std::string wanted_key = UpperName(key);
  bool in_section = false;
  bool first_line = true;
  std::string line;
  while (std::getline(in, line)) {
    std::string_view text(line);
    // A file saved by an editor that marks UTF-8 starts with its byte-order mark.
    if (first_line && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    first_line = false;
    text = TrimBlanks(text);
    if (!text.empty() && text.front() == '[') {
      // Only the first section of the wanted name is looked at.
      if (in_section) return std::nullopt;
      const std::size_t close = text.find(']');
      const std::string_view name =
          text.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1);
      in_section = UpperName(name) == wanted_section;
      continue;
    }
    if (!in_section) continue;
    const std::size_t equals = text.find('=');
    if (equals == std::string_view::npos) continue;
    if (UpperName(text.substr(0, equals)) == wanted_key) {
      return std::string(TrimBlanks(text.substr(equals + 1)));
    }
  }
  return std::nullopt;
}

std::int32_t ReadIniInteger(const std::filesystem::path& file, const std::string& section,
                            const std::string& key, std::int32_t default_value) {
  const std::optional<std::string> text = ReadIniString(file, section, key);
  if (!text) return default_value;
  return ParseIniInteger(*text).value_or(default_value);
}

}  // namespace znt
