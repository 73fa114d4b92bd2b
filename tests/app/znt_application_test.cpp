// The application object's error box and the plain message box.

#include "app/znt_application.h"

#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <stdexcept>

#include "app/message_box.h"
#include "message_box_watcher.h"

namespace {

using znt::testing::MessageBoxWatcher;

// An object whose handler of a posted event fails, the way a command can.
class FailingHandler : public QObject {
 public:
  explicit FailingHandler(bool standard) : standard_(standard) {}
  int handled() const { return handled_; }

 protected:
  void customEvent(QEvent* /*event*/) override {
    ++handled_;
    if (standard_) throw std::runtime_error("Деление на ноль");
    throw 42;
  }

 private:
  bool standard_;
  int handled_ = 0;
};

}  // namespace

class ZntApplicationTest : public QObject {
  Q_OBJECT

 private slots:
  void messageBoxesShowPlainTextUnderTheCurrentTitle_data();
  void messageBoxesShowPlainTextUnderTheCurrentTitle();
  void errorLeavingAHandlerIsShownAndTheProgramGoesOn_data();
  void errorLeavingAHandlerIsShownAndTheProgramGoesOn();
  void errorInATimerHandlerLeavesTheTimerRunning();
};

void ZntApplicationTest::messageBoxesShowPlainTextUnderTheCurrentTitle_data() {
  QTest::addColumn<bool>("error");
  QTest::addColumn<QMessageBox::Icon>("icon");
  QTest::newRow("ShowMessage") << false << QMessageBox::NoIcon;
  QTest::newRow("ShowErrorBox") << true << QMessageBox::Critical;
}

void ZntApplicationTest::messageBoxesShowPlainTextUnderTheCurrentTitle() {
  QFETCH(bool, error);
  QFETCH(QMessageBox::Icon, icon);
  // A file name or an error text that looks like markup is still shown as it is.
  const QString text = QString::fromUtf8("Файл <b>\"a&b\".txt</b>");
  QGuiApplication::setApplicationDisplayName(QStringLiteral("zNT.exe"));
  MessageBoxWatcher closer;
  if (error) {
    znt::ShowErrorBox(text);
  } else {
    znt::ShowMessage(text);
  }
  QCOMPARE(closer.Seen().count, 1);
  QCOMPARE(closer.Seen().title, QStringLiteral("zNT.exe"));
  QCOMPARE(closer.Seen().text, text);
  QCOMPARE(closer.Seen().format, Qt::PlainText);
  QCOMPARE(closer.Seen().icon, icon);
  QCOMPARE(closer.Seen().button_count, 1);
}

void ZntApplicationTest::errorLeavingAHandlerIsShownAndTheProgramGoesOn_data() {
  QTest::addColumn<bool>("standard");
  QTest::addColumn<QString>("shown");
  QTest::newRow("std::exception") << true << QString::fromUtf8("Деление на ноль");
  QTest::newRow("anything else") << false << QString::fromUtf8("Неизвестная ошибка");
}

void ZntApplicationTest::errorLeavingAHandlerIsShownAndTheProgramGoesOn() {
  QFETCH(bool, standard);
  QFETCH(QString, shown);
  QGuiApplication::setApplicationDisplayName(QStringLiteral("zNT.exe"));
  FailingHandler handler(standard);
  int later = 0;
  MessageBoxWatcher closer;
  // Two failing events and then an ordinary one, all through the message loop.
  QCoreApplication::postEvent(&handler, new QEvent(QEvent::User));
  QCoreApplication::postEvent(&handler, new QEvent(QEvent::User));
  QTimer::singleShot(0, [&later] { ++later; });
  QTRY_COMPARE(later, 1);
  QCOMPARE(handler.handled(), 2);
  QCOMPARE(closer.Seen().count, 2);
  QCOMPARE(closer.Seen().text, shown);
  QCOMPARE(closer.Seen().icon, QMessageBox::Critical);
  QCOMPARE(closer.Seen().title, QStringLiteral("zNT.exe"));
}

void ZntApplicationTest::errorInATimerHandlerLeavesTheTimerRunning() {
  // Like the window's clock timer: its handler fails once, from the message loop itself.
  QTimer timer;
  int ticks = 0;
  QObject::connect(&timer, &QTimer::timeout, [&ticks] {
    if (++ticks == 1) throw std::runtime_error("Файл не записан");
  });
  MessageBoxWatcher closer;
  timer.start(10);
  QTRY_VERIFY(ticks >= 3);
  timer.stop();
  QCOMPARE(closer.Seen().count, 1);
  QCOMPARE(closer.Seen().text, QString::fromUtf8("Файл не записан"));
}

int main(int argc, char** argv) {
  znt::ZntApplication app(argc, argv);
  ZntApplicationTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "znt_application_test.moc"
