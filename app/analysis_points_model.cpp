/*
 * Feeds a table view with point diagnostics, one row per point and one column per `Column` value.
 * `SetPoints` replaces the whole list; after that the view pulls texts, colours and alignment
 * through `data`, which has `CellText` build the string at the moment it is asked for. No
 * formatted text is kept, so the decimal separator given to the constructor is applied anew on
 * each request.
 */
#include "app/analysis_points_model.h"

#include <QColor>
#include <array>
#include <cstddef>
#include <string>

#include "analysis/analysis_text.h"

namespace znt {
namespace {

// Indexed by `Column`, so the titles must stand in the order of that enum; a title left out would
// leave a null pointer at the end.
constexpr std::array<const char*, AnalysisPointsModel::kColumnCount> kTitles = {
    "N", "V, м/час", "Значение",  "В расчете", "Остаток", "h",      "r",
    "t", "D Кука",   "p (Бонф.)", "Vпот без",  "r пред.", "Отметка"};

}  // namespace

AnalysisPointsModel::AnalysisPointsModel(char decimal_separator, QObject* parent)
    : QAbstractTableModel(parent), decimal_separator_(decimal_separator) {}

void AnalysisPointsModel::SetPoints(std::vector<PointDiagnostics> points) {
  // The row count changes between these two calls; the reset makes attached views drop the indexes
  // they hold into the old list.
  beginResetModel();
  points_ = std::move(points);
  endResetModel();
}

int AnalysisPointsModel::rowCount(const QModelIndex& parent) const {
  // The model is flat: a valid parent is a cell, and cells have no rows below them.
  return parent.isValid() ? 0 : static_cast<int>(points_.size());
}

int AnalysisPointsModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumnCount;
}

QString AnalysisPointsModel::CellText(const PointDiagnostics& d, int column) const {
  const auto number = [this](std::optional<double> value, int digits) {
    return QString::fromStdString(SignificantText(value, digits, decimal_separator_));
  };
  const auto stored = [this](std::optional<double> value) {
    return QString::fromStdString(StoredValueText(value, decimal_separator_));
  };
  switch (column) {
    case kNum:
      return stored(d.point.num);
    case kSpeed:
      return stored(d.point.x);
    case kValue:
      return stored(d.point.y);
    case kInFit:
      return QString::fromUtf8(d.point.in_fit ? "да" : "нет");
    case kResidual:
      return number(d.residual, 4);
    case kLeverage:
      return number(d.leverage, 4);
    case kStudentized:
      return number(d.studentized, 4);
    case kExternal:
      return number(d.external_studentized, 4);
    case kCook:
      return number(d.cooks_distance, 4);
    case kBonferroni:
      return number(d.bonferroni_p, 4);
    case kVpotWithout:
      return number(d.vpot_without, 6);
    case kPrediction:
      return number(d.prediction_studentized, 4);
    default:
      break;
  }
  // `kMark` ends up here. Rejection is tested first, so a rejected point gets that word even when
  // it is flagged; an absent `flagged` counts as not flagged.
  if (!d.point.in_fit) return QString::fromUtf8("отбракована");
  return d.flagged.value_or(false) ? QString::fromUtf8("! выделяется") : QString();
}

QVariant AnalysisPointsModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const PointDiagnostics& d = points_[static_cast<std::size_t>(index.row())];
  switch (role) {
    case Qt::DisplayRole:
      return CellText(d, index.column());
    case Qt::TextAlignmentRole:
      return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
    case Qt::BackgroundRole:
      if (d.flagged.value_or(false)) return QColor(255, 200, 200);
      return {};
    case Qt::ForegroundRole:
      if (!d.point.in_fit) return QColor(128, 128, 128);
      return {};
    default:
      return {};
  }
}

QVariant AnalysisPointsModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  // Rows are labelled from 1, while the model counts them from 0.
  if (orientation == Qt::Vertical) return section + 1;
  if (section < 0 || section >= kColumnCount) return {};
  return QString::fromUtf8(kTitles[static_cast<std::size_t>(section)]);
}

}  // namespace znt
