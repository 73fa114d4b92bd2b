#pragma once

#include <QDialog>
#include <QStringList>
#include <filesystem>
#include <functional>
#include <optional>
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
// every readable file has, and the depth interval; previews one row per file (its point:
// X in m/h, the speed unit it was converted from, Y, count of values; or why it gives
// none) with the readers' warnings, and, after a confirmation that names the files left
// out, appends the points to the table through `table` (the commands' cursor, closed again
// afterwards), or creates the table when its folder has none. The choices are remembered
// per table folder (app/las_import_dialog_memory.h).
class LasImportDialog : public QDialog {
  Q_OBJECT

 public:
  explicit LasImportDialog(TableCursor& table, QWidget* parent = nullptr);
  ~LasImportDialog() override;

  // Reads these files in place of the chosen ones; a file that cannot be read stays in the
  // list with its error.
  void SetFiles(const std::vector<std::filesystem::path>& files);
  // Builds and shows the points from the current choices; false (with the reason in the
  // status line) when no file gives one.
  bool Preview();
  // Previews, asks, appends (or creates the table); the dialog closes with Accepted after
  // a successful import.
  void AppendToTable();

  // Asks before importing; replaceable for tests. Gets the number of points and the names
  // of the files that give none.
  std::function<bool(int, const QStringList&)> confirm;

  QListWidget* Files = nullptr;
  QComboBox* SpeedCurve = nullptr;
  QComboBox* ValueCurve = nullptr;
  QCheckBox* WholeFile = nullptr;
  QLineEdit* Top = nullptr;
  QLineEdit* Base = nullptr;
  QLabel* IntervalUnit = nullptr;
  QLineEdit* SpeedFactor = nullptr;
  QTableWidget* Points = nullptr;
  QListWidget* Warnings = nullptr;
  QLabel* Status = nullptr;
  QPushButton* AppendButton = nullptr;

 private:
  // One chosen file: what it holds, or why it cannot be read (Russian).
  struct PassFile {
    std::filesystem::path path;
    std::optional<LasFile> las;
    QString error;
  };

  void ChooseFiles();
  void FillCurveLists();
  void SelectRemembered();
  void Remember() const;
  // The current choices; throws OperatorError for a number that is not one.
  PassOptions Options() const;
  void ShowError(const QString& text);
  void ShowPreviewRow(int row, const PassFile& file, const PassPoint* point, const QString& error);
  const PassFile* FirstReadable() const;

  TableCursor& table_;
  std::filesystem::path folder_;  // the table's
  QString file_folder_;           // where the files were chosen from
  std::vector<PassFile> files_;
  std::vector<PassPoint> points_;
  QStringList left_out_;  // names of the files that give no point
};

}  // namespace znt
