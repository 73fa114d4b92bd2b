// The engineer's plot: the analysis window's work after a stored change (read the grid's
// cursor, analyse, show the numbers, the points and the plot, paint), and the analysis and
// plot of a table file written as a picture, as zntcli analyze --plot does.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLocale>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <vector>

#include "analysis/measured_points.h"
#include "analysis/table_analysis.h"
#include "app/analysis_window.h"
#include "app/data_source.h"
#include "bench/generated_points.h"
#include "core/measurement_record.h"
#include "core/table_cursor.h"
#include "plot/calibration_plot.h"
#include "plot/calibration_series.h"
#include "plot/plot_export.h"
#include "support/test_support.h"

namespace znt {
namespace {

const bench::BenchTable& TableOf(std::int64_t count) {
  return bench::TableOf(count, bench::Speeds::kScattered);
}

// What the window does between a store and the picture on the screen: Refresh (the
// cursor's records read, analysed, the labels, the points' model and the plot set, the plot
// drawn into its buffer) and the paint events that follow.
void BM_WindowAfterAStore(benchmark::State& state) {
  const bench::BenchTable& table = TableOf(state.range(0));
  TableCursor cursor(TableAtPath(table.file));
  cursor.Open();
  DataSource source(cursor);
  AnalysisWindow window(cursor, source, table.dir.AppDir(), ',');
  window.resize(1000, 850);
  window.show();
  QApplication::processEvents();
  for (auto _ : state) {
    window.Refresh();
    QApplication::processEvents();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The plot alone: new content set and drawn into the widget's buffer.
void BM_PlotRedraw(benchmark::State& state) {
  const TableAnalysis analysis = AnalyzeTable(ReadMeasuredTable(TableOf(state.range(0)).file), {});
  CalibrationPlot plot;
  plot.resize(1000, 450);
  plot.show();
  QApplication::processEvents();
  for (auto _ : state) {
    plot.SetSeries(BuildCalibrationSeries(analysis, {}));
    plot.repaint();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// zntcli analyze --plot's work: the table file read, analysed, plotted and written as PNG.
void BM_AnalyzeAndPlotFile(benchmark::State& state) {
  const bench::BenchTable& table = TableOf(state.range(0));
  const std::filesystem::path picture = table.dir.Path() / "plot.png";
  for (auto _ : state) {
    const TableAnalysis analysis = AnalyzeTable(ReadMeasuredTable(table.file), {});
    SaveCalibrationPlot(BuildCalibrationSeries(analysis, {}), picture, QSize(900, 600), 1.0,
                        QLocale::c());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_WindowAfterAStore)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlotRedraw)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnalyzeAndPlotFile)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace znt

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (!qEnvironmentVariableIsSet("ZNT_ENGINE_CONFIG")) {
    qputenv("ZNT_ENGINE_CONFIG",
            (std::filesystem::temp_directory_path() / "znt-bench-engine.cfg").string().c_str());
  }
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
