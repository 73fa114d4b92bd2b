// The application object's error box and the plain message box.

#include "app/znt_application.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <stdexcept>

#include "app/message_box.h"

namespace {

// What a message box showed.
struct SeenBox {
  int count = 0;  // boxes seen so far
  QString title;
  QString text;
  Qt::TextFormat format = Qt::AutoText;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  int button_count = 0;
};

// Records every modal message box of this process and answers it with its OK button.
class BoxCloser {
 public:
  BoxCloser() {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr || box == answered_) return;
      answered_ = box;
      ++seen_.count;
      seen_.title = box->windowTitle();
      seen_.text = box->text();
      seen_.format = box->textFormat();
      seen_.icon = box->icon();
      seen_.button_count = static_cast<int>(box->buttons().size());
      if (QAbstractButton* ok = box->button(QMessageBox::Ok)) ok->click();
    });
    timer_.start(20);
  }
  const SeenBox& seen() const { return seen_; }

 private:
  QTimer timer_;
  SeenBox seen_;
  QPointer<QMessageBox> answered_;  // null again once that box is gone
};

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
  BoxCloser closer;
  if (error) {
    znt::ShowErrorBox(text);
  } else {
    znt::ShowMessage(text);
  }
  QCOMPARE(closer.seen().count, 1);
  QCOMPARE(closer.seen().title, QStringLiteral("zNT.exe"));
  QCOMPARE(closer.seen().text, text);
  QCOMPARE(closer.seen().format, Qt::PlainText);
  QCOMPARE(closer.seen().icon, icon);
  QCOMPARE(closer.seen().button_count, 1);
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
  BoxCloser closer;
  // Two failing events and then an ordinary one, all through the message loop.
  QCoreApplication::postEvent(&handler, new QEvent(QEvent::User));
  QCoreApplication::postEvent(&handler, new QEvent(QEvent::User));
  QTimer::singleShot(0, [&later] { ++later; });
  QTRY_COMPARE(later, 1);
  QCOMPARE(handler.handled(), 2);
  QCOMPARE(closer.seen().count, 2);
  QCOMPARE(closer.seen().text, shown);
  QCOMPARE(closer.seen().icon, QMessageBox::Critical);
  QCOMPARE(closer.seen().title, QStringLiteral("zNT.exe"));
}

void ZntApplicationTest::errorInATimerHandlerLeavesTheTimerRunning() {
  // Like the window's clock timer: its handler fails once, from the message loop itself.
  QTimer timer;
  int ticks = 0;
  QObject::connect(&timer, &QTimer::timeout, [&ticks] {
    if (++ticks == 1) throw std::runtime_error("Файл не записан");
  });
  BoxCloser closer;
  timer.start(10);
  QTRY_VERIFY(ticks >= 3);
  timer.stop();
  QCOMPARE(closer.seen().count, 1);
  QCOMPARE(closer.seen().text, QString::fromUtf8("Файл не записан"));
}

int main(int argc, char** argv) {
  znt::ZntApplication app(argc, argv);
  ZntApplicationTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "znt_application_test.moc"
