#include "graph/text_cells.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QPainter>
#include <QString>
#include <QTextLayout>
#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>
#include <string_view>

#include "core/cp1251.h"
#include "errors/operator_error.h"

namespace znt {
namespace {

QFont DefaultFont() {
  // Fonts and their metrics come from the platform, which a QGuiApplication sets up.
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) {
    throw std::logic_error("the raster surface needs a QGuiApplication for its font");
  }
  // Glyphs in the font colour only, as on the original raster surface: no blended edge
  // pixels, so a stamp in silver is silver and every pixel of a text has a known colour.
  QFont font = QGuiApplication::font();
  font.setStyleStrategy(QFont::NoAntialias);
  return font;
}

// The Windows-1251 bytes of a text (or of one of its characters) for the toolkit.
QString ToQString(const std::string& cp1251) {
  // Tick labels and numbers are plain ASCII, the same bytes in both encodings.
  const bool ascii = std::all_of(cp1251.begin(), cp1251.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (ascii) return QString::fromLatin1(cp1251.data(), static_cast<qsizetype>(cp1251.size()));
  return QString::fromStdString(Utf8FromCp1251(Cp1251Text::FromBytes(cp1251)));
}

// The characters of number texts, which are composed from their glyphs.
constexpr std::string_view kComposable = "0123456789+-.,E";

bool OnlyComposableCharacters(const std::string& cp1251) {
  static const std::array<bool, 256> composable = [] {
    std::array<bool, 256> table = {};
    for (const char character : kComposable) table[static_cast<unsigned char>(character)] = true;
    return table;
  }();
  return std::all_of(cp1251.begin(), cp1251.end(), [](char character) {
    return composable[static_cast<unsigned char>(character)];
  });
}

}  // namespace

TextCells::TextCells() : font_(DefaultFont()), metrics_(font_), height_(metrics_.height()) {
  if (height_ < 0) height_ = 0;
}

std::int32_t TextCells::Width(const Cp1251Text& text) {
  const std::string& cp1251 = text.Bytes();
  if (Composable(cp1251)) return ComposedWidth(cp1251);
  if (const auto found = widths_.find(cp1251); found != widths_.end()) return found->second;
  if (widths_.size() >= kMaxWidths) widths_.clear();
  const int width = metrics_.horizontalAdvance(ToQString(cp1251));
  return widths_[cp1251] = width < 0 ? 0 : width;
}

const QImage& TextCells::Cell(const Cp1251Text& text, Color text_color, Color background) {
  const std::string& cp1251 = text.Bytes();
  // The two colours' bytes, then the text.
  std::string key(8, '\0');
  for (std::size_t i = 0; i < 4; ++i) {
    key[i] = static_cast<char>((text_color >> (8 * i)) & 0xFFu);
    key[i + 4] = static_cast<char>((background >> (8 * i)) & 0xFFu);
  }
  key += cp1251;
  if (const auto found = cells_.find(key); found != cells_.end()) return found->second;
  if (cells_.size() >= kMaxCells) cells_.clear();

  QImage cell = RenderWhole(cp1251, Width(text), text_color, background);
  return cells_.emplace(std::move(key), std::move(cell)).first->second;
}

QImage TextCells::RenderWhole(const std::string& cp1251, std::int32_t width, Color text,
                              Color background) const {
  QImage cell;
  if (width > 0 && height_ > 0) {
    cell = QImage(width, height_, QImage::Format_RGB32);
    if (cell.isNull())
      throw OperatorError("Cannot allocate the cell of a text: not enough memory",
                          "Не хватает памяти для надписи на рисунке");
    cell.fill(PixelOf(background));
    QPainter painter(&cell);
    painter.setFont(font_);
    painter.setPen(QColor::fromRgb(PixelOf(text)));
    painter.drawText(QPoint(0, metrics_.ascent()), ToQString(cp1251));
  }
  return cell;
}

bool TextCells::PrepareComposition(const std::string& cp1251, std::int32_t* width) {
  if (!Composable(cp1251)) return false;
  const std::int64_t advances = RenderGlyphsOf(cp1251);
  if (width != nullptr) *width = RoundedWidth(advances);
  return true;
}

std::int64_t TextCells::RenderGlyphsOf(const std::string& cp1251) {
  std::int64_t pen = 0;  // in 1/64 pixel
  for (const char character : cp1251) {
    const Glyph& glyph = GlyphOf(character);
    const auto phase = static_cast<int>(pen % kPhases);
    if (!glyph.rendered[static_cast<std::size_t>(phase)]) GlyphRuns(character, phase);
    pen += glyph.advance;
  }
  return pen;
}

bool TextCells::Composable(const std::string& cp1251) {
  if (!composition_enabled_ || cp1251.empty()) return false;
  if (!OnlyComposableCharacters(cp1251)) return false;
  if (probe_ == Probe::kNotYet) probe_ = ProbeComposition() ? Probe::kPasses : Probe::kFails;
  return probe_ == Probe::kPasses;
}

std::int32_t TextCells::ComposedWidth(const std::string& cp1251) const {
  std::int64_t sum = 0;
  for (const char character : cp1251) sum += GlyphOf(character).advance;
  return RoundedWidth(sum);
}

const std::vector<TextCells::InkRun>& TextCells::GlyphRuns(char character, int phase) {
  Glyph& glyph = GlyphOf(character);
  const auto slot = static_cast<std::size_t>(phase);
  std::vector<InkRun>& runs = glyph.runs[slot];
  if (glyph.rendered[slot]) return runs;
  glyph.rendered[slot] = true;
  // Room on both sides for glyph pixels beyond the advance (overhangs, bearings).
  const std::int32_t pad = 2 * height_ + 8;
  QImage image(glyph.advance / kPhases + 2 * pad + 1, height_, QImage::Format_RGB32);
  if (image.isNull()) return runs;
  image.fill(PixelOf(clWhite));
  {
    QPainter painter(&image);
    painter.setFont(font_);
    painter.setPen(QColor::fromRgb(PixelOf(clBlack)));
    painter.drawText(QPointF(pad + static_cast<double>(phase) / kPhases, metrics_.ascent()),
                     ToQString(std::string(1, character)));
  }
  for (int y = 0; y < image.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width();) {
      if (row[x] == PixelOf(clWhite)) {
        ++x;
        continue;
      }
      const int first = x;
      while (x < image.width() && row[x] != PixelOf(clWhite)) ++x;
      runs.push_back({y, first - pad, x - pad});
    }
  }
  return runs;
}

