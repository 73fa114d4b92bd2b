#include "app/message_box.h"

#include <QApplication>
#include <QMessageBox>

namespace znt {
namespace {

// A modal box over the active window (if any) with one OK button. The text is shown as
// plain text: a file name or an error text must never be read as markup.
void ShowBox(QMessageBox::Icon icon, const QString& text) {
  QMessageBox box(icon, QGuiApplication::applicationDisplayName(), text, QMessageBox::Ok,
                  QApplication::activeWindow());
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

}  // namespace

void ShowMessage(const QString& text) { ShowBox(QMessageBox::NoIcon, text); }

void ShowErrorBox(const QString& text) { ShowBox(QMessageBox::Critical, text); }

}  // namespace znt
