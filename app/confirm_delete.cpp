/*
 * Asks the operator in modal message boxes before records are deleted or a refused edit is
 * dropped, and returns true only if the button that goes ahead was clicked. The refusing button is
 * both the default and the Esc button, so a hasty Enter, Esc or closing the box changes nothing.
 * RecordsWord supplies the noun that agrees with the number in the question.
 */
#include "app/confirm_delete.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>

namespace znt {
namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

bool AskYesNo(QWidget* parent, const QString& question) {
  QMessageBox box(QMessageBox::Question, QGuiApplication::applicationDisplayName(), question,
                  QMessageBox::NoButton, parent);
  // The buttons carry their own captions, so they read in Russian whether or not a Qt translation
  // is loaded.
  QPushButton* yes = box.addButton(U("Да"), QMessageBox::YesRole);
  QPushButton* no = box.addButton(U("Нет"), QMessageBox::NoRole);
  yes->setObjectName(QStringLiteral("ConfirmYes"));
  no->setObjectName(QStringLiteral("ConfirmNo"));
  box.setDefaultButton(no);
  box.setEscapeButton(no);
  box.exec();
  // With custom buttons the result of exec() is not a standard button code, so the clicked button
  // is compared instead.
  return box.clickedButton() == yes;
}

}  // namespace

bool ConfirmDeleteRecord(QWidget* parent) { return AskYesNo(parent, U("Удалить запись?")); }

bool ConfirmDeleteRecords(QWidget* parent, int count) {
  if (count == 1) return ConfirmDeleteRecord(parent);
  return AskYesNo(parent, U("Удалить ") + QString::number(count) + ' ' + RecordsWord(count) + '?');
}

bool ConfirmDropRefusedEdit(QWidget* parent, const QString& refusal) {
  QMessageBox box(QMessageBox::Warning, QGuiApplication::applicationDisplayName(),
                  U("Изменение записи не сохранено: ") + refusal, QMessageBox::NoButton, parent);
  box.setObjectName(QStringLiteral("RefusedEditBox"));
  box.setInformativeText(U("Отменить изменение и перейти или остаться на записи?"));
  // The "&" marks the shortcut letter, a different one on each of the two buttons.
  QPushButton* drop = box.addButton(U("&Отменить изменение"), QMessageBox::DestructiveRole);
  QPushButton* stay = box.addButton(U("Ост&аться"), QMessageBox::RejectRole);
  box.setDefaultButton(stay);
  box.setEscapeButton(stay);
  box.exec();
  return box.clickedButton() == drop;
}

// The last two digits are tested first because 11 to 14 are exceptions: 12 and 112 give "записей"
// although they end in 2, while 21 gives "запись" and 22 "записи".
QString RecordsWord(int count) {
  const int last_two = count % 100;
  const int last = count % 10;
  if (last_two >= 11 && last_two <= 14) return U("записей");
  if (last == 1) return U("запись");
  if (last >= 2 && last <= 4) return U("записи");
  return U("записей");
}

}  // namespace znt
