#include "graph/raster_surface.h"

#include <QBuffer>
#include <QByteArray>
#include <QString>
#include <algorithm>
#include <cstring>
#include <optional>
#include <stdexcept>

#include "core/atomic_file.h"
#include "core/operator_error.h"
#include "graph/indexed_image.h"
#include "graph/raster_ellipse.h"
#include "graph/raster_line.h"

namespace znt {
namespace {

// The largest picture accepted: 2^31 bytes of 4-byte pixels (e.g. 23170 x 23170).
constexpr std::int64_t kMaxPictureBytes = std::int64_t{1} << 31;

// QImage's quality for PNG: 0 compresses most, 100 not at all.
constexpr int kPngQuality = 50;
// Ellipses up to this height take their row spans from a table kept for their size.
constexpr std::int64_t kSmallEllipse = 64;

std::string SizeText(std::int32_t width, std::int32_t height) {
  return std::to_string(width) + " x " + std::to_string(height);
}

}  // namespace

RasterSurface::RasterSurface() = default;

void RasterSurface::SetSize(std::int32_t width, std::int32_t height) {
  if (width <= 0 || height <= 0) {
    image_ = QImage();
    requested_width_ = width;
    requested_height_ = height;
    return;
  }
  if (width == image_.width() && height == image_.height()) return;
  if (std::int64_t{width} * height > kMaxPictureBytes / 4) {
    throw OperatorError(
        "Cannot create a picture of " + SizeText(width, height) + " pixels: it is too large",
        "Нельзя создать рисунок " + SizeText(width, height) + " пикселей: он слишком велик");
  }
  QImage resized(width, height, QImage::Format_RGB32);
  if (resized.isNull()) {
    throw OperatorError(
        "Cannot create a picture of " + SizeText(width, height) + " pixels: not enough memory",
        "Нельзя создать рисунок " + SizeText(width, height) + " пикселей: не хватает памяти");
  }
  resized.fill(PixelOf(clWhite));
  const int rows = std::min(height, image_.height());
  const auto row_bytes = static_cast<std::size_t>(std::min(width, image_.width())) * 4;
  for (int y = 0; y < rows; ++y) {
    std::memcpy(resized.scanLine(y), image_.constScanLine(y), row_bytes);
  }
  image_ = std::move(resized);
  requested_width_ = width;
  requested_height_ = height;
}

RasterSurface::Pixels RasterSurface::WritablePixels() {
  // One detaching access per drawing operation: scanLine() would check the sharing per row.
  if (image_.isNull()) return {};
  return {image_.bits(), image_.bytesPerLine(), image_.width(), image_.height()};
}

void RasterSurface::Fill(const Pixels& pixels, std::int64_t left, std::int64_t top,
                         std::int64_t right, std::int64_t bottom, Color color) {
  left = std::max<std::int64_t>(left, 0);
  top = std::max<std::int64_t>(top, 0);
  right = std::min<std::int64_t>(right, pixels.width);
  bottom = std::min<std::int64_t>(bottom, pixels.height);
  if (left >= right || top >= bottom) return;
  const QRgb pixel = PixelOf(color);
  for (std::int64_t y = top; y < bottom; ++y) {
    QRgb* row = reinterpret_cast<QRgb*>(pixels.bits + y * pixels.stride);
    std::fill(row + left, row + right, pixel);
  }
}

void RasterSurface::FillBox(std::int64_t left, std::int64_t top, std::int64_t right,
                            std::int64_t bottom, Color color) {
  Fill(WritablePixels(), left, top, right, bottom, color);
}

void RasterSurface::FillRect(std::int32_t left, std::int32_t top, std::int32_t right,
                             std::int32_t bottom) {
  FillBox(left, top, right, bottom, brush_);
}

void RasterSurface::MoveTo(std::int32_t x, std::int32_t y) {
  current_x_ = x;
  current_y_ = y;
}

void RasterSurface::LineTo(std::int32_t x, std::int32_t y) {
  const RasterLine line = MakeRasterLine(current_x_, current_y_, x, y);
  MoveTo(x, y);
  if (image_.isNull()) return;
  const QRgb pixel = PixelOf(pen_);
  uchar* const bits = image_.bits();
  const qsizetype stride = image_.bytesPerLine();
  ForEachVisibleLinePixel(line, image_.width(), image_.height(),
                          [&](std::int64_t px, std::int64_t py) {
                            reinterpret_cast<QRgb*>(bits + py * stride)[px] = pixel;
                          });
}

void RasterSurface::Rectangle(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
  if (x2 <= x1 || y2 <= y1) return;
  // The whole box in the pen colour, then the inside (if any) in the brush colour.
  FillBox(x1, y1, x2, y2, pen_);
  FillBox(std::int64_t{x1} + 1, std::int64_t{y1} + 1, std::int64_t{x2} - 1, std::int64_t{y2} - 1,
          brush_);
}

const std::vector<std::pair<std::int64_t, std::int64_t>>& RasterSurface::EllipseSpans(
    std::int64_t width, std::int64_t height) {
  if (width != spans_width_ || height != spans_height_) {
    spans_.clear();
    for (std::int64_t row = -1; row <= height; ++row) {
      spans_.push_back(EllipseRowSpan(width, height, row));
    }
    spans_width_ = width;
    spans_height_ = height;
  }
  return spans_;
}

void RasterSurface::Ellipse(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
  const std::int64_t width = std::int64_t{x2} - x1;
  const std::int64_t height = std::int64_t{y2} - y1;
  if (width <= 0 || height <= 0) return;
  const Pixels pixels = WritablePixels();
  const std::int64_t first_row = std::max<std::int64_t>(y1, 0);
  const std::int64_t last_row = std::min<std::int64_t>(y2, pixels.height);
  const bool small = height <= kSmallEllipse;
  const auto* const spans = small ? &EllipseSpans(width, height) : nullptr;
  auto span = [&](std::int64_t row) {
    return small ? (*spans)[static_cast<std::size_t>(row + 1)] : EllipseRowSpan(width, height, row);
  };
  for (std::int64_t y = first_row; y < last_row; ++y) {
    const std::int64_t row = y - y1;
    const auto [first, last] = span(row);
    if (first >= last) continue;
    // A pixel is on the outline when a neighbour left, right, above or below lies outside.
    const auto above = span(row - 1);
    const auto below = span(row + 1);
    const std::int64_t inner_first = std::max({first + 1, above.first, below.first});
    const std::int64_t inner_last = std::min({last - 1, above.second, below.second});
    Fill(pixels, x1 + first, y, x1 + last, y + 1, pen_);
    if (inner_first < inner_last) Fill(pixels, x1 + inner_first, y, x1 + inner_last, y + 1, brush_);
  }
}

void RasterSurface::TextOut(std::int32_t x, std::int32_t y, const Cp1251Text& text) {
  const std::int64_t right = std::int64_t{x} + TextWidth(text);
  const std::int64_t bottom = std::int64_t{y} + TextHeight(text);
  const std::int64_t left = std::max<std::int64_t>(x, 0);
  const std::int64_t top = std::max<std::int64_t>(y, 0);
  const std::int64_t clipped_right = std::min<std::int64_t>(right, image_.width());
  const std::int64_t clipped_bottom = std::min<std::int64_t>(bottom, image_.height());
  // The glyphs are clipped to the cell, so a cell off the picture draws nothing at all.
  if (left >= clipped_right || top >= clipped_bottom) return;
  if (const auto* ink = text_cells_.ComposedInk(text)) {
    const Pixels pixels = WritablePixels();
    Fill(pixels, left, top, clipped_right, clipped_bottom, brush_);
    // The runs lie inside the cell; Fill clips them to the picture.
    for (const TextCells::InkRun& run : *ink) {
      Fill(pixels, x + std::int64_t{run.left}, y + std::int64_t{run.row},
           x + std::int64_t{run.right}, y + std::int64_t{run.row} + 1, font_color_);
    }
    return;
  }
  const QImage& cell = text_cells_.Cell(text, font_color_, brush_);
  if (cell.isNull()) return;
  const auto row_bytes = static_cast<std::size_t>(clipped_right - left) * 4;
  for (std::int64_t row = top; row < clipped_bottom; ++row) {
    const auto* source =
        reinterpret_cast<const QRgb*>(cell.constScanLine(static_cast<int>(row - y)));
    std::memcpy(Row(row) + left, source + (left - x), row_bytes);
  }
}

std::int32_t RasterSurface::TextWidth(const Cp1251Text& text) const {
  return text_cells_.Width(text);
}

std::int32_t RasterSurface::TextHeight(const Cp1251Text& /*text*/) const {
  return text_cells_.Height();
}

void RasterSurface::SaveToFile(const std::filesystem::path& path) const { SaveImage(path, "BMP"); }

void RasterSurface::CheckCanSave(const std::filesystem::path& path) const {
  if (image_.isNull()) {
    const std::string size = SizeText(requested_width_, requested_height_);
    throw OperatorError(
        "Cannot save an empty picture (" + size + " pixels) as " + path.u8string(),
        "Нельзя сохранить пустой рисунок (" + size + " пикселей) в файл " + path.u8string());
  }
}

std::string RasterSurface::BmpFileBytes(const std::filesystem::path& path) const {
  return ImageFileBytes(path, "BMP");
}

std::string RasterSurface::ImageFileBytes(const std::filesystem::path& path,
                                          const char* format) const {
  CheckCanSave(path);
  // A PNG of the picture's few colours as a palette: a quarter of the bytes to compress,
  // the same pixels when read back. Compression: the level where most of the size is
  // gained and little of the time spent.
  const bool png = QByteArray(format).compare("PNG", Qt::CaseInsensitive) == 0;
  const std::optional<QImage> indexed = png ? ExactIndexedCopy(image_) : std::nullopt;
  const QImage& written = indexed ? *indexed : image_;
  const int quality = png ? kPngQuality : -1;
  QByteArray bytes;
  QBuffer buffer(&bytes);
  if (!buffer.open(QIODevice::WriteOnly) || !written.save(&buffer, format, quality)) {
    throw std::runtime_error("Cannot create file " + path.u8string() + ": " +
                             buffer.errorString().toStdString());
  }
  return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

void RasterSurface::SaveImage(const std::filesystem::path& path, const char* format) const {
  // Encoded in memory first, so that a failed write reports the system's reason.
  WriteBytesReplacing(path, ImageFileBytes(path, format));
}

}  // namespace znt
