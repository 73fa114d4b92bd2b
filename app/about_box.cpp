/*
 * Composes the About text from fixed Russian passages and the build's version and licence macros,
 * and binds a window's key press to showing it.
 */
#include "app/about_box.h"

#include <QKeySequence>
#include <QShortcut>
#include <QWidget>

#include "app/message_box.h"
#include "znt_version.h"

namespace znt {

QString AboutText() {
  return QString::fromUtf8(
             "zNT \u2014 обработка данных механической расходометрии "
             "(дебитометрии)\nВерсия ") +
         QStringLiteral(ZNT_VERSION) +
         QString::fromUtf8(
             "\n\u00A9 2026 разработчики zNT.\nСвободная программа: GNU General Public "
             "License, версия 3 или более поздняя, без каких-либо гарантий; условия - в "
             "файле LICENSE (") +
         QStringLiteral(ZNT_LICENSE) + QStringLiteral(").");
}

void InstallAboutShortcut(QWidget& window) {
  // The window is the shortcut's parent and destroys it with itself; the window context lets the
  // key work whichever child widget has the focus.
  auto* shortcut = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F1), &window);
  shortcut->setObjectName(QStringLiteral("AboutShortcut"));
  shortcut->setContext(Qt::WindowShortcut);
  QObject::connect(shortcut, &QShortcut::activated, &window, [] { ShowMessage(AboutText()); });
}

}  // namespace znt
