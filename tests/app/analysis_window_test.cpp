// The analysis window: opened by its button and F10, showing the analysis of the table
// after a calculation, following grid changes, keeping its inputs beside the table and
// copying the whole analysis.
#include "app/analysis_window.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSplitter>
#include <QTableView>
#include <QToolButton>

#include "app/analysis_points_model.h"
#include "app/data_source.h"
#include "app/main_window.h"
#include "app/station_form.h"
#include "core/table_cursor.h"
#include "errors/operator_error.h"
#include "form_parts.h"
#include "locale_texts/locale_texts.h"
#include "plot/calibration_plot.h"
#include "window_fixture.h"

using namespace znt;
using namespace znt::testing;

namespace {

QString WithSeparator(QString text) {
  return text.replace(QLatin1Char(','), QLatin1Char(SystemDecimalSeparator()));
}

}  // namespace

class AnalysisWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QuietPlatformNotes(); }

  void ButtonSitsAfterTheExportButton() {
    ProgramFolder folder(WorkedExample());
    TForm1 form(folder.AppDir());
    ShowWindow(form);
    QCOMPARE(SpeedButton3(form)->geometry(), QRect(288, 2, 23, 22));
    QCOMPARE(SpeedButton3(form)->toolTip(), U("Анализ результата"));
    QCOMPARE(SpeedButton3(form)->accessibleName(), U("Анализ результата"));
    QCOMPARE(SpeedButton3(form)->icon().pixmap(16, 16).size(), QSize(16, 16));
    QCOMPARE(SpeedButton3(form)->focusPolicy(), Qt::TabFocus);
  }

  void ShowsTheAnalysisAfterACalculation() {
    ProgramFolder folder(WorkedExample());
    const std::string ini_before = "[GRAPH]\nWidth=500\nHeight=300\n";
    WriteFileBytes(folder.File("zNT.ini"), ini_before);
    TForm1 form(folder.AppDir());
    StartUp(form);
    QTest::keyClick(&form, Qt::Key_F10);

    AnalysisWindow* analysis = form.findChild<AnalysisWindow*>(QStringLiteral("FormAnalysis"));
    QVERIFY(analysis);
    QTRY_VERIFY(analysis->isVisible());
    QVERIFY(!analysis->isModal());
    QCOMPARE(analysis->windowTitle(), U("Анализ"));
    // Before the calculation all six points are in the fit; the calculation follows.
    QVERIFY(analysis->VelocityLabel->text().startsWith(
        WithSeparator(U("Vпот = 2,3 ± 2,2 м/ч (95 %: -3,2 … 9,5)"))));
    QTest::mouseClick(SpeedButton1(form), Qt::LeftButton);
    // The result first, in large type; the numbers with the digits their errors allow.
    QTRY_COMPARE(analysis->VelocityLabel->text(),
                 WithSeparator(U("Vпот = 2,57 ± 0,47 м/ч (95 %: 1,13 … 4,11)")));
    QVERIFY(analysis->VelocityLabel->font().pointSizeF() >
            analysis->LineLabel->font().pointSizeF());
    QVERIFY(analysis->LineLabel->text().contains(WithSeparator(U("1,991 ± 0,023"))));
    QVERIFY(analysis->LineLabel->text().contains(WithSeparator(U("5,12 ± 0,88"))));
    QVERIFY(analysis->LineLabel->text().contains(WithSeparator(U(">0,94<"))));
    QVERIFY(analysis->LineLabel->text().contains(WithSeparator(U("0,99961"))));
    QVERIFY(!analysis->LineLabel->text().contains(WithSeparator(U("0,940064"))));
    QVERIFY(analysis->IntervalsLabel->text().contains(WithSeparator(U("1,08 … 4,06"))));
    QVERIFY(analysis->IntervalsLabel->text().contains(WithSeparator(U("1,13 … 4,11"))));
    // Two branches: their velocity and threshold first, in large type; the plot shows them.
    analysis->CheckBranches->setChecked(true);
    QTRY_VERIFY(analysis->BranchesResultLabel->isVisible());
    QCOMPARE(analysis->BranchesResultLabel->text(),
             WithSeparator(U("v = 2,57 ± 0,47")) + U(" м/ч, порог v_th неизвестен"));
    QVERIFY(analysis->BranchesResultLabel->y() < analysis->VelocityLabel->y());
    QVERIFY(analysis->PlotView->Series().positive_branch.has_value());
    analysis->CheckBranches->setChecked(false);
    QTRY_VERIFY(!analysis->BranchesResultLabel->isVisible());
    QVERIFY(!analysis->PlotView->Series().positive_branch.has_value());
    // The plot shows the same analysis: −VPOT and its label.
    QCOMPARE(analysis->PlotView->Series().vpot_label,
             WithSeparator(U("Vпот = 2,57 ± 0,47 м/ч")).toStdString());
    // Six included points; the one the calculation rejected is marked as such.
    const AnalysisPointsModel& points = *analysis->PointsModel;
    QCOMPARE(points.rowCount(), 6);
    QCOMPARE(points.index(3, AnalysisPointsModel::kMark).data().toString(), U("отбракована"));
    QCOMPARE(points.index(0, AnalysisPointsModel::kMark).data().toString(), QString());
    QCOMPARE(points.index(3, AnalysisPointsModel::kResidual).data().toString(),
             WithSeparator(U("-9,744")));

    // The flow rate from the inputs, kept beside the table and never in zNT.ini.
    analysis->EditID->setText(QStringLiteral("150"));
    QTRY_VERIFY(analysis->RateLabel->text().contains(U("м³/сут")));
    QVERIFY(analysis->RateLabel->text().contains(WithSeparator(U("0,90 ± 0,16"))));
    QTRY_VERIFY(std::filesystem::exists(folder.File("zNT-station.ini")));
    QVERIFY(ReadFileBytes(folder.File("zNT-station.ini")).find("ID=150") != std::string::npos);
    QCOMPARE(ReadFileBytes(folder.File("zNT.ini")), ini_before);

    // A grid change: point 1 left out of the fit shows at once.
    DataSource1(form)->MoveToRecordAtRow(0);
    DataSource1(form)->SetField(Field::METKA, std::int32_t{0});
    DataSource1(form)->Post();
    QTRY_COMPARE(points.rowCount(), 5);

    QTest::mouseClick(analysis->ButtonCopy, Qt::LeftButton);
    const QString copied = QApplication::clipboard()->text();
    QCOMPARE(copied, analysis->ReportText());
    // Name, value and unit per line, for a spreadsheet; then the points with a header.
    const QStringList lines = copied.split(QLatin1Char('\n'));
    QVERIFY(lines.contains(U("Папка\t") + QString::fromStdString(folder.AppDir()) + U("\t")));
    QVERIFY(lines.contains(U("Внутренний диаметр ID\t150\tмм")));
    QVERIFY(lines.contains(WithSeparator(U("VPCF\t0,83\t"))));
    QVERIFY(lines.contains(U("Вязкость\t—\tмПа·с")));
    const QRegularExpression rate(WithSeparator(U("^Q\t\\d+,\\d+\tм³/сут$")));
    const QRegularExpression rate_u(WithSeparator(U("^u\\(Q\\)\t\\d+,\\d+\tм³/сут$")));
    QCOMPARE(lines.filter(rate).size(), 1);
    QCOMPARE(lines.filter(rate_u).size(), 1);
    QVERIFY(copied.contains(U("\nN\tV, м/час\tЗначение\t")));
    QCOMPARE(lines.filter(U("отбракована")).size(), 1);  // the points' table too
    for (const QString& line : lines) {
      QVERIFY2(line.count(QLatin1Char('\t')) <= AnalysisPointsModel::kColumnCount - 1,
               qPrintable(line));
    }
  }

  void PlotFollowsEachStoredChangeAndTheGridsRow() {
    ProgramFolder folder(WorkedExample());
    TForm1 form(folder.AppDir());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.SpeedButton3Click();
    AnalysisWindow* analysis = form.findChild<AnalysisWindow*>(QStringLiteral("FormAnalysis"));
    QVERIFY(QTest::qWaitForWindowExposed(analysis));
    const CalibrationPlot& plot = *analysis->PlotView;
    QCOMPARE(plot.Series().points.size(), 6u);
    // A grid store: the value of point 2 changes, the plot and the numbers follow, and no
    // calculation ran (the stored results stay).
    const FieldValue stored_vpot = DataSource1(form)->DataSet().RecordAt(0)[Field::VPOT];
    DataSource1(form)->MoveToRecordAtRow(1);
    DataSource1(form)->SetField(Field::Y, 50.0);
    DataSource1(form)->Post();
    QTRY_COMPARE(plot.Series().points[1].y, 50.0);
    // An undo is a stored change like any other; the redo too.
    form.UndoChange();
    QTRY_COMPARE(plot.Series().points[1].y, 44.0);
    form.RedoChange();
    QTRY_COMPARE(plot.Series().points[1].y, 50.0);
    QVERIFY(DataSource1(form)->DataSet().RecordAt(0)[Field::VPOT] == stored_vpot);
    // The grid's current record is marked on the plot and in the points' table.
    QTRY_COMPARE(plot.MarkedRecord(), std::optional<int>(1));
    QCOMPARE(analysis->PointsTable->selectionModel()->selectedRows().value(0).row(), 1);
    // A delete and an insert follow as well.
    DataSource1(form)->MoveToRecordAtRow(5);
    DataSource1(form)->Delete();
    QTRY_COMPARE(plot.Series().points.size(), 5u);
    // A click on a point makes its record the grid's current one.
    const PlotPoint& fourth = plot.Series().points[3];
    const QPoint at(qRound(plot.ValueRect()->axis(QCPAxis::atBottom)->coordToPixel(fourth.x)),
                    qRound(plot.ValueRect()->axis(QCPAxis::atLeft)->coordToPixel(fourth.y)));
    QTest::mouseClick(analysis->PlotView, Qt::LeftButton, Qt::NoModifier, at);
    QTRY_COMPARE(DataSource1(form)->DataSet().Position(), 3);
    QTRY_COMPARE(plot.MarkedRecord(), std::optional<int>(3));
  }

  void ToolWindowThatEscClosesAndF10BringsBack() {
    ProgramFolder folder(WorkedExample());
    TForm1 form(folder.AppDir());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTRY_VERIFY(!form.FirstTick);
    QTest::keyClick(&form, Qt::Key_F10);
    AnalysisWindow* analysis = form.findChild<AnalysisWindow*>(QStringLiteral("FormAnalysis"));
    QTRY_VERIFY(analysis->isVisible());
    QCOMPARE(analysis->windowType(), Qt::Tool);
    QCOMPARE(analysis->parentWidget(), &form);
    analysis->activateWindow();
    QTRY_VERIFY(analysis->isActiveWindow());
    // The splitter's sizes are kept for the next window.
    analysis->SplitterAnalysis->setSizes({300, 100, 400});
    const QList<int> sizes = analysis->SplitterAnalysis->sizes();
    QTest::keyClick(analysis, Qt::Key_Escape);
    QTRY_VERIFY(!analysis->isVisible());
    form.activateWindow();
    QTRY_VERIFY(form.isActiveWindow());
    QTest::keyClick(&form, Qt::Key_F10);
    QTRY_VERIFY(analysis->isVisible());
    AnalysisWindow second(DataSource1(form)->DataSet(), *DataSource1(form), folder.AppDir(), ',',
                          &form);
    second.show();
    QVERIFY(QTest::qWaitForWindowExposed(&second));
    QCOMPARE(second.SplitterAnalysis->sizes(), sizes);
  }

  void SavesThePlotInEachFormat() {
    ProgramFolder folder(WorkedExample());
    TForm1 form(folder.AppDir());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.SpeedButton3Click();
    AnalysisWindow* analysis = form.findChild<AnalysisWindow*>(QStringLiteral("FormAnalysis"));
    QVERIFY(QTest::qWaitForWindowExposed(analysis));
    const QSize size = analysis->PlotView->size();
    const double ratio = analysis->PlotView->devicePixelRatioF();
    analysis->SavePlotTo(QString::fromStdString(folder.File("plot.png").u8string()));
    QImage png(QString::fromStdString(folder.File("plot.png").u8string()));
    QCOMPARE(png.size(), QSize(qRound(size.width() * ratio), qRound(size.height() * ratio)));
    analysis->SavePlotTo(QString::fromStdString(folder.File("plot.pdf").u8string()));
    QVERIFY(ReadFileBytes(folder.File("plot.pdf")).rfind("%PDF-", 0) == 0);
    bool refused = false;
    try {
      analysis->SavePlotTo(QString::fromStdString(folder.File("plot.gif").u8string()));
    } catch (const OperatorError& error) {
      refused = QString::fromStdString(error.Russian()).contains(U(".png, .svg или .pdf"));
    }
    QVERIFY(refused);
    QVERIFY(!std::filesystem::exists(folder.File("plot.gif")));
  }

  void RemembersItsInputs() {
    ProgramFolder folder(WorkedExample());
    WriteFileBytes(folder.File("zNT-analysis.ini"), "[Rate]\nID=100\nVPCF=0.5\n");
    TForm1 form(folder.AppDir());
    ShowWindow(form);
    form.SpeedButton3Click();
    AnalysisWindow* analysis = form.findChild<AnalysisWindow*>(QStringLiteral("FormAnalysis"));
    QCOMPARE(analysis->EditID->text(), QStringLiteral("100"));
    QCOMPARE(analysis->EditVPCF->text(), WithSeparator(QStringLiteral("0,5")));
    // Fewer than three points: said in Russian, no numbers.
    DataSource1(form)->MoveToRecordAtRow(0);
    for (int row = 0; row < 4; ++row) {
      DataSource1(form)->SetField(Field::METKA, std::int32_t{0});
      DataSource1(form)->Next();
    }
    DataSource1(form)->PostPending();
    QTRY_VERIFY(analysis->VelocityLabel->text().contains(U("хотя бы три точки")));
    QCOMPARE(analysis->PointsModel->rowCount(), 0);
    // The plot still shows the points, four of them left out, with the reason.
    QCOMPARE(analysis->PlotView->Series().points.size(), 6u);
    QVERIFY(!analysis->PlotView->Series().fit_line);
    QVERIFY(QString::fromStdString(analysis->PlotView->Series().message).contains(U("три точки")));
  }

  void DescriptionIsStoredBesideTheTableAndCaptioned() {
    ProgramFolder folder(WorkedExample());
    const QString caption = U("Обработка данных механической расходометрии (дебитометрии)");
    {
      TForm1 form(folder.AppDir());
      form.show();
      QVERIFY(QTest::qWaitForWindowExposed(&form));
      form.SpeedButton3Click();
      AnalysisWindow* analysis = form.findChild<AnalysisWindow*>(QStringLiteral("FormAnalysis"));
      TypeText(analysis->FormStation->EditWell, U("112"));
      TypeText(analysis->FormStation->EditDepth, WithSeparator(U("1500,5")));
      TypeText(analysis->FormStation->EditUnit, U("об/с"));
      QTRY_COMPARE(form.windowTitle(), caption + U(" — Скв. 112, ") + WithSeparator(U("1500,5 м")));
      const StationDescription stored = ReadStation(folder.File(""));
      QCOMPARE(stored.well, std::string("112"));
      QCOMPARE(stored.depth_m, std::optional<double>(1500.5));
      QCOMPARE(QString::fromStdString(stored.value_unit), U("об/с"));
      // The plot's value caption carries the unit, and the copy the description.
      QTRY_COMPARE(QString::fromStdString(analysis->PlotView->Series().value_caption),
                   U("Значение, об/с"));
      QVERIFY(analysis->ReportText().split(QLatin1Char('\n')).contains(U("Скважина\t112\t")));
      QCOMPARE(stored.vpcf, std::optional<double>(0.83));
      // A depth that is no number is said and not stored; the rest is.
      TypeText(analysis->FormStation->EditDepth, U("x"));
      TypeText(analysis->FormStation->EditField, U("Восточное"));
      QVERIFY(analysis->StoreInputs() == false);
      QVERIFY(analysis->FormStation->StationProblem->text().contains(U("Глубина")));
      QCOMPARE(ReadStation(folder.File("")).depth_m, std::optional<double>(1500.5));
      QCOMPARE(QString::fromStdString(ReadStation(folder.File("")).field), U("Восточное"));
    }
    // The next start shows it at once, and the window's fields hold it.
    TForm1 form(folder.AppDir());
    QCOMPARE(form.windowTitle(), caption + U(" — Скв. 112, ") + WithSeparator(U("1500,5 м")));
    form.SpeedButton3Click();
    AnalysisWindow* analysis = form.findChild<AnalysisWindow*>(QStringLiteral("FormAnalysis"));
    QCOMPARE(analysis->FormStation->EditField->text(), U("Восточное"));
  }

  void DamagedDescriptionIsSaidAndKept() {
    ProgramFolder folder(WorkedExample());
    const std::string damaged = "[Station]\nWell=7\nDepth=deep\n";
    WriteFileBytes(folder.File("zNT-station.ini"), damaged);
    TForm1 form(folder.AppDir());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.SpeedButton3Click();
    AnalysisWindow* analysis = form.findChild<AnalysisWindow*>(QStringLiteral("FormAnalysis"));
    QVERIFY(analysis->FormStation->StationProblem->isVisibleTo(analysis));
    QVERIFY(analysis->FormStation->StationProblem->text().contains(U("повреждено: строка 3")));
    TypeText(analysis->FormStation->EditWell, U("8"));
    QVERIFY(analysis->StoreInputs() == false);
    QCOMPARE(ReadFileBytes(folder.File("zNT-station.ini")), damaged);
    // The analysis itself still runs.
    QVERIFY(analysis->VelocityLabel->text().startsWith(U("Vпот = ")));
  }
};

ZNT_WINDOW_TEST_MAIN(AnalysisWindowTest)
#include "analysis_window_test.moc"
