#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "graph/drawing_surface.h"

namespace znt {

// Measures and renders one-line Windows-1251 texts in one font. A rendered cell is the
// text's TextWidth x TextHeight box in the background colour with the glyphs drawn on it
// (clipped to the box), so it depends only on the text and the two colours and is kept
// for reuse: the graph draws the same labels again at every redraw.
//
// Number texts (digits, signs, separators, "E") are not rendered whole but composed from
// their glyphs, which a redraw of a large table needs: one label of its own per point.
// Each glyph is rendered once per sub-pixel position (1/64 pixel) at which a text puts it,
// and the glyph positions are the sums of the advances before it. Composition is used
// only after a probe of every pair of those characters has shown exactly the glyph
// positions, widths and pixels of whole rendering; otherwise every text is rendered whole.
class TextCells {
 public:
  // One horizontal run of glyph pixels in a text's cell: row, left <= x < right.
  struct InkRun {
    std::int32_t row, left, right;
  };

  // The application's default font; needs a QGuiApplication.
  TextCells();

  std::int32_t Width(const Cp1251Text& text);
  std::int32_t Height() const { return height_; }
  // The rendered cell; valid until the next call. Null for a text of no width.
  const QImage& Cell(const Cp1251Text& text, Color text_color, Color background);
  // The glyph pixels of the text's cell (clipped to it) when it is composed from single
  // glyphs, valid until the next call; nullptr when the text must be rendered whole.
  const std::vector<InkRun>* ComposedInk(const Cp1251Text& text);

  // On by default; off renders every text whole, the reference the composition must match.
  void SetComposition(bool enabled) { composition_enabled_ = enabled; }

 private:
  static constexpr int kPhases = 64;  // sub-pixel positions of a glyph, as the font engine has

  struct Glyph {
    std::int32_t advance = 0;  // in 1/64 pixel
    // By sub-pixel phase: the runs relative to the whole pixel left of the glyph's
    // position; rendered on first use.
    std::array<std::vector<InkRun>, kPhases> runs;
    std::array<bool, kPhases> rendered = {};
  };

  bool Composable(const std::string& cp1251);
  bool ProbeComposition();
  const std::vector<InkRun>& GlyphRuns(char character, int phase);
  QImage RenderWhole(const std::string& cp1251, std::int32_t width, Color text,
                     Color background) const;
  // Width in whole pixels of a composable text: its advances' sum rounded as the font
  // engine rounds it.
  std::int32_t ComposedWidth(const std::string& cp1251) const;
  void Compose(const std::string& cp1251, std::int32_t width, std::vector<InkRun>& runs);

  // Entries kept; a cache is emptied when full. Widths are small and a redraw of dense
  // ticks measures tens of thousands of labels, which a redraw after a resize reuses.
  static constexpr std::size_t kMaxWidths = 65536;
  static constexpr std::size_t kMaxCells = 4096;

  QFont font_;
  QFontMetrics metrics_;
  std::int32_t height_;
  std::unordered_map<std::string, std::int32_t> widths_;
  std::unordered_map<std::string, QImage> cells_;

  bool composition_enabled_ = true;
  enum class Probe { kNotYet, kPasses, kFails } probe_ = Probe::kNotYet;
  std::unordered_map<char, Glyph> glyphs_;  // of the composable characters
  std::vector<InkRun> composed_;
};

// 0xRRGGBB as an opaque pixel of a Format_RGB32 image.
inline QRgb PixelOf(Color color) { return 0xFF000000u | color; }

}  // namespace znt
