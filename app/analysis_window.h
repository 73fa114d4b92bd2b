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
class QSplitter;
class QTableView;
class QTimer;

namespace znt {

class AnalysisPointsModel;
class CalibrationPlot;
class DataSource;
class StationForm;
class TableCursor;

// The non-modal "Анализ" window, a tool window in front of the main window: the analysis of
// the records the grid's cursor holds, the result first in large type, then a splitter
// between the engineer's plot, the numbers (the line with its statistics, VPOT with its
// uncertainty and intervals, the two branches, the flow rate) and the points with their
// diagnostics. It only reads: it follows every change the data source reports. A point
// clicked on the plot becomes the grid's current record, and the grid's current record is
// marked on the plot. Esc closes it; the splitter's sizes are kept for the next start. Its
// flow-rate inputs and the station's description ("Станция") are the station's description beside
// the table (zNT-station.ini), stored a moment after the operator's last change, when the window
// hides and when asked.
class AnalysisWindow : public QWidget {
  Q_OBJECT

 public:
  AnalysisWindow(const TableCursor& table1, DataSource& source, std::string app_dir,
                 char decimal_separator, QWidget* parent = nullptr);

  // Analyses the cursor's records again and shows the result.
  void Refresh();
  // The whole analysis as tab-separated text (name, value, unit; then the points with a
  // header row), as "Копировать" puts it on the clipboard.
  QString ReportText() const;
  // Writes the plot as in view (PNG at the screen's pixel ratio, SVG, PDF by the
  // extension); throws OperatorError.
  void SavePlotTo(const QString& file);

  QLabel* VelocityLabel = nullptr;        // large: "Vпот = … ± … м/ч (95 %: … … …)"
  QLabel* BranchesResultLabel = nullptr;  // large, with two branches: v and v_th, first
  QSplitter* SplitterAnalysis = nullptr;  // plot, numbers, points
  CalibrationPlot* PlotView = nullptr;
  QLabel* LineLabel = nullptr;
  QLabel* IntervalsLabel = nullptr;   // VPOT, its 95 % intervals and t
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
  QPushButton* ButtonSavePlot = nullptr;  // "Сохранить график…"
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
  QWidget* CreateNumbersPanel();
  void CreatePointsTable();
  void ConnectPlot(DataSource& source);
  void AskAndSavePlot();
  void MarkCurrentRecord();
  void RestoreLayout();
  void SaveLayout() const;
  void LoadInputs();
  void SaveInputs();
  void ScheduleRefresh();
  // The flow-rate inputs; nullopt without ID. Sets `problem` for an input that is not a
  // positive number.
  std::optional<PipeInputs> ReadPipeInputs(QString& problem) const;
  std::optional<double> ReadNumber(const QLineEdit& edit) const;
  void ShowAnalysis(const TableAnalysis& analysis, const QString& rate_problem);
  void ShowFailure(const QString& text, const MeasuredTable* table);
  // The table as the analysis reads it: the stored records of the grid's cursor.
  MeasuredTable ReadTable() const;

  const TableCursor& table1_;
  DataSource& source_;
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
