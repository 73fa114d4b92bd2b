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
#include "core/measurement_record.h"
#include "support/test_support.h"

namespace znt {
namespace {

// Speeds cycling over 12 values from -60 to 60 m/h, values on 1.9 V + 5 with a small
// deterministic scatter, every 50th point left out.
std::vector<MeasurementRecord> MakeRecords(std::int64_t count) {
  static constexpr double kSpeeds[] = {-60, -50, -40, -30, -20, -10, 10, 20, 30, 40, 50, 60};
  std::vector<MeasurementRecord> records;
  records.reserve(static_cast<std::size_t>(count));
  std::uint32_t state = 12345;
  for (std::int64_t i = 0; i < count; ++i) {
    state = state * 1664525u + 1013904223u;
    const double noise = (static_cast<double>(state >> 8) / 16777216.0 - 0.5) * 2.0;
    const double x = kSpeeds[i % 12];
    records.push_back(
        testing::Point(static_cast<double>(i + 1), x, 1.9 * x + 5.0 + noise, i % 50 == 49 ? 0 : 1));
  }
  return records;
}

struct BenchTable {
  testing::TempDir dir;
  std::filesystem::path file;
};

const BenchTable& TableOf(std::int64_t count) {
  static std::map<std::int64_t, std::unique_ptr<BenchTable>> tables;
  auto& table = tables[count];
  if (!table) {
    table = std::make_unique<BenchTable>();
    table->file = testing::WriteTable(table->dir.Path(), MakeRecords(count));
  }
  return *table;
}

AnalysisOptions WithRate() {
  AnalysisOptions options;
  PipeInputs pipe;
  pipe.id_mm = 150;
  pipe.density_kg_m3 = 850;
  pipe.viscosity_mpa_s = 5;
  options.pipe = pipe;
  return options;
}

void BM_AnalyzeTableFile(benchmark::State& state) {
  const BenchTable& table = TableOf(state.range(0));
  for (auto _ : state) {
    const TableAnalysis analysis = AnalyzeTable(ReadMeasuredTable(table.file), WithRate());
    benchmark::DoNotOptimize(analysis.vpot.value);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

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
  const TableAnalysis analysis =
      AnalyzeTable(ReadMeasuredTable(TableOf(state.range(0)).file), WithRate());
  for (auto _ : state) {
    const std::vector<std::string> lines = AnalysisReportLines(analysis, ',');
    benchmark::DoNotOptimize(lines.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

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

BENCHMARK_MAIN();
