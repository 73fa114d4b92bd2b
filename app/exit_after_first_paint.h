#pragma once

#include <QEvent>
#include <QObject>
#include <cstdlib>
#include <functional>
#include <utility>

namespace znt {

// For the start-up benchmark: an application-wide event filter that ends the process at
// the first event after the awaited painting that is not itself a paint event; by then the
// painting has been flushed to the display. `awaited` tells whether a paint event of the
// object it gets is that painting. No clean-up: zNT and the bare Qt window it is measured
// against end the same way. Header-only, so that the bare window links Qt alone.
class ExitAfterFirstPaint : public QObject {
 public:
  explicit ExitAfterFirstPaint(std::function<bool(QObject*)> awaited, QObject* parent = nullptr)
      : QObject(parent), awaited_(std::move(awaited)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      if (awaited_(watched)) painted_ = true;
    } else if (painted_) {
      std::_Exit(0);
    }
    return false;
  }

 private:
  std::function<bool(QObject*)> awaited_;
  bool painted_ = false;
};

}  // namespace znt
