/*
 * Draws small tables, written to a temporary folder, with DrawGraph and checks the outcome in two
 * ways: as the calls kept by a RecordingSurface, whose text metrics are fixed, and as the pixels
 * of a RasterSurface. DrawGraph also fills a GraphView, which the tests pass to PixelX, PixelY and
 * PointerReadout to work out expected positions. For a table with records the calls come in a
 * fixed order: size, white fill, the two axes, fitted line, speed ticks, value ticks, then bar,
 * caption, point numbers and circles. Several tests rely on that order, taking the third MoveTo as
 * the fitted line or the call after a tick as its label.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/cp1251.h"
#include "core/table_cursor.h"
#include "graph/draw_graph_fixture.h"
#include "graph/graph_test_support.h"
#include "graph/graph_ticks.h"
#include "graph/graph_view.h"
#include "graph/raster_surface.h"
#include "support/test_support.h"

namespace znt {
namespace {

using testing::Bytes1251;
using testing::BytesOf;
using testing::ColorAt;
using testing::Cp;
using testing::CpText;
using testing::DrawnTable;
using testing::HalfWidth;
using testing::IsSpeedTick;
using testing::IsValueTick;
using testing::kTextHeight;
using testing::MakeRecord;
using testing::OriginRecord;
using testing::Record;
using testing::RecordingSurface;
using testing::SurfaceCall;
using testing::Texts;
using testing::TickLabels;

// Compares the calls with what they draw: the colours that matter for each kind.
void ExpectCalls(const std::vector<SurfaceCall>& actual, const std::vector<SurfaceCall>& expected) {
  // A difference in length ends the helper here, before expected[i] could be read past its end. It
  // returns from the helper only, so the calling test still runs its remaining checks.
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < actual.size(); ++i) {
    const SurfaceCall& a = actual[i];
    const SurfaceCall& e = expected[i];
    SCOPED_TRACE("call " + std::to_string(i) + " " + e.op + " " + e.text);
    EXPECT_EQ(a.op, e.op);
    EXPECT_EQ(a.args, e.args);
    EXPECT_EQ(a.text, e.text);
    // The pen counts only for calls that draw a line or an outline. Expected FillRect and TextOut
    // entries hold 0 in its place, and that 0 is never compared.
    if (e.op == "LineTo" || e.op == "Rectangle" || e.op == "Ellipse") {
      EXPECT_EQ(a.pen, e.pen);
    }
    if (e.op == "FillRect" || e.op == "Rectangle" || e.op == "Ellipse" || e.op == "TextOut") {
      EXPECT_EQ(a.brush, e.brush);
    }
    if (e.op == "TextOut") {
      EXPECT_EQ(a.font, e.font);
    }
  }
}

TEST(DrawGraph, WhileDisabledTouchesNeitherPictureNorViewNorTable) {
  testing::TempDir temp;
  // No table exists: a disabled call must not even open it.
  TableCursor table2(TableAtPath(temp.Path() / "zNT.DBF"));
  GraphView view;
  // An enabled call sets MarginX to 25, so finding 7 again afterwards shows that the view was left
  // alone.
  view.ScaleX = 3;
  view.MarginX = 7;
  RecordingSurface recording;
  DrawGraph(false, table2, recording, view, 300, 200, '.');
  EXPECT_TRUE(recording.Calls().empty());
  EXPECT_EQ(view.ScaleX, 3);
  EXPECT_EQ(view.MarginX, 7);
  EXPECT_FALSE(table2.IsOpen());

  RasterSurface raster;
  // A small red picture makes a change visible: an enabled call would resize it to 300 x 200 and
  // fill it white.
  raster.SetSize(5, 4);
  raster.SetBrushColor(clRed);
  raster.FillRect(0, 0, 5, 4);
  const QImage before = raster.Image();
  DrawGraph(false, table2, raster, view, 300, 200, '.');
  EXPECT_TRUE(raster.Image() == before);
}

TEST(DrawGraph, AnEmptyTableGivesAWhitePictureAndUnitScales) {
  RecordingSurface recording;
  testing::TempDir temp;
  TableCursor table2(TableAtPath(testing::WriteTable(temp.Path(), {})));
  GraphView view;
  // The margins and ShiftX start away from the values expected below, so the 25s and the 0 must
  // come from the call and cannot be left over.
  view.MarginX = 7;
  view.MarginY = 9;
  view.ShiftX = 4;
  DrawGraph(true, table2, recording, view, 300, 200, '.');
  // With no records the drawing stops after the white fill: no axes, ticks or caption follow.
  ExpectCalls(recording.Calls(),
              {{"SetSize", {300, 200}}, {"FillRect", {0, 0, 300, 200}, "", 0, clWhite}});
  EXPECT_EQ(view.ScaleX, 1.0);
  EXPECT_EQ(view.ScaleY, 1.0);
  EXPECT_EQ(view.ShiftX, 0);
  EXPECT_EQ(view.ShiftY, 0);
  EXPECT_EQ(view.MarginX, 25);
  EXPECT_EQ(view.MarginY, 25);
  EXPECT_FALSE(table2.IsOpen());
  // With unit scales and no shift the readout is the distance from the margins: V = 100 - 25 = 75,
  // value = 300 - 25 - 100 = 175. The height is an argument of its own, so 300 can be used
  // although the picture was drawn 200 high.
  EXPECT_EQ(PointerReadout(100, 100, view, 300), CpText("V=75.0  Знач.=175.000"));

  RasterSurface raster;
  DrawGraph(true, table2, raster, view, 300, 200, '.');
  QImage white(300, 200, QImage::Format_RGB32);
  white.fill(0xFFFFFFFFu);
  EXPECT_TRUE(raster.Image() == white);
}

TEST(DrawGraph, OneRecordAtTheOriginDrawsEveryStepInOrder) {
  RecordingSurface recording;
  DrawnTable drawn({OriginRecord()}, recording, 300, 200);
  const GraphView& view = drawn.View();
  // The two margins of 25 leave 250 of 300 columns and 150 of 200 rows. All the data is 0, so the
  // range has no width and counts as 1, and the factor 1.1 leaves some room past the largest
  // value.
  EXPECT_EQ(view.ScaleX, 250 / 1.1);
  EXPECT_EQ(view.ScaleY, 150 / 1.1);
  EXPECT_EQ(view.ShiftX, 0);
  EXPECT_EQ(view.ShiftY, 0);
  EXPECT_FALSE(drawn.Table2().IsOpen());

  const Color black = clBlack, white = clWhite, gray = clGray;
  const std::string values = Cp("Значения");
  const std::string speed = Cp("Vпр");
  // After the arguments each entry gives text, pen, brush and font, with trailing ones left out
  // where ExpectCalls ignores them. The record has no A and B, so the fitted line lies on the
  // speed axis and runs from speed 0 to 1.
  std::vector<SurfaceCall> expected = {
      {"SetSize", {300, 200}},
      {"FillRect", {0, 0, 300, 200}, "", 0, white},
      {"MoveTo", {25, 25}},
      {"LineTo", {25, 175}, "", black},
      {"TextOut", {25 - HalfWidth(values), 25 - 2 * (kTextHeight / 2)}, values, 0, white, black},
      {"MoveTo", {25, 175}},
      {"LineTo", {275, 175}, "", black},
      {"TextOut", {275, 175 + kTextHeight / 2}, speed, 0, white, black},
      {"MoveTo", {25, 175}},
      {"LineTo", {25 + 227, 175}, "", clBlue},  // 250 / 1.1 = 227.27 pixels per unit
      // Speed ticks at 0 and 10; the one at 10 lies far beyond the right edge.
      {"Rectangle", {24, 173, 26, 177}, "", gray, white},
      {"TextOut", {25 - HalfWidth("0"), 175 + kTextHeight / 2}, "0", 0, white, gray},
      {"Rectangle", {2297, 173, 2299, 177}, "", gray, white},
      {"TextOut", {2298 - HalfWidth("10"), 175 + kTextHeight / 2}, "10", 0, white, gray},
  };
  // Eleven value ticks, each the one before plus 0.1.
  const double ticks[] = {0.1,
                          0.2,
                          0.30000000000000004,
                          0.4,
                          0.5,
                          0.6,
                          0.7,
                          0.7999999999999999,
                          0.8999999999999999,
                          0.9999999999999999,
                          1.0999999999999999};
  // A row is 175 less the rounded tick times the scale: 0.1 * 136.36 = 13.6 gives 14 and row 161.
  // The repeated additions reach only 0.9999999999999999 after ten steps, just short of the end at
  // 1, so an eleventh tick follows at row 25.
  const std::int32_t rows[] = {161, 148, 134, 120, 107, 93, 80, 66, 52, 39, 25};
  // Labels are the ticks rounded to whole numbers, with halves going to the even neighbour: 0.5
  // reads 0, while 0.6 already reads 1.
  const char* labels[] = {"0", "0", "0", "0", "0", "1", "1", "1", "1", "1", "1"};
  for (int i = 0; i < 11; ++i) {
    EXPECT_EQ(PixelY(view, ticks[i], 200), rows[i]) << ticks[i];
    // The block is 4 wide and 2 high around the axis column 25. Its label is moved right by half
    // its own width and up by half the text height, 13 / 2 = 6 rows.
    expected.push_back({"Rectangle", {23, rows[i] - 1, 27, rows[i] + 1}, "", gray, white});
    expected.push_back({"TextOut",
                        {25 + HalfWidth(labels[i]), rows[i] - kTextHeight / 2},
                        labels[i],
                        0,
                        white,
                        gray});
  }
  const std::string caption = Cp("Vпот=") + "0";
  // These calls come after all ticks, so on a real picture they cover the ticks near the origin.
  // The bar reaches 20 rows above and below the speed axis, and the point's number ends at the
  // point's column, one full text width of 7 to its left.
  expected.insert(expected.end(),
                  {
                      {"Rectangle", {24, 155, 26, 195}, "", black, black},
                      {"TextOut", {25, 175 - 3 * kTextHeight}, caption, 0, white, black},
                      {"TextOut", {25 - 7, 175 - 2 * kTextHeight}, "1", 0, white, clRed},
                      {"Ellipse", {22, 172, 28, 178}, "", clRed, clPurple},
                  });
  ExpectCalls(recording.Calls(), expected);
  EXPECT_EQ(PointerReadout(25, 175, view, 200), CpText("V=0.0  Знач.=0.000"));
}

// The pixels of the cell of `text` drawn alone at (x, y) on a white picture like `drawn`.
void ExpectTextCell(const RasterSurface& drawn, std::int32_t x, std::int32_t y,
                    const Cp1251Text& text, Color font) {
  // The same text goes alone onto a picture of equal size, so the comparison doesn't depend on
  // which font the machine supplies.
  RasterSurface alone;
  alone.SetSize(drawn.Width(), drawn.Height());
  alone.SetBrushColor(clWhite);
  alone.SetFontColor(font);
  alone.TextOut(x, y, text);
  const int width = drawn.TextWidth(text);
  const int height = drawn.TextHeight(text);
  // A width of 0 would leave the loops below with nothing to compare, and the check would pass
  // without testing anything.
  ASSERT_GT(width, 0);
  // The cell is cut to the picture, because a text may start or end outside it, where there is no
  // pixel to read. The first differing pixel ends the helper, so one misplaced text doesn't report
  // every pixel.
  for (int row = std::max(y, 0); row < std::min(y + height, drawn.Height()); ++row) {
    for (int column = std::max(x, 0); column < std::min(x + width, drawn.Width()); ++column) {
      ASSERT_EQ(ColorAt(drawn.Image(), column, row), ColorAt(alone.Image(), column, row))
          << Utf8FromCp1251(text) << " at " << column << "," << row;
    }
  }
}

TEST(DrawGraph, OneRecordAtTheOriginOnTheRasterSurface) {
  RasterSurface raster;
  DrawnTable drawn({OriginRecord()}, raster, 300, 200);
  const QImage& image = raster.Image();
  ASSERT_EQ(image.size(), QSize(300, 200));
  struct Pixel {
    int x, y;
    Color color;
    const char* what;
  };
  // Right and bottom ends are left out, as is the last pixel of a line: the circle from 22 to 28
  // has its right edge at column 27, and the line to 252 colours up to 251. Where shapes overlap,
  // the one drawn last gives the colour.
  const Pixel pixels[] = {
      {299, 0, clWhite, "top right corner"},
      {0, 199, clWhite, "bottom left corner"},
      // The vertical axis from row 25 down to the origin, which it leaves out.
      {25, 100, clBlack, "vertical axis"},
      {25, 26, clBlack, "vertical axis, top"},
      // The horizontal axis to column 274, the fitted line over it to column 251.
      {150, 175, clBlue, "line over the axis"},
      {251, 175, clBlue, "line's end"},
      {252, 175, clBlack, "axis past the line"},
      {274, 175, clBlack, "axis's end"},
      {275, 174, clWhite, "past the axis"},
      // The flow-velocity bar: columns 24 and 25, rows 155 to 194.
      {24, 165, clBlack, "bar, left column"},
      {25, 165, clBlack, "bar, right column"},
      {25, 155, clBlack, "bar's top"},
      {23, 165, clWhite, "left of the bar"},
      {26, 165, clWhite, "right of the bar"},
      // The point: a red circle filled purple at the origin.
      {24, 174, clPurple, "point's fill"},
      {22, 174, clRed, "point's left edge"},
      {27, 175, clRed, "point's right edge"},
      {22, 172, clWhite, "outside the point"},
  };
  for (const Pixel& p : pixels) {
    EXPECT_EQ(ColorAt(image, p.x, p.y), p.color) << p.what << " at " << p.x << "," << p.y;
  }
  // Value ticks: solid gray 4 x 2 blocks centred on the axis.
  // (those nearer the origin lie under the bar, the caption and the point's number)
  for (const int row : {120, 107, 93, 80, 66, 52, 39, 25}) {
    // The recorded block runs from 23 to 27 and from row - 1 to row + 1 without its far edges,
    // which leaves columns 23 to 26 and two rows.
    for (int x = 23; x <= 26; ++x) {
      EXPECT_EQ(ColorAt(image, x, row - 1), clGray) << x << "," << row;
      EXPECT_EQ(ColorAt(image, x, row), clGray) << x << "," << row;
    }
  }
  // Texts that nothing drawn later covers, at the places their metrics give.
  const int height = raster.TextHeight(CpText("0"));
  ExpectTextCell(raster, 275, 175 + height / 2, CpText("Vпр"), clBlack);
  ExpectTextCell(raster, 25, 175 - 3 * height, CpText("Vпот=0"), clBlack);
  const Cp1251Text one = CpText("1");
  // The raster font has its own metrics, so the offset is the measured width and not the recording
  // surface's 7.
  ExpectTextCell(raster, 25 - raster.TextWidth(one), 175 - 2 * height, one, clRed);
}

TEST(DrawGraph, SpeedTicksOfANegativeRangeRunFromZeroPastTheEnds) {
  RecordingSurface recording;
  DrawnTable drawn({Record(1, -160, 1), Record(2, 40, 1)}, recording, 300, 200);
  const GraphView& view = drawn.View();
  EXPECT_EQ(view.ScaleX, 250 / (200 * 1.1));
  // The shift moves the origin right by the negative part of the range: 160 * 1.136 = 181.8 gives
  // 182. Speed -160 then falls exactly on the left margin and speed 0 on column 207.
  EXPECT_EQ(view.ShiftX, RoundEven(160 * view.ScaleX));
  EXPECT_EQ(PixelX(view, -160), 25);
  const std::vector<SurfaceCall> labels = TickLabels(recording, IsSpeedTick);
  // The ticks run from 0 downwards first, then start again at 0 and go up, so 0 is drawn twice.
  // Each side ends with the first tick at or past its end: -200 for -160 and 50 for 40.
  EXPECT_EQ(Texts(labels),
            (std::vector<std::string>{"0", "-50", "-100", "-150", "-200", "0", "50"}));
  const double ticks[] = {0, -50, -100, -150, -200, 0, 50};
  std::vector<SurfaceCall> blocks = recording.CallsOf("Rectangle");
  std::vector<std::int32_t> columns;
  for (const auto& call : blocks) {
    // A speed block starts one column left of its tick, so adding 1 gives back the tick's own
    // column.
    if (IsSpeedTick(call)) columns.push_back(call.args[0] + 1);
  }
  ASSERT_EQ(columns.size(), 7u);
  for (std::size_t i = 0; i < 7; ++i) {
    EXPECT_EQ(columns[i], PixelX(view, ticks[i])) << ticks[i];
    EXPECT_EQ(labels[i].args[0], columns[i] - HalfWidth(labels[i].text)) << ticks[i];
  }
  // The tick is 227 pixels left of the origin at column 207, which gives -20, so it is drawn even
  // outside the picture.
  EXPECT_LT(columns[4], 25);  // -200 lies left of the left margin
}

TEST(DrawGraph, TickStepsChangeJustAboveTheirLimits) {
  // A range equal to a limit keeps the finer step, and only a larger one moves on: 100 gives the
  // speed step 10, 100.5 gives 50. Ranges of 1 or less share the value step 0.1, and 1e300 shows
  // that the largest steps have no upper limit.
  const struct {
    double range;
    double speed_step;
    double value_step;
  } cases[] = {
      {1000.5, 500, 2}, {1000, 100, 2}, {500.5, 100, 2}, {500, 50, 2},
      {100.5, 50, 2},   {100, 10, 2},   {10.5, 10, 2},   {10, 10, 1},
      {5.5, 10, 1},     {5, 10, 0.5},   {2.5, 10, 0.5},  {2, 10, 0.25},
      {1.5, 10, 0.25},  {1, 10, 0.1},   {0.5, 10, 0.1},  {1e300, 500, 2},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SpeedTickStep(c.range), c.speed_step) << c.range;
    EXPECT_EQ(ValueTickStep(c.range), c.value_step) << c.range;
  }

  // Drawn: a speed range of exactly 1000 gets the step 100, one of 1000.5 the step 500; a
  // value range of exactly 10 the step 1.
  RecordingSurface at_limit;
  // One record is enough for a full range, since ranges take in 0: speeds run from 0 to 1000 and
  // values from 0 to 10. A tick landing exactly on the end is the last one. Value ticks start one
  // step from 0, so the origin is labelled by the speed axis alone.
  DrawnTable limit({Record(1, 1000, 10)}, at_limit, 400, 300);
  EXPECT_EQ(Texts(TickLabels(at_limit, IsSpeedTick)),
            (std::vector<std::string>{"0", "100", "200", "300", "400", "500", "600", "700", "800",
                                      "900", "1000"}));
  EXPECT_EQ(Texts(TickLabels(at_limit, IsValueTick)),
            (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}));
  RecordingSurface above;
  DrawnTable beyond({Record(1, 1000.5, 10.5)}, above, 400, 300);
  // The tick before the end, 1000, is still below 1000.5, so one more step is drawn, to 1500. In
  // the same way the values go on to 12 for 10.5.
  EXPECT_EQ(Texts(TickLabels(above, IsSpeedTick)),
            (std::vector<std::string>{"0", "500", "1000", "1500"}));
  EXPECT_EQ(Texts(TickLabels(above, IsValueTick)),
            (std::vector<std::string>{"2", "4", "6", "8", "10", "12"}));
}

TEST(DrawGraph, ValueTickLabelsAreTheirRoundedWholeNumbers) {
  // The step 0.5 (range 3): 0.5, 1, 1.5, 2, 2.5, 3 read 0, 1, 2, 2, 2, 3; below the axis
  // the labels go under the tick, centred.
  RecordingSurface recording;
  DrawnTable drawn({Record(1, 1, 3), Record(2, 2, -0.75)}, recording, 300, 200);
  const auto labels = TickLabels(recording, IsValueTick);
  // The side below the axis comes first: -0.5 rounds to 0 and reads "0" without a sign, and -1 is
  // the first tick past -0.75. The side above follows from 0.5 to 3.
  EXPECT_EQ(Texts(labels), (std::vector<std::string>{"0", "-1", "0", "1", "2", "2", "2", "3"}));
  const std::int32_t x0 = 25 + drawn.View().ShiftX;
  const auto blocks = recording.CallsOf("Rectangle");
  std::size_t label = 0;
  for (const auto& block : blocks) {
    // The rectangles also include speed ticks and the bar. Skipping them keeps the label index in
    // step with the value ticks.
    if (!IsValueTick(block)) continue;
    const std::int32_t py = block.args[1] + 1;
    const auto& text = labels[label++];
    if (label <= 2) {  // below the axis: -0.5 and -1
      EXPECT_EQ(text.args,
                (std::vector<std::int32_t>{x0 - HalfWidth(text.text), py + kTextHeight / 2}));
    } else {
      EXPECT_EQ(text.args,
                (std::vector<std::int32_t>{x0 + HalfWidth(text.text), py - kTextHeight / 2}));
    }
  }
  EXPECT_EQ(label, 8u);
}

TEST(DrawGraph, NoNegativeDataPutsTheOriginAtTheBottomLeftMargins) {
  std::vector<MeasurementRecord> records = testing::WorkedExample();
  // The speed range takes in -VPOT as well as the X values. A positive VPOT would therefore make
  // it reach below 0 and move the origin right.
  for (auto& record : records) record[Field::VPOT] = -3.0;  // -VPOT = 3
  RecordingSurface recording;
  DrawnTable drawn(records, recording, 400, 300);
  EXPECT_EQ(drawn.View().ShiftX, 0);
  EXPECT_EQ(drawn.View().ShiftY, 0);
  // The first line is the value axis, starting at the top margin, and the second the speed axis,
  // starting at row 300 - 25 = 275.
  const auto lines = recording.CallsOf("MoveTo");
  EXPECT_EQ(lines[0].args, (std::vector<std::int32_t>{25, 25}));
  EXPECT_EQ(lines[1].args, (std::vector<std::int32_t>{25, 275}));
  for (const auto& label : TickLabels(recording, IsSpeedTick)) {
    EXPECT_EQ(label.text.find('-'), std::string::npos);
  }
  for (const auto& label : TickLabels(recording, IsValueTick)) {
    EXPECT_EQ(label.text.find('-'), std::string::npos);
  }
  EXPECT_EQ(Texts(TickLabels(recording, IsSpeedTick)).front(), "0");
  EXPECT_EQ(Texts(TickLabels(recording, IsValueTick)).front(), "2");
}

TEST(DrawGraph, PointFillsFollowTheIncludeAndRejectFlags) {
  // In these cases a flag counts only when it is above 0; empty and negative ones count as not
  // set. Without METKA the fill is white whatever BRAK says. With it, BRAK chooses yellow and its
  // absence purple, so {2, 2} is yellow and {1, -1} purple.
  const struct {
    FieldValue metka, brak;
    Color fill;
  } cases[] = {
      {0, 1, clWhite},  {1, 1, clYellow},  {1, 0, clPurple}, {{}, {}, clWhite},
      {2, 2, clYellow}, {1, -1, clPurple}, {-1, 0, clWhite}, {1, {}, clPurple},
  };
  std::vector<MeasurementRecord> records;
  records.reserve(8);
  for (int i = 0; i < 8; ++i) {
    // Speeds 10 apart lie about 74 pixels from each other on a picture 700 wide, so no circle
    // covers its neighbour when the pixels are read.
    records.push_back(MakeRecord({{Field::NUM, i + 1.0},
                                  {Field::X, 10.0 * (i + 1)},
                                  {Field::Y, 5.0},
                                  {Field::METKA, cases[i].metka},
                                  {Field::BRAK, cases[i].brak}}));
  }
  RecordingSurface recording;
  DrawnTable drawn(records, recording, 700, 200);
  const auto circles = recording.CallsOf("Ellipse");
  ASSERT_EQ(circles.size(), 8u);
  for (std::size_t i = 0; i < 8; ++i) {
    EXPECT_EQ(circles[i].pen, clRed) << i;
    EXPECT_EQ(circles[i].brush, cases[i].fill) << i;
  }

  RasterSurface raster;
  DrawnTable drawn_raster(records, raster, 700, 200);
  const GraphView& view = drawn_raster.View();
  for (int i = 0; i < 8; ++i) {
    const int px = PixelX(view, 10.0 * (i + 1));
    const int py = PixelY(view, 5.0, 200);
    EXPECT_EQ(ColorAt(raster.Image(), px, py), cases[i].fill) << i;
    // The circle reaches 3 pixels to each side of its point, so px - 3 is the leftmost column of
    // its outline.
    EXPECT_EQ(ColorAt(raster.Image(), px - 3, py), clRed) << i;
  }
}

TEST(DrawGraph, BarAndLineFollowTheLastRecordWhileTheCaptionShowsTheFirst) {
  const auto calculated = [](double num, double x, double y, double vpot, double a, double b) {
    return MakeRecord({{Field::NUM, num},
                       {Field::X, x},
                       {Field::Y, y},
                       {Field::VPOT, vpot},
                       {Field::A, a},
                       {Field::B, b},
                       {Field::METKA, 1}});
  };
  RecordingSurface recording;
  // In both records A * V + B is 0 at V = -VPOT: 1 * -2.5 + 2.5 and 2 * -7 + 14. The two have
  // different values throughout, which shows which record each part of the drawing uses.
  DrawnTable drawn({calculated(1, 10, 20, 2.5, 1, 2.5), calculated(2, 30, 40, 7, 2, 14)}, recording,
                   400, 300, ',');
  const GraphView& view = drawn.View();
  const std::int32_t y0 = 300 - 25 - view.ShiftY;
  const std::int32_t vx = PixelX(view, -7);
  EXPECT_EQ(vx, 25);  // -7 is the lowest speed
  const auto blocks = recording.CallsOf("Rectangle");
  // The bar is the one rectangle with a black pen; ticks have a gray one.
  const auto bar = std::find_if(blocks.begin(), blocks.end(),
                                [](const SurfaceCall& c) { return c.pen == clBlack; });
  ASSERT_NE(bar, blocks.end());
  EXPECT_EQ(bar->args, (std::vector<std::int32_t>{vx - 1, y0 - 20, vx + 1, y0 + 20}));
  const auto texts = recording.CallsOf("TextOut");
  const auto caption = std::find_if(texts.begin(), texts.end(), [](const SurfaceCall& c) {
    // Searching backwards from position 0 can match only at the start of the text, so this asks
    // whether it begins with the caption's prefix.
    return c.text.rfind(Cp("Vпот="), 0) == 0;
  });
  ASSERT_NE(caption, texts.end());
  EXPECT_EQ(caption->text, Cp("Vпот=2,5"));
  // The text comes from the first record, with the comma as separator, but the place is that of
  // the bar, which belongs to the last.
  EXPECT_EQ(caption->args, (std::vector<std::int32_t>{vx, y0 - 3 * kTextHeight}));
  // The line 2 V + 14 from V = -7 (value 0) to V = 30 (value 74).
  const auto moves = recording.CallsOf("MoveTo");
  const auto draws = recording.CallsOf("LineTo");
  // Entries 0 and 1 are the axes, so 2 is the fitted line. It starts at the lowest speed of all
  // records and ends at the highest, where 2 * 30 + 14 = 74.
  EXPECT_EQ(moves[2].args, (std::vector<std::int32_t>{25, y0}));
  EXPECT_EQ(draws[2].args, (std::vector<std::int32_t>{PixelX(view, 30), PixelY(view, 74, 300)}));
  EXPECT_EQ(draws[2].pen, clBlue);

  // A record added after the calculation, last in NUM order with empty A, B and VPOT: the
  // line runs along the speed axis and the bar stands on the value axis.
  RecordingSurface added;
  DrawnTable with_added(
      {calculated(1, 10, 20, 2.5, 1, 2.5), calculated(2, 30, 40, 2.5, 1, 2.5), Record(3, 20, 30)},
      added, 400, 300, ',');
  const GraphView& view2 = with_added.View();
  const std::int32_t x0 = 25 + view2.ShiftX;
  const std::int32_t y02 = 300 - 25 - view2.ShiftY;
  // The empty A and B count as 0, so both ends have value 0. The ends still come from the whole
  // table: -2.5 from the first two records is at column 25, and 30 is the second record's X, not
  // the last record's 20.
  EXPECT_EQ(added.CallsOf("MoveTo")[2].args, (std::vector<std::int32_t>{25, y02}));
  EXPECT_EQ(added.CallsOf("LineTo")[2].args, (std::vector<std::int32_t>{PixelX(view2, 30), y02}));
  const auto blocks2 = added.CallsOf("Rectangle");
  const auto bar2 = std::find_if(blocks2.begin(), blocks2.end(),
                                 [](const SurfaceCall& c) { return c.pen == clBlack; });
  ASSERT_NE(bar2, blocks2.end());
  // An empty VPOT in the last record counts as speed 0, which puts the bar around the origin
  // column x0.
  EXPECT_EQ(bar2->args[0], x0 - 1);
}

TEST(DrawGraph, AnEmptyVpotInTheFirstRecordLeavesTheCaptionBare) {
  RecordingSurface recording;
  DrawnTable drawn({Record(1, 10, 20), Record(2, 30, 40)}, recording, 400, 300);
  const auto texts = recording.CallsOf("TextOut");
  const auto caption = std::find_if(texts.begin(), texts.end(), [](const SurfaceCall& c) {
    return c.text.rfind(Cp("Vпот="), 0) == 0;
  });
  ASSERT_NE(caption, texts.end());
  // For the text an empty VPOT stays empty and isn't written as 0, although it counts as 0 for the
  // caption's place at the origin column 25.
  EXPECT_EQ(caption->text, Cp("Vпот="));
  EXPECT_EQ(caption->args, (std::vector<std::int32_t>{25, 275 - 3 * kTextHeight}));
}
}  // namespace
}  // namespace znt
