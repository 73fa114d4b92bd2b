/*
 * Offers the LAS import as one action shared by the window and the grid's menu, and refreshes the
 * views after an accepted import.
 */
#include "app/las_import_action.h"

#include <QAction>

#include "app/data_source.h"
#include "app/db_grid.h"
#include "app/handler_guard.h"
#include "app/las_import_dialog.h"
#include "app/main_window.h"
#include "core/table_cursor.h"

namespace znt {

void InstallLasImport(TForm1& form) {
  auto* action = new QAction(QString::fromUtf8("Импорт LAS…"), &form);
  action->setObjectName(QStringLiteral("ActionImportLas"));
  action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
  action->setShortcutContext(Qt::WindowShortcut);
  form.addAction(action);
  form.DBGrid1->setContextMenuPolicy(Qt::ActionsContextMenu);
  form.DBGrid1->addAction(action);
  QObject::connect(action, &QAction::triggered, &form,
                   [&form] { RunHandler([&form] { ImportLas(form); }); });
}

void ImportLas(TForm1& form) {
  form.RequireWritableStation();
  form.PostPendingEdit();
  LasImportDialog dialog(*form.Table2, &form);
  if (dialog.exec() != QDialog::Accepted) return;
  // The dialog worked through Table2, another cursor, so Table1 is refreshed before the data
  // source and the graph show the new points.
  form.Table1->Refresh();
  form.DataSource1->NotifyDataChanged();
  form.DrawGraph();
}

}  // namespace znt
