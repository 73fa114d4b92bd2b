#include "core/engine_config.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <utility>

#include "core/atomic_file.h"
#include "core/table_error.h"
#include "core/text_routines.h"

namespace znt {
namespace {

constexpr char kTypeKey[] = "TYPE";
constexpr char kPathKey[] = "PATH";
constexpr char kDriverKey[] = "DEFAULT DRIVER";

// An alias name as compared: trimmed and upper-cased by the Russian rule.
std::string Normalized(std::string name) {
  TrimSpaces(name);
  return UpperCaseRusUtf8(name);
}

bool HasLineBreak(const std::string& text) {
  return text.find_first_of("\r\n") != std::string::npos;
}

std::string EnvironmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

}  // namespace

std::filesystem::path EngineConfig::DefaultPath() {
  if (const std::string explicit_file = EnvironmentValue("ZNT_ENGINE_CONFIG");
      !explicit_file.empty()) {
    return explicit_file;
  }
#ifdef _WIN32
  const std::string base = EnvironmentValue("APPDATA");
  return std::filesystem::path(base.empty() ? "." : base) / "zNT" / "engine.cfg";
#else
  std::string base = EnvironmentValue("XDG_CONFIG_HOME");
  if (base.empty()) {
    const std::string home = EnvironmentValue("HOME");
    base = (std::filesystem::path(home.empty() ? "." : home) / ".config").string();
  }
  return std::filesystem::path(base) / "zNT" / "engine.cfg";
#endif
}

EngineConfig EngineConfig::Load(const std::filesystem::path& file) {
  EngineConfig config;
  config.file_ = file;
  std::error_code error;
  const auto status = std::filesystem::status(file, error);
  if (status.type() == std::filesystem::file_type::not_found) return config;
  const std::string where = "Engine configuration " + file.string();
  if (status.type() != std::filesystem::file_type::regular) {
    throw TableError(where + " is not a readable file");
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) throw TableError(where + " cannot be read");
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string trimmed = line;
    TrimSpaces(trimmed);
    if (trimmed.empty() || trimmed[0] == ';' || trimmed[0] == '#') continue;
    if (trimmed.front() == '[' && trimmed.back() == ']') {
      config.aliases_.push_back({trimmed.substr(1, trimmed.size() - 2), "", "", ""});
      continue;
    }
    const auto equals = line.find('=');
    if (equals == std::string::npos || config.aliases_.empty()) {
      throw TableError(where + ", line " + std::to_string(number) + ": \"" + line +
                       "\" is neither an alias heading nor a KEY=value line");
    }
    std::string key = line.substr(0, equals);
    TrimSpaces(key);
    const std::string value = line.substr(equals + 1);
    AliasEntry& alias = config.aliases_.back();
    if (key == kTypeKey) {
      alias.type = value;
    } else if (key == kPathKey) {
      alias.path = value;
    } else if (key == kDriverKey) {
      alias.default_driver = value;
    }
  }
  if (in.bad()) throw TableError(where + " cannot be read");
  return config;
}

void EngineConfig::Save() const {
  std::ostringstream text;
  for (const AliasEntry& alias : aliases_) {
    text << '[' << alias.name << "]\n"
         << kTypeKey << '=' << alias.type << '\n'
         << kPathKey << '=' << alias.path << '\n'
         << kDriverKey << '=' << alias.default_driver << "\n\n";
  }
  std::error_code error;
  if (file_.has_parent_path()) std::filesystem::create_directories(file_.parent_path(), error);
  try {
    WriteBytesReplacing(file_, text.str());
  } catch (const std::exception& failure) {
    throw TableError("Engine configuration cannot be saved: " + std::string(failure.what()));
  }
}

const AliasEntry* EngineConfig::Find(const std::string& name) const {
  const std::string wanted = Normalized(name);
  for (const AliasEntry& alias : aliases_) {
    if (Normalized(alias.name) == wanted) return &alias;
  }
  return nullptr;
}

void EngineConfig::Delete(const std::string& name) {
  const std::string wanted = Normalized(name);
  const auto at = std::find_if(aliases_.begin(), aliases_.end(), [&](const AliasEntry& alias) {
    return Normalized(alias.name) == wanted;
  });
  if (at == aliases_.end()) throw TableError("Alias " + name + " does not exist");
  aliases_.erase(at);
}

void EngineConfig::Add(AliasEntry entry) {
  if (Find(entry.name)) throw TableError("Alias " + entry.name + " already exists");
  if (HasLineBreak(entry.name) || HasLineBreak(entry.type) || HasLineBreak(entry.path) ||
      HasLineBreak(entry.default_driver) || entry.name.find(']') != std::string::npos) {
    throw TableError("Alias " + entry.name + " cannot be stored: a line break or ']' in it");
  }
  aliases_.push_back(std::move(entry));
}

EngineSession::EngineSession(std::string session_name, std::filesystem::path config_file)
    : name_(std::move(session_name)), config_file_(std::move(config_file)) {}

void EngineSession::EnsureStarted() {
  if (started_) return;
  config_ = EngineConfig::Load(config_file_);
  started_ = true;
}

std::vector<std::string> EngineSession::GetAliasNames() {
  EnsureStarted();
  std::vector<std::string> names;
  for (const AliasEntry& alias : config_.Aliases()) names.push_back(alias.name);
  return names;
}

void EngineSession::DeleteAlias(const std::string& name) {
  EnsureStarted();
  config_.Delete(name);
}

void EngineSession::AddStandardAlias(const std::string& name, const std::string& folder,
                                     const std::string& driver) {
  EnsureStarted();
  config_.Add({name, "STANDARD", folder, driver});
}

void EngineSession::SaveConfigFile() {
  EnsureStarted();
  if (modes_ & kConfigPersistent) config_.Save();
}

std::filesystem::path ResolveTableInDatabase(const std::string& database_name,
                                             const std::string& table_name,
                                             const std::filesystem::path& engine_config) {
  const EngineConfig config = EngineConfig::Load(engine_config);
  const AliasEntry* alias = config.Find(database_name);
  if (!alias) {
    throw TableError("Unknown database alias " + database_name + " (engine configuration " +
                     engine_config.string() + ")");
  }
  if (alias->path.empty()) {
    throw TableError("Database alias " + database_name + " names no folder (engine configuration " +
                     engine_config.string() + ")");
  }
  return std::filesystem::u8path(alias->path) / std::filesystem::u8path(table_name);
}

}  // namespace znt
