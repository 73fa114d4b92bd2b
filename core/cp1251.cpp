#include "core/cp1251.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <utility>

namespace znt {
namespace {

constexpr char32_t kUnassigned = 0;  // marks the one byte of the code page without a character
constexpr char32_t kReplacement = 0xFFFD;

// The characters of the bytes 0x80..0xFF; the bytes 0x00..0x7F are ASCII.
// clang-format off
constexpr std::array<char32_t, 128> kUpperHalf = {
    // 0x80
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    // 0x90
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    kUnassigned, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    // 0xA0
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    // 0xB0
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
    // 0xC0..0xFF: А..я in alphabetical order (Ё and ё sit at 0xA8 and 0xB8)
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};
// clang-format on

// The byte of a code point, or -1 when Windows-1251 has no such character.
int ByteOf(char32_t code_point) {
  if (code_point < 0x80) return static_cast<int>(code_point);
  const auto at = std::find(kUpperHalf.begin(), kUpperHalf.end(), code_point);
  return at == kUpperHalf.end() ? -1 : static_cast<int>(0x80 + (at - kUpperHalf.begin()));
}

// The UTF-8 of a character of the upper half or of U+FFFD: two bytes below U+0800, else three.
void AppendUtf8(char32_t code_point, std::string& out) {
  auto byte = [](char32_t bits) { return static_cast<char>(static_cast<unsigned char>(bits)); };
  if (code_point < 0x800) {
    out += byte(0xC0 | (code_point >> 6));
  } else {
    out += byte(0xE0 | (code_point >> 12));
    out += byte(0x80 | ((code_point >> 6) & 0x3F));
  }
  out += byte(0x80 | (code_point & 0x3F));
}

struct Decoded {
  char32_t code_point;
  std::size_t length;  // bytes taken; 0 when the bytes at the position are not valid UTF-8
};

// Decodes one character at `pos`, refusing overlong forms, surrogates and values past U+10FFFF.
Decoded DecodeOne(std::string_view utf8, std::size_t pos) {
  // The position must lie inside the text, since the lead byte is read without a check.
  const auto lead = static_cast<unsigned char>(utf8[pos]);
  if (lead < 0x80) return {lead, 1};
  std::size_t length = 0;
  char32_t code_point = 0;
  // The smallest code point that needs this length. The bytes C0 AF decode to 0x2F, which is below
  // 0x80, and are refused as overlong.
  char32_t minimum = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2;
    code_point = lead & 0x1Fu;
    minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    code_point = lead & 0x0Fu;
    minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    code_point = lead & 0x07u;
    minimum = 0x10000;
  } else {
    // A continuation byte (0x80..0xBF) or a byte from 0xF8 up cannot start a character.
    return {0, 0};
  }
  // Must come before the loop, which would otherwise read past the end of a sequence that is cut
  // off.
  if (utf8.size() - pos < length) return {0, 0};
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(utf8[pos + i]);
    if ((next & 0xC0) != 0x80) return {0, 0};
    // Each continuation byte adds six bits: D0 96 starts with 0x10 and becomes (0x10 << 6) | 0x16
    // = 0x0416.
    code_point = (code_point << 6) | (next & 0x3Fu);
  }
  if (code_point < minimum || code_point > 0x10FFFF ||
      (code_point >= 0xD800 && code_point <= 0xDFFF)) {
    return {0, 0};
  }
  return {code_point, length};
}

}  // namespace

std::optional<Cp1251Text> TryCp1251FromUtf8(std::string_view utf8, std::string* bad_character) {
  std::string out;
  // Each character takes at least one byte in UTF-8 and exactly one in Windows-1251, so the
  // input's size is enough.
  out.reserve(utf8.size());
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    const Decoded decoded = DecodeOne(utf8, pos);
    if (decoded.length == 0) {
      // Not valid UTF-8: report the offending byte itself.
      if (bad_character != nullptr) *bad_character = std::string(utf8.substr(pos, 1));
      return std::nullopt;
    }
    const int byte = ByteOf(decoded.code_point);
    // Valid UTF-8 without a Windows-1251 byte: the whole sequence is reported, not just its first
    // byte.
    if (byte < 0) {
      if (bad_character != nullptr) *bad_character = std::string(utf8.substr(pos, decoded.length));
      return std::nullopt;
    }
    out += static_cast<char>(static_cast<unsigned char>(byte));
    pos += decoded.length;
  }
  return Cp1251Text::FromBytes(std::move(out));
}

Cp1251Text Cp1251FromUtf8(std::string_view utf8) {
  std::string bad;
  auto converted = TryCp1251FromUtf8(utf8, &bad);
  if (!converted) {
    std::string message = "Text cannot be converted to Windows-1251 at the character ";
    if (DecodeOne(bad, 0).length == bad.size()) {
      message += "\"" + bad + "\"";
    } else {
      // An invalid UTF-8 byte cannot go into a UTF-8 message as it is.
      constexpr std::string_view kHex = "0123456789ABCDEF";
      const auto value = static_cast<unsigned char>(bad[0]);
      message +=
          std::string("(invalid UTF-8 byte 0x") + kHex[value >> 4] + kHex[value & 0x0F] + ")";
    }
    throw std::invalid_argument(message);
  }
  return *std::move(converted);
}

std::string Utf8FromCp1251(const Cp1251Text& cp1251) {
  std::string out;
  // An estimate: Cyrillic letters take two bytes, but some characters, such as U+20AC, take three,
  // and then the string grows.
  out.reserve(cp1251.size() * 2);
  for (const char c : cp1251.Bytes()) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      out += c;
      continue;
    }
    const char32_t code_point = kUpperHalf[byte - 0x80u];
    // The replacement does not convert back: U+FFFD is not in the table, so TryCp1251FromUtf8
    // refuses it.
    AppendUtf8(code_point == kUnassigned ? kReplacement : code_point, out);
  }
  return out;
}

Cp1251Text Cp1251Text::FromAscii(std::string_view ascii) {
  for (const char c : ascii) {
    // Without the cast, a byte of 0x80 or above would be negative where char is signed, and the
    // test would let it through.
    if (static_cast<unsigned char>(c) >= 0x80) {
      throw std::invalid_argument("Text \"" + std::string(ascii) + "\" is not ASCII");
    }
  }
  return Cp1251Text(std::string(ascii));
}

}  // namespace znt
