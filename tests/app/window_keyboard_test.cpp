// The main window driven by the keyboard alone: the Tab order, Ctrl+Tab out of the grid
// and the log, focus shown on the buttons, and a calculation and an export by their keys.

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <filesystem>

#include "app/main_window.h"
#include "form_parts.h"
#include "window_fixture.h"

using namespace znt;
using namespace znt::testing;

namespace {

// True when the focus is on `part` or inside it (a spin edit's line edit).
bool Holds(const QWidget* part) {
  const QWidget* focus = QApplication::focusWidget();
  return focus && (focus == part || part->isAncestorOf(focus));
}

QString FocusName() {
  const QWidget* focus = QApplication::focusWidget();
  if (!focus) return QStringLiteral("(none)");
  return focus->objectName().isEmpty() && focus->parentWidget()
             ? focus->parentWidget()->objectName()
             : focus->objectName();
}

// Answers the modal boxes that open with the Enter key, as an operator without a mouse.
class BoxesAnsweredByEnter {
 public:
  BoxesAnsweredByEnter() {
    QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box || box == last_) return;
      last_ = box;
      texts_.push_back(box->text());
      QTest::keyClick(box, Qt::Key_Return);
    });
    timer_.start(10);
  }
  const QStringList& Texts() const { return texts_; }

 private:
  QStringList texts_;
  QPointer<QMessageBox> last_;
  QTimer timer_;
};

}  // namespace

class WindowKeyboardTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QuietPlatformNotes(); }

  void TabOrderThroughThePanels() {
    ProgramFolder folder(WorkedExample());
    TForm1 form(folder.AppDir());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.activateWindow();
    QTRY_VERIFY(form.isActiveWindow());
    QTRY_VERIFY(!form.FirstTick);
    QVERIFY2(Holds(DBGrid1(form)), qPrintable(FocusName()));
    ScrollBox1(form)->setFocus(Qt::TabFocusReason);
    // On the first record the navigator's first and prior buttons cannot act, nor post
    // and cancel: Tab passes them by.
    DbNavigator* navigator = DBNavigator1(form);
    const std::vector<QWidget*> order{navigator->Button(NavigatorGlyph::kNext),
                                      navigator->Button(NavigatorGlyph::kLast),
                                      navigator->Button(NavigatorGlyph::kInsert),
                                      navigator->Button(NavigatorGlyph::kDelete),
                                      SpeedButton1(form),
                                      SpeedButton2(form),
                                      SpeedButton3(form),
                                      ButtonStation(form),
                                      DBGrid1(form)};
    for (QWidget* next : order) {
      PressKey(Qt::Key_Tab);
      QVERIFY2(Holds(next), qPrintable(FocusName() + " instead of " + next->objectName()));
    }
    // In the grid Tab goes from cell to cell, and Ctrl+Tab on to the log.
    PressKey(Qt::Key_Tab);
    QVERIFY(Holds(DBGrid1(form)));
    PressKey(Qt::Key_Tab, Qt::ControlModifier);
    QVERIFY2(Holds(ListRes(form)), qPrintable(FocusName()));
    // In the log Tab is a character; Ctrl+Tab goes on to the size settings.
    PressKey(Qt::Key_Tab);
    QVERIFY(Holds(ListRes(form)));
    QVERIFY(ListRes(form)->toPlainText().contains(QLatin1Char('\t')));
    PressKey(Qt::Key_Tab, Qt::ControlModifier);
    QVERIFY2(Holds(SE_W(form)), qPrintable(FocusName()));
    PressKey(Qt::Key_Tab);
    QVERIFY2(Holds(SE_H(form)), qPrintable(FocusName()));
    PressKey(Qt::Key_Tab);
    QVERIFY2(Holds(ScrollBox1(form)), qPrintable(FocusName()));
    // Backwards, and out of the grid, where Tab goes from cell to cell.
    PressKey(Qt::Key_Backtab, Qt::ShiftModifier);
    QVERIFY2(Holds(SE_H(form)), qPrintable(FocusName()));
    DBGrid1(form)->setFocus(Qt::TabFocusReason);
    const int column = DBGrid1(form)->currentIndex().column();
    PressKey(Qt::Key_Tab);
    QVERIFY(Holds(DBGrid1(form)));
    QCOMPARE(DBGrid1(form)->currentIndex().column(), column + 1);
    PressKey(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY2(Holds(ButtonStation(form)), qPrintable(FocusName()));
    PressKey(Qt::Key_Tab, Qt::ControlModifier);
    QVERIFY2(Holds(DBGrid1(form)), qPrintable(FocusName()));
    PressKey(Qt::Key_Tab, Qt::ControlModifier);
    QVERIFY2(Holds(ListRes(form)), qPrintable(FocusName()));
    // Ctrl+Tab onto the navigator lands on its first button that can act.
    SpeedButton1(form)->setFocus(Qt::TabFocusReason);
    PressKey(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY2(Holds(navigator->Button(NavigatorGlyph::kNext)), qPrintable(FocusName()));
  }

  // With the focus on the navigator, the grid's record keys act, and Left and Right go
  // along the buttons that can act.
  void NavigatorKeys() {
    ProgramFolder folder(WorkedExample());
    TForm1 form(folder.AppDir());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.activateWindow();
    QTRY_VERIFY(form.isActiveWindow());
    DbNavigator* navigator = DBNavigator1(form);
    navigator->Button(NavigatorGlyph::kNext)->setFocus(Qt::TabFocusReason);
    PressKey(Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(Table1(form)->Position(), 5);
    PressKey(Qt::Key_Up);
    QCOMPARE(Table1(form)->Position(), 4);
    PressKey(Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(Table1(form)->Position(), 0);
    PressKey(Qt::Key_Down);
    QCOMPARE(Table1(form)->Position(), 1);
    QCOMPARE(DBGrid1(form)->currentIndex().row(), 1);
    // From First (now enabled) to the right: Prior, Next.
    navigator->Button(NavigatorGlyph::kFirst)->setFocus(Qt::TabFocusReason);
    PressKey(Qt::Key_Right);
    QVERIFY(navigator->Button(NavigatorGlyph::kPrior)->hasFocus());
    PressKey(Qt::Key_Left);
    QVERIFY(navigator->Button(NavigatorGlyph::kFirst)->hasFocus());
    PressKey(Qt::Key_Left);  // nothing further left
    QVERIFY(navigator->Button(NavigatorGlyph::kFirst)->hasFocus());
    PressKey(Qt::Key_Insert);
    QCOMPARE(Table1(form)->State(), CursorState::kInsert);
    // Post and Cancel can act now; Space presses the focused one.
    navigator->Button(NavigatorGlyph::kCancel)->setFocus(Qt::TabFocusReason);
    PressKey(Qt::Key_Space);
    QCOMPARE(Table1(form)->State(), CursorState::kBrowse);
    QCOMPARE(DBGrid1(form)->model()->rowCount(), 6);
  }

  void FocusIsShownOnTheButtons() {
    ProgramFolder folder(WorkedExample());
    TForm1 form(folder.AppDir());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.activateWindow();
    QTRY_VERIFY(form.isActiveWindow());
    // The style draws the focus once the keyboard is in use, as on Windows: here from the
    // graph area by Tab.
    DbNavigator* navigator = DBNavigator1(form);
    const QList<QWidget*> buttons{navigator->Button(NavigatorGlyph::kNext), SpeedButton1(form),
                                  SpeedButton2(form)};
    const QList<int> tabs{1, 4, 1};  // from one to the next (Last, Insert, Delete between)
    QList<QImage> unfocused;
    for (QWidget* button : buttons) unfocused.push_back(button->grab().toImage());
    ScrollBox1(form)->setFocus(Qt::OtherFocusReason);
    for (int i = 0; i < buttons.size(); ++i) {
      for (int press = 0; press < tabs[i]; ++press) PressKey(Qt::Key_Tab);
      QWidget* button = buttons[i];
      QVERIFY2(button->hasFocus(), qPrintable(FocusName()));
      QVERIFY2(button->grab().toImage() != unfocused[i], qPrintable(button->objectName()));
    }
  }

  // From the start to a finished calculation and export without touching the mouse: an
  // edit in the grid, F9 from the grid, Ctrl+E from the log (where a text box could keep
  // the key), the closing message answered with Enter.
  void CalculationAndExportByKeys() {
    ProgramFolder folder(WorkedExample());
    TForm1 form(folder.AppDir());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.activateWindow();
    QTRY_VERIFY(form.isActiveWindow());
    QTRY_VERIFY(!form.FirstTick);
    BoxesAnsweredByEnter boxes;
    DBGrid1(form)->setFocus(Qt::TabFocusReason);
    PressKey(Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(Table1(form)->Position(), 5);
    PressKey(Qt::Key_Tab);
    PressKey(Qt::Key_Tab);  // the value column of the last point
    TypeIntoFocus(QStringLiteral("125"));
    PressKey(Qt::Key_F9);
    QVERIFY(!Table1(form)->IsEditing());
    QCOMPARE(Table1(form)->RecordAt(5)[Field::Y], FieldValue(125.0));
    QVERIFY(ListRes(form)->toPlainText().contains(QString::fromUtf8("Vпот = ")));
    QVERIFY(std::filesystem::exists(folder.File("!Res.txt")));
    QVERIFY(!Table1(form)->RecordAt(0).IsEmpty(Field::VPOT));

    PressKey(Qt::Key_Tab, Qt::ControlModifier);
    QVERIFY(Holds(ListRes(form)));
    PressKey(Qt::Key_E, Qt::ControlModifier);
    QTRY_COMPARE(boxes.Texts().size(), 1);
    QVERIFY2(boxes.Texts()[0].startsWith(QString::fromUtf8("Результат в папке : ")),
             qPrintable(boxes.Texts()[0]));
    QVERIFY(std::filesystem::exists(folder.File("EXPORT") / "Result.txt"));
    QVERIFY(std::filesystem::exists(folder.File("EXPORT") / "Result.bmp"));
    form.activateWindow();
    QTRY_VERIFY(form.isActiveWindow());
    // F9 from a size edit, where the key is no character either.
    SE_W(form)->setFocus(Qt::TabFocusReason);
    ListRes(form)->clear();
    PressKey(Qt::Key_F9);
    QVERIFY(!ListRes(form)->toPlainText().isEmpty());
    QVERIFY(boxes.Texts().size() == 1);
  }
};

ZNT_WINDOW_TEST_MAIN(WindowKeyboardTest)
#include "window_keyboard_test.moc"
