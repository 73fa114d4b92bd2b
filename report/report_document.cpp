/*
 * Lays report blocks out on pages and paints them onto a paged device. PaintReport derives the
 * text area from the device's page layout, lets PaginateReport assign the blocks their pages and
 * positions, then paints page by page. Pagination is finished before painting starts, because each
 * foot names the total number of pages. Positions are computed in report units; the painter's
 * window maps them to the device.
 */
#include "report/report_document.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPen>
#include <cmath>

#include "errors/operator_error.h"
#include "report/report_style.h"

namespace znt {
namespace {

constexpr double kFootHeight = 60.0;  // the page number's line below the text area

void PaintFoot(QPainter& painter, const QString& title, int page, int pages, double width,
               double top) {
  painter.save();
  painter.setPen(QPen(QColor(120, 120, 120), 2.0));
  painter.drawLine(QPointF(0.0, top + 15.0), QPointF(width, top + 15.0));
  painter.setFont(ReportFont(kSmallPoints));
  painter.setPen(Qt::black);
  const QRectF line(0.0, top + 20.0, width, kFootHeight - 20.0);
  painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, title);
  painter.drawText(line, Qt::AlignRight | Qt::AlignVCenter,
                   QStringLiteral("Страница %1 из %2").arg(page).arg(pages));
  painter.restore();
}

}  // namespace

// The pages hold plain pointers into `blocks`, so the blocks must outlive the result. An empty
// report still gives one empty page.
std::vector<ReportPage> PaginateReport(const ReportBlocks& blocks, double width, double height) {
  std::vector<ReportPage> pages(1);
  double y = 0.0;
  const auto new_page = [&] {
    // A page with nothing on it is used as it is, so a break at the very start adds no blank page.
    if (pages.back().empty()) return;
    pages.emplace_back();
    y = 0.0;
  };
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    const ReportBlock& block = *blocks[i];
    if (block.BreaksPageBefore()) new_page();
    const double h = block.Height(width);
    // A title goes to the next page with the block it belongs to.
    double needed = h;
    // Follows the chain as far as it goes: a heading, the table's titles and the first row count
    // as one height, so they move together.
    for (std::size_t next = i; next + 1 < blocks.size() && blocks[next]->KeepsWithNext(); ++next) {
      needed += blocks[next + 1]->Height(width);
    }
    // The cap lets a chain taller than a page start at the top of one. With y at 2600 of 2670, a
    // chain of 100 moves on.
    if (y + std::min(needed, height) > height) new_page();
    if (pages.back().empty() && block.RepeatedHeader() != nullptr && i > 0) {
      const ReportBlock* header = block.RepeatedHeader();
      const double header_height = header->Height(width);
      pages.back().push_back({header, y, header_height});
      y += header_height;
    }
    pages.back().push_back({&block, y, h});
    y += h;
  }
  return pages;
}

void SetReportPageLayout(QPagedPaintDevice& device) {
  const PageFrame frame;
  device.setPageLayout(
      QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                  QMarginsF(frame.left_mm, frame.top_mm, frame.right_mm, frame.bottom_mm),
                  QPageLayout::Millimeter));
}

int PaintReport(const ReportDocument& document, QPagedPaintDevice& device) {
  const QRectF paint_mm = device.pageLayout().paintRect(QPageLayout::Millimeter);
  // Whole units, since setWindow takes integers: the layout and the painter then agree on the
  // size. With the default margins A4 leaves 1780 × 2730, and 2670 above the foot.
  const double width = std::floor(paint_mm.width() * kUnitsPerMm);
  const double height = std::floor(paint_mm.height() * kUnitsPerMm);
  const double body_height = height - kFootHeight;
  const std::vector<ReportPage> pages = PaginateReport(document.blocks, width, body_height);

  QPainter painter;
  if (!painter.begin(&device)) {
    throw OperatorError("cannot start painting the report", "не удается начать рисовать отчет");
  }
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  const int page_count = static_cast<int>(pages.size());
  for (int number = 0; number < page_count; ++number) {
    // begin() has already opened the first page.
    if (number > 0 && !device.newPage()) {
      throw OperatorError("cannot start page " + std::to_string(number + 1) + " of the report",
                          "не удается начать страницу " + std::to_string(number + 1) + " отчета");
    }
    // Units on the page's text area, whatever the device's resolution.
    painter.setViewport(0, 0, device.width(), device.height());
    painter.setWindow(0, 0, static_cast<int>(width), static_cast<int>(height));
    for (const PlacedBlock& placed : pages[static_cast<std::size_t>(number)]) {
      // Pens and fonts set by one block must not reach the next.
      painter.save();
      placed.block->Paint(painter, QRectF(0.0, placed.top, width, placed.height));
      painter.restore();
    }
    PaintFoot(painter, document.title, number + 1, page_count, width, body_height);
  }
  painter.end();
  return page_count;
}

}  // namespace znt
