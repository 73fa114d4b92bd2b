// The plot widget: what it shows for a series, hover text and click on a point, the
// marked point, zoom and reset by wheel, keys and double click, a view kept across updates.
#include "plot/calibration_plot.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "analysis/table_analysis.h"
#include "plot_fixtures.h"
#include "widget_application.h"

namespace znt {
namespace {

using testing::WorkedExampleWithLeftOut;

// A real plot widget is shown with the worked example's series and then driven by synthetic mouse,
// wheel and key events. SetUp builds the series, shows the window and replots, after which PixelOf
// can turn a record into the pixel where events are aimed. The two view helpers read the axis
// ranges, so zooming and resetting are judged by comparing ranges before and after an event.
class CalibrationPlotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plot_.SetNumberLocale(QLocale(QLocale::Russian, QLocale::Russia));
    plot_.resize(800, 500);
    plot_.SetSeries(BuildCalibrationSeries(AnalyzeTable(WorkedExampleWithLeftOut(), {}), {}));
    plot_.show();
    // An event sent before the window is exposed could meet a widget without its final size, so
    // the tests do not start until then.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&plot_));
    // Replotting updates the layout for the current size; coordinate conversion in PixelOf depends
    // on it.
    plot_.replot();
  }

  // Where the point of `record` is drawn in the upper part.
  QPoint PixelOf(int record) const {
    const PlotPoint& point = plot_.Series().points.at(static_cast<std::size_t>(record));
    const QCPAxisRect* rect = plot_.ValueRect();
    return QPointF(rect->axis(QCPAxis::atBottom)->coordToPixel(point.x),
                   rect->axis(QCPAxis::atLeft)->coordToPixel(point.y))
        .toPoint();
  }

  QCPRange SpeedView() const { return plot_.ValueRect()->axis(QCPAxis::atBottom)->range(); }
  QCPRange ValueView() const { return plot_.ValueRect()->axis(QCPAxis::atLeft)->range(); }

  // The framework builds a new fixture for each test, so zoom and marks do not leak from one test
  // to another.
  CalibrationPlot plot_;
};

TEST_F(CalibrationPlotTest, ShowsTheWholeSeriesWithItsCaptions) {
  const CalibrationSeries& series = plot_.Series();
  EXPECT_DOUBLE_EQ(SpeedView().lower, series.speed_range.low);
  EXPECT_DOUBLE_EQ(SpeedView().upper, series.speed_range.high);
  EXPECT_DOUBLE_EQ(ValueView().lower, series.value_range.low);
  // One speed axis for both parts.
  EXPECT_DOUBLE_EQ(plot_.ResidualRect()->axis(QCPAxis::atBottom)->range().upper,
                   series.speed_range.high);
  EXPECT_EQ(plot_.ResidualRect()->axis(QCPAxis::atBottom)->label(), QString::fromUtf8("V, м/ч"));
  EXPECT_EQ(plot_.ValueRect()->axis(QCPAxis::atLeft)->label(), QString::fromUtf8("Значение"));
  // Each state in the legend once: line, in the fit, rejected, left out.
  EXPECT_EQ(plot_.legend->itemCount(), 4);
}

TEST_F(CalibrationPlotTest, HoverTextAndClickOnAPoint) {
  // Aiming two pixels beside the point shows that a near miss still finds it; an offset of 30
  // pixels both ways, further down, finds nothing.
  const std::optional<std::size_t> point = plot_.PointAt(PixelOf(3) + QPoint(2, -1));
  ASSERT_TRUE(point);
  EXPECT_EQ(*point, 3u);
  const QString text = plot_.PointText(3);
  // Record 3 counts from zero, so its text carries № 4. The expected start stops at the minus
  // sign, leaving the digits of the residual open.
  EXPECT_TRUE(text.startsWith(QString::fromUtf8("№ 4: V = 40 м/ч, значение 75, остаток -")))
      << text.toStdString();
  EXPECT_TRUE(text.endsWith(QString::fromUtf8("(отбракована)")));
  EXPECT_EQ(plot_.PointAt(PixelOf(3) + QPoint(30, 30)), std::nullopt);

  QSignalSpy clicked(&plot_, &CalibrationPlot::RecordClicked);
  // Record 6 is the one left out of the fit, so this also shows that such a point can be clicked.
  QTest::mouseClick(&plot_, Qt::LeftButton, Qt::NoModifier, PixelOf(6));
  ASSERT_EQ(clicked.count(), 1);
  EXPECT_EQ(clicked.at(0).at(0).toInt(), 6);
}

TEST_F(CalibrationPlotTest, MarksTheRecordOfTheGridsRow) {
  // A mark is set by record number and removed by passing an empty optional.
  plot_.MarkRecord(2);
  EXPECT_EQ(plot_.MarkedRecord(), 2);
  plot_.MarkRecord(std::nullopt);
  EXPECT_EQ(plot_.MarkedRecord(), std::nullopt);
}

TEST_F(CalibrationPlotTest, KeysZoomAndResetAndAZoomedViewSurvivesAnUpdate) {
  const QCPRange whole = SpeedView();
  plot_.setFocus();
  QTest::keyClick(&plot_, Qt::Key_Plus);
  // One key press divides the visible range by 1.25, leaving 80 percent of it.
  EXPECT_NEAR(SpeedView().size(), whole.size() / 1.25, 1e-9);
  EXPECT_TRUE(plot_.ViewChangedByUser());
  const QCPRange zoomed = SpeedView();
  // A new analysis (a stored change) keeps the operator's view.
  plot_.SetSeries(plot_.Series());
  EXPECT_DOUBLE_EQ(SpeedView().lower, zoomed.lower);
  // Two steps out after one step in give 1.25 times the whole range, so zooming out is not stopped
  // at the data's extent.
  QTest::keyClick(&plot_, Qt::Key_Minus);
  QTest::keyClick(&plot_, Qt::Key_Minus);
  EXPECT_GT(SpeedView().size(), whole.size());
  QTest::keyClick(&plot_, Qt::Key_0);
  EXPECT_DOUBLE_EQ(SpeedView().lower, whole.lower);
  // The reset also clears the flag, so the next series may set the view again.
  EXPECT_FALSE(plot_.ViewChangedByUser());
}

TEST_F(CalibrationPlotTest, WheelWithCtrlZoomsTheSpeedAxisAloneAndDoubleClickResets) {
  const QCPRange speed = SpeedView();
  const QCPRange value = ValueView();
  const QPoint centre = plot_.ValueRect()->rect().center();
  // The angle of 120 is one notch of a common wheel, turned away from the user. The pixel delta
  // stays empty, as with an ordinary mouse.
  QWheelEvent wheel(centre, plot_.mapToGlobal(centre), QPoint(), QPoint(0, 120), Qt::NoButton,
                    Qt::ControlModifier, Qt::NoScrollPhase, false);
  // sendEvent delivers at once and does not take ownership, so an event on the stack is fine.
  QApplication::sendEvent(&plot_, &wheel);
  EXPECT_LT(SpeedView().size(), speed.size());
  // With Ctrl held the value axis must keep its size while the speed axis shrinks.
  EXPECT_DOUBLE_EQ(ValueView().size(), value.size());
  QTest::mouseDClick(&plot_, Qt::LeftButton, Qt::NoModifier, centre);
  EXPECT_DOUBLE_EQ(SpeedView().size(), speed.size());
}

}  // namespace
}  // namespace znt
