#include "export/result_export.h"

#include <filesystem>

#include "core/atomic_file.h"
#include "export/force_folders.h"
#include "export/result_report.h"
#include "graph/drawing_surface.h"

namespace znt {

std::string ExportResults(const std::string& app_dir, TableCursor& table2, DrawingSurface& picture,
                          const Cp1251Text& date_time_text, char decimal_separator,
                          std::vector<Cp1251Text>& list_buf) {
  const std::string export_folder = app_dir + "EXPORT" + kPathSeparator;
  // A folder that exists already counts as a failed creation; the files below tell.
  ForceFolders(export_folder);

  list_buf.clear();
  ResultReport(table2, date_time_text, decimal_separator, list_buf);
  WriteLinesReplacing(std::filesystem::u8path(export_folder + "Result.txt"), list_buf);

  picture.SetFontColor(clSilver);
  picture.SetBrushColor(clWhite);
  picture.TextOut(0, 0, ReportCreditLine());
  picture.SaveToFile(std::filesystem::u8path(export_folder + "Result.bmp"));

  return "Результат в папке : " + export_folder;
}

}  // namespace znt
