#pragma once

#include <QWidget>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "flow_profile/flow_profile.h"
#include "flow_profile/flow_profile_files.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace znt {

class FlowBinView;
class FlowDepthTracks;
class FlowStationsTab;

// "Профиль по глубине": the flow profile over depth of a set of logged passes (the first
// tab), and the profile over station folders (the second). It only reads the passes and the
// stations' tables; the flow-rate inputs start as the station's description in `folder`.
class FlowProfileWindow : public QWidget {
  Q_OBJECT

 public:
  FlowProfileWindow(std::string folder, char decimal_separator, QWidget* parent = nullptr);
  ~FlowProfileWindow() override;

  // Reads these pass files in place of the chosen ones: offers the curves every file has,
  // then computes. A file that cannot be read is named in the status line.
  void SetFiles(const std::vector<std::filesystem::path>& files);
  // Computes the profile from the passes read and the inputs, and shows it; false (with
  // the reason in the status line) when an input is not valid or nothing is read.
  bool Recompute();
  // Writes the profile as LAS, CSV, PNG, SVG or PDF after the file's extension. Throws
  // OperatorError when there is nothing to save or the file cannot be written.
  void SaveTo(const std::filesystem::path& file);
  // The profile shown (null before one is computed).
  const FlowProfile* Profile() const { return profile_ ? &*profile_ : nullptr; }

  QTabWidget* Tabs = nullptr;
  QPushButton* ButtonFiles = nullptr;
  QListWidget* Files = nullptr;
  QComboBox* SpeedCurve = nullptr;
  QComboBox* ValueCurve = nullptr;
  QLineEdit* EditStep = nullptr;
  QLineEdit* EditTop = nullptr;
  QLineEdit* EditBase = nullptr;
  QLineEdit* EditMinR2 = nullptr;
  QLineEdit* EditID = nullptr;
  QLineEdit* EditVPCF = nullptr;
  QLineEdit* EditZones = nullptr;  // "TOP:BASE; TOP:BASE"
  FlowDepthTracks* Tracks = nullptr;
  FlowBinView* BinView = nullptr;
  QTableWidget* ZonesTable = nullptr;
  QTableWidget* ContributionsTable = nullptr;
  QPushButton* ButtonSave = nullptr;
  QLabel* Status = nullptr;
  FlowStationsTab* Stations = nullptr;

 private:
  QWidget* CreatePassesTab();
  void LoadStationInputs();
  void ChooseFiles();
  void ChooseSaveFile();
  void ReadPasses();
  void AddZone(double top, double base);
  void ShowZones();
  void ShowStatus(const QString& text);
  // The settings from the edits; nullopt (with the reason in `problem`) for a bad input.
  std::optional<FlowProfileSettings> Settings(QString& problem) const;
  std::optional<double> Number(const QLineEdit& edit, bool& bad) const;

  std::string folder_;
  char decimal_separator_;
  QString last_folder_;
  std::vector<std::filesystem::path> paths_;
  std::vector<FlowPass> passes_;
  FlowProfileNames names_;
  QString warnings_;
  std::optional<FlowProfile> profile_;
  bool with_rates_ = false;  // the profile was computed with ID and VPCF
};

}  // namespace znt
