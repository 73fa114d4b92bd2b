#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "graph/drawing_surface.h"

namespace znt {

// Measures and renders one-line Windows-1251 texts in one font. A rendered cell is the
// text's TextWidth x TextHeight box in the background colour with the glyphs drawn on it
// (clipped to the box), so it depends only on the text and the two colours and is kept
// for reuse: the graph draws the same labels again at every redraw.
class TextCells {
 public:
  // The application's default font; needs a QGuiApplication.
  TextCells();

  std::int32_t Width(const Cp1251Text& text);
  std::int32_t Height() const { return height_; }
  // The rendered cell; valid until the next call. Null for a text of no width.
  const QImage& Cell(const Cp1251Text& text, Color text_color, Color background);

 private:
  // Entries kept; a cache is emptied when full. Widths are small and a redraw of dense
  // ticks measures tens of thousands of labels, which a redraw after a resize reuses.
  static constexpr std::size_t kMaxWidths = 65536;
  static constexpr std::size_t kMaxCells = 4096;

  QFont font_;
  QFontMetrics metrics_;
  std::int32_t height_;
  std::unordered_map<Cp1251Text, std::int32_t, Cp1251TextHash> widths_;
  std::unordered_map<std::string, QImage> cells_;
};

// 0xRRGGBB as an opaque pixel of a Format_RGB32 image.
inline QRgb PixelOf(Color color) { return 0xFF000000u | color; }

}  // namespace znt
