// The single-instance guard and the start-up of the real program.
//
// In-process tests cover the marker, the messages and the default title. The probe mode of
// this very program (a copy of it under another name) races twenty processes for one marker
// and reports the name the system gives a program file. The end-to-end tests start the real
// zNT under a private X server (Xvfb), look at its windows and close its message box with a
// key press (xdotool); they are skipped when those two tools are not installed. On Windows
// they use the session's desktop and the system's window functions instead. They run a
// copy of zNT under a name of its own, so that a zNT the user runs meanwhile holds another
// marker and cannot disturb them.

#include "app/single_instance.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/application_title.h"
#include "app/message_box.h"
#include "app/station_handover.h"
#include "message_box_watcher.h"
#include "real_program.h"

namespace {

using znt::InstanceMarker;
using znt::testing::Child;
using znt::testing::DesktopSession;
using znt::testing::InstallCopy;
using znt::testing::kWaitMs;
using znt::testing::MessageBoxWatcher;
using znt::testing::NoWindowReason;
using znt::testing::SeenBox;

constexpr QLatin1String kProbeHoldSwitch("--probe-hold");
constexpr QLatin1String kProbeNameSwitch("--probe-name");
constexpr QLatin1String kProbeFailureSwitch("--probe-failure");
// The real program as built.
const QString kZnt = QStringLiteral(ZNT_BIN_DIR "/zNT" ZNT_EXE_SUFFIX);
#ifdef _WIN32
const QString kLineEnd = QStringLiteral("\r\n");  // standard output in text mode
#else
const QString kLineEnd = QStringLiteral("\n");
#endif

// A program file name as this system needs it to start the file: with the executable
// suffix (".exe" on Windows) unless it has it already, in any case.
QString ProgramFile(const QString& name) {
  const QString suffix = QStringLiteral(ZNT_EXE_SUFFIX);
  return name.endsWith(suffix, Qt::CaseInsensitive) ? name : name + suffix;
}
// The main window's caption: exactly its own text, with no application title appended.
const QString kMainCaption =
    QString::fromUtf8("Обработка данных механической расходометрии (дебитометрии)");

// Probe mode: wait for a line on standard input, try the guard, say "held" or "refused",
// and keep a held marker until standard input closes.
int RunHoldProbe() {
  std::string line;
  std::getline(std::cin, line);
  const bool held = znt::CheckSingleInstance(false);
  std::cout << (held ? "held" : "refused") << std::endl;
  while (held && std::getline(std::cin, line)) {
  }
  return 0;
}

// Probe mode for a marker that cannot be created: try the guard with messages and report
// whether it let the program start, how many boxes it showed, the last box's text (UTF-8)
// and its icon, one per line.
int RunFailureProbe(int argc, char** argv) {
  QApplication app(argc, argv);
  MessageBoxWatcher closer;
  const bool started = znt::CheckSingleInstance(true);
  std::cout << (started ? "started" : "refused") << '\n'
            << closer.Seen().count << '\n'
            << closer.Seen().text.toStdString() << '\n'
            << static_cast<int>(closer.Seen().icon) << std::endl;
  return 0;
}

}  // namespace

class SingleInstanceTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();

  void defaultTitle_data();
  void defaultTitle();
  void markerIsExclusiveUntilItsHolderLetsGo();
  void secondCallInOneProcessShowsTheRefusal();
  void markerThatCannotBeCreatedShowsTheFailure();
  void programFileNameIsReportedByTheSystem_data();
  void programFileNameIsReportedByTheSystem();
  void exactlyOneOfTwentySimultaneousStartsHoldsTheMarker();

  void secondCopyIsRefusedWithoutAWindow_data();
  void secondCopyIsRefusedWithoutAWindow();
  void copyUnderAnotherNameStarts();
  void newStartSucceedsAfterTheFirstCopyWasKilled();
  void secondCopyWithAFolderHandsItOver();
  void handoverMessage_data();
  void handoverMessage();

 private:
  // Starts a program on the private X display; false when it could not be started.
  bool StartOnDisplay(Child& child, const QString& program, const QStringList& arguments = {});
  // Why the real program cannot run on a private display here; empty when it can.
  QString RealProgramUnavailable();

  // Made by initTestCase: listing the test functions ends the process without destructors.
  std::optional<QTemporaryDir> dir_;
  QString probe_;        // this test program copied under a name of its own
  QString own_name_;     // the program file name of this run's copy of zNT
  QString own_program_;  // that copy, with the delivered table beside it
  int copies_made_ = 0;
  DesktopSession x_;
  QString x_unavailable_;
  bool x_started_ = false;
};

