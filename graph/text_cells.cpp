#include "graph/text_cells.h"

#include <QGuiApplication>
#include <QPainter>
#include <QString>
#include <algorithm>
#include <stdexcept>

#include "core/cp1251.h"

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

QString ToQString(const Cp1251Text& text) {
  // Tick labels and numbers are plain ASCII, the same bytes in both encodings.
  const std::string& cp1251 = text.Bytes();
  const bool ascii = std::all_of(cp1251.begin(), cp1251.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (ascii) return QString::fromLatin1(cp1251.data(), static_cast<qsizetype>(cp1251.size()));
  return QString::fromStdString(Utf8FromCp1251(text));
}

}  // namespace

TextCells::TextCells() : font_(DefaultFont()), metrics_(font_), height_(metrics_.height()) {
  if (height_ < 0) height_ = 0;
}

std::int32_t TextCells::Width(const Cp1251Text& text) {
  if (const auto found = widths_.find(text); found != widths_.end()) return found->second;
  if (widths_.size() >= kMaxWidths) widths_.clear();
  const int width = metrics_.horizontalAdvance(ToQString(text));
  return widths_[text] = width < 0 ? 0 : width;
}

const QImage& TextCells::Cell(const Cp1251Text& text, Color text_color, Color background) {
  // The two colours' bytes, then the text.
  std::string key(8, '\0');
  for (std::size_t i = 0; i < 4; ++i) {
    key[i] = static_cast<char>((text_color >> (8 * i)) & 0xFFu);
    key[i + 4] = static_cast<char>((background >> (8 * i)) & 0xFFu);
  }
  key += text.Bytes();
  if (const auto found = cells_.find(key); found != cells_.end()) return found->second;
  if (cells_.size() >= kMaxCells) cells_.clear();

  QImage cell;
  const std::int32_t width = Width(text);
  if (width > 0 && height_ > 0) {
    cell = QImage(width, height_, QImage::Format_RGB32);
    if (cell.isNull()) throw std::runtime_error("Cannot allocate the cell of a text");
    cell.fill(PixelOf(background));
    QPainter painter(&cell);
    painter.setFont(font_);
    painter.setPen(QColor::fromRgb(PixelOf(text_color)));
    painter.drawText(QPoint(0, metrics_.ascent()), ToQString(text));
  }
  return cells_.emplace(std::move(key), std::move(cell)).first->second;
}

}  // namespace znt
