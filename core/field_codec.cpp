/*
 * Turns field values into the fixed-width text of a table record and back. EncodeField goes by the
 * field's kind: a real tries the text kept in `last`, then its shortest text, then a rounded one,
 * while whole numbers and notes are written directly. DecodeField strips the padding and parses
 * what is left, so blanks stand for an empty value in both directions. A value that does not fit
 * or does not parse ends in a TableError naming the field and the table.
 */
#include "core/field_codec.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <system_error>

#include "core/number_text.h"
#include "core/table_error.h"

namespace znt::detail {
namespace {

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\0')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.remove_suffix(1);
  return text;
}

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// `length` characters of `text`, right-aligned in a field of `width` at `out`.
void WriteRightAligned(char* out, std::size_t width, const char* text, std::size_t length) {
  // `width - length` is unsigned and would wrap to a huge size if the text were longer than the
  // field, so callers compare the two first. For "1.5" in a width of 6, three blanks go before the
  // text.
  std::memset(out, ' ', width - length);
  std::memcpy(out + (width - length), text, length);
}

// Lets kept reals be compared by representation: 0.0 and -0.0 are equal under == but differ here,
// so neither gets the other's text.
std::uint64_t BitsOf(double value) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// The shortest plain text of a finite real when it fits `width` and is not "-0" (which
// other dBASE readers take for an integer zero, losing the sign); else nullopt.
std::optional<LastRealText> ShortestFittingText(double real, std::size_t width) {
  LastRealText text;
  // Fixed notation writes out every digit, so a value such as 1e300 overruns the 32-character
  // buffer; to_chars then reports an error and the caller turns to rounding.
  const auto result = std::to_chars(text.text.data(), text.text.data() + text.text.size(), real,
                                    std::chars_format::fixed);
  const auto length = static_cast<std::size_t>(result.ptr - text.text.data());
  const bool minus_zero = length == 2 && text.text[0] == '-' && text.text[1] == '0';
  if (result.ec != std::errc() || length > width || minus_zero) return std::nullopt;
  text.bits = BitsOf(real);
  text.length = static_cast<std::uint8_t>(length);
  return text;
}

}  // namespace

bool EncodeField(char* out, std::size_t width, const FieldInfo& info, const FieldValue& value,
                 const std::filesystem::path& table, LastRealTexts* last) {
  // Built only when a value is refused: encoding sits on the Post path.
  auto where = [&] { return "Field " + std::string(info.name) + " of table " + table.string(); };
  auto where_ru = [&] { return "Поле " + std::string(info.name) + " таблицы " + table.string(); };
  auto does_not_fit = [&](const std::string& text) {
    return TableError(
        where() + ": " + text + " does not fit its width of " + std::to_string(width),
        where_ru() + ": " + text + " не помещается в поле шириной " + std::to_string(width));
  };
  if (std::holds_alternative<std::monostate>(value)) {
    std::memset(out, ' ', width);
    return true;
  }
  switch (info.kind) {
    case FieldKind::kReal: {
      const double* real = std::get_if<double>(&value);
      if (!real) throw TableError(where() + " holds real numbers only");
      // Has to come before the text is made: to_chars writes infinity as "inf", which could fit
      // the width and be stored.
      if (!std::isfinite(*real)) {
        throw TableError(where() + ": the value is not a finite number",
                         where_ru() + ": значение — не конечное число");
      }
      const auto field = static_cast<std::size_t>(IndexOf(info.field));
      // A length of 0 is ruled out first because an unused slot has bits 0, which are also the
      // bits of 0.0. The kept length is not compared with `width` again, so one `last` must serve
      // only fields whose widths stay the same.
      if (last && (*last)[field].length != 0 && (*last)[field].bits == BitsOf(*real)) {
        WriteRightAligned(out, width, (*last)[field].text.data(), (*last)[field].length);
        return true;
      }
      if (const std::optional<LastRealText> text = ShortestFittingText(*real, width)) {
        WriteRightAligned(out, width, text->text.data(), text->length);
        // Only exact texts are kept, which is why a hit above can return true; a rounded real is
        // worked out anew at each call.
        if (last) (*last)[field] = *text;
        return true;
      }
      // Too long for the field (rounded to fewer digits), or "-0".
      const std::optional<std::string> fitted = RealTextForWidth(*real, width);
      if (!fitted) throw does_not_fit(ShortestRealText(*real, 24));
      const std::string text = *fitted == "-0" && width >= 4 ? "-0.0" : *fitted;
      if (text.size() > width) throw does_not_fit(Quoted(text));
      WriteRightAligned(out, width, text.data(), text.size());
      return false;
    }
    case FieldKind::kSmallInt: {
      const std::int32_t* integer = std::get_if<std::int32_t>(&value);
      if (!integer) throw TableError(where() + " holds whole numbers only");
      if (*integer < -32768 || *integer > 32767) {
        throw TableError(
            where() + ": " + std::to_string(*integer) + " is outside the range -32768..32767",
            where_ru() + ": " + std::to_string(*integer) + " вне пределов -32768..32767");
      }
      // After the range test the longest text is "-32768", six characters, so 16 bytes are enough
      // and only the field's width can still refuse it.
      std::array<char, 16> text;
      const auto result = std::to_chars(text.data(), text.data() + text.size(), *integer);
      const auto length = static_cast<std::size_t>(result.ptr - text.data());
      if (length > width) throw does_not_fit(Quoted(std::string_view(text.data(), length)));
      WriteRightAligned(out, width, text.data(), length);
      return true;
    }
    case FieldKind::kText: {
      const Cp1251Text* note = std::get_if<Cp1251Text>(&value);
      if (!note) throw TableError(where() + " holds text only");
      const std::size_t limit = std::min<std::size_t>(width, kNoteLength);
      if (note->size() > limit) {
        throw TableError(where() + ": the text has " + std::to_string(note->size()) +
                             " characters, at most " + std::to_string(limit) + " fit",
                         where_ru() + ": в тексте " + std::to_string(note->size()) +
                             " знаков, помещается не больше " + std::to_string(limit));
      }
      std::memcpy(out, note->Bytes().data(), note->size());
      std::memset(out + note->size(), ' ', width - note->size());
      // An empty note becomes all blanks, which DecodeField reads as an empty value, and a note's
      // own trailing blanks merge with the padding, so exactness is not claimed.
      return false;
    }
  }
  return false;
}

