// Generated points for the benchmarks, written once per size into a table file of a
// temporary folder that lives as long as the benchmark program.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <vector>

#include "core/measurement_record.h"
#include "support/test_support.h"

namespace znt::bench {

// Whether the speeds carry the same small scatter as the values, or sit exactly on the
// twelve speeds.
enum class Speeds { kExact, kScattered };

// Speeds cycling over 12 values from -60 to 60 m/h, values on 1.9 V + 5 with a small
// deterministic scatter, every 50th point left out.
inline std::vector<MeasurementRecord> MakeRecords(std::int64_t count, Speeds speeds) {
  static constexpr double kSpeeds[] = {-60, -50, -40, -30, -20, -10, 10, 20, 30, 40, 50, 60};
  std::vector<MeasurementRecord> records;
  records.reserve(static_cast<std::size_t>(count));
  std::uint32_t state = 12345;
  for (std::int64_t i = 0; i < count; ++i) {
    state = state * 1664525u + 1013904223u;
    const double noise = (static_cast<double>(state >> 8) / 16777216.0 - 0.5) * 2.0;
    const double x = kSpeeds[i % 12] + (speeds == Speeds::kScattered ? noise : 0.0);
    records.push_back(
        testing::Point(static_cast<double>(i + 1), x, 1.9 * x + 5.0 + noise, i % 50 == 49 ? 0 : 1));
  }
  return records;
}

struct BenchTable {
  testing::TempDir dir;
  std::filesystem::path file;
};

// The table of `count` such points, written at the first call for that count.
inline const BenchTable& TableOf(std::int64_t count, Speeds speeds) {
  static std::map<std::pair<std::int64_t, Speeds>, std::unique_ptr<BenchTable>> tables;
  auto& table = tables[{count, speeds}];
  if (!table) {
    table = std::make_unique<BenchTable>();
    table->file = testing::WriteTable(table->dir.Path(), MakeRecords(count, speeds));
  }
  return *table;
}

}  // namespace znt::bench
