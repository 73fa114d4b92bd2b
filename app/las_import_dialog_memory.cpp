/*
 * Keeps the import dialog's last choices in an INI file, one group per table folder. Storing and
 * recalling both derive the group from the folder through the same function and use the same key
 * names, so a key changed on one side only would silently come back as its default.
 */
#include "app/las_import_dialog_memory.h"

#include <QSettings>
#include <QUrl>

#include "core/engine_config.h"

namespace znt {
namespace {

// The path is made absolute and normalised first, so "wells/./a" and "wells/a" share a group;
// "/wells/a" gives "Folder_%2Fwells%2Fa". Symbolic links are not resolved, and a trailing
// separator makes a different group.
QString Group(const std::filesystem::path& folder) {
  // One group per folder; percent-encoded, since a path's separators would nest groups.
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(folder, error);
  // The error_code overload reports failure without throwing; the folder as given then serves as
  // the key.
  if (error) absolute = folder;
  const QString path = QString::fromStdString(absolute.lexically_normal().u8string());
  return QStringLiteral("Folder_") + QString::fromLatin1(QUrl::toPercentEncoding(path));
}

}  // namespace

std::filesystem::path LasImportMemoryFile() {
  return EngineConfig::DefaultPath().parent_path() / "zNT-las-import.ini";
}

LasImportMemory RecallLasImport(const std::filesystem::path& folder) {
  QSettings settings(QString::fromStdString(LasImportMemoryFile().u8string()),
                     QSettings::IniFormat);
  settings.beginGroup(Group(folder));
  LasImportMemory memory;
  memory.file_folder = settings.value(QStringLiteral("FileFolder")).toString();
  memory.speed_curve = settings.value(QStringLiteral("SpeedCurve")).toByteArray();
  memory.value_curve = settings.value(QStringLiteral("ValueCurve")).toByteArray();
  // The default is spelled out because a missing value would convert to false.
  memory.whole_file = settings.value(QStringLiteral("WholeFile"), true).toBool();
  memory.top = settings.value(QStringLiteral("Top")).toString();
  memory.base = settings.value(QStringLiteral("Base")).toString();
  return memory;
}

void RememberLasImport(const std::filesystem::path& folder, const LasImportMemory& memory) {
  // QSettings writes pending changes out when it is destroyed, at the end of this function.
  QSettings settings(QString::fromStdString(LasImportMemoryFile().u8string()),
                     QSettings::IniFormat);
  settings.beginGroup(Group(folder));
  settings.setValue(QStringLiteral("FileFolder"), memory.file_folder);
  settings.setValue(QStringLiteral("SpeedCurve"), memory.speed_curve);
  settings.setValue(QStringLiteral("ValueCurve"), memory.value_curve);
  settings.setValue(QStringLiteral("WholeFile"), memory.whole_file);
  settings.setValue(QStringLiteral("Top"), memory.top);
  settings.setValue(QStringLiteral("Base"), memory.base);
}

}  // namespace znt
