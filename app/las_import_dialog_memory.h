#pragma once

#include <QByteArray>
#include <QString>
#include <filesystem>

namespace znt {

// What the LAS import dialog remembers for one table folder: where the pass files were
// chosen from, the curves (as the files spell them) and the interval. It lives in the
// user's settings (beside the engine configuration), keyed by the table's folder, not in
// the well's folder: that folder may be shared or read-only, and the file folder is a
// place on this user's machine.
struct LasImportMemory {
  QString file_folder;
  QByteArray speed_curve;
  QByteArray value_curve;
  bool whole_file = true;
  QString top;  // as typed
  QString base;
};

// The settings file: zNT-las-import.ini in the folder of the engine configuration.
std::filesystem::path LasImportMemoryFile();

// What was remembered for the table folder `folder` (defaults when nothing was).
LasImportMemory RecallLasImport(const std::filesystem::path& folder);
// Remembers it for `folder`.
void RememberLasImport(const std::filesystem::path& folder, const LasImportMemory& memory);

}  // namespace znt
