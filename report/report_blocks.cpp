/*
 * Implements the kinds of block a report is made of: wrapped text, label and value rows, table
 * rows, drawings and page breaks. The factory functions at the end are the way in; the classes
 * stay local and callers hold them as shared pointers to const ReportBlock. Each block is asked
 * for its height at the page's width first and is later painted into a rectangle of that height.
 * Height and Paint therefore have to use the same fonts, paddings and column widths, or text would
 * run out of its rectangle or into its neighbour.
 */
#include "report/report_blocks.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPen>
#include <algorithm>

#include "report/report_style.h"

namespace znt {
namespace {

constexpr double kCellPadding = 12.0;  // units each side of a table cell's text
constexpr double kRowPadding = 6.0;    // units above and below a table row's text
constexpr double kFieldGap = 5.0;      // units between the lines of a fields block

const QColor kRuleColour(90, 90, 90);
const QColor kShade(235, 235, 235);

constexpr int kWrap = Qt::TextWordWrap;

// Height of the text when wrapped at `width`. The rectangle is 1e9 high, so that only the width
// limits the text, and a width below 1 is raised to 1. Empty text still takes one line, which
// keeps a row with no value tall enough to write on.
double WrappedHeight(const QFont& font, const QString& text, double width) {
  const QFontMetricsF metrics(font);
  if (text.isEmpty()) return metrics.height();
  return metrics.boundingRect(QRectF(0, 0, std::max(width, 1.0), 1e9), kWrap, text).height();
}

class Text final : public ReportBlock {
 public:
  Text(QString text, TextBlockStyle style) : text_(std::move(text)), style_(std::move(style)) {}
  double Height(double width) const override {
    return style_.space_before + WrappedHeight(style_.font, text_, width) + style_.space_after;
  }
  void Paint(QPainter& painter, const QRectF& area) const override {
    painter.setFont(style_.font);
    painter.setPen(Qt::black);
    // Takes off the same spacing Height added, so the text gets back the height it was measured
    // at.
    painter.drawText(area.adjusted(0, style_.space_before, 0, -style_.space_after),
                     static_cast<int>(style_.alignment) | kWrap, text_);
  }
  bool KeepsWithNext() const override { return style_.keep_with_next; }

 private:
  QString text_;
  TextBlockStyle style_;
};

class Fields final : public ReportBlock {
 public:
  Fields(std::vector<std::pair<QString, QString>> rows, double label_share)
      : rows_(std::move(rows)), label_share_(label_share), font_(ReportFont(kBodyPoints)) {}
  double Height(double width) const override {
    double height = 0.0;
    for (const auto& row : rows_) height += RowHeight(row, width);
    return height;
  }
  void Paint(QPainter& painter, const QRectF& area) const override {
    painter.setFont(font_);
    double y = area.top();
    const double label_width = area.width() * label_share_;
    for (const auto& row : rows_) {
      // The same RowHeight that Height sums, so the rows end where the block's rectangle ends.
      const double h = RowHeight(row, area.width());
      painter.setPen(QColor(60, 60, 60));
      painter.drawText(QRectF(area.left(), y, label_width - kCellPadding, h), kWrap, row.first);
      const QRectF value(area.left() + label_width, y, area.width() - label_width, h);
      painter.setPen(Qt::black);
      if (row.second.isEmpty()) {
        // Nothing recorded: a line to fill in by hand.
        painter.setPen(QPen(kRuleColour, 1.5, Qt::DotLine));
        // The dotted line runs 4 units below where the baseline of a first text line would be,
        // level with the row's label.
        const double base = y + QFontMetricsF(font_).ascent() + 4.0;
        painter.drawLine(QPointF(value.left(), base), QPointF(value.right(), base));
      } else {
        painter.drawText(value, kWrap, row.second);
      }
      y += h;
    }
  }

 private:
  double RowHeight(const std::pair<QString, QString>& row, double width) const {
    const double label_width = width * label_share_;
    // The taller column sets the row's height. At 1780 units and a share of 0.25 the label wraps
    // at 445 − 12 = 433 and the value at 1335, the widths Paint draws them with.
    return std::max(WrappedHeight(font_, row.first, label_width - kCellPadding),
                    WrappedHeight(font_, row.second, width - label_width)) +
           kFieldGap;
  }