void SingleInstanceTest::initTestCase() {
  dir_.emplace();
  QVERIFY(dir_->isValid());
  probe_ =
      InstallCopy(dir_->filePath(QStringLiteral("probe")), QCoreApplication::applicationFilePath(),
                  ProgramFile(QStringLiteral("guard-probe-") +
                              QString::number(QCoreApplication::applicationPid())));
  QVERIFY(!probe_.isEmpty());
  // Cut at its first full stop, the name still gives the default title "Znt".
  own_name_ =
      ProgramFile(QStringLiteral("zNT.e2e-") + QString::number(QCoreApplication::applicationPid()));
  if (QFile::exists(kZnt)) {
    own_program_ = InstallCopy(dir_->filePath(QStringLiteral("own")), kZnt, own_name_);
    QVERIFY(!own_program_.isEmpty());
  }
}

void SingleInstanceTest::defaultTitle_data() {
  QTest::addColumn<QString>("program");
  QTest::addColumn<QString>("title");
  QTest::newRow("upper case with extension") << "ABC.EXE"
                                             << "Abc";
  QTest::newRow("no extension") << "zNT"
                                << "Znt";
  QTest::newRow("the delivered file") << "zNT.exe"
                                      << "Znt";
  QTest::newRow("cut at the first full stop") << "my.tool.exe"
                                              << "My";
  QTest::newRow("folder dropped") << "/opt/Z.DIR/rASCHET.bin"
                                  << "Raschet";
  QTest::newRow("Cyrillic letters") << "рАСЧЁТ.EXE"
                                    << "Расчёт";
  QTest::newRow("digits and signs kept") << "z-2NT_X.exe"
                                         << "Z-2nt_x";
  QTest::newRow("nothing before the full stop") << ".hidden"
                                                << "";
}

void SingleInstanceTest::defaultTitle() {
  QFETCH(QString, program);
  QFETCH(QString, title);
  QCOMPARE(znt::DefaultApplicationTitle(program), title);
}

void SingleInstanceTest::markerIsExclusiveUntilItsHolderLetsGo() {
  // Names longer than a socket address must not be cut to a common prefix either.
  const std::string prefix =
      "guard-test-" + std::to_string(QCoreApplication::applicationPid()) + "-";
  const std::string long_a = prefix + std::string(200, 'x') + "-a";
  const std::string long_b = prefix + std::string(200, 'x') + "-b";
  for (const std::string& name : {prefix + "zNT", long_a}) {
    auto first = std::make_unique<InstanceMarker>(name);
    QCOMPARE(first->state(), InstanceMarker::State::kCreated);
    QCOMPARE(InstanceMarker(name).state(), InstanceMarker::State::kHeldByOther);
    first.reset();
    QCOMPARE(InstanceMarker(name).state(), InstanceMarker::State::kCreated);
  }
  const InstanceMarker a(long_a);
  const InstanceMarker b(long_b);
  const InstanceMarker other_case(prefix + "ZNT");  // no case folding
  QCOMPARE(a.state(), InstanceMarker::State::kCreated);
  QCOMPARE(b.state(), InstanceMarker::State::kCreated);
  QCOMPARE(other_case.state(), InstanceMarker::State::kCreated);
  QCOMPARE(InstanceMarker("").state(), InstanceMarker::State::kFailed);
}

void SingleInstanceTest::secondCallInOneProcessShowsTheRefusal() {
  // Whether or not this call is the first holder of this program's marker (a second run of
  // this test could be), the marker is held from here on, so the next calls are refused.
  znt::CheckSingleInstance(false);
  QVERIFY(!znt::CheckSingleInstance(false));  // refused without a word

  QGuiApplication::setApplicationDisplayName(QStringLiteral("Abc"));

  MessageBoxWatcher closer;
  QVERIFY(!znt::CheckSingleInstance(true));
  const SeenBox& box = closer.Seen();
  QCOMPARE(box.count, 1);
  QCOMPARE(box.text, QString::fromUtf8("Одна копия приложения : \"") +
                         QFileInfo(QCoreApplication::applicationFilePath()).fileName() +
                         QString::fromUtf8("\" - уже работает"));
  QCOMPARE(box.title, QStringLiteral("Abc"));
  QCOMPARE(box.icon, QMessageBox::NoIcon);
  QCOMPARE(box.button_count, 1);
}

