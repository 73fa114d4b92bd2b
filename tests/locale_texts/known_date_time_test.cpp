// The date-and-time texts zntcli writes without Qt are Qt's texts, byte for byte, for every
// locale they cover; any other locale is left to Qt.
#include "known_locales/known_date_time.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QLocale>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "known_locales/known_decimal_separator.h"
#include "locale_texts/locale_texts.h"

namespace znt {
namespace {

// Texts made by KnownDateTimeText and KnownDecimalSeparator are compared with what Qt produces for
// the same locale name, so Qt itself supplies the expected values. Locales outside the known set
// must give an empty optional, which tells the caller to ask Qt. The last test sets the locale
// variables of the process, checks which names LocaleNamesFromEnvironment picks for the forms and
// for the digits, and puts the variables back.
std::tm Moment(int year, int month, int day, int hour, int minute, int second) {
  std::tm moment{};
  // std::tm counts years from 1900 and months from 0, so January 2026 is stored as 126 and 0. The
  // weekday and day of the year stay zero.
  moment.tm_year = year - 1900;
  moment.tm_mon = month - 1;
  moment.tm_mday = day;
  moment.tm_hour = hour;
  moment.tm_min = minute;
  moment.tm_sec = second;
  return moment;
}

TEST(KnownDateTimeText, EqualsQtsTextForTheLocalesItKnows) {
  const char* const locales[] = {"C",           "POSIX",        "",
                                 "C.UTF-8",     "en_US.UTF-8",  "en_US",
                                 "ru_RU.UTF-8", "ru_RU.CP1251", "ru_RU.UTF-8@euro"};
  // Single and double digits, midnight, noon, the afternoon, every month's name.
  std::vector<std::tm> moments = {Moment(2026, 1, 5, 0, 0, 0), Moment(2026, 12, 31, 12, 59, 59),
                                  Moment(1999, 7, 9, 13, 5, 7), Moment(2000, 2, 29, 23, 59, 1),
                                  Moment(2105, 10, 10, 11, 11, 11)};
  // Adds the months not covered by the moments above, on a fixed day with a one-digit hour.
  for (int month = 1; month <= 12; ++month) moments.push_back(Moment(2024, month, 15, 9, 30, 0));
  for (const char* name : locales) {
    SCOPED_TRACE(name);
    const QLocale locale(QString::fromLatin1(name));
    for (const std::tm& moment : moments) {
      // Undoes the offsets of std::tm, since QDate takes the calendar year and a month from 1 to
      // 12.
      const QDateTime qt_moment(QDate(moment.tm_year + 1900, moment.tm_mon + 1, moment.tm_mday),
                                QTime(moment.tm_hour, moment.tm_min, moment.tm_sec));
      // One name serves for both the forms and the digits here; mixed pairs are tested separately.
      const std::optional<Cp1251Text> known = KnownDateTimeText({name, name}, moment);
      ASSERT_TRUE(known.has_value());
      EXPECT_EQ(known->Bytes(), DateTimeText(locale, qt_moment).Bytes());
    }
  }
}

// The separator is the one Qt's data gives the same locale; others are left to Qt.
TEST(KnownDecimalSeparator, EqualsQtsSeparatorForTheLocalesItKnows) {
  const char* const known[] = {"C",           "POSIX",        "",          "C.UTF-8", "en_US.UTF-8",
                               "ru_RU.UTF-8", "ru_RU.CP1251", "ru_RU@euro"};
  for (const char* name : known) {
    SCOPED_TRACE(name);
    const std::optional<char> separator = KnownDecimalSeparator(name);
    ASSERT_TRUE(separator.has_value());
    // The char is widened to a QString so that it can be compared with Qt's separator.
    EXPECT_EQ(QString(QChar::fromLatin1(*separator)),
              QLocale(QString::fromLatin1(name)).decimalPoint());
  }
  // "ru" and "en_GB" share a language with known locales, which is not enough: the territory must
  // match too.
  for (const char* other : {"de_DE.UTF-8", "en_GB.UTF-8", "ru", "ar_EG.UTF-8"}) {
    EXPECT_FALSE(KnownDecimalSeparator(other).has_value()) << other;
  }
}

TEST(KnownDateTimeText, LeavesOtherLocalesToQt) {
  const std::tm moment = Moment(2026, 3, 5, 7, 4, 9);
  // Both names must be known. In the second pair the digits' locale "C" is known but the forms'
  // locale is not; in the fourth it is the other way round. "ru_ru" shows that the territory's
  // case matters.
  const LocaleNames others[] = {{"de_DE.UTF-8", "de_DE.UTF-8"},
                                {"en_GB.UTF-8", "C"},
                                {"ru", "ru"},
                                {"ru_RU.UTF-8", "ar_EG.UTF-8"},  // the digits come from here
                                {"ru_ru", "ru_ru"}};
  for (const LocaleNames& names : others) {
    EXPECT_FALSE(KnownDateTimeText(names, moment).has_value())
        << names.time << " " << names.numeric;
  }
}

#ifndef _WIN32
// The forms come from LC_ALL, else LC_TIME, else LANG; the digits from LC_ALL, else
// LC_NUMERIC, else LANG; "C" when none is set.
TEST(KnownDateTimeText, TakesTheLocaleFromTheEnvironmentAsQtDoes) {
  struct Case {
    const char* all;
    const char* time;
    const char* numeric;
    const char* lang;
    const char* expected_time;
    const char* expected_numeric;
  };
  // An empty variable counts as unset. In the second row the empty LC_ALL lets LC_TIME give the
  // forms, while the empty LC_NUMERIC passes the digits on to LANG.
  const Case cases[] = {
      {"ru_RU.UTF-8", "en_US.UTF-8", "C", "de_DE", "ru_RU.UTF-8", "ru_RU.UTF-8"},
      {"", "en_US.UTF-8", "", "ru_RU.UTF-8", "en_US.UTF-8", "ru_RU.UTF-8"},
      {"", "", "ar_EG.UTF-8", "ru_RU.UTF-8", "ru_RU.UTF-8", "ar_EG.UTF-8"},
      {"", "", "", "", "C", "C"},
  };
  const char* const variables[] = {"LC_ALL", "LC_TIME", "LC_NUMERIC", "LANG"};
  // The optional keeps an unset variable apart from an empty one. Values are copied into strings
  // because the pointer from getenv may not survive the setenv calls below.
  std::vector<std::optional<std::string>> saved;
  for (const char* variable : variables) {
    const char* value = std::getenv(variable);
    saved.push_back(value ? std::optional<std::string>(value) : std::nullopt);
  }
  for (const Case& c : cases) {
    const char* const values[] = {c.all, c.time, c.numeric, c.lang};
    // The last argument makes setenv replace an existing value, so nothing carries over from the
    // previous case.
    for (std::size_t i = 0; i < std::size(variables); ++i) ::setenv(variables[i], values[i], 1);
    const LocaleNames names = LocaleNamesFromEnvironment();
    // EXPECT does not leave the function on a mismatch, so the restoring loop below is still
    // reached.
    EXPECT_EQ(names.time, c.expected_time);
    EXPECT_EQ(names.numeric, c.expected_numeric);
  }
  // The environment belongs to the whole process, so later tests would otherwise run under the
  // last case's locale.
  for (std::size_t i = 0; i < std::size(variables); ++i) {
    if (saved[i]) {
      ::setenv(variables[i], saved[i]->c_str(), 1);
    } else {
      ::unsetenv(variables[i]);
    }
  }
}
#endif

}  // namespace
}  // namespace znt
