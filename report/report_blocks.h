#pragma once

#include <QFont>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "report/report_document.h"

namespace znt {

// A paragraph: wrapped at the page's width, with room above and below (units).
struct TextBlockStyle {
  QFont font;
  Qt::Alignment alignment = Qt::AlignLeft;
  double space_before = 0.0;
  double space_after = 0.0;
  bool keep_with_next = false;
};
std::shared_ptr<const ReportBlock> TextBlock(QString text, TextBlockStyle style);
// A section title, kept with what follows it.
std::shared_ptr<const ReportBlock> HeadingBlock(QString text);
// Body text, wrapped.
std::shared_ptr<const ReportBlock> ParagraphBlock(QString text);

// Label and value pairs in two columns; an empty value is a line to write on by hand.
std::shared_ptr<const ReportBlock> FieldsBlock(std::vector<std::pair<QString, QString>> rows,
                                               double label_share = 0.3);

// The columns of a table: their share of the width (summing to 1) and alignment.
struct TableColumn {
  double share;
  Qt::Alignment alignment;
};
using TableColumns = std::shared_ptr<const std::vector<TableColumn>>;
// The table's title row (bold, shaded), and one row of it; a row that opens a page
// brings the title row with it. Cells wrap within their column.
std::shared_ptr<const ReportBlock> TableHeaderBlock(TableColumns columns, QStringList cells);
std::shared_ptr<const ReportBlock> TableRowBlock(TableColumns columns, QStringList cells,
                                                 std::shared_ptr<const ReportBlock> header,
                                                 bool shaded = false);

// A drawing `height_share` × width high, painted by `paint` into its rectangle (units).
using DrawingPainter = std::function<void(QPainter& painter, const QRectF& area)>;
std::shared_ptr<const ReportBlock> DrawingBlock(double height_share, DrawingPainter paint);

// What follows it starts a new page.
std::shared_ptr<const ReportBlock> PageBreakBlock();

}  // namespace znt
