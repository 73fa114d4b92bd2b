// The analysis of a table file of growing size (read through the engine, read-only, then
// analysed), and the same analysis of points already in memory: the lower bound.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "analysis/analysis_text.h"
#include "analysis/measured_points.h"
#include "analysis/table_analysis.h"
#include "bench/generated_points.h"
#include "core/measurement_record.h"
#include "support/test_support.h"

namespace znt {
namespace {

// All three benchmarks take their table from here, so at equal sizes their times can be compared.
const bench::BenchTable& TableOf(std::int64_t count) {
  return bench::TableOf(count, bench::Speeds::kExact);
}

// The same pipe inputs go into every analysis here, so the benchmarks differ only in what they
// leave out of the timing.
AnalysisOptions WithRate() {
  AnalysisOptions options;
  PipeInputs pipe;
  pipe.id_mm = 150;
  pipe.density_kg_m3 = 850;
  pipe.viscosity_mpa_s = 5;
  options.pipe = pipe;
  return options;
}

// Reading is inside the timed loop; the time above BM_AnalyzeInMemory at the same size is what the
// file costs.
void BM_AnalyzeTableFile(benchmark::State& state) {
  const bench::BenchTable& table = TableOf(state.range(0));
  for (auto _ : state) {
    const TableAnalysis analysis = AnalyzeTable(ReadMeasuredTable(table.file), WithRate());
    // Uses the result, so that the compiler cannot drop the analysis as unneeded.
    benchmark::DoNotOptimize(analysis.vpot.value);
  }
  // Makes the reported rate one of points: 10 iterations over 1000 points count as 10000 items.
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The table is read once before the loop, which keeps the reading out of the time.
void BM_AnalyzeInMemory(benchmark::State& state) {
  const MeasuredTable table = ReadMeasuredTable(TableOf(state.range(0)).file);
  for (auto _ : state) {
    const TableAnalysis analysis = AnalyzeTable(table, WithRate());
    benchmark::DoNotOptimize(analysis.vpot.value);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The aligned text report of an analysis (what zntcli analyze prints).
void BM_ReportText(benchmark::State& state) {
  // Only the making of the lines is timed; reading and analysis are done beforehand.
  const TableAnalysis analysis =
      AnalyzeTable(ReadMeasuredTable(TableOf(state.range(0)).file), WithRate());
  for (auto _ : state) {
    const std::vector<std::string> lines = AnalysisReportLines(analysis, ',');
    benchmark::DoNotOptimize(lines.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The sizes run 1000, 10000, 100000. Wall time is used because processor time would miss any
// waiting for the file.
BENCHMARK(BM_ReportText)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_AnalyzeTableFile)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_AnalyzeInMemory)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace znt

// Defines main, so it has to stand outside the namespaces.
BENCHMARK_MAIN();
