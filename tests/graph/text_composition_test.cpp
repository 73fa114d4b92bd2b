// Number texts are composed from their glyphs; whole rendering is the reference. Both
// must give the same pixels for any text, position and colours, and so the same picture.
#include <gtest/gtest.h>

#include <QImage>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "graph/draw_graph_fixture.h"
#include "graph/raster_surface.h"
#include "support/gui_application.h"
#include "support/test_support.h"

namespace znt {
namespace {

// A surface drawn with both ways of drawing texts.
struct SurfacePair {
  SurfacePair(std::int32_t w, std::int32_t h) {
    whole.SetTextComposition(false);
    for (RasterSurface* surface : {&composed, &whole}) {
      surface->SetSize(w, h);
      surface->SetBrushColor(clWhite);
      surface->FillRect(0, 0, w, h);
    }
  }
  RasterSurface composed;
  RasterSurface whole;
};

TEST(TextComposition, RandomNumberTextsGiveTheSamePixelsAsWholeRendering) {
  std::mt19937 random(20261220);
  const std::string characters = "0123456789+-.,E";
  const Color colors[] = {clRed, clBlack, clWhite, clSilver, clPurple};
  SurfacePair pair(400, 300);
  // Else both surfaces render whole and the comparison shows nothing.
  ASSERT_TRUE(pair.composed.ComposesNumberTexts());
  ASSERT_FALSE(pair.whole.ComposesNumberTexts());
  for (int i = 0; i < 3000; ++i) {
    std::string bytes(1 + random() % 25, ' ');
    for (char& character : bytes) character = characters[random() % characters.size()];
    const Cp1251Text text = Cp1251Text::FromAscii(bytes);
    // Positions reach past every edge, so clipped cells are compared too.
    const auto x = static_cast<std::int32_t>(random() % 480) - 60;
    const auto y = static_cast<std::int32_t>(random() % 340) - 20;
    const Color font = colors[random() % 5];
    const Color brush = colors[random() % 5];
    for (RasterSurface* surface : {&pair.composed, &pair.whole}) {
      surface->SetFontColor(font);
      surface->SetBrushColor(brush);
      EXPECT_EQ(surface->TextWidth(text), pair.whole.TextWidth(text)) << bytes;
      surface->TextOut(x, y, text);
    }
    if (pair.composed.Image() != pair.whole.Image()) {
      FAIL() << "text " << i << " \"" << bytes << "\" at " << x << ", " << y << " differs";
    }
  }
}

TEST(TextComposition, AGraphOfALargeRandomTableIsThePictureOfWholeRendering) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> speed(-300, 900);
  std::uniform_real_distribution<double> value(-50, 2000);
  std::vector<MeasurementRecord> records;
  for (int i = 0; i < 5000; ++i) {
    // Labels of every form: whole, fractional, negative and exponent NUMs.
    const double nums[] = {i + 1.0, i * 0.37, -i * 1.5, 1e20 * i, 1.0 / (i + 3)};
    records.push_back(testing::Point(nums[i % 5], speed(random), value(random),
                                     static_cast<std::int32_t>(random() % 2)));
  }
  SurfacePair pair(1920, 1080);
  ASSERT_TRUE(pair.composed.ComposesNumberTexts());
  testing::DrawnTable composed(records, pair.composed, 1920, 1080, ',');
  testing::DrawnTable whole(records, pair.whole, 1920, 1080, ',');
  EXPECT_TRUE(pair.composed.Image() == pair.whole.Image());
}

}  // namespace
}  // namespace znt
