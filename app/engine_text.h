#pragma once

#include <QString>
#include <optional>
#include <string>

namespace znt {

// The Russian form, with what to do, of an error text the table engine gives in English
// only (the checks of a table's format and of its stored values); nullopt for any other
// text, which the window then shows as it stands.
std::optional<QString> RussianEngineText(const std::string& english);

}  // namespace znt
