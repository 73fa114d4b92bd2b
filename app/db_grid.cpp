#include "app/db_grid.h"

#include <QClipboard>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTimer>
#include <algorithm>
#include <vector>

#include "app/cell_text.h"
#include "app/confirm_delete.h"
#include "app/data_source.h"
#include "app/error_report.h"
#include "app/grid_cell_delegate.h"
#include "app/grid_copy.h"
#include "app/handler_guard.h"
#include "app/measurement_model.h"
#include "app/message_box.h"
#include "core/table_cursor.h"

namespace znt {

DbGrid::DbGrid(DataSource& source, char decimal_separator, QWidget* parent)
    : QTableView(parent),
      source_(source),
      model_(new MeasurementModel(source, decimal_separator, this)) {
  setModel(model_);
  setItemDelegate(new GridCellDelegate(*this));
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setSelectionBehavior(QAbstractItemView::SelectItems);
  setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed |
                  QAbstractItemView::DoubleClicked);
  setTabKeyNavigation(true);
  setWordWrap(false);
  // Headers only show: a click on them must not move the current record.
  horizontalHeader()->setSectionsClickable(false);
  horizontalHeader()->setHighlightSections(false);
  verticalHeader()->setSectionsClickable(false);
  verticalHeader()->setHighlightSections(false);
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setMinimumSectionSize(1);
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
  SetColumnWidths();

  source_.SetEditorHandlers([this] { CommitEditor(); }, [this] { DiscardEditor(); });
  connect(&source_, &DataSource::DataChanged, this, &DbGrid::FollowCursor);
}

void DbGrid::SetColumnWidths() {
  // A field's display width in characters of the grid's font, widened to its title, as a
  // database grid sizes its columns.
  const QFontMetrics metrics(font());
  const QFontMetrics title_metrics(horizontalHeader()->font());
  constexpr int kCellPadding = 8;
  for (int column = 0; column < model_->columnCount(); ++column) {
    const FieldInfo& info = InfoOf(MeasurementModel::FieldOfColumn(column));
    const QString title = model_->headerData(column, Qt::Horizontal).toString();
    const int width = std::max(info.display_width * metrics.averageCharWidth(),
                               title_metrics.horizontalAdvance(title));
    setColumnWidth(column, width + kCellPadding);
  }
}

void DbGrid::EditorOpened(QLineEdit* editor, const QModelIndex& index) {
  editor_ = editor;
  editor_index_ = index;
  typed_ = false;
}

void DbGrid::EditorTyped(QLineEdit* editor) {
  if (editor != editor_ || typed_) return;
  typed_ = true;
  // The first key typed starts the edit of the record (a record being inserted already
  // is in one).
  source_.Edit();
}

void DbGrid::CommitEditor() {
  if (!editor_) return;
  QLineEdit* editor = editor_;
  if (typed_) {
    const Field field = MeasurementModel::FieldOfColumn(editor_index_.column());
    // Throws with the editor left open when the text cannot be stored.
    const FieldValue value = ParseCellText(field, editor->text(), model_->DecimalSeparator());
    source_.SetField(field, value);
  }
  closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void DbGrid::DiscardEditor() {
  if (editor_) closeEditor(editor_, QAbstractItemDelegate::RevertModelCache);
}

void DbGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
  if (editor == editor_) {
    editor_ = nullptr;
    editor_index_ = QPersistentModelIndex();
    typed_ = false;
  }
  QTableView::closeEditor(editor, hint);
}

bool DbGrid::EditorKeyPressed(QLineEdit* editor, QKeyEvent& event) {
  if (editor != editor_) return false;
  switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      CommitEditor();
      if (source_.DataSet().IsEditing()) source_.Post();
      return true;
    case Qt::Key_Escape:
      DiscardEditor();
      if (source_.DataSet().IsEditing()) source_.Cancel();
      return true;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
      CommitEditor();
      NavigationKey(event);
      return true;
    default:
      return false;
  }
}

