#pragma once

#include <QWidget>
#include <array>

#include "app/button_icons.h"

class QToolButton;

namespace znt {

class DataSource;

// The data navigator over the grid's data source: eight buttons - first, prior, next,
// last, insert, delete (after asking), post, cancel - each enabled only while it can act.
// The buttons never take the focus, so that an edit open in the grid stays open until a
// button stores or drops it.
class DbNavigator : public QWidget {
  Q_OBJECT

 public:
  DbNavigator(DataSource& source, QWidget* parent = nullptr);

  QToolButton* Button(NavigatorGlyph glyph) const {
    return buttons_[static_cast<std::size_t>(glyph)];
  }
  // Enables the buttons that can act on the cursor as it now stands.
  void UpdateButtons();

 private:
  void Clicked(NavigatorGlyph glyph);

  DataSource& source_;
  std::array<QToolButton*, 8> buttons_{};
};

}  // namespace znt
