#pragma once

#include <optional>
#include <string_view>

namespace znt {

// SystemDecimalSeparator's character without Qt for the locales whose forms are known here
// (see KnownLocaleOf); nullopt for any other, whose separator only Qt's locale data has.
std::optional<char> KnownDecimalSeparator(std::string_view numeric_locale);

// The same for the environment's numeric locale; always nullopt on Windows, where the
// system, not the environment, gives the locale.
std::optional<char> KnownSystemDecimalSeparator();

}  // namespace znt
