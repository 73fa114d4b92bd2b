/*
 * Filters the key events of the whole application and gives the keypad's decimal key another text.
 * The original event is swallowed and a copy with the separator goes to the same receiver; the
 * copy passes this filter again and is let through, because its text already is the separator.
 */
#include "app/numpad_decimal_key.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QObject>

namespace znt {
namespace {

class NumpadDecimalKey : public QObject {
 public:
  NumpadDecimalKey(char decimal_separator, QObject* parent)
      : QObject(parent), separator_(QLatin1Char(decimal_separator)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // The keypad modifier spares the period and comma of the main keyboard, which keep their own
    // text.
    const bool decimal_key = (key->modifiers() & Qt::KeypadModifier) &&
                             (key->key() == Qt::Key_Period || key->key() == Qt::Key_Comma);
    if (!decimal_key || key->text() == separator_ || key->text().isEmpty()) return false;
    // The same key with the separator's text, in the original's place.
    QKeyEvent replaced(key->type(), separator_ == QLatin1Char(',') ? Qt::Key_Comma : Qt::Key_Period,
                       key->modifiers(), key->nativeScanCode(), key->nativeVirtualKey(),
                       key->nativeModifiers(), separator_, key->isAutoRepeat(),
                       static_cast<quint16>(key->count()));
    QCoreApplication::sendEvent(watched, &replaced);
    // The sender looks at the original event, so it has to report what became of the copy.
    event->setAccepted(replaced.isAccepted());
    return true;
  }

 private:
  QString separator_;
};

}  // namespace

void InstallNumpadDecimalKey(char decimal_separator) {
  QCoreApplication* application = QCoreApplication::instance();
  const QString name = QStringLiteral("NumpadDecimalKey");
  // The object's name shows that a filter is already there; a second call finds it and leaves its
  // separator as it is.
  if (!application || application->findChild<QObject*>(name, Qt::FindDirectChildrenOnly)) return;
  auto* filter = new NumpadDecimalKey(decimal_separator, application);
  filter->setObjectName(name);
  application->installEventFilter(filter);
}

}  // namespace znt
