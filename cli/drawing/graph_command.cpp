// zntcli graph FOLDER [--size WxH] --out FILE: draws the graph of FOLDER/zNT.DBF as the
// window would at W x H pixels and saves the picture as FILE: PNG when FILE ends in ".png",
// otherwise a Windows BMP; the file is replaced in one step.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/cli_command.h"
#include "cli/drawing/picture_options.h"
#include "core/table_cursor.h"
#include "core/table_lock.h"
#include "graph/graph_view.h"
#include "graph/raster_surface.h"
#include "locale_texts/locale_texts.h"

namespace znt::cli {
namespace {

bool EndsWithPng(const std::string& path) {
  constexpr std::string_view kSuffix = ".png";
  if (path.size() < kSuffix.size()) return false;
  return std::equal(kSuffix.begin(), kSuffix.end(), path.end() - kSuffix.size(),
                    [](char expected, char actual) {
                      return expected == std::tolower(static_cast<unsigned char>(actual));
                    });
}

int RunGraph(const std::vector<std::string>& args, std::ostream& out) {
  std::vector<std::string> folders;
  PictureSize size;
  std::optional<std::string> output;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--size" || args[i] == "--out") {
      if (i + 1 == args.size()) throw UsageError(args[i] + " needs a value");
      if (args[i] == "--size") {
        size = ParsePictureSize(args[i + 1]);
      } else {
        output = args[i + 1];
      }
      ++i;
    } else if (args[i].rfind("--", 0) == 0) {
      throw UsageError("unknown option " + args[i]);
    } else {
      folders.push_back(args[i]);
    }
  }
  if (folders.size() != 1) throw UsageError("expected one FOLDER");
  if (!output || output->empty()) throw UsageError("expected --out FILE");

  const auto application = GuiApplicationIfNone();
  const std::filesystem::path folder = std::filesystem::u8path(folders.front());
  TableCursor table2(TableAtPath(folder / "zNT.DBF"));
  RasterSurface picture;
  GraphView view;
  {
    // Held while the table is read (the graph opens it more than once), not while the
    // picture is saved.
    const TableLock lock(folder / "zNT.DBF", LockMode::kShared);
    DrawGraph(true, table2, picture, view, size.width, size.height, SystemDecimalSeparator());
  }
  picture.SaveImage(std::filesystem::u8path(*output), EndsWithPng(*output) ? "PNG" : "BMP");
  out << "Graph of " << size.width << " x " << size.height << " pixels saved as " << *output
      << '\n';
  return 0;
}

const CliRegistration kGraph({"graph", "graph FOLDER [--size WxH] --out FILE",
                              "draw the graph of FOLDER/zNT.DBF at W x H pixels (760x360) and "
                              "save it as FILE (PNG when FILE ends in .png, else BMP)",
                              RunGraph});

}  // namespace
}  // namespace znt::cli
