#include "app/las_import_action.h"

#include <QAction>
#include <algorithm>
#include <optional>
#include <vector>

#include "app/data_source.h"
#include "app/db_grid.h"
#include "app/edit_history.h"
#include "app/handler_guard.h"
#include "app/las_import_dialog.h"
#include "app/main_window.h"
#include "core/table_cursor.h"

namespace znt {
namespace {

// Every record of the table in NUM order; none when one cannot be read.
std::optional<std::vector<MeasurementRecord>> AllRecords(const TableCursor& table) {
  std::vector<MeasurementRecord> records;
  try {
    for (int row = 0; row < table.RecordCount(); ++row) records.push_back(table.RecordAt(row));
  } catch (...) {
    return std::nullopt;
  }
  return records;
}

}  // namespace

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
  const std::optional<std::vector<MeasurementRecord>> before = AllRecords(*form.Table1);
  LasImportDialog dialog(*form.Table2, &form);
  if (dialog.exec() != QDialog::Accepted) return;
  form.Table1->Refresh();
  form.DataSource1->NotifyDataChanged();
  // The points the import added, for undo.
  std::optional<std::vector<MeasurementRecord>> added = AllRecords(*form.Table1);
  if (before && added) {
    for (const MeasurementRecord& old : *before) {
      const auto same = std::find_if(added->begin(), added->end(), [&old](const auto& record) {
        return record.values == old.values;
      });
      if (same != added->end()) added->erase(same);
    }
    if (!added->empty()) form.History->Record({StoredChange::Kind::kAdd, {}, std::move(*added)});
  }
  form.DrawGraph();
}

}  // namespace znt
