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
#include "form_parts.h"
#include "window_fixture.h"

using namespace znt;
using namespace znt::testing;

namespace {

// Shows the window and waits for its first tick.
void StartUp(TForm1& form) {
  // A failed check in here ends this helper, not the test that called it. The second wait runs the
  // event loop until the tick has come; the flag falls even if that tick ends in an error, so the
  // failure tests can use this too.
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  QTRY_VERIFY(!form.FirstTick);
}

// The stored value of a field of the record at `row` (NUM order), read as another
// program would read the table file.
FieldValue Stored(const ProgramFolder& folder, int row, Field field) {
  // A second cursor on the same file sees what has been stored, not an edit still open in the
  // window. Rows count from 0.
  TableCursor cursor(TableAtPath(folder.File("zNT.DBF")));
  cursor.Open();
  return cursor.RecordAt(row)[field];
}

// Stands in the test data for a size that depends on Panel2, which is not known until the window
// is maximised. It is far from the real sizes used, among them -50 and 0.
constexpr int kDefault = -1000000;

int NonWhitePixels(const QImage& image) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y) {
    // The mask drops the alpha byte, so opaque white 0xFFFFFFFF counts as white; the comparison
    // adds 1 or 0.
    for (int x = 0; x < image.width(); ++x) count += (image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
  }
  return count;
}

// The pointer moving over a widget, delivered at once.
void MovePointer(QWidget* widget, QPoint at) {
  // The event is built by hand with no button held, so the result does not depend on where the
  // real pointer is.
  QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(widget->mapToGlobal(at)), Qt::NoButton,
                   Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &move);
}

// Types `text` into the grid's cell and leaves the editor open.
void TypeIntoCell(TForm1& form, int row, int column, const QString& text) {
  DbGrid& grid = *DBGrid1(form);
  grid.setFocus();
  const QModelIndex cell = grid.model()->index(row, column);
  // The cell must be in view before its rectangle is used: a click outside the viewport would not
  // select it.
  grid.scrollTo(cell);
  QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier,
                    grid.visualRect(cell).center());
  QCOMPARE(grid.currentIndex(), cell);
  QTest::keyClick(&grid, Qt::Key_F2);
  QLineEdit* editor = grid.OpenEditor();
  QVERIFY(editor);
  // The old text is selected so that typing replaces it instead of adding to it. Nothing confirms
  // the entry, so the record stays in editing until something else stores or refuses it.
  editor->selectAll();
  TypeText(editor, text);
}

}  // namespace

