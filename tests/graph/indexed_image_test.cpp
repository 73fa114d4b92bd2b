/*
 * Checks that a picture of at most 256 colours can be turned into a palette image without changing
 * a pixel, and that saved PNG files use this form just when it fits. PictureOfColors supplies
 * pictures with a known number of colours, on both sides of the limit.
 */
#include "graph/indexed_image.h"

#include <gtest/gtest.h>

#include <QImage>

#include "graph/raster_surface.h"
#include "support/gui_application.h"
#include "support/test_support.h"

namespace znt {
namespace {

// A picture of `colors` distinct colours, one per pixel of the first row and then repeated.
QImage PictureOfColors(int colors) {
  QImage image(64, 8, QImage::Format_RGB32);
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      // The index runs on from row to row, so 257 colours fit into the 512 pixels. From index 255
      // on the product passes 24 bits; the carry vanishes in the alpha byte, and the odd factor
      // keeps the lower 24 bits distinct.
      const int index = (y * image.width() + x) % colors;
      image.setPixel(x, y, 0xFF000000u | static_cast<QRgb>(index * 0x010203 + 5));
    }
  }
  return image;
}

TEST(ExactIndexedCopy, KeepsEveryPixelUpTo256ColoursAndRefusesMore) {
  for (const int colors : {1, 2, 7, 256}) {
    const QImage picture = PictureOfColors(colors);
    const auto indexed = ExactIndexedCopy(picture);
    ASSERT_TRUE(indexed.has_value()) << colors;
    EXPECT_EQ(indexed->colorCount(), colors);
    EXPECT_TRUE(indexed->convertToFormat(QImage::Format_RGB32) == picture) << colors;
  }
  EXPECT_FALSE(ExactIndexedCopy(PictureOfColors(257)).has_value());
  EXPECT_FALSE(ExactIndexedCopy(QImage()).has_value());
}

TEST(ExactIndexedCopy, PngsOfFewAndManyColoursReadBackAsThePicture) {
  testing::TempDir temp;
  for (const int colors : {6, 257}) {
    RasterSurface surface;
    surface.SetSize(64, 8);
    surface.MutableImage() = PictureOfColors(colors);
    const auto file = temp.Path() / "picture.png";
    surface.SaveImage(file, "PNG");
    QImage read;
    ASSERT_TRUE(read.load(QString::fromStdString(file.u8string())));
    // The picture with 257 colours must come back in another format, since a palette would have to
    // merge two of them.
    EXPECT_EQ(read.format() == QImage::Format_Indexed8, colors <= 256) << colors;
    EXPECT_TRUE(read.convertToFormat(QImage::Format_RGB32) == surface.Image()) << colors;
  }
}

}  // namespace
}  // namespace znt
