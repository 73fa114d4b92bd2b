#pragma once

#include <QLineEdit>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QTableView>

class QKeyEvent;

namespace znt {

class DataSource;
class MeasurementModel;

// The data grid over the grid's cursor, with the behaviour of a database grid: typing
// into a cell starts an edit of the current record; leaving the record (arrow and page
// keys, Tab past the last cell, a click on another row) or pressing Enter stores it; Esc
// drops it; the arrow down on the last record appends a new one; Insert starts a new
// record before the current one and Ctrl+Delete deletes the current one after asking.
// After every change the current cell follows the cursor's record to its place in NUM
// order. A text that its field cannot take gets a message, and the editor stays open
// with it.
//
// Cells can be selected as in a spreadsheet (Shift with the arrow keys or a click, a drag,
// Ctrl+A); Ctrl+C copies the selected cells as tab-separated text. Selecting never moves
// the current record away from the row the operator is on. A cell too narrow for its
// text (shown ending in "…") shows the whole text as a tool tip.
class DbGrid : public QTableView {
  Q_OBJECT

 public:
  DbGrid(DataSource& source, char decimal_separator, QWidget* parent = nullptr);

  MeasurementModel& Model() const { return *model_; }
  DataSource& Source() const { return source_; }

  // The open cell editor, or null.
  QLineEdit* OpenEditor() const { return editor_; }
  // Hands the text typed into the open editor into the record and closes the editor.
  // Throws CellInputError, the editor staying open with its text, when the text cannot be
  // stored. Does nothing without an open editor; closes one that was not typed into.
  void CommitEditor();
  // Closes the open editor without storing its text.
  void DiscardEditor();
  // Puts the current cell on the cursor's record.
  void FollowCursor();
  // Asks "Удалить запись?" and deletes the current record on Да; with cells of several rows
  // selected, asks once naming how many and deletes those records together.
  void DeleteWithConfirmation();

  // Calls of the cell editor (GridCellDelegate). EditorKeyPressed throws when the key
  // cannot do its work (a text or record that cannot be stored).
  void EditorOpened(QLineEdit* editor, const QModelIndex& index);
  void EditorTyped(QLineEdit* editor);
  bool WasTyped(const QWidget* editor) const { return editor == editor_ && typed_; }
  bool EditorKeyPressed(QLineEdit* editor, QKeyEvent& event);
  void EditorFocusLost(QLineEdit* editor, Qt::FocusReason reason);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
  void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

 private:
  // The grid's key and mouse handling; throw when a record cannot be stored or left.
  void KeyPressed(QKeyEvent& event);
  void MousePressed(QMouseEvent& event);
  // Moves to another record for the navigation keys; false for other keys.
  bool NavigationKey(const QKeyEvent& event);
  void RowUp();
  void RowDown();
  void MoveColumn(int step);
  // How putting the current cell on a record touches the selection: the cell alone is
  // selected, the block from the anchor to it (Shift held), or the selection stays.
  enum class Selecting { kCell, kExtend, kKeep };
  void SetCurrentCell(int row, int column, Selecting selecting);
  // Puts the current cell back on the cursor's record, keeping what is selected.
  void PutCurrentCellBack();
  void CopySelection() const;
  int PageRows() const;
  void SetColumnWidths();

  DataSource& source_;
  MeasurementModel* model_;
  QPointer<QLineEdit> editor_;
  QPersistentModelIndex editor_index_;
  bool typed_ = false;
  bool following_ = false;        // the current cell is being put on the cursor's record
  bool extending_ = false;        // a key with Shift is moving: the selection grows
  bool clicking_ = false;         // a click is moving: the click selects
  QPersistentModelIndex anchor_;  // where a selection grown with Shift starts
  int column_ = 0;                // the current column, kept across model resets
};

}  // namespace znt
