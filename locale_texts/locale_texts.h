#pragma once

#include <string>

#include "core/cp1251_text.h"

class QDateTime;
class QLocale;

namespace znt {

// The decimal separator of the user's locale (LC_ALL / LC_NUMERIC / LANG on Unix), as
// one Windows-1251 character; '.' when the locale's separator has no single-byte form.
char SystemDecimalSeparator();

// "Now" in the user's locale: the short date form, one blank, the long time form without
// a time-zone part; Windows-1251 (ISO 8601 when the locale's text has no Windows-1251 form).
Cp1251Text SystemDateTimeText();
// The same text of `moment` in `locale`.
Cp1251Text DateTimeText(const QLocale& locale, const QDateTime& moment);

}  // namespace znt
