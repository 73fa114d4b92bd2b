#pragma once

class QWidget;

namespace znt {

// Asks "Удалить запись?" with the buttons Да and Нет (Нет the default); true for Да.
bool ConfirmDeleteRecord(QWidget* parent);

}  // namespace znt
