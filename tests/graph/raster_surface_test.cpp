/*
 * Checks the raster surface pixel by pixel: fills, lines, rectangles, ellipses, text, resizing and
 * saving. Most drawing tests start from WhiteSurface, draw with the red pen and purple brush, and
 * compare the picture as rows of letters from Rows. Where a picture cannot be written out by hand,
 * the expected one comes from a simpler rule, such as ReferenceLine, or from the surface's own
 * drawing in an easier position. Coordinates at the 32-bit limits recur throughout, because widths
 * and sums formed from them do not fit 32 bits.
 */
#include "graph/raster_surface.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QString>
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "graph/graph_test_support.h"
#include "support/test_support.h"

namespace znt {
namespace {

using testing::Bytes1251;
using testing::BytesOf;
using testing::ColorAt;
using testing::Cp;
using testing::CpText;

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

// A white surface of the given size, pen red, brush purple.
RasterSurface WhiteSurface(std::int32_t width, std::int32_t height) {
  RasterSurface surface;
  surface.SetSize(width, height);
  surface.SetBrushColor(clWhite);
  // FillRect paints with the brush, so the white fill has to come before the brush is set to
  // purple.
  surface.FillRect(0, 0, width, height);
  surface.SetPenColor(clRed);
  surface.SetBrushColor(clPurple);
  return surface;
}

// The picture as text rows: '.' white, 'P' red (the pen), 'B' purple (the brush),
// '?' anything else.
std::vector<std::string> Rows(const RasterSurface& surface) {
  std::vector<std::string> rows;
  const QImage& image = surface.Image();
  for (int y = 0; y < image.height(); ++y) {
    std::string row;
    for (int x = 0; x < image.width(); ++x) {
      const Color color = ColorAt(image, x, y);
      row += color == clWhite ? '.' : color == clRed ? 'P' : color == clPurple ? 'B' : '?';
    }
    rows.push_back(row);
  }
  return rows;
}

using Rows_ = std::vector<std::string>;

TEST(RasterSurfaceFill, FillsRightAndBottomExclusiveAndClipsEverythingOutside) {
  RasterSurface surface = WhiteSurface(6, 4);
  surface.FillRect(1, 1, 4, 3);
  // The parentheses around the expected rows are needed: the macro would otherwise split its
  // arguments at the commas inside the braces.
  EXPECT_EQ(Rows(surface), (Rows_{"......", ".BBB..", ".BBB..", "......"}));
  surface.FillRect(4, 3, 1, 1);  // reversed: nothing
  surface.FillRect(kMax, kMax, kMin, kMin);
  EXPECT_EQ(Rows(surface), (Rows_{"......", ".BBB..", ".BBB..", "......"}));
  surface.SetBrushColor(clRed);
  // The width here is 2^32 - 1, which a 32-bit difference would turn into -1, and the fill would
  // be taken for a reversed one.
  surface.FillRect(kMin, kMin, kMax, kMax);
  EXPECT_EQ(Rows(surface), (Rows_{"PPPPPP", "PPPPPP", "PPPPPP", "PPPPPP"}));
}

// One line from (x0, y0) to (x1, y1) and the picture it must leave. The direction matters:
// swapping the ends moves the pixel that is left out.
struct LineCase {
  const char* name;
  std::int32_t x0, y0, x1, y1;
  Rows_ expected;  // on a 6 x 4 picture
};

TEST(RasterSurfaceLine, LeavesOutTheEndPixel) {
  const LineCase cases[] = {
      {"right", 0, 1, 5, 1, {"......", "PPPPP.", "......", "......"}},
      {"left", 5, 1, 0, 1, {"......", ".PPPPP", "......", "......"}},
      {"down", 2, 0, 2, 3, {"..P...", "..P...", "..P...", "......"}},
      {"diagonal", 0, 0, 3, 3, {"P.....", ".P....", "..P...", "......"}},
      {"diagonal up-left", 3, 3, 0, 0, {"......", ".P....", "..P...", "...P.."}},
      {"no length", 2, 2, 2, 2, {"......", "......", "......", "......"}},
      {"one pixel", 2, 2, 3, 2, {"......", "......", "..P...", "......"}},
      {"across the whole range", kMin, 2, kMax, 2, {"......", "......", "PPPPPP", "......"}},
      {"whole diagonal", kMin, kMin, kMax, kMax, {"P.....", ".P....", "..P...", "...P.."}},
  };
  // A line without length draws nothing, as its start is also its end. In the last two cases the
  // end lies far outside, so no pixel is missing inside the picture.
  for (const LineCase& c : cases) {
    RasterSurface surface = WhiteSurface(6, 4);
    surface.MoveTo(c.x0, c.y0);
    surface.LineTo(c.x1, c.y1);
    EXPECT_EQ(Rows(surface), c.expected) << c.name;
  }
}

TEST(RasterSurfaceLine, LineToContinuesFromTheLastEndPoint) {
  RasterSurface surface = WhiteSurface(6, 4);
  surface.MoveTo(0, 0);
  surface.LineTo(3, 0);
  // The corner (3, 0) is left out by the first line as its end and drawn by the second as its
  // start. Joined lines thus have no gap, and only the last end point stays white.
  surface.LineTo(3, 3);
  EXPECT_EQ(Rows(surface), (Rows_{"PPPP..", "...P..", "...P..", "......"}));
}

TEST(RasterSurfaceLine, MovesOneStepAlongTheLongerAxisPerPixel) {
  // Whatever the slope: one pixel per column (or row), neighbours at most one apart across,
  // the start pixel drawn, the end pixel not.
  const std::int32_t ends[][2] = {{39, 7}, {7, 29}, {0, 29}, {39, 0}, {17, 23}, {31, 5}};
  for (const auto& end : ends) {
    RasterSurface surface = WhiteSurface(40, 30);
    surface.MoveTo(0, 0);
    surface.LineTo(end[0], end[1]);
    const QImage& image = surface.Image();
    // Each end lies right of or below the start, so the larger coordinate is also the number of
    // steps. The walk goes along that axis and searches the whole other axis for red pixels.
    const bool x_major = end[0] >= end[1];
    const int steps = x_major ? end[0] : end[1];
    int previous = 0;
    for (int along = 0; along < steps; ++along) {
      std::vector<int> drawn;
      for (int across = 0; across < (x_major ? 30 : 40); ++across) {
        const int x = x_major ? along : across;
        const int y = x_major ? across : along;
        if (ColorAt(image, x, y) == clRed) drawn.push_back(across);
      }
      ASSERT_EQ(drawn.size(), 1u) << end[0] << "," << end[1] << " at " << along;
      // Together the two checks allow the position across to stay or to grow by one, so the line
      // has no jump and never turns back.
      EXPECT_LE(drawn[0] - previous, 1);
      EXPECT_GE(drawn[0], previous);
      previous = drawn[0];
    }
    EXPECT_EQ(ColorAt(image, 0, 0), clRed);
    EXPECT_EQ(ColorAt(image, end[0], end[1]), clWhite);
  }
}

// The pixels of the whole line by the defining rule: step i moves i along the major axis
// and round-half-up(i * minor / major) across it.
std::vector<std::pair<std::int64_t, std::int64_t>> ReferenceLine(std::int64_t x0, std::int64_t y0,
                                                                 std::int64_t x1, std::int64_t y1) {
  const std::int64_t dx = x1 - x0;
  const std::int64_t dy = y1 - y0;
  const std::int64_t adx = dx < 0 ? -dx : dx;
  const std::int64_t ady = dy < 0 ? -dy : dy;
  // At equal lengths x counts as the major axis; both choices give the same diagonal.
  const bool x_major = adx >= ady;
  const std::int64_t major = x_major ? adx : ady;
  const std::int64_t minor = x_major ? ady : adx;
  const std::int64_t sx = dx < 0 ? -1 : 1;
  const std::int64_t sy = dy < 0 ? -1 : 1;
  std::vector<std::pair<std::int64_t, std::int64_t>> pixels;
  // A line without length has major 0; the loop does not run then, so nothing is divided by zero.
  for (std::int64_t i = 0; i < major; ++i) {
    // Adding major before dividing by 2 * major rounds halves up in whole numbers. From (0, 0) to
    // (4, 2), step 1 gives (4 + 4) / 8 = 1 and step 3 gives (12 + 4) / 8 = 2. The distance is
    // counted without sign and sx or sy is applied afterwards, so a half step moves away from the
    // start in both directions. The first line of the test below already takes 2 * i * minor past
    // 32 bits.
    const std::int64_t across = (2 * i * minor + major) / (2 * major);
    pixels.emplace_back(x_major ? x0 + sx * i : x0 + sx * across,
                        x_major ? y0 + sy * across : y0 + sy * i);
  }
  return pixels;
}

TEST(RasterSurfaceLine, AClippedLineKeepsThePixelsOfTheWholeLine) {
  // Lines that start and end far off a 40 x 30 picture and cross it at all kinds of slopes.
  const std::int32_t lines[][4] = {
      {-20000, -15000, 20040, 15030}, {-9000, 37, 9040, -8}, {13, -30000, 27, 30030},
      {50000, 29, -50000, 1},         {-31, -7, 71, 36},     {-1000, 999, 1040, -969},
      {20, -12345, 21, 12375},        {-7777, 14, 7817, 15}, {39, 29, -4000, -3001},
      {-123457, -1, 123497, 31},
  };
  for (const auto& l : lines) {
    // A clipped line must take its position from the step number in the whole line. Starting
    // afresh at the picture's edge would round from another point and shift some pixels.
    RasterSurface surface = WhiteSurface(40, 30);
    surface.MoveTo(l[0], l[1]);
    surface.LineTo(l[2], l[3]);
    RasterSurface expected = WhiteSurface(40, 30);
    for (const auto& [x, y] : ReferenceLine(l[0], l[1], l[2], l[3])) {
      if (x >= 0 && x < 40 && y >= 0 && y < 30) {
        // The reference is written straight into the image as opaque red, so it shares no line
        // code with the surface.
        expected.MutableImage().setPixel(static_cast<int>(x), static_cast<int>(y), 0xFFFF0000u);
      }
    }
    EXPECT_EQ(Rows(surface), Rows(expected))
        << l[0] << "," << l[1] << " -> " << l[2] << "," << l[3];
  }
}

TEST(RasterSurfaceLine, ASteepLineOverTheWholeRangeTakesItsColumnFromTheRule) {
  // 2^32 - 1 rows, one column across: the step to column 4 comes half-way, at row 0.
  RasterSurface surface = WhiteSurface(6, 4);
  surface.MoveTo(3, kMin);
  surface.LineTo(4, kMax);
  // Row 0 is step 2^31, where 2 * 2^31 + 2^32 - 1 is just above 2 * (2^32 - 1), so the column
  // moves by one. One row earlier the sum is one short and the column would still be 3.
  EXPECT_EQ(Rows(surface), (Rows_{"....P.", "....P.", "....P.", "....P."}));
}

TEST(RasterSurfaceRectangle, OutlinesWithThePenAndFillsTheInsideWithTheBrush) {
  RasterSurface surface = WhiteSurface(8, 6);
  // Right and bottom are exclusive: the box covers columns 1 to 5 and rows 1 to 4, and the brush
  // gets what lies inside the one-pixel outline.
  surface.Rectangle(1, 1, 6, 5);
  EXPECT_EQ(Rows(surface),
            (Rows_{"........", ".PPPPP..", ".PBBBP..", ".PBBBP..", ".PPPPP..", "........"}));
}

TEST(RasterSurfaceRectangle, BoxesTwoOrOnePixelWideAreSolidPen) {
  RasterSurface surface = WhiteSurface(8, 6);
  surface.Rectangle(1, 0, 3, 6);  // the flow-velocity bar's shape
  surface.Rectangle(5, 1, 9, 3);  // the tick's shape, clipped at the right
  surface.Rectangle(4, 4, 5, 5);
  EXPECT_EQ(Rows(surface),
            (Rows_{".PP.....", ".PP..PPP", ".PP..PPP", ".PP.....", ".PP.P...", ".PP....."}));
}

TEST(RasterSurfaceRectangle, EmptyBoxesDrawNothingAndHugeBoxesAreClipped) {
  RasterSurface surface = WhiteSurface(5, 3);
  surface.Rectangle(3, 1, 3, 2);
  surface.Rectangle(3, 2, 1, 1);
  EXPECT_EQ(Rows(surface), (Rows_{".....", ".....", "....."}));
  // The four outline edges all lie outside the picture, so just the inside shows. An outline
  // clipped to the picture's border instead of dropped would appear here as red.
  surface.Rectangle(kMin, -1, kMax, kMax);
  EXPECT_EQ(Rows(surface), (Rows_{"BBBBB", "BBBBB", "BBBBB"}));
  // The bottom is exclusive, so the lower edge falls on row 1 and row 0 is inside. Row 2 keeps the
  // purple of the box before.
  surface.Rectangle(kMin, kMin, kMax, 2);
  EXPECT_EQ(Rows(surface), (Rows_{"BBBBB", "PPPPP", "BBBBB"}));
}

TEST(RasterSurfaceEllipse, ASixBySixBoxGivesACircleCoveringExactlyThatBox) {
  RasterSurface surface = WhiteSurface(8, 8);
  surface.Ellipse(1, 1, 7, 7);
  EXPECT_EQ(Rows(surface), (Rows_{"........", "..PPPP..", ".PBBBBP.", ".PBBBBP.", ".PBBBBP.",
                                  ".PBBBBP.", "..PPPP..", "........"}));
}

TEST(RasterSurfaceEllipse, StaysInItsBoxTouchesEveryEdgeAndIsSymmetric) {
  // Wide and flat boxes ({20, 2}, {40, 4}) reach their side edges only by the middle rows.
  const std::int32_t boxes[][2] = {{40, 20}, {21, 33}, {7, 7},  {2, 9},
                                   {1, 5},   {3, 2},   {20, 2}, {40, 4}};
  for (const auto& box : boxes) {
    const int width = box[0];
    const int height = box[1];
    RasterSurface surface = WhiteSurface(width + 4, height + 4);
    // The box starts at 2 and the picture is 4 larger than the box, which leaves a two-pixel frame
    // on each side where stray pixels would show.
    surface.Ellipse(2, 2, 2 + width, 2 + height);
    const Rows_ rows = Rows(surface);
    const auto at = [&rows](int y, int x) {
      return rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
    };
    std::string left, right;
    for (int y = 0; y < height + 4; ++y) {
      for (int x = 0; x < width + 4; ++x) {
        const bool inside_box = x >= 2 && x < 2 + width && y >= 2 && y < 2 + height;
        if (!inside_box) {
          EXPECT_EQ(at(y, x), '.') << width << "x" << height;
        }
        // The box is centred, so column x mirrors to width + 3 - x. At width 7 the box covers
        // columns 2 to 8, and 2 mirrors to 8.
        EXPECT_EQ(at(y, x), at(y, width + 3 - x)) << width << "x" << height;
        EXPECT_EQ(at(y, x), at(height + 3 - y, x)) << width << "x" << height;
      }
      // These gather the box's first and last columns. The outline must reach them in some row, as
      // it must reach the first and last rows in some column.
      left += at(y, 2);
      right += at(y, 1 + width);
    }
    EXPECT_NE(rows.at(2).find('P'), std::string::npos) << width << "x" << height;
    EXPECT_NE(rows.at(static_cast<std::size_t>(1 + height)).find('P'), std::string::npos)
        << width << "x" << height;
    EXPECT_NE(left.find('P'), std::string::npos) << width << "x" << height;
    EXPECT_NE(right.find('P'), std::string::npos) << width << "x" << height;
    // A box one or two pixels wide or high may be outline throughout, so the brush is expected in
    // the middle of larger ones only.
    if (width > 2 && height > 2) {
      EXPECT_EQ(at(2 + height / 2, 2 + width / 2), 'B') << width << "x" << height;
    }
  }
}

// One surface drawing points of several sizes in turn gives each the pixels it has alone.
TEST(RasterSurfaceEllipse, EachSizeDrawsAsOnAFreshSurface) {
  const std::int32_t boxes[][4] = {{1, 1, 7, 7},    {10, 1, 17, 8},   {20, 1, 26, 7},
                                   {1, 10, 21, 12}, {22, 10, 28, 16}, {1, 14, 6, 23}};
  // The size 6 x 6 comes three times, with 7 x 7 and 20 x 2 drawn in between, so anything wrongly
  // carried over from one size to the next would show.
  RasterSurface shared = WhiteSurface(30, 24);
  for (const auto& box : boxes) {
    shared.Ellipse(box[0], box[1], box[2], box[3]);
  }
  RasterSurface separate = WhiteSurface(30, 24);
  for (const auto& box : boxes) {
    RasterSurface alone = WhiteSurface(30, 24);
    alone.Ellipse(box[0], box[1], box[2], box[3]);
    const Rows_ rows = Rows(alone);
    for (std::size_t y = 0; y < rows.size(); ++y) {
      for (std::size_t x = 0; x < rows[y].size(); ++x) {
        // White pixels are skipped, so that one point's surroundings do not erase another. The
        // others are copied as fills of one pixel, which need no ellipse code.
        if (rows[y][x] != '.') {
          separate.SetBrushColor(rows[y][x] == 'P' ? clRed : clPurple);
          separate.FillRect(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y),
                            static_cast<std::int32_t>(x + 1), static_cast<std::int32_t>(y + 1));
        }
      }
    }
  }
  EXPECT_EQ(Rows(shared), Rows(separate));
}

TEST(RasterSurfaceEllipse, HugeEllipsesAreClippedAndEmptyBoxesDrawNothing) {
  RasterSurface surface = WhiteSurface(6, 4);
  surface.Ellipse(3, 3, 3, 5);
  surface.Ellipse(4, 3, 2, 1);
  EXPECT_EQ(Rows(surface), (Rows_{"......", "......", "......", "......"}));
  surface.Ellipse(kMin, kMin, kMax, kMax);  // the picture lies deep inside it
  EXPECT_EQ(Rows(surface), (Rows_{"BBBBBB", "BBBBBB", "BBBBBB", "BBBBBB"}));
  // The ellipse is 2,000,000 wide and 100,000 high. Its top row spans thousands of pixels around x
  // = 0, so the picture sees outline right across row 2 and, one row lower, already the inside.
  surface.Ellipse(-1000000, 2, 1000000, 100002);  // the topmost rows of a wide ellipse
  EXPECT_EQ(Rows(surface), (Rows_{"BBBBBB", "BBBBBB", "PPPPPP", "BBBBBB"}));
}

TEST(RasterSurfaceText, MeasuresWithTheApplicationFontMetrics) {
  // No size is set: measuring text works without a picture.
  RasterSurface surface;
  // The application's font as the surface draws it: without smoothed edges, which on
  // Windows changes the glyphs' advances.
  QFont font = QGuiApplication::font();
  font.setStyleStrategy(QFont::NoAntialias);
  const QFontMetrics metrics(font);
  for (const char* utf8 : {"Значения", "Vпр", "Vпот=1,5", "-200", ""}) {
    EXPECT_EQ(surface.TextWidth(CpText(utf8)), metrics.horizontalAdvance(QString::fromUtf8(utf8)))
        << utf8;
    EXPECT_EQ(surface.TextHeight(CpText(utf8)), metrics.height()) << utf8;
  }
  // Zeros on both sides would satisfy the loop above; these two checks demand real extents.
  EXPECT_GT(surface.TextWidth(CpText("Значения")), surface.TextWidth(CpText("Vпр")));
  EXPECT_GT(surface.TextHeight(CpText("0")), 0);
}

TEST(RasterSurfaceText, DrawsGlyphsInTheFontColourOnAnOpaqueBoxOfTheBrushColour) {
  RasterSurface surface = WhiteSurface(120, 40);
  surface.SetBrushColor(clYellow);
  surface.SetFontColor(clBlue);
  const Cp1251Text text = CpText("Vпот=");
  surface.TextOut(10, 5, text);
  const int width = surface.TextWidth(text);
  const int height = surface.TextHeight(text);
  int glyph_pixels = 0;
  int box_pixels = 0;
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 120; ++x) {
      const Color color = ColorAt(surface.Image(), x, y);
      // The cell runs from (10, 5) over the measured width and height, so TextOut and the two
      // measuring methods have to agree. Outside it nothing may change.
      if (x < 10 || x >= 10 + width || y < 5 || y >= 5 + height) {
        ASSERT_EQ(color, clWhite) << x << "," << y;
        continue;
      }
      // Yellow, blue or a blend of the two at a glyph's smoothed edge.
      const int red = static_cast<int>(color >> 16);
      const int green = static_cast<int>((color >> 8) & 0xFF);
      const int blue = static_cast<int>(color & 0xFF);
      EXPECT_EQ(red, green) << x << "," << y;
      // Yellow is (255, 255, 0) and blue (0, 0, 255). A pixel covered to 40 percent is (153, 153,
      // 102): red equals green, and red plus blue stays 255 apart from rounding.
      EXPECT_NEAR(red + blue, 255, 2) << x << "," << y;
      glyph_pixels += blue > 128 ? 1 : 0;  // mostly covered by a glyph
      box_pixels += color == clYellow ? 1 : 0;
    }
  }
  EXPECT_GT(glyph_pixels, 5);
  // Counting plain yellow shows that the background is filled too; glyphs drawn without their box
  // would leave white between the strokes.
  EXPECT_GT(box_pixels, width * height / 2);
}

