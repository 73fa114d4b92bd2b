/*
 * Turns an analysis into tab-separated lines by growing one list of strings: the head's sections,
 * the result sections, an empty line, then the header and rows of the points' model. AddSections
 * hands each row to AddRow, which may make two lines of it. Cell takes tabs and breaks out of the
 * texts before the joining tabs go in, so the columns stay aligned.
 */
#include "app/analysis_copy_text.h"

#include <QAbstractItemModel>
#include <QStringList>

namespace znt {
namespace {

const QString kTab = QStringLiteral("\t");
const QString kPlusMinus = QString::fromUtf8(" ± ");
const QString kEllipsis = QString::fromUtf8(" … ");

// A cell holds no tab or line break: the spreadsheet would split it.
QString Cell(QString text) {
  text.replace(QLatin1Char('\t'), QLatin1Char(' '));
  text.replace(QLatin1Char('\n'), QLatin1Char(' '));
  text.replace(QLatin1Char('\r'), QLatin1Char(' '));
  return text;
}

// Splits by searching the finished value text for a separator. "Vпот" with "2,57 ± 0,47" has it at
// 4, so "2,57" goes under "Vпот" and "0,47", three characters further on, under "u(Vпот)", both
// with the same unit. The separators must match those of the summary, blanks included.
void AddRow(QStringList& lines, const SummaryRow& row) {
  const QString name = Cell(QString::fromStdString(row.name));
  const QString value = QString::fromStdString(row.value);
  const QString unit = Cell(QString::fromStdString(row.unit));
  const auto line = [&](const QString& label, const QString& number) {
    lines << label + kTab + Cell(number) + kTab + unit;
  };
  if (const qsizetype at = value.indexOf(kPlusMinus); at > 0) {
    line(name, value.left(at));
    line(QStringLiteral("u(") + name + QLatin1Char(')'), value.mid(at + kPlusMinus.size()));
  } else if (const qsizetype dots = value.indexOf(kEllipsis); dots > 0) {
    line(name + QString::fromUtf8(", от"), value.left(dots));
    line(name + QString::fromUtf8(", до"), value.mid(dots + kEllipsis.size()));
  } else {
    line(name, value);
  }
}

void AddSections(QStringList& lines, const std::vector<SummarySection>& sections) {
  for (const SummarySection& section : sections) {
    if (!section.title.empty()) lines << Cell(QString::fromStdString(section.title));
    for (const SummaryRow& row : section.rows) AddRow(lines, row);
  }
}

}  // namespace

QString AnalysisCopyText(const std::vector<SummarySection>& head,
                         const std::vector<SummarySection>& sections,
                         const QAbstractItemModel& points) {
  QStringList lines;
  AddSections(lines, head);
  AddSections(lines, sections);
  lines << QString();
  QStringList header;
  // The display role gives the text formatted for the window, so the pasted table has the same
  // rounding as the one on screen.
  for (int column = 0; column < points.columnCount(); ++column) {
    header << Cell(points.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString());
  }
  lines << header.join(kTab);
  for (int row = 0; row < points.rowCount(); ++row) {
    QStringList cells;
    for (int column = 0; column < points.columnCount(); ++column) {
      cells << Cell(points.index(row, column).data(Qt::DisplayRole).toString());
    }
    lines << cells.join(kTab);
  }
  return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

}  // namespace znt