// Each test creates its ProgramFolder before the form, so the files outlive the window that uses
// them. A test that needs a known picture size or an earlier log writes that file before the first
// tick, which is when they are read.
class MainWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QuietPlatformNotes(); }

  void DesignBeforeTheFirstTick() {
    ProgramFolder folder(WorkedExample());
    TForm1 form(folder.AppDir());
    // Created, not yet ticked: nothing is drawn, the clock waits. No event has been
    // handled yet, so the tick cannot have come.
    QVERIFY(Table1(form)->IsOpen());
    QVERIFY(Timer1(form)->isActive());
    QCOMPARE(Timer1(form)->interval(), 100);
    QCOMPARE(Timer1(form)->timerType(), Qt::PreciseTimer);  // never early, as a coarse one may be
    // These are the values before any drawing: a scale of 0 means that the graph has not been laid
    // out, and a drawing of the example makes it positive.
    QVERIFY(form.FirstTick);
    QVERIFY(!form.GraphEnabled);
    QCOMPARE(form.View.MarginX, 25);
    QCOMPARE(form.View.ScaleX, 0.0);
    QCOMPARE(form.AppDir, folder.AppDir());
    // The tick is held back while the design is looked at: on a busy machine the window
    // can take longer than 100 ms to show, and the tick would maximise it first.
    Timer1(form)->stop();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.windowTitle(), U("Обработка данных механической расходометрии (дебитометрии)"));
    // The heights below add up to this one: 231 for Panel2, 3 for a splitter handle, 299 for
    // Panel3 and 20 for Panel1 give 553.
    QCOMPARE(form.size(), QSize(782, 553));
    QCOMPARE(Panel2(form)->size(), QSize(782, 231));
    QCOMPARE(Panel3(form)->height(), 299);
    QCOMPARE(Panel1(form)->height(), 20);
    QCOMPARE(GroupBox2(form)->width(), 176);
    QCOMPARE(Panel4(form)->width(), 599);
    QCOMPARE(DBGrid1(form)->height(), 144);
    QCOMPARE(Panel5(form)->height(), 26);
    QCOMPARE(DBNavigator1(form)->size(), QSize(183, 22));
    QCOMPARE(SpeedButton1(form)->geometry(), QRect(208, 2, 23, 22));
    QCOMPARE(SpeedButton2(form)->geometry(), QRect(248, 2, 23, 22));
    QCOMPARE(SE_W(form)->geometry(), QRect(64, 24, 65, 22));
    QCOMPARE(SE_H(form)->geometry(), QRect(64, 48, 65, 22));
    QCOMPARE(Label1(form)->pos(), QPoint(4, 8));
    QCOMPARE(Label2(form)->pos(), QPoint(8, 29));
    QCOMPARE(Label3(form)->pos(), QPoint(8, 53));
    QVERIFY(Label1(form)->font().bold());
    // ListBuf is filled by the export but not meant for the operator, so it stays hidden.
    QVERIFY(!ListBuf(form)->isVisible());
    QCOMPARE(Image1(form)->size(), QSize(113, 105));
    // LabelXY stands at the right end of the tool strip.
    QCOMPARE(LabelXY(form)->geometry().right(), Panel5(form)->width() - 3);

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
      // Captions belong to two kinds of control: a group box has a title, a label has a text. The
      // check above keeps a missing control from being dereferenced here.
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
      // Looked up as widgets, since tool tips and accessible names are properties of QWidget,
      // whatever the control's own class.
      auto* control = form.findChild<QWidget*>(hint.name);
      QVERIFY2(control, hint.name);
      QCOMPARE(control->toolTip(), hint.text);
      // Every button and control is named for assistive technology by its hint.
      QCOMPARE(control->accessibleName(), hint.text);
    }
    for (QToolButton* button : DBNavigator1(form)->findChildren<QToolButton*>()) {
      QVERIFY(!button->accessibleName().isEmpty());
      QCOMPARE(button->accessibleName(), button->toolTip());
      // Tab reaches it; a click leaves the focus where it is (an edit open in the grid).
      QCOMPARE(button->focusPolicy(), Qt::TabFocus);
    }
    QCOMPARE(SpeedButton1(form)->focusPolicy(), Qt::TabFocus);
    QCOMPARE(SpeedButton2(form)->focusPolicy(), Qt::TabFocus);
    // The count is checked too, because the loop above would pass with no buttons found.
    QCOMPARE(DBNavigator1(form)->findChildren<QToolButton*>().size(), 8);
    QVERIFY(!SpeedButton1(form)->icon().isNull());
    QVERIFY(!SpeedButton2(form)->icon().isNull());

    for (NavySplitter* splitter : {Splitter1(form), Splitter2(form), Splitter3(form)}) {
      QCOMPARE(splitter->handleWidth(), 3);
      // Handle 0 of a QSplitter is always hidden; the first one that can be dragged has index 1.
      // Its colour is sampled in the middle, away from the edges.
      const QImage handle = splitter->handle(1)->grab().toImage();
      QCOMPARE(handle.pixelColor(handle.width() / 2, handle.height() / 2), QColor(0, 0, 128));
    }
    QVERIFY(ScrollBox1(form)->horizontalScrollBar()->hasTracking());
    QVERIFY(ScrollBox1(form)->verticalScrollBar()->hasTracking());
    // Without tracking, Qt delivers moves only while a button is held, and the readout would not
    // follow a free pointer.
    QVERIFY(Image1(form)->hasMouseTracking());
    QCOMPARE(DBGrid1(form)->palette().color(QPalette::Base), QColor(192, 192, 192));
    QCOMPARE(ListRes(form)->font().pointSize(), 8);  // its characters: LogFontIsFixedPitch
    // Long lines wrap at the width of the box, so it needs no horizontal scroll bar.
    QCOMPARE(ListRes(form)->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    QCOMPARE(ListRes(form)->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QVERIFY(!ListRes(form)->isReadOnly());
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
    const QFontMetrics log_metrics(ListRes(form)->font());
    // In a proportional font these two letters differ most plainly. The Cyrillic letter is
    // measured as well, since it could come from a substitute font of another width.
    QCOMPARE(log_metrics.horizontalAdvance('i'), log_metrics.horizontalAdvance('W'));
    QCOMPARE(log_metrics.horizontalAdvance(U("ж")), log_metrics.horizontalAdvance('W'));
  }

  void GridColumns() {
    ProgramFolder folder(WorkedExample());
    TForm1 form(folder.AppDir());
    // The window is not shown: creating it opens the table, so the model already has its 6 rows.
    const QAbstractItemModel& model = *DBGrid1(form)->model();
    const QStringList titles = {U("Nточки"),      U("V(м/час)"),        U("Значение(измер)"),
                                U("(расчетное)"), U("Коэфф.Анорм.(1)"), U("Коэфф.Анорм.(2)"),
                                U("1-Брак"),      U("1-учитывать"),     U("Примечание")};
    QCOMPARE(model.columnCount(), 9);
    QCOMPARE(model.rowCount(), 6);
    for (int column = 0; column < 9; ++column) {
      QCOMPARE(model.headerData(column, Qt::Horizontal).toString(), titles[column]);
    }
    // The role holds horizontal and vertical flags together; the mask leaves the horizontal part,
    // so vertical centring does not upset the comparison.
    const auto alignment = [&](int column) {
      return Qt::Alignment(model.index(0, column).data(Qt::TextAlignmentRole).toInt()) &
             Qt::AlignHorizontal_Mask;
    };
    QCOMPARE(alignment(0), Qt::AlignHCenter);
    QCOMPARE(alignment(1), Qt::AlignRight);
    QCOMPARE(alignment(2), Qt::AlignHCenter);
    QCOMPARE(alignment(8), Qt::AlignLeft);
    // The note column is 24 characters wide, the flags 3 (widened to their titles).
    const int character = DBGrid1(form)->fontMetrics().averageCharWidth();
    // The bounds leave room for cell margins. With an average character of 7 pixels the column
    // must be at least 168 and less than 192 pixels wide.
    QVERIFY(DBGrid1(form)->columnWidth(8) >= 24 * character);
    QVERIFY(DBGrid1(form)->columnWidth(8) < 26 * character + 10);
    QVERIFY(DBGrid1(form)->columnWidth(1) >= 10 * character);
    QCOMPARE(model.index(1, 1).data().toString(), QString("20"));
    QCOMPARE(model.index(1, 7).data().toString(), QString("1"));
    QCOMPARE(model.index(1, 3).data().toString(), QString());
  }

  void FirstTick_data() {
    QTest::addColumn<QByteArray>("ini");  // empty: no zNT.ini
    QTest::addColumn<int>("width");       // kDefault: width of Panel2 less 24
    QTest::addColumn<int>("height");      // kDefault: height of Panel2 less 24
    QTest::newRow("no settings file") << QByteArray() << kDefault << kDefault;
    // Hexadecimal is accepted: 0x258 is 2 * 256 + 5 * 16 + 8 = 600.
    QTest::newRow("hex width, decimal height")
        << QByteArray("[GRAPH]\r\nWidth=0x258\r\nHeight=400\r\n") << 600 << 400;
    // Section and key are found whatever their case and with blanks around the equals sign. A
    // value that is not a number gives the default for that key alone: the height is still read.
    QTest::newRow("width not a number")
        << QByteArray("[Graph]\nWidth=abc\nheight = 300\n") << kDefault << 300;
    // Both are valid numbers, so they are kept in the edits and do not give way to the default.
    QTest::newRow("negative and zero") << QByteArray("[GRAPH]\nWidth=-50\nHeight=0\n") << -50 << 0;
  }

  void FirstTick() {
    QFETCH(QByteArray, ini);
    QFETCH(int, width);
    QFETCH(int, height);
    ProgramFolder folder(WorkedExample());
    if (!ini.isEmpty()) WriteFileBytes(folder.File("zNT.ini"), ini.toStdString());
    // Started before the window is created, so the time measured covers the whole interval of the
    // timer and cannot fall below 100 ms.
    QElapsedTimer since_creation;
    since_creation.start();
    TForm1 form(folder.AppDir());
    StartUp(form);
    QVERIFY(since_creation.elapsed() >= 100);

    QVERIFY(form.isMaximized());
    // Wider than the design width, so maximising has reached the panel. The defaults are worked
    // out from its size next, and would be wrong if taken earlier.
    QVERIFY(Panel2(form)->width() > 782);
    if (width == kDefault) width = Panel2(form)->width() - 24;
    if (height == kDefault) height = Panel2(form)->height() - 24;
    QCOMPARE(SE_W(form)->Value(), width);
    QCOMPARE(SE_H(form)->Value(), height);
    QCOMPARE(SE_W(form)->Text(), QString::number(width));
    QVERIFY(form.GraphEnabled);
    // Drawn once, at the size read.
    QCOMPARE(form.GraphDrawCount(), 1);
    // A negative size makes an empty picture, while the edit keeps the number: with -50 the edit
    // shows -50 and the picture is 0 wide.
    QCOMPARE(form.Picture().Width(), std::max(width, 0));
    QCOMPARE(form.Picture().Height(), std::max(height, 0));
    QCOMPARE(Image1(form)->size(), QSize(std::max(width, 0), std::max(height, 0)));
    if (width > 100 && height > 100) {
      QVERIFY(NonWhitePixels(form.Picture().Image()) > 100);
      QVERIFY(form.View.ScaleX > 0.0);
    }
    // The same timer serves twice: a single wait of 100 ms for the first tick, then the clock once
    // per second.
    QCOMPARE(Timer1(form)->interval(), 1000);
    QVERIFY(Timer1(form)->isActive());
    QVERIFY(LabelTime(form)->text() != U("..."));
    QVERIFY(ListRes(form)->toPlainText().isEmpty());
    // The settings file is only read.
    if (ini.isEmpty()) {
      QVERIFY(!std::filesystem::exists(folder.File("zNT.ini")));
    } else {
      // Compared byte for byte, so a file rewritten with the same meaning but other line ends or
      // spacing would fail too.
      QCOMPARE(QByteArray::fromStdString(ReadFileBytes(folder.File("zNT.ini"))), ini);
    }
  }

  void FirstTickLoadsTheLastLog() {
    ProgramFolder folder(WorkedExample());
    WriteFileBytes(folder.File("!Res.txt"),
                   Cp("Дата расчета=01.11.2002 10:00:00\r\n\r\nVпот=1,5\r\n"));
    TForm1 form(folder.AppDir());
    StartUp(form);
    // The box joins the lines with LF, keeps the empty one, and adds no empty line for the final
    // CR LF of the file.
    QCOMPARE(ListRes(form)->toPlainText(), U("Дата расчета=01.11.2002 10:00:00\n\nVпот=1,5"));
  }

  void ClockRunsOncePerSecond() {
    ProgramFolder folder(WorkedExample());
    TForm1 form(folder.AppDir());
    StartUp(form);
    const QString first = LabelTime(form)->text();
    // The limit leaves room for two ticks, so one late tick on a busy machine does not fail the
    // test. Later ticks change the clock alone: the count of drawings stays at 1.
    QTRY_VERIFY_WITH_TIMEOUT(LabelTime(form)->text() != first, 2500);
    QCOMPARE(form.GraphDrawCount(), 1);
  }

  void NothingIsDrawnBeforeTheFirstTick() {
    ProgramFolder folder(WorkedExample());
    TForm1 form(folder.AppDir());
    // The first tick is kept from coming, so the changes below meet a graph that is not yet
    // enabled. After that tick, either of them would draw.
    Timer1(form)->stop();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    SE_W(form)->SetValue(300);
    form.resize(700, 500);
    // Lets the pending resize events arrive; without the wait the count could be 0 just because
    // nothing had been handled.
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
    // Text that is not yet a number is what the operator has while retyping a size: nothing is
    // drawn and the picture stays 400 wide.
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
    // Counted after the cell was opened, so the difference below is due to the change of the size
    // alone.
    const int draws_before = form.GraphDrawCount();
    SE_W(form)->SetText(text);
    QVERIFY(!Table1(form)->IsEditing());
    QCOMPARE(Stored(folder, 0, Field::PRIM), FieldValue(znt::testing::CpText("примечание")));
    QCOMPARE(form.GraphDrawCount(), draws_before + (draws ? 1 : 0));
    QCOMPARE(form.Picture().Width(), picture_width);
    // An empty text and a lone minus read as 0, which is also what toInt() returns for them. The
    // value alone therefore cannot tell them from a typed 0; the drawing count does.
    QCOMPARE(SE_W(form)->Value(), text.toInt());
    // A change of size is not written back to the settings, and no temporary file is left beside
    // them.
    QVERIFY(!std::filesystem::exists(folder.File("zNT.ini.tmp")));
    QCOMPARE(ReadFileBytes(folder.File("zNT.ini")),
             std::string("[GRAPH]\nWidth=400\nHeight=300\n"));
  }

  // The operator reads why in Russian, and the picture drawn before stays.
  void PictureTooLargeIsRefusedInRussian() {
    ProgramFolder folder(WorkedExample());
    WriteFileBytes(folder.File("zNT.ini"), "[GRAPH]\nWidth=400\nHeight=300\n");
    TForm1 form(folder.AppDir());
    StartUp(form);
    BoxAnswerer answerer;
    // The number still fits a 32-bit int, whose limit is 2147483647, so it passes as a width and
    // is refused for the size of the picture. The box is waited for, as it may come later than
    // this call.
    SE_W(form)->SetText(QStringLiteral("2000000000"));
    QTRY_COMPARE(answerer.Texts().size(), 1);
    QCOMPARE(answerer.Texts()[0],
             U("Нельзя создать рисунок 2000000000 x 300 пикселей: он слишком велик"));
    QCOMPARE(form.Picture().Width(), 400);
  }

  void DoubleClickFitsTheGraphToItsPanel() {
    ProgramFolder folder(WorkedExample());
    // Both sizes must differ from the fitted ones, otherwise an edit would not change and the
    // count of three drawings below would not hold.
    WriteFileBytes(folder.File("zNT.ini"), "[GRAPH]\nWidth=300\nHeight=200\n");
    TForm1 form(folder.AppDir());
    StartUp(form);
    const int draws_before = form.GraphDrawCount();
    QTest::mouseDClick(Image1(form), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    QCOMPARE(SE_W(form)->Value(), Panel2(form)->width() - 24);
    QCOMPARE(SE_H(form)->Value(), Panel2(form)->height() - 24);
    QCOMPARE(form.Picture().Width(), Panel2(form)->width() - 24);
    QCOMPARE(form.Picture().Height(), Panel2(form)->height() - 24);
    // Once for each size edit that changed, and once more at the end.
    QCOMPARE(form.GraphDrawCount(), draws_before + 3);
    // Fitting again changes no text: drawn once.
    QTest::mouseDClick(Image1(form), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    QCOMPARE(form.GraphDrawCount(), draws_before + 4);
  }

  void ResizingRedrawsAtTheSameSize() {
    ProgramFolder folder(WorkedExample());
    WriteFileBytes(folder.File("zNT.ini"), "[GRAPH]\nWidth=300\nHeight=200\n");
    TForm1 form(folder.AppDir());
    StartUp(form);
    const int draws_before = form.GraphDrawCount();
    // Dragging Splitter1 resizes Panel2.
    const QList<int> sizes = Splitter1(form)->sizes();
    // Moves 100 pixels from one side to the other with the total unchanged. The number of resize
    // events this causes is not fixed, so the test waits for at least one more drawing.
    Splitter1(form)->setSizes({sizes[0] - 100, sizes[1] + 100});
    QTRY_VERIFY(form.GraphDrawCount() > draws_before);
    QCOMPARE(form.Picture().Width(), 300);
    QCOMPARE(form.Picture().Height(), 200);
    QCOMPARE(SE_W(form)->Value(), 300);
  }

  void PointerReadout() {
    ProgramFolder folder({});
    WriteFileBytes(folder.File("zNT.ini"), "[GRAPH]\nWidth=400\nHeight=300\n");
    TForm1 form(folder.AppDir());
    // With the timer stopped, the readout can be tried before anything is drawn; the tick is then
    // run by a direct call at a known moment.
    Timer1(form)->stop();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // No graph has been drawn yet, so a position has no meaning and the label keeps its dots.
    MovePointer(Image1(form), QPoint(50, 50));
    QCOMPARE(LabelXY(form)->text(), U("..."));
    form.Timer1Timer();
    // An empty table drawn at 400 x 300: V = x - 25, value = 300 - y - 25.
    MovePointer(Image1(form), QPoint(100, 100));
    // At (100, 100): 100 - 25 = 75 and 300 - 100 - 25 = 175.
    QCOMPARE(LabelXY(form)->text(), U("V=75.0  Знач.=175.000"));
    // A pixel in the margins is read like any other, not cut off at zero: 0 - 25 = -25 and 300 -
    // 299 - 25 = -24.
    MovePointer(Image1(form), QPoint(0, 299));
    QCOMPARE(LabelXY(form)->text(), U("V=-25.0  Знач.=-24.000"));
  }

  void CloseStoresAnOpenEdit() {
    ProgramFolder folder(WorkedExample());
    TForm1 form(folder.AppDir());
    StartUp(form);
    TypeIntoCell(form, 2, 1, "35");
    // QWidget::close() returns true when the window has agreed to close, so a refused edit would
    // show up here.
    QVERIFY(form.close());
    QCOMPARE(Stored(folder, 2, Field::X), FieldValue(35.0));
  }

  void CloseIsRefusedWhileTheEditCannotBeStored() {
    ProgramFolder folder(WorkedExample());
    TForm1 form(folder.AppDir());
    StartUp(form);
    // Digits around a letter cannot be stored in a numeric field, so the close has an edit it
    // cannot finish.
    TypeIntoCell(form, 2, 1, "3x5");
    BoxAnswerer answerer;
    // Through the event system, as the window manager asks.
    QCloseEvent close;
    QApplication::sendEvent(&form, &close);
    QTRY_COMPARE(answerer.Texts().size(), 1);
    QVERIFY(answerer.Texts()[0].contains(U("не число")));
    // A new close event counts as accepted, so this shows that the window itself refused it. The
    // file still holds the old 30.
    QVERIFY(!close.isAccepted());
    QVERIFY(form.isVisible());
    // The edit is still there, with what was typed.
    QVERIFY(DBGrid1(form)->OpenEditor());
    QCOMPARE(DBGrid1(form)->OpenEditor()->text(), QString("3x5"));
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
    // The button takes no focus on a click, so the cell's editor is still open when the
    // calculation begins.
    QTest::mouseClick(SpeedButton1(form), Qt::LeftButton);

    QVERIFY(!Table1(form)->IsEditing());
    QCOMPARE(Stored(folder, 5, Field::Y), FieldValue(120.0));
    // The log box, and the same lines in the log file, in Windows-1251 with CR LF.
    const QString log = ListRes(form)->toPlainText();
    QVERIFY(log.startsWith(U("Дата расчета=")));
    QVERIFY(log.count(QLatin1Char('\n')) >= 10);
    const std::string file = ReadFileBytes(folder.File("!Res.txt"));
    QString expected = log;
    expected.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    // The box has no line break after its last line while the file ends with one, hence the CR LF
    // added here.
    QCOMPARE(file, Cp(expected.toStdString()) + "\r\n");
    // The grid shows the results the calculation stored.
    const QAbstractItemModel& model = *DBGrid1(form)->model();
    const double y1 = std::get<double>(Stored(folder, 0, Field::Y1));
    // The grid shows up to 15 significant digits with the decimal sign of the system; the expected
    // text is formed the same way, so the test holds under a comma or a point.
    QCOMPARE(model.index(0, 3).data().toString(),
             QString::number(y1, 'g', 15).replace('.', QLocale::system().decimalPoint()));
    // A monostate is a field without a value; the calculation must have stored one in VPOT.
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
    QTest::mouseClick(SpeedButton1(form), Qt::LeftButton);
    // QImage shares its pixels until one side changes them, so this copy keeps the picture as it
    // was before the stamp.
    const QImage before = form.Picture().Image();
    BoxAnswerer answerer;
    QTest::mouseClick(SpeedButton2(form), Qt::LeftButton);
    QTRY_COMPARE(answerer.Texts().size(), 1);
    // AppDir already ends with a separator, so EXPORT follows it directly; the message ends with
    // one as well.
    QCOMPARE(answerer.Texts()[0], U("Результат в папке : ") +
                                      QString::fromStdString(folder.AppDir()) + "EXPORT" +
                                      QChar::fromLatin1(kPathSeparator));
    const std::string report = ReadFileBytes(folder.File("EXPORT/Result.txt"));
    // The report has 55 lines besides one for each of the 6 records of the table. Each line ends
    // in LF, so counting them gives 61.
    QCOMPARE(std::count(report.begin(), report.end(), '\n'), 55 + 6);
    QVERIFY(report.find(Cp("РАСЧЕТ СКОРОСТИ ПОТОКА ФЛЮИДА В СКВАЖИНЕ")) != std::string::npos);
    QCOMPARE(static_cast<int>(form.ReportLines().size()), 61);
    QCOMPARE(ListBuf(form)->count(), 61);
    // The picture on screen carries the stamp, and the file holds that picture.
    const QImage saved(QString::fromStdString(folder.File("EXPORT/Result.bmp").string()), "BMP");
    QCOMPARE(saved.size(), QSize(500, 300));
    // Both sides are brought to one format, because an image read from a BMP may have another one
    // than the picture in memory.
    QVERIFY(saved.convertToFormat(QImage::Format_RGB32) ==
            form.Picture().Image().convertToFormat(QImage::Format_RGB32));
    QVERIFY(form.Picture().Image() != before);
    QCOMPARE(Image1(form)->pixmap().toImage().convertToFormat(QImage::Format_RGB32),
             form.Picture().Image().convertToFormat(QImage::Format_RGB32));
  }

  void ExportOfAnEmptyPictureWritesNothingAndNamesItsSize() {
    ProgramFolder folder(WorkedExample());
    // With a height of 0 the picture has a width but no pixels, and the message must give both
    // sizes.
    WriteFileBytes(folder.File("zNT.ini"), "[GRAPH]\nWidth=1566\nHeight=0\n");
    TForm1 form(folder.AppDir());
    StartUp(form);
    BoxAnswerer answerer;
    QTest::mouseClick(SpeedButton2(form), Qt::LeftButton);
    QTRY_COMPARE(answerer.Texts().size(), 1);
    QCOMPARE(answerer.Texts()[0], U("Нельзя сохранить пустой рисунок (1566 x 0 пикселей) в файл ") +
                                      QString::fromStdString(folder.AppDir()) + "EXPORT" +
                                      QChar::fromLatin1(kPathSeparator) + "Result.bmp");
    // The refusal comes before the folder is made, so a failed export leaves no empty EXPORT
    // behind.
    QVERIFY(!std::filesystem::exists(folder.File("EXPORT")));
  }

  void ErrorInAHandlerIsShownAndSurvived() {
    ProgramFolder folder(WorkedExample());
    TForm1 form(folder.AppDir());
    StartUp(form);
#ifdef _WIN32
    QSKIP(
        "on Windows a table deleted while the window holds it open stays until it is closed "
        "(its deletion is pending), so it cannot vanish under the window");
#endif
    const std::string table = ReadFileBytes(folder.File("zNT.DBF"));
    // This overload reports a failure through the error code instead of throwing, so the check
    // below can print the reason. The bytes of the table were kept to put it back later.
    std::error_code not_removed;
    std::filesystem::remove(folder.File("zNT.DBF"), not_removed);
    QVERIFY2(!not_removed, not_removed.message().c_str());
    {
      // The answerer ends with this block, so it covers the failing click and not the later one
      // that must succeed.
      BoxAnswerer answerer;
      QTest::mouseClick(SpeedButton1(form), Qt::LeftButton);
      QTRY_COMPARE(answerer.Texts().size(), 1);
      QVERIFY(answerer.Texts()[0].contains("zNT.DBF"));
    }
    // The window goes on; with the table back the command works.
    WriteFileBytes(folder.File("zNT.DBF"), table);
    QTest::mouseClick(SpeedButton1(form), Qt::LeftButton);
    // Shows that the second calculation ran far enough to write its log.
    QVERIFY(std::filesystem::exists(folder.File("!Res.txt")));
    QVERIFY(Timer1(form)->isActive());
  }

  void ErrorInCreationLeavesTheWindowStanding() {
    ProgramFolder folder({}, /*with_table=*/false);
    WriteFileBytes(folder.File("zNT.DBF"), "not a table");
    // Stands ready before the form, as the error arises while the window is being created.
    BoxAnswerer answerer;
    TForm1 form(folder.AppDir());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTRY_COMPARE(answerer.Texts().size(), 1);
    QVERIFY(answerer.Texts()[0].contains("zNT.DBF"));
    // The alias was registered before the table failed; the later steps did not run.
    QVERIFY(std::filesystem::exists(folder.EngineConfigFile()));
    QVERIFY(!Table1(form)->IsOpen());
    QVERIFY(!Timer1(form)->isActive());
    // Longer than two intervals of the first tick; had the clock been started, the label would
    // have changed and the window been maximised by now.
    QTest::qWait(250);
    QCOMPARE(LabelTime(form)->text(), U("..."));
    QVERIFY(!form.isMaximized());
    QCOMPARE(DBGrid1(form)->model()->rowCount(), 0);
    QVERIFY(!DBNavigator1(form)->Button(NavigatorGlyph::kInsert)->isEnabled());
  }

  void ErrorInTheFirstTickStopsTheClock() {
    ProgramFolder folder(WorkedExample());
    // A log "file" that exists but cannot be read.
    std::filesystem::create_directory(folder.File("!Res.txt"));
    BoxAnswerer answerer;
    TForm1 form(folder.AppDir());
    StartUp(form);
    QTRY_COMPARE(answerer.Texts().size(), 1);
    QVERIFY(!Timer1(form)->isActive());
    QVERIFY(!form.GraphEnabled);
    QCOMPARE(form.GraphDrawCount(), 0);
    // The time was shown before the log was loaded, so the label holds a real time although the
    // tick failed.
    const QString clock = LabelTime(form)->text();
    QVERIFY(clock != U("..."));
    // Longer than the clock's interval of one second, so a clock still running would have changed
    // the text.
    QTest::qWait(1200);
    QCOMPARE(LabelTime(form)->text(), clock);
    // A double click still draws the graph.
    QTest::mouseDClick(Image1(form), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QVERIFY(form.GraphEnabled);
    // The exact number depends on how many size edits the fit changes, so at least one drawing is
    // asked for.
    QVERIFY(form.GraphDrawCount() >= 1);
  }
};

ZNT_WINDOW_TEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
