// DrawGraph on data at the edges of what a picture can show: ranges far too long or far
// too short for it, sizes of nothing, a table that cannot be read.
#include <gtest/gtest.h>

#include <QImage>
#include <chrono>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/table_cursor.h"
#include "graph/draw_graph_fixture.h"
#include "graph/graph_test_support.h"
#include "graph/graph_ticks.h"
#include "graph/graph_view.h"
#include "graph/raster_surface.h"
#include "support/test_support.h"

namespace znt {
namespace {

using testing::ColorAt;
using testing::CountIf;
using testing::DrawnTable;
using testing::IsSpeedTick;
using testing::IsValueTick;
using testing::kMax;
using testing::kMin;
using testing::kTextHeight;
using testing::Record;
using testing::RecordingSurface;
using testing::Texts;
using testing::TickLabels;

TEST(DrawGraph, TickLoopsEndAfterTheirBoundWhateverTheRange) {
  // 1e17: adding the step 2 stops changing t long before the end; 1e9 would ask for 5e8
  // ticks a side. Each side ends after 5,000 ticks (written out: a changed bound must fail).
  const struct {
    const char* name;
    std::vector<MeasurementRecord> records;
    std::size_t speed_ticks, value_ticks;  // drawn
  } cases[] = {
      {"1e17", {Record(1, 1e17, 1e17)}, 5000, 5000},
      {"+-1e9", {Record(1, -1e9, -1e9), Record(2, 1e9, 1e9)}, 10000, 10000},
      {"+-1.7e308", {Record(1, -1.7e308, -1.7e308), Record(2, 1.7e308, 1.7e308)}, 10000, 10000},
      {"value range 1000", {Record(1, 5, 1000)}, 2, 500},
  };
  for (const auto& c : cases) {
    RecordingSurface recording;
    DrawnTable drawn(c.records, recording, 1920, 1080);
    EXPECT_EQ(CountIf(recording, IsSpeedTick), c.speed_ticks) << c.name;
    EXPECT_EQ(CountIf(recording, IsValueTick), c.value_ticks) << c.name;
  }
  RecordingSurface full;
  DrawnTable drawn({Record(1, 5, 1000)}, full, 1920, 1080);
  const auto labels = Texts(TickLabels(full, IsValueTick));
  EXPECT_EQ(labels.front(), "2");
  EXPECT_EQ(labels.back(), "1000");

  // The same on the raster surface, in reasonable time even unoptimised.
  RasterSurface raster;
  const auto start = std::chrono::steady_clock::now();
  DrawnTable worst({Record(1, -1e9, -1e9), Record(2, 1e9, 1e9)}, raster, 1920, 1080);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

TEST(DrawGraph, HugeScalesClampPixelPositions) {
  // Ranges far below one unit make the scales enormous (or infinite): the positions are
  // clamped to the 32-bit range and the drawing goes on.
  RecordingSurface recording;
  DrawnTable drawn({Record(1, -1e-300, 1e-300)}, recording, 300, 200);
  const GraphView& view = drawn.View();
  EXPECT_EQ(view.ScaleX, 250 / (1e-300 * 1.1));
  EXPECT_EQ(view.ShiftX, 227);
  const auto blocks = recording.CallsOf("Rectangle");
  std::vector<std::vector<std::int32_t>> speed, value;
  for (const auto& block : blocks) {
    if (IsSpeedTick(block) || (block.pen == clGray && block.args[0] == kMin)) {
      speed.push_back(block.args);
    }
    if (IsValueTick(block) || (block.pen == clGray && block.args[1] == kMin)) {
      value.push_back(block.args);
    }
  }
  // Speed ticks at 0 and -10 (far left), the value tick at 0.1 (far above).
  EXPECT_EQ(speed, (std::vector<std::vector<std::int32_t>>{{251, 173, 253, 177},
                                                           {kMin, 173, kMin + 1, 177}}));
  EXPECT_EQ(value, (std::vector<std::vector<std::int32_t>>{{250, kMin, 254, kMin + 1}}));
  const auto labels = recording.CallsOf("TextOut");
  EXPECT_EQ(labels[3].args, (std::vector<std::int32_t>{kMin, 175 + kTextHeight / 2}));  // "-10"

  // The smallest range there is: the scale overflows to infinity.
  RecordingSurface infinite;
  DrawnTable drawn_infinite({Record(1, -5e-324, 5e-324)}, infinite, 300, 200);
  EXPECT_EQ(drawn_infinite.View().ScaleX, std::numeric_limits<double>::infinity());
  EXPECT_EQ(drawn_infinite.View().ShiftX, kMax);
  EXPECT_EQ(infinite.CallsOf("MoveTo")[0].args[0], kMax);  // the value axis, far right

  RasterSurface raster;
  DrawnTable drawn_raster({Record(1, -1e-300, 1e-300)}, raster, 300, 200);
  EXPECT_EQ(ColorAt(raster.Image(), 252, 100), clBlack);  // the value axis at the origin
}

TEST(DrawGraph, SizesOfZeroOrBelowDrawOnAnEmptyPicture) {
  const std::int32_t sizes[][2] = {{0, 0}, {-10, 200}, {300, -5}, {kMin, kMin}, {kMax, 0}};
  for (const auto& size : sizes) {
    RasterSurface raster;
    DrawnTable drawn(testing::WorkedExample(), raster, size[0], size[1]);
    EXPECT_TRUE(raster.Image().isNull()) << size[0] << "x" << size[1];
    EXPECT_GT(drawn.View().ScaleX, 0) << size[0] << "x" << size[1];
    EXPECT_FALSE(drawn.Table2().IsOpen());
  }
  // Exactly 50 pixels: both scales 0, every point on column 25 and row 25.
  RecordingSurface recording;
  DrawnTable fifty(testing::WorkedExample(), recording, 50, 50);
  EXPECT_EQ(fifty.View().ScaleX, 0.0);
  EXPECT_EQ(fifty.View().ScaleY, 0.0);
  for (const auto& circle : recording.CallsOf("Ellipse")) {
    EXPECT_EQ(circle.args, (std::vector<std::int32_t>{22, 22, 28, 28}));
  }
  EXPECT_EQ(PointerReadout(30, 30, fifty.View(), 50).Bytes(), "...");
}

TEST(DrawGraph, APictureTooLargeFailsBeforeTheTableIsRead) {
  testing::TempDir temp;
  TableCursor table2(TableAtPath(testing::WriteTable(temp.Path(), testing::WorkedExample())));
  RasterSurface raster;
  raster.SetSize(4, 4);
  const QImage before = raster.Image();
  GraphView view;
  EXPECT_THROW(DrawGraph(true, table2, raster, view, 100000, 100000, '.'), std::runtime_error);
  EXPECT_TRUE(raster.Image() == before);
  EXPECT_FALSE(table2.IsOpen());
  EXPECT_EQ(view.ScaleX, 0.0);
}

TEST(DrawGraph, ATableThatCannotBeOpenedEndsTheCallOnTheWhitePicture) {
  testing::TempDir temp;
  TableCursor table2(TableAtPath(temp.Path() / "zNT.DBF"));  // no such file
  RasterSurface raster;
  GraphView view;
  EXPECT_ANY_THROW(DrawGraph(true, table2, raster, view, 40, 30, '.'));
  QImage white(40, 30, QImage::Format_RGB32);
  white.fill(0xFFFFFFFFu);
  EXPECT_TRUE(raster.Image() == white);
  EXPECT_EQ(view.MarginX, 25);
  EXPECT_EQ(view.ScaleX, 0.0);  // the scales are not reached
}

TEST(DrawGraph, AFieldThatCannotBeReadLeavesTable2Closed) {
  testing::TempDir temp;
  const auto file = testing::WriteTable(temp.Path(), {testing::Point(1, 10, 25)});
  testing::DamageField(file, 0, Field::Y1, "abc");
  TableCursor table2(TableAtPath(file));
  RasterSurface raster;
  GraphView view;
  EXPECT_ANY_THROW(DrawGraph(true, table2, raster, view, 40, 30, '.'));
  // Left open, it would keep this reading for the next command instead of the file.
  EXPECT_FALSE(table2.IsOpen());
}

}  // namespace
}  // namespace znt
