#pragma once

#include <QAbstractSpinBox>
#include <QKeyEvent>
#include <QString>
#include <QWheelEvent>
#include <cstdint>

namespace znt {

// A spin edit whose value is its text: Value() reads the text as a 32-bit integer (0 when
// it is not one), SetValue() writes the number as text, and nothing is clamped or fixed
// up, negative values included. Changed() is emitted whenever the text changes - typed,
// stepped by the arrows (Increment() per step) or set by the program - and not when a new
// text equals the old one. Typing is limited to digits, signs and the decimal separator.
class SpinEdit : public QAbstractSpinBox {
  Q_OBJECT

 public:
  explicit SpinEdit(QWidget* parent = nullptr);

  std::int32_t Value() const;
  void SetValue(std::int32_t value);
  QString Text() const { return text(); }
  void SetText(const QString& text);
  std::int32_t Increment() const { return increment_; }
  void SetIncrement(std::int32_t increment) { increment_ = increment; }

  void stepBy(int steps) override;
  QValidator::State validate(QString& input, int& pos) const override;
  void fixup(QString& input) const override;

 signals:
  void Changed();

 protected:
  StepEnabled stepEnabled() const override;
  // Only the arrows step: a wheel turn passes on (the settings box scrolls) and the page
  // keys do nothing, so that no graph size changes by accident.
  void wheelEvent(QWheelEvent* event) override { event->ignore(); }
  void keyPressEvent(QKeyEvent* event) override;

 private:
  std::int32_t increment_ = 10;
};

// The text read as a spin edit's value: an optional sign and decimal digits, blanks around
// ignored, within the 32-bit range; 0 for anything else.
std::int32_t SpinEditValueOf(const QString& text);

}  // namespace znt
