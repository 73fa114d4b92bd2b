#pragma once

#include <QDialog>
#include <filesystem>
#include <functional>
#include <vector>

#include "las/las_file.h"
#include "las/pass_point.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;

namespace znt {

class TableCursor;

// The LAS import: the operator chooses pass files, the speed and value curves among those
// every file has, and the depth interval; previews one point per file (file, X in m/h, Y,
// count of values) and, after a confirmation, appends the points to the table through
// `table` (the commands' cursor, closed again afterwards).
class LasImportDialog : public QDialog {
  Q_OBJECT

 public:
  explicit LasImportDialog(TableCursor& table, QWidget* parent = nullptr);
  ~LasImportDialog() override;

  // Reads these files in place of the chosen ones; a file that cannot be read is named in
  // the status line and the list stays empty.
  void SetFiles(const std::vector<std::filesystem::path>& files);
  // Builds and shows the points from the current choices; false (with the reason in the
  // status line) when a file gives none.
  bool Preview();
  // Previews, asks, appends; the dialog closes with Accepted after a successful append.
  void AppendToTable();

  // Asks before appending; replaceable for tests. Gets the number of points.
  std::function<bool(int)> confirm;

  QListWidget* Files = nullptr;
  QComboBox* SpeedCurve = nullptr;
  QComboBox* ValueCurve = nullptr;
  QCheckBox* WholeFile = nullptr;
  QLineEdit* Top = nullptr;
  QLineEdit* Base = nullptr;
  QLabel* IntervalUnit = nullptr;
  QLineEdit* SpeedFactor = nullptr;
  QTableWidget* Points = nullptr;
  QLabel* Status = nullptr;
  QPushButton* AppendButton = nullptr;

 private:
  void ChooseFiles();
  void FillCurveLists();
  // The current choices; throws OperatorError for a number that is not one.
  PassOptions Options() const;
  void ShowError(const QString& text);

  TableCursor& table_;
  std::vector<std::filesystem::path> paths_;
  std::vector<LasFile> files_;
  std::vector<PassPoint> points_;
};

}  // namespace znt