FieldValue DecodeField(std::string_view raw, const FieldInfo& info,
                       const std::filesystem::path& table, std::uint32_t physical) {
  if (info.kind == FieldKind::kText) {
    // Only the end is trimmed, because leading blanks belong to the note: "  ab   " comes back as
    // "  ab".
    std::string_view text = raw;
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.remove_suffix(1);
    if (text.empty()) return std::monostate{};
    return Cp1251Text::FromBytes(std::string(text));
  }
  const std::string_view text = Trimmed(raw);
  if (text.empty()) return std::monostate{};
  if (info.kind == FieldKind::kSmallInt && text.size() <= 6) {
    // Plain digits, the form this program stores ("1", "-32768"), read directly.
    std::int32_t integer = 0;
    const char* const end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, integer);
    // The whole text must be consumed: for "12.0" from_chars stops at the point, and the text goes
    // on to ParseRealText, as does one with a leading minus.
    if (result.ec == std::errc() && result.ptr == end && text.front() != '-') return integer;
  }
  const std::optional<double> value = ParseRealText(text);
  auto bad = [&](const char* what, const char* russian) {
    const std::string record = std::to_string(physical + 1);
    return TableError("Table " + table.string() + ", record " + record + ", field " +
                          std::string(info.name) + ": " + Quoted(text) + " is not " + what,
                      "Таблица " + table.string() + ", запись " + record + ", поле " +
                          std::string(info.name) + ": «" + std::string(text) + "» — " + russian);
  };
  if (!value) {
    throw bad("a number",
              "не число. Исправьте значение в этой записи (например, в электронной таблице) или "
              "восстановите таблицу из копии.");
  }
  if (info.kind == FieldKind::kReal) return *value;
  // These tests must precede the cast below, which is undefined for a real outside the int32
  // range. 12.5 fails because trunc gives 12, 2147483648 exceeds the maximum, and NaN fails as
  // unequal to itself.
  if (*value != std::trunc(*value) || *value < std::numeric_limits<std::int32_t>::min() ||
      *value > std::numeric_limits<std::int32_t>::max()) {
    throw bad(
        "a whole number",
        "не целое число. Исправьте значение в этой записи или восстановите таблицу из копии.");
  }
  return static_cast<std::int32_t>(*value);
}

}  // namespace znt::detail
