// The graph size edits: the value is the text, nothing is clamped, and the change event
// follows the text.
#include "app/spin_edit.h"

#include <QLineEdit>
#include <QLocale>
#include <QSignalSpy>
#include <QtTest>

using znt::SpinEdit;
using znt::SpinEditValueOf;

// Checks a number box whose text is the primary state: SpinEditValueOf turns a string into an int,
// Value() must agree with it, and Changed is counted with a signal spy. The cases reach the box by
// SetText and SetValue, by the step methods, and by synthesized key and wheel events. Each test
// builds its own edit, and the count starts where the spy is created, so any setup done before
// that line is not counted.
class SpinEditTest : public QObject {
  Q_OBJECT

 private slots:
  void ValueIsTheTextReadAsInteger_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");
    QTest::newRow("positive") << "600" << 600;
    QTest::newRow("negative") << "-50" << -50;
    QTest::newRow("zero") << "0" << 0;
    QTest::newRow("plus sign") << "+12" << 12;
    QTest::newRow("blanks around") << " 42 " << 42;
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("lone minus") << "-" << 0;
    QTest::newRow("decimal") << "1.5" << 0;
    QTest::newRow("two signs") << "--3" << 0;
    // One past the largest int reads as 0; it neither wraps round nor stops at 2147483647.
    QTest::newRow("beyond 32 bits") << "2147483648" << 0;
    // The lowest int is written as a subtraction because the literal 2147483648 does not fit an
    // int.
    QTest::newRow("lowest") << "-2147483648" << -2147483647 - 1;
  }

  void ValueIsTheTextReadAsInteger() {
    QFETCH(QString, text);
    QFETCH(int, value);
    QCOMPARE(SpinEditValueOf(text), value);
    SpinEdit edit;
    edit.SetText(text);
    QCOMPARE(edit.Value(), value);
    // The text survives even when it cannot be read: "1.5" stays in the box while the value is 0.
    QCOMPARE(edit.Text(), text);
  }

  void SettingAValueWritesItUnclamped() {
    SpinEdit edit;
    QSignalSpy changed(&edit, &SpinEdit::Changed);
    edit.SetValue(-50);
    QCOMPARE(edit.Text(), QString("-50"));
    QCOMPARE(edit.Value(), -50);
    edit.SetValue(100000);
    QCOMPARE(edit.Value(), 100000);
    QCOMPARE(changed.count(), 2);
  }

  void NoChangeEventWhenTheTextStays() {
    SpinEdit edit;
    QCOMPARE(edit.Text(), QString("0"));
    QSignalSpy changed(&edit, &SpinEdit::Changed);
    edit.SetValue(0);
    QCOMPARE(changed.count(), 0);
    edit.SetValue(300);
    edit.SetValue(300);
    QCOMPARE(changed.count(), 1);
    // "+300" reads as the same value but is another text: a change.
    edit.SetText("+300");
    QCOMPARE(changed.count(), 2);
  }

  void OnlyTheArrowsStep() {
    SpinEdit edit;
    edit.SetValue(100);
    QSignalSpy changed(&edit, &SpinEdit::Changed);
    QTest::keyClick(&edit, Qt::Key_PageUp);
    QTest::keyClick(&edit, Qt::Key_PageDown);
    // An angle delta of 120 is one notch of an ordinary wheel, enough to step a standard Qt spin
    // box.
    QWheelEvent wheel(QPointF(5, 5), edit.mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&edit, &wheel);
    QCOMPARE(edit.Value(), 100);
    QCOMPARE(changed.count(), 0);
  }

  void ArrowsStepByTheIncrement() {
    SpinEdit edit;
    edit.SetValue(5);
    QSignalSpy changed(&edit, &SpinEdit::Changed);
    edit.stepUp();
    QCOMPARE(edit.Value(), 15);
    edit.stepDown();
    edit.stepDown();
    QCOMPARE(edit.Value(), -5);
    QTest::keyClick(&edit, Qt::Key_Up);
    QCOMPARE(edit.Value(), 5);
    QTest::keyClick(&edit, Qt::Key_Down);
    QCOMPARE(edit.Value(), -5);
    // The text went 5, 15, 5, -5, 5, -5: five steps of 10, one event for each.
    QCOMPARE(changed.count(), 5);
    // A text that is not a number steps from 0.
    edit.SetText("-");
    edit.stepUp();
    QCOMPARE(edit.Text(), QString("10"));
    // Both arrows always act: there are no bounds.
    QCOMPARE(edit.Value(), 10);
  }

  void StepsStopAtTheEndsOfThe32BitRange() {
    SpinEdit edit;
    edit.SetValue(2147483640);
    // A full step would pass the largest int, so only 7 of the 10 are added.
    edit.stepUp();
    QCOMPARE(edit.Value(), 2147483647);
    edit.SetValue(-2147483647 - 1);
    edit.stepDown();
    QCOMPARE(edit.Value(), -2147483647 - 1);
  }

  void TypingTakesDigitsSignsAndTheSeparator() {
    SpinEdit edit;
    edit.show();
    edit.setFocus();
    // Emptied before the spy exists, so this change is not counted and typing starts from no text.
    edit.findChild<QLineEdit*>()->clear();
    QSignalSpy changed(&edit, &SpinEdit::Changed);
    // The system's decimal separator is taken; the other of full stop and comma is not.
    const QString separator = QLocale::system().decimalPoint();
    const QString other = separator == QLatin1String(".") ? "," : ".";
    QTest::keyClicks(&edit, "a-1x2" + separator + other + "+b 3");
    QCOMPARE(edit.Text(), "-12" + separator + "+3");
    QCOMPARE(edit.Value(), 0);
    // Six of the typed characters are accepted (minus, 1, 2, separator, plus, 3), each a change of
    // its own. The blank is refused here, although SetText takes one.
    QCOMPARE(changed.count(), 6);
    edit.findChild<QLineEdit*>()->selectAll();
    QTest::keyClick(&edit, Qt::Key_Backspace);
    QCOMPARE(edit.Text(), QString());
    // Deleting the whole selection is a single change, whatever its length.
    QCOMPARE(changed.count(), 7);
  }
};

QTEST_MAIN(SpinEditTest)
#include "spin_edit_test.moc"
