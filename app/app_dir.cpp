#include "app/app_dir.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <filesystem>

namespace znt {

std::string ProgramAppDir() {
  const QString folder = QFileInfo(QCoreApplication::applicationFilePath()).absolutePath();
  return WithTrailingSeparator(QFile::encodeName(folder).toStdString());
}

std::string WithTrailingSeparator(std::string folder) {
  const char separator = static_cast<char>(std::filesystem::path::preferred_separator);
  if (!folder.empty() && folder.back() != separator && folder.back() != '/') {
    folder.push_back(separator);
  }
  return folder;
}

}  // namespace znt