void SingleInstanceTest::markerThatCannotBeCreatedShowsTheFailure() {
#ifdef _WIN32
  // A name that an object of another kind (an event) holds: no file mapping can have it. A
  // probe copy of this program of that name tries the guard, so this process's own marker
  // does not interfere.
  const QString name =
      QStringLiteral("guard-failure-%1.exe").arg(QCoreApplication::applicationPid());
  const QString program = InstallCopy(dir_->filePath(QStringLiteral("failure")), probe_, name);
  QVERIFY(!program.isEmpty());
  const HANDLE event = CreateEventA(nullptr, TRUE, FALSE, name.toLatin1().constData());
  QVERIFY(event != nullptr);
  const auto state = InstanceMarker(name.toStdString()).state();
  QProcess probe;
  probe.start(program, {kProbeFailureSwitch});
  const bool finished = probe.waitForFinished(kWaitMs);
  CloseHandle(event);
  QCOMPARE(state, InstanceMarker::State::kFailed);
  QVERIFY(finished);
  QCOMPARE(QString::fromUtf8(probe.readAllStandardOutput()).split(kLineEnd),
           QStringList({QStringLiteral("refused"), QStringLiteral("1"),
                        QString::fromUtf8("Ошибка выделения памяти"),
                        QString::number(QMessageBox::NoIcon), QString()}));
#else
  // With no descriptor left to this process the marker's socket cannot be created.
  rlimit saved{};
  QCOMPARE(::getrlimit(RLIMIT_NOFILE, &saved), 0);
  const int lowest_free = ::open("/dev/null", O_RDONLY);
  QVERIFY(lowest_free >= 0);
  ::close(lowest_free);
  rlimit no_more = saved;
  no_more.rlim_cur = static_cast<rlim_t>(lowest_free);

  // A box is made once while descriptors are left: its first one loads the fonts, and in
  // the sanitizer build the first check of its type reads memory through a pipe. Neither
  // can happen with no descriptor left, which is what this test is about.
  {
    MessageBoxWatcher first_box;
    znt::ShowMessage(QStringLiteral("first box"));
  }
  MessageBoxWatcher closer;
  closer.OnBox([&saved] { ::setrlimit(RLIMIT_NOFILE, &saved); });
  QCOMPARE(::setrlimit(RLIMIT_NOFILE, &no_more), 0);
  const bool started = znt::CheckSingleInstance(true);
  ::setrlimit(RLIMIT_NOFILE, &saved);
  QVERIFY(!started);
  QCOMPARE(closer.Seen().count, 1);
  QCOMPARE(closer.Seen().text, QString::fromUtf8("Ошибка выделения памяти"));
  QCOMPARE(closer.Seen().icon, QMessageBox::NoIcon);
#endif
}

void SingleInstanceTest::programFileNameIsReportedByTheSystem_data() {
  QTest::addColumn<QString>("file_name");
  QTest::addColumn<QString>("link_name");  // started through this symbolic link, if any
  QTest::addColumn<QString>("reported");
  QTest::newRow("mixed case, blank and two full stops") << "Zn T.tool.EXE"
                                                        << ""
                                                        << "Zn T.tool.EXE";
  QTest::newRow("Cyrillic") << QString::fromUtf8("Расчёт") << "" << QString::fromUtf8("Расчёт");
  // The system reports the program file itself, not the link it was started through.
  QTest::newRow("through a symbolic link") << "guard-target"
                                           << "other-link"
                                           << "guard-target";
}

