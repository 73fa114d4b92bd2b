#pragma once

#include <QString>

class QWidget;

namespace znt {

// The About text: what the program is, its version and its licence.
QString AboutText();

// Shows the About text in a plain message box when Shift+F1 is pressed in `window`.
void InstallAboutShortcut(QWidget& window);

}  // namespace znt