void DbGrid::EditorFocusLost(QLineEdit* editor, Qt::FocusReason reason) {
  if (editor != editor_) return;
  // A context menu of the editor, or another window (a message box) taking the focus for
  // a while: the editor stays as it is.
  if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason) return;
  if (!typed_) {
    closeEditor(editor, QAbstractItemDelegate::NoHint);
    return;
  }
  try {
    CommitEditor();
  } catch (const CellInputError&) {
    // The editor stays open with its text; storing the record gives the message.
  } catch (...) {
    // Not in the middle of a focus change: the box follows at once after it.
    ReportCurrentErrorLater(this);
  }
}

void DbGrid::keyPressEvent(QKeyEvent* event) {
  RunHandler([this, event] { KeyPressed(*event); });
}

void DbGrid::KeyPressed(QKeyEvent& key) {
  QKeyEvent* event = &key;
  if (event->matches(QKeySequence::Copy)) {
    CopySelection();
    return;
  }
  extending_ = event->modifiers() & Qt::ShiftModifier;
  const bool moved = [&] {
    try {
      return NavigationKey(*event);
    } catch (...) {
      extending_ = false;
      throw;
    }
  }();
  extending_ = false;
  if (moved) return;
  TableCursor& cursor = source_.DataSet();
  const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (cursor.IsEditing()) {
        source_.Post();
      } else if (currentIndex().isValid()) {
        edit(currentIndex());
      }
      return;
    case Qt::Key_Escape:
      if (cursor.IsEditing()) {
        source_.Cancel();
        return;
      }
      break;
    case Qt::Key_Insert:
      if (plain && cursor.IsOpen() && !source_.ReadOnly()) {
        source_.Insert();
        return;
      }
      break;
    case Qt::Key_Delete:
      if (event->modifiers() & Qt::ControlModifier) {
        DeleteWithConfirmation();
        return;
      }
      break;
    default:
      break;
  }
  QTableView::keyPressEvent(event);
}

bool DbGrid::NavigationKey(const QKeyEvent& event) {
  if (!source_.DataSet().IsOpen()) return false;
  const bool control = event.modifiers() & Qt::ControlModifier;
  switch (event.key()) {
    case Qt::Key_Up:
      RowUp();
      return true;
    case Qt::Key_Down:
      RowDown();
      return true;
    case Qt::Key_PageUp:
      source_.MoveBy(-PageRows());
      return true;
    case Qt::Key_PageDown:
      source_.MoveBy(PageRows());
      return true;
    case Qt::Key_Home:
      if (!control) return false;
      source_.First();
      return true;
    case Qt::Key_End:
      if (!control) return false;
      source_.Last();
      return true;
    case Qt::Key_Tab:
      if (control) return false;
      MoveColumn(+1);
      return true;
    case Qt::Key_Backtab:
      if (control) return false;
      MoveColumn(-1);
      return true;
    default:
      return false;
  }
}

void DbGrid::RowUp() {
  const TableCursor& cursor = source_.DataSet();
  // Off an untouched new record at the end: dropping it lands on the record above.
  if (cursor.State() == CursorState::kInsert && !source_.UserModified() &&
      cursor.Position() == cursor.RecordCount()) {
    source_.Cancel();
    return;
  }
  source_.Prior();
}

void DbGrid::RowDown() {
  const TableCursor& cursor = source_.DataSet();
  const int rows = model_->rowCount();
  if (cursor.Position() < rows - 1) {
    source_.Next();
    return;
  }
  // On the last row: a new record, unless that row is a new record nothing was typed into
  // or the table cannot be written.
  if (cursor.State() == CursorState::kInsert && !source_.UserModified()) return;
  if (source_.ReadOnly()) return;
  source_.Append();
}

void DbGrid::MoveColumn(int step) {
  const int columns = model_->columnCount();
  const int column = column_ + step;
  if (column >= columns) {
    column_ = 0;
    RowDown();
  } else if (column < 0) {
    column_ = columns - 1;
    source_.Prior();
  } else {
    column_ = column;
  }
  FollowCursor();
}

void DbGrid::mousePressEvent(QMouseEvent* event) {
  RunHandler([this, event] { MousePressed(*event); });
}

