// Stations in the window: a new one from a folder without a table, switching in place with
// an edit open, a target that cannot be opened, the recent folders and the menu's keys.
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>

#include "analysis/station_description.h"
#include "app/analysis_window.h"
#include "app/command_line.h"
#include "app/data_source.h"
#include "app/main_window.h"
#include "app/recent_stations.h"
#include "core/table_cursor.h"
#include "form_parts.h"
#include "window_fixture.h"

using namespace znt;
using namespace znt::testing;

namespace {

// Moves the main window from one station folder to another and checks the outcome both in the
// window's parts and in the files on disk. StoredRecords opens a cursor of its own, so it returns
// what reached the table file and not what the window holds in an open edit. The switch comes from
// the constructor's second argument, from OpenStation or from the menu's keys. QuestionKeys has to
// be running before a question opens, since the modal box then holds up the test's own code.
std::vector<MeasurementRecord> StoredRecords(const std::filesystem::path& table) {
  TableCursor cursor(TableAtPath(table));
  cursor.Open();
  std::vector<MeasurementRecord> records;
  for (int row = 0; row < cursor.RecordCount(); ++row) records.push_back(cursor.RecordAt(row));
  return records;
}

std::string Folder(const TempDir& dir) { return dir.AppDir(); }

// Presses `key` in the question box when it opens, as the operator would, and records its
// text.
class QuestionKeys {
 public:
  explicit QuestionKeys(std::vector<Qt::Key> keys) : keys_(std::move(keys)) {
    // A modal box runs its own event loop, and this timer keeps firing inside it, so the keys
    // arrive while the code that opened the box still waits for it.
    QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr || box == answered_) return;
      // Marked, and its text read, before the keys go out: a key may close the box, and later
      // ticks must not answer it twice.
      answered_ = box;
      texts_ << box->text();
      for (const Qt::Key key : keys_) {
        QWidget* focus = QApplication::focusWidget();
        // The key goes to the focused widget inside the box if there is one, as a real key press
        // would, and otherwise to the box itself.
        QTest::keyClick(focus && box->isAncestorOf(focus) ? focus : box, key);
      }
    });
    timer_.start(10);
  }
  const QStringList& Texts() const { return texts_; }

 private:
  std::vector<Qt::Key> keys_;
  QTimer timer_;
  // Turns null when the box is destroyed, so a later box that happens to get the same address is
  // still answered.
  QPointer<QMessageBox> answered_;
  QStringList texts_;
};

}  // namespace

class StationSwitchTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QuietPlatformNotes(); }

  void NewStationFromAFolderWithoutATableByKeyboard() {
    ProgramFolder program(WorkedExample());
    TempDir station;
    QuestionKeys enter({Qt::Key_Return});  // the default: an empty table
    TForm1 form(program.AppDir(), Folder(station));
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTRY_VERIFY(Table1(form)->IsOpen());
    QCOMPARE(enter.Texts().size(), 1);
    QVERIFY(enter.Texts()[0].contains(U("нет таблицы zNT.DBF")));
    QVERIFY(StoredRecords(station.Path() / "zNT.DBF").empty());
    QTRY_VERIFY(!form.FirstTick);
    // The first point, typed as on any station.
    form.activateWindow();
    // PressKey and TypeIntoFocus send to the application's focus widget, which needs an active
    // window, so the form must become active again after the question box.
    QTRY_VERIFY(QApplication::activeWindow() == &form);
    DBGrid1(form)->setFocus();
    PressKey(Qt::Key_Down);
    TypeIntoFocus("1");
    PressKey(Qt::Key_Tab);
    TypeIntoFocus("10");
    PressKey(Qt::Key_Return);
    // Return has to store the record at once, as the file is read without a wait. The 10 typed
    // after the Tab is expected in X.
    const std::vector<MeasurementRecord> records = StoredRecords(station.Path() / "zNT.DBF");
    QCOMPARE(records.size(), std::size_t{1});
    QCOMPARE(records[0][Field::X], FieldValue(10.0));
    QVERIFY(std::filesystem::exists(program.File("zNT.DBF")));  // untouched
  }

  void CancelledOfferLeavesAWindowWithoutAStation() {
    ProgramFolder program(WorkedExample());
    TempDir station;
    QuestionKeys escape({Qt::Key_Escape});
    BoxAnswerer errors;  // no error box may follow
    TForm1 form(program.AppDir(), Folder(station));
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTRY_COMPARE(escape.Texts().size(), 1);
    QTRY_VERIFY(!form.FirstTick);
    // An error box could still open from the event loop; the wait gives it time to do so before
    // the count is checked.
    QTest::qWait(100);
    QCOMPARE(errors.Seen().count, 0);
    QVERIFY(!Table1(form)->IsOpen());
    QVERIFY(!std::filesystem::exists(station.Path() / "zNT.DBF"));
  }

  void SwitchingStoresTheOpenEditAndFollowsTheNewFolder() {
    ProgramFolder program(WorkedExample());
    TempDir other;
    // Three points against the six of the program's folder, so the row count tells which table the
    // grid shows.
    WriteTable(other.Path(), {Point(1, 10, 1), Point(2, 20, 2), Point(3, 30, 4)});
    WriteFileBytes(other.Path() / "!Res.txt", "log of the other station\r\n");
    WriteFileBytes(other.Path() / "zNT-station.ini", "[Station]\nWell=7\n[Rate]\nID=62\n");
    TForm1 form(program.AppDir());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTRY_VERIFY(!form.FirstTick);
    form.SpeedButton3Click();
    auto* analysis = form.findChild<AnalysisWindow*>(QStringLiteral("FormAnalysis"));
    QVERIFY(analysis->isVisible());
    const int draws = form.GraphDrawCount();

    DataSource1(form)->MoveToRecordAtRow(0);
    DataSource1(form)->SetField(Field::Y, 99.0);  // left open
    QVERIFY(form.OpenStation(Folder(other)));
    // The switch has to post the open edit before it leaves the old table: the 99 is read from the
    // program folder's file, not from the new station's.
    QCOMPARE(StoredRecords(program.File("zNT.DBF"))[0][Field::Y], FieldValue(99.0));
    QCOMPARE(DBGrid1(form)->model()->rowCount(), 3);
    QVERIFY(form.windowTitle().endsWith(U(" — Скв. 7")));
    QVERIFY(form.windowTitle().contains(ShownFolder(other)));
    QCOMPARE(ListRes(form)->toPlainText(), QStringLiteral("log of the other station"));
    QVERIFY(form.GraphDrawCount() > draws);
    // Looked up again by name, so the check holds whether the switch keeps the analysis window or
    // builds a new one. The 62 is the ID from the new folder's ini file.
    auto* followed = form.findChild<AnalysisWindow*>(QStringLiteral("FormAnalysis"));
    QVERIFY(followed && followed->isVisible());
    QCOMPARE(followed->EditID->text(), QStringLiteral("62"));
    // The old table is let go: another writer may take it at once.
    TableCursor writer(TableAtPath(program.File("zNT.DBF")));
    writer.Open();
    writer.Edit();
    writer.WriteReal(Field::Y, 5.0);
    writer.Post();
    // Both folders are remembered, the latest first.
    const std::vector<std::string> recent = ReadRecentStations(RecentStationsFile());
    // The list may hold other folders too, so only its two newest entries are checked; the size
    // check keeps the indexing below in range.
    QVERIFY(recent.size() >= 2);
    QCOMPARE(recent[0], Folder(other));
    QCOMPARE(recent[1], program.AppDir());
  }

  void SwitchIsRefusedWhileTheEditCannotBeStoredOrTheTableOpened() {
    ProgramFolder program(WorkedExample());
    TempDir damaged, other;
    WriteFileBytes(damaged.Path() / "zNT.DBF", "not a table");
    WriteTable(other.Path(), {Point(1, 10, 1)});
    TForm1 form(program.AppDir());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const QString caption = form.windowTitle();
    // The table file exists here but cannot be read, so the switch must throw and leave the old
    // table, its six rows and the title as they were.
    QVERIFY_THROWS_EXCEPTION(std::exception, form.OpenStation(Folder(damaged)));
    QVERIFY(Table1(form)->IsOpen());
    QCOMPARE(DBGrid1(form)->model()->rowCount(), 6);
    QCOMPARE(form.windowTitle(), caption);
    QCOMPARE(Table1(form)->TablePath(), program.File("zNT.DBF"));

    // A note too long for its field cannot be stored: the window stays, the edit open.
    DataSource1(form)->MoveToRecordAtRow(0);
    DataSource1(form)->SetField(Field::PRIM, CpText(std::string(60, 'x')));
    QVERIFY_THROWS_EXCEPTION(std::exception, form.OpenStation(Folder(other)));
    QVERIFY(Table1(form)->IsEditing());
    QCOMPARE(DBGrid1(form)->model()->rowCount(), 6);
    DataSource1(form)->Cancel();
    // With the edit dropped the same folder opens, which shows that the refusal came from the note
    // and not from the target.
    QVERIFY(form.OpenStation(Folder(other)));
    QCOMPARE(DBGrid1(form)->model()->rowCount(), 1);
  }

  void MenuKeysMakeAndOpenStations() {
    ProgramFolder program(WorkedExample());
    TempDir parent;
    const std::filesystem::path made = parent.Path() / "станция 1";
    TForm1 form(program.AppDir());
    QString asked;
    QString answer = QString::fromStdString(made.u8string());
    // Replaces the folder dialog. It captures `answer` by reference, so assigning a new path to it
    // steers the next choice.
    form.ChooseStationFolder = [&](const QString& caption) {
      asked = caption;
      return answer;
    };
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.activateWindow();
    QTRY_VERIFY(QApplication::activeWindow() == &form);
    QTest::keyClick(&form, Qt::Key_N, Qt::ControlModifier);
    QTRY_VERIFY(std::filesystem::exists(made / "zNT.DBF"));
    QVERIFY(asked.contains(U("Новая станция")));
    QCOMPARE(DBGrid1(form)->model()->rowCount(), 0);
    // Ctrl+O back to the program's folder; the menu then lists both, latest first.
    answer = QString::fromStdString(program.AppDir());
    QTest::keyClick(&form, Qt::Key_O, Qt::ControlModifier);
    QTRY_COMPARE(DBGrid1(form)->model()->rowCount(), 6);
    QMenu* menu = ButtonStation(form)->menu();
    QVERIFY(menu);
    // Emitted by hand so that the recent entries are brought up to date without showing the menu.
    emit menu->aboutToShow();
    auto* second = form.findChild<QAction*>(QStringLiteral("ActionRecentStation2"));
    QVERIFY(second);
    QVERIFY(second->text().contains(U("станция 1")));
    // The program's folder was opened last and comes first, so entry 2 is the new station; its
    // empty table takes the row count from 6 back to 0.
    second->trigger();
    QCOMPARE(DBGrid1(form)->model()->rowCount(), 0);
    QCOMPARE(Table1(form)->TablePath(), made / "zNT.DBF");
  }

  void F1OpensTheHelp() {
    ProgramFolder program(WorkedExample());
    TForm1 form(program.AppDir());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.activateWindow();
    QTRY_VERIFY(QApplication::activeWindow() == &form);
    QTest::keyClick(&form, Qt::Key_F1);
    auto* help = form.findChild<QDialog*>(QStringLiteral("FormHelp"));
    QVERIFY(help);
    QTRY_VERIFY(help->isVisible());
    QVERIFY(!help->isModal());
    const QString text = help->findChild<QTextBrowser*>(QStringLiteral("HelpText"))->toPlainText();
    // Besides the key names, the help must give the version line and the paths of the table and
    // engine configuration of this very run, written with the platform's separators.
    for (const QString& part :
         {U("Ctrl+N"), U("Ctrl+Delete"), U("F10"), VersionLine(),
          QDir::toNativeSeparators(QString::fromStdString(program.File("zNT.DBF").u8string())),
          QDir::toNativeSeparators(
              QString::fromStdString(program.EngineConfigFile().u8string()))}) {
      QVERIFY2(text.contains(part), qPrintable(part));
    }
    QTest::keyClick(help, Qt::Key_Escape);
    // Searched for by name and not through `help`, which dangles once the closed dialog is
    // deleted. The deletion may come on a later pass of the event loop, hence the wait.
    QTRY_VERIFY(!form.findChild<QDialog*>(QStringLiteral("FormHelp")));
  }

 private:
  static QString ShownFolder(const TempDir& dir) {
    return QDir::toNativeSeparators(QString::fromStdString(dir.Path().u8string()));
  }
};

ZNT_WINDOW_TEST_MAIN(StationSwitchTest)
#include "station_switch_test.moc"
