#pragma once

#include <QImage>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "graph/banded_drawing.h"
#include "graph/drawing_surface.h"
#include "graph/operation_stream.h"
#include "graph/raster_operation.h"
#include "graph/text_cells.h"

namespace znt {

// The drawing surface of the graph picture: a Format_RGB32 QImage whose pixels this class
// sets itself (lines without their end pixel, boxes with right and bottom exclusive);
// texts in the application's default font.
//
// Inside a batch the operations are collected with their colours and drawn by EndBatch.
// Once a batch is large, threads start drawing it while it is still being collected, each
// thread into its own band of rows, which gives the pixels of drawing call by call.
// Image() shows a batch's drawing only after EndBatch. A surface is not moved during a
// batch.
class RasterSurface : public DrawingSurface {
 public:
  // An empty picture (0 x 0); pen and font black, brush white, current point (0, 0).
  RasterSurface();
  ~RasterSurface() override;
  RasterSurface(RasterSurface&&) = default;
  RasterSurface& operator=(RasterSurface&&) = delete;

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
  void BeginBatch() override { ++batch_depth_; }
  void EndBatch() noexcept override;

  // Writes the picture in a format QImage knows ("BMP", "PNG"), replacing the file in one
  // step. Throws OperatorError "Cannot create file <path>: <reason>" on failure, and
  // CheckCanSave's error when the picture is empty (no format holds 0 pixels).
  void SaveImage(const std::filesystem::path& path, const char* format) const;
  // The bytes of the picture in that format; errors as SaveImage.
  std::string ImageFileBytes(const std::filesystem::path& path, const char* format) const;

  // On by default: number texts composed from their glyphs; off renders every text
  // whole, the reference that composition must match pixel for pixel.
  void SetTextComposition(bool enabled) { text_cells_.SetComposition(enabled); }
  // Whether number texts are composed: on, and the font passed the probe.
  bool ComposesNumberTexts() const { return text_cells_.PrepareComposition("0"); }

  // Off: every operation is drawn when called, batch or not; the reference that batched
  // drawing must match pixel for pixel.
  void SetBatching(bool enabled) { batching_ = enabled; }
  // Threads that draw a batch: 0 (the default) chooses by the batch's size and the
  // processors, a number above 0 uses that many bands whatever the size.
  void SetBatchThreads(int threads) { batch_threads_ = threads; }

  // The picture, for the window to show and for tests to read.
  const QImage& Image() const { return image_; }
  QImage& MutableImage() {
    DrawPending();
    return image_;
  }

 private:
  // Collects the operation: drawn at once outside a batch, else by the bands' threads once
  // there are enough to start them, or at the batch's end.
  // `pixels`: about how many it writes, which decides when threads are worth starting.
  void Submit(const RasterOperation& operation, std::int64_t pixels);
  // Draws whatever is collected and not yet drawn, and forgets it; returns when drawn.
  void DrawPending() noexcept;
  RasterTarget WholePicture();
  // Threads for a batch that writes about `pixels` so far: 1 while too few.
  int BandsFor(std::int64_t pixels) const;
  // Fills left <= x < right, top <= y < bottom, clipped to the picture.
  void FillBox(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom,
               Color color);

  std::unique_ptr<OperationStream> pending_ = std::make_unique<OperationStream>();
  // The threads drawing pending_ while it grows, if started.
  std::unique_ptr<BandedDrawing> bands_;
  std::int64_t pending_pixels_ = 0;
  int batch_depth_ = 0;
  bool batching_ = true;
  int batch_threads_ = 0;
  QImage image_;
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
