/*
 * Takes the separator and the date and time forms from Qt's locale data and converts them to
 * Windows-1251, with a plain ASCII fallback when that fails.
 */
#include "locale_texts/locale_texts.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>

#include "core/cp1251.h"

namespace znt {

char SystemDecimalSeparator() {
  const auto separator = TryCp1251FromUtf8(QLocale::system().decimalPoint().toStdString());
  return separator && separator->size() == 1 ? (*separator)[0] : '.';
}

Cp1251Text DateTimeText(const QLocale& locale, const QDateTime& moment) {
  // The long time form may carry a time-zone part ("t"); the log shows local time only.
  QString time_format = locale.timeFormat(QLocale::LongFormat);
  // The blanks around the zone part go with it, so "HH:mm:ss t" becomes "HH:mm:ss".
  time_format.remove(QRegularExpression(QStringLiteral("\\s*t+\\s*")));
  const QString text = locale.toString(moment.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
                       locale.toString(moment.time(), time_format.trimmed());
  if (auto cp1251 = TryCp1251FromUtf8(text.toStdString())) return *cp1251;
  // The ISO form has only ASCII characters, so this fallback needs no conversion.
  return Cp1251Text::FromAscii(moment.toString(Qt::ISODate).toStdString());
}

Cp1251Text SystemDateTimeText() {
  return DateTimeText(QLocale::system(), QDateTime::currentDateTime());
}

}  // namespace znt
