#include "app/db_navigator.h"

#include <QHBoxLayout>
#include <QToolButton>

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

constexpr ButtonText kButtons[] = {
    {NavigatorGlyph::kFirst, "First", "Первая запись"},
    {NavigatorGlyph::kPrior, "Prior", "Предыдущая запись"},
    {NavigatorGlyph::kNext, "Next", "Следующая запись"},
    {NavigatorGlyph::kLast, "Last", "Последняя запись"},
    {NavigatorGlyph::kInsert, "Insert", "Вставить запись"},
    {NavigatorGlyph::kDelete, "Delete", "Удалить запись"},
    {NavigatorGlyph::kPost, "Post", "Сохранить изменения"},
    {NavigatorGlyph::kCancel, "Cancel", "Отменить изменения"},
};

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
    button->setFocusPolicy(Qt::NoFocus);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    const NavigatorGlyph glyph = text.glyph;
    connect(button, &QToolButton::clicked, this,
            [this, glyph] { RunHandler([this, glyph] { Clicked(glyph); }); });
    layout->addWidget(button);
    buttons_[static_cast<std::size_t>(glyph)] = button;
  }
  connect(&source_, &DataSource::DataChanged, this, &DbNavigator::UpdateButtons);
  connect(&source_, &DataSource::StateChanged, this, &DbNavigator::UpdateButtons);
  UpdateButtons();
}

void DbNavigator::UpdateButtons() {
  const TableCursor& cursor = source_.DataSet();
  const bool open = cursor.IsOpen();
  const bool inserting = cursor.State() == CursorState::kInsert;
  const int rows = open ? cursor.RecordCount() + (inserting ? 1 : 0) : 0;
  const int row = open ? cursor.Position() : -1;
  const bool editing = open && cursor.IsEditing();
  Button(NavigatorGlyph::kFirst)->setEnabled(open && row > 0);
  Button(NavigatorGlyph::kPrior)->setEnabled(open && row > 0);
  Button(NavigatorGlyph::kNext)->setEnabled(open && row >= 0 && row < rows - 1);
  Button(NavigatorGlyph::kLast)->setEnabled(open && row >= 0 && row < rows - 1);
  Button(NavigatorGlyph::kInsert)->setEnabled(open);
  Button(NavigatorGlyph::kDelete)->setEnabled(open && rows > 0);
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

}  // namespace znt
