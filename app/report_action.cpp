/*
 * Adds a report command to the main window and shows the report in a print preview, from which it
 * can also be saved as a PDF. The document is built once, before the preview opens, and both
 * painting and saving work from it. Their handlers hold references to locals of ShowReportPreview,
 * which is sound because exec returns only when the preview is closed.
 */
#include "app/report_action.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QToolBar>
#include <filesystem>
#include <system_error>

#include "app/handler_guard.h"
#include "app/main_window.h"
#include "app/message_box.h"
#include "core/cp1251.h"
#include "locale_texts/locale_texts.h"
#include "report/report_pdf.h"
#include "report/station_report.h"

namespace znt {
namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// EXPORT/Отчет.pdf of the folder when EXPORT is there, else Отчет.pdf in the folder itself.
QString ProposedPdfFile(const std::filesystem::path& folder) {
  // With the error code, an EXPORT that is missing or cannot be examined counts as absent instead
  // of throwing.
  std::error_code error;
  const std::filesystem::path export_folder = folder / "EXPORT";
  const std::filesystem::path place =
      std::filesystem::is_directory(export_folder, error) ? export_folder : folder;
  return QString::fromStdString((place / std::filesystem::u8path("Отчет.pdf")).u8string());
}

void SavePdf(QWidget& parent, const ReportDocument& document, const std::filesystem::path& folder) {
  const QString chosen = QFileDialog::getSaveFileName(&parent, U("Сохранить отчет"),
                                                      ProposedPdfFile(folder), U("PDF (*.pdf)"));
  // An empty name means that the dialog was cancelled.
  if (chosen.isEmpty()) return;
  // toStdString gives UTF-8; the plain path constructor would read it in the system's code page on
  // Windows.
  const std::filesystem::path target = std::filesystem::u8path(chosen.toStdString());
  const int pages = WriteReportPdf(document, target);
  ShowMessage(U("Отчет сохранен в файл ") + QDir::toNativeSeparators(chosen) + U(" (страниц: ") +
              QString::number(pages) + U(")."));
}

}  // namespace

void InstallReportAction(TForm1& form) {
  auto* action = new QAction(U("Отчёт…"), &form);
  action->setObjectName(QStringLiteral("ActionReport"));
  action->setShortcut(kReportKey);
  action->setShortcutContext(Qt::WindowShortcut);
  // A shortcut works only once its action belongs to a widget; this also makes it available
  // without a menu entry.
  form.addAction(action);
  // With the form as context the connection ends when the form is destroyed, so the captured
  // reference is not used after that.
  QObject::connect(action, &QAction::triggered, &form,
                   [&form] { RunHandler([&form] { ShowReportPreview(form); }); });
}

void ShowReportPreview(TForm1& form) {
  // Has to come before the data is read below, or the report would lack the edit still pending in
  // the grid.
  form.PostPendingEdit();
  const std::filesystem::path folder = std::filesystem::u8path(form.Folders.data_dir);
  ReportContext context;
  context.report_date = Utf8FromCp1251(SystemDateTimeText());
  context.decimal_separator = SystemDecimalSeparator();
  const ReportDocument document = StationReport(ReadStationReportData(folder), context);

  QPrinter printer(QPrinter::HighResolution);
  SetReportPageLayout(printer);
  printer.setDocName(document.title);
  QPrintPreviewDialog preview(&printer, &form);
  preview.setObjectName(QStringLiteral("ReportPreview"));
  preview.setWindowTitle(U("Отчёт"));
  // Emitted whenever the preview generates its pages, for example again after a change of
  // orientation, so the painting must be repeatable and use the printer it is given.
  QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                   [&document](QPrinter* target) {
                     RunHandler([&document, target] { PaintReport(document, *target); });
                   });
  // The dialog offers no call for adding a button, so its toolbar is looked up among its children;
  // if none is found, the preview opens without the save button.
  if (auto* tools = preview.findChild<QToolBar*>()) {
    tools->addSeparator();
    QAction* save = tools->addAction(U("Сохранить PDF…"));
    save->setObjectName(QStringLiteral("ActionSaveReportPdf"));
    QObject::connect(save, &QAction::triggered, &preview, [&preview, &document, &folder] {
      RunHandler([&preview, &document, &folder] { SavePdf(preview, document, folder); });
    });
  }
  preview.resize(900, 1000);
  preview.exec();
}

}  // namespace znt
