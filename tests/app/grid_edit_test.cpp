// Editing the measurement table in the grid and the navigator, in a Russian locale (the
// decimal separator is a comma).
#include <QAbstractItemModelTester>
#include <QClipboard>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QToolButton>
#include <QToolTip>

#include "app/cell_text.h"
#include "app/data_source.h"
#include "app/db_grid.h"
#include "app/db_navigator.h"
#include "app/main_window.h"
#include "app/measurement_model.h"
#include "app/spin_edit.h"
#include "core/cp1251.h"
#include "core/table_cursor.h"
#include "form_parts.h"
#include "window_fixture.h"

using namespace znt;
using namespace znt::testing;

namespace {

// The whole test runs in a Russian locale; Qt reads it from the environment at start.
const bool kRussianLocale = [] {
  qputenv("LC_ALL", "ru_RU.UTF-8");
  return true;
}();

constexpr int kNum = 0, kX = 1, kY = 2, kMetka = 7, kPrim = 8;

std::vector<MeasurementRecord> StoredRecords(const ProgramFolder& folder) {
  TableCursor cursor(TableAtPath(folder.File("zNT.DBF")));
  cursor.Open();
  std::vector<MeasurementRecord> records;
  for (int row = 0; row < cursor.RecordCount(); ++row) records.push_back(cursor.RecordAt(row));
  return records;
}

double StoredReal(const ProgramFolder& folder, int row, Field field) {
  const FieldValue value = StoredRecords(folder).at(static_cast<std::size_t>(row))[field];
  return std::holds_alternative<double>(value) ? std::get<double>(value) : -999.0;
}

// A window on the worked example, created but not started (no timer ticks to wait for).
struct Window {
  explicit Window(const std::vector<MeasurementRecord>& records = WorkedExample())
      : folder(records), form(folder.AppDir()) {
    Timer1(form)->stop();
    ShowActiveWindow(form);
    grid().setFocus();
  }
  DbGrid& grid() { return *DBGrid1(form); }
  TableCursor& table1() { return *Table1(form); }
  QString Cell(int row, int column) { return grid().model()->index(row, column).data().toString(); }
  QString Indicator(int row) { return grid().model()->headerData(row, Qt::Vertical).toString(); }
  void ClickCell(int row, int column) {
    const QModelIndex cell = grid().model()->index(row, column);
    grid().scrollTo(cell);
    QTest::mouseClick(grid().viewport(), Qt::LeftButton, Qt::NoModifier,
                      grid().visualRect(cell).center());
  }
  QToolButton* Button(NavigatorGlyph glyph) { return DBNavigator1(form)->Button(glyph); }

  ProgramFolder folder;
  TForm1 form;
};

}  // namespace

class GridEditTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QuietPlatformNotes();
    QVERIFY(kRussianLocale);
#ifdef _WIN32
    // Set from outside (the test's environment under Wine); elsewhere a typed "2,5" would
    // open an error box that no test answers.
    if (QLocale::system().decimalPoint() != QLatin1Char(',')) {
      QSKIP("these tests need a Russian locale, which a Windows program takes from the system");
    }
