// The application object's error box and the plain message box.

#include "app/znt_application.h"

#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <new>
#include <stdexcept>
#include <system_error>

#include "app/message_box.h"
#include "core/table_error.h"
#include "las/las_error.h"
#include "message_box_watcher.h"

namespace {

using znt::testing::MessageBoxWatcher;

// What a failing handler throws.
enum class Failure { kStandard, kTable, kPicture, kLas, kFile, kMemory, kOther };

// An object whose handler of a posted event fails, the way a command can.
class FailingHandler : public QObject {
 public:
  explicit FailingHandler(Failure failure) : failure_(failure) {}
  int handled() const { return handled_; }

 protected:
  // QObject hands events of type QEvent::User and above to customEvent, so a posted plain QEvent
  // is enough to get here.
  void customEvent(QEvent* /*event*/) override {
    // Counted before the throw, so handled() includes the calls that fail.
    ++handled_;
    switch (failure_) {
      case Failure::kStandard:
        throw std::runtime_error("Деление на ноль");
      case Failure::kTable:
        // The error carries an English and a Russian text; the test expects the box to show the
        // second.
        throw znt::TableError("Table /w/zNT.DBF does not exist",
                              "Таблица /w/zNT.DBF не существует");
      case Failure::kPicture:
        throw znt::OperatorError("Cannot create a picture of 1 x 1 pixels",
                                 "Нельзя создать рисунок 1 x 1 пикселей");
      case Failure::kLas:
        throw znt::LasError("/w/a.las", 7, "expected 3 values", "ожидалось 3 значения");
      case Failure::kFile:
        // The box is expected to show the path and Russian words for the error code, and to leave
        // out "cannot open".
        throw std::filesystem::filesystem_error("cannot open",
                                                std::filesystem::u8path("/w/Скв 1/!Res.txt"),
                                                std::make_error_code(std::errc::permission_denied));
      case Failure::kMemory:
        throw std::bad_alloc();
      case Failure::kOther:
        // An int does not derive from std::exception, so no handler for standard errors matches it
        // and the generic text must appear.
        throw 42;
    }
  }

 private:
  Failure failure_;
  int handled_ = 0;
};

}  // namespace

// Lets QTest keep a Failure in a data column. It has to stand outside any namespace and before the
// first use in addColumn and QFETCH.
Q_DECLARE_METATYPE(Failure)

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
  // Created before the box opens, because the calls below block in the box's own event loop until
  // something closes it.
  MessageBoxWatcher closer;
  if (error) {
    znt::ShowErrorBox(text);
  } else {
    znt::ShowMessage(text);
  }
  QCOMPARE(closer.Seen().count, 1);
  QCOMPARE(closer.Seen().title, QStringLiteral("zNT.exe"));
  QCOMPARE(closer.Seen().text, text);
  // With automatic format detection the <b> in the text could be taken for markup and vanish from
  // the file name.
  QCOMPARE(closer.Seen().format, Qt::PlainText);
  QCOMPARE(closer.Seen().icon, icon);
  QCOMPARE(closer.Seen().button_count, 1);
}

void ZntApplicationTest::errorLeavingAHandlerIsShownAndTheProgramGoesOn_data() {
  QTest::addColumn<Failure>("failure");
  QTest::addColumn<QString>("shown");
  QTest::newRow("std::exception") << Failure::kStandard << QString::fromUtf8("Деление на ноль");
  // The operator reads Russian: the table engine's own text, and words for the system's.
  QTest::newRow("table error") << Failure::kTable
                               << QString::fromUtf8("Таблица /w/zNT.DBF не существует");
  QTest::newRow("picture error") << Failure::kPicture
                                 << QString::fromUtf8("Нельзя создать рисунок 1 x 1 пикселей");
  QTest::newRow("well-log file error")
      << Failure::kLas << QString::fromUtf8("/w/a.las, строка 7: ожидалось 3 значения");
  QTest::newRow("file error") << Failure::kFile
                              << QString::fromUtf8("Ошибка файла /w/Скв 1/!Res.txt: нет доступа");
  QTest::newRow("out of memory") << Failure::kMemory
                                 << QString::fromUtf8("Недостаточно памяти для этой операции.");
  QTest::newRow("anything else") << Failure::kOther << QString::fromUtf8("Неизвестная ошибка");
}

void ZntApplicationTest::errorLeavingAHandlerIsShownAndTheProgramGoesOn() {
  QFETCH(Failure, failure);
  QFETCH(QString, shown);
  QGuiApplication::setApplicationDisplayName(QStringLiteral("zNT.exe"));
  FailingHandler handler(failure);
  // Becomes 1 only if the message loop is still running after both failures.
  int later = 0;
  MessageBoxWatcher closer;
  // Two failing events and then an ordinary one, all through the message loop.
  QCoreApplication::postEvent(&handler, new QEvent(QEvent::User));
  // Both events are queued before the loop runs, so the second one shows that the handler is still
  // called after the first has thrown.
  QCoreApplication::postEvent(&handler, new QEvent(QEvent::User));
  QTimer::singleShot(0, [&later] { ++later; });
  // This macro spins the event loop while it waits; nothing posted above is delivered before this
  // line.
  QTRY_COMPARE(later, 1);
  QCOMPARE(handler.handled(), 2);
  // One box for each failure: the second error is neither dropped nor merged with the first.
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
    // Only the first tick throws. The counter is raised before that, so the following ticks pass
    // quietly.
    if (++ticks == 1) throw std::runtime_error("Файл не записан");
  });
  MessageBoxWatcher closer;
  timer.start(10);
  // Waits past the failing tick: reaching 3 takes two more timeouts, which shows that the
  // exception did not stop the timer.
  QTRY_VERIFY(ticks >= 3);
  timer.stop();
  // Still one box after at least three ticks, so the ordinary ticks opened none.
  QCOMPARE(closer.Seen().count, 1);
  QCOMPARE(closer.Seen().text, QString::fromUtf8("Файл не записан"));
}

int main(int argc, char** argv) {
  // QTEST_MAIN would create a plain QApplication, and exceptions would then escape from the event
  // loop. ZntApplication turns them into the boxes these tests look for, so it must exist before
  // the test object runs.
  znt::ZntApplication app(argc, argv);
  ZntApplicationTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "znt_application_test.moc"
