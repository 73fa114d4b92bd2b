// The analysis window: opened by its button and F10, showing the analysis of the table
// after a calculation, following grid changes, keeping its inputs beside the table and
// copying the whole analysis.
#include "app/analysis_window.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

#include "app/analysis_points_model.h"
#include "app/data_source.h"
#include "app/main_window.h"
#include "core/table_cursor.h"
#include "form_parts.h"
#include "locale_texts/locale_texts.h"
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
        WithSeparator(U("Vпот = 2,3 ± 2,2 (95 %: -3,2 … 9,5)"))));
    QTest::mouseClick(SpeedButton1(form), Qt::LeftButton);
    QTRY_COMPARE(analysis->VelocityLabel->text(),
                 WithSeparator(U("Vпот = 2,57 ± 0,47 (95 %: 1,13 … 4,11)")));
    QVERIFY(analysis->LineLabel->text().contains(WithSeparator(U("0,940064"))));
    QVERIFY(analysis->IntervalsLabel->text().contains(WithSeparator(U("1,08422 … 4,05596"))));
    QVERIFY(analysis->IntervalsLabel->text().contains(WithSeparator(U("1,13055 … 4,1058"))));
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
    QVERIFY(analysis->RateLabel->text().contains(WithSeparator(U("0,904713"))));
    QTRY_VERIFY(ReadFileBytes(folder.File("zNT-analysis.ini")).find("ID=150") != std::string::npos);
    QCOMPARE(ReadFileBytes(folder.File("zNT.ini")), ini_before);

    // A grid change: point 1 left out of the fit shows at once.
    DataSource1(form)->MoveToRecordAtRow(0);
    DataSource1(form)->SetField(Field::METKA, std::int32_t{0});
    DataSource1(form)->Post();
    QTRY_COMPARE(points.rowCount(), 5);

    QTest::mouseClick(analysis->ButtonCopy, Qt::LeftButton);
    const QString copied = QApplication::clipboard()->text();
    QCOMPARE(copied, analysis->ReportText());
    QVERIFY(copied.contains(U("Vпот = ")));
    QVERIFY(copied.contains(U("Дебит")));
    QVERIFY(copied.contains(U("отбракована")));  // the points' table too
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
    QTRY_VERIFY(analysis->LineLabel->text().contains(U("хотя бы три точки")));
    QCOMPARE(analysis->PointsModel->rowCount(), 0);
  }
};

ZNT_WINDOW_TEST_MAIN(AnalysisWindowTest)
#include "analysis_window_test.moc"
