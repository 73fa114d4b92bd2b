#pragma once

#include <QAbstractTableModel>
#include <vector>

#include "analysis/point_diagnostics.h"

namespace znt {

// The analysis window's table of points: one row per included record, its diagnostics
// formatted when shown (so that a table of 100,000 points costs nothing until scrolled),
// flagged points on a red ground, rejected ones in grey.
class AnalysisPointsModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  enum Column {
    kNum,
    kSpeed,
    kValue,
    kInFit,
    kResidual,
    kLeverage,
    kStudentized,
    kExternal,
    kCook,
    kBonferroni,
    kVpotWithout,
    kPrediction,
    kMark,
    kColumnCount
  };

  explicit AnalysisPointsModel(char decimal_separator, QObject* parent = nullptr);

  void SetPoints(std::vector<PointDiagnostics> points);
  // The grid's row of the point shown at `row`.
  int RecordOfRow(int row) const { return points_.at(static_cast<std::size_t>(row)).point.record; }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  QString CellText(const PointDiagnostics& d, int column) const;

  char decimal_separator_;
  std::vector<PointDiagnostics> points_;
};

}  // namespace znt
