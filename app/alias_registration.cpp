#include "app/alias_registration.h"

#include <vector>

#include "core/engine_config.h"
#include "core/text_routines.h"

namespace znt {

bool EnsureDatabaseAlias(bool replace, std::string alias_name, std::string folder,
                         std::string driver, const std::filesystem::path& engine_config) {
  TrimSpaces(alias_name);
  TrimSpaces(folder);
  TrimSpaces(driver);
  if (alias_name.empty() || folder.empty() || driver.empty()) return false;
  alias_name = UpperCaseRusUtf8(alias_name);

  EngineSession session(kAliasSessionName, engine_config);
  bool found = false;
  for (std::string entry : session.GetAliasNames()) {
    TrimSpaces(entry);
    if (entry.empty()) continue;
    entry = UpperCaseRusUtf8(entry);
    if (entry != alias_name) continue;
    found = true;
    if (replace) {
      found = false;
      session.DeleteAlias(alias_name);
    }
    break;
  }
  if (found) return false;
  session.SetConfigMode(kConfigVirtual | kConfigPersistent | kConfigSession);
  session.AddStandardAlias(alias_name, folder, driver);
  session.SaveConfigFile();
  return true;
}

}  // namespace znt