void DbGrid::MousePressed(QMouseEvent& press) {
  QMouseEvent* event = &press;
  const QPoint position = event->position().toPoint();
  const QModelIndex index = indexAt(position);
  // What was typed goes into the record first; a text that cannot be stored keeps the
  // editor open and the click does nothing.
  CommitEditor();
  const TableCursor& cursor = source_.DataSet();
  if (index.isValid() && cursor.IsOpen() && index.row() != cursor.Position()) {
    column_ = index.column();
    clicking_ = true;
    try {
      source_.MoveToRecordAtRow(index.row());
    } catch (...) {
      clicking_ = false;
      throw;
    }
    clicking_ = false;
    // When storing the left record moved the clicked one, the cursor stands on it at its
    // new row and the click has done its work.
    if (indexAt(position).row() != cursor.Position()) {
      selectionModel()->select(currentIndex(), QItemSelectionModel::ClearAndSelect);
      anchor_ = currentIndex();
      return;
    }
  }
  QTableView::mousePressEvent(event);
  if (!(event->modifiers() & Qt::ShiftModifier)) anchor_ = currentIndex();
}

void DbGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  QTableView::currentChanged(current, previous);
  if (current.isValid()) column_ = current.column();
  if (following_ || !current.isValid()) return;
  // Every move to another record goes through the data source; any other change of the
  // current row is put back.
  const TableCursor& cursor = source_.DataSet();
  if (cursor.IsOpen() && current.row() != cursor.Position()) {
    QTimer::singleShot(0, this, &DbGrid::PutCurrentCellBack);
  }
}

void DbGrid::FollowCursor() {
  const TableCursor& cursor = source_.DataSet();
  const int row = cursor.IsOpen() ? cursor.Position() : -1;
  if (row < 0 || row >= model_->rowCount()) return;
  SetCurrentCell(row, std::clamp(column_, 0, model_->columnCount() - 1),
                 clicking_    ? Selecting::kKeep
                 : extending_ ? Selecting::kExtend
                              : Selecting::kCell);
}

void DbGrid::PutCurrentCellBack() {
  const TableCursor& cursor = source_.DataSet();
  const int row = cursor.IsOpen() ? cursor.Position() : -1;
  if (row < 0 || row >= model_->rowCount()) return;
  SetCurrentCell(row, std::clamp(column_, 0, model_->columnCount() - 1), Selecting::kKeep);
}

void DbGrid::SetCurrentCell(int row, int column, Selecting selecting) {
  const QModelIndex index = model_->index(row, column);
  following_ = true;
  selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
  if (selecting == Selecting::kExtend && anchor_.isValid()) {
    selectionModel()->select(QItemSelection(anchor_, index), QItemSelectionModel::ClearAndSelect);
  } else if (selecting != Selecting::kKeep) {
    selectionModel()->select(index, QItemSelectionModel::ClearAndSelect);
    anchor_ = index;
  }
  following_ = false;
  column_ = column;
  scrollTo(index);
}

void DbGrid::CopySelection() const {
  QModelIndexList cells = selectionModel()->selectedIndexes();
  if (cells.isEmpty() && currentIndex().isValid()) cells.append(currentIndex());
  if (cells.isEmpty()) return;
  QGuiApplication::clipboard()->setText(SelectedCellsText(cells));
}

int DbGrid::PageRows() const {
  const int row_height = std::max(1, verticalHeader()->defaultSectionSize());
  return std::max(1, viewport()->height() / row_height - 1);
}

void DbGrid::DeleteWithConfirmation() {
  if (!source_.DataSet().IsOpen() || model_->rowCount() == 0) return;
  std::vector<int> rows;
  for (const QModelIndex& cell : selectionModel()->selectedIndexes()) rows.push_back(cell.row());
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  if (rows.size() > 1) {
    // The selected rows, all in one stored change after one question.
    if (!ConfirmDeleteRecords(window(), static_cast<int>(rows.size()))) return;
    source_.DeleteRows(rows);
    return;
  }
  if (!ConfirmDeleteRecord(window())) return;
  source_.Delete();
}

}  // namespace znt
