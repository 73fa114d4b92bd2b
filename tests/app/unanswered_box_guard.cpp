#include "unanswered_box_guard.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QtTest>

namespace znt::testing {
namespace {

int& AnswererCount() {
  static int count = 0;
  return count;
}

// Watches every widget's show event for a message box that nobody answers.
class UnansweredBoxGuard : public QObject {
 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Show || BoxesExpected::Any()) return false;
    auto* box = qobject_cast<QMessageBox*>(watched);
    if (box == nullptr) return false;
    const QByteArray text = ("a message box that the test does not answer opened: \"" +
                             box->windowTitle() + "\": " + box->text())
                                .toUtf8();
    if (!QTest::currentTestFailed()) QTest::qFail(text.constData(), __FILE__, __LINE__);
    // Closed once its own event loop runs, so that the call that opened it returns.
    QTimer::singleShot(0, box, [box = QPointer<QMessageBox>(box)] {
      if (box) box->done(QMessageBox::Cancel);
    });
    return false;
  }
};

void InstallUnansweredBoxGuard() {
  auto* guard = new UnansweredBoxGuard;
  guard->setParent(QCoreApplication::instance());
  QCoreApplication::instance()->installEventFilter(guard);
}

Q_COREAPP_STARTUP_FUNCTION(InstallUnansweredBoxGuard)

}  // namespace

BoxesExpected::BoxesExpected() { ++AnswererCount(); }
BoxesExpected::~BoxesExpected() { --AnswererCount(); }
bool BoxesExpected::Any() { return AnswererCount() > 0; }

}  // namespace znt::testing
