#include "app/work_folders.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "app/app_dir.h"
#include "core/atomic_file.h"
#include "core/table_error.h"
#include "errors/operator_error.h"
#include "errors/system_reason.h"

#ifndef ZNT_DELIVERED_DATA_FROM_PROGRAM
#define ZNT_DELIVERED_DATA_FROM_PROGRAM "../share/znt"
#endif

namespace znt {
namespace {

// Why a step failed, in the operator's Russian words where the failure has them.
std::string RussianReason(const std::exception& failure) {
  if (const auto* error = dynamic_cast<const OperatorError*>(&failure)) return error->Russian();
  if (const auto* error = dynamic_cast<const std::system_error*>(&failure)) {
    return RussianSystemReason(error->code());
  }
  return failure.what();
}

// The table file in `folder` (ending with a separator).
std::string TableIn(const std::string& folder) { return folder + "zNT.DBF"; }

std::filesystem::path PathOf(const std::string& utf8) { return std::filesystem::u8path(utf8); }

bool IsFile(const std::string& utf8) {
  std::error_code error;
  return std::filesystem::is_regular_file(PathOf(utf8), error);
}

// The folder as the caption names it: absolute, the system's separators, no trailing one.
std::string ShownFolder(const std::string& folder) {
  return QDir::toNativeSeparators(QDir::cleanPath(QString::fromStdString(folder))).toStdString();
}

std::string AbsoluteFolder(const std::string& folder) {
  const QString absolute = QFileInfo(QString::fromStdString(folder)).absoluteFilePath();
  return WithTrailingSeparator(QDir::toNativeSeparators(absolute).toStdString());
}

// Creates the user's data folder and copies the delivered table into it when it has none.
void PrepareUserDataFolder(const std::string& user_dir, const std::string& delivered_table) {
  const std::filesystem::path folder = PathOf(user_dir);
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) {
    throw TableError(
        "Cannot create the data folder " + user_dir + ": " + error.message(),
        "Не удалось создать папку данных " + user_dir + ": " + RussianSystemReason(error));
  }
  const std::string table = TableIn(user_dir);
  if (IsFile(table) || !IsFile(delivered_table)) return;
  try {
    // Through a temporary file: an interrupted first start leaves no half table behind.
    ReplaceFile(PathOf(table), [&](const std::filesystem::path& temporary) {
      // Copied by its bytes: the temporary file exists already, and MinGW's copy_file
      // refuses an existing target even when told to overwrite it.
      std::ifstream from(PathOf(delivered_table), std::ios::binary);
      std::ofstream to(temporary, std::ios::binary | std::ios::trunc);
      to << from.rdbuf();
      to.close();
      if (!from || !to) {
        throw OperatorError("cannot copy the file's contents",
                            "не удается скопировать содержимое файла");
      }
      // The delivered copy may be read-only; the user's copy is the one edited.
      std::filesystem::permissions(
          temporary, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
          std::filesystem::perm_options::add);
    });
  } catch (const std::exception& failure) {
    throw TableError("Cannot copy the delivered table " + delivered_table + " to " + table + ": " +
                         failure.what(),
                     "Не удалось скопировать таблицу " + delivered_table + " в " + table + ": " +
                         RussianReason(failure));
  }
}

}  // namespace

InstalledLayout ProgramInstalledLayout(const std::string& app_dir) {
  InstalledLayout layout;
  const std::string installed =
      TableIn(WithTrailingSeparator(app_dir + ZNT_DELIVERED_DATA_FROM_PROGRAM));
  // A portable folder that cannot be written (a read-only medium) delivers its own table.
  layout.delivered_table = IsFile(installed) ? installed : TableIn(app_dir);
  const QString data_home = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  layout.user_data_dir = WithTrailingSeparator(
      QDir::toNativeSeparators(data_home + QStringLiteral("/zNT")).toStdString());
  return layout;
}

WorkFolders ResolveWorkFolders(const std::string& app_dir, const std::string& given_folder,
                               const InstalledLayout& layout) {
  // An installed program's folder holds no table of its own: even where it can be written
  // (as by the administrator), it is not where the user's data belongs.
  const bool installed = !IsFile(TableIn(app_dir)) && IsFile(layout.delivered_table) &&
                         layout.delivered_table != TableIn(app_dir);
  const bool portable = !installed && QFileInfo(QString::fromStdString(app_dir)).isWritable();

  WorkFolders folders;
  folders.settings_dir = portable ? app_dir : layout.user_data_dir;
  if (!given_folder.empty()) {
    folders.data_dir = AbsoluteFolder(given_folder);
    folders.caption_folder = ShownFolder(folders.data_dir);
    return folders;
  }
  folders.data_dir = folders.settings_dir;
  if (!portable) {
    PrepareUserDataFolder(layout.user_data_dir, layout.delivered_table);
    folders.caption_folder = ShownFolder(folders.data_dir);
  }
  return folders;
}

std::string CaptionWithFolder(const std::string& caption, const WorkFolders& folders) {
  if (folders.caption_folder.empty()) return caption;
  return caption + " \u2014 " + folders.caption_folder;
}

}  // namespace znt