TEST(RasterSurfaceText, ClipsTheCellAtThePictureEdgesAndDrawsNothingFarOff) {
  // The reference holds every pixel that the clipped picture can show, however wide the
  // font makes the text.
  RasterSurface whole = WhiteSurface(60 + 7, 20 + 4);
  whole.SetBrushColor(clWhite);
  whole.SetFontColor(clBlack);
  const Cp1251Text text = CpText("Значения");
  whole.TextOut(0, 0, text);
  RasterSurface clipped = WhiteSurface(60, 20);
  clipped.SetBrushColor(clWhite);
  clipped.SetFontColor(clBlack);
  clipped.TextOut(-7, -4, text);
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 60; ++x) {
      ASSERT_EQ(ColorAt(clipped.Image(), x, y), ColorAt(whole.Image(), x + 7, y + 4))
          << x << "," << y;
    }
  }

  RasterSurface far = WhiteSurface(60, 20);
  // Yellow makes a single wrongly drawn cell pixel visible. The positions (60, 0) and (0, 20) are
  // the first ones outside; at kMax adding the text's width passes 32 bits.
  far.SetBrushColor(clYellow);
  for (const auto& [x, y] : std::vector<std::pair<std::int32_t, std::int32_t>>{
           {kMax, 0}, {kMin, 0}, {0, kMax}, {0, kMin}, {kMax, kMax}, {60, 0}, {0, 20}}) {
    far.TextOut(x, y, text);
  }
  // An empty text has a height but no width, so it must leave no box either.
  far.TextOut(5, 5, Cp1251Text());
  EXPECT_TRUE(far.Image() == WhiteSurface(60, 20).Image());
}

