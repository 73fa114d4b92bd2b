// The log box as the calculation's log: lines in and out in Windows-1251.
#include "app/memo_log_sink.h"

#include <QPlainTextEdit>
#include <QtTest>

#include "errors/operator_error.h"
#include "support/test_support.h"

using znt::Cp1251Text;
using znt::MemoLines;
using znt::MemoLogSink;
using znt::SetMemoLines;
using znt::testing::Bytes1251;
using znt::testing::BytesOf;
using znt::testing::Cp;
using znt::testing::CpText;

// Every test builds its own text box, so no text carries over from one slot to the next.
class MemoLogSinkTest : public QObject {
  Q_OBJECT

 private slots:
  void LinesGoInAndComeOutUnchanged() {
    QPlainTextEdit memo;
    MemoLogSink log(memo);
    memo.setPlainText("old text");
    // The old text must be gone here, or the exact comparison below fails.
    log.Clear();
    // The empty first line is the delicate case: it must still count as a line in a cleared box.
    // Four lines give three line breaks, so the expected text starts with one.
    const std::vector<Cp1251Text> lines = {Cp1251Text(), CpText("Дата расчета=01.11.2002"),
                                           Cp1251Text(), CpText("Vпот=1,5")};
    for (const Cp1251Text& line : lines) log.AddLine(line);
    QCOMPARE(memo.toPlainText(), QString::fromUtf8("\nДата расчета=01.11.2002\n\nVпот=1,5"));
    QVERIFY(log.Lines() == lines);
    QVERIFY(MemoLines(memo) == lines);
  }

  void LoadedLinesAreShownAsText() {
    QPlainTextEdit memo;
    SetMemoLines(memo, {CpText("Строка"), Cp1251Text(), CpText("A = 1.5")});
    QCOMPARE(memo.toPlainText(), QString::fromUtf8("Строка\n\nA = 1.5"));
    QVERIFY(MemoLines(memo) ==
            (std::vector<Cp1251Text>{CpText("Строка"), Cp1251Text(), CpText("A = 1.5")}));
    // A text box without text still holds one empty block, yet it must read back as no lines, not
    // as one empty line.
    SetMemoLines(memo, {});
    QVERIFY(MemoLines(memo).empty());
  }

  void LineThatWindows1251CannotHoldIsRefused() {
    QPlainTextEdit memo;
    // U+263A has no Windows-1251 code; placing it on the second line shows that the error counts
    // lines from 1.
    memo.setPlainText(QString::fromUtf8("first\nsecond \u263A line"));
    try {
      MemoLines(memo);
      QFAIL("no error for a character outside Windows-1251");
    } catch (const znt::OperatorError& error) {
      const QString text = QString::fromStdString(error.Russian());
      QVERIFY2(text.contains(QString::fromUtf8("Строка 2")), qPrintable(text));
      QVERIFY(text.contains(QString::fromUtf8("\u263A")));
    }
  }
};

QTEST_MAIN(MemoLogSinkTest)
#include "memo_log_sink_test.moc"
