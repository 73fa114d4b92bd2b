/*
 * Asks a modal question before a record is deleted; the refusing button is both the default and
 * the Esc button.
 */
#include "app/confirm_delete.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>

namespace znt {

bool ConfirmDeleteRecord(QWidget* parent) {
  QMessageBox box(QMessageBox::Question, QGuiApplication::applicationDisplayName(),
                  QString::fromUtf8("Удалить запись?"), QMessageBox::NoButton, parent);
  QPushButton* yes = box.addButton(QString::fromUtf8("Да"), QMessageBox::YesRole);
  QPushButton* no = box.addButton(QString::fromUtf8("Нет"), QMessageBox::NoRole);
  yes->setObjectName(QStringLiteral("ConfirmYes"));
  no->setObjectName(QStringLiteral("ConfirmNo"));
  box.setDefaultButton(no);
  box.setEscapeButton(no);
  box.exec();
  // exec() returns an opaque value for custom buttons, so the answer is read from clickedButton().
  return box.clickedButton() == yes;
}

}  // namespace znt
