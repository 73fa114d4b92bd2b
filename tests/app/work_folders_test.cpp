// The folders the window works in: a folder given on the command line, the portable
// program folder, and the user's data folder of an installed program; the command line,
// the version and the About text.
#include "app/work_folders.h"

#include <QKeySequence>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QToolButton>
#include <filesystem>
#include <string>

#include "app/about_box.h"
#include "app/command_line.h"
#include "app/main_window.h"
#include "app/spin_edit.h"
#include "core/engine_config.h"
#include "core/table_cursor.h"
#include "export/force_folders.h"
#include "form_parts.h"
#include "window_fixture.h"
#include "znt_version.h"

using namespace znt;
using namespace znt::testing;
namespace fs = std::filesystem;

namespace {

// The whole title of a window opened without a folder; with one, the title is this text, an em
// dash between blanks, and the folder.
const QString kCaption = U("Обработка данных механической расходометрии (дебитометрии)");
// A well's folder as engineers name them.
const char* const kWellFolder = "Скважина 12 — куст 3";

// Relies on u8string() returning std::string, as it does up to C++17; from C++20 on it returns
// std::u8string and this no longer compiles.
std::string Utf8(const fs::path& path) { return path.u8string(); }
// The form data_dir and settings_dir are expected in. caption_folder is compared with plain Utf8,
// without the trailing separator.
std::string Slashed(const fs::path& path) { return Utf8(path) + kPathSeparator; }

// Counts by walking a cursor of its own from First to AtEnd, so it reads what is stored in the
// file; an empty table gives 0.
int RecordCount(const fs::path& table) {
  TableCursor cursor(TableAtPath(table));
  cursor.Open();
  int count = 0;
  for (cursor.First(); !cursor.AtEnd(); cursor.Next()) ++count;
  return count;
}

// An installed program's prefix: bin/ without a table, share/znt/ with the delivered one.
struct InstalledPrefix {
  // The tests pass 1 or 2 records, so a delivered table can't be mistaken for the worked example
  // with its six.
  explicit InstalledPrefix(int delivered_records) {
    fs::create_directories(root.Path() / "bin");
    fs::create_directories(root.Path() / "share/znt");
    std::vector<MeasurementRecord> records;
    for (int i = 1; i <= delivered_records; ++i) records.push_back(Point(i, 10.0 * i, 20.0 * i));
    WriteTable(root.Path() / "share/znt", records);
  }
  std::string Bin() const { return Slashed(root.Path() / "bin"); }
  // Only names the user's folder "zNT" and doesn't create it. Tests can therefore take its
  // existence as proof that something was copied there.
  InstalledLayout Layout() const {
    return {Utf8(root.Path() / "share/znt/zNT.DBF"), Slashed(user.Path() / "zNT")};
  }
  TempDir root;
  TempDir user;
};

}  // namespace

class WorkFoldersTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QuietPlatformNotes(); }

  void PortableFolderWorksInItself() {
    ProgramFolder program(WorkedExample());
    // Offers a delivered table and a user folder as well, so the test would notice if the
    // program's own table didn't take precedence.
    InstalledPrefix elsewhere(2);
    const WorkFolders folders =
        ResolveWorkFolders(program.AppDir(), std::string(), elsewhere.Layout());
    QCOMPARE(folders.settings_dir, program.AppDir());
    QCOMPARE(folders.data_dir, program.AppDir());
    QVERIFY(folders.caption_folder.empty());
    QVERIFY(!fs::exists(elsewhere.user.Path() / "zNT"));  // nothing made elsewhere
  }

  void InstalledProgramCopiesTheDeliveredTableOnce() {
    InstalledPrefix prefix(2);
    const InstalledLayout layout = prefix.Layout();
    const WorkFolders first = ResolveWorkFolders(prefix.Bin(), std::string(), layout);
    QCOMPARE(first.data_dir, layout.user_data_dir);
    QCOMPARE(first.settings_dir, layout.user_data_dir);
    QCOMPARE(first.caption_folder, Utf8(prefix.user.Path() / "zNT"));
    // The layout's strings are UTF-8, hence u8path; user_data_dir already ends in a separator, so
    // the file name is simply appended.
    const fs::path copy = fs::u8path(layout.user_data_dir + "zNT.DBF");
    QCOMPARE(RecordCount(copy), 2);
    // The copy goes to the user's folder, and the program's own folder stays without a table.
    QVERIFY(!fs::exists(prefix.root.Path() / "bin/zNT.DBF"));

    // The user's table is the user's: a later start keeps it as it is.
    WriteTable(copy.parent_path(), WorkedExample());
    // Only the effect on the disk matters here, so the returned folders are dropped.
    ResolveWorkFolders(prefix.Bin(), std::string(), layout);
    // Six records are the worked example just written; two would mean the delivered table had been
    // copied over it again.
    QCOMPARE(RecordCount(copy), 6);
  }

  void GivenFolderHoldsTheDataAndNothingIsCopied_data() {
    QTest::addColumn<bool>("installed");
    QTest::newRow("portable program") << false;
    QTest::newRow("installed program") << true;
  }
  // Runs once for each row. A given folder moves the data only: settings stay where that kind of
  // program keeps them.
  void GivenFolderHoldsTheDataAndNothingIsCopied() {
    QFETCH(bool, installed);
    ProgramFolder program(WorkedExample());
    InstalledPrefix prefix(2);
    TempDir wells;
    // The folder is named but not created before the call, so the result has to come from the path
    // alone.
    const fs::path well = wells.Path() / fs::u8path(kWellFolder);
    const std::string app_dir = installed ? prefix.Bin() : program.AppDir();
    const WorkFolders folders = ResolveWorkFolders(app_dir, Utf8(well), prefix.Layout());
    QCOMPARE(folders.data_dir, Slashed(well));
    QCOMPARE(folders.caption_folder, Utf8(well));
    QCOMPARE(folders.settings_dir, installed ? prefix.Layout().user_data_dir : app_dir);
    // In the installed row settings_dir names this very folder, yet resolving must not create it.
    QVERIFY(!fs::exists(prefix.user.Path() / "zNT"));
    // Typed with a trailing separator, the same folder.
    const WorkFolders slashed = ResolveWorkFolders(app_dir, Slashed(well), prefix.Layout());
    QCOMPARE(slashed.data_dir, folders.data_dir);
    QCOMPARE(slashed.caption_folder, folders.caption_folder);
  }

  void ProgramLayoutFindsTheDeliveredTableAndTheUserFolder() {
    InstalledPrefix prefix(1);
    // Has to be set before the layout is asked for, since the user's folder is expected below it.
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString(Utf8(prefix.user.Path())));
    const InstalledLayout installed = ProgramInstalledLayout(prefix.Bin());
    // Paths compare element by element without being normalised, so the "bin/.." has to stay in
    // the result as it is.
    QCOMPARE(fs::u8path(installed.delivered_table),
             prefix.root.Path() / "bin/../share/znt/zNT.DBF");
#ifdef _WIN32
    // Windows keeps a user's program data in the local application data folder.
    QCOMPARE(installed.user_data_dir,
             Slashed(fs::path(qEnvironmentVariable("LOCALAPPDATA").toStdWString()) / "zNT"));
#else
    QCOMPARE(installed.user_data_dir, Slashed(prefix.user.Path() / "zNT"));
