// The window on a screen of scale factor 2: the graph is drawn in device pixels at the
// sizes the spin edits show and shown one picture pixel per device pixel, not enlarged.
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QtTest>
#include <cmath>

#include "app/main_window.h"
#include "app/spin_edit.h"
#include "core/cp1251.h"
#include "form_parts.h"
#include "graph/graph_view.h"
#include "window_fixture.h"

using namespace znt;
using namespace znt::testing;

class HighDensityTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QuietPlatformNotes();
    QCOMPARE(qApp->devicePixelRatio(), 2.0);
  }

  void PictureHasTheSpinEditsPixelSizesAndShowsSharp() {
    ProgramFolder folder(WorkedExample());
    TForm1 form(folder.AppDir());
    StartUp(form);
    QCOMPARE(Image1(form)->devicePixelRatioF(), 2.0);

    // Fitting the picture to its panel (a double click) leaves room as at scale 1: the
    // panel less 24 units, counted in device pixels.
    QTest::mouseDClick(Image1(form), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QCOMPARE(SE_W(form)->Value(), 2 * (Panel2(form)->width() - 24));
    QCOMPARE(SE_H(form)->Value(), 2 * (Panel2(form)->height() - 24));
    for (const int width : {SE_W(form)->Value(), 301}) {
      SE_W(form)->SetValue(width);
      SE_H(form)->SetValue(width == 301 ? 151 : SE_H(form)->Value());
      const int w = SE_W(form)->Value();
      const int h = SE_H(form)->Value();
      QCOMPARE(form.Picture().Width(), w);
      QCOMPARE(form.Picture().Height(), h);
      QCOMPARE(Image1(form)->size(), QSize((w + 1) / 2, (h + 1) / 2));
      // What the control shows, read back in device pixels, is the picture itself.
      const QImage shown = Image1(form)->grab().toImage().convertToFormat(QImage::Format_RGB32);
      QCOMPARE(shown.devicePixelRatio(), 2.0);
      QVERIFY(shown.copy(0, 0, w, h) == form.Picture().Image());
    }

    // The pointer readout names the picture pixel under the pointer: the origin pixel,
    // reached at half its coordinates.
    const int x0 = form.View.MarginX + form.View.ShiftX;
    const int y0 = SE_H(form)->Value() - form.View.MarginY - form.View.ShiftY;
    QMouseEvent move(QEvent::MouseMove, QPointF(x0 / 2.0, y0 / 2.0),
                     QPointF(Image1(form)->mapToGlobal(QPoint(x0 / 2, y0 / 2))), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(Image1(form), &move);
    QCOMPARE(LabelXY(form)->text(), QString::fromStdString(Utf8FromCp1251(
                                        PointerReadout(x0, y0, form.View, SE_H(form)->Value()))));
  }
};

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
  }
  qputenv("QT_SCALE_FACTOR", QByteArrayLiteral("2"));
  ZntApplication application(argc, argv);
  HighDensityTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "high_density_test.moc"
