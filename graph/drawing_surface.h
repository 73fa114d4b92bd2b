#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "core/cp1251_text.h"

namespace znt {

// A colour as 0xRRGGBB.
using Color = std::uint32_t;
inline constexpr Color clWhite = 0xFFFFFF;
inline constexpr Color clBlack = 0x000000;
inline constexpr Color clBlue = 0x0000FF;
inline constexpr Color clGray = 0x808080;
inline constexpr Color clRed = 0xFF0000;
inline constexpr Color clPurple = 0x800080;
inline constexpr Color clYellow = 0xFFFF00;
inline constexpr Color clSilver = 0xC0C0C0;

// The raster drawing surface of the graph picture: exactly the operations the graph and
// the export use. Coordinates are pixels, (0, 0) top-left, y downward; whatever falls
// outside the picture is clipped, never an error.
class DrawingSurface {
 public:
  virtual ~DrawingSurface() = default;

  // The bitmap becomes width x height pixels (0 or below: an empty picture). Throws
  // OperatorError naming the size when it cannot be allocated; the picture stays.
  virtual void SetSize(std::int32_t width, std::int32_t height) = 0;
  virtual std::int32_t Width() const = 0;
  virtual std::int32_t Height() const = 0;

  virtual void SetPenColor(Color color) = 0;
  virtual void SetBrushColor(Color color) = 0;
  virtual void SetFontColor(Color color) = 0;

  // Fills left <= x < right, top <= y < bottom with the brush colour.
  virtual void FillRect(std::int32_t left, std::int32_t top, std::int32_t right,
                        std::int32_t bottom) = 0;
  virtual void MoveTo(std::int32_t x, std::int32_t y) = 0;
  // A line in the pen colour from the current point towards (x, y), without the end pixel.
  virtual void LineTo(std::int32_t x, std::int32_t y) = 0;
  // x1 <= x < x2, y1 <= y < y2: outermost columns and rows in the pen colour, inside in
  // the brush colour.
  virtual void Rectangle(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) = 0;
  // The ellipse inscribed in the same box, outlined with the pen, filled with the brush.
  virtual void Ellipse(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) = 0;
  // One line of Windows-1251 text, its cell's top-left at (x, y): glyphs in the font colour
  // on an opaque TextWidth x TextHeight box of the brush colour.
  virtual void TextOut(std::int32_t x, std::int32_t y, const Cp1251Text& text) = 0;
  virtual std::int32_t TextWidth(const Cp1251Text& text) const = 0;
  virtual std::int32_t TextHeight(const Cp1251Text& text) const = 0;
  // Writes the bitmap as a Windows BMP file (replacing it in one step). Throws
  // OperatorError "Cannot create file <path>: <reason>" when it cannot be created,
  // and CheckCanSave's error first.
  virtual void SaveToFile(const std::filesystem::path& path) const = 0;
  // Throws OperatorError "Cannot save an empty picture (W x H pixels) as <path>" when
  // the bitmap holds no pixel; W x H is the size last given to SetSize.
  virtual void CheckCanSave(const std::filesystem::path& path) const = 0;
  // The bytes SaveToFile writes to `path`, for a caller that puts them in place itself.
  virtual std::string BmpFileBytes(const std::filesystem::path& path) const = 0;

  // Between BeginBatch and EndBatch the surface may put off drawing until EndBatch, which
  // gives the picture of drawing each call as it came; the picture is read only after it.
  // Batches nest: the outermost EndBatch draws. Use DrawingBatch rather than these two.
  virtual void BeginBatch() {}
  virtual void EndBatch() noexcept {}
};

// A batch of drawing on a surface for the lifetime of this object, drawn when it ends,
// also when an error leaves the drawing half done.
class DrawingBatch {
 public:
  explicit DrawingBatch(DrawingSurface& surface) : surface_(surface) { surface_.BeginBatch(); }
  ~DrawingBatch() { surface_.EndBatch(); }
  DrawingBatch(const DrawingBatch&) = delete;
  DrawingBatch& operator=(const DrawingBatch&) = delete;

 private:
  DrawingSurface& surface_;
};

}  // namespace znt
