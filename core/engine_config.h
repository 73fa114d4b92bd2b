#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace znt {

// One alias of the engine's configuration (Windows-1251 name, path bytes as given).
struct AliasEntry {
  std::string name;            // upper case as registered, e.g. "ZNT"
  std::string type;            // "STANDARD"
  std::string path;            // "PATH": the folder, with its trailing separator
  std::string default_driver;  // "DEFAULT DRIVER"
};

// The engine's persistent alias configuration: a small text file of sections
//   [NAME]
//   TYPE=STANDARD
//   PATH=/folder/
//   DEFAULT DRIVER=PARADOX
// A missing file is an empty configuration; anything unreadable is a TableError.
class EngineConfig {
 public:
  // The per-user file: $ZNT_ENGINE_CONFIG when set, else $XDG_CONFIG_HOME/zNT/engine.cfg
  // (~/.config/zNT/engine.cfg), or %APPDATA%\zNT\engine.cfg on Windows.
  static std::filesystem::path DefaultPath();
  static EngineConfig Load(const std::filesystem::path& file);
  // Writes the whole configuration, replacing the file in one step (folders created).
  void Save() const;

  const std::filesystem::path& File() const { return file_; }
  const std::vector<AliasEntry>& Aliases() const { return aliases_; }
  // The alias whose name equals `name` after TrimSpaces and UpperCaseRus of both; or null.
  const AliasEntry* Find(const std::string& name) const;
  // Removes the alias of that name (compared as Find does); TableError when there is none.
  void Delete(const std::string& name);
  // Adds an alias; TableError when one of that name exists or a text holds a line break.
  void Add(AliasEntry entry);

 private:
  std::filesystem::path file_;
  std::vector<AliasEntry> aliases_;
};

// Configuration modes of a session: which configuration alias changes reach.
enum ConfigMode : unsigned { kConfigVirtual = 1, kConfigPersistent = 2, kConfigSession = 4 };

// A named session of the engine over its configuration: the operations the alias
// registration needs. Changes reach the file at SaveConfigFile.
class EngineSession {
 public:
  EngineSession(std::string session_name, std::filesystem::path config_file);
  const std::string& SessionName() const { return name_; }
  // The names of all aliases the engine knows, one per entry, as stored.
  std::vector<std::string> GetAliasNames();
  void DeleteAlias(const std::string& name);
  void SetConfigMode(unsigned modes) { modes_ = modes; }
  // Adds an alias of type "STANDARD" with PATH = folder and DEFAULT DRIVER = driver.
  void AddStandardAlias(const std::string& name, const std::string& folder,
                        const std::string& driver);
  // Writes the configuration, new aliases included, when the persistent mode is set.
  void SaveConfigFile();

 private:
  void EnsureStarted();
  std::string name_;
  std::filesystem::path config_file_;
  unsigned modes_ = kConfigVirtual | kConfigPersistent;
  bool started_ = false;
  EngineConfig config_;
};

// The file of `table_name` in the folder that alias `database_name` names. TableError
// when the configuration cannot be read or knows no such alias.
std::filesystem::path ResolveTableInDatabase(const std::string& database_name,
                                             const std::string& table_name,
                                             const std::filesystem::path& engine_config);

}  // namespace znt
