// The LAS import dialog: curves offered from the files, the preview of the points, the
// append after a confirmation, errors in the status line; and its place in the window
// (Ctrl+I, the grid's context menu).
#include "app/las_import_dialog.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>

#include "app/db_grid.h"
#include "app/main_window.h"
#include "core/table_cursor.h"
#include "form_parts.h"
#include "support/test_support.h"
#include "window_fixture.h"

using znt::Field;
using znt::LasImportDialog;
using znt::TableCursor;
using znt::testing::ProgramFolder;
using znt::testing::TempDir;
using znt::testing::U;
using znt::testing::WorkedExample;
using znt::testing::WriteFileBytes;

namespace {

// A pass whose interval 100..102 m holds `cs` (m/min) and `rps`; wild values outside it.
void WritePass(const std::filesystem::path& file, const char* cs, const char* rps) {
  // Rows 99 and 103 lie just outside the interval and carry 1000 and -5, so a mean that took in
  // either of them would miss the values the tests expect. GR is 0 throughout.
  WriteFileBytes(file, std::string("~V\nVERS. 2.0 :\nWRAP. NO :\n~W\nNULL. -999.25 :\n~C\n"
                                   "DEPT.M :\nGR.API :\nCS.M/MIN :\nRPS.RPS :\n~A\n"
                                   "99 0 1000 1000\n100 0 ") +
                           cs + " " + rps + "\n102 0 " + cs + " " + rps + "\n103 0 -5 -5\n");
}

}  // namespace

