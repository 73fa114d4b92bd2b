#pragma once

// A watcher for the modal message boxes that code under test opens: the box waits for the
// operator inside its own event loop, so the watcher polls for it, records what it showed
// and answers it, and the call that opened it returns.

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <utility>

#include "unanswered_box_guard.h"

namespace znt::testing {

// How many message boxes were seen, and what the latest one showed.
struct SeenBox {
  int count = 0;  // boxes seen so far
  QString title;
  QString text;
  Qt::TextFormat format = Qt::AutoText;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  int button_count = 0;
};

// Records every modal message box that opens while it lives and answers it: with the
// button of the given text, or with OK when no text is given; a box without that button is
// answered with its escape button, and one without an escape button is rejected.
class MessageBoxWatcher {
 public:
  explicit MessageBoxWatcher(QString button_text = QString())
      : button_text_(std::move(button_text)) {
    QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { Answer(); });
    timer_.start(10);
  }
  MessageBoxWatcher(const MessageBoxWatcher&) = delete;
  MessageBoxWatcher& operator=(const MessageBoxWatcher&) = delete;

  // Runs for each box as soon as it is there, before it is recorded and answered.
  void OnBox(std::function<void()> action) { on_box_ = std::move(action); }
  // The number of boxes and what the latest one showed.
  const SeenBox& Seen() const { return seen_; }
  // The text of every box, in the order they opened.
  const QStringList& Texts() const { return texts_; }

 private:
  void Answer() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || box == answered_) return;
    answered_ = box;
    if (on_box_) on_box_();
    ++seen_.count;
    seen_.title = box->windowTitle();
    seen_.text = box->text();
    seen_.format = box->textFormat();
    seen_.icon = box->icon();
    seen_.button_count = static_cast<int>(box->buttons().size());
    texts_.push_back(box->text());
    if (QAbstractButton* press = ButtonToPress(*box)) {
      press->click();
    } else {
      box->reject();
    }
  }

  QAbstractButton* ButtonToPress(const QMessageBox& box) const {
    if (button_text_.isEmpty()) {
      if (QAbstractButton* ok = box.button(QMessageBox::Ok)) return ok;
    } else {
      for (QAbstractButton* button : box.buttons()) {
        if (button->text() == button_text_) return button;
      }
    }
    return box.escapeButton();
  }

  QString button_text_;  // the button to press; empty for OK
  std::function<void()> on_box_;
  SeenBox seen_;
  QStringList texts_;
  QPointer<QMessageBox> answered_;  // null again once that box is gone
  BoxesExpected expected_;
  QTimer timer_;  // last: stopped first when the watcher goes
};

}  // namespace znt::testing
