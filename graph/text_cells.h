#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <algorithm>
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
  // Whether the text is composed from single glyphs (else it must be rendered whole); if
  // so, renders what ForEachComposedRun needs for it and gives its Width in `width`.
  bool PrepareComposition(const std::string& cp1251, std::int32_t* width = nullptr);
  // Calls run(row, left, right) for each run of glyph pixels of a text, clipped to its
  // cell of `width` pixels, for which PrepareComposition returned true. Changes nothing,
  // so threads may call it together once the texts are prepared.
  template <typename Run>
  void ForEachComposedRun(const char* cp1251, std::size_t size, std::int32_t width,
                          Run&& run) const;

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
  Glyph& GlyphOf(char character) {
    return glyphs_[static_cast<std::size_t>(glyph_slot_[static_cast<unsigned char>(character)])];
  }
  const Glyph& GlyphOf(char character) const {
    return glyphs_[static_cast<std::size_t>(glyph_slot_[static_cast<unsigned char>(character)])];
  }
  const std::vector<InkRun>& GlyphRuns(char character, int phase);
  // Renders every glyph phase that composing the text reads; gives the sum of its advances.
  std::int64_t RenderGlyphsOf(const std::string& cp1251);
  // Whole pixels of a sum of advances, rounded as the font engine rounds it.
  static std::int32_t RoundedWidth(std::int64_t advances) {
    return static_cast<std::int32_t>((advances + kPhases / 2) / kPhases);  // halves up
  }
  QImage RenderWhole(const std::string& cp1251, std::int32_t width, Color text,
                     Color background) const;
  // Width in whole pixels of a composable text: its advances' sum rounded as the font
  // engine rounds it.
  std::int32_t ComposedWidth(const std::string& cp1251) const;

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
  // The glyphs of the composable characters, found by their byte.
  std::vector<Glyph> glyphs_;
  std::array<std::uint8_t, 256> glyph_slot_ = {};
};

template <typename Run>
void TextCells::ForEachComposedRun(const char* cp1251, std::size_t size, std::int32_t width,
                                   Run&& run) const {
  std::int64_t pen = 0;  // in 1/64 pixel
  for (std::size_t i = 0; i < size; ++i) {
    const Glyph& glyph = GlyphOf(cp1251[i]);
    const auto whole = static_cast<std::int32_t>(pen / kPhases);
    for (const InkRun& ink : glyph.runs[static_cast<std::size_t>(pen % kPhases)]) {
      const std::int32_t left = std::max(ink.left + whole, 0);
      const std::int32_t right = std::min(ink.right + whole, width);
      if (left < right) run(ink.row, left, right);
    }
    pen += glyph.advance;
  }
}

// 0xRRGGBB as an opaque pixel of a Format_RGB32 image.
inline QRgb PixelOf(Color color) { return 0xFF000000u | color; }

}  // namespace znt
