#include "app/spin_edit.h"

#include <QLineEdit>
#include <algorithm>
#include <limits>

#include "locale_texts/locale_texts.h"

namespace znt {

SpinEdit::SpinEdit(QWidget* parent) : QAbstractSpinBox(parent) {
  setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
  setKeyboardTracking(true);
  lineEdit()->setText(QStringLiteral("0"));
  connect(lineEdit(), &QLineEdit::textChanged, this, &SpinEdit::Changed);
}

std::int32_t SpinEdit::Value() const { return SpinEditValueOf(text()); }

void SpinEdit::SetValue(std::int32_t value) { SetText(QString::number(value)); }

void SpinEdit::SetText(const QString& text) {
  // QLineEdit reports textChanged only when the text really changes.
  lineEdit()->setText(text);
}

void SpinEdit::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown) {
    event->ignore();
    return;
  }
  QAbstractSpinBox::keyPressEvent(event);
}

void SpinEdit::stepBy(int steps) {
  // Worked out in 64 bits and kept within the 32-bit range, so that a step never wraps a
  // large size round to a negative one.
  const std::int64_t next =
      static_cast<std::int64_t>(Value()) +
      static_cast<std::int64_t>(steps) * static_cast<std::int64_t>(increment_);
  const std::int64_t bounded = std::clamp<std::int64_t>(
      next, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max());
  SetValue(static_cast<std::int32_t>(bounded));
  selectAll();
}

QValidator::State SpinEdit::validate(QString& input, int& /*pos*/) const {
  const QChar separator = QChar::fromLatin1(SystemDecimalSeparator());
  for (const QChar c : input) {
    if (!(c.isDigit() && c.unicode() < 128) && c != QLatin1Char('+') && c != QLatin1Char('-') &&
        c != separator) {
      return QValidator::Invalid;
    }
  }
  return QValidator::Acceptable;
}

// Whatever the text holds stays: the value is read from it as it is.
void SpinEdit::fixup(QString& /*input*/) const {}

QAbstractSpinBox::StepEnabled SpinEdit::stepEnabled() const {
  return StepUpEnabled | StepDownEnabled;
}

std::int32_t SpinEditValueOf(const QString& text) {
  bool ok = false;
  const QString trimmed = text.trimmed();
  // toInt accepts an optional sign and decimal digits only; the range check is its own.
  const int value = trimmed.toInt(&ok, 10);
  return ok ? static_cast<std::int32_t>(value) : 0;
}

}  // namespace znt