// Apart from the last test, the dialog is never shown: its controls are set and its methods called
// directly. Each test has its own program folder, so appended records do not reach another test.
class LasImportDialogTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QuietPlatformNotes(); }

  void PreviewsAndAppendsAfterConfirmation() {
    ProgramFolder folder(WorkedExample());
    TempDir passes;
    // The signs tell the directions apart: 1.5 m/min becomes 90 m/h, and -1 m/min becomes -60 m/h.
    WritePass(passes.Path() / "down.las", "1.5", "7.625");
    WritePass(passes.Path() / "up.las", "-1", "-1.75");
    TableCursor table(znt::TableAtPath(folder.File("zNT.DBF")));
    LasImportDialog dialog(table);
    dialog.SetFiles({passes.Path() / "down.las", passes.Path() / "up.las"});
    // The shared curves; the speed is the one in a speed unit.
    QCOMPARE(dialog.SpeedCurve->count(), 3);
    // The count of three is GR, CS and RPS; the depth curve DEPT is not offered.
    QCOMPARE(dialog.SpeedCurve->currentText(), U("CS (M/MIN)"));
    QCOMPARE(dialog.ValueCurve->currentText(), U("GR (API)"));
    // Index 2 is RPS, in the order of the file; the curve preselected for the value was GR.
    dialog.ValueCurve->setCurrentIndex(2);
    dialog.WholeFile->setChecked(false);
    // One bound is typed with a decimal comma and one as a whole number; both must be read as
    // depths.
    dialog.Top->setText(U("100,0"));
    dialog.Base->setText(U("102"));
    QCOMPARE(dialog.IntervalUnit->text(), U("M"));
    QVERIFY(dialog.Preview());
    QCOMPARE(dialog.Points->rowCount(), 2);
    QCOMPARE(dialog.Points->item(0, 0)->text(), U("down.las"));
    QCOMPARE(dialog.Points->item(0, 1)->text(), U("90"));
    QCOMPARE(dialog.Points->item(0, 2)->text(), U("7.625"));
    QCOMPARE(dialog.Points->item(1, 1)->text(), U("-60"));
    // The last column counts the rows averaged: depths 100 and 102, so both bounds belong to the
    // interval.
    QCOMPARE(dialog.Points->item(1, 3)->text(), U("2"));

    int asked = 0;
    // The callback receives the number of points and its answer decides: false must leave the
    // table at its 6 records.
    dialog.confirm = [&asked](int count) {
      asked = count;
      return false;
    };
    dialog.AppendToTable();
    QCOMPARE(asked, 2);
    table.Open();
    QCOMPARE(table.RecordCount(), 6);
    // Closed again, so that the second append starts from a closed table like the first.
    table.Close();

    dialog.confirm = [](int) { return true; };
    dialog.AppendToTable();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // The append leaves the table closed, so it is opened here to count 6 + 2 = 8 records.
    QVERIFY(!table.IsOpen());
    table.Open();
    QCOMPARE(table.RecordCount(), 8);
    // The files are appended in the order given, so the last record comes from up.las and its NUM
    // continues the numbering.
    table.Last();
    QCOMPARE(table.ReadReal(Field::NUM), 8.0);
    QCOMPARE(table.ReadReal(Field::X), -60.0);
    QCOMPARE(table.ReadReal(Field::Y), -1.75);
  }

  // Russian companies write Cyrillic mnemonics in Windows-1251: the curve chosen from the
  // list is found in the files by its bytes.
  void Windows1251MnemonicsAreFoundAgain() {
    ProgramFolder folder(WorkedExample());
    TempDir passes;
    WriteFileBytes(passes.Path() / "pass.las",
                   znt::testing::Cp("~V\nVERS. 2.0 :\nWRAP. NO :\n~C\nГЛУБ.M :\n"
                                    "СКОР.M/MIN : скорость кабеля\nОБОР.RPS :\n~A\n"
                                    "100 2 5\n101 4 7\n"));
    TableCursor table(znt::TableAtPath(folder.File("zNT.DBF")));
    LasImportDialog dialog(table);
    dialog.SetFiles({passes.Path() / "pass.las"});
    QCOMPARE(dialog.SpeedCurve->currentText(), U("СКОР (M/MIN)"));
    QCOMPARE(dialog.ValueCurve->currentText(), U("ОБОР (RPS)"));
    // No interval is set, so both rows count: speed (2 + 4) / 2 = 3 m/min, which is 180 m/h, and
    // value (5 + 7) / 2 = 6.
    QVERIFY2(dialog.Preview(), qPrintable(dialog.Status->text()));
    QCOMPARE(dialog.Points->item(0, 1)->text(), U("180"));
    QCOMPARE(dialog.Points->item(0, 2)->text(), U("6"));
    // Its texts in an error are shown as the letters they are.
    WriteFileBytes(passes.Path() / "pass.las",
                   znt::testing::Cp("~V\nVERS. 2.0 :\n~C\nГЛУБ.M :\nСКОР.M/MIN :\n~A\n1 два\n"));
    // The rewritten file is read anew here, and the error appears without a call of Preview. The
    // text "два" stands on the seventh line of the file, counting the section headers.
    dialog.SetFiles({passes.Path() / "pass.las"});
    QVERIFY2(dialog.Status->text().contains(U("строка 7: ожидалось число для кривой СКОР, "
                                              "найдено \"два\"")),
             qPrintable(dialog.Status->text()));
  }

  void ErrorsGoToTheStatusLine() {
    ProgramFolder folder(WorkedExample());
    TempDir passes;
    WritePass(passes.Path() / "good.las", "1", "2");
    WriteFileBytes(passes.Path() / "bad.las", "~V\nVERS. 2.0 :\n~C\nDEPT.M :\nA. :\n~A\n1 x\n");
    TableCursor table(znt::TableAtPath(folder.File("zNT.DBF")));
    LasImportDialog dialog(table);
    // One unreadable file is enough to leave the curve lists empty, although good.las was read
    // first, and the preview is then refused.
    dialog.SetFiles({passes.Path() / "good.las", passes.Path() / "bad.las"});
    QVERIFY2(dialog.Status->text().contains(U("bad.las, строка 7: ожидалось число для кривой A")),
             qPrintable(dialog.Status->text()));
    QCOMPARE(dialog.SpeedCurve->count(), 0);
    QVERIFY(!dialog.Preview());

    // The same dialog recovers once it is given readable files. The interval 200..300 lies beyond
    // the depths 99..103, so no row is left to average.
    dialog.SetFiles({passes.Path() / "good.las"});
    dialog.WholeFile->setChecked(false);
    dialog.Top->setText(U("200"));
    dialog.Base->setText(U("300"));
    QVERIFY(!dialog.Preview());
    QVERIFY2(dialog.Status->text().contains(U("нет строк со значениями")),
             qPrintable(dialog.Status->text()));
    dialog.Top->setText(U("сто"));
    QVERIFY(!dialog.Preview());
    QVERIFY2(dialog.Status->text().contains(U("не число")), qPrintable(dialog.Status->text()));
  }

  void CtrlIAndTheGridMenuOpenIt() {
    ProgramFolder folder(WorkedExample());
    znt::TForm1 form(folder.AppDir());
    znt::testing::ShowWindow(form);
    auto* action = form.findChild<QAction*>(QStringLiteral("ActionImportLas"));
    QVERIFY(action);
    QCOMPARE(action->text(), U("Импорт LAS…"));
    QVERIFY(znt::testing::DBGrid1(form)->actions().contains(action));
    QCOMPARE(znt::testing::DBGrid1(form)->contextMenuPolicy(), Qt::ActionsContextMenu);
    bool opened = false;
    // Set before the key is pressed, because the modal dialog holds up the key click until it is
    // closed. If another window or none is modal by then, `opened` stays false.
    QTimer::singleShot(50, [&opened] {
      if (auto* dialog = qobject_cast<LasImportDialog*>(QApplication::activeModalWidget())) {
        opened = true;
        dialog->reject();
      }
    });
    znt::testing::DBGrid1(form)->setFocus();
    QTest::keyClick(znt::testing::DBGrid1(form), Qt::Key_I, Qt::ControlModifier);
    QVERIFY(opened);
  }
};

ZNT_WINDOW_TEST_MAIN(LasImportDialogTest)
#include "las_import_dialog_test.moc"
