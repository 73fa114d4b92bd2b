#include "export/result_export.h"

#include <filesystem>
#include <memory>
#include <system_error>

#include "core/atomic_file.h"
#include "errors/operator_error.h"
#include "errors/system_reason.h"
#include "export/force_folders.h"
#include "export/result_report.h"
#include "graph/drawing_surface.h"

namespace znt {
namespace {

// The export's folder, which ForceFolders was to create: when it is not there, why not (no
// permission, a file of that name), so that the message names the folder, not a file in it.
void ThrowUnlessFolder(const std::filesystem::path& folder) {
  std::error_code error;
  if (std::filesystem::is_directory(folder, error)) return;
  if (std::filesystem::exists(folder, error)) {
    error = std::make_error_code(std::errc::not_a_directory);
  } else {
    std::filesystem::create_directory(folder, error);
    if (!error) return;
  }
  throw OperatorError(
      "Cannot create folder " + folder.u8string() + ": " + error.message(),
      "Не удается создать папку " + folder.u8string() + ": " + RussianSystemReason(error));
}

}  // namespace

std::string ExportResults(const std::string& app_dir, TableCursor& table2, DrawingSurface& picture,
                          const Cp1251Text& date_time_text, char decimal_separator,
                          std::vector<Cp1251Text>& list_buf) {
  const std::string export_folder = app_dir + "EXPORT" + kPathSeparator;
  const std::filesystem::path report_file = std::filesystem::u8path(export_folder + "Result.txt");
  const std::filesystem::path picture_file = std::filesystem::u8path(export_folder + "Result.bmp");
  // A picture that no file can hold stops the export before anything is written.
  picture.CheckCanSave(picture_file);
  // A folder that exists already counts as a failed creation: whether it is there tells.
  ForceFolders(export_folder);

  list_buf.clear();
  ResultReport(table2, date_time_text, decimal_separator, list_buf);
  ThrowUnlessFolder(std::filesystem::u8path(app_dir + "EXPORT"));
  // The report and its picture replace the old pair together, or neither does.
  std::vector<std::unique_ptr<FileReplacement>> pair;
  pair.push_back(std::make_unique<FileReplacement>(report_file));
  pair.back()->Write(JoinLinesCrLf(list_buf));

  picture.SetFontColor(clSilver);
  picture.SetBrushColor(clWhite);
  picture.TextOut(0, 0, ReportCreditLine());
  const std::string picture_bytes = picture.BmpFileBytes(picture_file);
  pair.push_back(std::make_unique<FileReplacement>(picture_file));
  pair.back()->Write(picture_bytes);
  ReplaceFilesTogether(pair);

  return "Результат в папке : " + export_folder;
}

}  // namespace znt
