#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace znt {

// The name of the private engine session in which the alias is registered.
inline constexpr std::string_view kAliasSessionName = "~~!!QM!!~~";

// Makes the engine's configuration `engine_config` know the alias `alias_name` (upper-
// cased) for `folder` with `driver`, and saves it. The three texts (Windows-1251 / file-
// name bytes) are trimmed of blanks first. Returns true when the alias was added, as a new
// one or in place of an old one of that name (only when `replace`); false when a text is
// empty after trimming (no session is started) or the alias exists and `replace` is
// false. Errors of the engine pass through.
bool EnsureDatabaseAlias(bool replace, std::string alias_name, std::string folder,
                         std::string driver, const std::filesystem::path& engine_config);

}  // namespace znt
