/*
 * Writes a report as a PDF through a temporary file that ReplaceFile hands to the callback.
 * Failures to open, write or close that file leave the callback as exceptions, and the page count
 * comes back through a captured variable.
 */
#include "report/report_pdf.h"

#include <QFile>
#include <QPdfWriter>
#include <string>
#include <system_error>

#include "core/atomic_file.h"
#include "errors/operator_error.h"
#include "report/station_report.h"

namespace znt {

int WriteReportPdf(const ReportDocument& document, const std::filesystem::path& target) {
  for (const std::filesystem::path& table : document.tables) {
    std::error_code error;
    // Compares the files themselves, so another spelling of the same path is caught. A target that
    // does not exist yet gives false, and the error code keeps that from throwing.
    if (std::filesystem::equivalent(target, table, error)) {
      throw OperatorError("will not write the report over the table " + table.u8string(),
                          "Отчет не записывается поверх таблицы " + table.u8string() + ".");
    }
  }
  int pages = 0;
  ReplaceFile(target, [&](const std::filesystem::path& temporary) {
    QFile file(QString::fromStdString(temporary.u8string()));
    const auto failure = [&target, &file]() {
      const std::string reason = file.errorString().toStdString();
      return OperatorError("Cannot write file " + target.u8string() + ": " + reason,
                           "Не удается записать файл " + target.u8string() + ": " + reason);
    };
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) throw failure();
    {
      // The inner scope destroys the writer before the file is flushed and closed beneath it.
      QPdfWriter pdf(&file);
      pdf.setCreator(QString::fromStdString(ProgramNameAndVersion()));
      pdf.setTitle(document.title);
      pdf.setResolution(600);
      SetReportPageLayout(pdf);
      pages = PaintReport(document, pdf);
    }
    // PaintReport does not look at write errors, such as a full disk, so the file's own state is
    // checked here.
    if (!file.flush() || file.error() != QFileDevice::NoError) throw failure();
    file.close();
    if (file.error() != QFileDevice::NoError) throw failure();
  });
  return pages;
}

}  // namespace znt
