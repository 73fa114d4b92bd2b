#pragma once

#include <QIcon>
#include <QPixmap>

namespace znt {

// The 16 x 16 pictures of the tool buttons, each with a greyed picture for the disabled
// state; the background is transparent.
QIcon CalculatorIcon();  // the Calculate command
QIcon ExportIcon();      // the Export command: a sheet, a red arrow and a disk

// The pictures of the data navigator's buttons.
enum class NavigatorGlyph { kFirst, kPrior, kNext, kLast, kInsert, kDelete, kPost, kCancel };
QIcon NavigatorIcon(NavigatorGlyph glyph);

// The greyed form of a picture: its shape in light and dark grey.
QPixmap GreyedPixmap(const QPixmap& picture);

}  // namespace znt
