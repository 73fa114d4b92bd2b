/*
 * Builds the station report's table of points. The title row is created once, placed as a block
 * and handed to each row, which repeats it when the row opens a page. Cells turns one point into
 * eight texts whose order must match the columns and titles in AddPointsTable. The decimal
 * separator is passed down to the number texts and into the legend.
 */
#include "report/station_points_table.h"

#include <memory>
#include <vector>

#include "analysis/analysis_text.h"
#include "report/report_blocks.h"
#include "report/report_style.h"

namespace znt {
namespace {

QString U(const std::string& utf8) { return QString::fromStdString(utf8); }

// A used point gets the "!" only when its diagnostics exist and the flag is set to true; missing
// diagnostics or an unset flag count as not flagged.
QString StatusText(const ReportPoint& point) {
  switch (point.status) {
    case PointStatus::kUsed:
      return point.diagnostics && point.diagnostics->flagged.value_or(false) ? U("в расчете !")
                                                                             : U("в расчете");
    case PointStatus::kRejected:
      return U("отбракована");
    case PointStatus::kLeftOut:
      break;
  }
  return U("не учитывается");
}

QStringList Cells(const ReportPoint& point, char sep) {
  QStringList cells = {U(StoredValueText(point.num, sep)), U(StoredValueText(point.x, sep)),
                       U(StoredValueText(point.y, sep)), StatusText(point)};
  if (point.diagnostics) {
    const PointDiagnostics& d = *point.diagnostics;
    // The studentized residual the plot's lower part shows: the external one for a point
    // of the fit, the prediction's for a rejected point.
    const std::optional<double> t =
        point.status == PointStatus::kUsed ? d.external_studentized : d.prediction_studentized;
    cells << U(SignificantText(d.residual, 4, sep)) << U(SignificantText(t, 4, sep))
          << U(SignificantText(d.cooks_distance, 4, sep));
  } else {
    // Three empty cells keep the note in the eighth column.
    cells << QString() << QString() << QString();
  }
  cells << U(point.note);
  return cells;
}

}  // namespace

void AddPointsTable(ReportBlocks& blocks, const StationReportData& data, char sep) {
  const auto right = Qt::AlignRight;
  // The shares add up to 1. Of 1780 units the last column gets 534, which leaves 510 for the
  // note's text after padding.
  const TableColumns columns = std::make_shared<const std::vector<TableColumn>>(
      std::vector<TableColumn>{{0.05, right},
                               {0.09, right},
                               {0.10, right},
                               {0.16, Qt::AlignLeft},
                               {0.10, right},
                               {0.10, right},
                               {0.10, right},
                               {0.30, Qt::AlignLeft}});
  const std::string& unit = data.station.value_unit;
  blocks.push_back(HeadingBlock(U("Точки")));
  const auto header = TableHeaderBlock(
      columns, {U("N"), U("V, м/ч"), U(unit.empty() ? "Значение" : "Значение, " + unit), U("Точка"),
                U("Остаток"), U("t"), U("D Кука"), U("Примечание")});
  blocks.push_back(header);
  // Alternate shading, starting with an unshaded row below the shaded titles.
  bool shaded = false;
  for (const ReportPoint& point : data.points) {
    blocks.push_back(TableRowBlock(columns, Cells(point, sep), header, shaded));
    shaded = !shaded;
  }
  std::string legend =
      "Остаток e = Значение − (A·V + B); t — стьюдентизированный остаток по прямой без этой "
      "точки, как на нижнем графике, для отбракованной точки — остаток прогноза "
      "e/(s·√(1 + h)); D Кука — влияние точки на прямую. ! — точка выделяется: p Бонферрони < 0";
  // The text stops at "0" so that the report's separator can follow: a comma gives "0,05".
  legend += sep;
  legend += "05 или D Кука > 4/n.";
  TextBlockStyle small;
  small.font = ReportFont(kSmallPoints);
  small.space_before = 10.0;
  blocks.push_back(TextBlock(U(legend), small));
}

}  // namespace znt