#endif
    // A portable folder delivers the table beside the program.
    ProgramFolder program(WorkedExample());
    QCOMPARE(ProgramInstalledLayout(program.AppDir()).delivered_table,
             program.AppDir() + "zNT.DBF");
    // The environment belongs to the whole process, so later tests would inherit the variable.
    qunsetenv("XDG_DATA_HOME");
  }

  void CaptionNamesTheFolderOnlyWhenThereIsOne() {
    // A default WorkFolders has an empty caption_folder, which must leave the caption without a
    // dash.
    WorkFolders folders;
    QCOMPARE(CaptionWithFolder("Caption", folders), std::string("Caption"));
    folders.caption_folder = "/wells/12";
    QCOMPARE(CaptionWithFolder("Caption", folders), std::string("Caption \u2014 /wells/12"));
  }

  // The window on a well's folder with Cyrillic letters and blanks in its name: the table,
  // the log and the export there, the settings from the program's folder.
  void WindowWorksOnTheGivenFolder() {
    // One record here against six in the well's folder keeps the two tables apart.
    ProgramFolder program({Point(1, 1, 1)});
    WriteFileBytes(program.File("zNT.ini"), "[GRAPH]\nWidth=432\nHeight=234\n");
    TempDir wells;
    const fs::path well = wells.Path() / fs::u8path(kWellFolder);
    fs::create_directories(well);
    WriteTable(well, WorkedExample());

    TForm1 form(program.AppDir(), Utf8(well));
    StartUp(form);
    QCOMPARE(form.windowTitle(), kCaption + U(" — ") + QString::fromStdString(Utf8(well)));
    QCOMPARE(SE_W(form)->Value(), 432);
    QCOMPARE(SE_H(form)->Value(), 234);
    // The alias names the well's folder.
    const EngineConfig config = EngineConfig::Load(program.EngineConfigFile());
    // A failed QVERIFY leaves the test, so the next line never dereferences a null result.
    QVERIFY(config.Find("ZNT"));
    QCOMPARE(config.Find("ZNT")->path, Slashed(well));

    QTest::mouseClick(SpeedButton1(form), Qt::LeftButton);
    QVERIFY(fs::exists(well / "!Res.txt"));
    QVERIFY(!fs::exists(program.File("!Res.txt")));
    TableCursor stored(TableAtPath(well / "zNT.DBF"));
    stored.Open();
    // Read without First(), from the record the cursor stands on after Open().
    QVERIFY(stored.ReadReal(Field::VPOT) != 0.0);  // the well's table got the results

    // Made before the click, so that it is already there when the export's message box opens.
    BoxAnswerer answerer;
    QTest::mouseClick(SpeedButton2(form), Qt::LeftButton);
    QTRY_COMPARE(answerer.Texts().size(), 1);
    QVERIFY(fs::exists(well / "EXPORT/Result.txt"));
    QVERIFY(fs::exists(well / "EXPORT/Result.bmp"));
    QVERIFY(!fs::exists(program.File("EXPORT")));
  }

  void WindowWithoutAFolderKeepsItsCaption() {
    ProgramFolder program(WorkedExample());
    TForm1 form(program.AppDir());
    QCOMPARE(form.windowTitle(), kCaption);
    QCOMPARE(form.Folders.data_dir, program.AppDir());
  }

  void CommandLine_data() {
    QTest::addColumn<QStringList>("arguments");
    // The action travels as int, a type Qt's test tables already know.
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("folder");
    using Action = CommandLine::Action;
    QTest::newRow("nothing") << QStringList{"zNT"} << int(Action::kRun) << QString();
    QTest::newRow("a folder") << QStringList{"zNT", U(kWellFolder)} << int(Action::kRun)
                              << U(kWellFolder);
    QTest::newRow("version") << QStringList{"zNT", "--version"} << int(Action::kShowVersion)
                             << QString();
    QTest::newRow("help after a folder")
        << QStringList{"zNT", "w", "-h"} << int(Action::kShowHelp) << QString();
    // After "--" a leading dash no longer marks an option, so "-odd" is a folder.
    QTest::newRow("a folder after --")
        << QStringList{"zNT", "--", "-odd"} << int(Action::kRun) << "-odd";
    QTest::newRow("unknown option")
        << QStringList{"zNT", "--frobnicate"} << int(Action::kWrong) << QString();
    QTest::newRow("two folders") << QStringList{"zNT", "a", "b"} << int(Action::kWrong)
                                 << QString();
    // An empty name is an error, unlike no name at all, which runs with an empty folder.
    QTest::newRow("empty folder name")
        << QStringList{"zNT", ""} << int(Action::kWrong) << QString();
  }
  void CommandLine() {
    QFETCH(QStringList, arguments);
    QFETCH(int, action);
    QFETCH(QString, folder);
    // The qualifier is needed because the test method of the same name hides the type inside this
    // class.
    const znt::CommandLine line = ParseCommandLine(arguments);
    QCOMPARE(int(line.action), action);
    if (line.action == znt::CommandLine::Action::kWrong) QVERIFY(!line.error.isEmpty());
    // The folder counts only for a run; in the help, version and error rows its column isn't
    // checked.
    if (line.action == znt::CommandLine::Action::kRun) QCOMPARE(line.folder, folder);
  }

  void VersionAndAboutText() {
    QCOMPARE(VersionLine(), QStringLiteral("zNT ") + QStringLiteral(ZNT_VERSION));
    QVERIFY(!QStringLiteral(ZNT_VERSION).isEmpty());
    ProgramFolder program(WorkedExample());
    TForm1 form(program.AppDir());
    InstallAboutShortcut(form);
    // The window is shown before the key is sent, because a shortcut acts only in an active
    // window.
    ShowWindow(form);
    BoxAnswerer answerer;
    QTest::keyClick(&form, Qt::Key_F1, Qt::ShiftModifier);
    QTRY_COMPARE(answerer.Seen().count, 1);
    QCOMPARE(answerer.Seen().text, AboutText());
    QVERIFY(AboutText().contains(U("Версия ") + QStringLiteral(ZNT_VERSION)));
    QVERIFY(AboutText().contains(U("LICENSE (") + QStringLiteral(ZNT_LICENSE) + U(")")));
  }
};

// A Q_OBJECT class defined in a source file needs its moc output included after it, which the last
// line does.
ZNT_WINDOW_TEST_MAIN(WorkFoldersTest)

#include "work_folders_test.moc"