void SingleInstanceTest::programFileNameIsReportedByTheSystem() {
  QFETCH(QString, file_name);
  QFETCH(QString, link_name);
  QFETCH(QString, reported);
#ifdef _WIN32
  if (!link_name.isEmpty()) {
    QSKIP("a Windows link (.lnk) is a file of the shell, not one the system starts");
  }
  // The name comes in the system's 8-bit (ANSI) code page.
  const QString expected = ProgramFile(reported);
  if (QString::fromLocal8Bit(expected.toLocal8Bit()) != expected) {
    QSKIP("this system's ANSI code page cannot hold the name");
  }
#else
  const QString expected = reported;
#endif
  const QString folder = dir_->filePath(QStringLiteral("named-") + QString::number(++copies_made_));
  QString program = InstallCopy(folder, probe_, ProgramFile(file_name));
  QVERIFY(!program.isEmpty());
  if (!link_name.isEmpty()) {
    const QString link = folder + '/' + link_name;
    QVERIFY(QFile::link(program, link));
    program = link;
  }
  QProcess probe;
  probe.start(program, {kProbeNameSwitch});
  QVERIFY(probe.waitForFinished(kWaitMs));
  QCOMPARE(probe.exitCode(), 0);
  QCOMPARE(QString::fromLocal8Bit(probe.readAllStandardOutput()), expected + kLineEnd);
}

void SingleInstanceTest::exactlyOneOfTwentySimultaneousStartsHoldsTheMarker() {
  constexpr int kCopies = 20;
  std::vector<Child> copies(kCopies);
  for (Child& copy : copies) {
    copy.process->start(probe_, {kProbeHoldSwitch});
  }
  for (Child& copy : copies) QVERIFY(copy.process->waitForStarted(kWaitMs));
  // Every probe is loaded and waits on its input: release them all at once.
  for (Child& copy : copies) copy.process->write("go\n");
  int held = 0;
  for (Child& copy : copies) {
    QDeadlineTimer deadline(kWaitMs);
    while (!copy.process->canReadLine() && !deadline.hasExpired()) {
      copy.process->waitForReadyRead(100);
    }
    const QByteArray answer = copy.process->readLine().trimmed();
    QVERIFY2(answer == "held" || answer == "refused", answer.constData());
    if (answer == "held") ++held;
  }
  QCOMPARE(held, 1);
  for (Child& copy : copies) {
    copy.process->closeWriteChannel();
    // A copy may have ended already while the others were waited for; then there is
    // nothing left to wait for.
    QVERIFY(copy.process->state() == QProcess::NotRunning ||
            copy.process->waitForFinished(kWaitMs));
    QCOMPARE(copy.process->exitCode(), 0);
  }
}

QString SingleInstanceTest::RealProgramUnavailable() {
  if (!x_started_) {
    x_started_ = true;
    x_unavailable_ = x_.Start();
  }
  if (!x_unavailable_.isEmpty()) return x_unavailable_;
  if (InstanceMarker(own_name_.toStdString()).state() != InstanceMarker::State::kCreated) {
    return QStringLiteral("a copy named %1 runs for this user: its marker must be free")
        .arg(own_name_);
  }
  return {};
}

bool SingleInstanceTest::StartOnDisplay(Child& child, const QString& program,
                                        const QStringList& arguments) {
  child.process->setProcessEnvironment(x_.Environment(dir_->path()));
  child.process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
  child.process->start(program, arguments);
  if (child.process->waitForStarted(kWaitMs)) return true;
  qWarning("%s did not start: %s", qPrintable(program), qPrintable(child.process->errorString()));
  return false;
}

// Skips the test when the real program cannot run here; fails when it is not built.
#define REQUIRE_REAL_PROGRAM()                                                              \
  do {                                                                                      \
    const QString unavailable = RealProgramUnavailable();                                   \
    if (!unavailable.isEmpty()) QSKIP(qPrintable(unavailable));                             \
    QVERIFY2(!own_program_.isEmpty(), "zNT is not built");                                  \
    QVERIFY2(QFile::exists(QStringLiteral(ZNT_BIN_DIR "/zNT.DBF")), "no table beside zNT"); \
  } while (false)

void SingleInstanceTest::secondCopyIsRefusedWithoutAWindow_data() {
  QTest::addColumn<QString>("first");
  QTest::addColumn<QString>("second");
  QTest::addColumn<QString>("caption");
  QTest::newRow("the same program file") << own_program_ << own_program_ << "Znt";
  QTest::newRow("the same name in another folder") << own_program_ << "other/" + own_name_ << "Znt";
  QTest::newRow("a file named ABC.EXE") << "abc/ABC.EXE"
                                        << "abc/ABC.EXE"
                                        << "Abc";
}

