#pragma once

#include <QString>

class QWidget;

namespace znt {

// Asks "Удалить запись?" with the buttons Да and Нет (Нет the default); true for Да.
bool ConfirmDeleteRecord(QWidget* parent);

// The same for `count` selected records, naming how many ("Удалить 3 записи?"); the
// buttons and the default as for one record.
bool ConfirmDeleteRecords(QWidget* parent, int count);

// Asked when the operator leaves a record whose store was refused: the reason, and whether
// to drop the change ("Отменить изменение") or stay on the record ("Остаться", the
// default and Esc); true drops it.
bool ConfirmDropRefusedEdit(QWidget* parent, const QString& refusal);

// "запись", "записи" or "записей" after the number, as Russian counts them.
QString RecordsWord(int count);

}  // namespace znt
