/*
 * Converts between the import dialog's texts and the values behind them: file bytes and numbers
 * into shown text, typed text into numbers, and LAS errors into short messages.
 */
#include "app/las_import_dialog_texts.h"

#include <QLineEdit>

#include "core/cp1251.h"
#include "errors/operator_error.h"
#include "las/las_text.h"
#include "las_import/las_error_text.h"
#include "locale_texts/locale_texts.h"

namespace znt {

QString FromFile(const std::string& bytes, LasEncoding encoding) {
  // Bytes in any encoding other than Windows-1251 are taken as UTF-8.
  return QString::fromStdString(
      encoding == LasEncoding::kWindows1251 ? Utf8FromCp1251(Cp1251Text::FromBytes(bytes)) : bytes);
}

QString LocalNumber(double value, char format, int precision) {
  QString text = QString::number(value, format, precision);
  // QString::number writes a full stop whatever the locale, so 12.5 becomes "12,5" where the
  // separator is a comma.
  const char separator = SystemDecimalSeparator();
  if (separator != '.') text.replace(QLatin1Char('.'), QLatin1Char(separator));
  return text;
}

std::optional<double> TypedNumber(const QLineEdit& edit, const char* english, const char* russian) {
  QString text = edit.text().trimmed();
  // A field of spaces alone counts as empty too.
  if (text.isEmpty()) return std::nullopt;
  text.replace(QLatin1Char(','), QLatin1Char('.'));
  const std::optional<double> number = ParseLasNumber(text.toStdString());
  if (!number) {
    // Quotes the text as typed, before trimming and the comma's replacement.
    const std::string typed = "\"" + edit.text().toStdString() + "\"";
    throw OperatorError(std::string(english) + ": not a number " + typed,
                        std::string(russian) + ": не число " + typed);
  }
  return number;
}

QString ErrorInFile(const LasError& error) {
  std::string text = ShownLasErrorRussian(error);
  const std::string file = ShownLasText(error.File());
  // With the file "a.las", "a.las: text" is cut to "text"; a message that does not start with the
  // name stays whole.
  if (text.compare(0, file.size(), file) == 0 && text.size() >= file.size() + 2) {
    text.erase(0, file.size() + 2);  // and its ", " or ": "
  }
  return QString::fromStdString(text);
}

}  // namespace znt