TEST(RasterSurfaceSize, ZeroOrNegativeGivesAnEmptyPictureOnWhichDrawingDoesNothing) {
  const std::int32_t sizes[][2] = {{0, 10}, {10, 0}, {-5, -5}, {0, 0}, {kMin, 7}};
  for (const auto& size : sizes) {
    RasterSurface surface;
    // The surface first gets a real picture, so the empty size has to remove it and not merely
    // fail to create one.
    surface.SetSize(4, 4);
    surface.SetSize(size[0], size[1]);
    // One side of zero or less empties both: for {0, 10} the height is reported as 0 as well.
    EXPECT_EQ(surface.Width(), 0);
    EXPECT_EQ(surface.Height(), 0);
    EXPECT_TRUE(surface.Image().isNull());
    surface.FillRect(kMin, kMin, kMax, kMax);
    surface.MoveTo(kMin, kMin);
    surface.LineTo(kMax, kMax);
    surface.Rectangle(-1, -1, 2, 2);
    surface.Ellipse(-3, -3, 3, 3);
    surface.TextOut(0, 0, CpText("123"));
    EXPECT_TRUE(surface.Image().isNull());
    EXPECT_GT(surface.TextWidth(CpText("123")), 0);
  }
}

TEST(RasterSurfaceSize, TooLargeAPictureFailsNamingTheSizeAndKeepsTheOldOne) {
  RasterSurface surface = WhiteSurface(3, 2);
  // A purple pixel gives the old picture some content, so a blank one of the same size would not
  // pass for it.
  surface.FillRect(0, 0, 1, 1);
  const QImage before = surface.Image();
  for (const auto& [width, height, text] :
       std::vector<std::tuple<int, int, std::string>>{{100000, 100000, "100000 x 100000"},
                                                      {kMax, kMax, "2147483647 x 2147483647"},
                                                      {kMax, 1, "2147483647 x 1"}}) {
    try {
      surface.SetSize(width, height);
      // ADD_FAILURE records the failure without throwing, so the handler below does not catch it
      // and the other sizes still run.
      ADD_FAILURE() << text << " was accepted";
    } catch (const std::runtime_error& error) {
      EXPECT_NE(std::string(error.what()).find(text), std::string::npos) << error.what();
    }
    EXPECT_TRUE(surface.Image() == before);
  }
}

