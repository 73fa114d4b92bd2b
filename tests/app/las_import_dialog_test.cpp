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
#include <stdexcept>

#include "app/db_grid.h"
#include "app/las_import_action.h"
#include "app/las_import_dialog_memory.h"
#include "app/main_window.h"
#include "core/table_cursor.h"
#include "form_parts.h"
#include "locale_texts/locale_texts.h"
#include "support/test_support.h"
#include "window_fixture.h"

using znt::Field;
using znt::LasImportDialog;
using znt::TableCursor;
using znt::testing::BoxAnswerer;
using znt::testing::ProgramFolder;
using znt::testing::TempDir;
using znt::testing::U;
using znt::testing::WorkedExample;
using znt::testing::WriteFileBytes;

namespace {

// A pass whose interval 100..102 m holds `cs` (m/min) and `rps`; wild values outside it.
void WritePass(const std::filesystem::path& file, const char* cs, const char* rps) {
  WriteFileBytes(file, std::string("~V\nVERS. 2.0 :\nWRAP. NO :\n~W\nNULL. -999.25 :\n~C\n"
                                   "DEPT.M :\nGR.API :\nCS.M/MIN :\nRPS.RPS :\n~A\n"
                                   "99 0 1000 1000\n100 0 ") +
                           cs + " " + rps + "\n102 0 " + cs + " " + rps + "\n103 0 -5 -5\n");
}

// The text the preview shows for a number written with a full stop here.
QString Local(const char* number) {
  return U(number).replace(QLatin1Char('.'), QLatin1Char(znt::SystemDecimalSeparator()));
}

}  // namespace

class LasImportDialogTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QuietPlatformNotes(); }

  void PreviewsAndAppendsAfterConfirmation() {
    ProgramFolder folder(WorkedExample());
    TempDir passes;
    WritePass(passes.Path() / "down.las", "1.5", "7.625");
    WritePass(passes.Path() / "up.las", "-1", "-1.75");
    TableCursor table(znt::TableAtPath(folder.File("zNT.DBF")));
    LasImportDialog dialog(table);
    dialog.SetFiles({passes.Path() / "down.las", passes.Path() / "up.las"});
    // The shared curves; the speed is the one in a speed unit.
    QCOMPARE(dialog.SpeedCurve->count(), 3);
    QCOMPARE(dialog.SpeedCurve->currentText(), U("CS (M/MIN)"));
    QCOMPARE(dialog.ValueCurve->currentText(), U("GR (API)"));
    dialog.ValueCurve->setCurrentIndex(2);
    dialog.WholeFile->setChecked(false);
    dialog.Top->setText(U("100,0"));
    dialog.Base->setText(U("102"));
    QCOMPARE(dialog.IntervalUnit->text(), U("M"));
    QVERIFY(dialog.Preview());
    QCOMPARE(dialog.Points->rowCount(), 2);
    QCOMPARE(dialog.Points->item(0, 0)->text(), U("down.las"));
    // X to 0.1 m/h, Y to four significant digits, in the user's locale.
    QCOMPARE(dialog.Points->item(0, 1)->text(), Local("90.0"));
    QCOMPARE(dialog.Points->item(0, 2)->text(), U("M/MIN"));
    QCOMPARE(dialog.Points->item(0, 3)->text(), Local("7.625"));
    QCOMPARE(dialog.Points->item(1, 1)->text(), Local("-60.0"));
    QCOMPARE(dialog.Points->item(1, 4)->text(), U("2"));

    int asked = 0;
    dialog.confirm = [&asked](int count, const QStringList& left_out) {
      asked = count;
      return !left_out.isEmpty();
    };
    dialog.AppendToTable();
    QCOMPARE(asked, 2);
    table.Open();
    QCOMPARE(table.RecordCount(), 6);
    table.Close();

    dialog.confirm = [](int, const QStringList&) { return true; };
    dialog.AppendToTable();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(!table.IsOpen());
    table.Open();
    QCOMPARE(table.RecordCount(), 8);
    table.Last();
    QCOMPARE(table.ReadReal(Field::NUM), 8.0);
    QCOMPARE(table.ReadReal(Field::X), -60.0);
    QCOMPARE(table.ReadReal(Field::Y), -1.75);
    QCOMPARE(QString::fromStdString(table.ReadText(Field::PRIM, '.').Bytes()),
             U("up.las 100-102 M"));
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
    QVERIFY2(dialog.Preview(), qPrintable(dialog.Status->text()));
    QCOMPARE(dialog.Points->item(0, 1)->text(), Local("180.0"));
    QCOMPARE(dialog.Points->item(0, 3)->text(), U("6"));
    // Its texts in an error are shown as the letters they are.
    WriteFileBytes(passes.Path() / "pass.las",
                   znt::testing::Cp("~V\nVERS. 2.0 :\n~C\nГЛУБ.M :\nСКОР.M/MIN :\n~A\n1 два\n"));
    dialog.SetFiles({passes.Path() / "pass.las"});
    QVERIFY2(dialog.Files->item(0)->text().contains(U("строка 7: ожидалось число для кривой СКОР, "
                                                      "найдено \"два\"")),
             qPrintable(dialog.Files->item(0)->text()));
  }

  // One file that cannot be read, and one whose interval holds no values, are listed with
  // their errors; the good one is imported after a confirmation naming the others.
  void OneFailingFileDoesNotHideTheOthers() {
    ProgramFolder folder(WorkedExample());
    TempDir passes;
    WritePass(passes.Path() / "good.las", "1", "2");
    WriteFileBytes(passes.Path() / "bad.las", "~V\nVERS. 2.0 :\n~C\nDEPT.M :\nA. :\n~A\n1 x\n");
    WriteFileBytes(passes.Path() / "short.las",
                   "~V\nVERS. 2.0 :\n~C\nDEPT.M :\nGR.API :\nCS.M/MIN :\nRPS.RPS :\n~A\n"
                   "99 0 1 1\n");
    TableCursor table(znt::TableAtPath(folder.File("zNT.DBF")));
    LasImportDialog dialog(table);
    dialog.SetFiles(
        {passes.Path() / "good.las", passes.Path() / "bad.las", passes.Path() / "short.las"});
    QCOMPARE(dialog.Files->count(), 3);
    QVERIFY2(dialog.Files->item(1)->text().contains(U("bad.las — не читается: ")),
             qPrintable(dialog.Files->item(1)->text()));
    QCOMPARE(dialog.SpeedCurve->count(), 3);
    dialog.ValueCurve->setCurrentIndex(2);
    dialog.WholeFile->setChecked(false);
    dialog.Top->setText(U("100"));
    dialog.Base->setText(U("102"));
    QVERIFY(dialog.Preview());
    QCOMPARE(dialog.Points->rowCount(), 3);
    QCOMPARE(dialog.Points->item(0, 1)->text(), Local("60.0"));
    QVERIFY2(
        dialog.Points->item(1, 1)->text().startsWith(U("строка 7: ожидалось число для кривой A")),
        qPrintable(dialog.Points->item(1, 1)->text()));
    QVERIFY2(dialog.Points->item(2, 1)->text().startsWith(U("нет строк со значениями")),
             qPrintable(dialog.Points->item(2, 1)->text()));
    QVERIFY2(
        dialog.Status->text().contains(U("Точек: 1; файлов без точки: 2 (bad.las, short.las)")),
        qPrintable(dialog.Status->text()));
    QStringList named;
    dialog.confirm = [&named](int count, const QStringList& left_out) {
      named = left_out;
      return count == 1;
    };
    dialog.AppendToTable();
    QCOMPARE(named, QStringList({U("bad.las"), U("short.las")}));
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    table.Open();
    QCOMPARE(table.RecordCount(), 7);

    // Nothing to import at all: nothing is asked.
    dialog.SetFiles({passes.Path() / "bad.las"});
    dialog.confirm = [](int, const QStringList&) -> bool { throw std::logic_error("asked"); };
    QVERIFY(!dialog.Preview());
    dialog.Top->setText(U("сто"));
    dialog.SetFiles({passes.Path() / "good.las"});
    QVERIFY(!dialog.Preview());
    QVERIFY2(dialog.Status->text().contains(U("не число")), qPrintable(dialog.Status->text()));
  }

  // The speed offered first is a curve in a speed unit; an open-hole log without one offers
  // none (not its sonic curve). Files giving the speed in different units say so, in the
  // list and, per file, in the preview; the readers' warnings are listed.
  void SpeedCurveUnitsAndWarnings() {
    ProgramFolder folder(WorkedExample());
    TempDir passes;
    WriteFileBytes(passes.Path() / "openhole.las",
                   "~V\nVERS. 2.0 :\n~C\nDEPT.F :\nDT.US/F :\nRHOB.K/M3 :\nGR.GAPI :\n~A\n"
                   "1 2 3 4\n");
    TableCursor table(znt::TableAtPath(folder.File("zNT.DBF")));
    LasImportDialog dialog(table);
    dialog.SetFiles({passes.Path() / "openhole.las"});
    QCOMPARE(dialog.SpeedCurve->count(), 3);
    QCOMPARE(dialog.SpeedCurve->currentIndex(), -1);
    QVERIFY(!dialog.Preview());
    QCOMPARE(dialog.Status->text(), U("Выберите кривую скорости"));

    WriteFileBytes(passes.Path() / "metres.las",
                   "~V\nVERS. 2.0 :\n~C\nDEPT.M :\nDT.US/F :\nCS.M/MIN :\nRPS.RPS :\n~A\n"
                   "1 0 1 2\n");
    WriteFileBytes(passes.Path() / "feet.las",
                   "~V\nWRAP. NO :\n~C\nDEPT.M :\nDT.US/F :\nCS.FT/MIN :\nRPS.RPS :\n~A\n"
                   "1 0 10 2\n");
    dialog.SetFiles({passes.Path() / "metres.las", passes.Path() / "feet.las"});
    QCOMPARE(dialog.SpeedCurve->currentText(), U("CS (M/MIN, FT/MIN)"));
    QCOMPARE(dialog.ValueCurve->currentText(), U("DT (US/F)"));
    dialog.ValueCurve->setCurrentIndex(2);
    QVERIFY(dialog.Preview());
    QCOMPARE(dialog.Points->item(0, 2)->text(), U("M/MIN"));
    QCOMPARE(dialog.Points->item(1, 2)->text(), U("FT/MIN"));
    QCOMPARE(dialog.Points->item(1, 1)->text(), Local("182.9"));
    QCOMPARE(dialog.Warnings->count(), 1);
    QCOMPARE(dialog.Warnings->item(0)->text(),
             U("feet.las, строка 1: в секции ~V нет строки VERS: файл прочитан как LAS 2.0"));
  }

  // The curves and the interval come back for the same table folder, not for another.
  void RemembersTheChoicesPerFolder() {
    ProgramFolder folder(WorkedExample());
    TempDir passes;
    WritePass(passes.Path() / "down.las", "1.5", "7.625");
    {
      TableCursor table(znt::TableAtPath(folder.File("zNT.DBF")));
      LasImportDialog dialog(table);
      dialog.SetFiles({passes.Path() / "down.las"});
      dialog.ValueCurve->setCurrentIndex(2);
      dialog.WholeFile->setChecked(false);
      dialog.Top->setText(Local("100.5"));
      dialog.Base->setText(U("102"));
      dialog.confirm = [](int, const QStringList&) { return true; };
      dialog.AppendToTable();
      QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }
    QVERIFY(std::filesystem::exists(znt::LasImportMemoryFile()));
    QCOMPARE(znt::LasImportMemoryFile().parent_path(), folder.EngineConfigFile().parent_path());
    TableCursor table(znt::TableAtPath(folder.File("zNT.DBF")));
    LasImportDialog again(table);
    QVERIFY(!again.WholeFile->isChecked());
    QCOMPARE(again.Top->text(), Local("100.5"));
    QCOMPARE(again.Base->text(), U("102"));
    again.SetFiles({passes.Path() / "down.las"});
    QCOMPARE(again.ValueCurve->currentText(), U("RPS (RPS)"));
    QCOMPARE(znt::RecallLasImport(folder.File("zNT.DBF").parent_path()).file_folder,
             QString::fromStdString(passes.Path().u8string()));

    TempDir other;
    TableCursor elsewhere(znt::TableAtPath(other.Path() / "zNT.DBF"));
    LasImportDialog fresh(elsewhere);
    QVERIFY(fresh.WholeFile->isChecked());
    fresh.SetFiles({passes.Path() / "down.las"});
    QCOMPARE(fresh.ValueCurve->currentText(), U("GR (API)"));
  }

  // A window started on a folder without a table: the import creates the table with the
  // points, and the window takes it up.
  void ImportIntoAFolderWithoutATable() {
    ProgramFolder folder({}, /*with_table=*/false);
    TempDir passes;
    WritePass(passes.Path() / "down.las", "1.5", "7.625");
    WritePass(passes.Path() / "up.las", "-1", "-1.75");
    BoxAnswerer answerer;
    znt::TForm1 form(folder.AppDir());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTRY_COMPARE(answerer.Texts().size(), 1);  // the table is missing
    QVERIFY(!znt::testing::Table1(form)->IsOpen());
    bool imported = false;
    QTimer::singleShot(50, [&] {
      auto* dialog = qobject_cast<LasImportDialog*>(QApplication::activeModalWidget());
      if (dialog == nullptr) return;
      dialog->SetFiles({passes.Path() / "down.las", passes.Path() / "up.las"});
      dialog->ValueCurve->setCurrentIndex(2);
      dialog->confirm = [](int count, const QStringList& left_out) {
        return count == 2 && left_out.isEmpty();
      };
      dialog->AppendToTable();
      imported = dialog->result() == QDialog::Accepted;
      if (!imported) dialog->reject();
    });
    znt::ImportLas(form);
    QVERIFY(imported);
    QVERIFY(std::filesystem::exists(folder.File("zNT.DBF")));
    QVERIFY(znt::testing::Table1(form)->IsOpen());
    QCOMPARE(znt::testing::DBGrid1(form)->model()->rowCount(), 2);
    QVERIFY(znt::testing::Timer1(form)->isActive());
    TableCursor table(znt::TableAtPath(folder.File("zNT.DBF")));
    table.Open();
    QCOMPARE(table.RecordCount(), 2);
    QCOMPARE(table.ReadReal(Field::NUM), 1.0);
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
