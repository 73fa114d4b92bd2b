#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "core/cp1251_text.h"

namespace znt {

// The locale names SystemDateTimeText reads on Unix, from LC_ALL, LC_TIME / LC_NUMERIC
// and LANG as Qt takes them ("C" when all are unset).
struct LocaleNames {
  std::string time;     // the date and time forms
  std::string numeric;  // the digits
};
LocaleNames LocaleNamesFromEnvironment();

// The locales whose forms are known here, from a locale name without or with its codeset
// and modifier ("ru_RU.UTF-8@euro" is ru_RU), as Qt reads it; nullopt for any other.
enum class KnownLocale { kC, kEnUs, kRuRu };
std::optional<KnownLocale> KnownLocaleOf(std::string_view name);

// SystemDateTimeText's text for `now` without Qt, where its forms are known here: the C
// (POSIX) locale, en_US and ru_RU, in any codeset ("ru_RU.UTF-8"). Nullopt for any other
// locale, whose forms only Qt's locale data has.
std::optional<Cp1251Text> KnownDateTimeText(const LocaleNames& locale, const std::tm& now);

// The same for the present moment in the environment's locale; always nullopt on Windows,
// where the system, not the environment, gives the locale.
std::optional<Cp1251Text> KnownSystemDateTimeText();

}  // namespace znt
