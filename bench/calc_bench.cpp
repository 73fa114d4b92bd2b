// The flow-velocity calculation on file-backed tables of growing size, and the same
// two-stage fit over plain vectors in memory: the lower bound for what the table costs.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "calc/flow_calculation.h"
#include "calc/gamma_criterion.h"
#include "calc/line_fit.h"
#include "core/measurement_record.h"
#include "core/measurement_table.h"
#include "core/table_cursor.h"
#include "support/test_support.h"

namespace znt {
namespace {

// One point of the generated data, as the calculation reads it.
struct Sample {
  double x;
  double y;
  std::int32_t metka;
};

// Deterministic data: speeds cycling over 12 values from -60 to 60 m/h, values on the line
// 1.9 V + 5 with a small scatter, every 997th point an outlier, every 50th left out.
std::vector<Sample> MakeSamples(std::int64_t count) {
  static constexpr double kSpeeds[] = {-60, -50, -40, -30, -20, -10, 10, 20, 30, 40, 50, 60};
  std::vector<Sample> samples;
  samples.reserve(static_cast<std::size_t>(count));
  std::uint32_t state = 12345;
  for (std::int64_t i = 0; i < count; ++i) {
    state = state * 1664525u + 1013904223u;  // a small LCG: the same numbers everywhere
    const double noise = (static_cast<double>(state >> 8) / 16777216.0 - 0.5) * 2.0;
    const double x = kSpeeds[i % 12];
    double y = 1.9 * x + 5.0 + noise;
    if (i % 997 == 0) y += 60.0;
    samples.push_back({x, y, i % 50 == 49 ? 0 : 1});
  }
  return samples;
}

// Peak resident memory of this process in MiB since the last ResetPeakMemory (Linux: VmHWM
// of /proc/self/status; 0 where that is not available).
double PeakMemoryMiB() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  }
  return 0.0;
}

// Makes the peak start again from the current resident size ("5" to clear_refs).
void ResetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }

// A table file per size, written once per process.
struct BenchTable {
  testing::TempDir dir;
  std::filesystem::path file;
  std::vector<Sample> samples;
};

const BenchTable& TableOf(std::int64_t count) {
  static std::map<std::int64_t, std::unique_ptr<BenchTable>> tables;
  auto& table = tables[count];
  if (!table) {
    table = std::make_unique<BenchTable>();
    table->samples = MakeSamples(count);
    std::vector<MeasurementRecord> records;
    records.reserve(table->samples.size());
    for (std::size_t i = 0; i < table->samples.size(); ++i) {
      const Sample& s = table->samples[i];
      records.push_back(testing::Point(static_cast<double>(i + 1), s.x, s.y, s.metka));
    }
    table->file = testing::WriteTable(table->dir.Path(), records);
  }
  return *table;
}

// Every iteration calculates the table as it was written: a second calculation of a
// calculated table changes no byte, and the engine then writes nothing. With
// `grid_refresh` the window's grid cursor reads the table again at the end, as the
// calculate button has it do.
void RunOnFreshTable(benchmark::State& state, bool grid_refresh) {
  const BenchTable& table = TableOf(state.range(0));
  const std::string fresh = testing::ReadFileBytes(table.file);
  TableCursor table1(TableAtPath(table.file));
  ResetPeakMemory();
  for (auto _ : state) {
    state.PauseTiming();
    table1.Close();
    testing::WriteFileBytes(table.file, fresh);
    if (grid_refresh) table1.Open();
    state.ResumeTiming();
    TableCursor table2(TableAtPath(table.file));
    VectorLogSink log;
    RunFlowCalculation(table2, log, Cp1251Text::FromAscii("bench"), table.dir.Path() / "!Res.txt",
                       [&] {
                         if (grid_refresh) table1.Refresh();
                       });
    benchmark::DoNotOptimize(log);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.counters["peak_MiB"] = PeakMemoryMiB();
  TableCursor cursor(TableAtPath(table.file));
  cursor.Open();
  state.counters["VPOT"] = cursor.ReadReal(Field::VPOT);  // the same as the in-memory fit's
  state.counters["file_MiB"] =
      static_cast<double>(std::filesystem::file_size(table.file)) / (1024.0 * 1024.0);
}

void BM_FlowCalculationOnTable(benchmark::State& state) { RunOnFreshTable(state, false); }

// The window's part of the calculate button without drawing: the calculation and the
// grid cursor's Refresh.
void BM_FlowCalculationWithGridRefresh(benchmark::State& state) { RunOnFreshTable(state, true); }

// The results of the in-memory fit, one entry per point.
struct MemoryResults {
  std::vector<double> y1, d, d1;
  std::vector<std::int32_t> brak;
  double a = 0, b = 0, vpot = 0, snesm = 0, gamma = 0;
};

// The same two stages as the table calculation, without the table: sums, fit, fitted
// values, scatter, coefficients, stage-1 rejection, VPOT.
void TwoStageFit(const std::vector<Sample>& samples, MemoryResults& out) {
  const std::size_t count = samples.size();
  out.y1.assign(count, 0.0);
  out.d.assign(count, 0.0);
  out.d1.assign(count, 0.0);
  out.brak.assign(count, 0);
  out.vpot = 0;
  for (int stage = 1; stage <= 2; ++stage) {
    LineSums sums;
    for (std::size_t i = 0; i < count; ++i) {
      if (samples[i].metka <= 0 || out.brak[i] > 0) continue;
      sums.Add(samples[i].x, samples[i].y);
    }
    const std::int32_t n = sums.n;
    if (n <= 3) continue;
    const double gamma = GammaCriterion(n);
    const RawSumLine line = FitRawSums(sums);
    const double a = line.a;
    const double b = line.b;
    double squares = 0;
    for (std::size_t i = 0; i < count; ++i) {
      out.y1[i] = samples[i].x * a + b;
      if (samples[i].metka > 0 && out.brak[i] <= 0) {
        squares += (out.y1[i] - samples[i].y) * (out.y1[i] - samples[i].y);
      }
    }
    const double snesm = std::sqrt(squares / (n - 1));
    if (snesm > 0.00001) {
      std::vector<double>& coefficient = stage == 1 ? out.d : out.d1;
      for (std::size_t i = 0; i < count; ++i) {
        coefficient[i] = (out.y1[i] - samples[i].y) / snesm;
        if (stage == 1 && samples[i].metka > 0 && out.brak[i] <= 0 &&
            std::fabs(coefficient[i]) > gamma) {
          out.brak[i] = 1;
        }
      }
    }
    if (a != 0) out.vpot = b / a;
    out.a = a;
    out.b = b;
    out.snesm = snesm;
    out.gamma = gamma;
  }
}

void BM_TwoStageFitInMemory(benchmark::State& state) {
  const std::vector<Sample> samples = MakeSamples(state.range(0));
  MemoryResults results;
  ResetPeakMemory();
  for (auto _ : state) {
    TwoStageFit(samples, results);
    // The whole struct: DoNotOptimize on the lone double VPOT gave wrong values here.
    benchmark::DoNotOptimize(results);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.counters["peak_MiB"] = PeakMemoryMiB();
  state.counters["VPOT"] = results.vpot;
}

BENCHMARK(BM_FlowCalculationOnTable)
    ->RangeMultiplier(10)
    ->Range(1000, 1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_FlowCalculationWithGridRefresh)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_TwoStageFitInMemory)
    ->RangeMultiplier(10)
    ->Range(1000, 1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace znt

BENCHMARK_MAIN();
