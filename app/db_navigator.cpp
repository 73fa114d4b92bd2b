/*
 * Builds a row of tool buttons that drive a table cursor through a data source, and keeps their
 * enabled state in step with that cursor. A click and a record key both end in Clicked, run
 * through RunHandler; a key first passes eventFilter, KeyPressed and GlyphOfKey. Clicked does not
 * refresh the buttons itself: the data source's signals do it by calling UpdateButtons.
 */
#include "app/db_navigator.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QToolButton>
#include <array>

#include "app/confirm_delete.h"
#include "app/data_source.h"
#include "app/handler_guard.h"
#include "core/table_cursor.h"

namespace znt {
namespace {

struct ButtonText {
  NavigatorGlyph glyph;
  const char* name;
  const char* hint;
};

// The order here is the order of the buttons on screen. Each glyph appears once, so that every
// slot of buttons_ gets a button; UpdateButtons dereferences them without a test.
constexpr std::array<ButtonText, 8> kButtons = {{
    {NavigatorGlyph::kFirst, "First", "Первая запись"},
    {NavigatorGlyph::kPrior, "Prior", "Предыдущая запись"},
    {NavigatorGlyph::kNext, "Next", "Следующая запись"},
    {NavigatorGlyph::kLast, "Last", "Последняя запись"},
    {NavigatorGlyph::kInsert, "Insert", "Вставить запись"},
    {NavigatorGlyph::kDelete, "Delete", "Удалить запись"},
    {NavigatorGlyph::kPost, "Post", "Сохранить изменения"},
    {NavigatorGlyph::kCancel, "Cancel", "Отменить изменения"},
}};

}  // namespace

DbNavigator::DbNavigator(DataSource& source, QWidget* parent) : QWidget(parent), source_(source) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  for (const ButtonText& text : kButtons) {
    auto* button = new QToolButton(this);
    button->setObjectName(QString::fromLatin1(text.name));
    button->setIcon(NavigatorIcon(text.glyph));
    button->setToolTip(QString::fromUtf8(text.hint));
    button->setAccessibleName(QString::fromUtf8(text.hint));
    button->setFocusPolicy(Qt::TabFocus);
    button->installEventFilter(this);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    const NavigatorGlyph glyph = text.glyph;
    connect(button, &QToolButton::clicked, this,
            [this, glyph] { RunHandler([this, glyph] { Clicked(glyph); }); });
    layout->addWidget(button);
    // The slot is the glyph's numeric value, not the place in the layout. KeyPressed steps through
    // these slots for Left and Right, so the enum and kButtons must keep the same order.
    buttons_[static_cast<std::size_t>(glyph)] = button;
  }
  connect(&source_, &DataSource::DataChanged, this, &DbNavigator::UpdateButtons);
  connect(&source_, &DataSource::StateChanged, this, &DbNavigator::UpdateButtons);
  // The signals tell of later changes; this sets the state for the cursor as it is now.
  UpdateButtons();
}

void DbNavigator::UpdateButtons() {
  const TableCursor& cursor = source_.DataSet();
  const bool open = cursor.IsOpen();
  const bool inserting = cursor.State() == CursorState::kInsert;
  // The row being inserted is counted on top of the stored ones: with 3 stored records and an
  // insert at row 2, rows is 4 and Next is enabled because 2 < 3.
  const int rows = open ? cursor.RecordCount() + (inserting ? 1 : 0) : 0;
  const int row = open ? cursor.Position() : -1;
  const bool editing = open && cursor.IsEditing();
  Button(NavigatorGlyph::kFirst)->setEnabled(open && row > 0);
  Button(NavigatorGlyph::kPrior)->setEnabled(open && row > 0);
  Button(NavigatorGlyph::kNext)->setEnabled(open && row >= 0 && row < rows - 1);
  Button(NavigatorGlyph::kLast)->setEnabled(open && row >= 0 && row < rows - 1);
  const bool writable = !source_.ReadOnly();
  Button(NavigatorGlyph::kInsert)->setEnabled(open && writable);
  Button(NavigatorGlyph::kDelete)->setEnabled(open && writable && rows > 0);
  Button(NavigatorGlyph::kPost)->setEnabled(editing);
  Button(NavigatorGlyph::kCancel)->setEnabled(editing);
}

void DbNavigator::Clicked(NavigatorGlyph glyph) {
  switch (glyph) {
    case NavigatorGlyph::kFirst:
      source_.First();
      break;
    case NavigatorGlyph::kPrior:
      source_.Prior();
      break;
    case NavigatorGlyph::kNext:
      source_.Next();
      break;
    case NavigatorGlyph::kLast:
      source_.Last();
      break;
    case NavigatorGlyph::kInsert:
      source_.Insert();
      break;
    case NavigatorGlyph::kDelete:
      if (ConfirmDeleteRecord(window())) source_.Delete();
      break;
    case NavigatorGlyph::kPost:
      source_.Post();
      break;
    case NavigatorGlyph::kCancel:
      source_.Cancel();
      break;
  }
}

std::optional<NavigatorGlyph> DbNavigator::GlyphOfKey(const QKeyEvent& event) const {
  // Keys of the numeric keypad carry a modifier of their own; without masking it out, its arrows
  // and Home would match neither test.
  const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
  const bool control = modifiers == Qt::ControlModifier;
  const bool plain = modifiers == Qt::NoModifier;
  switch (event.key()) {
    case Qt::Key_Home:
      if (control) return NavigatorGlyph::kFirst;
      break;
    case Qt::Key_End:
      if (control) return NavigatorGlyph::kLast;
      break;
    case Qt::Key_Up:
      if (plain) return NavigatorGlyph::kPrior;
      break;
    case Qt::Key_Down:
      if (plain) return NavigatorGlyph::kNext;
      break;
    case Qt::Key_Insert:
      if (plain) return NavigatorGlyph::kInsert;
      break;
    case Qt::Key_Delete:
      if (control) return NavigatorGlyph::kDelete;
      break;
    default:
      break;
  }
  return std::nullopt;
}

bool DbNavigator::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && KeyPressed(*static_cast<QKeyEvent*>(event))) {
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

bool DbNavigator::KeyPressed(const QKeyEvent& event) {
  if (const std::optional<NavigatorGlyph> glyph = GlyphOfKey(event)) {
    if (Button(*glyph)->isEnabled()) {
      RunHandler([this, glyph] { Clicked(*glyph); });
    }
    // A record key is consumed even when its button is disabled, so the focused button does not
    // act on it, for instance by moving the focus on Up.
    return true;
  }
  const bool plain = (event.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
  if (!plain || (event.key() != Qt::Key_Left && event.key() != Qt::Key_Right)) return false;
  // To the neighbouring button that can act, as in a tool bar; none past either end.
  const int step = event.key() == Qt::Key_Right ? 1 : -1;
  int at = -1;
  for (std::size_t i = 0; i < buttons_.size(); ++i) {
    if (buttons_[i]->hasFocus()) at = static_cast<int>(i);
  }
  // With no button focused, at stays -1 and the loop does not run. Disabled buttons are skipped:
  // from Insert with Delete disabled, Right tries Post next.
  for (int i = at + step; at >= 0 && i >= 0 && i < static_cast<int>(buttons_.size()); i += step) {
    if (buttons_[static_cast<std::size_t>(i)]->isEnabled()) {
      buttons_[static_cast<std::size_t>(i)]->setFocus(Qt::TabFocusReason);
      break;
    }
  }
  return true;
}

}  // namespace znt
