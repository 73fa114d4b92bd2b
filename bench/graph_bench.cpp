// DrawGraph on the raster surface: whole redraws (both table passes included) at screen
// sizes, against filling the same picture white, which no redraw can beat.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/table_cursor.h"
#include "graph/drawing_surface.h"
#include "graph/graph_view.h"
#include "graph/raster_surface.h"
#include "support/test_support.h"

namespace znt {
namespace {

// n calculated points: speeds from -100 to 200 m/h, values on the line 0.8 V + 60 with a
// little scatter, every seventh point rejected and every eleventh left out.
std::vector<MeasurementRecord> CalculatedPoints(int n) {
  std::vector<MeasurementRecord> records;
  for (int i = 0; i < n; ++i) {
    const double x = -100.0 + 300.0 * i / (n > 1 ? n - 1 : 1);
    const double y1 = 0.8 * x + 60;
    records.push_back(testing::MakeRecord({{Field::NUM, i + 1.0},
                                           {Field::X, x},
                                           {Field::Y, y1 + 3 * std::sin(i)},
                                           {Field::Y1, y1},
                                           {Field::METKA, i % 11 == 0 ? 0 : 1},
                                           {Field::BRAK, i % 7 == 0 ? 1 : 0},
                                           {Field::VPOT, 75.0},
                                           {Field::A, 0.8},
                                           {Field::B, 60.0}}));
  }
  return records;
}

// A folder with the table, a cursor on it and a picture, as the window holds them.
struct GraphFixture {
  explicit GraphFixture(const std::vector<MeasurementRecord>& records)
      : table2(TableAtPath(testing::WriteTable(temp.Path(), records))) {}
  testing::TempDir temp;
  TableCursor table2;
  RasterSurface picture;
  GraphView view;
};

void Redraw(benchmark::State& state, const std::vector<MeasurementRecord>& records, std::int32_t w,
            std::int32_t h) {
  GraphFixture fixture(records);
  for (auto _ : state) {
    DrawGraph(true, fixture.table2, fixture.picture, fixture.view, w, h, ',');
    benchmark::DoNotOptimize(fixture.picture.Image().constBits());
  }
}

// Each redraw on a new picture, so that no text measured or rendered before is reused: the
// first redraw after start-up.
void ColdRedraw(benchmark::State& state, const std::vector<MeasurementRecord>& records,
                std::int32_t w, std::int32_t h) {
  GraphFixture fixture(records);
  for (auto _ : state) {
    RasterSurface picture;
    DrawGraph(true, fixture.table2, picture, fixture.view, w, h, ',');
    benchmark::DoNotOptimize(picture.Image().constBits());
  }
}

// What a redraw reads from the table, without drawing: both opens and every field the
// graph reads, the part of a redraw that belongs to the table engine.
void ReadGraphFields(benchmark::State& state, const std::vector<MeasurementRecord>& records) {
  GraphFixture fixture(records);
  for (auto _ : state) {
    double sum = 0;
    fixture.table2.Open();
    for (fixture.table2.First(); !fixture.table2.AtEnd(); fixture.table2.Next()) {
      for (const Field field : {Field::X, Field::Y, Field::Y1, Field::VPOT, Field::A, Field::B}) {
        sum += fixture.table2.ReadReal(field);
      }
    }
    fixture.table2.Close();
    fixture.table2.Open();
    for (fixture.table2.First(); !fixture.table2.AtEnd(); fixture.table2.Next()) {
      sum += fixture.table2.ReadReal(Field::X) + fixture.table2.ReadReal(Field::Y);
      sum += static_cast<double>(fixture.table2.ReadText(Field::NUM, ',').size());
      sum += fixture.table2.ReadInteger(Field::METKA) + fixture.table2.ReadInteger(Field::BRAK);
    }
    fixture.table2.Close();
    benchmark::DoNotOptimize(sum);
  }
}

// The two opens of a redraw alone: reading and checking the file, nothing decoded.
void OpenTwice(benchmark::State& state, const std::vector<MeasurementRecord>& records) {
  GraphFixture fixture(records);
  for (auto _ : state) {
    for (int pass = 0; pass < 2; ++pass) {
      fixture.table2.Open();
      benchmark::DoNotOptimize(fixture.table2.RecordCount());
      fixture.table2.Close();
    }
  }
}

void FillWhite(benchmark::State& state, std::int32_t w, std::int32_t h) {
  RasterSurface picture;
  for (auto _ : state) {
    picture.SetSize(w, h);
    picture.SetBrushColor(clWhite);
    picture.FillRect(0, 0, w, h);
    benchmark::DoNotOptimize(picture.Image().constBits());
  }
}

void BM_DrawGraph_1920x1080_50Points(benchmark::State& state) {
  Redraw(state, CalculatedPoints(50), 1920, 1080);
}
void BM_FillWhite_1920x1080(benchmark::State& state) { FillWhite(state, 1920, 1080); }

// A large table: 100,000 points, each with a label of its own.
void BM_DrawGraph_1920x1080_100000Points(benchmark::State& state) {
  Redraw(state, CalculatedPoints(100000), 1920, 1080);
}
void BM_ReadGraphFields_100000Points(benchmark::State& state) {
  ReadGraphFields(state, CalculatedPoints(100000));
}
void BM_OpenTwice_100000Points(benchmark::State& state) {
  OpenTwice(state, CalculatedPoints(100000));
}
void BM_DrawGraph_1920x1080_100000Points_Cold(benchmark::State& state) {
  ColdRedraw(state, CalculatedPoints(100000), 1920, 1080);
}

void BM_DrawGraph_3840x2160_1000Points(benchmark::State& state) {
  Redraw(state, CalculatedPoints(1000), 3840, 2160);
}
void BM_FillWhite_3840x2160(benchmark::State& state) { FillWhite(state, 3840, 2160); }

// A value range of 1000 with the step 2: 500 value ticks with their labels.
void BM_DrawGraph_1920x1080_ValueRange1000(benchmark::State& state) {
  std::vector<MeasurementRecord> records = CalculatedPoints(50);
  records.push_back(testing::Point(51, 50, 1000));
  Redraw(state, records, 1920, 1080);
}

// The worst the tick bound allows: every side of both axes at its limit of ticks.
void BM_DrawGraph_1920x1080_TickBound(benchmark::State& state) {
  Redraw(state, {testing::Point(1, -1e9, -1e9), testing::Point(2, 1e9, 1e9)}, 1920, 1080);
}
void BM_DrawGraph_1920x1080_TickBound_Cold(benchmark::State& state) {
  ColdRedraw(state, {testing::Point(1, -1e9, -1e9), testing::Point(2, 1e9, 1e9)}, 1920, 1080);
}
void BM_DrawGraph_1920x1080_50Points_Cold(benchmark::State& state) {
  ColdRedraw(state, CalculatedPoints(50), 1920, 1080);
}
void BM_DrawGraph_1920x1080_Value1e17(benchmark::State& state) {
  Redraw(state, {testing::Point(1, 1e17, 1e17)}, 1920, 1080);
}

BENCHMARK(BM_DrawGraph_1920x1080_50Points)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillWhite_1920x1080)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawGraph_1920x1080_100000Points)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawGraph_1920x1080_100000Points_Cold)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadGraphFields_100000Points)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenTwice_100000Points)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawGraph_3840x2160_1000Points)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillWhite_3840x2160)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawGraph_1920x1080_ValueRange1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawGraph_1920x1080_TickBound)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawGraph_1920x1080_TickBound_Cold)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawGraph_1920x1080_50Points_Cold)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawGraph_1920x1080_Value1e17)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace znt

int main(int argc, char** argv) {
  // Fonts need a QGuiApplication; no display is needed.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  int qt_argc = 1;
  char name[] = "graph_bench";
  char* qt_argv[] = {name, nullptr};
  QGuiApplication application(qt_argc, qt_argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
