// Timings of the table engine on file-backed tables: Open, a walk reading every field, and
// a pass of Edit / WriteReal / Post over every record, the calculation's write-back.
//
//   table_bench [benchmark flags]        the timings at 1,000, 10,000 and 100,000 records
//   table_bench --write-table FILE N     writes a table of N records (for the memory run)
//   table_bench --memory-run FILE        one Open + walk + pass over FILE; prints the file
//                                        size and the peak memory of this process
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/cp1251.h"
#include "core/measurement_record.h"
#include "core/measurement_table.h"
#include "core/table_cursor.h"
#include "support/test_support.h"

namespace {

using znt::Field;
using znt::FieldKind;
using znt::MeasurementRecord;
using znt::TableCursor;

// A record as a finished calculation leaves it: every field set.
MeasurementRecord CalculatedRecord(int i) {
  MeasurementRecord record;
  const double x = 10.0 * (i % 60 + 1) + 0.125;
  for (const znt::FieldInfo& info : znt::AllFields()) {
    if (info.kind == FieldKind::kReal) record[info.field] = x / 7.0 + 1.9628571428571428;
  }
  record[Field::NUM] = static_cast<double>((i * 7919) % 100003);  // not in physical order
  record[Field::X] = x;
  record[Field::BRAK] = std::int32_t{i % 13 == 0};
  record[Field::METKA] = std::int32_t{1};
  record[Field::PRIM] = znt::Cp1251FromUtf8("точка " + std::to_string(i));
  return record;
}

void WriteBenchTable(const std::filesystem::path& file, int count) {
  std::vector<MeasurementRecord> records;
  records.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) records.push_back(CalculatedRecord(i));
  znt::CreateMeasurementTable(file, records);
}

// One table file per size, made once for the whole run.
const std::filesystem::path& TableOf(int count) {
  static znt::testing::TempDir folder;
  static std::map<int, std::filesystem::path> files;
  auto& file = files[count];
  if (file.empty()) {
    file = folder.Path() / ("bench-" + std::to_string(count) + ".dbf");
    WriteBenchTable(file, count);
  }
  return file;
}

// Reads every field of the current record the way the commands do.
double ReadEveryField(const TableCursor& cursor) {
  double sum = 0;
  for (const znt::FieldInfo& info : znt::AllFields()) {
    switch (info.kind) {
      case FieldKind::kReal:
        sum += cursor.ReadReal(info.field);
        break;
      case FieldKind::kSmallInt:
        sum += cursor.ReadInteger(info.field);
        break;
      case FieldKind::kText:
        sum += static_cast<double>(cursor.ReadText(info.field, ',').size());
        break;
    }
  }
  return sum;
}

double Walk(TableCursor& cursor) {
  double sum = 0;
  for (cursor.First(); !cursor.AtEnd(); cursor.Next()) sum += ReadEveryField(cursor);
  return sum;
}

// The write-back of one calculation stage: a real into every record, the Posts reaching
// the file together as a calculation's do.
void EditPostPass(TableCursor& cursor, double value) {
  StoringTogether(cursor, [&] {
    for (cursor.First(); !cursor.AtEnd(); cursor.Next()) {
      cursor.Edit();
      cursor.WriteReal(Field::Y1, value + cursor.ReadReal(Field::X));
      cursor.Post();
    }
  });
}

void BM_Open(benchmark::State& state) {
  const auto& file = TableOf(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    TableCursor cursor(znt::TableAtPath(file));
    cursor.Open();
    benchmark::DoNotOptimize(cursor.RecordCount());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_Walk(benchmark::State& state) {
  TableCursor cursor(znt::TableAtPath(TableOf(static_cast<int>(state.range(0)))));
  cursor.Open();
  for (auto _ : state) benchmark::DoNotOptimize(Walk(cursor));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_OpenAndWalk(benchmark::State& state) {
  const auto& file = TableOf(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    TableCursor cursor(znt::TableAtPath(file));
    cursor.Open();
    benchmark::DoNotOptimize(Walk(cursor));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_EditPostPass(benchmark::State& state) {
  TableCursor cursor(znt::TableAtPath(TableOf(static_cast<int>(state.range(0)))));
  cursor.Open();
  double value = 0;
  for (auto _ : state) EditPostPass(cursor, value += 1.0 / 3.0);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// One Post from the grid: the table locked for the moment, one positioned write of the
// record, and the file on the disk.
void BM_SinglePost(benchmark::State& state) {
  TableCursor cursor(znt::TableAtPath(TableOf(1000)));
  cursor.Open();
  double value = 0;
  for (auto _ : state) {
    cursor.Edit();
    cursor.WriteReal(Field::Y1, value += 1.0 / 3.0);
    cursor.Post();
  }
}

BENCHMARK(BM_SinglePost)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Open)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Walk)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenAndWalk)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EditPostPass)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond);

long PeakRssKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

double MillisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

// Peak memory of Open + walk + pass against the size of the file, and the time of each step.
// The table is written by another run of this program, so that building it does not raise
// the peak.
int MemoryRun(const std::filesystem::path& file) {
  const long before = PeakRssKilobytes();
  const auto start = std::chrono::steady_clock::now();
  TableCursor cursor(znt::TableAtPath(file));
  cursor.Open();
  const double sum = Walk(cursor);
  const double open_and_walk_ms = MillisecondsSince(start);
  const auto pass_start = std::chrono::steady_clock::now();
  EditPostPass(cursor, 0.5);
  const double pass_ms = MillisecondsSince(pass_start);
  const long after = PeakRssKilobytes();
  const double file_kb = static_cast<double>(std::filesystem::file_size(file)) / 1024.0;
  std::cout << "records " << cursor.RecordCount() << ", file " << file_kb << " KiB\n"
            << "Open + walk " << open_and_walk_ms << " ms, Edit/Post pass " << pass_ms << " ms\n"
            << "peak RSS before Open " << before << " KiB, after the pass " << after
            << " KiB, growth " << after - before
            << " KiB = " << static_cast<double>(after - before) / file_kb << " x the file (total "
            << static_cast<double>(after) / file_kb << " x)\n"
            << "(checksum " << sum << ")\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--write-table") == 0) {
    WriteBenchTable(argv[2], std::atoi(argv[3]));
    return 0;
  }
  if (argc == 3 && std::strcmp(argv[1], "--memory-run") == 0) return MemoryRun(argv[2]);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
