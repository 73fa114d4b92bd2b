// Edits that never mislead: a refused store stays visibly unstored, a table that cannot be
// written is known when it opens, several records go after one question, and the keypad's
// decimal key types the locale's separator.
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include "app/data_source.h"
#include "app/db_grid.h"
#include "app/main_window.h"
#include "app/measurement_model.h"
#include "core/table_cursor.h"
#include "form_parts.h"
#include "window_fixture.h"

#ifdef __linux__
#include <sys/fsuid.h>
#include <unistd.h>
#endif

using namespace znt;
using namespace znt::testing;

namespace {

// The whole test runs in a Russian locale; Qt reads it from the environment at start.
const bool kRussianLocale = [] {
  qputenv("LC_ALL", "ru_RU.UTF-8");
  return true;
}();

constexpr int kY = 2;

std::vector<MeasurementRecord> StoredRecords(const std::filesystem::path& table) {
  TableCursor cursor(TableAtPath(table));
  cursor.Open();
  std::vector<MeasurementRecord> records;
  for (int row = 0; row < cursor.RecordCount(); ++row) records.push_back(cursor.RecordAt(row));
  return records;
}

// The table cut after its first `records` records, as another program may leave it.
void CutTable(const std::filesystem::path& table, int records) {
  const std::string bytes = ReadFileBytes(table);
  const auto header =
      static_cast<unsigned char>(bytes[8]) | (static_cast<unsigned char>(bytes[9]) << 8);
  const auto record =
      static_cast<unsigned char>(bytes[10]) | (static_cast<unsigned char>(bytes[11]) << 8);
  std::filesystem::resize_file(table, static_cast<std::uintmax_t>(header + records * record));
}

// A station whose table and folder this process may only read for the object's life:
// without write permission, and, for root on Linux, opened as another user.
class UnwritableStation {
 public:
  UnwritableStation(const std::filesystem::path& folder, const std::filesystem::path& config) {
    namespace fs = std::filesystem;
    fs::permissions(config, fs::perms::all);  // the engine's configuration stays writable
    fs::permissions(folder / "zNT.DBF",
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read |
                                fs::perms::others_exec);
    folder_ = folder;
#ifdef __linux__
    if (::geteuid() == 0) {
      ::setfsuid(65534);
      switched_ = true;
    }
#endif
  }
  ~UnwritableStation() {
#ifdef __linux__
    if (switched_) ::setfsuid(0);
#endif
    std::filesystem::permissions(folder_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add);
  }

 private:
  std::filesystem::path folder_;
  bool switched_ = false;
};

// Asks for a window on a station it may only read.
struct ReadOnly {};

struct Window {
  explicit Window(const std::vector<MeasurementRecord>& records = WorkedExample())
      : folder(records), form(folder.AppDir()) {
    Start();
  }
  Window(const std::vector<MeasurementRecord>& records, ReadOnly)
      : folder(records),
        unwritable(std::make_unique<UnwritableStation>(folder.File(""),
                                                       folder.EngineConfigFile().parent_path())),
        form(folder.AppDir()) {
    Start();
  }
  void Start() {
    Timer1(form)->stop();
    form.show();
    if (!QTest::qWaitForWindowExposed(&form)) qWarning("window not exposed");
    Activate();
  }
  void Activate() {
    form.activateWindow();
    QTRY_VERIFY(QApplication::activeWindow() == &form);
    grid().setFocus();
  }
  DbGrid& grid() { return *DBGrid1(form); }
  QModelIndex Index(int row, int column) { return grid().model()->index(row, column); }
  void ClickCell(int row, int column) {
    grid().scrollTo(Index(row, column));
    QTest::mouseClick(grid().viewport(), Qt::LeftButton, Qt::NoModifier,
                      grid().visualRect(Index(row, column)).center());
  }
  std::filesystem::path Table() const { return folder.File("zNT.DBF"); }

  ProgramFolder folder;
  std::unique_ptr<UnwritableStation> unwritable;
  TForm1 form;
};

}  // namespace

class SafeEditsTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QuietPlatformNotes(); }

  void RefusedStoreStaysVisiblyUnstored() {
    Window w;
    CutTable(w.Table(), 2);
    w.ClickCell(4, kY);
    TypeIntoFocus(U("-1,15"));
    {
      BoxAnswerer ok;
      PressKey(Qt::Key_Return);
      QTRY_COMPARE(ok.Texts().size(), 1);
    }
    w.Activate();
    // Still the open edit with the typed value, marked and saying why.
    QVERIFY(Table1(w.form)->IsEditing());
    QCOMPARE(w.Index(4, kY).data().toString(), U("-1,15"));
    QCOMPARE(w.Index(4, kY).data(Qt::BackgroundRole).value<QColor>(), QColor(255, 196, 196));
    QVERIFY(w.Index(4, kY).data(Qt::ToolTipRole).toString().startsWith(U("Не сохранено: ")));
    QVERIFY(!w.Index(3, kY).data(Qt::BackgroundRole).isValid());

    // Leaving the row asks; "Остаться" keeps the edit where it is.
    {
      BoxAnswerer stay(U("Ост&аться"));
      PressKey(Qt::Key_Up);
      QTRY_COMPARE(stay.Texts().size(), 1);
      QVERIFY(stay.Texts()[0].startsWith(U("Изменение записи не сохранено: ")));
    }
    QCOMPARE(Table1(w.form)->Position(), 4);
    QVERIFY(Table1(w.form)->IsEditing());
    // The calculation refuses too: it would use what the file holds.
    QVERIFY_THROWS_EXCEPTION(std::exception, w.form.SpeedButton1Click());
    QVERIFY(!std::filesystem::exists(w.folder.File("!Res.txt")));
  }

  void RefusedStoreIsStoredLaterOrDropped() {
    Window w;
    const std::string whole = ReadFileBytes(w.Table());
    CutTable(w.Table(), 2);
    w.ClickCell(4, kY);
    TypeIntoFocus(U("-1,15"));
    {
      BoxAnswerer ok;
      PressKey(Qt::Key_Return);
      QTRY_COMPARE(ok.Texts().size(), 1);
    }
    // Once the table is whole again, Enter stores it and the mark goes.
    WriteFileBytes(w.Table(), whole);
    w.Activate();
    PressKey(Qt::Key_Return);
    QVERIFY(!Table1(w.form)->IsEditing());
    QCOMPARE(StoredRecords(w.Table())[4][Field::Y], FieldValue(-1.15));
    QVERIFY(!w.Index(4, kY).data(Qt::BackgroundRole).isValid());

    // Refused again, then dropped by the question: the file and the grid agree.
    CutTable(w.Table(), 2);
    w.ClickCell(4, kY);
    TypeIntoFocus(U("7"));
    {
      BoxAnswerer drop(U("&Отменить изменение"));
      PressKey(Qt::Key_Down);
      QTRY_COMPARE(drop.Texts().size(), 1);
    }
    QVERIFY(!Table1(w.form)->IsEditing());
    QCOMPARE(Table1(w.form)->Position(), 5);
    QCOMPARE(w.Index(4, kY).data().toString(), U("-1,15"));
  }

  void ReadOnlyTableIsKnownWhenItOpens() {
    Window w(WorkedExample(), ReadOnly{});
    QVERIFY(LabelReadOnly(w.form)->isVisible());
    QCOMPARE(LabelReadOnly(w.form)->text(), U("только чтение"));
    // The grid starts no edit: typing, Insert and the last row's Down do nothing.
    w.ClickCell(2, kY);
    TypeIntoFocus(U("5"));
    PressKey(Qt::Key_Insert);
    DataSource1(w.form)->Last();
    PressKey(Qt::Key_Down);
    QVERIFY(!Table1(w.form)->IsEditing());
    QVERIFY(w.grid().OpenEditor() == nullptr);
    QCOMPARE(w.grid().model()->rowCount(), 6);
    QVERIFY(!DBNavigator1(w.form)->Button(NavigatorGlyph::kInsert)->isEnabled());
    QVERIFY(!DBNavigator1(w.form)->Button(NavigatorGlyph::kDelete)->isEnabled());
    // The commands that write say so at once.
    for (const auto& command : {Qt::Key_F9, Qt::Key_I}) {
      BoxAnswerer ok;
      w.Activate();
      QTest::keyClick(&w.form, command,
                      command == Qt::Key_I ? Qt::ControlModifier : Qt::NoModifier);
      QTRY_COMPARE(ok.Texts().size(), 1);
      QVERIFY2(ok.Texts()[0].contains(U("только для чтения")), qPrintable(ok.Texts()[0]));
    }
    QVERIFY(!std::filesystem::exists(w.folder.File("!Res.txt")));
  }

  void SwitchingToAReadOnlyStationAndBack() {
    Window w;
    TempDir other;
    WriteTable(other.Path(), {Point(1, 10, 1)});
    // The program's folder stays writable for whoever the station's reader is.
    std::filesystem::permissions(w.folder.File(""), std::filesystem::perms::all);
    std::filesystem::permissions(w.Table(), std::filesystem::perms::all);
    {
      UnwritableStation unwritable(other.Path(), w.folder.EngineConfigFile().parent_path());
      QVERIFY(w.form.OpenStation(other.AppDir()));
      QVERIFY(LabelReadOnly(w.form)->isVisible());
      QVERIFY(DataSource1(w.form)->ReadOnly());
      QVERIFY(w.form.OpenStation(w.folder.AppDir()));
      QVERIFY(!LabelReadOnly(w.form)->isVisible());
      QVERIFY(!DataSource1(w.form)->ReadOnly());
    }
  }

  void SelectedRowsGoAfterOneQuestion() {
    Window w;
    w.ClickCell(1, kY);
    QTest::keyClick(&w.grid(), Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(&w.grid(), Qt::Key_Down, Qt::ShiftModifier);
    {
      BoxAnswerer no(U("Нет"));
      no.OnBox([] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box && box->defaultButton() && box->defaultButton()->text() == U("Нет"));
      });
      PressKey(Qt::Key_Delete, Qt::ControlModifier);
      QCOMPARE(no.Texts(), QStringList{U("Удалить 3 записи?")});
    }
    QCOMPARE(StoredRecords(w.Table()).size(), std::size_t{6});
    w.Activate();
    {
      BoxAnswerer yes(U("Да"));
      PressKey(Qt::Key_Delete, Qt::ControlModifier);
      QCOMPARE(yes.Texts().size(), 1);
    }
    const std::vector<MeasurementRecord> records = StoredRecords(w.Table());
    QCOMPARE(records.size(), std::size_t{3});
    QCOMPARE(records[0][Field::NUM], FieldValue(1.0));
    QCOMPARE(records[1][Field::NUM], FieldValue(5.0));
    QCOMPARE(w.grid().model()->rowCount(), 3);
  }

  void DamagedValueIsMarkedAndToldOnce() {
    ProgramFolder folder(WorkedExample());
    DamageField(folder.File("zNT.DBF"), 2, Field::X, "abc!!xyz");
    BoxAnswerer ok;
    TForm1 form(folder.AppDir());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTRY_VERIFY(!form.FirstTick);
    QTRY_COMPARE(ok.Texts().size(), 1);
    // The graph drawn again (a resize) fails the same way: not told twice.
    QVERIFY_THROWS_NO_EXCEPTION(form.DrawGraph());
    QTest::qWait(50);
    QCOMPARE(ok.Texts().size(), 1);
    // The damaged record's cells are marked; the reason is their tooltip, not their text.
    const QModelIndex cell = DBGrid1(form)->model()->index(2, 1);
    QCOMPARE(cell.data().toString(), QStringLiteral("#"));
    QVERIFY(cell.data(Qt::ToolTipRole).toString().contains(QStringLiteral("abc!!xyz")));
    QCOMPARE(DBGrid1(form)->model()->index(1, 1).data().toString(), QStringLiteral("20"));
  }

  void KeypadDecimalKeyTypesTheSeparator() {
    Window w;
    w.ClickCell(2, kY);
    TypeIntoFocus(U("3"));
    QWidget* editor = QApplication::focusWidget();
    QTest::keyClick(editor, Qt::Key_Period, Qt::KeypadModifier);
    TypeIntoFocus(U("5"));
    PressKey(Qt::Key_Return);
    QCOMPARE(StoredRecords(w.Table())[2][Field::Y], FieldValue(3.5));
    // The ordinary full stop key stays what it is.
    w.ClickCell(3, kY);
    TypeIntoFocus(U("4"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Period);
    QCOMPARE(w.grid().OpenEditor()->text(), U("4."));
  }
};

ZNT_WINDOW_TEST_MAIN(SafeEditsTest)
#include "safe_edits_test.moc"
