#pragma once

#include <QWidget>
#include <optional>
#include <string>
#include <vector>

#include "analysis/station_description.h"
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
class StationForm;
class TableCursor;

// The non-modal "Анализ" window: the analysis of the records the grid's cursor holds (the
// line with its statistics, VPOT with its uncertainty and intervals, the points with their
// diagnostics, the two branches, the flow rate). It only reads: it follows every change the
// data source reports. Its flow-rate inputs and the station's description ("Станция") are
// the station's description beside the table (zNT-station.ini), stored a moment after
// the operator's last change, when the window hides and when asked.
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
  StationForm* FormStation = nullptr;

  // The description as last read or stored.
  const StationDescription& Station() const { return station_; }
  // Stores what the operator changed and not yet stored; false when it could not be
  // stored (the form then says why).
  bool StoreInputs();

 signals:
  // The description was stored with these contents.
  void StationStored(const znt::StationDescription& station);

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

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

  const TableCursor& table1_;
  std::string app_dir_;
  char decimal_separator_;
  QTimer* refresh_timer_ = nullptr;
  QTimer* store_timer_ = nullptr;  // the store a moment after the last change
  StationDescription station_;
  bool station_readable_ = true;  // a damaged file is not overwritten
  // What the window shows, for the text that "Копировать" makes of it.
  std::optional<TableAnalysis> shown_;
  QString failure_text_;
  QString rate_problem_;
  bool loading_inputs_ = false;
};

}  // namespace znt
