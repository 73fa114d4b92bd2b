/*
 * Turns a field's value into the text of its grid cell and typed text back into a value.
 * ParseCellText chooses the way by the field's kind: a note goes to ParseNote as typed, a number
 * is trimmed first and goes to ParseSmallInt or ParseReal. Empty input becomes std::monostate
 * before a parser is reached, so the parsers can count on having some text. A refusal leaves as a
 * CellInputError that carries its message in English and in Russian.
 */
#include "app/cell_text.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "core/cp1251.h"
#include "core/number_text.h"

namespace znt {
namespace {

std::string Title(Field field) { return "«" + std::string(InfoOf(field).title_utf8) + "»"; }

// The field as zntcli and the English texts name it.
std::string Name(Field field) { return std::string(InfoOf(field).name); }

// The separator is a single Windows-1251 byte; it is converted because a byte above 127 put
// straight into the message would break its UTF-8.
std::string SeparatorText(char decimal_separator) {
  return "«" + Utf8FromCp1251(Cp1251Text::FromBytes(std::string(1, decimal_separator))) + "»";
}

// Rewrites the user's separator as a point for ParseRealText. With a comma as separator "1,5" is
// read as 1.5, while "1.5" is refused. `typed` stays untouched so that the message quotes what the
// operator entered.
double ParseReal(Field field, const QString& trimmed, char decimal_separator) {
  const std::string typed = trimmed.toStdString();
  std::string numeral = typed;
  // Only the user's own separator is taken, so that "1.000" in a locale that writes
  // "1,5" is not silently read as one.
  const bool foreign_point = decimal_separator != '.' && numeral.find('.') != std::string::npos;
  for (char& c : numeral) {
    if (c == decimal_separator) c = '.';
  }
  // A foreign point is treated like a failed parse, so both cases end in the same message, which
  // names the expected separator.
  const std::optional<double> value = foreign_point ? std::nullopt : ParseRealText(numeral);
  if (!value) {
    throw CellInputError(
        "«" + typed + "» is not a number. Field " + Name(field) +
            " takes a number with the decimal separator " + SeparatorText(decimal_separator) + ".",
        "«" + typed + "» - не число. В поле " + Title(field) +
            " вводится число, десятичный разделитель - " + SeparatorText(decimal_separator) + ".");
  }
  return *value;
}

// Parses into a 64-bit number first, so that "40000" is told apart from "abc": the first gets the
// range message, the second the not-a-whole-number message. A number too long even for 64 bits
// fails the conversion and gets the second message too. The fixed base 10 keeps "0x10" from being
// read as hexadecimal.
std::int32_t ParseSmallInt(Field field, const QString& trimmed) {
  const std::string typed = trimmed.toStdString();
  bool is_integer = false;
  const qlonglong value = trimmed.toLongLong(&is_integer, 10);
  if (!is_integer) {
    throw CellInputError("«" + typed + "» is not a whole number. Field " + Name(field) +
                             " takes a whole number from -32768 to 32767.",
                         "«" + typed + "» - не целое число. В поле " + Title(field) +
                             " вводится целое число от -32768 до 32767.");
  }
  if (value < -32768 || value > 32767) {
    throw CellInputError("The number " + typed + " does not fit field " + Name(field) +
                             ": whole numbers from -32768 to 32767 fit.",
                         "Число " + typed + " не помещается в поле " + Title(field) +
                             ": допустимы целые числа от -32768 до 32767.");
  }
  // The range check above makes this cast lossless.
  return static_cast<std::int32_t>(value);
}

// The conversion comes before the length check because the limit counts Windows-1251 bytes, one
// for each character. In UTF-8 a Cyrillic letter takes two bytes, so measuring the typed text that
// way would refuse notes that fit.
Cp1251Text ParseNote(Field field, const QString& text) {
  std::string bad_character;
  std::optional<Cp1251Text> note = TryCp1251FromUtf8(text.toStdString(), &bad_character);
  if (!note) {
    throw CellInputError("The character «" + bad_character + "» in field " + Name(field) +
                             " cannot be stored: the table holds Windows-1251 characters only.",
                         "Символ «" + bad_character + "» в поле " + Title(field) +
                             " нельзя сохранить: таблица хранит только символы кодировки "
                             "Windows-1251.");
  }
  if (note->size() > static_cast<std::size_t>(kNoteLength)) {
    const std::string limit = std::to_string(kNoteLength);
    const std::string typed = std::to_string(note->size());
    throw CellInputError("The text in field " + Name(field) + " is longer than " + limit +
                             " characters (" + typed + " typed). Make it shorter.",
                         "Текст в поле " + Title(field) + " длиннее " + limit +
                             " символов (введено " + typed + "). Сократите его.");
  }
  return std::move(*note);
}

}  // namespace

QString CellText(const FieldValue& value, char decimal_separator) {
  if (const double* real = std::get_if<double>(&value)) {
    return QString::fromStdString(Utf8FromCp1251(FormatGeneral15(*real, decimal_separator)));
  }
  if (const std::int32_t* integer = std::get_if<std::int32_t>(&value)) {
    return QString::number(*integer);
  }
  if (const Cp1251Text* text = std::get_if<Cp1251Text>(&value)) {
    return QString::fromStdString(Utf8FromCp1251(*text));
  }
  // Reached for std::monostate, the value of an emptied field.
  return {};
}

FieldValue ParseCellText(Field field, const QString& text, char decimal_separator) {
  const FieldKind kind = InfoOf(field).kind;
  if (kind == FieldKind::kText) {
    // Notes are not trimmed: one made of blanks alone is stored as text, whereas blanks alone in a
    // number field empty it.
    if (text.isEmpty()) return std::monostate{};
    return ParseNote(field, text);
  }
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty()) return std::monostate{};
  if (kind == FieldKind::kSmallInt) return ParseSmallInt(field, trimmed);
  // Whatever is neither text nor small integer is read as a real, so a new field kind needs its
  // own branch before this line.
  return ParseReal(field, trimmed, decimal_separator);
}

}  // namespace znt
