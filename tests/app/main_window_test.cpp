// The main window as a whole: its design, the first tick, the graph size settings, the
// double click, resizing, closing, the two commands and errors in handlers.
#include "app/main_window.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <filesystem>

#include "app/db_grid.h"
#include "app/db_navigator.h"
#include "app/measurement_model.h"
#include "app/navy_splitter.h"
#include "app/spin_edit.h"
#include "core/table_cursor.h"
#include "export/force_folders.h"
#include "window_fixture.h"

using namespace znt;
using namespace znt::testing;

namespace {

// Shows the window and waits for its first tick.
void StartUp(TForm1& form) {
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  QTRY_VERIFY(!form.FirstTick);
}

// The stored value of a field of the record at `row` (NUM order), read as another
// program would read the table file.
FieldValue Stored(const ProgramFolder& folder, int row, Field field) {
  TableCursor cursor(TableAtPath(folder.File("zNT.DBF")));
  cursor.Open();
  return cursor.RecordAt(row)[field];
}

constexpr int kDefault = -1000000;

int NonWhitePixels(const QImage& image) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) count += (image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
  }
  return count;
}

// The pointer moving over a widget, delivered at once.
void MovePointer(QWidget* widget, QPoint at) {
  QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(widget->mapToGlobal(at)), Qt::NoButton,
                   Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &move);
}

// Types `text` into the grid's cell and leaves the editor open.
void TypeIntoCell(TForm1& form, int row, int column, const QString& text) {
  DbGrid& grid = *form.DBGrid1;
  grid.setFocus();
  const QModelIndex cell = grid.model()->index(row, column);
  grid.scrollTo(cell);
  QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier,
                    grid.visualRect(cell).center());
  QCOMPARE(grid.currentIndex(), cell);
  QTest::keyClick(&grid, Qt::Key_F2);
  QLineEdit* editor = grid.OpenEditor();
  QVERIFY(editor);
  editor->selectAll();
  TypeText(editor, text);
}

}  // namespace

class MainWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QuietPlatformNotes(); }

  void DesignBeforeTheFirstTick() {
    ProgramFolder folder(WorkedExample());
    TForm1 form(folder.AppDir());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.windowTitle(), U("Обработка данных механической расходометрии (дебитометрии)"));
    QCOMPARE(form.size(), QSize(782, 553));
    QCOMPARE(form.Panel2->size(), QSize(782, 231));
    QCOMPARE(form.Panel3->height(), 299);
    QCOMPARE(form.Panel1->height(), 20);
    QCOMPARE(form.GroupBox2->width(), 176);
    QCOMPARE(form.Panel4->width(), 599);
    QCOMPARE(form.DBGrid1->height(), 144);
    QCOMPARE(form.Panel5->height(), 26);
    QCOMPARE(form.DBNavigator1->size(), QSize(183, 22));
    QCOMPARE(form.SpeedButton1->geometry(), QRect(208, 2, 23, 22));
    QCOMPARE(form.SpeedButton2->geometry(), QRect(248, 2, 23, 22));
    QCOMPARE(form.SE_W->geometry(), QRect(64, 24, 65, 22));
    QCOMPARE(form.SE_H->geometry(), QRect(64, 48, 65, 22));
    QCOMPARE(form.Label1->pos(), QPoint(4, 8));
    QCOMPARE(form.Label2->pos(), QPoint(8, 29));
    QCOMPARE(form.Label3->pos(), QPoint(8, 53));
    QVERIFY(form.Label1->font().bold());
    QVERIFY(!form.ListBuf->isVisible());
    QCOMPARE(form.Image1->size(), QSize(113, 105));
    // LabelXY stands at the right end of the tool strip.
    QCOMPARE(form.LabelXY->geometry().right(), form.Panel5->width() - 3);

    struct Caption {
      const char* name;
      QString text;
    };
    const Caption captions[] = {
        {"GroupBox2", U("Настройка : ")},
        {"GroupBox1", U("Исходные данные : ")},
        {"GroupBox3", U("Результат расчета : ")},
        {"Label1", U("Размер графика :")},
        {"Label2", U("Ширина : ")},
        {"Label3", U("Высота : ")},
        {"LabelXY", U("...")},
        {"LabelTime", U("...")},
    };
    for (const Caption& caption : captions) {
      QObject* control = form.findChild<QObject*>(caption.name);
      QVERIFY2(control, caption.name);
      const QString text = qobject_cast<QGroupBox*>(control)
                               ? qobject_cast<QGroupBox*>(control)->title()
                               : qobject_cast<QLabel*>(control)->text();
      QCOMPARE(text, caption.text);
    }
    const Caption hints[] = {
        {"Image1", U("Двойной щелчок - масштабировать")},
        {"SE_W", U("Пиксели")},
        {"SE_H", U("Пиксели")},
        {"SpeedButton1", U("Расчитать")},
        {"SpeedButton2", U("Сохранить результат в папку EXPORT")},
    };
    for (const Caption& hint : hints) {
      auto* control = form.findChild<QWidget*>(hint.name);
      QVERIFY2(control, hint.name);
      QCOMPARE(control->toolTip(), hint.text);
      // Every button and control is named for assistive technology by its hint.
      QCOMPARE(control->accessibleName(), hint.text);
    }
    for (QToolButton* button : form.DBNavigator1->findChildren<QToolButton*>()) {
      QVERIFY(!button->accessibleName().isEmpty());
      QCOMPARE(button->accessibleName(), button->toolTip());
      QCOMPARE(button->focusPolicy(), Qt::NoFocus);
    }
    QCOMPARE(form.DBNavigator1->findChildren<QToolButton*>().size(), 8);
    QVERIFY(!form.SpeedButton1->icon().isNull());
    QVERIFY(!form.SpeedButton2->icon().isNull());

    for (NavySplitter* splitter : {form.Splitter1, form.Splitter2, form.Splitter3}) {
      QCOMPARE(splitter->handleWidth(), 3);
      const QImage handle = splitter->handle(1)->grab().toImage();
      QCOMPARE(handle.pixelColor(handle.width() / 2, handle.height() / 2), QColor(0, 0, 128));
    }
    QVERIFY(form.ScrollBox1->horizontalScrollBar()->hasTracking());
    QVERIFY(form.ScrollBox1->verticalScrollBar()->hasTracking());
    QVERIFY(form.Image1->hasMouseTracking());
    QCOMPARE(form.DBGrid1->palette().color(QPalette::Base), QColor(192, 192, 192));
    QCOMPARE(form.ListRes->font().pointSize(), 8);  // its characters: LogFontIsFixedPitch
    QCOMPARE(form.ListRes->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    QCOMPARE(form.ListRes->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QVERIFY(!form.ListRes->isReadOnly());

    // Created, not yet ticked: nothing is drawn, the clock waits.
    QVERIFY(form.Table1->IsOpen());
    QVERIFY(form.Timer1->isActive());
    QCOMPARE(form.Timer1->interval(), 100);
    QVERIFY(!form.GraphEnabled);
    QCOMPARE(form.View.MarginX, 25);
    QCOMPARE(form.View.ScaleX, 0.0);
    QCOMPARE(form.AppDir, folder.AppDir());
  }

  void LogFontIsFixedPitch() {
    // Courier New or the system's fixed font: every character equally wide. The offscreen
    // platform of Windows reads its fonts from a folder and knows no fixed family there.
    if (!QFontDatabase::hasFamily(QStringLiteral("Courier New")) &&
        !QFontInfo(QFontDatabase::systemFont(QFontDatabase::FixedFont)).fixedPitch()) {
      QSKIP("this platform has neither Courier New nor a fixed-pitch system font");
    }
    ProgramFolder folder(WorkedExample());
    TForm1 form(folder.AppDir());
    const QFontMetrics log_metrics(form.ListRes->font());
    QCOMPARE(log_metrics.horizontalAdvance('i'), log_metrics.horizontalAdvance('W'));
    QCOMPARE(log_metrics.horizontalAdvance(U("ж")), log_metrics.horizontalAdvance('W'));
  }

  void GridColumns() {
    ProgramFolder folder(WorkedExample());
    TForm1 form(folder.AppDir());
    const QAbstractItemModel& model = *form.DBGrid1->model();
    const QStringList titles = {U("Nточки"),      U("V(м/час)"),        U("Значение(измер)"),
                                U("(расчетное)"), U("Коэфф.Анорм.(1)"), U("Коэфф.Анорм.(2)"),
                                U("1-Брак"),      U("1-учитывать"),     U("Примечание")};
    QCOMPARE(model.columnCount(), 9);
    QCOMPARE(model.rowCount(), 6);
    for (int column = 0; column < 9; ++column) {
      QCOMPARE(model.headerData(column, Qt::Horizontal).toString(), titles[column]);
    }
    const auto alignment = [&](int column) {
      return Qt::Alignment(model.index(0, column).data(Qt::TextAlignmentRole).toInt()) &
             Qt::AlignHorizontal_Mask;
    };
    QCOMPARE(alignment(0), Qt::AlignHCenter);
    QCOMPARE(alignment(1), Qt::AlignRight);
    QCOMPARE(alignment(2), Qt::AlignHCenter);
    QCOMPARE(alignment(8), Qt::AlignLeft);
    // The note column is 24 characters wide, the flags 3 (widened to their titles).
    const int character = form.DBGrid1->fontMetrics().averageCharWidth();
    QVERIFY(form.DBGrid1->columnWidth(8) >= 24 * character);
    QVERIFY(form.DBGrid1->columnWidth(8) < 26 * character + 10);
    QVERIFY(form.DBGrid1->columnWidth(1) >= 10 * character);
    QCOMPARE(model.index(1, 1).data().toString(), QString("20"));
    QCOMPARE(model.index(1, 7).data().toString(), QString("1"));
    QCOMPARE(model.index(1, 3).data().toString(), QString());
  }

  void FirstTick_data() {
    QTest::addColumn<QByteArray>("ini");  // empty: no zNT.ini
    QTest::addColumn<int>("width");       // kDefault: width of Panel2 less 24
    QTest::addColumn<int>("height");      // kDefault: height of Panel2 less 24
    QTest::newRow("no settings file") << QByteArray() << kDefault << kDefault;
    QTest::newRow("hex width, decimal height")
        << QByteArray("[GRAPH]\r\nWidth=0x258\r\nHeight=400\r\n") << 600 << 400;
    QTest::newRow("width not a number")
        << QByteArray("[Graph]\nWidth=abc\nheight = 300\n") << kDefault << 300;
    QTest::newRow("negative and zero") << QByteArray("[GRAPH]\nWidth=-50\nHeight=0\n") << -50 << 0;
  }

  void FirstTick() {
    QFETCH(QByteArray, ini);
    QFETCH(int, width);
    QFETCH(int, height);
    ProgramFolder folder(WorkedExample());
    if (!ini.isEmpty()) WriteFileBytes(folder.File("zNT.ini"), ini.toStdString());
    QElapsedTimer since_creation;
    since_creation.start();
    TForm1 form(folder.AppDir());
    StartUp(form);
    QVERIFY(since_creation.elapsed() >= 100);

    QVERIFY(form.isMaximized());
    QVERIFY(form.Panel2->width() > 782);
    if (width == kDefault) width = form.Panel2->width() - 24;
    if (height == kDefault) height = form.Panel2->height() - 24;
    QCOMPARE(form.SE_W->Value(), width);
    QCOMPARE(form.SE_H->Value(), height);
    QCOMPARE(form.SE_W->Text(), QString::number(width));
    QVERIFY(form.GraphEnabled);
    // Drawn once, at the size read.
    QCOMPARE(form.GraphDrawCount(), 1);
    QCOMPARE(form.Picture().Width(), std::max(width, 0));
    QCOMPARE(form.Picture().Height(), std::max(height, 0));
    QCOMPARE(form.Image1->size(), QSize(std::max(width, 0), std::max(height, 0)));
    if (width > 100 && height > 100) {
      QVERIFY(NonWhitePixels(form.Picture().Image()) > 100);
      QVERIFY(form.View.ScaleX > 0.0);
    }
    QCOMPARE(form.Timer1->interval(), 1000);
    QVERIFY(form.Timer1->isActive());
    QVERIFY(form.LabelTime->text() != U("..."));
    QVERIFY(form.ListRes->toPlainText().isEmpty());
    // The settings file is only read.
    if (ini.isEmpty()) {
      QVERIFY(!std::filesystem::exists(folder.File("zNT.ini")));
    } else {
      QCOMPARE(QByteArray::fromStdString(ReadFileBytes(folder.File("zNT.ini"))), ini);
    }
  }

  void FirstTickLoadsTheLastLog() {
    ProgramFolder folder(WorkedExample());
    WriteFileBytes(folder.File("!Res.txt"),
                   Cp("Дата расчета=01.11.2002 10:00:00\r\n\r\nVпот=1,5\r\n"));
    TForm1 form(folder.AppDir());
    StartUp(form);
    QCOMPARE(form.ListRes->toPlainText(), U("Дата расчета=01.11.2002 10:00:00\n\nVпот=1,5"));
  }

  void ClockRunsOncePerSecond() {
    ProgramFolder folder(WorkedExample());
    TForm1 form(folder.AppDir());
    StartUp(form);
    const QString first = form.LabelTime->text();
    QTRY_VERIFY_WITH_TIMEOUT(form.LabelTime->text() != first, 2500);
    QCOMPARE(form.GraphDrawCount(), 1);
  }

  void NothingIsDrawnBeforeTheFirstTick() {
    ProgramFolder folder(WorkedExample());
    TForm1 form(folder.AppDir());
    form.Timer1->stop();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.SE_W->SetValue(300);
    form.resize(700, 500);
    QTest::qWait(20);
    QCOMPARE(form.GraphDrawCount(), 0);
    QCOMPARE(form.Picture().Width(), 0);
  }

  void SizeEditsTakeTheirTextAsIs_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("draws");
    QTest::addColumn<int>("picture_width");
    QTest::newRow("negative") << "-50" << true << 0;
    QTest::newRow("zero") << "0" << true << 0;
    QTest::newRow("a number") << "333" << true << 333;
    QTest::newRow("empty") << "" << false << 400;
    QTest::newRow("lone minus") << "-" << false << 400;
  }

  void SizeEditsTakeTheirTextAsIs() {
    QFETCH(QString, text);
    QFETCH(bool, draws);
    QFETCH(int, picture_width);
    ProgramFolder folder(WorkedExample());
    WriteFileBytes(folder.File("zNT.ini"), "[GRAPH]\nWidth=400\nHeight=300\n");
    TForm1 form(folder.AppDir());
    StartUp(form);
    // An edit open in the grid is stored by every change of a size, drawn or not.
    TypeIntoCell(form, 0, 8, U("примечание"));
    const int draws_before = form.GraphDrawCount();
    form.SE_W->SetText(text);
    QVERIFY(!form.Table1->IsEditing());
    QCOMPARE(Stored(folder, 0, Field::PRIM), FieldValue(Cp("примечание")));
    QCOMPARE(form.GraphDrawCount(), draws_before + (draws ? 1 : 0));
    QCOMPARE(form.Picture().Width(), picture_width);
    QCOMPARE(form.SE_W->Value(), text.toInt());
    QVERIFY(!std::filesystem::exists(folder.File("zNT.ini.tmp")));
    QCOMPARE(ReadFileBytes(folder.File("zNT.ini")),
             std::string("[GRAPH]\nWidth=400\nHeight=300\n"));
  }

  void DoubleClickFitsTheGraphToItsPanel() {
    ProgramFolder folder(WorkedExample());
    WriteFileBytes(folder.File("zNT.ini"), "[GRAPH]\nWidth=300\nHeight=200\n");
    TForm1 form(folder.AppDir());
    StartUp(form);
    const int draws_before = form.GraphDrawCount();
    QTest::mouseDClick(form.Image1, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    QCOMPARE(form.SE_W->Value(), form.Panel2->width() - 24);
    QCOMPARE(form.SE_H->Value(), form.Panel2->height() - 24);
    QCOMPARE(form.Picture().Width(), form.Panel2->width() - 24);
    QCOMPARE(form.Picture().Height(), form.Panel2->height() - 24);
    // Once for each size edit that changed, and once more at the end.
    QCOMPARE(form.GraphDrawCount(), draws_before + 3);
    // Fitting again changes no text: drawn once.
    QTest::mouseDClick(form.Image1, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    QCOMPARE(form.GraphDrawCount(), draws_before + 4);
  }

  void ResizingRedrawsAtTheSameSize() {
    ProgramFolder folder(WorkedExample());
    WriteFileBytes(folder.File("zNT.ini"), "[GRAPH]\nWidth=300\nHeight=200\n");
    TForm1 form(folder.AppDir());
    StartUp(form);
    const int draws_before = form.GraphDrawCount();
    // Dragging Splitter1 resizes Panel2.
    const QList<int> sizes = form.Splitter1->sizes();
    form.Splitter1->setSizes({sizes[0] - 100, sizes[1] + 100});
    QTRY_VERIFY(form.GraphDrawCount() > draws_before);
    QCOMPARE(form.Picture().Width(), 300);
    QCOMPARE(form.Picture().Height(), 200);
    QCOMPARE(form.SE_W->Value(), 300);
  }

  void PointerReadout() {
    ProgramFolder folder({});
    WriteFileBytes(folder.File("zNT.ini"), "[GRAPH]\nWidth=400\nHeight=300\n");
    TForm1 form(folder.AppDir());
    form.Timer1->stop();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    MovePointer(form.Image1, QPoint(50, 50));
    QCOMPARE(form.LabelXY->text(), U("..."));
    form.Timer1Timer();
    // An empty table drawn at 400 x 300: V = x - 25, value = 300 - y - 25.
    MovePointer(form.Image1, QPoint(100, 100));
    QCOMPARE(form.LabelXY->text(), U("V=75.0  Знач.=175.000"));
    MovePointer(form.Image1, QPoint(0, 299));
    QCOMPARE(form.LabelXY->text(), U("V=-25.0  Знач.=-24.000"));
  }

  void CloseStoresAnOpenEdit() {
    ProgramFolder folder(WorkedExample());
    TForm1 form(folder.AppDir());
    StartUp(form);
    TypeIntoCell(form, 2, 1, "35");
    QVERIFY(form.close());
    QCOMPARE(Stored(folder, 2, Field::X), FieldValue(35.0));
  }

  void CloseIsRefusedWhileTheEditCannotBeStored() {
    ProgramFolder folder(WorkedExample());
    TForm1 form(folder.AppDir());
    StartUp(form);
    TypeIntoCell(form, 2, 1, "3x5");
    BoxAnswerer answerer;
    // Through the event system, as the window manager asks.
    QCloseEvent close;
    QApplication::sendEvent(&form, &close);
    QTRY_COMPARE(answerer.Texts().size(), 1);
    QVERIFY(answerer.Texts()[0].contains(U("не число")));
    QVERIFY(!close.isAccepted());
    QVERIFY(form.isVisible());
    // The edit is still there, with what was typed.
    QVERIFY(form.DBGrid1->OpenEditor());
    QCOMPARE(form.DBGrid1->OpenEditor()->text(), QString("3x5"));
    QCOMPARE(Stored(folder, 2, Field::X), FieldValue(30.0));
  }

  void CalculateEndToEnd() {
    ProgramFolder folder(WorkedExample());
    WriteFileBytes(folder.File("zNT.ini"), "[GRAPH]\nWidth=500\nHeight=300\n");
    TForm1 form(folder.AppDir());
    StartUp(form);
    // A point typed but not stored takes part: the calculation stores it first.
    TypeIntoCell(form, 5, 2, "120");
    const int draws_before = form.GraphDrawCount();
    QTest::mouseClick(form.SpeedButton1, Qt::LeftButton);

    QVERIFY(!form.Table1->IsEditing());
    QCOMPARE(Stored(folder, 5, Field::Y), FieldValue(120.0));
    // The log box, and the same lines in the log file, in Windows-1251 with CR LF.
    const QString log = form.ListRes->toPlainText();
    QVERIFY(log.startsWith(U("Дата расчета=")));
    QVERIFY(log.count(QLatin1Char('\n')) >= 10);
    const std::string file = ReadFileBytes(folder.File("!Res.txt"));
    QString expected = log;
    expected.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    QCOMPARE(file, Cp(expected.toStdString()) + "\r\n");
    // The grid shows the results the calculation stored.
    const QAbstractItemModel& model = *form.DBGrid1->model();
    const double y1 = std::get<double>(Stored(folder, 0, Field::Y1));
    QCOMPARE(model.index(0, 3).data().toString(),
             QString::number(y1, 'g', 15).replace('.', QLocale::system().decimalPoint()));
    QVERIFY(!std::holds_alternative<std::monostate>(Stored(folder, 0, Field::VPOT)));
    // The graph is drawn again from the stored values.
    QCOMPARE(form.GraphDrawCount(), draws_before + 1);
    QVERIFY(form.View.ScaleX > 0.0);
    QCOMPARE(form.Picture().Width(), 500);
    QVERIFY(NonWhitePixels(form.Picture().Image()) > 100);
  }

  void ExportEndToEnd() {
    ProgramFolder folder(WorkedExample());
    WriteFileBytes(folder.File("zNT.ini"), "[GRAPH]\nWidth=500\nHeight=300\n");
    TForm1 form(folder.AppDir());
    StartUp(form);
    QTest::mouseClick(form.SpeedButton1, Qt::LeftButton);
    const QImage before = form.Picture().Image();
    BoxAnswerer answerer;
    QTest::mouseClick(form.SpeedButton2, Qt::LeftButton);
    QTRY_COMPARE(answerer.Texts().size(), 1);
    QCOMPARE(answerer.Texts()[0], U("Результат в папке : ") +
                                      QString::fromStdString(folder.AppDir()) + "EXPORT" +
                                      QChar::fromLatin1(kPathSeparator));
    const std::string report = ReadFileBytes(folder.File("EXPORT/Result.txt"));
    QCOMPARE(std::count(report.begin(), report.end(), '\n'), 55 + 6);
    QVERIFY(report.find(Cp("РАСЧЕТ СКОРОСТИ ПОТОКА ФЛЮИДА В СКВАЖИНЕ")) != std::string::npos);
    QCOMPARE(static_cast<int>(form.ReportLines().size()), 61);
    QCOMPARE(form.ListBuf->count(), 61);
    // The picture on screen carries the stamp, and the file holds that picture.
    const QImage saved(QString::fromStdString(folder.File("EXPORT/Result.bmp").string()), "BMP");
    QCOMPARE(saved.size(), QSize(500, 300));
    QVERIFY(saved.convertToFormat(QImage::Format_RGB32) ==
            form.Picture().Image().convertToFormat(QImage::Format_RGB32));
    QVERIFY(form.Picture().Image() != before);
    QCOMPARE(form.Image1->pixmap().toImage().convertToFormat(QImage::Format_RGB32),
             form.Picture().Image().convertToFormat(QImage::Format_RGB32));
  }

  void ErrorInAHandlerIsShownAndSurvived() {
    ProgramFolder folder(WorkedExample());
    TForm1 form(folder.AppDir());
    StartUp(form);
    const std::string table = ReadFileBytes(folder.File("zNT.DBF"));
    std::error_code not_removed;
    std::filesystem::remove(folder.File("zNT.DBF"), not_removed);
#ifdef _WIN32
    if (not_removed) QSKIP("Windows does not let the table that the window holds open be deleted");
#endif
    QVERIFY2(!not_removed, not_removed.message().c_str());
    {
      BoxAnswerer answerer;
      QTest::mouseClick(form.SpeedButton1, Qt::LeftButton);
      QTRY_COMPARE(answerer.Texts().size(), 1);
      QVERIFY(answerer.Texts()[0].contains("zNT.DBF"));
    }
    // The window goes on; with the table back the command works.
    WriteFileBytes(folder.File("zNT.DBF"), table);
    QTest::mouseClick(form.SpeedButton1, Qt::LeftButton);
    QVERIFY(std::filesystem::exists(folder.File("!Res.txt")));
    QVERIFY(form.Timer1->isActive());
  }

  void ErrorInCreationLeavesTheWindowStanding() {
    ProgramFolder folder({}, /*with_table=*/false);
    BoxAnswerer answerer;
    TForm1 form(folder.AppDir());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTRY_COMPARE(answerer.Texts().size(), 1);
    QVERIFY(answerer.Texts()[0].contains("zNT.DBF"));
    // The alias was registered before the table failed; the later steps did not run.
    QVERIFY(std::filesystem::exists(folder.EngineConfigFile()));
    QVERIFY(!form.Table1->IsOpen());
    QVERIFY(!form.Timer1->isActive());
    QTest::qWait(250);
    QCOMPARE(form.LabelTime->text(), U("..."));
    QVERIFY(!form.isMaximized());
    QCOMPARE(form.DBGrid1->model()->rowCount(), 0);
    QVERIFY(!form.DBNavigator1->Button(NavigatorGlyph::kInsert)->isEnabled());
  }

  void ErrorInTheFirstTickStopsTheClock() {
    ProgramFolder folder(WorkedExample());
    // A log "file" that exists but cannot be read.
    std::filesystem::create_directory(folder.File("!Res.txt"));
    BoxAnswerer answerer;
    TForm1 form(folder.AppDir());
    StartUp(form);
    QTRY_COMPARE(answerer.Texts().size(), 1);
    QVERIFY(!form.Timer1->isActive());
    QVERIFY(!form.GraphEnabled);
    QCOMPARE(form.GraphDrawCount(), 0);
    const QString clock = form.LabelTime->text();
    QVERIFY(clock != U("..."));
    QTest::qWait(1200);
    QCOMPARE(form.LabelTime->text(), clock);
    // A double click still draws the graph.
    QTest::mouseDClick(form.Image1, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QVERIFY(form.GraphEnabled);
    QVERIFY(form.GraphDrawCount() >= 1);
  }
};

ZNT_WINDOW_TEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
