/*
 * Writes a date and time as ASCII text for three locales and gives nullopt whenever it cannot.
 * KnownSystemDateTimeText takes the local time and the names that LocaleNamesFromEnvironment
 * reads, and passes both to KnownDateTimeText, which maps the names through KnownLocaleOf and
 * picks a form. Nothing is kept between calls, so a changed environment variable shows at the next
 * one.
 */
#include "known_locales/known_date_time.h"

#include <array>
#include <cstdio>
#include <cstdlib>

namespace znt {
namespace {

std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

}  // namespace

std::optional<KnownLocale> KnownLocaleOf(std::string_view name) {
  // With neither character present the whole name stays; a name such as ".UTF-8" becomes empty and
  // counts as C.
  name = name.substr(0, name.find_first_of(".@"));
  if (name.empty() || name == "C" || name == "POSIX") return KnownLocale::kC;
  if (name == "en_US") return KnownLocale::kEnUs;
  if (name == "ru_RU") return KnownLocale::kRuRu;
  return std::nullopt;
}

LocaleNames LocaleNamesFromEnvironment() {
  const std::string all = Variable("LC_ALL");
  std::string lang = Variable("LANG");
  if (lang.empty()) lang = "C";
  LocaleNames names;
  // LC_ALL overrides both categories. A variable set to an empty string counts as unset, since
  // Variable returns "" for either; with only LANG=ru_RU.UTF-8 both names become that.
  names.time = all.empty() ? Variable("LC_TIME") : all;
  names.numeric = all.empty() ? Variable("LC_NUMERIC") : all;
  if (names.time.empty()) names.time = lang;
  if (names.numeric.empty()) names.numeric = lang;
  return names;
}

std::optional<Cp1251Text> KnownDateTimeText(const LocaleNames& locale, const std::tm& now) {
  const std::optional<KnownLocale> time = KnownLocaleOf(locale.time);
  // The digits come from the numeric locale; every locale known here writes 0-9.
  if (!time || !KnownLocaleOf(locale.numeric)) return std::nullopt;
  const int year = now.tm_year + 1900;
  const int month = now.tm_mon + 1;
  std::array<char, 64> text{};
  int length = 0;
  switch (*time) {
    case KnownLocale::kC: {  // d MMM yyyy HH:mm:ss
      static constexpr std::array<const char*, 12> kMonths = {
          "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
      length = std::snprintf(text.data(), text.size(), "%d %s %04d %02d:%02d:%02d", now.tm_mday,
                             kMonths[static_cast<std::size_t>(now.tm_mon % 12)], year, now.tm_hour,
                             now.tm_min, now.tm_sec);
      break;
    }
    case KnownLocale::kEnUs: {  // M/d/yy h:mm:ss AP
      // Hours 0 and 12 both show as 12: hour 0 gives 12 AM, hour 13 gives 1 PM.
      const int hour = now.tm_hour % 12 == 0 ? 12 : now.tm_hour % 12;
      length =
          std::snprintf(text.data(), text.size(), "%d/%d/%02d %d:%02d:%02d %s", month, now.tm_mday,
                        year % 100, hour, now.tm_min, now.tm_sec, now.tm_hour < 12 ? "AM" : "PM");
      break;
    }
    case KnownLocale::kRuRu:  // dd.MM.yyyy HH:mm:ss
      length = std::snprintf(text.data(), text.size(), "%02d.%02d.%04d %02d:%02d:%02d", now.tm_mday,
                             month, year, now.tm_hour, now.tm_min, now.tm_sec);
      break;
  }
  // snprintf returns the length the full text needs, so 64 or more means it was cut off; such a
  // text is dropped.
  if (length <= 0 || static_cast<std::size_t>(length) >= text.size()) return std::nullopt;
  return Cp1251Text::FromAscii(std::string(text.data(), static_cast<std::size_t>(length)));
}

std::optional<Cp1251Text> KnownSystemDateTimeText() {
#ifdef _WIN32
  return std::nullopt;
#else
  const std::time_t seconds = std::time(nullptr);
  std::tm now{};
  if (localtime_r(&seconds, &now) == nullptr) return std::nullopt;
  return KnownDateTimeText(LocaleNamesFromEnvironment(), now);
#endif
}

}  // namespace znt
