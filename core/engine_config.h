#pragma once

#include <cstddef>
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
// A missing file is an empty configuration; anything unreadable is a TableError. The file
// may hold more than this class owns (comments, blank lines, other keys such as
// LANGDRIVER=, in any alias): Save keeps every such line byte for byte, changes only the
// lines of the values that changed, and writes nothing when nothing changed.
class EngineConfig {
 public:
  // The per-user file: $ZNT_ENGINE_CONFIG when set, else $XDG_CONFIG_HOME/zNT/engine.cfg
  // (~/.config/zNT/engine.cfg), or %APPDATA%\zNT\engine.cfg on Windows.
  static std::filesystem::path DefaultPath();
  static EngineConfig Load(const std::filesystem::path& file);
  // Writes the configuration when it differs from the file as loaded, replacing the file in
  // one step (folders created; a symbolic link and the file's mode are kept).
  void Save() const;

  const std::filesystem::path& File() const { return file_; }
  const std::vector<AliasEntry>& Aliases() const { return aliases_; }
  // The alias whose name equals `name` after TrimSpaces and UpperCaseRus of both; or null.
  const AliasEntry* Find(const std::string& name) const;
  // Removes the alias of that name (compared as Find does), every section of it when the
  // file gives it twice; TableError when there is none.
  // Its heading and KEY=value lines go at Save; comments stay.
  void Delete(const std::string& name);
  // Adds an alias; TableError when one of that name exists or a text holds a line break.
  // An alias deleted before under that name is stored again in its old place, with the
  // keys it had that this class does not own.
  void Add(AliasEntry entry);

 private:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  // An alias section of the file as read: line numbers into lines_ (kNone when absent)
  // and the values found there.
  struct Source {
    std::size_t heading = 0;
    std::vector<std::size_t> key_lines;  // every KEY=value line, owned or not
    std::size_t type_line = kNone;
    std::size_t path_line = kNone;
    std::size_t driver_line = kNone;
    AliasEntry values;  // the name as the heading spells it
  };
  std::string Rendered() const;

  std::filesystem::path file_;
  std::vector<AliasEntry> aliases_;
  std::vector<std::size_t> alias_sources_;  // per alias: index into sources_, or kNone
  std::vector<Source> sources_;             // the sections of the file, in order
  std::vector<std::string> lines_;          // the file's lines, each with its ending
  std::string loaded_bytes_;                // the file as read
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
