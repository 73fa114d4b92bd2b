#pragma once

#include <QImage>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "graph/drawing_surface.h"
#include "graph/text_cells.h"

namespace znt {

// The drawing surface of the graph picture: a Format_RGB32 QImage whose pixels this class
// sets itself (lines without their end pixel, boxes with right and bottom exclusive);
// texts in the application's default font.
class RasterSurface : public DrawingSurface {
 public:
  // An empty picture (0 x 0); pen and font black, brush white, current point (0, 0).
  RasterSurface();

  // Keeps the part of the old picture that the new size still covers; the rest is white.
  void SetSize(std::int32_t width, std::int32_t height) override;
  std::int32_t Width() const override { return image_.width(); }
  std::int32_t Height() const override { return image_.height(); }

  void SetPenColor(Color color) override { pen_ = color; }
  void SetBrushColor(Color color) override { brush_ = color; }
  void SetFontColor(Color color) override { font_color_ = color; }

  void FillRect(std::int32_t left, std::int32_t top, std::int32_t right,
                std::int32_t bottom) override;
  void MoveTo(std::int32_t x, std::int32_t y) override;
  void LineTo(std::int32_t x, std::int32_t y) override;
  void Rectangle(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) override;
  void Ellipse(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) override;
  void TextOut(std::int32_t x, std::int32_t y, const Cp1251Text& text) override;
  std::int32_t TextWidth(const Cp1251Text& text) const override;
  std::int32_t TextHeight(const Cp1251Text& text) const override;
  void SaveToFile(const std::filesystem::path& path) const override;
  void CheckCanSave(const std::filesystem::path& path) const override;
  std::string BmpFileBytes(const std::filesystem::path& path) const override;

  // Writes the picture in a format QImage knows ("BMP", "PNG"), replacing the file in one
  // step. Throws std::runtime_error "Cannot create file <path>: <reason>" on failure, and
  // CheckCanSave's error when the picture is empty (no format holds 0 pixels).
  void SaveImage(const std::filesystem::path& path, const char* format) const;
  // The bytes of the picture in that format; errors as SaveImage.
  std::string ImageFileBytes(const std::filesystem::path& path, const char* format) const;

  // On by default: number texts composed from their glyphs; off renders every text
  // whole, the reference that composition must match pixel for pixel.
  void SetTextComposition(bool enabled) { text_cells_.SetComposition(enabled); }
  // Whether number texts are composed: on, and the font passed the probe.
  bool ComposesNumberTexts() const {
    return text_cells_.ComposedInk(Cp1251Text::FromAscii("0")) != nullptr;
  }

  // The picture, for the window to show and for tests to read.
  const QImage& Image() const { return image_; }
  QImage& MutableImage() { return image_; }

 private:
  // The picture's pixels for one drawing operation (null bits and no size when empty).
  struct Pixels {
    uchar* bits = nullptr;
    qsizetype stride = 0;
    std::int64_t width = 0, height = 0;
  };
  Pixels WritablePixels();
  // Fills left <= x < right, top <= y < bottom, clipped to the picture.
  static void Fill(const Pixels& pixels, std::int64_t left, std::int64_t top, std::int64_t right,
                   std::int64_t bottom, Color color);
  void FillBox(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom,
               Color color);
  QRgb* Row(std::int64_t y) {
    return reinterpret_cast<QRgb*>(image_.scanLine(static_cast<int>(y)));
  }

  // The row spans of the last small ellipse's box, rows -1 to height (a graph draws
  // thousands of points of one size).
  const std::vector<std::pair<std::int64_t, std::int64_t>>& EllipseSpans(std::int64_t width,
                                                                         std::int64_t height);

  QImage image_;
  std::int64_t spans_width_ = -1;
  std::int64_t spans_height_ = -1;
  std::vector<std::pair<std::int64_t, std::int64_t>> spans_;
  // The size last given to SetSize, which an empty picture does not keep.
  std::int32_t requested_width_ = 0;
  std::int32_t requested_height_ = 0;
  Color pen_ = clBlack;
  Color brush_ = clWhite;
  Color font_color_ = clBlack;
  std::int32_t current_x_ = 0;
  std::int32_t current_y_ = 0;
  mutable TextCells text_cells_;
};

}  // namespace znt
