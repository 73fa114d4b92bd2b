#pragma once

#include <QWidget>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "analysis/flow_rate.h"
#include "analysis/station_profile.h"

class QCustomPlot;
class QLabel;
class QListWidget;
class QPushButton;
class QTableWidget;

namespace znt {

// The flow profile over station folders, as zntcli profile computes it: each folder's table
// analysed, at the depth its station description records; Q against depth with ±u and ΔQ
// between consecutive stations, as a plot and a table.
class FlowStationsTab : public QWidget {
  Q_OBJECT

 public:
  explicit FlowStationsTab(char decimal_separator, QWidget* parent = nullptr);

  // Adds a station folder and computes again.
  void AddFolder(const std::filesystem::path& folder);
  // Analyses the folders again with the current pipe inputs and shows the profile.
  void Recompute();
  const std::vector<Station>& Profile() const { return profile_; }

  // The window's pipe inputs: nullopt without ID; a bad input is said in `problem`.
  std::function<std::optional<PipeInputs>(QString& problem)> pipe_inputs;

  QPushButton* ButtonAdd = nullptr;
  QPushButton* ButtonRemove = nullptr;
  QListWidget* Folders = nullptr;
  QCustomPlot* Plot = nullptr;
  QTableWidget* Table = nullptr;
  QLabel* Status = nullptr;

 private:
  void ChooseFolder();
  void RemoveFolder();
  void ShowProfile();

  char decimal_separator_;
  std::vector<std::filesystem::path> folders_;
  std::vector<Station> profile_;
};

}  // namespace znt
