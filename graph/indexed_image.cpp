/*
 * Turns a picture into a palette image in one scan, building the colour table as new colours turn
 * up and giving up when they no longer fit.
 */
#include "graph/indexed_image.h"

#include <QList>
#include <algorithm>
#include <cstdint>

namespace znt {

std::optional<QImage> ExactIndexedCopy(const QImage& image) {
  if (image.isNull()) return std::nullopt;
  // The scan reads each pixel as a 32-bit QRgb, so other formats are converted first.
  const QImage source =
      image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32
          ? image
          : image.convertToFormat(QImage::Format_ARGB32);
  QImage indexed(source.size(), QImage::Format_Indexed8);
  if (indexed.isNull()) return std::nullopt;
  QList<QRgb> colors;
  QRgb last_color = 0;
  uchar last_index = 0;
  // Needed because 0 is itself a possible colour and cannot mark "none yet".
  bool have_last = false;
  for (int y = 0; y < source.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(source.constScanLine(y));
    uchar* out = indexed.scanLine(y);
    for (int x = 0; x < source.width(); ++x) {
      const QRgb color = row[x];
      // Pictures are runs of one colour: most pixels repeat the one before.
      if (!have_last || color != last_color) {
        const auto found = std::find(colors.begin(), colors.end(), color);
        if (found == colors.end()) {
          // Checked before adding: the 256th colour gets index 255, the last a uchar holds, and a
          // 257th ends the attempt.
          if (colors.size() == 256) return std::nullopt;
          colors.push_back(color);
          last_index = static_cast<uchar>(colors.size() - 1);
        } else {
          last_index = static_cast<uchar>(found - colors.begin());
        }
        last_color = color;
        have_last = true;
      }
      out[x] = last_index;
    }
  }
  indexed.setColorTable(colors);
  return indexed;
}

}  // namespace znt
