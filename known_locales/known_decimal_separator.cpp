/*
 * Chooses a comma for ru_RU and a point for C and en_US, leaving the reading of the name, codeset
 * and modifier included, to KnownLocaleOf.
 */
#include "known_locales/known_decimal_separator.h"

#include "known_locales/known_date_time.h"

namespace znt {

std::optional<char> KnownDecimalSeparator(std::string_view numeric_locale) {
  const std::optional<KnownLocale> locale = KnownLocaleOf(numeric_locale);
  if (!locale) return std::nullopt;
  return *locale == KnownLocale::kRuRu ? ',' : '.';
}

std::optional<char> KnownSystemDecimalSeparator() {
#ifdef _WIN32
  return std::nullopt;
#else
  return KnownDecimalSeparator(LocaleNamesFromEnvironment().numeric);
#endif
}

}  // namespace znt
