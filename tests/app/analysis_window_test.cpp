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
#include "app/station_form.h"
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
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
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
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTRY_VERIFY(!form.FirstTick);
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
    QVERIFY(copied.contains(U("Vпот = ")));
    QVERIFY(copied.contains(U("Дебит")));
    QVERIFY(copied.contains(U("отбракована")));  // the points' table too
  }

  void RemembersItsInputs() {
    ProgramFolder folder(WorkedExample());
    WriteFileBytes(folder.File("zNT-analysis.ini"), "[Rate]\nID=100\nVPCF=0.5\n");
    TForm1 form(folder.AppDir());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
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
