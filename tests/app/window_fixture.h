#pragma once

// What the window tests share: a program folder with its own table and engine
// configuration, the window's start-up, an answerer for the modal boxes that handlers
// open, and a main that runs the tests under the application object whose notify shows
// escaped errors.

#include <QApplication>
#include <QtTest>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "app/znt_application.h"
#include "core/measurement_record.h"
#include "message_box_watcher.h"
#include "support/test_support.h"

namespace znt::testing {

// A temporary program folder holding zNT.DBF with `records`; the engine's configuration
// lives in a folder of its own, named by ZNT_ENGINE_CONFIG while the folder exists.
class ProgramFolder {
 public:
  explicit ProgramFolder(const std::vector<MeasurementRecord>& records, bool with_table = true) {
    if (with_table) WriteTable(folder_.Path(), records);
    qputenv("ZNT_ENGINE_CONFIG",
            QByteArray::fromStdString((config_.Path() / "engine.cfg").string()));
  }
  std::string AppDir() const { return folder_.AppDir(); }
  std::filesystem::path File(const std::string& name) const { return folder_.Path() / name; }
  std::filesystem::path EngineConfigFile() const { return config_.Path() / "engine.cfg"; }

 private:
  TempDir folder_;
  TempDir config_;
};

// The window tests answer the boxes that handlers open as the operator would: with OK, or
// with the button of the given text.
using BoxAnswerer = MessageBoxWatcher;

inline QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// Shows the window and waits until it is on the screen.
inline void ShowWindow(QWidget& window) {
  window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&window));
}

// The same, and makes it the active window, as the operator's click on it would.
inline void ShowActiveWindow(QWidget& window) {
  ShowWindow(window);
  window.activateWindow();
}

// Shows the main window and waits for its first tick (the clock set, the graph drawn).
inline void StartUp(TForm1& form) {
  ShowWindow(form);
  QTRY_VERIFY(!form.FirstTick);
}

// Types the text key by key into the widget; unlike QTest::keyClicks it takes any letters.
inline void TypeText(QWidget* widget, const QString& text) {
  for (const QChar c : text) {
    QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
  }
}

// Types the text key by key into whichever widget has the focus at each key, as a
// keyboard does (the first key typed into a grid opens its cell editor).
inline void TypeIntoFocus(const QString& text) {
  for (const QChar c : text) {
    QWidget* focus = QApplication::focusWidget();
    QVERIFY(focus);
    QTest::sendKeyEvent(QTest::Click, focus, Qt::Key_unknown, QString(c), Qt::NoModifier);
  }
}

// Presses a key in whichever widget has the focus.
inline void PressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QWidget* focus = QApplication::focusWidget();
  QVERIFY(focus);
  QTest::keyClick(focus, key, modifiers);
}

}  // namespace znt::testing

// Drops the offscreen platform's note that it cannot pass size hints on, and hands every
// other message to the handler in place (the test log's). Call from initTestCase.
inline QtMessageHandler& PreviousMessageHandler() {
  static QtMessageHandler previous = nullptr;
  return previous;
}
inline void FilterPlatformNotes(QtMsgType type, const QMessageLogContext& context,
                                const QString& message) {
  if (message.contains(QLatin1String("does not support propagateSizeHints"))) return;
  if (PreviousMessageHandler()) PreviousMessageHandler()(type, context, message);
}
inline void QuietPlatformNotes() {
  PreviousMessageHandler() = qInstallMessageHandler(FilterPlatformNotes);
}

// A main that runs the test object under ZntApplication.
#define ZNT_WINDOW_TEST_MAIN(TestObject)                              \
  int main(int argc, char** argv) {                                   \
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))                \
      qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));     \
    znt::ZntApplication application(argc, argv);                      \
    application.setApplicationDisplayName(QStringLiteral("zNT.exe")); \
    TestObject test;                                                  \
    return QTest::qExec(&test, argc, argv);                           \
  }