TEST(RasterSurfaceSize, ANewSizeKeepsTheCoveredPartAndMakesTheRestWhite) {
  RasterSurface surface = WhiteSurface(3, 2);
  surface.FillRect(0, 0, 3, 2);
  surface.SetSize(4, 3);
  // The new column and row are white although the brush is purple, so growing does not paint with
  // the brush.
  EXPECT_EQ(Rows(surface), (Rows_{"BBB.", "BBB.", "...."}));
  surface.SetSize(2, 1);
  EXPECT_EQ(Rows(surface), (Rows_{"BB"}));
}

TEST(RasterSurfaceSave, WritesABmpThatReadsBackPixelForPixel) {
  testing::TempDir temp;
  RasterSurface surface = WhiteSurface(31, 17);  // odd width: BMP rows are padded
  surface.Ellipse(2, 2, 20, 15);
  surface.SetFontColor(clBlack);
  surface.TextOut(3, 1, CpText("Vпр"));
  const auto file = temp.Path() / "Result.bmp";
  testing::WriteTable(temp.Path(), {});  // another file in the folder stays alone
  std::filesystem::copy_file(temp.Path() / "zNT.DBF", file);  // an old picture, replaced
  surface.SaveToFile(file);
  EXPECT_EQ(testing::ReadFileBytes(file).substr(0, 2), "BM");
  QImage read;
  // QString::fromStdString reads UTF-8, so the path is passed as u8string and not in the system's
  // narrow encoding.
  ASSERT_TRUE(read.load(QString::fromStdString(file.u8string()), "BMP"));
  EXPECT_TRUE(read.convertToFormat(QImage::Format_RGB32) == surface.Image());
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(temp.Path())) {
    names.push_back(entry.path().filename().string());
  }
  // The order of directory entries is unspecified, hence the sort before comparing.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Result.bmp", "zNT.DBF"}));  // no temporary left
}

