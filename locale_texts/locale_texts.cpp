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

Cp1251Text SystemDateTimeText() {
  const QLocale locale = QLocale::system();
  // The long time form may carry a time-zone part ("t"); the log shows local time only.
  QString time_format = locale.timeFormat(QLocale::LongFormat);
  time_format.remove(QRegularExpression(QStringLiteral("\\s*t+\\s*")));
  const QDateTime now = QDateTime::currentDateTime();
  const QString text = locale.toString(now.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
                       locale.toString(now.time(), time_format.trimmed());
  if (auto cp1251 = TryCp1251FromUtf8(text.toStdString())) return *cp1251;
  return Cp1251Text::FromAscii(now.toString(Qt::ISODate).toStdString());
}

}  // namespace znt
