// Undo and redo of every kind of stored change, each checked against the file: a cell
// edit, a new record, deletes, an import of LAS points; and what a calculation in between
// leaves.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QTimer>

#include "app/data_source.h"
#include "app/db_grid.h"
#include "app/las_import_dialog.h"
#include "app/main_window.h"
#include "core/table_cursor.h"
#include "form_parts.h"
#include "window_fixture.h"

using namespace znt;
using namespace znt::testing;

namespace {

// Makes stored changes through the window, steps back and forth over them and reads the table file
// itself after the steps. StoredRecords opens a fresh cursor for that, and Column reduces the
// records to one field, so a table's state is compared as a short list in record order. The Y
// values start as 25, 44, 66, 75, 105, 124. The order of steps inside a test function matters,
// because undo takes back the latest stored change first.
std::vector<MeasurementRecord> StoredRecords(const std::filesystem::path& table) {
  TableCursor cursor(TableAtPath(table));
  cursor.Open();
  std::vector<MeasurementRecord> records;
  for (int row = 0; row < cursor.RecordCount(); ++row) records.push_back(cursor.RecordAt(row));
  return records;
}

std::vector<double> Column(const std::filesystem::path& table, Field field) {
  std::vector<double> values;
  for (const MeasurementRecord& record : StoredRecords(table)) {
    // An empty field is listed as -999. The field asked for must be a numeric one, as std::get
    // throws when the value is of another type.
    values.push_back(record.IsEmpty(field) ? -999.0 : std::get<double>(record[field]));
  }
  return values;
}

using Values = std::vector<double>;

struct Window {
  Window() : folder(WorkedExample()), form(folder.AppDir()) {
    // Stopped before the window is shown, so that its ticks do not come between a test's steps.
    Timer1(form)->stop();
    form.show();
    if (!QTest::qWaitForWindowExposed(&form)) qWarning("window not exposed");
    form.activateWindow();
    DBGrid1(form)->setFocus();
  }
  std::filesystem::path Table() const { return folder.File("zNT.DBF"); }
  void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(DBGrid1(form), key, modifiers);
  }
  // Must stay declared before the form: members are built in this order, the form needs the
  // folder's path, and it is destroyed before the folder that holds its table.
  ProgramFolder folder;
  TForm1 form;
};

}  // namespace

class UndoTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QuietPlatformNotes(); }

  void CellEditNewRecordAndDeleteGoBackAndForth() {
    Window w;
    const Values y = {25, 44, 66, 75, 105, 124};
    auto* undo = w.form.findChild<QAction*>(QStringLiteral("ActionUndo"));
    QVERIFY(undo && !undo->isEnabled());
    QVERIFY(DBGrid1(w.form)->actions().contains(undo));

    DataSource1(w.form)->MoveToRecordAtRow(2);
    DataSource1(w.form)->SetField(Field::Y, 99.0);
    DataSource1(w.form)->Post();
    DataSource1(w.form)->Append();
    DataSource1(w.form)->SetField(Field::NUM, 7.0);
    DataSource1(w.form)->SetField(Field::Y, 140.0);
    DataSource1(w.form)->Post();
    DataSource1(w.form)->MoveToRecordAtRow(0);
    DataSource1(w.form)->Delete();
    // Row 2 went from 66 to 99, 140 was added at the end and the leading 25 was deleted. That is
    // three changes to undo, although the new record had two fields set.
    QCOMPARE(Column(w.Table(), Field::Y), (Values{44, 99, 75, 105, 124, 140}));
    QVERIFY(undo->isEnabled());

    // Back, one stored change at a time, by the keys.
    w.Key(Qt::Key_Z, Qt::ControlModifier);
    // The deleted record returns to its old place at the head, not to the end.
    QCOMPARE(Column(w.Table(), Field::Y), (Values{25, 44, 99, 75, 105, 124, 140}));
    w.Key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(Column(w.Table(), Field::Y), (Values{25, 44, 99, 75, 105, 124}));
    w.Key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(Column(w.Table(), Field::Y), y);
    QVERIFY(!undo->isEnabled());
    QCOMPARE(DBGrid1(w.form)->model()->rowCount(), 6);
    // And forth.
    w.Key(Qt::Key_Y, Qt::ControlModifier);
    w.Key(Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(Column(w.Table(), Field::Y), (Values{25, 44, 99, 75, 105, 124, 140}));
    w.Key(Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(Column(w.Table(), Field::Y), (Values{44, 99, 75, 105, 124, 140}));
    // A new change ends what could be redone.
    w.Key(Qt::Key_Z, Qt::ControlModifier);
    DataSource1(w.form)->MoveToRecordAtRow(1);
    DataSource1(w.form)->SetField(Field::X, 21.0);
    DataSource1(w.form)->Post();
    auto* redo = w.form.findChild<QAction*>(QStringLiteral("ActionRedo"));
    QVERIFY(!redo->isEnabled());
    QCOMPARE(DBGrid1(w.form)->model()->rowCount(), 7);
  }

  void SeveralDeletedRowsComeBackTogether() {
    Window w;
    // Takes out 44, 66 and 105 as one change, so a single undo must bring the three back to their
    // old places.
    DataSource1(w.form)->DeleteRows({1, 2, 4});
    QCOMPARE(Column(w.Table(), Field::Y), (Values{25, 75, 124}));
    w.form.UndoChange();
    QCOMPARE(Column(w.Table(), Field::Y), (Values{25, 44, 66, 75, 105, 124}));
    QCOMPARE(DBGrid1(w.form)->model()->rowCount(), 6);
    w.form.RedoChange();
    QCOMPARE(Column(w.Table(), Field::Y), (Values{25, 75, 124}));
  }

  void ImportedPointsGoAndComeBack() {
    Window w;
    TempDir passes;
    WriteFileBytes(passes.Path() / "pass.las",
                   "~V\nVERS. 2.0 :\nWRAP. NO :\n~W\nNULL. -999.25 :\n~C\nDEPT.M :\nCS.M/MIN :\n"
                   "RPS.RPS :\n~A\n100 1.5 7.5\n101 1.5 7.5\n");
    QTimer::singleShot(50, [&passes] {
      auto* dialog = qobject_cast<LasImportDialog*>(QApplication::activeModalWidget());
      QVERIFY(dialog);
      dialog->SetFiles({passes.Path() / "pass.las"});
      dialog->ValueCurve->setCurrentIndex(dialog->ValueCurve->findText(U("RPS (RPS)")));
      dialog->confirm = [](int) { return true; };
      dialog->AppendToTable();
      // Closes the dialog if the append left it open, as the key press below would otherwise not
      // return.
      if (dialog->isVisible()) dialog->reject();
    });
    w.Key(Qt::Key_I, Qt::ControlModifier);
    // The two samples at depths 100 and 101, both 7.5, make one new record.
    QCOMPARE(Column(w.Table(), Field::Y), (Values{25, 44, 66, 75, 105, 124, 7.5}));
    w.form.UndoChange();
    QCOMPARE(Column(w.Table(), Field::Y), (Values{25, 44, 66, 75, 105, 124}));
    w.form.RedoChange();
    QCOMPARE(Column(w.Table(), Field::Y), (Values{25, 44, 66, 75, 105, 124, 7.5}));
  }

  void UndoAfterACalculationLeavesItsResultsMarkedStale() {
    Window w;
    DataSource1(w.form)->MoveToRecordAtRow(3);
    DataSource1(w.form)->SetField(Field::Y, 80.0);
    DataSource1(w.form)->Post();
    w.form.SpeedButton1Click();
    // The calculation writes its results to the table but adds no undo step: the undo below takes
    // Y from 80 back to 75 and leaves VPOT as calculated.
    const Values vpot = Column(w.Table(), Field::VPOT);
    QVERIFY(vpot[0] != -999.0);
    QVERIFY(!LabelStale(w.form)->isVisible());
    w.form.UndoChange();
    // The edit is back, the results are the calculation's, and the strip says they are old.
    QCOMPARE(Column(w.Table(), Field::Y), (Values{25, 44, 66, 75, 105, 124}));
    QCOMPARE(Column(w.Table(), Field::VPOT), vpot);
    QVERIFY(LabelStale(w.form)->isVisible());
    w.form.SpeedButton1Click();
    QVERIFY(!LabelStale(w.form)->isVisible());
  }

  void ChangeMadeElsewhereIsNotUndoneBlindly() {
    Window w;
    DataSource1(w.form)->MoveToRecordAtRow(0);
    DataSource1(w.form)->SetField(Field::Y, 30.0);
    DataSource1(w.form)->Post();
    {
      // Another program changes that record meanwhile.
      TableCursor other(TableAtPath(w.Table()));
      other.Open();
      other.Edit();
      other.WriteReal(Field::Y, 31.0);
      other.Post();
    }
    // The window rereads the table first, so the refusal does not rest on old data in its cursor.
    // The change to undo left 30 in the record; now 31 is there, and the undo must throw instead
    // of writing 25 over it.
    Table1(w.form)->Refresh();
    DataSource1(w.form)->NotifyDataChanged();
    QVERIFY_THROWS_EXCEPTION(std::exception, w.form.UndoChange());
    QCOMPARE(Column(w.Table(), Field::Y)[0], 31.0);
  }
};

ZNT_WINDOW_TEST_MAIN(UndoTest)
#include "undo_test.moc"