TEST(RasterSurfaceSave, SavesPngOnRequest) {
  testing::TempDir temp;
  RasterSurface surface = WhiteSurface(9, 5);
  surface.Rectangle(1, 1, 8, 4);
  const auto file = temp.Path() / "graph.png";
  surface.SaveImage(file, "PNG");
  // A PNG file starts with a byte that is not text, so the letters are looked for from the second
  // byte.
  EXPECT_EQ(testing::ReadFileBytes(file).substr(1, 3), "PNG");
  QImage read;
  ASSERT_TRUE(read.load(QString::fromStdString(file.u8string()), "PNG"));
  EXPECT_TRUE(read.convertToFormat(QImage::Format_RGB32) == surface.Image());
}

TEST(RasterSurfaceSave, ReportsAFileThatCannotBeCreatedAndAnEmptyPicture) {
  testing::TempDir temp;
  RasterSurface surface = WhiteSurface(4, 4);
  const auto missing = temp.Path() / "no such folder" / "Result.bmp";
  try {
    surface.SaveToFile(missing);
    ADD_FAILURE() << "saved into a missing folder";
  } catch (const std::runtime_error& error) {
    EXPECT_EQ(error.what(),
              testing::WithSystemReason(error.what(), "Cannot create file " + missing.u8string(),
                                        "No such file or directory"));
  }
  surface.SetSize(0, 0);
  const auto file = temp.Path() / "Result.bmp";
  // An empty picture has nothing to write. The error must come without leaving a file behind,
  // which the next line checks.
  EXPECT_THROW(surface.SaveToFile(file), std::runtime_error);
  EXPECT_FALSE(std::filesystem::exists(file));
}

}  // namespace
}  // namespace znt
