// zntcli import-las FOLDER --speed MNEM --value MNEM [--top D --base D] [--append]
//   [--speed-factor F] FILE...: one point per logged pass (LAS file) into FOLDER/zNT.DBF.
// Every file is read and its point built before anything is written, so a file that fails
// leaves the table as it was. FOLDER is created when it does not exist (not for --append).
#include <array>
#include <charconv>
#include <filesystem>
#include <iostream>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "cli/cli_command.h"
#include "core/cp1251.h"
#include "core/table_cursor.h"
#include "core/table_error.h"
#include "las/las_error.h"
#include "las/las_reader.h"
#include "las/las_text.h"
#include "las/pass_point.h"
#include "las_import/las_error_text.h"
#include "las_import/pass_import.h"

namespace znt::cli {
namespace {

struct ImportArguments {
  std::filesystem::path folder;
  PassOptions options;
  bool append = false;
  std::vector<std::filesystem::path> files;
};

std::string Shortest(double value) {
  std::array<char, 32> text{};
  const auto result = std::to_chars(text.data(), text.data() + text.size(), value);
  return {text.data(), result.ptr};
}

double NumberArgument(const std::string& option, const std::string& text) {
  const std::optional<double> number = ParseLasNumber(text);
  if (!number) throw UsageError(option + " expects a number, not \"" + text + "\"");
  return *number;
}

ImportArguments ParseArguments(const std::vector<std::string>& args) {
  ImportArguments parsed;
  bool have_folder = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const auto value = [&]() -> const std::string& {
      if (i + 1 >= args.size()) throw UsageError(arg + " expects a value");
      return args[++i];
    };
    if (arg == "--speed") {
      parsed.options.speed_mnemonic = value();
    } else if (arg == "--value") {
      parsed.options.value_mnemonic = value();
    } else if (arg == "--top") {
      parsed.options.top = NumberArgument(arg, value());
    } else if (arg == "--base") {
      parsed.options.base = NumberArgument(arg, value());
    } else if (arg == "--speed-factor") {
      parsed.options.speed_factor = NumberArgument(arg, value());
      if (*parsed.options.speed_factor == 0.0) throw UsageError("--speed-factor must not be 0");
    } else if (arg == "--append") {
      parsed.append = true;
    } else if (arg.size() > 1 && arg[0] == '-') {
      throw UsageError("unknown option " + arg);
    } else if (!have_folder) {
      parsed.folder = std::filesystem::u8path(arg);
      have_folder = true;
    } else {
      parsed.files.push_back(std::filesystem::u8path(arg));
    }
  }
  if (!have_folder) throw UsageError("expected a FOLDER");
  if (parsed.files.empty()) throw UsageError("expected at least one LAS FILE");
  if (parsed.options.speed_mnemonic.empty()) throw UsageError("--speed MNEM is required");
  if (parsed.options.value_mnemonic.empty()) throw UsageError("--value MNEM is required");
  if (parsed.options.top.has_value() != parsed.options.base.has_value()) {
    throw UsageError("--top and --base go together");
  }
  if (parsed.options.top && *parsed.options.top > *parsed.options.base) {
    throw UsageError("--top must not be below --base (top <= base)");
  }
  return parsed;
}

// The options with the mnemonics spelled as in this file: they come in UTF-8, and a
// Windows-1251 file holds Cyrillic mnemonics in its own bytes.
PassOptions SpelledAsIn(const LasFile& las, PassOptions options) {
  if (las.encoding != LasEncoding::kWindows1251) return options;
  for (std::string* mnemonic : {&options.speed_mnemonic, &options.value_mnemonic}) {
    if (const std::optional<Cp1251Text> bytes = TryCp1251FromUtf8(*mnemonic)) {
      *mnemonic = bytes->Bytes();
    }
  }
  return options;
}

// Reads every file and builds its point, in the files' order; the first failure is thrown,
// so that either every file gives a point or none is written. The interval is in the
// index unit of the first file.
std::vector<PassPoint> ReadPasses(const ImportArguments& parsed) {
  std::vector<PassPoint> points;
  std::string interval_unit;
  for (const std::filesystem::path& file : parsed.files) {
    const LasFile las = ReadLasFile(file);
    for (const LasWarning& warning : las.warnings) {
      std::cerr << "zntcli import-las: warning: " << file.u8string() << ", line " << warning.line
                << ": " << ShownLasText(warning.english) << '\n';
    }
    if (points.empty()) interval_unit = las.Index().unit;
    points.push_back(BuildPassPoint(las, file, SpelledAsIn(las, parsed.options), interval_unit));
  }
  return points;
}

int RunImportLas(const std::vector<std::string>& args, std::ostream& out) {
  const ImportArguments parsed = ParseArguments(args);
  const std::filesystem::path table_file = parsed.folder / "zNT.DBF";
  std::vector<PassPoint> points;
  try {
    points = ReadPasses(parsed);
  } catch (const LasError& las_error) {
    throw std::runtime_error(ShownLasError(las_error));
  }
  std::error_code error;
  if (!std::filesystem::is_directory(parsed.folder, error)) {
    if (parsed.append) throw TableError("No folder " + parsed.folder.u8string());
    std::filesystem::create_directories(parsed.folder, error);
    if (error) {
      throw TableError("Cannot create folder " + parsed.folder.u8string() + ": " + error.message());
    }
  }
  double first = 1.0;
  if (parsed.append) {
    TableCursor table(TableAtPath(table_file));
    first = AppendPassPoints(table, points);
    table.Close();
  } else {
    CreateTableWithPassPoints(table_file, points);
  }
  for (std::size_t i = 0; i < points.size(); ++i) {
    out << "NUM " << Shortest(first + static_cast<double>(i))
        << ": X = " << Shortest(points[i].speed) << " m/h, Y = " << Shortest(points[i].value)
        << " (" << points[i].count << " rows) from " << points[i].file.u8string() << '\n';
  }
  out << (parsed.append ? "Appended " : "Created ") << table_file.u8string() << " with "
      << points.size() << (points.size() == 1 ? " point\n" : " points\n");
  return 0;
}

const CliRegistration kImportLas(
    {"import-las",
     "import-las FOLDER --speed MNEM --value MNEM [--top D --base D] [--append] "
     "[--speed-factor F] FILE...",
     "one point per LAS file: the means of the speed (in m/h) and value curves over "
     "[top, base]; a new FOLDER/zNT.DBF, or --append to it",
     RunImportLas});

}  // namespace
}  // namespace znt::cli
