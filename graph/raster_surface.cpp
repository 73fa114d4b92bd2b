#include "graph/raster_surface.h"

#include <QBuffer>
#include <QByteArray>
#include <QString>
#include <algorithm>
#include <cstring>
#include <exception>
#include <optional>
#include <thread>

#include "core/atomic_file.h"
#include "errors/operator_error.h"
#include "graph/banded_drawing.h"
#include "graph/indexed_image.h"
#include "graph/raster_line.h"

namespace znt {
namespace {

// The largest picture accepted: 2^31 bytes of 4-byte pixels (e.g. 23170 x 23170).
constexpr std::int64_t kMaxPictureBytes = std::int64_t{1} << 31;

// QImage's quality for PNG: 0 compresses most, 100 not at all.
constexpr int kPngQuality = 50;
// A batch is drawn by several threads once its operations reach this many pixels (the
// picture and a few thousand labels, as in a graph of a large table; a smaller batch is
// drawn on the calling thread), in bands of at least kMinBandRows rows, by at most
// kMaxThreads threads: the bands draw while the graph still reads the table, which needs
// processors of its own.
constexpr std::int64_t kPixelsForThreads = 8'000'000;
constexpr std::int64_t kMinBandRows = 32;
constexpr std::int64_t kMaxThreads = 4;

std::string SizeText(std::int32_t width, std::int32_t height) {
  return std::to_string(width) + " x " + std::to_string(height);
}

}  // namespace

RasterSurface::RasterSurface() = default;

void RasterSurface::SetSize(std::int32_t width, std::int32_t height) {
  DrawPending();  // what a batch drew so far belongs to the old picture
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

RasterSurface::~RasterSurface() { DrawPending(); }

void RasterSurface::Submit(const RasterOperation& operation, std::int64_t pixels) {
  pending_->Append(operation);
  pending_pixels_ += pixels;
  if (batch_depth_ == 0 || !batching_) {
    DrawPending();
  } else if (!bands_) {
    const int bands = BandsFor(pending_pixels_);
    if (bands > 1) {
      bands_ = std::make_unique<BandedDrawing>(*pending_, WholePicture(), text_cells_, bands);
    }
  }
}

int RasterSurface::BandsFor(std::int64_t pixels) const {
  if (batch_threads_ > 0) return batch_threads_;
  if (pixels < kPixelsForThreads) return 1;
  const auto processors = static_cast<std::int64_t>(std::thread::hardware_concurrency());
  const std::int64_t bands = std::min({processors, kMaxThreads, image_.height() / kMinBandRows});
  return static_cast<int>(std::max<std::int64_t>(bands, 1));
}

RasterTarget RasterSurface::WholePicture() {
  RasterTarget picture;
  // The image detaches here, once per drawing, not once per row.
  picture.bits = image_.bits();
  picture.stride = image_.bytesPerLine();
  picture.width = image_.width();
  picture.height = picture.end_row = image_.height();
  return picture;
}

void RasterSurface::DrawPending() noexcept {
  if (!pending_ || pending_->Empty()) return;
  try {
    pending_->Close();
    if (bands_) {
      bands_->Finish();
      bands_.reset();
    } else {
      // Operations are collected only while the picture has pixels.
      RasterDrawer drawer(WholePicture(), text_cells_);
      pending_->ForEach([&drawer](const RasterOperation& operation) { drawer.Draw(operation); });
    }
    pending_->Clear();
  } catch (...) {
    // Only the stream's lock can fail here (drawing writes pixels, a closed stream waits
    // for nothing); collected drawing cannot be both kept and dropped: stop.
    std::terminate();
  }
  pending_pixels_ = 0;
}

void RasterSurface::EndBatch() noexcept {
  if (batch_depth_ > 0) --batch_depth_;
  if (batch_depth_ == 0) DrawPending();
}

void RasterSurface::FillBox(std::int64_t left, std::int64_t top, std::int64_t right,
                            std::int64_t bottom, Color color) {
  left = std::max<std::int64_t>(left, 0);
  top = std::max<std::int64_t>(top, 0);
  right = std::min<std::int64_t>(right, image_.width());
  bottom = std::min<std::int64_t>(bottom, image_.height());
  if (left >= right || top >= bottom) return;
  Submit(FillOperation{static_cast<std::int32_t>(left), static_cast<std::int32_t>(top),
                       static_cast<std::int32_t>(right), static_cast<std::int32_t>(bottom),
                       PixelOf(color)},
         (right - left) * (bottom - top));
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
  const std::int64_t top = std::max<std::int64_t>(std::min(current_y_, y), 0);
  const std::int64_t bottom =
      std::min<std::int64_t>(std::int64_t{std::max(current_y_, y)} + 1, image_.height());
  MoveTo(x, y);
  if (image_.isNull() || line.steps == 0 || top >= bottom) return;
  Submit(LineOperation{line, static_cast<std::int32_t>(top), static_cast<std::int32_t>(bottom),
                       PixelOf(pen_)},
         std::min<std::int64_t>(line.steps, image_.width() + std::int64_t{image_.height()}));
}

void RasterSurface::Rectangle(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
  if (x2 <= x1 || y2 <= y1) return;
  // The whole box in the pen colour, then the inside (if any) in the brush colour.
  FillBox(x1, y1, x2, y2, pen_);
  FillBox(std::int64_t{x1} + 1, std::int64_t{y1} + 1, std::int64_t{x2} - 1, std::int64_t{y2} - 1,
          brush_);
}

void RasterSurface::Ellipse(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
  if (x2 <= x1 || y2 <= y1) return;
  // The ellipse stays inside its box.
  if (x2 <= 0 || y2 <= 0 || x1 >= image_.width() || y1 >= image_.height()) return;
  const std::int64_t columns =
      std::min<std::int64_t>(x2, image_.width()) - std::max<std::int64_t>(x1, 0);
  const std::int64_t rows =
      std::min<std::int64_t>(y2, image_.height()) - std::max<std::int64_t>(y1, 0);
  Submit(EllipseOperation{x1, y1, x2, y2, PixelOf(pen_), PixelOf(brush_)}, columns * rows);
}

void RasterSurface::TextOut(std::int32_t x, std::int32_t y, const Cp1251Text& text) {
  const std::string& bytes = text.Bytes();
  std::int32_t width = 0;
  const bool composed = text_cells_.PrepareComposition(bytes, &width);
  if (!composed) width = TextWidth(text);
  const std::int32_t height = TextHeight(text);
  // The glyphs are clipped to the cell, so a cell off the picture draws nothing at all.
  if (width <= 0 || height <= 0 || std::int64_t{x} + width <= 0 || std::int64_t{y} + height <= 0 ||
      x >= image_.width() || y >= image_.height()) {
    return;
  }
  TextOperation operation{};
  operation.x = x;
  operation.y = y;
  operation.width = width;
  operation.height = height;
  operation.font = PixelOf(font_color_);
  operation.brush = PixelOf(brush_);
  if (composed) {
    operation.text = pending_->KeepText(bytes);
    operation.text_size = static_cast<std::uint32_t>(bytes.size());
  } else {
    const QImage& cell = text_cells_.Cell(text, font_color_, brush_);
    if (cell.isNull()) return;
    operation.cell = pending_->KeepCell(cell);
  }
  const std::int64_t columns =
      std::min<std::int64_t>(std::int64_t{x} + width, image_.width()) - std::max(x, 0);
  const std::int64_t rows =
      std::min<std::int64_t>(std::int64_t{y} + height, image_.height()) - std::max(y, 0);
  Submit(operation, columns * rows);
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
  // the same pixels when read back. Compression at a middle level (kPngQuality).
  const bool png = QByteArray(format).compare("PNG", Qt::CaseInsensitive) == 0;
  const std::optional<QImage> indexed = png ? ExactIndexedCopy(image_) : std::nullopt;
  const QImage& written = indexed ? *indexed : image_;
  const int quality = png ? kPngQuality : -1;
  QByteArray bytes;
  QBuffer buffer(&bytes);
  if (!buffer.open(QIODevice::WriteOnly) || !written.save(&buffer, format, quality)) {
    throw OperatorError("Cannot create file " + path.u8string() + ": " +
                        buffer.errorString().toStdString());
  }
  return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

void RasterSurface::SaveImage(const std::filesystem::path& path, const char* format) const {
  // Encoded in memory first, so that a failed write reports the system's reason.
  WriteBytesReplacing(path, ImageFileBytes(path, format));
}

}  // namespace znt