bool TextCells::ProbeComposition() {
  const QFontMetricsF exact(font_);
  glyphs_.assign(kComposable.size(), Glyph());
  for (std::size_t slot = 0; slot < kComposable.size(); ++slot) {
    glyph_slot_[static_cast<unsigned char>(kComposable[slot])] = static_cast<std::uint8_t>(slot);
  }
  for (const char character : kComposable) {
    const QString text = ToQString(std::string(1, character));
    const double advance = exact.horizontalAdvance(text) * kPhases;
    // Advances the font engine keeps in 1/64 pixel; anything else cannot be summed exactly.
    if (advance != std::floor(advance) || advance < 0) return false;
    GlyphOf(character).advance = static_cast<std::int32_t>(advance);
  }
  // Every ordered pair of the characters once.
  std::string probe;
  for (const char first : kComposable) {
    for (const char second : kComposable) probe += std::string{first, second};
  }
  // The glyph positions of whole rendering are the sums of the advances (no kerning, no
  // shaping), and the widths round those sums as ComposedWidth does.
  QTextLayout layout(ToQString(probe), font_);
  layout.beginLayout();
  layout.createLine();
  layout.endLayout();
  std::vector<double> positions;
  for (const QGlyphRun& run : layout.glyphRuns()) {
    for (const QPointF& position : run.positions()) positions.push_back(position.x());
  }
  std::sort(positions.begin(), positions.end());
  if (positions.size() != probe.size()) return false;
  std::int64_t pen = 0;
  for (std::size_t i = 0; i < probe.size(); ++i) {
    if (positions[i] * kPhases != static_cast<double>(pen)) return false;
    pen += GlyphOf(probe[i]).advance;
  }
  for (std::size_t i = 0; i + 1 < probe.size(); i += 2) {
    const std::string pair = probe.substr(i, 2);
    if (metrics_.horizontalAdvance(ToQString(pair)) != ComposedWidth(pair)) return false;
  }
  const std::int32_t width = ComposedWidth(probe);
  if (metrics_.horizontalAdvance(ToQString(probe)) != width) return false;

  // Whole rendering in black on white must have only those two colours and equal the
  // composition pixel for pixel.
  const QImage whole = RenderWhole(probe, width, clBlack, clWhite);
  if (whole.isNull()) return false;
  QImage composed(whole.size(), QImage::Format_RGB32);
  composed.fill(PixelOf(clWhite));
  RenderGlyphsOf(probe);
  ForEachComposedRun(probe.data(), probe.size(), width,
                     [&](std::int32_t row, std::int32_t left, std::int32_t right) {
                       auto* pixels = reinterpret_cast<QRgb*>(composed.scanLine(row));
                       std::fill(pixels + left, pixels + right, PixelOf(clBlack));
                     });
  return composed == whole;
}

}  // namespace znt