#endif
  }

  void TypingStartsAnEditAndEnterStoresIt() {
    Window w;
    QCOMPARE(DBGrid1(w.form)->Model().DecimalSeparator(), ',');
    w.ClickCell(1, kX);
    QCOMPARE(w.Indicator(1), U("\u25B6"));
    QVERIFY(!w.Button(NavigatorGlyph::kPost)->isEnabled());
    TypeIntoFocus("2,5");
    // The typed text replaces the cell's, and the record is being changed.
    QVERIFY(w.grid().OpenEditor());
    QCOMPARE(w.grid().OpenEditor()->text(), QString("2,5"));
    QCOMPARE(w.table1().State(), CursorState::kEdit);
    QCOMPARE(w.Indicator(1), QString("I"));
    QVERIFY(w.Button(NavigatorGlyph::kPost)->isEnabled());
    QVERIFY(w.Button(NavigatorGlyph::kCancel)->isEnabled());
    PressKey(Qt::Key_Return);
    QVERIFY(!w.table1().IsEditing());
    QVERIFY(!w.grid().OpenEditor());
    QCOMPARE(StoredReal(w.folder, 1, Field::X), 2.5);
    QCOMPARE(w.Cell(1, kX), QString("2,5"));
    QVERIFY(!w.Button(NavigatorGlyph::kPost)->isEnabled());
  }

  void EscDropsTheEdit() {
    Window w;
    w.ClickCell(2, kY);
    TypeIntoFocus("99");
    PressKey(Qt::Key_Tab);
    // Tab handed the text to the record and went on to the next cell.
    QCOMPARE(w.Cell(2, kY), QString("99"));
    QCOMPARE(w.grid().currentIndex().column(), kY + 1);
    QVERIFY(w.table1().IsEditing());
    PressKey(Qt::Key_Escape);
    QVERIFY(!w.table1().IsEditing());
    QCOMPARE(w.Cell(2, kY), QString("66"));
    QCOMPARE(StoredReal(w.folder, 2, Field::Y), 66.0);
  }

  void TextThatCannotBeStoredKeepsTheEditOpen_data() {
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::newRow("not a number") << kX << "abc" << U("«abc» - не число");
    QTest::newRow("full stop in a comma locale")
        << kX << "2.5" << U("десятичный разделитель - «,»");
    QTest::newRow("flag out of range") << kMetka << "40000" << U("от -32768 до 32767");
    QTest::newRow("flag not whole") << kMetka << "1,5" << U("не целое число");
    QTest::newRow("character outside Windows-1251")
        << kPrim << U("смайл \u263A") << U("Windows-1251");
  }

  void TextThatCannotBeStoredKeepsTheEditOpen() {
    QFETCH(int, column);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    Window w;
    const std::vector<MeasurementRecord> before = StoredRecords(w.folder);
    const QString shown = w.Cell(3, column);
    w.ClickCell(3, column);
    TypeIntoFocus(typed);
    BoxAnswerer answerer;
    PressKey(Qt::Key_Return);
    QTRY_COMPARE(answerer.Texts().size(), 1);
    QVERIFY2(answerer.Texts()[0].contains(message), qPrintable(answerer.Texts()[0]));
    // The window manager gives the focus back to the window, and there to the editor.
    w.form.activateWindow();
    QTRY_VERIFY(QApplication::focusWidget() == w.grid().OpenEditor());
    // Nothing lost: the editor is open with the text, the record still being changed.
    QVERIFY(w.grid().OpenEditor());
    QCOMPARE(w.grid().OpenEditor()->text(), typed);
    QVERIFY(w.table1().IsEditing());
    QVERIFY(StoredRecords(w.folder)[3].values == before[3].values);
    // Moving to another record is refused the same way.
    PressKey(Qt::Key_Down);
    QTRY_COMPARE(answerer.Texts().size(), 2);
    w.form.activateWindow();
    QTRY_VERIFY(QApplication::focusWidget() == w.grid().OpenEditor());
    QCOMPARE(w.table1().Position(), 3);
    QCOMPARE(w.grid().OpenEditor()->text(), typed);
    // Esc drops it.
    PressKey(Qt::Key_Escape);
    QVERIFY(!w.table1().IsEditing());
    QCOMPARE(w.Cell(3, column), shown);
  }

  void NoteOfFortyEightCharactersIsStored() {
    Window w;
    const QString note = QString(47, QChar(0x0416)) + QChar(0x0451);
    w.ClickCell(0, kPrim);
    TypeIntoFocus(note);
    PressKey(Qt::Key_Return);
    QVERIFY(!w.table1().IsEditing());
    QCOMPARE(StoredRecords(w.folder)[0][Field::PRIM],
             FieldValue(znt::testing::CpText(note.toStdString())));
    QCOMPARE(w.Cell(0, kPrim), note);
  }

  void ClearingACellEmptiesTheField() {
    Window w;
    w.ClickCell(0, kY);
    PressKey(Qt::Key_F2);
    w.grid().OpenEditor()->selectAll();
    PressKey(Qt::Key_Backspace);
    PressKey(Qt::Key_Return);
    QVERIFY(StoredRecords(w.folder)[0].IsEmpty(Field::Y));
    QCOMPARE(w.Cell(0, kY), QString());
  }

  void InsertStartsARecordWithMetkaOne() {
    Window w;
    w.ClickCell(2, kX);
    QTest::mouseClick(w.Button(NavigatorGlyph::kInsert), Qt::LeftButton);
    QCOMPARE(w.table1().State(), CursorState::kInsert);
    QCOMPARE(w.grid().model()->rowCount(), 7);
    QCOMPARE(w.grid().currentIndex().row(), 2);
    QCOMPARE(w.Indicator(2), QString("*"));
    QCOMPARE(w.Cell(2, kMetka), QString("1"));
    QCOMPARE(w.Cell(2, kNum), QString());
    QCOMPARE(w.Cell(3, kNum), QString("3"));
    QTest::mouseClick(w.Button(NavigatorGlyph::kPost), Qt::LeftButton);
    const std::vector<MeasurementRecord> records = StoredRecords(w.folder);
    QCOMPARE(records.size(), std::size_t{7});
    // Stored with METKA = 1 and nothing else; an empty NUM comes first in NUM order.
    QCOMPARE(records[0][Field::METKA], FieldValue(std::int32_t{1}));
    QVERIFY(records[0].IsEmpty(Field::NUM));
    QVERIFY(records[0].IsEmpty(Field::X));
    QCOMPARE(w.grid().currentIndex().row(), 0);
  }

  void ArrowDownOnTheLastRowAppends() {
    Window w;
    w.ClickCell(5, kNum);
    PressKey(Qt::Key_Down);
    QCOMPARE(w.table1().State(), CursorState::kInsert);
    QCOMPARE(w.grid().currentIndex().row(), 6);
    QCOMPARE(w.Cell(6, kMetka), QString("1"));
    // An untouched new record does not grow another one.
    PressKey(Qt::Key_Down);
    QCOMPARE(w.grid().model()->rowCount(), 7);
    TypeIntoFocus("7");
    PressKey(Qt::Key_Down);
    QCOMPARE(w.grid().model()->rowCount(), 8);
    QCOMPARE(StoredRecords(w.folder).size(), std::size_t{7});
    QCOMPARE(StoredReal(w.folder, 6, Field::NUM), 7.0);
    // Leaving an untouched new record at the end drops it: the arrow up lands on the
    // record above it.
    PressKey(Qt::Key_Up);
    QVERIFY(!w.table1().IsEditing());
    QCOMPARE(w.grid().model()->rowCount(), 7);
    QCOMPARE(StoredRecords(w.folder).size(), std::size_t{7});
    QCOMPARE(w.grid().currentIndex().row(), 6);
  }

  void AppendingToAnEmptyTable() {
    Window w(std::vector<MeasurementRecord>{});
    QCOMPARE(w.grid().model()->rowCount(), 0);
    QVERIFY(!w.Button(NavigatorGlyph::kDelete)->isEnabled());
    QVERIFY(!w.Button(NavigatorGlyph::kNext)->isEnabled());
    QVERIFY(w.Button(NavigatorGlyph::kInsert)->isEnabled());
    w.grid().setFocus();
    PressKey(Qt::Key_Down);
    QCOMPARE(w.grid().model()->rowCount(), 1);
    TypeIntoFocus("1");
    PressKey(Qt::Key_Tab);
    TypeIntoFocus("10");
    PressKey(Qt::Key_Return);
    const std::vector<MeasurementRecord> records = StoredRecords(w.folder);
    QCOMPARE(records.size(), std::size_t{1});
    QCOMPARE(records[0][Field::X], FieldValue(10.0));
    QCOMPARE(records[0][Field::METKA], FieldValue(std::int32_t{1}));
  }

  void DeleteAsksFirst() {
    Window w;
    w.ClickCell(1, kX);
    {
      BoxAnswerer no(U("Нет"));
      QTest::mouseClick(w.Button(NavigatorGlyph::kDelete), Qt::LeftButton);
      QCOMPARE(no.Texts(), QStringList{U("Удалить запись?")});
    }
    w.form.activateWindow();
    QCOMPARE(StoredRecords(w.folder).size(), std::size_t{6});
    {
      BoxAnswerer yes(U("Да"));
      QTest::mouseClick(w.Button(NavigatorGlyph::kDelete), Qt::LeftButton);
      QCOMPARE(yes.Texts().size(), 1);
    }
    w.form.activateWindow();
    const std::vector<MeasurementRecord> records = StoredRecords(w.folder);
    QCOMPARE(records.size(), std::size_t{5});
    QCOMPARE(records[1][Field::NUM], FieldValue(3.0));
    QCOMPARE(w.grid().model()->rowCount(), 5);
    QCOMPARE(w.Cell(w.grid().currentIndex().row(), kNum), QString("3"));
    // Ctrl+Delete in the grid asks too.
    {
      BoxAnswerer yes(U("Да"));
      QTRY_VERIFY(QApplication::activeWindow() == &w.form);
      w.grid().setFocus();
      PressKey(Qt::Key_Delete, Qt::ControlModifier);
      QCOMPARE(yes.Texts().size(), 1);
    }
    QCOMPARE(StoredRecords(w.folder).size(), std::size_t{4});
  }

  void NavigatorButtonsActOnlyWhenTheyCan() {
    Window w;
    const auto enabled = [&](NavigatorGlyph glyph) { return w.Button(glyph)->isEnabled(); };
    QVERIFY(!enabled(NavigatorGlyph::kFirst));
    QVERIFY(!enabled(NavigatorGlyph::kPrior));
    QVERIFY(enabled(NavigatorGlyph::kNext));
    QVERIFY(enabled(NavigatorGlyph::kLast));
    QTest::mouseClick(w.Button(NavigatorGlyph::kNext), Qt::LeftButton);
    QCOMPARE(w.grid().currentIndex().row(), 1);
    QTest::mouseClick(w.Button(NavigatorGlyph::kLast), Qt::LeftButton);
    QCOMPARE(w.grid().currentIndex().row(), 5);
    QVERIFY(!enabled(NavigatorGlyph::kNext));
    QVERIFY(!enabled(NavigatorGlyph::kLast));
    QVERIFY(enabled(NavigatorGlyph::kPrior));
    QTest::mouseClick(w.Button(NavigatorGlyph::kPrior), Qt::LeftButton);
    QCOMPARE(w.grid().currentIndex().row(), 4);
    QTest::mouseClick(w.Button(NavigatorGlyph::kFirst), Qt::LeftButton);
    QCOMPARE(w.grid().currentIndex().row(), 0);
    // An edit open in the grid is handed in and stored by the navigator's post.
    w.ClickCell(0, kY);
    TypeIntoFocus("30");
    QVERIFY(w.grid().OpenEditor());
    QTest::mouseClick(w.Button(NavigatorGlyph::kPost), Qt::LeftButton);
    QCOMPARE(StoredReal(w.folder, 0, Field::Y), 30.0);
    QVERIFY(!enabled(NavigatorGlyph::kPost));
    QVERIFY(!enabled(NavigatorGlyph::kCancel));
    // And dropped by its cancel.
    w.ClickCell(0, kY);
    TypeIntoFocus("31");
    QTest::mouseClick(w.Button(NavigatorGlyph::kCancel), Qt::LeftButton);
    QCOMPARE(w.Cell(0, kY), QString("30"));
    QVERIFY(!w.grid().OpenEditor());
  }

  void GridFollowsTheStoredRecordToItsPlace() {
    Window w;
    w.ClickCell(0, kNum);
    TypeIntoFocus("10");
    PressKey(Qt::Key_Return);
    QCOMPARE(w.grid().currentIndex().row(), 5);
    QCOMPARE(w.grid().currentIndex().column(), kNum);
    QCOMPARE(w.Cell(5, kNum), QString("10"));
    QCOMPARE(w.Indicator(5), U("\u25B6"));
    QCOMPARE(w.table1().Position(), 5);
    QCOMPARE(StoredReal(w.folder, 0, Field::NUM), 2.0);
  }

  void ClickOnAnotherRowStoresAndStandsOnTheClickedRecord_data() {
    QTest::addColumn<int>("edited_row");
    QTest::addColumn<QString>("new_num");
    QTest::addColumn<int>("clicked_row");
    QTest::addColumn<QString>("clicked_num");
    QTest::newRow("edited record moves down past the click") << 0 << "3,5" << 4 << "5";
    QTest::newRow("edited record moves up past the click") << 5 << "0" << 2 << "3";
    QTest::newRow("edited record stays") << 1 << "2,5" << 3 << "4";
  }

  void ClickOnAnotherRowStoresAndStandsOnTheClickedRecord() {
    QFETCH(int, edited_row);
    QFETCH(QString, new_num);
    QFETCH(int, clicked_row);
    QFETCH(QString, clicked_num);
    Window w;
    w.ClickCell(edited_row, kNum);
    TypeIntoFocus(new_num);
    w.ClickCell(clicked_row, kX);
    QVERIFY(!w.table1().IsEditing());
    const int row = w.grid().currentIndex().row();
    QCOMPARE(row, w.table1().Position());
    QCOMPARE(w.Cell(row, kNum), clicked_num);
    QCOMPARE(w.grid().currentIndex().column(), kX);
  }

  void RowAfterLeaving_data() {
    QTest::addColumn<int>("target");
    QTest::addColumn<int>("left_row");
    QTest::addColumn<bool>("left_was_new");
    QTest::addColumn<int>("stored_row");  // -1: not stored
    QTest::addColumn<int>("row");
    QTest::newRow("edit dropped in place") << 4 << 1 << false << -1 << 4;
    QTest::newRow("edit stored in place, target below") << 4 << 1 << false << 1 << 4;
    QTest::newRow("edit stored in place, target above") << 0 << 3 << false << 3 << 0;
    QTest::newRow("edit moved below the target") << 2 << 0 << false << 4 << 1;
    QTest::newRow("edit moved above the target") << 2 << 5 << false << 0 << 3;
    QTest::newRow("new record dropped, target below") << 5 << 2 << true << -1 << 4;
    QTest::newRow("new record dropped, target above") << 1 << 2 << true << -1 << 1;
    QTest::newRow("new record stored above the target") << 5 << 6 << true << 0 << 6;
    QTest::newRow("new record stored below the target") << 1 << 2 << true << 4 << 1;
  }

  void RowAfterLeaving() {
    QFETCH(int, target);
    QFETCH(int, left_row);
    QFETCH(bool, left_was_new);
    QFETCH(int, stored_row);
    QFETCH(int, row);
    const std::optional<int> stored =
        stored_row < 0 ? std::nullopt : std::optional<int>(stored_row);
    QCOMPARE(znt::RowAfterLeaving(target, left_row, left_was_new, stored), row);
  }

  void StoringAnOpenEditorOnRequest() {
    Window w;
    w.ClickCell(0, kY);
    TypeIntoFocus("77");
    QVERIFY(w.grid().OpenEditor());
    w.form.PostPendingEdit();
    QVERIFY(!w.grid().OpenEditor());
    QVERIFY(!w.table1().IsEditing());
    QCOMPARE(StoredReal(w.folder, 0, Field::Y), 77.0);
  }

  void LosingTheFocus() {
    Window w;
    // A storable text goes into the record; the record stays open until it is left.
    w.ClickCell(0, kY);
    TypeIntoFocus("12");
    ListRes(w.form)->setFocus();
    QVERIFY(!w.grid().OpenEditor());
    QCOMPARE(w.Cell(0, kY), QString("12"));
    QVERIFY(w.table1().IsEditing());
    QCOMPARE(StoredReal(w.folder, 0, Field::Y), 25.0);
    // Another text stays in its editor; storing then says why it cannot be.
    w.ClickCell(0, kX);
    TypeIntoFocus("x1");
    ListRes(w.form)->setFocus();
    QVERIFY(w.grid().OpenEditor());
    QCOMPARE(w.grid().OpenEditor()->text(), QString("x1"));
    QVERIFY_THROWS_EXCEPTION(CellInputError, w.form.PostPendingEdit());
    QVERIFY(w.grid().OpenEditor());
    QCOMPARE(StoredReal(w.folder, 0, Field::Y), 25.0);
  }

  // A new record nothing was typed into is dropped however it is left; one with anything
  // typed into it is stored.
  void UntouchedNewRecordIsDroppedTypedOneStored_data() {
    QTest::addColumn<bool>("appended");  // else inserted
    QTest::addColumn<QString>("leaving");
    QTest::addColumn<QString>("typed");
    QTest::newRow("appended, calculate") << true << "calculate"
                                         << "";
    QTest::newRow("inserted, post pending") << false << "post pending"
                                            << "";
    QTest::newRow("appended, close") << true << "close"
                                     << "";
    QTest::newRow("inserted, leave the row") << false << "leave"
                                             << "";
    QTest::newRow("appended, typed, calculate") << true << "calculate"
                                                << "35";
    QTest::newRow("inserted, typed, close") << false << "close"
                                            << "35";
    QTest::newRow("appended, typed, post pending") << true << "post pending"
                                                   << "35";
  }

  void UntouchedNewRecordIsDroppedTypedOneStored() {
    QFETCH(bool, appended);
    QFETCH(QString, leaving);
    QFETCH(QString, typed);
    Window w;
    if (appended) {
      w.ClickCell(5, kX);
      PressKey(Qt::Key_Down);
    } else {
      w.ClickCell(2, kX);
      PressKey(Qt::Key_Insert);
    }
    QCOMPARE(w.table1().State(), CursorState::kInsert);
    QCOMPARE(w.Cell(w.table1().Position(), kMetka), QString("1"));
    if (!typed.isEmpty()) TypeIntoFocus(typed);
    BoxAnswerer answerer;
    if (leaving == "calculate") {
      SpeedButton1(w.form)->click();
    } else if (leaving == "post pending") {
      w.form.PostPendingEdit();
    } else if (leaving == "close") {
      QVERIFY(w.form.close());
    } else {
      PressKey(Qt::Key_Up);
    }
    QVERIFY(answerer.Texts().isEmpty());
    QVERIFY(!w.table1().IsEditing());
    const std::vector<MeasurementRecord> records = StoredRecords(w.folder);
    if (typed.isEmpty()) {
      // The six points as they were; no empty point at speed 0.
      QCOMPARE(records.size(), std::size_t{6});
      for (std::size_t i = 0; i < records.size(); ++i) {
        QCOMPARE(records[i][Field::NUM], FieldValue(double(i + 1)));
        QCOMPARE(records[i][Field::X], WorkedExample()[i][Field::X]);
      }
    } else {
      QCOMPARE(records.size(), std::size_t{7});
      const auto typed_point = std::count_if(records.begin(), records.end(), [](const auto& r) {
        return r[Field::X] == FieldValue(35.0) && r.IsEmpty(Field::NUM);
      });
      QCOMPARE(typed_point, 1);
    }
  }

  void NoteEditorTakesFortyEightCharacters() {
    Window w;
    w.ClickCell(3, kPrim);
    TypeIntoFocus(QString(50, QChar(0x0416)));  // Ж, one byte in Windows-1251
    QVERIFY(w.grid().OpenEditor());
    QCOMPARE(w.grid().OpenEditor()->text(), QString(48, QChar(0x0416)));
    // A pasted text is cut at the same length.
    w.grid().OpenEditor()->selectAll();
    w.grid().OpenEditor()->insert(
        U("Замер у кровли пласта, прибор на кабеле, повторный замер через час"));
    QCOMPARE(w.grid().OpenEditor()->text().size(), 48);
    PressKey(Qt::Key_Return);
    QVERIFY(!w.table1().IsEditing());
    const FieldValue note = StoredRecords(w.folder)[3][Field::PRIM];
    QCOMPARE(QString::fromStdString(Utf8FromCp1251(std::get<Cp1251Text>(note))),
             U("Замер у кровли пласта, прибор на кабеле, повторный замер через час").left(48));
  }

  void CtrlCCopiesTheSelectedCells() {
    Window w(
        std::vector<MeasurementRecord>{Point(1, 10.5, 25), Point(2, 20, 44.25), Point(3, 30, 66)});
    // Shift with the arrows grows the selection from the clicked cell.
    w.ClickCell(1, kNum);
    w.ClickCell(0, kNum);
    PressKey(Qt::Key_Down, Qt::ShiftModifier);
    QCOMPARE(w.table1().Position(), 1);
    PressKey(Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), QString("1\n2\n"));
    // A block, with the user's decimal separator; a cell not selected inside it is empty.
    QItemSelectionModel& selection = *w.grid().selectionModel();
    const QAbstractItemModel& model = *w.grid().model();
    selection.select(QItemSelection(model.index(0, kX), model.index(1, kY)),
                     QItemSelectionModel::ClearAndSelect);
    selection.select(model.index(2, kNum), QItemSelectionModel::Select);
    PressKey(Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), QString("\t10,5\t25\n\t20\t44,25\n3\t\t\n"));
    // Ctrl+A takes the whole table.
    PressKey(Qt::Key_A, Qt::ControlModifier);
    PressKey(Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text().count(QLatin1Char('\n')), 3);
    QVERIFY(QGuiApplication::clipboard()->text().startsWith(QString("1\t10,5\t25\t")));
    // The record stays where the operator put it.
    QCOMPARE(w.table1().Position(), 1);
    QVERIFY(!w.table1().IsEditing());
  }

  void ToolTipShowsTheWholeTextOfACutCell() {
    Window w;
    const QString note = U("Замер у кровли, прибор <b>ДГД-8</b>");
    w.ClickCell(0, kPrim);
    TypeIntoFocus(note);
    PressKey(Qt::Key_Return);
    // The tip a hover over the cell shows; none leaves the one shown before it (which
    // then goes after a while).
    const QString before = QStringLiteral("before");
    const auto tip_at = [&w, &before](int row, int column) {
      QToolTip::showText(w.grid().mapToGlobal(QPoint(0, 0)), before, &w.grid());
      const QRect cell = w.grid().visualRect(w.grid().model()->index(row, column));
      QHelpEvent help(QEvent::ToolTip, cell.center(),
                      w.grid().viewport()->mapToGlobal(cell.center()));
      QApplication::sendEvent(w.grid().viewport(), &help);
      return QToolTip::text() == before ? QString() : QToolTip::text();
    };
    w.grid().setColumnWidth(kPrim, 60);
    const QString tip = tip_at(0, kPrim);
    // Shown as the text it is, not as markup.
    QVERIFY2(tip.contains(note.toHtmlEscaped()), qPrintable(tip));
    // A text that fits shows none.
    QCOMPARE(tip_at(0, kNum), QString());
    w.grid().setColumnWidth(kPrim, 800);
    QCOMPARE(tip_at(0, kPrim), QString());
  }

  // The model tells the views of every change row by row, and the Qt model tester finds
  // the signals consistent with what the model shows. A moved row lands where its record
  // now stands: a persistent index (what views keep) follows it there.
  void ModelSignalsRowByRow() {
    Window w;
    QAbstractItemModel* model = w.grid().model();
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy resets(model, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy moved(model, &QAbstractItemModel::rowsMoved);
    // A record edited to another NUM moves down to its place.
    w.ClickCell(0, kNum);
    const QPersistentModelIndex moved_down = model->index(0, kNum);
    TypeIntoFocus("10");
    PressKey(Qt::Key_Return);
    QCOMPARE(moved.size(), 1);
    QCOMPARE(w.Cell(5, kNum), QString("10"));
    QCOMPARE(moved_down.row(), 5);
    // Inserted, typed and left: the new row moves to its place on the way out.
    PressKey(Qt::Key_Home, Qt::ControlModifier);
    PressKey(Qt::Key_Insert);
    QCOMPARE(inserted.size(), 1);
    const QPersistentModelIndex new_row = model->index(0, kNum);
    const QPersistentModelIndex row_below = model->index(1, kNum);
    TypeIntoFocus("4,5");
    PressKey(Qt::Key_Down);
    QCOMPARE(moved.size(), 2);
    QCOMPARE(w.Cell(3, kNum), QString("4,5"));
    QCOMPARE(new_row.row(), 3);
    QCOMPARE(row_below.row(), 0);  // the rows it passed move up by one
    // Appended and left untouched: the row goes again.
    PressKey(Qt::Key_End, Qt::ControlModifier);
    PressKey(Qt::Key_Down);
    QCOMPARE(inserted.size(), 2);
    PressKey(Qt::Key_Up);
    QCOMPARE(removed.size(), 1);
    {
      BoxAnswerer yes(U("Да"));
      PressKey(Qt::Key_Delete, Qt::ControlModifier);
      QCOMPARE(yes.Texts().size(), 1);
    }
    QCOMPARE(removed.size(), 2);
    QCOMPARE(model->rowCount(), 6);
    // The calculation refreshes the grid's cursor: its values change, its rows do not.
    BoxAnswerer answerer;
    SpeedButton1(w.form)->click();
    QVERIFY(answerer.Texts().isEmpty());
    QCOMPARE(resets.size(), 0);
    QVERIFY(!w.Cell(0, 3).isEmpty());  // Y1, written by the calculation
  }

  // A new record in the middle, left by a move before anything was typed into it, is
  // dropped, not stored; the table keeps its six records.
  void UntouchedNewRecordIsDroppedWhenLeft_data() {
    QTest::addColumn<int>("move");
    QTest::newRow("navigator first") << 0;
    QTest::newRow("navigator next") << 1;
    QTest::newRow("navigator last") << 2;
    QTest::newRow("arrow up") << 3;
    QTest::newRow("click on another row") << 4;
  }
  void UntouchedNewRecordIsDroppedWhenLeft() {
    QFETCH(int, move);
    Window w;
    w.ClickCell(2, kX);
    QTest::mouseClick(w.Button(NavigatorGlyph::kInsert), Qt::LeftButton);
    QCOMPARE(w.table1().State(), CursorState::kInsert);
    switch (move) {
      case 0:
        QTest::mouseClick(w.Button(NavigatorGlyph::kFirst), Qt::LeftButton);
        break;
      case 1:
        QTest::mouseClick(w.Button(NavigatorGlyph::kNext), Qt::LeftButton);
        break;
      case 2:
        QTest::mouseClick(w.Button(NavigatorGlyph::kLast), Qt::LeftButton);
        break;
      case 3:
        PressKey(Qt::Key_Up);
        break;
      default:
        w.ClickCell(4, kX);
        break;
    }
    QVERIFY(!w.table1().IsEditing());
    QCOMPARE(StoredRecords(w.folder).size(), std::size_t{6});
    QCOMPARE(w.grid().model()->rowCount(), 6);
  }
};

ZNT_WINDOW_TEST_MAIN(GridEditTest)
#include "grid_edit_test.moc"
