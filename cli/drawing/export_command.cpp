// zntcli export FOLDER [--size WxH]: draws the graph of FOLDER/zNT.DBF as the window would
// at W x H pixels and exports the report and the stamped picture into FOLDER/EXPORT/, as
// the export button does; prints the closing message in UTF-8.
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "cli/cli_command.h"
#include "cli/drawing/picture_options.h"
#include "core/table_cursor.h"
#include "core/table_lock.h"
#include "export/result_export.h"
#include "graph/graph_view.h"
#include "graph/raster_surface.h"
#include "locale_texts/locale_texts.h"

namespace znt::cli {
namespace {

int RunExport(const std::vector<std::string>& args, std::ostream& out) {
  std::vector<std::string> folders;
  PictureSize size;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--size") {
      if (i + 1 == args.size()) throw UsageError("--size needs WIDTHxHEIGHT");
      size = ParsePictureSize(args[++i]);
    } else if (args[i].rfind("--", 0) == 0) {
      throw UsageError("unknown option " + args[i]);
    } else {
      folders.push_back(args[i]);
    }
  }
  if (folders.size() != 1) throw UsageError("expected one FOLDER");

  const auto application = GuiApplicationIfNone();
  const std::filesystem::path folder = std::filesystem::u8path(folders.front());
  const TableLock lock(folder / "zNT.DBF", LockMode::kShared);  // no writer changes it meanwhile
  TableCursor table2(TableAtPath(folder / "zNT.DBF"));
  RasterSurface picture;
  GraphView view;
  const char decimal_separator = SystemDecimalSeparator();
  DrawGraph(true, table2, picture, view, size.width, size.height, decimal_separator);

  std::vector<Cp1251Text> list_buf;
  const std::string message = ExportResults((folder / "").u8string(), table2, picture,
                                            SystemDateTimeText(), decimal_separator, list_buf);
  out << message << '\n';
  return 0;
}

const CliRegistration kExport({"export", "export FOLDER [--size WxH]",
                               "draw the graph of FOLDER/zNT.DBF at W x H pixels (760x360) and "
                               "write FOLDER/EXPORT/Result.txt and Result.bmp",
                               RunExport});

}  // namespace
}  // namespace znt::cli
