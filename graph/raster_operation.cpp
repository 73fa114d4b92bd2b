/*
 * Writes fills, lines, ellipses and text cells straight into 32-bit pixel memory, within the
 * target's band of rows. Each DrawShape limits rows to the band itself, because FillRow clips
 * columns only. Shapes are computed from their full geometry and clipped afterwards, so
 * neighbouring bands join without a seam. Apart from the pixels, the drawing changes only the
 * table of ellipse spans kept in the drawer.
 */
#include "graph/raster_operation.h"

#include <algorithm>
#include <cstring>

#include "graph/raster_ellipse.h"

namespace znt {

void RasterDrawer::FillRow(std::int64_t y, std::int64_t left, std::int64_t right,
                           QRgb pixel) const {
  left = std::max<std::int64_t>(left, 0);
  right = std::min(right, target_.width);
  // The test also guards std::fill, which must not get a start beyond its end when the span lies
  // wholly off the picture.
  if (left < right) std::fill(target_.Row(y) + left, target_.Row(y) + right, pixel);
}

void RasterDrawer::DrawShape(const FillOperation& fill) const {
  const std::int64_t top = std::max<std::int64_t>(fill.top, target_.first_row);
  const std::int64_t bottom = std::min<std::int64_t>(fill.bottom, target_.end_row);
  for (std::int64_t y = top; y < bottom; ++y) FillRow(y, fill.left, fill.right, fill.pixel);
}

void RasterDrawer::DrawShape(const LineOperation& line) const {
  if (line.bottom <= target_.first_row || line.top >= target_.end_row) return;
  // Steps are clipped to the whole picture, not to the band, so the row test inside is what keeps
  // a drawer out of rows that belong to another.
  ForEachVisibleLinePixel(line.line, static_cast<std::int32_t>(target_.width),
                          static_cast<std::int32_t>(target_.height),
                          [&](std::int64_t px, std::int64_t py) {
                            if (py >= target_.first_row && py < target_.end_row) {
                              target_.Row(py)[px] = line.pixel;
                            }
                          });
}

RasterDrawer::Span RasterDrawer::EllipseSpan(std::int64_t width, std::int64_t height,
                                             std::int64_t row) {
  if (height > kSmallEllipse) return EllipseRowSpan(width, height, row);
  if (width != spans_width_ || height != spans_height_) {
    // Rows -1 and height lie outside the box and get empty spans, so the outline test can ask for
    // the neighbours of the first and last row. Index r + 1 makes room for row -1.
    for (std::int64_t r = -1; r <= height; ++r) {
      spans_[static_cast<std::size_t>(r + 1)] = EllipseRowSpan(width, height, r);
    }
    spans_width_ = width;
    spans_height_ = height;
  }
  return spans_[static_cast<std::size_t>(row + 1)];
}

void RasterDrawer::DrawShape(const EllipseOperation& ellipse) {
  const std::int64_t width = std::int64_t{ellipse.x2} - ellipse.x1;
  const std::int64_t height = std::int64_t{ellipse.y2} - ellipse.y1;
  const std::int64_t first_row = std::max<std::int64_t>(ellipse.y1, target_.first_row);
  const std::int64_t last_row = std::min<std::int64_t>(ellipse.y2, target_.end_row);
  for (std::int64_t y = first_row; y < last_row; ++y) {
    const std::int64_t row = y - ellipse.y1;
    const auto [first, last] = EllipseSpan(width, height, row);
    if (first >= last) continue;
    // A pixel is on the outline when a neighbour left, right, above or below lies outside.
    const Span above = EllipseSpan(width, height, row - 1);
    const Span below = EllipseSpan(width, height, row + 1);
    // The inside must be covered by the row itself less one pixel at each end and by both
    // neighbouring rows. In a 5 x 5 box, row 1 spans [0, 5) and row 0 spans [1, 4), so the brush
    // gets [1, 4); row 0 has an empty row above it and stays all pen.
    const std::int64_t inner_first = std::max({first + 1, above.first, below.first});
    const std::int64_t inner_last = std::min({last - 1, above.second, below.second});
    const std::int64_t x1 = ellipse.x1;
    // The whole span is written in the pen colour first, then the inside is overwritten with the
    // brush.
    FillRow(y, x1 + first, x1 + last, ellipse.pen);
    if (inner_first < inner_last) FillRow(y, x1 + inner_first, x1 + inner_last, ellipse.brush);
  }
}

void RasterDrawer::DrawShape(const TextOperation& text) const {
  const std::int64_t x = text.x;
  const std::int64_t left = std::max<std::int64_t>(x, 0);
  const std::int64_t top = std::max<std::int64_t>(text.y, target_.first_row);
  const std::int64_t right = std::min(x + text.width, target_.width);
  const std::int64_t bottom = std::min(std::int64_t{text.y} + text.height, target_.end_row);
  if (left >= right || top >= bottom) return;
  if (text.cell == nullptr) {
    // The background goes first, since the runs cover only the glyphs' pixels.
    for (std::int64_t y = top; y < bottom; ++y) FillRow(y, left, right, text.brush);
    // The runs lie inside the cell; FillRow clips them to the picture.
    text_cells_.ForEachComposedRun(
        text.text, text.text_size, text.width,
        [&](std::int32_t row, std::int32_t run_left, std::int32_t run_right) {
          const std::int64_t y = std::int64_t{text.y} + row;
          // Runs come for the whole cell, so those in rows outside the band are dropped here.
          if (y >= top && y < bottom) FillRow(y, x + run_left, x + run_right, text.font);
        });
    return;
  }
  const QImage& cell = *text.cell;
  const auto row_bytes = static_cast<std::size_t>(right - left) * 4;
  for (std::int64_t y = top; y < bottom; ++y) {
    const auto* source =
        reinterpret_cast<const QRgb*>(cell.constScanLine(static_cast<int>(y - text.y)));
    // The offset left - x skips the cell's columns cut off at the picture's left edge: with x =
    // -3, copying starts at the cell's column 3.
    std::memcpy(target_.Row(y) + left, source + (left - x), row_bytes);
  }
}

}  // namespace znt
