#include "app/app_dir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <filesystem>

namespace znt {

std::string ProgramAppDir() {
  const QString folder = QFileInfo(QCoreApplication::applicationFilePath()).absolutePath();
  // UTF-8 like every path text of the program, whatever the system's 8-bit code page.
  return WithTrailingSeparator(QDir::toNativeSeparators(folder).toStdString());
}

std::string WithTrailingSeparator(std::string folder) {
  const char separator = static_cast<char>(std::filesystem::path::preferred_separator);
  if (!folder.empty() && folder.back() != separator && folder.back() != '/') {
    folder.push_back(separator);
  }
  return folder;
}

}  // namespace znt
