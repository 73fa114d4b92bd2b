/*
 * Loads a small text file of alias sections, lets aliases be found, deleted and added, and writes
 * the text back with untouched lines as they were. Load keeps the lines and, for each section, its
 * line numbers and values as read; aliases_ holds the current state, and alias_sources_, parallel
 * to it, ties each alias to its section. Delete and Add change only those two lists, and Rendered
 * compares them with the sections to build the text for Save. EngineSession loads on first use and
 * holds changes in memory until SaveConfigFile. ResolveTableInDatabase loads the file anew, so it
 * sees only saved changes.
 */
#include "core/engine_config.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>

#include "core/atomic_file.h"
#include "core/cp1251.h"
#include "core/record_file.h"
#include "core/table_error.h"
#include "core/text_routines.h"

namespace znt {
namespace {

// Keys are matched exactly after trimming: a line "type=..." counts as a key of another owner and
// is kept as it is.
constexpr std::string_view kTypeKey = "TYPE";
constexpr std::string_view kPathKey = "PATH";
constexpr std::string_view kDriverKey = "DEFAULT DRIVER";

// A KEY=value line of an alias, with its LF.
std::string KeyLine(std::string_view key, const std::string& value) {
  return std::string(key) + '=' + value + '\n';
}

// The Windows-1251 bytes of an alias name, which the file holds as they are.
Cp1251Text NameText(const std::string& name) { return Cp1251Text::FromBytes(name); }

// An alias name as compared: trimmed and upper-cased by the Russian rule.
std::string Normalized(const std::string& name) {
  Cp1251Text text = NameText(name);
  TrimSpaces(text);
  UpperCaseRus(text);
  return text.Bytes();
}

bool HasLineBreak(const std::string& text) {
  return text.find_first_of("\r\n") != std::string::npos;
}

// A line of the file without its LF and the CR before it.
std::string WithoutEnding(const std::string& line) {
  // The LF must go before the CR is looked for. "A=1\r\n" and "A=1" both give "A=1", so EndingOf
  // returns "\r\n" for the first and nothing for the second.
  std::size_t end = line.size();
  if (end > 0 && line[end - 1] == '\n') --end;
  if (end > 0 && line[end - 1] == '\r') --end;
  return line.substr(0, end);
}

// The CR LF, LF or nothing that ends a line of the file.
std::string EndingOf(const std::string& line) { return line.substr(WithoutEnding(line).size()); }

// A variable of the environment as a path, empty when it is not set.
std::filesystem::path EnvironmentPath(const char* name) {
#ifdef _WIN32
  // Read in wide characters, so that a folder name outside the system's 8-bit code page
  // (a Cyrillic user name on a Latin system) stays whole.
  const wchar_t* value = _wgetenv(std::wstring(name, name + std::strlen(name)).c_str());
#else
  const char* value = std::getenv(name);
#endif
  // A variable that is set but empty gives an empty path too, so DefaultPath treats it as not set.
  return value ? std::filesystem::path(value) : std::filesystem::path();
}

// The error for line `number` (from 0) of the file `name`, which is neither an alias
// heading nor a KEY=value line.
TableError UnreadableLine(const std::string& name, std::size_t number, const std::string& line) {
  const std::string where =
      std::to_string(number + 1) + ": \"" + Utf8FromCp1251(NameText(line)) + "\"";
  return {"Engine configuration " + name + ", line " + where +
              " is neither an alias heading nor a KEY=value line",
          "Конфигурация ядра " + name + ", строка " + where +
              ": не заголовок псевдонима и не строка вида КЛЮЧ=значение"};
}

// A configuration of a few aliases is far smaller; a larger file is no configuration, and
// reading it whole would take the memory its size says.
constexpr std::size_t kMaxEngineConfigBytes = std::size_t{64} << 10;

}  // namespace

std::filesystem::path EngineConfig::DefaultPath() {
  if (std::filesystem::path explicit_file = EnvironmentPath("ZNT_ENGINE_CONFIG");
      !explicit_file.empty()) {
    return explicit_file;
  }
#ifdef _WIN32
  const std::filesystem::path base = EnvironmentPath("APPDATA");
  return (base.empty() ? std::filesystem::path(".") : base) / "zNT" / "engine.cfg";
#else
  std::filesystem::path base = EnvironmentPath("XDG_CONFIG_HOME");
  if (base.empty()) {
    const std::filesystem::path home = EnvironmentPath("HOME");
    // XDG_CONFIG_HOME is used as it stands, while a home folder gets ".config" added. With neither
    // set, the file is looked for under the current folder.
    base = (home.empty() ? std::filesystem::path(".") : home) / ".config";
  }
  return base / "zNT" / "engine.cfg";
#endif
}

EngineConfig EngineConfig::Load(const std::filesystem::path& file) {
  EngineConfig config;
  config.file_ = file;
  const std::string name = file.u8string();
  std::optional<std::string> bytes;
  try {
    bytes = ReadSmallFile(file, kMaxEngineConfigBytes);
  } catch (const std::system_error& error) {
    // The limit is 64 * 1024 = 65536 bytes. This case and the next get messages of their own;
    // other failures show the system's text.
    if (error.code().value() == EFBIG) {
      throw TableError("Engine configuration " + name + " is larger than " +
                           std::to_string(kMaxEngineConfigBytes) +
                           " bytes: it is not a configuration of aliases",
                       "Конфигурация ядра " + name + " больше " +
                           std::to_string(kMaxEngineConfigBytes) +
                           " байт: это не конфигурация псевдонимов");
    }
    if (error.code().value() == ENODEV) {
      throw TableError(
          "Engine configuration " + name + " is not a readable file",
          "Конфигурация ядра " + name + " не является файлом, который можно прочитать");
    }
    throw TableError(
        "Engine configuration " + name + " cannot be read: " + error.code().message(),
        "Конфигурацию ядра " + name + " не удаётся прочитать: " + error.code().message());
  }
  // The empty configuration still remembers its file, so that adding an alias and saving creates
  // it. Saving with no alias writes nothing, as the rendered text is empty too.
  if (!bytes) return config;
  config.loaded_bytes_ = std::move(*bytes);

  const std::string& text = config.loaded_bytes_;
  // Each line keeps its ending, so joining lines_ gives back exactly the bytes loaded; Save relies
  // on that to tell that nothing changed. "a\nb" gives "a\n" and "b", and a final LF starts no
  // further line.
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = text.find('\n', start);
    const std::size_t next = end == std::string::npos ? text.size() : end + 1;
    config.lines_.push_back(text.substr(start, next - start));
    start = next;
  }
  for (std::size_t number = 0; number < config.lines_.size(); ++number) {
    std::string line = WithoutEnding(config.lines_[number]);
    // An editor that marks UTF-8 puts its byte-order mark first; it is kept, not read.
    if (number == 0 && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
    // The trimmed copy only serves to tell what kind of line this is; the value is cut from the
    // untrimmed line, so its spaces survive.
    std::string trimmed = line;
    TrimSpaces(trimmed);
    if (trimmed.empty() || trimmed[0] == ';' || trimmed[0] == '#') continue;
    if (trimmed.front() == '[' && trimmed.back() == ']') {
      Source source;
      source.heading = number;
      // Spaces inside the brackets stay in the name: "[ ZNT ]" is stored as " ZNT ", and Find
      // trims it when comparing.
      source.values.name = trimmed.substr(1, trimmed.size() - 2);
      config.sources_.push_back(source);
      // The values are held twice: the section keeps them as read, for Rendered to compare with,
      // and aliases_ holds the current ones. The two lists pushed to here must stay equal in
      // length and order.
      config.aliases_.push_back(source.values);
      config.alias_sources_.push_back(config.sources_.size() - 1);
      continue;
    }
    const auto equals = line.find('=');
    // A KEY=value line before the first heading belongs to no alias and is refused like a line
    // without '='.
    if (equals == std::string::npos || config.sources_.empty()) {
      throw UnreadableLine(name, number, line);
    }
    std::string key = line.substr(0, equals);
    TrimSpaces(key);
    // Only the first '=' divides the line: "PATH=/a=b/" gives the value "/a=b/".
    const std::string value = line.substr(equals + 1);
    Source& source = config.sources_.back();
    // Lines with other keys are recorded as well, so that deleting the alias removes the whole
    // section and not just the owned keys.
    source.key_lines.push_back(number);
    // A key given twice counts with its last value.
    if (key == kTypeKey) {
      source.values.type = value;
      // The line number moves along with the value, so when a key is given twice Rendered edits
      // the line whose value counts.
      source.type_line = number;
    } else if (key == kPathKey) {
      source.values.path = value;
      source.path_line = number;
    } else if (key == kDriverKey) {
      source.values.default_driver = value;
      source.driver_line = number;
    }
    // Brings the current values level with those read; any difference Rendered finds later is then
    // a real change.
    config.aliases_.back() = source.values;
  }
  return config;
}

std::string EngineConfig::Rendered() const {
  // Lines are never erased or inserted in this copy. Removals and additions are noted in the two
  // lists below, so the line numbers kept in the sections stay valid throughout.
  std::vector<std::string> out = lines_;
  std::vector<bool> dropped(lines_.size(), false);
  // Owned lines that an alias lacked, to go after the given line.
  std::vector<std::string> inserted(lines_.size());
  for (std::size_t s = 0; s < sources_.size(); ++s) {
    const Source& source = sources_[s];
    const auto owner = std::find(alias_sources_.begin(), alias_sources_.end(), s);
    if (owner == alias_sources_.end()) {
      // A deleted alias: its heading, its keys and the blank lines after them go.
      dropped[source.heading] = true;
      for (const std::size_t line : source.key_lines) dropped[line] = true;
      // Stops at the first line that has text and is not dropped, such as a comment or the next
      // heading. A blank line goes only when the line before it went, so blank lines after a kept
      // comment stay.
      for (std::size_t line = source.heading + 1; line < lines_.size(); ++line) {
        std::string trimmed = WithoutEnding(lines_[line]);
        TrimSpaces(trimmed);
        if (!trimmed.empty() && !dropped[line]) break;
        if (trimmed.empty() && dropped[line - 1]) dropped[line] = true;
      }
      continue;
    }
    const AliasEntry& alias = aliases_[static_cast<std::size_t>(owner - alias_sources_.begin())];
    // The name can differ only when Add took over a deleted section: adding "ZNT" where the file
    // had "[znt]" rewrites the heading.
    if (alias.name != source.values.name) {
      out[source.heading] = '[' + alias.name + ']' + EndingOf(lines_[source.heading]);
    }
    // Missing keys go after the section's last key line, or after its heading when it has none, so
    // that they stay ahead of the next heading.
    const std::size_t last_line =
        source.key_lines.empty() ? source.heading : source.key_lines.back();
    const auto update = [&](std::size_t line, std::string_view key, const std::string& old_value,
                            const std::string& value) {
      // A key absent from the file has an empty old value, so an alias that leaves it empty adds
      // no line.
      if (value == old_value) return;
      if (line == kNone) {
        // This happens when the file's last line has no LF: the first added key would otherwise
        // run on from it. Once something is inserted there, the text already ends in LF.
        if (inserted[last_line].empty() && EndingOf(lines_[last_line]).empty()) {
          inserted[last_line] = "\n";
        }
        inserted[last_line] += KeyLine(key, value);
        return;
      }
      const std::string& original = lines_[line];
      // Replaces only what lies between the first '=' and the ending: "PATH =/old/\r\n" with the
      // value "/new/" becomes "PATH =/new/\r\n". The '=' is certain to be there, as Load records
      // no key line without one.
      out[line] = original.substr(0, original.find('=') + 1) + value + EndingOf(original);
    };
    update(source.type_line, kTypeKey, source.values.type, alias.type);
    update(source.path_line, kPathKey, source.values.path, alias.path);
    update(source.driver_line, kDriverKey, source.values.default_driver, alias.default_driver);
  }
  std::string text;
  for (std::size_t line = 0; line < out.size(); ++line) {
    if (!dropped[line]) text += out[line];
    text += inserted[line];
  }
  // Aliases without a section are new; they go at the end in the order added, with all three keys
  // written even when empty.
  for (std::size_t a = 0; a < aliases_.size(); ++a) {
    if (alias_sources_[a] != kNone) continue;
    // Without this a heading would be joined to a last line that has no LF, and Load would not see
    // it as a heading.
    if (!text.empty() && text.back() != '\n') text += '\n';
    const AliasEntry& alias = aliases_[a];
    text += '[' + alias.name + "]\n";
    text += KeyLine(kTypeKey, alias.type);
    text += KeyLine(kPathKey, alias.path);
    text += KeyLine(kDriverKey, alias.default_driver);
    text += '\n';
  }
  return text;
}

void EngineConfig::Save() const {
  const std::string text = Rendered();
  if (text == loaded_bytes_) return;
  std::error_code error;
  // The error is left unread on purpose of order: if the folder could not be made, the write below
  // fails and reports it. A bare file name has no parent to create.
  if (file_.has_parent_path()) std::filesystem::create_directories(file_.parent_path(), error);
  try {
    WriteBytesReplacing(file_, text);
  } catch (const OperatorError& failure) {
    throw TableError("Engine configuration cannot be saved: " + std::string(failure.what()),
                     "Не удаётся сохранить конфигурацию ядра: " + failure.Russian());
  }
}

const AliasEntry* EngineConfig::Find(const std::string& name) const {
  const std::string wanted = Normalized(name);
  for (const AliasEntry& alias : aliases_) {
    // The first match in the list is returned. The pointer leads into aliases_, so a later Add or
    // Delete may leave it dangling.
    if (Normalized(alias.name) == wanted) return &alias;
  }
  return nullptr;
}

void EngineConfig::Delete(const std::string& name) {
  // The check comes before any change, so a failed Delete leaves the configuration as it was.
  if (!Find(name)) {
    const std::string shown = Utf8FromCp1251(NameText(name));
    throw TableError("Alias " + shown + " does not exist", "Псевдоним " + shown + " не существует");
  }
  // Taken as a copy before the erasing starts, since `name` may refer to the text of an entry that
  // is about to go.
  const std::string wanted = Normalized(name);
  // A name given twice in a file edited by hand is one alias: every section of it goes,
  // so that adding it again leaves it once.
  for (std::size_t index = aliases_.size(); index-- > 0;) {
    if (Normalized(aliases_[index].name) != wanted) continue;
    aliases_.erase(aliases_.begin() + static_cast<std::ptrdiff_t>(index));
    alias_sources_.erase(alias_sources_.begin() + static_cast<std::ptrdiff_t>(index));
  }
}

void EngineConfig::Add(AliasEntry entry) {
  const std::string shown = Utf8FromCp1251(NameText(entry.name));
  if (Find(entry.name)) {
    throw TableError("Alias " + shown + " already exists",
                     "Псевдоним " + shown + " уже существует");
  }
  // A line break would split the entry in the file: a path "a\nb" would come back as a path "a"
  // and a line "b", which Load refuses.
  if (HasLineBreak(entry.name) || HasLineBreak(entry.type) || HasLineBreak(entry.path) ||
      HasLineBreak(entry.default_driver) || entry.name.find(']') != std::string::npos) {
    throw TableError("Alias " + shown + " cannot be stored: a line break or ']' in it",
                     "Псевдоним " + shown + " нельзя сохранить: в нём перевод строки или ']'");
  }
  // A section of the file that no alias owns any more was deleted: the same name takes it.
  std::size_t source = kNone;
  const std::string wanted = Normalized(entry.name);
  // The first free section of the name is taken. If the file had two and both were deleted, the
  // second stays without an alias and is dropped at Save.
  for (std::size_t s = 0; s < sources_.size() && source == kNone; ++s) {
    if (Normalized(sources_[s].values.name) == wanted &&
        std::find(alias_sources_.begin(), alias_sources_.end(), s) == alias_sources_.end()) {
      source = s;
    }
  }
  // A re-added alias comes last in Aliases(), although its section keeps its old place in the
  // file.
  aliases_.push_back(std::move(entry));
  alias_sources_.push_back(source);
}

EngineSession::EngineSession(std::string session_name, std::filesystem::path config_file)
    : name_(std::move(session_name)), config_file_(std::move(config_file)) {}

void EngineSession::EnsureStarted() {
  if (started_) return;
  // The flag is set only after Load returns, so when Load throws, the next operation tries again.
  config_ = EngineConfig::Load(config_file_);
  started_ = true;
}

std::vector<std::string> EngineSession::GetAliasNames() {
  EnsureStarted();
  std::vector<std::string> names;
  // The names are copies and outlast later changes. A name the file gives twice appears twice
  // here, yet one DeleteAlias removes both and a second call for it throws.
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
  // The values follow the order of AliasEntry's members: name, type, path, default driver.
  // Swapping folder and driver would still compile.
  config_.Add({name, "STANDARD", folder, driver});
}

void EngineSession::SaveConfigFile() {
  EnsureStarted();
  // The modes are bits: the initial 1 | 2 = 3 contains kConfigPersistent and saves, while
  // kConfigVirtual alone gives 1 & 2 = 0 and the changes stay in memory.
  if (modes_ & kConfigPersistent) config_.Save();
}

std::filesystem::path ResolveTableInDatabase(const std::string& database_name,
                                             const std::string& table_name,
                                             const std::filesystem::path& engine_config) {
  const EngineConfig config = EngineConfig::Load(engine_config);
  // The pointer leads into the local config, which therefore has to live until the path is built.
  const AliasEntry* alias = config.Find(database_name);
  const std::string shown = Utf8FromCp1251(NameText(database_name));
  const std::string where = engine_config.u8string();
  if (!alias) {
    throw TableError(
        "Unknown database alias " + shown + " (engine configuration " + where + ")",
        "Неизвестный псевдоним базы данных " + shown + " (конфигурация ядра " + where + ")");
  }
  // An empty folder joined with the table name would give a path relative to the current folder,
  // so it is refused.
  if (alias->path.empty()) {
    throw TableError(
        "Database alias " + shown + " names no folder (engine configuration " + where + ")",
        "Псевдоним базы данных " + shown + " не указывает папку (конфигурация ядра " + where + ")");
  }
  // The path bytes are read as UTF-8, unlike the alias name, which is Windows-1251. Joining adds a
  // separator only where the folder lacks one, and an absolute table name would replace the folder
  // altogether.
  return std::filesystem::u8path(alias->path) / std::filesystem::u8path(table_name);
}

}  // namespace znt
