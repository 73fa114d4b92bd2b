#pragma once

#include <QImage>
#include <optional>

namespace znt {

// The picture as a Format_Indexed8 image with exactly its colours, in the order they first
// appear; nothing when it has more than 256 colours. The graph has a handful, so its PNG
// has one byte per pixel to compress instead of four, with the same pixels.
std::optional<QImage> ExactIndexedCopy(const QImage& image);

}  // namespace znt
