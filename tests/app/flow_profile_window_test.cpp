// The flow profile window: the worked example's passes as depth tracks (checked as data and
// as pixels), a new step or zone redrawn, a zone dragged on the plot, the bin under the
// pointer as a station, saving, errors in the status line, the stations' tab, and Ctrl+L.
#include "app/flow_profile_window.h"

#include <QAction>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QTableWidget>
#include <QtTest>
#include <string>
#include <vector>

#include "analysis/station_description.h"
#include "app/flow_bin_view.h"
#include "app/flow_depth_tracks.h"
#include "app/flow_stations_tab.h"
#include "app/main_window.h"
#include "errors/operator_error.h"
#include "las/las_reader.h"
#include "support/test_support.h"
#include "window_fixture.h"

using znt::FlowProfileWindow;
using znt::testing::ProgramFolder;
using znt::testing::TempDir;
using znt::testing::U;
using znt::testing::WorkedExample;
using znt::testing::WriteFileBytes;

namespace {

// The unit goes straight after "DEPT.", so "M" gives "DEPT.M". Each row holds depth, LSPD and SPIN
// in the order of the ~C section, and -999.25 stands for a missing value.
std::string Las(const std::string& index_unit, const std::string& rows) {
  return "~V\nVERS. 2.0 :\nWRAP. NO :\n~W\nNULL. -999.25 :\n~C\nDEPT." + index_unit +
         " :\nLSPD.M/MIN :\nSPIN.RPS :\n~A\n" + rows;
}

// The four passes of the worked example, written into `folder`.
std::vector<std::filesystem::path> WorkedPasses(const std::filesystem::path& folder) {
  // Four depths 0.25 m apart in each pass. The last row of pass 4 has the NULL value as its speed
  // but a real spinner reading, which the counts in the tests depend on.
  const std::vector<std::string> rows{
      "1000 -30 -0.70\n1000.25 -29 -0.66\n1000.5 -31 -0.71\n1000.75 -30 -0.69\n",
      "1000 -10 0.12\n1000.25 -11 0.09\n1000.5 -10 0.10\n1000.75 -9 0.14\n",
      "1000 10 0.93\n1000.25 10 0.95\n1000.5 11 0.96\n1000.75 10 0.93\n",
      "1000 30 1.72\n1000.25 31 1.77\n1000.5 30 1.71\n1000.75 -999.25 1.74\n",
  };
  std::vector<std::filesystem::path> files;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    files.push_back(folder / ("pass" + std::to_string(i + 1) + ".las"));
    WriteFileBytes(files.back(), Las("M", rows[i]));
  }
  return files;
}

// The window on the worked example's settings, shown and laid out.
void SetUpWorkedExample(FlowProfileWindow& window,
                        const std::vector<std::filesystem::path>& files) {
  // The numbers are typed with a comma because the tests create the window with ',' as its
  // separator. The files come last, when the settings are already in place.
  window.EditID->setText(U("62"));
  window.EditVPCF->setText(U("0,83"));
  window.EditTop->setText(U("1000"));
  window.EditBase->setText(U("1001"));
  window.EditStep->setText(U("0,5"));
  window.EditZones->setText(U("1000:1000,5; 1000,5:1001"));
  window.SetFiles(files);
  window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&window));
  // Brings the axis rectangles up to the shown size; SendMouse and the pixel count both read
  // positions from them.
  window.Tracks->replot();
}

// A pointer event at depth `depth` in the middle of track `track`.
void SendMouse(znt::FlowDepthTracks& tracks, QEvent::Type type, int track, double depth,
               Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
  // Tracks count from 0 here. The left axis carries depth, so it turns `depth` into the y pixel,
  // while x is just the middle of the track.
  QCPAxisRect* rect = tracks.Tracks()[static_cast<std::size_t>(track)];
  const QPointF at(rect->rect().center().x(), rect->axis(QCPAxis::atLeft)->coordToPixel(depth));
  // Qt reports the buttons held after the event: a press includes its own button, a release no
  // longer does, and a move with none is a plain hover.
  const Qt::MouseButtons buttons = type == QEvent::MouseButtonPress ? button : Qt::NoButton;
  QMouseEvent event(type, at, tracks.mapToGlobal(at), button, buttons, modifiers);
  QApplication::sendEvent(&tracks, &event);
}

// Counts the pixels whose red, green and blue each differ from `near` by less than 40. For (242,
// 200, 200) a white background is not counted, as its green is 55 away. QRect's right and bottom
// are inclusive, hence <=.
int ColouredPixels(const QImage& image, const QRect& area, QColor near) {
  int count = 0;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (std::abs(c.red() - near.red()) < 40 && std::abs(c.green() - near.green()) < 40 &&
          std::abs(c.blue() - near.blue()) < 40) {
        ++count;
      }
    }
  }
  return count;
}

}  // namespace

class FlowProfileWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QuietPlatformNotes(); }

  void TracksShowTheWorkedExample() {
    ProgramFolder folder(WorkedExample());
    TempDir passes;
    // Declared after the two folders, so it is destroyed before they are.
    FlowProfileWindow window(folder.AppDir(), ',');
    SetUpWorkedExample(window, WorkedPasses(passes.Path()));
    QCOMPARE(window.SpeedCurve->currentText(), U("LSPD"));
    QCOMPARE(window.ValueCurve->currentText(), U("SPIN"));
    QVERIFY2(window.Profile() != nullptr, qPrintable(window.Status->text()));
    // 1000 to 1001 in steps of 0.5 makes two bins.
    QCOMPARE(window.Profile()->bins.size(), 2u);

    // The tracks as data: each pass's spinner, VPOT per bin with its band, Q, the zones.
    QCOMPARE(window.Tracks->Tracks().size(), 3u);
    // Pass 4 has four points too: its missing value is a speed, not a spinner reading.
    for (int k = 1; k <= 4; ++k) {
      QCOMPARE(window.Tracks->Graph(QStringLiteral("spinner %1").arg(k))->dataCount(), 4);
    }
    const QCPGraph* vpot = window.Tracks->Graph(QStringLiteral("vpot"));
    // Each bin over its whole height: a point at its top and one at its base.
    QCOMPARE(vpot->dataCount(), 4);
    // In these graphs the key is the depth and the value is the quantity drawn.
    QCOMPARE(vpot->data()->at(0)->key, 1000.0);
    QCOMPARE(vpot->data()->at(1)->key, 1000.5);
    QVERIFY(std::abs(vpot->data()->at(1)->value - 775.1020) < 5e-5);
    // Points 2 and 3 are the second bin's top and base. The band runs from VPOT - u to VPOT + u,
    // so its width is twice u, and the tolerance is doubled with it.
    const double u = window.Tracks->Graph(QStringLiteral("vpot+u"))->data()->at(3)->value -
                     window.Tracks->Graph(QStringLiteral("vpot-u"))->data()->at(3)->value;
    QVERIFY(std::abs(u - 2 * 11.73690) < 1e-4);
    QVERIFY(std::abs(window.Tracks->Graph(QStringLiteral("q"))->data()->at(2)->value - 46.37665) <
            5e-6);
    QCOMPARE(window.Tracks->Graph(QStringLiteral("poor"))->dataCount(), 0);
    QCOMPARE(window.Tracks->ZoneCount(), 2);
    // The difference between the two zones' flows: 46.61 - 46.38 = 0.24, shown as 0,2.
    QCOMPARE(window.Tracks->ContributionLabels(), QStringList{U("ΔQ = 0,2 ± 1,0")});

    // The tables of the zones and the contribution.
    QCOMPARE(window.ZonesTable->rowCount(), 2);
    // The first zone holds just the first bin, so its Q follows from that VPOT in m/h: 775.1020 *
    // 0.83 * (pi / 4 * 0.062^2) * 24 = 46.61 m3/day.
    QCOMPARE(window.ZonesTable->item(0, 4)->text(), U("46,61 ± 0,76"));
    QCOMPARE(window.ContributionsTable->rowCount(), 1);
    // The contribution as a share of the first zone's flow: 0.23790 / 46.61455 = 0.0051035.
    QCOMPARE(window.ContributionsTable->item(0, 3)->text(), U("0,00510353"));

    // And as pixels: the VPOT band (light red) fills part of the middle track.
    const QImage image = window.Tracks->toPixmap().toImage();
    const QRect middle = window.Tracks->Tracks()[1]->rect();
    // The threshold equals ten full pixel rows of the track, more than stray edge pixels would
    // give.
    QVERIFY(ColouredPixels(image, middle, QColor(242, 200, 200)) > middle.width() * 10);
    const QByteArray shot = qgetenv("ZNT_TEST_SCREENSHOT_DIR");
    if (!shot.isEmpty()) window.grab().save(QString::fromLocal8Bit(shot) + "/flow_profile.png");
  }

  void StepZonesAndHoverRedraw() {
    ProgramFolder folder(WorkedExample());
    TempDir passes;
    FlowProfileWindow window(folder.AppDir(), ',');
    SetUpWorkedExample(window, WorkedPasses(passes.Path()));
    // Setting the text is enough to recompute; no call to Recompute is needed. The step now gives
    // 1 / 0.25 = 4 bins and two VPOT points for each.
    window.EditStep->setText(U("0,25"));
    QCOMPARE(window.Profile()->bins.size(), 4u);
    QCOMPARE(window.Tracks->Graph(QStringLiteral("vpot"))->dataCount(), 8);
    // One sample per pass and bin: each bin still has four points (pass 4 three).
    QCOMPARE(window.Profile()->bins[3].n, 3u);

    // A zone marked with Shift and a drag is added to the zones.
    window.Tracks->replot();
    // The depths are turned into pixels through the current axes, so the replot has to come before
    // the drag. Shift is held on both the press and the release.
    SendMouse(*window.Tracks, QEvent::MouseButtonPress, 2, 1000.1, Qt::LeftButton,
              Qt::ShiftModifier);
    SendMouse(*window.Tracks, QEvent::MouseButtonRelease, 2, 1000.4, Qt::LeftButton,
              Qt::ShiftModifier);
    // Only the start of the new zone is compared, which leaves the exact depths read back from the
    // pixels open.
    QVERIFY2(window.EditZones->text().startsWith(U("1000:1000,5; 1000,5:1001; 1000,1")),
             qPrintable(window.EditZones->text()));
    QCOMPARE(window.Profile()->zones.size(), 3u);
    QCOMPARE(window.Tracks->ZoneCount(), 3);

    // The bin under the pointer as a station: its points and line.
    window.EditStep->setText(U("0,5"));
    window.Tracks->replot();
    SendMouse(*window.Tracks, QEvent::MouseMove, 1, 1000.7, Qt::NoButton, Qt::NoModifier);
    // With this step a bin takes in two depths of each pass, yet n is 4: one point per pass. Depth
    // 1000.7 falls in the second bin, whose 11.7369 is rounded to 12.
    QVERIFY2(window.BinView->Title().startsWith(U("1000,5 – 1001: n = 4, ok, Vпот = 771 ± 12")),
             qPrintable(window.BinView->Title()));
    QCOMPARE(window.BinView->graph(1)->dataCount(), 4);
    QCOMPARE(window.BinView->graph(0)->dataCount(), 2);  // the line's two ends
  }

  void FlaggedBinsAndErrorsInTheStatusLine() {
    ProgramFolder folder(WorkedExample());
    TempDir passes;
    std::vector<std::filesystem::path> files = WorkedPasses(passes.Path());
    files.resize(2);
    FlowProfileWindow window(folder.AppDir(), ',');
    SetUpWorkedExample(window, files);
    // Two passes leave two points per bin, so both bins are flagged, with one mark each.
    QCOMPARE(window.Tracks->Graph(QStringLiteral("few"))->dataCount(), 2);
    QCOMPARE(window.Tracks->Graph(QStringLiteral("vpot"))->dataCount(), 4);
    // A flagged bin keeps its two points but with NaN as the value, which QCustomPlot draws as a
    // gap.
    QVERIFY(std::isnan(window.Tracks->Graph(QStringLiteral("vpot"))->data()->at(0)->value));

    window.EditStep->setText(U("шаг"));
    QVERIFY(!window.Recompute());
    QVERIFY2(window.Status->text().contains(U("должны быть числами")),
             qPrintable(window.Status->text()));
    // Zero does parse as a number, so it gets a message of its own.
    window.EditStep->setText(U("0"));
    QVERIFY2(window.Status->text().contains(U("шаг должен быть положительным числом")),
             qPrintable(window.Status->text()));
    // The step is made valid again first, so that the zones are the only thing wrong.
    window.EditStep->setText(U("0,5"));
    window.EditZones->setText(U("1001:1000"));
    QVERIFY2(window.Status->text().contains(U("кровля не ниже подошвы")),
             qPrintable(window.Status->text()));

    WriteFileBytes(passes.Path() / "feet.las", Las("FT", "3280 -100 -0.7\n"));
    // The first file is a good pass, so the message must single out feet.las. The reversed zones
    // are still in their field, yet the file's error is the one shown.
    window.SetFiles({files[0], passes.Path() / "feet.las"});
    QVERIFY2(window.Status->text().contains(U("feet.las")) &&
                 window.Status->text().contains(U("индекс DEPT задан в \"FT\"")),
             qPrintable(window.Status->text()));
    // The earlier profile must not outlive a failed load.
    QVERIFY(window.Profile() == nullptr);
  }

  void SavesEachFormatAndNeverOverAPass() {
    ProgramFolder folder(WorkedExample());
    TempDir passes;
    const std::vector<std::filesystem::path> files = WorkedPasses(passes.Path());
    FlowProfileWindow window(folder.AppDir(), ',');
    SetUpWorkedExample(window, files);
    // The file name's extension picks the format.
    window.SaveTo(passes.Path() / "profile.las");
    const znt::LasFile las = znt::ReadLasFile(passes.Path() / "profile.las");
    QCOMPARE(las.rows, 2u);
    QVERIFY(las.FindCurve("QTOT") != nullptr);
    window.SaveTo(passes.Path() / "profile.csv");
    // rfind with position 0 can match only at the start, so this is a "starts with" check.
    QVERIFY(znt::testing::ReadFileBytes(passes.Path() / "profile.csv").rfind("DEPT,NPTS,", 0) == 0);
    window.SaveTo(passes.Path() / "profile.png");
    // A PNG file begins with a non-text byte, and the letters follow from offset 1.
    QCOMPARE(znt::testing::ReadFileBytes(passes.Path() / "profile.png").substr(1, 3),
             std::string("PNG"));
    window.SaveTo(passes.Path() / "profile.pdf");
    QCOMPARE(znt::testing::ReadFileBytes(passes.Path() / "profile.pdf").substr(0, 4),
             std::string("%PDF"));
    // Read before the refused save, to compare with afterwards. The .las extension is itself
    // allowed, so the refusal comes from the file being one of the passes.
    const std::string pass = znt::testing::ReadFileBytes(files[1]);
    QVERIFY_THROWS_EXCEPTION(znt::OperatorError, window.SaveTo(files[1]));
    QCOMPARE(znt::testing::ReadFileBytes(files[1]), pass);
    QVERIFY_THROWS_EXCEPTION(znt::OperatorError, window.SaveTo(passes.Path() / "profile.txt"));
  }

  void StationsTabShowsTheProfileOverStations() {
    ProgramFolder folder(WorkedExample());
    TempDir upper, lower, no_depth;
    znt::testing::WriteTable(upper.Path(), WorkedExample());
    znt::testing::WriteTable(lower.Path(),
                             {znt::testing::Point(1, 10, 20), znt::testing::Point(2, 20, 40),
                              znt::testing::Point(3, 30, 61), znt::testing::Point(4, 40, 80)});
    znt::testing::WriteTable(no_depth.Path(), WorkedExample());
    znt::StationDescription station;
    // The third folder gets a table but no station description, so it has no depth and must be
    // left out.
    station.depth_m = 1500;
    znt::WriteStation(upper.Path(), station);
    station.depth_m = 1520;
    znt::WriteStation(lower.Path(), station);
    FlowProfileWindow window(folder.AppDir(), ',');
    window.EditID->setText(U("150"));
    // Added deeper first, so the check that 1500 m comes first shows that the profile is ordered
    // by depth.
    window.Stations->AddFolder(lower.Path());
    window.Stations->AddFolder(upper.Path());
    window.Stations->AddFolder(no_depth.Path());
    const std::vector<znt::Station>& profile = window.Stations->Profile();
    QCOMPARE(profile.size(), 2u);
    QCOMPARE(profile[0].depth_m, 1500.0);
    QVERIFY(profile[0].dq_m3_day.has_value());
    QCOMPARE(window.Stations->Table->rowCount(), 2);
    QCOMPARE(window.Stations->Plot->graph(0)->dataCount(), 2);
    QVERIFY2(window.Stations->Status->text().contains(U("не указана глубина")),
             qPrintable(window.Stations->Status->text()));
  }

  void CtrlLOpensTheWindow() {
    ProgramFolder folder(WorkedExample());
    znt::TForm1 form(folder.AppDir());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto* action = form.findChild<QAction*>(QStringLiteral("ActionFlowProfile"));
    QVERIFY(action);
    QCOMPARE(action->text(), U("Профиль по глубине…"));
    // The station button's menu offers it too.
    auto* menu = form.findChild<QMenu*>(QStringLiteral("MenuStation"));
    QVERIFY(menu);
    QVERIFY(menu->actions().contains(action));
    QTest::keyClick(&form, Qt::Key_L, Qt::ControlModifier);
    auto* window = form.findChild<FlowProfileWindow*>();
    QVERIFY(window != nullptr);
    QVERIFY(window->isVisible());
    // A second press must reuse the window already open, not create another child of the form.
    QTest::keyClick(&form, Qt::Key_L, Qt::ControlModifier);
    QCOMPARE(form.findChildren<FlowProfileWindow*>().size(), 1);
  }
};

// The class with Q_OBJECT is defined in this .cpp, so the moc output has to be included after it.
ZNT_WINDOW_TEST_MAIN(FlowProfileWindowTest)
#include "flow_profile_window_test.moc"
