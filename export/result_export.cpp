#include "export/result_export.h"

#include <algorithm>
#include <filesystem>
#include <string_view>

#include "core/atomic_file.h"
#include "core/cp1251.h"
#include "export/force_folders.h"
#include "export/result_report.h"
#include "graph/drawing_surface.h"

namespace znt {
namespace {

// Length of the UTF-8 sequence that begins with `lead` (1 for a byte that begins none).
std::size_t Utf8SequenceLength(unsigned char lead) {
  if (lead >= 0xF0 && lead < 0xF8) return 4;
  if (lead >= 0xE0) return lead < 0xF0 ? 3 : 1;
  if (lead >= 0xC0) return 2;
  return 1;
}

// The folder's name for the closing message: each character Windows-1251 cannot hold
// becomes '?', so that a folder the message cannot spell still gets its message.
std::string FolderNameForMessage(const std::string& utf8) {
  if (auto whole = TryCp1251FromUtf8(utf8)) return *whole;
  std::string cp1251;
  for (std::size_t at = 0; at < utf8.size();) {
    const std::size_t length =
        std::min(Utf8SequenceLength(static_cast<unsigned char>(utf8[at])), utf8.size() - at);
    const auto character = TryCp1251FromUtf8(std::string_view(utf8).substr(at, length));
    cp1251 += character ? *character : std::string("?");
    at += length;
  }
  return cp1251;
}

}  // namespace

std::string ExportResults(const std::string& app_dir, TableCursor& table2, DrawingSurface& picture,
                          const std::string& date_time_text, char decimal_separator,
                          std::vector<std::string>& list_buf) {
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

  return Cp1251FromUtf8("Результат в папке : ") + FolderNameForMessage(export_folder);
}

}  // namespace znt