void SingleInstanceTest::secondCopyIsRefusedWithoutAWindow() {
  REQUIRE_REAL_PROGRAM();
  QFETCH(QString, first);
  QFETCH(QString, second);
  QFETCH(QString, caption);
  // Relative names are copies of the program made for this row.
  const bool same_file = first == second;
  for (QString* program : {&first, &second}) {
    if (QFileInfo(*program).isAbsolute()) continue;
    const QString folder = dir_->filePath(QString::number(++copies_made_));
    *program = InstallCopy(folder, kZnt, QFileInfo(*program).fileName());
    QVERIFY(!program->isEmpty());
    if (same_file) second = first;
  }

  Child running;
  QVERIFY(StartOnDisplay(running, first));
  const QString main_window = x_.WaitForWindow(*running.process);
  QVERIFY2(!main_window.isEmpty(), NoWindowReason("the first copy", *running.process).constData());
  QCOMPARE(x_.WindowName(main_window), kMainCaption);

  Child refused;
  QVERIFY(StartOnDisplay(refused, second));
  const QString box = x_.WaitForWindow(*refused.process);
  QVERIFY2(!box.isEmpty(), NoWindowReason("the second copy", *refused.process).constData());
  QCOMPARE(x_.WindowName(box), caption);
  QCOMPARE(x_.VisibleWindows(refused.process->processId()), QStringList{box});
  QCOMPARE(refused.process->state(), QProcess::Running);  // waits for the operator

  x_.PressReturn(box);
  QVERIFY2(refused.process->waitForFinished(kWaitMs), "the refused copy went on after OK");
  QCOMPARE(refused.process->exitStatus(), QProcess::NormalExit);
  QCOMPARE(refused.process->exitCode(), 0);
  QCOMPARE(running.process->state(), QProcess::Running);
}

void SingleInstanceTest::copyUnderAnotherNameStarts() {
  REQUIRE_REAL_PROGRAM();
  const QString renamed_name = ProgramFile(QStringLiteral("zNT2.e2e-") +
                                           QString::number(QCoreApplication::applicationPid()));
  const QString renamed =
      InstallCopy(dir_->filePath(QStringLiteral("renamed")), kZnt, renamed_name);
  QVERIFY(!renamed.isEmpty());
  Child original;
  QVERIFY(StartOnDisplay(original, own_program_));
  QVERIFY2(!x_.WaitForWindow(*original.process).isEmpty(),
           NoWindowReason("the original", *original.process).constData());

  Child copy;
  QVERIFY(StartOnDisplay(copy, renamed));
  const QString window = x_.WaitForWindow(*copy.process);
  QVERIFY2(!window.isEmpty(), NoWindowReason("the renamed copy", *copy.process).constData());
  QCOMPARE(x_.WindowName(window), kMainCaption);
  QCOMPARE(InstanceMarker(renamed_name.toStdString()).state(), InstanceMarker::State::kHeldByOther);
}

void SingleInstanceTest::newStartSucceedsAfterTheFirstCopyWasKilled() {
  REQUIRE_REAL_PROGRAM();
  Child first;
  QVERIFY(StartOnDisplay(first, own_program_));
  QVERIFY2(!x_.WaitForWindow(*first.process).isEmpty(),
           NoWindowReason("the first copy", *first.process).constData());
  QCOMPARE(InstanceMarker(own_name_.toStdString()).state(), InstanceMarker::State::kHeldByOther);
  first.process->kill();  // SIGKILL (TerminateProcess on Windows): no clean-up of its own runs
  QVERIFY(first.process->waitForFinished(kWaitMs));

  Child next;
  QVERIFY(StartOnDisplay(next, own_program_));
  const QString window = x_.WaitForWindow(*next.process);
  QVERIFY2(!window.isEmpty(),
           NoWindowReason("the start after the kill", *next.process).constData());
  QCOMPARE(x_.WindowName(window), kMainCaption);
}

