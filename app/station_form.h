#pragma once

#include <QGroupBox>
#include <QString>

#include "analysis/station_description.h"

class QLabel;
class QLineEdit;

namespace znt {

// The "Станция" group of the analysis window: the station's description as the engineer
// types it (well, field, depth, date of the survey, engineer, the value's unit, a note)
// and a line that says when the description could not be stored. The window that holds it
// reads and stores the description; the form only shows and gathers the fields.
class StationForm : public QGroupBox {
  Q_OBJECT

 public:
  StationForm(char decimal_separator, QWidget* parent = nullptr);

  // Shows the description's own fields, without Edited.
  void Show(const StationDescription& station);
  // Puts the typed fields into `station`. A depth that is not a number leaves its depth as
  // it was and sets `problem`.
  void TakeInto(StationDescription& station, QString& problem) const;
  // The line under the fields: empty, or why the description is not stored.
  void ShowProblem(const QString& text);

  QLineEdit* EditWell = nullptr;
  QLineEdit* EditField = nullptr;
  QLineEdit* EditDepth = nullptr;
  QLineEdit* EditDate = nullptr;
  QLineEdit* EditEngineer = nullptr;
  QLineEdit* EditUnit = nullptr;
  QLineEdit* EditNote = nullptr;
  QLabel* StationProblem = nullptr;

 signals:
  // The operator changed a field.
  void Edited();

 private:
  char decimal_separator_;
  bool showing_ = false;
};

// A number as the window shows it: the shortest text, with the user's decimal separator.
QString NumberForEdit(double value, char decimal_separator);
// The number an edit holds: nullopt for an empty one; `valid` false when it is no number.
std::optional<double> NumberFromEdit(const QString& text, char decimal_separator, bool& valid);

}  // namespace znt
