#pragma once

#include <QStyledItemDelegate>

namespace znt {

class DbGrid;

// The in-place editor of the grid's cells: a plain line edit whose keys act as in a
// database grid. Enter stores the record, Esc drops the change, Tab moves to the next
// cell, the arrow and page keys move to another record; each of them first hands the
// typed text into the record, and a text that cannot be stored keeps the editor open with
// a message. Losing the focus hands a storable text in and keeps any other text open.
// The note's editor takes no more characters than the field holds. A cell whose text does
// not fit shows it whole as a tool tip.
class GridCellDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  explicit GridCellDelegate(DbGrid& grid);

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  // Used only when the view closes an editor on its own: writes a typed, storable text.
  void setModelData(QWidget* editor, QAbstractItemModel* model,
                    const QModelIndex& index) const override;

  bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                 const QModelIndex& index) override;

 protected:
  bool eventFilter(QObject* object, QEvent* event) override;

 private:
  DbGrid& grid_;
};

}  // namespace znt
