// The main window's keyboard: the Tab order through its panels, Ctrl+Tab and
// Ctrl+Shift+Tab from one control to the next (also out of the grid and the log, where
// Tab has its own work), and the command keys F9 (calculate) and Ctrl+E (export).
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QShortcut>
#include <QToolButton>
#include <vector>

#include "app/db_grid.h"
#include "app/db_navigator.h"
#include "app/handler_guard.h"
#include "app/main_window.h"
#include "app/spin_edit.h"

namespace znt {
namespace {

const QKeySequence kCalculateKey(Qt::Key_F9);
const QKeySequence kExportKey(Qt::CTRL | Qt::Key_E);

// Lets the window's command keys reach their shortcuts from any control of the window:
// a line edit or the log would otherwise keep Ctrl+E for itself (the end of the line, in
// the X11 key scheme).
class CommandKeyFilter : public QObject {
 public:
  explicit CommandKeyFilter(QWidget& window) : QObject(&window), window_(window) {
    qApp->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::ShortcutOverride || !watched->isWidgetType()) return false;
    const QWidget* widget = static_cast<QWidget*>(watched);
    if (widget->window() != &window_) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    const QKeySequence pressed(key->keyCombination());
    if (pressed != kCalculateKey && pressed != kExportKey) return false;
    event->ignore();  // not the control's: the shortcut takes it
    return true;
  }

 private:
  QWidget& window_;
};

}  // namespace

std::vector<QWidget*> TForm1::FocusStops() const {
  return {ScrollBox1,    DBNavigator1, SpeedButton1, SpeedButton2, SpeedButton3,
          ButtonStation, DBGrid1,      ListRes,      SE_W,         SE_H};
}

void TForm1::CreateKeyboard() {
  // The settings' scroll box is only a frame around the two size edits.
  ScrollBox2->setFocusPolicy(Qt::NoFocus);
  // Tab walks the panels from the top: the graph, the tool strip (navigator, then the
  // three commands and the station menu), the grid, the log, and the size settings at the right.
  std::vector<QWidget*> order;
  for (QWidget* stop : FocusStops()) {
    if (stop != DBNavigator1) {
      order.push_back(stop);
      continue;
    }
    for (int glyph = 0; glyph < 8; ++glyph) {
      order.push_back(DBNavigator1->Button(static_cast<NavigatorGlyph>(glyph)));
    }
  }
  for (std::size_t i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
  // The window opens with the focus in the grid, where the day's work is typed.
  DBGrid1->setFocus(Qt::OtherFocusReason);

  const auto shortcut = [this](const QKeySequence& keys, auto action) {
    auto* key = new QShortcut(keys, this);
    key->setContext(Qt::WindowShortcut);
    connect(key, &QShortcut::activated, this, action);
  };
  shortcut(kCalculateKey, [this] { SpeedButton1->click(); });
  shortcut(kExportKey, [this] { SpeedButton2->click(); });
  shortcut(QKeySequence(Qt::CTRL | Qt::Key_Tab), [this] { MoveFocusToStop(+1); });
  shortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), [this] { MoveFocusToStop(-1); });
  shortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), [this] { MoveFocusToStop(-1); });
  new CommandKeyFilter(*this);
}

void TForm1::MoveFocusToStop(int step) {
  // A move by the keyboard: the styles show the focus from now on, as after Tab.
  setAttribute(Qt::WA_KeyboardFocusChange);
  const std::vector<QWidget*> stops = FocusStops();
  const int count = static_cast<int>(stops.size());
  const QWidget* focus = QApplication::focusWidget();
  int at = -1;
  for (int i = 0; i < count && focus; ++i) {
    if (stops[static_cast<std::size_t>(i)] == focus ||
        stops[static_cast<std::size_t>(i)]->isAncestorOf(focus)) {
      at = i;
    }
  }
  if (at < 0) at = step > 0 ? count - 1 : 0;
  for (int tried = 1; tried <= count; ++tried) {
    QWidget* next = stops[static_cast<std::size_t>(((at + step * tried) % count + count) % count)];
    if (next == DBNavigator1) {
      // The navigator's first button that can act.
      for (int glyph = 0; glyph < 8; ++glyph) {
        QToolButton* button = DBNavigator1->Button(static_cast<NavigatorGlyph>(glyph));
        if (button->isEnabled()) {
          button->setFocus(step > 0 ? Qt::TabFocusReason : Qt::BacktabFocusReason);
          return;
        }
      }
      continue;
    }
    if (next->isEnabled() && next->isVisibleTo(this) && next->focusPolicy() != Qt::NoFocus) {
      next->setFocus(step > 0 ? Qt::TabFocusReason : Qt::BacktabFocusReason);
      return;
    }
  }
}

}  // namespace znt