void SingleInstanceTest::secondCopyWithAFolderHandsItOver() {
  REQUIRE_REAL_PROGRAM();
#ifndef __linux__
  QSKIP("folders are handed over through an abstract socket, which only Linux has");
#endif
  const QString first_folder = dir_->filePath(QStringLiteral("station-a"));
  const QString second_folder = dir_->filePath(QStringLiteral("station b"));
  for (const QString& folder : {first_folder, second_folder}) {
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(QFile::copy(QStringLiteral(ZNT_BIN_DIR "/zNT.DBF"), folder + "/zNT.DBF"));
  }
  Child running;
  QVERIFY(StartOnDisplay(running, own_program_, {first_folder}));
  const QString main_window = x_.WaitForWindow(*running.process);
  QVERIFY2(!main_window.isEmpty(), NoWindowReason("the first copy", *running.process).constData());
  QVERIFY(x_.WindowName(main_window).endsWith(QDir::toNativeSeparators(first_folder)));

  // Relative to its own current folder, as typed.
  Child second;
  second.process->setWorkingDirectory(dir_->path());
  QVERIFY(StartOnDisplay(second, own_program_, {QStringLiteral("station b")}));
  QVERIFY2(second.process->waitForFinished(kWaitMs), "the second copy went on");
  QCOMPARE(second.process->exitStatus(), QProcess::NormalExit);
  QCOMPARE(second.process->exitCode(), 0);
  QDeadlineTimer deadline(kWaitMs);
  while (!x_.WindowName(main_window).endsWith(QDir::toNativeSeparators(second_folder)) &&
         !deadline.hasExpired()) {
    QThread::msleep(100);
  }
  QCOMPARE(x_.WindowName(main_window),
           kMainCaption + QString::fromUtf8(" — ") + QDir::toNativeSeparators(second_folder));
  QCOMPARE(x_.VisibleWindows(running.process->processId()), QStringList{main_window});
  QCOMPARE(running.process->state(), QProcess::Running);
}

void SingleInstanceTest::handoverMessage_data() {
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<int>("reading");
  QTest::addColumn<QString>("folder");
  const int incomplete = static_cast<int>(znt::HandoverReading::kIncomplete);
  const int invalid = static_cast<int>(znt::HandoverReading::kInvalid);
  const int folder = static_cast<int>(znt::HandoverReading::kFolder);
#ifdef _WIN32
  const QString absolute = QStringLiteral("C:/станция 1");
#else
  const QString absolute = QStringLiteral("/data/станция 1");
#endif
  QTest::newRow("whole") << znt::HandoverMessage(absolute) << folder << absolute;
  QTest::newRow("first line cut") << QByteArray("zNT-sta") << incomplete << QString();
  QTest::newRow("folder cut") << znt::HandoverMessage(absolute).chopped(1) << incomplete
                              << QString();
  QTest::newRow("another greeting") << QByteArray("GET / HTTP/1.0\n") << invalid << QString();
  QTest::newRow("relative") << znt::HandoverMessage(QStringLiteral("data")) << invalid << QString();
  QTest::newRow("empty") << znt::HandoverMessage(QString()) << invalid << QString();
  QTest::newRow("more after") << znt::HandoverMessage(absolute) + "x" << invalid << QString();
  QTest::newRow("not UTF-8") << QByteArray("zNT-station 1\n/\xC0\xAF\n") << invalid << QString();
  QTest::newRow("control") << znt::HandoverMessage(absolute + QChar(0x1B)) << invalid << QString();
  QTest::newRow("too long")
      << znt::HandoverMessage(QLatin1Char('/') + QString(znt::kMaxHandoverBytes, QLatin1Char('a')))
             .chopped(1)
      << invalid << QString();
}

void SingleInstanceTest::handoverMessage() {
  QFETCH(QByteArray, bytes);
  QFETCH(int, reading);
  QFETCH(QString, folder);
  QString read;
  QCOMPARE(static_cast<int>(znt::ReadHandoverMessage(bytes, read)), reading);
  QCOMPARE(read, folder);
}

int main(int argc, char** argv) {
  if (argc == 2 && QLatin1String(argv[1]) == kProbeHoldSwitch) return RunHoldProbe();
  if (argc == 2 && QLatin1String(argv[1]) == kProbeNameSwitch) {
    std::cout << znt::RunningProgramFileName() << std::endl;
    return 0;
  }
  if (argc == 2 && QLatin1String(argv[1]) == kProbeFailureSwitch)
    return RunFailureProbe(argc, argv);
  QApplication app(argc, argv);
#ifdef _WIN32
  // Copies of the programs in other folders load the build's Qt DLLs and plugins from here.
  const QString bin = QDir::toNativeSeparators(QCoreApplication::applicationDirPath());
  qputenv("PATH", bin.toLocal8Bit() + ';' + qgetenv("PATH"));
  qputenv("QT_PLUGIN_PATH", bin.toLocal8Bit());
#endif
  SingleInstanceTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "single_instance_test.moc"
