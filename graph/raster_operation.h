#pragma once

#include <QImage>
#include <array>
#include <cstdint>
#include <utility>
#include <variant>

#include "graph/raster_line.h"
#include "graph/text_cells.h"

namespace znt {

// The rows of a picture that one drawer writes: all of them, or one band of them when
// several threads draw the same operations, each into its own rows.
struct RasterTarget {
  uchar* bits = nullptr;
  qsizetype stride = 0;
  std::int64_t width = 0, height = 0;       // the picture's
  std::int64_t first_row = 0, end_row = 0;  // written: first_row <= y < end_row

  QRgb* Row(std::int64_t y) const { return reinterpret_cast<QRgb*>(bits + y * stride); }
};

// One drawing operation of the raster surface, its colours resolved when it was called.
// Each draws exactly the pixels it would draw on its own, so drawing a list of them band
// by band, in order, gives every pixel the same sequence of writes.
struct FillOperation {  // left <= x < right, top <= y < bottom, inside the picture
  std::int32_t left, top, right, bottom;
  QRgb pixel;
};
struct LineOperation {
  RasterLine line;
  std::int32_t top, bottom;  // rows the line may reach, bottom exclusive
  QRgb pixel;
};
struct EllipseOperation {  // the box x1 <= x < x2, y1 <= y < y2
  std::int32_t x1, y1, x2, y2;
  QRgb pen, brush;
};
struct TextOperation {  // a text's cell, its top-left at (x, y)
  std::int32_t x, y;
  std::int32_t width, height;
  QRgb font, brush;
  // The rendered cell, or when null the cell composed from the glyphs of the text_size
  // bytes at `text`. Both are kept where they are by the operations' owner.
  const QImage* cell = nullptr;
  const char* text = nullptr;
  std::uint32_t text_size = 0;
};
using RasterOperation = std::variant<FillOperation, LineOperation, EllipseOperation, TextOperation>;

// Draws operations into one target. Holds the row spans of the last small ellipse's box
// (a graph draws thousands of points of one size), so each thread needs its own drawer.
class RasterDrawer {
 public:
  // `text_cells` must have prepared every composed text drawn; it is only read.
  RasterDrawer(const RasterTarget& target, const TextCells& text_cells)
      : target_(target), text_cells_(text_cells) {}

  void Draw(const RasterOperation& operation) {
    std::visit([this](const auto& shape) { DrawShape(shape); }, operation);
  }

 private:
  using Span = std::pair<std::int64_t, std::int64_t>;

  void DrawShape(const FillOperation& fill) const;
  void DrawShape(const LineOperation& line) const;
  void DrawShape(const EllipseOperation& ellipse);
  void DrawShape(const TextOperation& text) const;
  // Fills left <= x < right in row y (a row of the target), clipped to the picture.
  void FillRow(std::int64_t y, std::int64_t left, std::int64_t right, QRgb pixel) const;
  Span EllipseSpan(std::int64_t width, std::int64_t height, std::int64_t row);

  // Ellipses up to this height take their row spans from the table kept for their size.
  static constexpr std::int64_t kSmallEllipse = 64;

  RasterTarget target_;
  const TextCells& text_cells_;
  std::int64_t spans_width_ = -1;
  std::int64_t spans_height_ = -1;
  std::array<Span, kSmallEllipse + 2> spans_ = {};  // rows -1 to height
};

}  // namespace znt
