#include "app/grid_cell_delegate.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>

#include "app/db_grid.h"
#include "app/handler_guard.h"

namespace znt {

GridCellDelegate::GridCellDelegate(DbGrid& grid) : QStyledItemDelegate(&grid), grid_(grid) {}

QWidget* GridCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& /*option*/,
                                        const QModelIndex& index) const {
  auto* editor = new QLineEdit(parent);
  editor->setFrame(false);
  editor->setAlignment(Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt()) &
                       Qt::AlignHorizontal_Mask);
  grid_.EditorOpened(editor, index);
  connect(editor, &QLineEdit::textEdited, &grid_, [this, editor] { grid_.EditorTyped(editor); });
  return editor;
}

void GridCellDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
  // Only when the editor opens: a text being typed is never overwritten by the record.
  auto* line = qobject_cast<QLineEdit*>(editor);
  if (line && !grid_.WasTyped(editor)) line->setText(index.data(Qt::EditRole).toString());
}

void GridCellDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                    const QModelIndex& index) const {
  auto* line = qobject_cast<QLineEdit*>(editor);
  if (line && grid_.WasTyped(editor)) model->setData(index, line->text(), Qt::EditRole);
}

bool GridCellDelegate::eventFilter(QObject* object, QEvent* event) {
  auto* editor = qobject_cast<QLineEdit*>(object);
  if (!editor) return QStyledItemDelegate::eventFilter(object, event);
  switch (event->type()) {
    case QEvent::ShortcutOverride: {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter) {
        event->accept();
        return true;
      }
      return false;
    }
    case QEvent::KeyPress: {
      // A key refused with a message is used up all the same.
      bool handled = true;
      RunHandler(
          [&] { handled = grid_.EditorKeyPressed(editor, *static_cast<QKeyEvent*>(event)); });
      return handled;
    }
    case QEvent::FocusOut:
      grid_.EditorFocusLost(editor, static_cast<QFocusEvent*>(event)->reason());
      return false;
    default:
      return false;
  }
}

}  // namespace znt
