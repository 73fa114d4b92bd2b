// zntcli report FOLDER [--out FILE.pdf] | report --well FOLDER... --out FILE.pdf: the report
// of a station (by default FOLDER/EXPORT/Отчет.pdf) or of a well's stations as a vector PDF,
// written in one step; prints where it went and how many pages it has.
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <system_error>
#include <vector>

#include "cli/cli_command.h"
#include "cli/drawing/picture_options.h"
#include "core/cp1251.h"
#include "errors/operator_error.h"
#include "locale_texts/locale_texts.h"
#include "report/report_pdf.h"
#include "report/station_report.h"
#include "report/well_report.h"

namespace znt::cli {
namespace {

// `out` stays empty when --out was not given, which is allowed for a single station only;
// `folders` keeps the arguments as typed, in their order.
struct ReportCommandLine {
  bool well = false;
  std::optional<std::filesystem::path> out;
  std::vector<std::string> folders;
};

// Collects all arguments first and checks the combination afterwards, so options and folders may
// come in any order.
ReportCommandLine ParseReportCommandLine(const std::vector<std::string>& args) {
  ReportCommandLine line;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--well") {
      line.well = true;
    } else if (args[i] == "--out") {
      if (i + 1 == args.size()) throw UsageError("--out needs FILE.pdf");
      line.out = std::filesystem::u8path(args[++i]);
    } else if (args[i].rfind("--", 0) == 0) {
      // Only a leading "--" marks an option; a folder whose name starts that way has to be written
      // with a path before it, such as "./--x".
      throw UsageError("unknown option " + args[i]);
    } else {
      line.folders.push_back(args[i]);
    }
  }
  // A well has several folders and so no obvious EXPORT folder to default to, which is why the
  // output file is mandatory here.
  if (line.well) {
    if (line.folders.empty()) throw UsageError("--well needs at least one FOLDER");
    if (!line.out) throw UsageError("--well needs --out FILE.pdf");
  } else if (line.folders.size() != 1) {
    throw UsageError("expected one FOLDER (or --well FOLDER... for a well's stations)");
  }
  return line;
}

// FOLDER/EXPORT/Отчет.pdf, its folder made when missing.
std::filesystem::path DefaultReportFile(const std::filesystem::path& folder) {
  const std::filesystem::path export_folder = folder / "EXPORT";
  std::error_code error;
  // An EXPORT folder that already exists is no error, so repeated reports pass through here. The
  // error code lets a failure be reported with the folder's name.
  std::filesystem::create_directories(export_folder, error);
  if (error) {
    throw OperatorError("Cannot create folder " + export_folder.u8string() + ": " +
                        error.message());
  }
  return export_folder / std::filesystem::u8path("Отчет.pdf");
}

// Reads the data, builds the document and writes it as PDF; the single station and the well differ
// only in how document and target are obtained.
int RunReport(const std::vector<std::string>& args, std::ostream& out) {
  const ReportCommandLine line = ParseReportCommandLine(args);
  // Created before the report is built and kept to the end of the function, so it outlives the PDF
  // writing.
  const auto application = WidgetApplicationIfNone();
  ReportContext context;
  // The system's date text comes in code page 1251 and is converted to UTF-8 for the report.
  context.report_date = Utf8FromCp1251(SystemDateTimeText());
  context.decimal_separator = SystemDecimalSeparator();

  ReportDocument document;
  std::filesystem::path target;
  if (line.well) {
    // In this mode an argument need not be a plain station folder: DEPTH=FOLDER and a folder of
    // station folders are accepted too, so the raw strings go to WellStationArguments and are not
    // turned into paths here.
    document = WellReport(ReadWellReportData(WellStationArguments(line.folders)), context);
    target = *line.out;
  } else {
    const std::filesystem::path folder = std::filesystem::u8path(line.folders.front());
    document = StationReport(ReadStationReportData(folder), context);
    // The default file is worked out after the station has been read, because DefaultReportFile
    // creates EXPORT: a station whose reading throws is left without a new folder.
    target = line.out ? *line.out : DefaultReportFile(folder);
  }
  const int pages = WriteReportPdf(document, target);
  out << "Report written to " << target.u8string() << " (" << pages
      << (pages == 1 ? " page)" : " pages)") << '\n';
  return 0;
}

const CliRegistration kReport(
    {"report", "report FOLDER [--out FILE.pdf] | report --well FOLDER... --out FILE.pdf",
     "the station's report as a PDF (FOLDER/EXPORT/Отчет.pdf by default); with --well, a "
     "well's: the profile over its stations (DEPTH=FOLDER, FOLDER at its recorded depth, or a "
     "folder of station folders), then each station's report",
     RunReport});

}  // namespace
}  // namespace znt::cli
