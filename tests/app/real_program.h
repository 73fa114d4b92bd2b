#pragma once

// Running copies of the real program for the end-to-end tests: program copies in folders of
// their own, child processes that never outlive a test, and a desktop to show them on: a
// private X display (Xvfb) driven by xdotool, or on Windows the session's own desktop driven
// through the window functions of the system.

#include <QByteArray>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QThread>
#include <memory>

#ifdef _WIN32
#include <windows.h>

#include <string>
#endif

namespace znt::testing {

constexpr int kWaitMs = 30000;  // generous: the sanitizer build starts slowly

// A program copied into a folder of its own, with the delivered table beside it.
inline QString InstallCopy(const QString& folder, const QString& source, const QString& file_name) {
  QDir().mkpath(folder);
  QString target = folder + '/' + file_name;
  if (!QFile::copy(source, target)) return {};
  QFile::setPermissions(target, QFile::permissions(source));
  const QString table = QStringLiteral(ZNT_BIN_DIR "/zNT.DBF");
  if (QFile::exists(table)) QFile::copy(table, folder + QStringLiteral("/zNT.DBF"));
  return target;
}

// Why a process shows no window, for a failure message.
inline QByteArray NoWindowReason(const char* which, const QProcess& process) {
  QString state = process.state() == QProcess::Running
                      ? QStringLiteral("still runs without a visible window")
                      : QStringLiteral("ended, exit code %1").arg(process.exitCode());
  return QByteArray(which) + ": " + state.toUtf8();
}

// Waits until the process shows a window on `desktop` (which lists a process's visible
// windows); its id, or "" when the process ended or took too long.
template <typename Desktop>
QString FirstVisibleWindow(const Desktop& desktop, QProcess& process) {
  QDeadlineTimer deadline(kWaitMs);
  while (!deadline.hasExpired() && process.state() == QProcess::Running) {
    const QStringList windows = desktop.VisibleWindows(process.processId());
    if (!windows.isEmpty()) return windows.first();
    QThread::msleep(100);
  }
  return {};
}

// A started process that is killed, if still running, when the test ends.
struct Child {
  std::unique_ptr<QProcess> process = std::make_unique<QProcess>();
  ~Child() {
    if (process->state() != QProcess::NotRunning) {
      process->kill();
      process->waitForFinished(kWaitMs);
    }
  }
};

#ifdef _WIN32

// The desktop of the end-to-end tests on Windows: the programs show their windows on the
// desktop of this session (under Wine, the X display Wine was given), found by process and
// driven with window messages. A window is named by its handle's number.
class WindowsDesktop {
 public:
  // Empty: this session's desktop is always there.
  QString Start() { return {}; }

  // The environment of a program on this desktop, with its engine configuration in `dir`.
  QProcessEnvironment Environment(const QString& dir) const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("windows"));
    env.insert(QStringLiteral("ZNT_ENGINE_CONFIG"), dir + QStringLiteral("/engine.cfg"));
    return env;
  }

  // The visible top-level windows of a process.
  QStringList VisibleWindows(qint64 pid) const {
    struct Search {
      DWORD pid;
      QStringList windows;
    } search{static_cast<DWORD>(pid), {}};
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
          auto& found = *reinterpret_cast<Search*>(data);
          DWORD owner = 0;
          GetWindowThreadProcessId(window, &owner);
          if (owner == found.pid && IsWindowVisible(window)) {
            found.windows << QString::number(reinterpret_cast<quintptr>(window));
          }
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.windows;
  }

  QString WindowName(const QString& window) const {
    const HWND handle = Handle(window);
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(handle)) + 1, L'\0');
    const int length = GetWindowTextW(handle, text.data(), static_cast<int>(text.size()));
    return QString::fromWCharArray(text.data(), length);
  }

  // Waits until the process shows a window; its id, or "" when it ended or took too long.
  QString WaitForWindow(QProcess& process) const { return FirstVisibleWindow(*this, process); }

  // Brings the window to the front and sends it Return, as the operator's key press would.
  void PressReturn(const QString& window) const {
    const HWND handle = Handle(window);
    SetForegroundWindow(handle);
    PostMessageW(handle, WM_KEYDOWN, VK_RETURN, 0x001C0001);
    PostMessageW(handle, WM_KEYUP, VK_RETURN, static_cast<LPARAM>(0xC01C0001));
  }

 private:
  static HWND Handle(const QString& window) {
    return reinterpret_cast<HWND>(static_cast<quintptr>(window.toULongLong()));
  }
};

using DesktopSession = WindowsDesktop;

#else

// The X tools of the end-to-end tests: a private Xvfb display and xdotool to drive it.
class XSession {
 public:
  ~XSession() {
    if (server_.state() != QProcess::NotRunning) {
      server_.terminate();
      if (!server_.waitForFinished(5000)) server_.kill();
    }
  }

  // Empty when ready, else why the tests cannot run here.
  QString Start() {
    xdotool_ = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xdotool_.isEmpty() || xvfb.isEmpty()) {
      return QStringLiteral("Xvfb and xdotool are needed for the end-to-end tests");
    }
    // -displayfd 1: the server picks a free display and writes its number to stdout.
    server_.start(xvfb,
                  {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                   QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                   QStringLiteral("1280x1024x24")});
    QDeadlineTimer deadline(kWaitMs);
    while (!server_.canReadLine() && !deadline.hasExpired() &&
           server_.state() != QProcess::NotRunning) {
      server_.waitForReadyRead(100);
    }
    if (!server_.canReadLine()) return QStringLiteral("Xvfb did not start");
    display_ = ':' + QString::fromLatin1(server_.readLine()).trimmed();
    return {};
  }

  // The environment of a program on this display, with its engine configuration in `dir`.
  QProcessEnvironment Environment(const QString& dir) const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display_);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("ZNT_ENGINE_CONFIG"), dir + QStringLiteral("/engine.cfg"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir);
    // In the sanitizer build: the system's D-Bus library, which the X platform loads, keeps
    // a buffer to the end; that is not the program's leak and must not change its exit code.
    const QString suppressions = dir + QStringLiteral("/lsan.supp");
    QFile file(suppressions);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write("leak:libdbus-1.so\n");
    const QString options = env.value(QStringLiteral("LSAN_OPTIONS"));
    env.insert(QStringLiteral("LSAN_OPTIONS"), (options.isEmpty() ? QString() : options + ':') +
                                                   QStringLiteral("suppressions=") + suppressions);
    return env;
  }

  // The output of xdotool with these arguments ("" when it finds nothing).
  QString Xdotool(const QStringList& arguments) const {
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display_);
    tool.setProcessEnvironment(env);
    tool.start(xdotool_, arguments);
    tool.waitForFinished(kWaitMs);
    return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
  }

  // The visible top-level windows of a process, as window ids.
  QStringList VisibleWindows(qint64 pid) const {
    return Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                    QStringLiteral("--pid"), QString::number(pid)})
        .split('\n', Qt::SkipEmptyParts);
  }

  QString WindowName(const QString& window) const {
    return Xdotool({QStringLiteral("getwindowname"), window});
  }

  // Waits until the process shows a window; its id, or "" when it ended or took too long.
  QString WaitForWindow(QProcess& process) const { return FirstVisibleWindow(*this, process); }

  // Gives the window the keyboard and presses Return, as the operator would.
  void PressReturn(const QString& window) const {
    Xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window, QStringLiteral("key"),
             QStringLiteral("Return")});
  }

 private:
  QProcess server_;
  QString display_;
  QString xdotool_;
};

using DesktopSession = XSession;

#endif

}  // namespace znt::testing
