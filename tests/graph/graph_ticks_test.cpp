/*
 * Checks how axis ticks are stepped and that leaving out hidden labels changes no pixel. The first
 * test pins the tick values: repeated additions, where they stop and the cap on their number. The
 * second draws the same axes twice, with the functions under test and with DrawEveryTick, a plain
 * reference that draws each label, and compares the images. A recording surface then counts calls,
 * because equal pictures alone would not show that labels are left out.
 */
#include "graph/graph_ticks.h"

#include <gtest/gtest.h>

#include <QImage>
#include <cstdint>
#include <string>
#include <vector>

#include "graph/graph_test_support.h"
#include "graph/graph_view.h"
#include "graph/raster_surface.h"

namespace znt {
namespace {

TEST(GraphTicks, TickValuesMoveByRepeatedAdditionAndStopWhenTheyCannotMove) {
  // The start is not a tick, and stepping goes on while the last value is below the limit. Ten
  // additions of 0.1 give 0.9999999999999999, so an eleventh follows and ends past 1. With start +
  // i * step the tenth would be exactly 1 and the last.
  EXPECT_EQ(TicksUp(0, 1, 0.1).size(), 11u);
  EXPECT_EQ(TicksUp(0, 1, 0.1)[2], 0.30000000000000004);
  EXPECT_EQ(TicksUp(0, 1, 0.1)[10], 1.0999999999999999);
  EXPECT_EQ(TicksDown(0, -1, 0.25), (std::vector<double>{-0.25, -0.5, -0.75, -1}));
  EXPECT_EQ(TicksUp(-10, 1, 10), (std::vector<double>{0, 10}));
  EXPECT_TRUE(TicksUp(0, 0, 2).empty());
  EXPECT_TRUE(TicksDown(10, 10, 10).empty());
  // From 2^54 on, t + 2 == t.
  const double stuck = 18014398509481984.0;
  EXPECT_TRUE(TicksUp(stuck, 1e300, 2).empty());
  EXPECT_TRUE(TicksDown(-stuck, -1e300, 2).empty());
  // Below 2^54 doubles lie 2 apart, so two additions still move. At stuck the next sum rounds back
  // to itself and the stepping ends.
  EXPECT_EQ(TicksUp(stuck - 4, 1e300, 2), (std::vector<double>{stuck - 2, stuck}));
  // The bound is 5,000 ticks a side, written out: a changed bound must fail here. It is
  // exactly enough for a range of 10,000 at the step 2.
  EXPECT_EQ(TicksUp(0, 1e17, 2).size(), 5000u);
  EXPECT_EQ(TicksUp(0, 1e17, 2).back(), 10000.0);
  EXPECT_EQ(TicksUp(0, 10000, 2).size(), 5000u);
  EXPECT_EQ(TicksDown(0, -10000, 2).back(), -10000.0);
}

// The ticks of both axes as the drawing steps describe them: every tick's block, then its
// label, each label drawn.
void DrawEveryTick(DrawingSurface& surface, const GraphView& view, double min_x, double max_x,
                   double min_y, double max_y, std::int32_t x0, std::int32_t y0, std::int32_t h) {
  const auto label = [&](std::int32_t x, std::int32_t y, const Cp1251Text& text) {
    surface.SetFontColor(clGray);
    surface.SetBrushColor(clWhite);
    surface.TextOut(x, y, text);
  };
  const auto block = [&](std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
    surface.SetPenColor(clGray);
    surface.SetBrushColor(clWhite);
    surface.Rectangle(x1, y1, x2, y2);
  };
  const auto speed_tick = [&](double t) {
    const std::int32_t px = PixelX(view, t);
    const Cp1251Text text = Cp1251Text::FromAscii(std::to_string(RoundEven(t)));
    block(px - 1, y0 - 2, px + 1, y0 + 2);
    label(px - surface.TextWidth(text) / 2, y0 + surface.TextHeight(text) / 2, text);
  };
  const double speed_step = SpeedTickStep(max_x - min_x);
  if (min_x < 0) {
    // Starting one step beyond zero makes 0 the first tick. A range with zero inside it gets that
    // tick from both loops.
    for (const double t : TicksDown(speed_step, min_x, speed_step)) speed_tick(t);
  }
  if (max_x > 0) {
    for (const double t : TicksUp(-speed_step, max_x, speed_step)) speed_tick(t);
  }
  const double value_step = ValueTickStep(max_y - min_y);
  if (min_y < 0) {
    // The start is 0 here, so the first value tick lies one step away and none is drawn at 0.
    for (const double t : TicksDown(0, min_y, value_step)) {
      const std::int32_t py = PixelY(view, t, h);
      const Cp1251Text text = Cp1251Text::FromAscii(std::to_string(RoundEven(t)));
      block(x0 - 2, py - 1, x0 + 2, py + 1);
      label(x0 - surface.TextWidth(text) / 2, py + surface.TextHeight(text) / 2, text);
    }
  }
  if (max_y > 0) {
    for (const double t : TicksUp(0, max_y, value_step)) {
      const std::int32_t py = PixelY(view, t, h);
      const Cp1251Text text = Cp1251Text::FromAscii(std::to_string(RoundEven(t)));
      block(x0 - 2, py - 1, x0 + 2, py + 1);
      label(x0 + surface.TextWidth(text) / 2, py - surface.TextHeight(text) / 2, text);
    }
  }
}

TEST(GraphTicks, LeavingOutCoveredLabelsDrawsTheSamePicture) {
  const struct {
    const char* name;
    double min_x, max_x, min_y, max_y;
  } cases[] = {
      {"dense: a range of 2e9 on 250 pixels", -1e9, 1e9, -1e9, 1e9},
      {"a few ticks per pixel", -2600, 1900, -700, 450},
      {"labels overlapping their neighbours", -300, 700, -30, 60},
      {"sparse", -160, 40, -1, 3},
      {"one side only", 0, 1e6, 0, 5e3},
  };
  constexpr std::int32_t kW = 300, kH = 200;
  for (const auto& c : cases) {
    GraphView view;
    // In the sparse case ScaleX is 250 / 220 = 1.136, ShiftX is RoundEven(181.8) = 182 and x0 is
    // 207. x0 and y0 must use the margin of 25 that PixelX and PixelY use, or axes and ticks would
    // part.
    view.ScaleX = (kW - 50) / ((c.max_x - c.min_x) * 1.1);
    view.ScaleY = (kH - 50) / ((c.max_y - c.min_y) * 1.1);
    view.ShiftX = RoundEven(-c.min_x * view.ScaleX);
    view.ShiftY = RoundEven(-c.min_y * view.ScaleY);
    const std::int32_t x0 = 25 + view.ShiftX;
    const std::int32_t y0 = kH - 25 - view.ShiftY;

    RasterSurface drawn;
    drawn.SetSize(kW, kH);
    drawn.FillRect(0, 0, kW, kH);
    DrawSpeedTicks(drawn, view, c.min_x, c.max_x, y0);
    DrawValueTicks(drawn, view, c.min_y, c.max_y, x0, kH);
    RasterSurface expected;
    expected.SetSize(kW, kH);
    expected.FillRect(0, 0, kW, kH);
    DrawEveryTick(expected, view, c.min_x, c.max_x, c.min_y, c.max_y, x0, y0, kH);
    // Labels are opaque, so later ones can cover earlier ones. The images agree only if a label
    // left out would have shown no pixel in the end.
    EXPECT_TRUE(drawn.Image() == expected.Image()) << c.name;
  }

  // In the dense case almost every label is left out; every block is drawn.
  GraphView view;
  view.ScaleX = 250 / 2.2e9;
  view.ScaleY = 150 / 2.2e9;
  testing::RecordingSurface recording;
  DrawSpeedTicks(recording, view, -1e9, 1e9, 100);
  DrawValueTicks(recording, view, -1e9, 1e9, 150, 200);
  // Both sides of both axes stop at the cap of 5,000 ticks.
  EXPECT_EQ(recording.CallsOf("Rectangle").size(), 4u * 5000u);
  EXPECT_LT(recording.CallsOf("TextOut").size(), 100u);
}

}  // namespace
}  // namespace znt
