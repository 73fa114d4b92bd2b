#pragma once

#include <QWidget>
#include <array>
#include <optional>

#include "app/button_icons.h"

class QKeyEvent;
class QToolButton;

namespace znt {

class DataSource;

// The data navigator over the grid's data source: eight buttons - first, prior, next,
// last, insert, delete (after asking), post, cancel - each enabled only while it can act.
// Tab reaches the buttons, but a click does not take the focus, so that an edit open in
// the grid stays open until a button stores or drops it. With the focus on a button, Space
// presses it, Left and Right go to the neighbouring button, and the grid's record keys act
// as in the grid (Ctrl+Home, Ctrl+End, Up, Down, Insert, Ctrl+Delete).
class DbNavigator : public QWidget {
  Q_OBJECT

 public:
  DbNavigator(DataSource& source, QWidget* parent = nullptr);

  QToolButton* Button(NavigatorGlyph glyph) const {
    return buttons_[static_cast<std::size_t>(glyph)];
  }
  // Enables the buttons that can act on the cursor as it now stands.
  void UpdateButtons();

 protected:
  // The keys pressed on a button: a button would use the arrows to move the focus along
  // the whole window.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Clicked(NavigatorGlyph glyph);
  // The button a record key presses, if any.
  std::optional<NavigatorGlyph> GlyphOfKey(const QKeyEvent& event) const;
  // Acts on a key pressed on a button; false when it is not one of the navigator's.
  bool KeyPressed(const QKeyEvent& event);

  DataSource& source_;
  std::array<QToolButton*, 8> buttons_{};
};

}  // namespace znt