  std::vector<std::pair<QString, QString>> rows_;
  double label_share_;
  QFont font_;
};

class TableRow final : public ReportBlock {
 public:
  // `header` is the title row to repeat when this row opens a page; a title row itself is given
  // null. `title` also selects the smaller, bold font.
  TableRow(TableColumns columns, QStringList cells, bool title,
           std::shared_ptr<const ReportBlock> header, bool shaded)
      : columns_(std::move(columns)),
        cells_(std::move(cells)),
        title_(title),
        shaded_(shaded),
        header_(std::move(header)),
        font_(ReportFont(title ? kSmallPoints : kTablePoints, title)) {}
  double Height(double width) const override {
    double text = 0.0;
    for (int i = 0; i < cells_.size(); ++i) {
      // The cell that wraps to the greatest height sets the height of the row.
      text = std::max(text, WrappedHeight(font_, cells_[i], CellWidth(i, width)));
    }
    return text + 2.0 * kRowPadding;
  }
  void Paint(QPainter& painter, const QRectF& area) const override {
    if (title_ || shaded_) painter.fillRect(area, kShade);
    painter.setFont(font_);
    painter.setPen(Qt::black);
    double x = area.left();
    for (int i = 0; i < cells_.size(); ++i) {
      // Adding the padding back gives the full column: a share of 0.05 of 1780 units is 89, of
      // which CellWidth leaves 65 for text. x advances by the full column, so the cells stay under
      // their titles.
      const double w = CellWidth(i, area.width()) + 2.0 * kCellPadding;
      const QRectF cell(x + kCellPadding, area.top() + kRowPadding, w - 2.0 * kCellPadding,
                        area.height() - 2.0 * kRowPadding);
      // Titles are centred whatever their column's alignment; other cells take the horizontal part
      // from their column.
      const Qt::Alignment alignment =
          title_ ? Qt::AlignHCenter | Qt::AlignVCenter
                 : (*columns_)[static_cast<std::size_t>(i)].alignment | Qt::AlignVCenter;
      painter.drawText(cell, static_cast<int>(alignment) | kWrap, cells_[i]);
      x += w;
    }
    painter.setPen(QPen(kRuleColour, title_ ? 3.0 : 1.0));
    painter.drawLine(area.bottomLeft(), area.bottomRight());
    if (title_) painter.drawLine(area.topLeft(), area.topRight());
  }
  const ReportBlock* RepeatedHeader() const override { return header_.get(); }
  // Keeps the titles from being left alone at the foot of a page, without their first row.
  bool KeepsWithNext() const override { return title_; }

 private:
  double CellWidth(int column, double width) const {
    if (column >= static_cast<int>(columns_->size())) return 1.0;
    return std::max(
        width * (*columns_)[static_cast<std::size_t>(column)].share - 2.0 * kCellPadding, 1.0);
  }

  TableColumns columns_;
  QStringList cells_;
  bool title_;
  bool shaded_;
  std::shared_ptr<const ReportBlock> header_;
  QFont font_;
};

class Drawing final : public ReportBlock {
 public:
  Drawing(double height_share, DrawingPainter paint)
      : height_share_(height_share), paint_(std::move(paint)) {}
  // At a page width of 1780 units a share of 0.68 gives 1210.4 units.
  double Height(double width) const override { return width * height_share_; }
  void Paint(QPainter& painter, const QRectF& area) const override { paint_(painter, area); }

 private:
  double height_share_;
  DrawingPainter paint_;
};

// Takes no room and draws nothing: its effect comes from PaginateReport, which reads
// BreaksPageBefore before it places the block.
class PageBreak final : public ReportBlock {
 public:
  double Height(double /*width*/) const override { return 0.0; }
  void Paint(QPainter& /*painter*/, const QRectF& /*area*/) const override {}
  bool BreaksPageBefore() const override { return true; }
};

}  // namespace

std::shared_ptr<const ReportBlock> TextBlock(QString text, TextBlockStyle style) {
  return std::make_shared<Text>(std::move(text), std::move(style));
}

std::shared_ptr<const ReportBlock> HeadingBlock(QString text) {
  TextBlockStyle style;
  style.font = ReportFont(kHeadingPoints, true);
  style.space_before = 40.0;
  style.space_after = 12.0;
  style.keep_with_next = true;
  return TextBlock(std::move(text), std::move(style));
}

std::shared_ptr<const ReportBlock> ParagraphBlock(QString text) {
  TextBlockStyle style;
  style.font = ReportFont(kBodyPoints);
  style.space_after = 8.0;
  return TextBlock(std::move(text), std::move(style));
}

std::shared_ptr<const ReportBlock> FieldsBlock(std::vector<std::pair<QString, QString>> rows,
                                               double label_share) {
  return std::make_shared<Fields>(std::move(rows), label_share);
}

std::shared_ptr<const ReportBlock> TableHeaderBlock(TableColumns columns, QStringList cells) {
  return std::make_shared<TableRow>(std::move(columns), std::move(cells), true, nullptr, false);
}

std::shared_ptr<const ReportBlock> TableRowBlock(TableColumns columns, QStringList cells,
                                                 std::shared_ptr<const ReportBlock> header,
                                                 bool shaded) {
  return std::make_shared<TableRow>(std::move(columns), std::move(cells), false, std::move(header),
                                    shaded);
}

std::shared_ptr<const ReportBlock> DrawingBlock(double height_share, DrawingPainter paint) {
  return std::make_shared<Drawing>(height_share, std::move(paint));
}

std::shared_ptr<const ReportBlock> PageBreakBlock() { return std::make_shared<PageBreak>(); }

}  // namespace znt
