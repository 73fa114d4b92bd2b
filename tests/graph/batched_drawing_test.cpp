// A batch is drawn at its end, by several threads in bands of rows when it is large; the
// reference is drawing every call as it comes. Both must give the same pixels.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "core/cp1251.h"
#include "graph/draw_graph_fixture.h"
#include "graph/raster_surface.h"
#include "support/gui_application.h"
#include "support/test_support.h"

namespace znt {
namespace {

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

// One random drawing call of every kind the surface has, at positions inside, across and
// far outside a w x h picture, with random colours; texts of numbers (composed from
// glyphs) and of words (rendered whole).
class RandomDrawing {
 public:
  RandomDrawing(std::uint32_t seed, std::int32_t w, std::int32_t h) : random_(seed), w_(w), h_(h) {}

  void Call(DrawingSurface& surface) {
    const Color colors[] = {clRed, clBlack, clWhite, clSilver, clPurple, clYellow, clBlue};
    surface.SetPenColor(colors[random_() % 7]);
    surface.SetBrushColor(colors[random_() % 7]);
    surface.SetFontColor(colors[random_() % 7]);
    const std::int32_t x = Coordinate(w_);
    const std::int32_t y = Coordinate(h_);
    // Mostly small shapes, as points and labels are; sometimes large ones.
    const std::int32_t width = random_() % 8 == 0 ? Extent(3 * h_) : Extent(12);
    const std::int32_t height = width + Extent(3) - 1;
    const std::int32_t right = Plus(x, width);
    const std::int32_t bottom = Plus(y, height);
    switch (random_() % 6) {
      case 0:
        surface.FillRect(x, y, right, bottom);
        break;
      case 1: {
        surface.MoveTo(x, y);
        const std::int32_t end_x = Coordinate(w_);
        surface.LineTo(end_x, Coordinate(h_));
        break;
      }
      case 2:
        surface.Rectangle(x, y, right, bottom);
        break;
      case 3:
        surface.Ellipse(x, y, right, bottom);
        break;
      default:
        surface.TextOut(x, y, Text());
        break;
    }
  }

 private:
  // Mostly inside the picture, some across its edges, a few at the ends of the range.
  std::int32_t Coordinate(std::int32_t size) {
    switch (random_() % 16) {
      case 0:
        return kMin;
      case 1:
        return kMax - Extent(20);
      default:
        return static_cast<std::int32_t>(random_() % static_cast<std::uint32_t>(size + 80)) - 40;
    }
  }
  static std::int32_t Plus(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(std::min<std::int64_t>(std::int64_t{a} + b, kMax));
  }
  std::int32_t Extent(std::int32_t most) {
    return static_cast<std::int32_t>(random_() % static_cast<std::uint32_t>(most + 1));
  }
  Cp1251Text Text() {
    if (random_() % 5 == 0) {
      static const Cp1251Text words[] = {Cp1251FromUtf8("Значения"), Cp1251FromUtf8("Vпот=1,5"),
                                         Cp1251Text::FromAscii("V=12  x")};
      return words[random_() % 3];
    }
    const std::string characters = "0123456789+-.,E";
    std::string bytes(1 + random_() % 12, ' ');
    for (char& character : bytes) character = characters[random_() % characters.size()];
    return Cp1251Text::FromAscii(bytes);
  }

  std::mt19937 random_;
  std::int32_t w_, h_;
};

QImage DrawnPicture(RasterSurface& surface, std::int32_t w, std::int32_t h, int calls,
                    std::uint32_t seed) {
  surface.SetSize(w, h);
  RandomDrawing drawing(seed, w, h);
  {
    const DrawingBatch batch(surface);
    for (int i = 0; i < calls; ++i) drawing.Call(surface);
  }
  return surface.Image();
}

TEST(BatchedDrawing, AnyNumberOfBandsGivesThePictureOfDrawingCallByCall) {
  struct Case {
    std::int32_t w, h;
    int calls;
    int threads;  // 0: as the surface chooses
  };
  const Case cases[] = {
      {1920, 1080, 3000, 0},  // enough pixels to draw for threads
      {400, 300, 3000, 7},    // bands of uneven heights
      {400, 300, 500, 3},     // a small batch forced onto threads
      {97, 5, 800, 8},        // bands of a row or less
      {1, 1, 200, 4},         // more bands than rows
      {400, 300, 3000, 1},
  };
  std::uint32_t seed = 20261220;
  for (const Case& c : cases) {
    ++seed;
    RasterSurface reference;
    reference.SetBatching(false);
    RasterSurface batched;
    batched.SetBatchThreads(c.threads);
    const QImage expected = DrawnPicture(reference, c.w, c.h, c.calls, seed);
    EXPECT_TRUE(DrawnPicture(batched, c.w, c.h, c.calls, seed) == expected)
        << c.w << " x " << c.h << ", " << c.calls << " calls, " << c.threads << " threads";
  }
}

TEST(BatchedDrawing, ANewSizeInsideABatchKeepsWhatWasDrawnBefore) {
  RasterSurface reference;
  reference.SetBatching(false);
  RasterSurface batched;
  batched.SetBatchThreads(4);
  for (RasterSurface* surface : {&reference, &batched}) {
    surface->SetSize(200, 100);
    const DrawingBatch batch(*surface);
    RandomDrawing drawing(5, 200, 100);
    for (int i = 0; i < 300; ++i) drawing.Call(*surface);
    surface->SetSize(150, 140);
    for (int i = 0; i < 300; ++i) drawing.Call(*surface);
  }
  EXPECT_TRUE(batched.Image() == reference.Image());
}

TEST(BatchedDrawing, AGraphOfALargeRandomTableIsThePictureOfDrawingCallByCall) {
  std::mt19937 random(11);
  std::uniform_real_distribution<double> speed(-300, 900);
  std::uniform_real_distribution<double> value(-50, 2000);
  std::vector<MeasurementRecord> records;
  for (int i = 0; i < 12000; ++i) {  // enough labels for threads
    const double nums[] = {i + 1.0, i * 0.37, -i * 1.5, 1e20 * i};
    records.push_back(testing::Point(nums[i % 4], speed(random), value(random),
                                     static_cast<std::int32_t>(random() % 2)));
  }
  RasterSurface reference;
  reference.SetBatching(false);
  RasterSurface batched;  // as the window draws: threads of the surface's choice
  testing::DrawnTable drawn_by_reference(records, reference, 1920, 1080, ',');
  testing::DrawnTable drawn_batched(records, batched, 1920, 1080, ',');
  EXPECT_TRUE(batched.Image() == reference.Image());
}

}  // namespace
}  // namespace znt
