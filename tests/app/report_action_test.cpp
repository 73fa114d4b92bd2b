// The report in the window: Ctrl+P from any control opens the print preview of the folder's
// report with its pages; saving it as PDF writes the file in one step; a table that cannot
// be analysed is told in the error box; the table is only read.
#include "app/report_action.h"

#include <QAction>
#include <QFileDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QTimer>
#include <QToolBar>
#include <QtTest>
#include <functional>

#include "app/main_window.h"
#include "form_parts.h"
#include "support/test_support.h"
#include "window_fixture.h"

using znt::testing::BoxAnswerer;
using znt::testing::ProgramFolder;
using znt::testing::U;
using znt::testing::WorkedExample;

namespace {

// Runs `inside` on the preview once it is open, then closes it; false when none opened.
bool WithPreview(const std::function<void()>& open,
                 const std::function<void(QPrintPreviewDialog&)>& inside) {
  bool opened = false;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* preview = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
    if (preview == nullptr || opened) return;
    opened = true;
    inside(*preview);
    preview->reject();
  });
  poll.start(20);
  open();
  return opened;
}

}  // namespace

class ReportActionTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QuietPlatformNotes(); }

  void CtrlPOpensThePreviewOfTheStoredReport() {
    ProgramFolder folder(WorkedExample());
    const std::string table_before = znt::testing::ReadFileBytes(folder.File("zNT.DBF"));
    znt::TForm1 form(folder.AppDir());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto* action = form.findChild<QAction*>(QStringLiteral("ActionReport"));
    QVERIFY(action);
    QCOMPARE(action->text(), U("Отчёт…"));
    QCOMPARE(action->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));
    // From the grid, the log and a size edit, which keep other keys for themselves.
    for (QWidget* from : {static_cast<QWidget*>(znt::testing::DBGrid1(form)),
                          static_cast<QWidget*>(znt::testing::ListRes(form)),
                          static_cast<QWidget*>(znt::testing::SE_W(form))}) {
      form.activateWindow();
      QTRY_VERIFY(form.isActiveWindow());
      int pages = 0;
      const bool opened = WithPreview(
          [from] {
            from->setFocus();
            QTest::keyClick(from, Qt::Key_P, Qt::ControlModifier);
          },
          [&pages](QPrintPreviewDialog& preview) {
            auto* widget = preview.findChild<QPrintPreviewWidget*>();
            if (widget) pages = widget->pageCount();
          });
      QVERIFY2(opened, qPrintable(from->objectName()));
      QCOMPARE(pages, 2);  // the points and numbers, then the plot
    }
    QCOMPARE(znt::testing::ReadFileBytes(folder.File("zNT.DBF")), table_before);
  }

  void SavesThePdfInOneStep() {
    ProgramFolder folder(WorkedExample());
    znt::TForm1 form(folder.AppDir());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Proposed in EXPORT when the folder has one.
    std::filesystem::create_directory(folder.File("EXPORT"));
    const std::filesystem::path target =
        folder.File("EXPORT") / std::filesystem::u8path("Отчет.pdf");
    QString message;
    const bool opened = WithPreview(
        [&form] { znt::ShowReportPreview(form); },
        [&](QPrintPreviewDialog& preview) {
          QAction* save = preview.findChild<QAction*>(QStringLiteral("ActionSaveReportPdf"));
          if (save == nullptr) return;
          // The file dialog takes the name it proposes; the closing box is read and closed.
          QTimer::singleShot(100, [] {
            if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
              QMetaObject::invokeMethod(dialog, "accept");
            }
          });
          BoxAnswerer boxes;
          save->trigger();
          message = boxes.Texts().value(0);
        });
    QVERIFY(opened);
    QCOMPARE(message, U("Отчет сохранен в файл ") + QString::fromStdString(target.u8string()) +
                          U(" (страниц: 2)."));
    QCOMPARE(znt::testing::ReadFileBytes(target).substr(0, 5), std::string("%PDF-"));
  }

  void ATableThatCannotBeAnalysedIsToldInTheErrorBox() {
    ProgramFolder folder({znt::testing::Point(1, 10, 20)});
    znt::TForm1 form(folder.AppDir());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    BoxAnswerer boxes;
    form.findChild<QAction*>(QStringLiteral("ActionReport"))->trigger();
    QCOMPARE(boxes.Texts().size(), 1);
    QVERIFY2(boxes.Texts().front().contains(U("Для анализа нужны хотя бы три точки")),
             qPrintable(boxes.Texts().front()));
  }
};

ZNT_WINDOW_TEST_MAIN(ReportActionTest)
#include "report_action_test.moc"
