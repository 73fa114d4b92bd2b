// Undo and redo of the stored changes of the window's station.
#include "app/undo_actions.h"

#include <QAction>
#include <QLabel>

#include "app/data_source.h"
#include "app/db_grid.h"
#include "app/edit_history.h"
#include "app/handler_guard.h"
#include "app/main_window.h"
#include "core/table_cursor.h"

namespace znt {
namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// Whether the table holds results of a calculation, which an undo leaves as they are.
bool HoldsResults(const TableCursor& table) {
  for (int row = 0; row < table.RecordCount(); ++row) {
    // The try is inside the loop, so a record that cannot be read is skipped and the search goes
    // on with the next row.
    try {
      const MeasurementRecord record = table.RecordAt(row);
      if (!record.IsEmpty(Field::VPOT) || !record.IsEmpty(Field::A)) return true;
    } catch (...) {
      // A damaged record says nothing about results.
    }
  }
  return false;
}

}  // namespace

void InstallUndo(TForm1& form) {
  // The history must be set before a change is stored: the recorder looks up form.History at each
  // call.
  form.History = new EditHistory(&form);
  form.DataSource1->SetChangeRecorder(
      [&form](const StoredChange& change) { form.History->Record(change); });

  auto* undo = new QAction(U("Отменить"), &form);
  undo->setObjectName(QStringLiteral("ActionUndo"));
  undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
  auto* redo = new QAction(U("Повторить"), &form);
  redo->setObjectName(QStringLiteral("ActionRedo"));
  redo->setShortcuts(
      {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
  for (QAction* action : {undo, redo}) {
    action->setShortcutContext(Qt::WindowShortcut);
    // Both start disabled and follow the history only from its first Changed signal on.
    action->setEnabled(false);
    form.addAction(action);
    // The grid gets the same action objects, so one setEnabled serves the window and the grid
    // alike.
    form.DBGrid1->addAction(action);
  }
  QObject::connect(undo, &QAction::triggered, &form,
                   [&form] { RunHandler([&form] { form.UndoChange(); }); });
  QObject::connect(redo, &QAction::triggered, &form,
                   [&form] { RunHandler([&form] { form.RedoChange(); }); });
  QObject::connect(form.History, &EditHistory::Changed, &form, [&form, undo, redo] {
    undo->setEnabled(form.History->CanUndo());
    redo->setEnabled(form.History->CanRedo());
  });
}

void TForm1::UndoChange() {
  // Stands outside the try: when this throws, nothing has been changed and the graph needs no
  // redrawing.
  RequireWritableStation();
  try {
    History->Undo(*DataSource1);
  } catch (...) {
    // A failed undo still redraws, so the graph shows what the table holds now; the error then
    // goes on to the caller.
    DrawGraph();
    throw;
  }
  // Results left in the table were calculated before this change, so they are marked stale. With
  // no VPOT or A in a readable record there is nothing to mark, and the label is hidden.
  LabelStale->setVisible(HoldsResults(*Table1));
  DrawGraph();
}

// Keeps the order of UndoChange: the check first, then the step, the label and the graph. On
// failure the label stays as it was.
void TForm1::RedoChange() {
  RequireWritableStation();
  try {
    History->Redo(*DataSource1);
  } catch (...) {
    DrawGraph();
    throw;
  }
  LabelStale->setVisible(HoldsResults(*Table1));
  DrawGraph();
}

}  // namespace znt
