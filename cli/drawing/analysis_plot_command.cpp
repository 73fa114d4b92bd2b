// zntcli analyze FOLDER --plot FILE.png|svg|pdf [--size WxH] [...]: the analysis as
// `analyze` prints it, and the engineer's plot of it written to FILE. zntcli's own analyze
// hands a command line with --plot to this module command, which needs Qt Widgets.
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/analysis_text.h"
#include "analysis/measured_points.h"
#include "analysis/station_description.h"
#include "analysis/table_analysis.h"
#include "cli/analysis_json.h"
#include "cli/analysis_options.h"
#include "cli/cli_command.h"
#include "cli/drawing/picture_options.h"
#include "locale_texts/locale_texts.h"
#include "plot/calibration_series.h"
#include "plot/plot_export.h"

namespace znt::cli {
namespace {

// The plot's size when --size is not given: the proportions of a page's half.
constexpr PictureSize kDefaultPlotSize{900, 600};

int RunAnalyzePlot(const std::vector<std::string>& args, std::ostream& out) {
  const AnalysisCommandLine line = ParseAnalysisCommandLine(args, {"--plot", "--size"});
  std::vector<std::string> folders;
  std::optional<std::filesystem::path> plot;
  PictureSize size = kDefaultPlotSize;
  for (std::size_t i = 0; i < line.rest.size(); ++i) {
    if (line.rest[i] == "--plot") {
      plot = std::filesystem::u8path(line.rest[++i]);
    } else if (line.rest[i] == "--size") {
      size = ParsePictureSize(line.rest[++i]);
    } else {
      folders.push_back(line.rest[i]);
    }
  }
  if (folders.size() != 1) throw UsageError("expected one FOLDER");
  if (!plot) throw UsageError("--plot FILE is required");
  if (!PlotFormatOfPath(*plot)) {
    throw UsageError("--plot writes .png, .svg or .pdf, not \"" + plot->u8string() + "\"");
  }
  const std::filesystem::path folder = std::filesystem::u8path(folders[0]);
  const TableAnalysis analysis = AnalyzeTable(ReadMeasuredTable(folder / "zNT.DBF"), line.options);
  const StationDescription station = ReadStation(folder);

  const auto application = WidgetApplicationIfNone();
  const char separator = SystemDecimalSeparator();
  SeriesOptions series;
  series.two_branches = analysis.source == VelocitySource::kBranches || station.two_branches;
  series.value_unit = station.value_unit;
  series.decimal_separator = separator;
  SaveCalibrationPlot(BuildCalibrationSeries(analysis, series), *plot,
                      QSize(size.width, size.height), 1.0, QLocale::system());
  if (line.json) {
    WriteAnalysisJson(analysis, out);
  } else {
    WriteAnalysisReport(analysis, separator, [&out](std::string_view piece) { out << piece; });
  }
  return 0;
}

// Listed by zntcli under analyze, whose --plot it serves: no summary of its own.
const CliRegistration kAnalyzePlot({"analyze-plot", "analyze FOLDER --plot FILE [OPTIONS]", "",
                                    RunAnalyzePlot});

}  // namespace
}  // namespace znt::cli
