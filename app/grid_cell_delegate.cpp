#include "app/grid_cell_delegate.h"

#include <QAbstractItemView>
#include <QFocusEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolTip>

#include "app/db_grid.h"
#include "app/handler_guard.h"
#include "app/measurement_model.h"

namespace znt {

GridCellDelegate::GridCellDelegate(DbGrid& grid) : QStyledItemDelegate(&grid), grid_(grid) {}

QWidget* GridCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& /*option*/,
                                        const QModelIndex& index) const {
  auto* editor = new QLineEdit(parent);
  editor->setFrame(false);
  // Every character the note can hold is one of Windows-1251 and one UTF-16 unit; any
  // other is refused when the record is stored.
  if (MeasurementModel::FieldOfColumn(index.column()) == Field::PRIM) {
    editor->setMaxLength(kNoteLength);
  }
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

bool GridCellDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                 const QStyleOptionViewItem& option, const QModelIndex& index) {
  if (event->type() != QEvent::ToolTip || !index.isValid() || !view) {
    return QStyledItemDelegate::helpEvent(event, view, option, index);
  }
  // What the model says about the cell (a store that was refused) comes first.
  const QString said = index.data(Qt::ToolTipRole).toString();
  if (!said.isEmpty()) {
    QToolTip::showText(event->globalPos(), said.toHtmlEscaped().replace('\n', "<br>"),
                       view->viewport(), option.rect);
    return true;
  }
  QStyleOptionViewItem cell = option;
  initStyleOption(&cell, index);
  // The room the style gives the text: the cell's text rectangle less its margins, which
  // is where it cuts the text and ends it in "…".
  const QStyle* style = view->style();
  const QRect text_rect = style->subElementRect(QStyle::SE_ItemViewItemText, &cell, view);
  const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
  if (cell.text.isEmpty() ||
      cell.fontMetrics.horizontalAdvance(cell.text) <= text_rect.width() - 2 * margin) {
    QToolTip::hideText();
    return true;
  }
  // A note is the operator's text: shown as it is, never read as markup.
  const QString tip = Qt::mightBeRichText(cell.text)
                          ? QStringLiteral("<p style='white-space:pre'>") +
                                cell.text.toHtmlEscaped() + QStringLiteral("</p>")
                          : cell.text;
  QToolTip::showText(event->globalPos(), tip, view->viewport(), option.rect);
  return true;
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
