// Timings of the LAS reader on a 100 MB file: a depth curve every 0.1 ft over a long
// interval plus 20 more curves, against two lower bounds: reading the bytes alone, and
// reading them while converting every value with std::from_chars and storing nothing.
//
//   las_bench [benchmark flags]     the timings (writes the file into the temporary folder)
//   las_bench --write-las FILE      writes the file only (for hyperfine and the memory run)
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "las/las_file.h"
#include "las/las_reader.h"

namespace {

constexpr int kCurves = 20;  // besides the depth
constexpr std::size_t kTargetBytes = 100u * 1000u * 1000u;

void WriteLas(const std::filesystem::path& file) {
  std::ofstream out(file, std::ios::binary);
  out << "~Version\r\nVERS. 2.0 : CWLS LOG ASCII STANDARD - VERSION 2.0\r\nWRAP. NO :\r\n"
      << "~Well\r\nSTRT.FT 1000.0 :\r\nSTEP.FT 0.1 :\r\nNULL. -999.25 :\r\n~Curve\r\n"
      << "DEPT.FT : depth\r\n";
  for (int c = 0; c < kCurves; ++c) out << "C" << c << ".UNIT : curve " << c << "\r\n";
  out << "~A\r\n";
  std::string line;
  char number[32];
  for (long row = 0; out.tellp() < static_cast<std::streamoff>(kTargetBytes); ++row) {
    line.clear();
    const double depth = 1000.0 + static_cast<double>(row) / 10.0;
    std::snprintf(number, sizeof number, "%.1f", depth);
    line += number;
    for (int c = 0; c < kCurves; ++c) {
      if ((row + c) % 97 == 0) {
        line += " -999.2500";
      } else {
        std::snprintf(number, sizeof number, " %9.4f",
                      static_cast<double>((row * 31 + c * 7) % 100000) / 37.0);
        line += number;
      }
    }
    line += "\r\n";
    out << line;
  }
}

const std::filesystem::path& BenchFile() {
  static const std::filesystem::path file = [] {
    const auto path = std::filesystem::temp_directory_path() / "znt-las-bench-100mb.las";
    if (!std::filesystem::exists(path)) WriteLas(path);
    return path;
  }();
  return file;
}

void ReadLas(benchmark::State& state) {
  std::size_t rows = 0;
  for (auto _ : state) {
    const znt::LasFile las = znt::ReadLasFile(BenchFile());
    rows = las.rows;
    benchmark::DoNotOptimize(las.curves.back().values.data());
  }
  state.counters["rows"] = static_cast<double>(rows);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(std::filesystem::file_size(BenchFile())));
}

// Reads the file in the reader's 1 MiB pieces; `convert` also runs from_chars over every
// blank-separated word of the data.
void Scan(benchmark::State& state, bool convert) {
  std::vector<char> buffer(std::size_t{1} << 20);
  for (auto _ : state) {
    std::FILE* file = std::fopen(BenchFile().c_str(), "rb");
    double sum = 0.0;
    std::size_t got = 0;
    while ((got = std::fread(buffer.data(), 1, buffer.size(), file)) > 0) {
      if (!convert) continue;
      const char* at = buffer.data();
      const char* const end = at + got;
      while (at < end) {
        while (at < end && (*at == ' ' || *at == '\r' || *at == '\n')) ++at;
        double value = 0.0;
        const auto result = std::from_chars(at, end, value);
        sum += value;
        at = result.ptr == at ? at + 1 : result.ptr;
      }
    }
    std::fclose(file);
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(std::filesystem::file_size(BenchFile())));
}

void ReadBytesOnly(benchmark::State& state) { Scan(state, false); }
void ReadAndFromChars(benchmark::State& state) { Scan(state, true); }

BENCHMARK(ReadLas)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(ReadBytesOnly)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(ReadAndFromChars)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--write-las") == 0) {
    WriteLas(argv[2]);
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
