#pragma once

#include <QWidget>
#include <optional>
#include <string>
#include <vector>

#include "analysis/table_analysis.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QTimer;

namespace znt {

class AnalysisPointsModel;
class DataSource;
class TableCursor;

// The non-modal "Анализ" window: the analysis of the records the grid's cursor holds (the
// line with its statistics, VPOT with its uncertainty and intervals, the points with their
// diagnostics, the two branches, the flow rate). It only reads: it follows every change the
// data source reports, and keeps its flow-rate inputs in zNT-analysis.ini in the program
// folder.
class AnalysisWindow : public QWidget {
  Q_OBJECT

 public:
  AnalysisWindow(const TableCursor& table1, DataSource& source, std::string app_dir,
                 char decimal_separator, QWidget* parent = nullptr);

  // Analyses the cursor's records again and shows the result.
  void Refresh();
  // The whole analysis as text, as "Копировать" puts it on the clipboard.
  QString ReportText() const;

  QLabel* LineLabel = nullptr;
  QLabel* VelocityLabel = nullptr;    // the sentence: value ± u (95 %: Fieller interval)
  QLabel* IntervalsLabel = nullptr;   // u, t and both 95 % intervals
  QTableView* PointsTable = nullptr;  // over PointsModel
  AnalysisPointsModel* PointsModel = nullptr;
  QLabel* BranchesLabel = nullptr;
  QLineEdit* EditID = nullptr;
  QLineEdit* EditVPCF = nullptr;
  QLineEdit* EditDensity = nullptr;
  QLineEdit* EditViscosity = nullptr;
  QCheckBox* CheckBranches = nullptr;
  QLabel* RateLabel = nullptr;
  QPushButton* ButtonCopy = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void CreateComponents();
  void LoadInputs();
  void SaveInputs();
  void ScheduleRefresh();
  // The flow-rate inputs; nullopt without ID. Sets `problem` for an input that is not a
  // positive number.
  std::optional<PipeInputs> ReadPipeInputs(QString& problem) const;
  std::optional<double> ReadNumber(const QLineEdit& edit) const;
  void ShowAnalysis(const TableAnalysis& analysis, const QString& rate_problem);
  void ShowFailure(const QString& text);
  QString SettingsFile() const;

  const TableCursor& table1_;
  std::string app_dir_;
  char decimal_separator_;
  QTimer* refresh_timer_ = nullptr;
  // What the window shows, for the text that "Копировать" makes of it.
  std::optional<TableAnalysis> shown_;
  QString failure_text_;
  QString rate_problem_;
  bool loading_inputs_ = false;
};

}  // namespace znt
