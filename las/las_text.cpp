/*
 * Works on LAS text byte by byte, without the locale: trimming, comparing without case, checking
 * UTF-8 and turning numbers to text and back. Case changes go through UpperOf, which touches a-z
 * only, so the bytes of non-ASCII letters stay as they are. TrimLas returns a view into the
 * caller's bytes, which must outlive it.
 */
#include "las/las_text.h"

#include <array>
#include <charconv>
#include <cmath>
#include <system_error>

namespace znt {
namespace {

char UpperOf(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

std::string_view TrimLas(std::string_view text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && IsLasBlank(text[begin])) ++begin;
  while (end > begin && IsLasBlank(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (UpperOf(a[i]) != UpperOf(b[i])) return false;
  }
  return true;
}

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && EqualsIgnoringCase(text.substr(0, prefix.size()), prefix);
}

std::string UpperAscii(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = UpperOf(c);
  return upper;
}

bool IsValidUtf8(std::string_view bytes) {
  std::size_t i = 0;
  const std::size_t n = bytes.size();
  while (i < n) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    if (lead < 0x80) {
      ++i;
      continue;
    }
    std::size_t length = 0;
    // Only the second byte's range is ever narrowed: E0 80 80 fails because 80 is below A0, while
    // E2 82 AC passes.
    unsigned min_second = 0x80;
    unsigned max_second = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      if (lead == 0xE0) min_second = 0xA0;  // overlong
      if (lead == 0xED) max_second = 0x9F;  // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      if (lead == 0xF0) min_second = 0x90;  // overlong
      if (lead == 0xF4) max_second = 0x8F;  // above U+10FFFF
    } else {
      // Stray continuation bytes (80 to BF), C0 and C1, which could only start overlong forms, and
      // leads from F5 up end here.
      return false;
    }
    // A sequence cut off by the end of the text is invalid; this also keeps the loop below inside
    // the bytes.
    if (n - i < length) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(bytes[i + k]);
      const unsigned low = k == 1 ? min_second : 0x80;
      const unsigned high = k == 1 ? max_second : 0xBF;
      if (next < low || next > high) return false;
    }
    i += length;
  }
  return true;
}

std::string LasNumberText(double value) {
  // The shortest form of a double takes at most 24 characters, so the conversion cannot run out of
  // room.
  std::array<char, 32> text{};
  const auto result = std::to_chars(text.data(), text.data() + text.size(), value);
  return {text.data(), result.ptr};
}

std::string QuotedLas(std::string_view text) {
  constexpr std::size_t kLongest = 40;
  if (text.size() <= kLongest) return std::string(text);
  // text[cut] is the first byte dropped. If a two-byte character occupies bytes 39 and 40,
  // text[40] is a continuation byte and the cut moves to 39.
  std::size_t cut = kLongest;
  // Back over UTF-8 continuation bytes, at most the three a character may have.
  for (int step = 0; step < 3 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80; ++step) {
    --cut;
  }
  return std::string(text.substr(0, cut)) + "...";
}

std::optional<double> ParseLasNumber(std::string_view text) {
  if (text.empty()) return std::nullopt;
  const char* begin = text.data();
  const char* const end = begin + text.size();
  // from_chars takes no '+', and would take "inf" and "nan": the first character after the
  // sign must start a numeral.
  bool negative = false;
  if (*begin == '+' || *begin == '-') {
    negative = *begin == '-';
    ++begin;
  }
  // A lone sign and a second sign, as in "+-5", stop here too.
  if (begin == end || !((*begin >= '0' && *begin <= '9') || *begin == '.')) return std::nullopt;
  double value = 0.0;
  const auto [stop, error] = std::from_chars(begin, end, value, std::chars_format::general);
  // Text left over, as in "12.5m", and overflow, as in "1e999", give no number.
  if (error != std::errc() || stop != end || !std::isfinite(value)) return std::nullopt;
  return negative ? -value : value;
}

}  // namespace znt
