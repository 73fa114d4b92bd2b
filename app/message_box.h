#pragma once

#include <QString>

namespace znt {

// The system's plain message box: the text, one OK button, no icon, captioned with the
// application's current title (QGuiApplication::applicationDisplayName()).
void ShowMessage(const QString& text);

// The one error box: an error that ended a handler, captioned with the current title.
void ShowErrorBox(const QString& text);

}  // namespace znt
