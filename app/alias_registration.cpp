/*
 * Registers a database alias in three steps: clean the texts, look for the name among the
 * session's aliases, then add and save unless an existing one is to be kept.
 */
#include "app/alias_registration.h"

#include <vector>

#include "core/engine_config.h"
#include "core/text_routines.h"

namespace znt {
namespace {

// An alias name upper-cased by the Russian rule; the engine keeps names as Windows-1251.
std::string UpperCasedName(const std::string& name) {
  Cp1251Text text = Cp1251Text::FromBytes(name);
  UpperCaseRus(text);
  return text.Bytes();
}

}  // namespace

bool EnsureDatabaseAlias(bool replace, std::string alias_name, std::string folder,
                         std::string driver, const std::filesystem::path& engine_config) {
  TrimSpaces(alias_name);
  TrimSpaces(folder);
  TrimSpaces(driver);
  if (alias_name.empty() || folder.empty() || driver.empty()) return false;
  alias_name = UpperCasedName(alias_name);

  EngineSession session(std::string(kAliasSessionName), engine_config);
  bool found = false;
  // Each entry is a copy, trimmed and upper-cased like alias_name, so "Data" matches "DATA".
  for (std::string entry : session.GetAliasNames()) {
    TrimSpaces(entry);
    if (entry.empty()) continue;
    entry = UpperCasedName(entry);
    if (entry != alias_name) continue;
    found = true;
    if (replace) {
      // Clearing the flag lets a replaced alias fall through to the add below, as if it had not
      // existed.
      found = false;
      session.DeleteAlias(alias_name);
    }
    break;
  }
  if (found) return false;
  // The mode is set before the alias is added, and saving comes last so that the file includes it.
  session.SetConfigMode(kConfigVirtual | kConfigPersistent | kConfigSession);
  session.AddStandardAlias(alias_name, folder, driver);
  session.SaveConfigFile();
  return true;
}

}  // namespace znt
