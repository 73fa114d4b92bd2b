#include "app/las_import_action.h"

#include <QAction>
#include <QTimer>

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
  form.PostPendingEdit();
  LasImportDialog dialog(*form.Table2, &form);
  if (dialog.exec() != QDialog::Accepted) return;
  if (form.Table1->IsOpen()) {
    form.Table1->Refresh();
  } else {
    // The import created the table the window started without: the window takes it up
    // and goes on with its start-up (the clock's first tick).
    form.Table1->Open();
    if (!form.Timer1->isActive()) form.Timer1->start();
  }
  form.DataSource1->NotifyDataChanged();
  form.DrawGraph();
}

}  // namespace znt
