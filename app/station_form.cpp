/*
 * Shows a station description in seven line edits and gathers the typed text back into one. Show
 * fills the edits, typing in them emits Edited, and TakeInto then copies the fields out on
 * request. Depth is the only field that is converted, through NumberForEdit and NumberFromEdit
 * with the same decimal separator both ways; the others are carried as plain text. The form stores
 * nothing itself, and ShowProblem displays whatever text its owner passes in.
 */
#include "app/station_form.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include "core/number_text.h"

namespace znt {
namespace {

QString U(const std::string& utf8) { return QString::fromStdString(utf8); }

QLineEdit* NewEdit(const char* name, QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QString::fromLatin1(name));
  return edit;
}

}  // namespace

QString NumberForEdit(double value, char decimal_separator) {
  QString text = U(ShortestRealText(value, 24));
  // With a comma as the separator, 1250.5 is shown as 1250,5.
  return text.replace(QLatin1Char('.'), QLatin1Char(decimal_separator));
}

// An empty result has two meanings: blank text leaves `valid` true, unreadable text makes it
// false. Callers must look at `valid` before using the result.
std::optional<double> NumberFromEdit(const QString& text, char decimal_separator, bool& valid) {
  QString plain = text.trimmed();
  valid = true;
  if (plain.isEmpty()) return std::nullopt;
  // On a comma system "12,5" and "12.5" reach the parser as the same text, so either may be typed.
  plain.replace(QLatin1Char(decimal_separator), QLatin1Char('.'));
  const std::optional<double> value = ParseRealText(plain.toStdString());
  valid = value.has_value();
  return value;
}

StationForm::StationForm(char decimal_separator, QWidget* parent)
    : QGroupBox(U("Станция"), parent), decimal_separator_(decimal_separator) {
  setObjectName(QStringLiteral("GroupStation"));
  EditWell = NewEdit("EditWell", this);
  EditField = NewEdit("EditField", this);
  EditDepth = NewEdit("EditDepth", this);
  EditDate = NewEdit("EditDate", this);
  EditEngineer = NewEdit("EditEngineer", this);
  EditUnit = NewEdit("EditUnit", this);
  EditUnit->setPlaceholderText(U("например, об/с"));
  EditNote = NewEdit("EditNote", this);
  StationProblem = new QLabel(this);
  StationProblem->setObjectName(QStringLiteral("StationProblem"));
  StationProblem->setWordWrap(true);
  StationProblem->setTextInteractionFlags(Qt::TextSelectableByMouse);
  StationProblem->setStyleSheet(QStringLiteral("color: #b00000"));
  StationProblem->hide();

  // Two pairs of label and field a row, the note across the whole width.
  auto* grid = new QGridLayout(this);
  // Each pair takes two grid columns: pair 1 puts its label in column 2 and its edit in column 3.
  // The buddy makes the letter after & move the focus to the edit, so these letters must differ
  // between the labels.
  const auto add = [this, grid](int row, int column, const char* text, QLineEdit* edit) {
    auto* label = new QLabel(U(text), this);
    label->setBuddy(edit);
    grid->addWidget(label, row, column * 2);
    grid->addWidget(edit, row, column * 2 + 1);
  };
  add(0, 0, "&Скважина:", EditWell);
  add(0, 1, "&Месторождение:", EditField);
  add(1, 0, "&Глубина, м:", EditDepth);
  add(1, 1, "Д&ата исследования:", EditDate);
  add(2, 0, "&Инженер:", EditEngineer);
  add(2, 1, "&Единица значения:", EditUnit);
  auto* note_label = new QLabel(U("&Примечание:"), this);
  note_label->setBuddy(EditNote);
  grid->addWidget(note_label, 3, 0);
  // Spans columns 1 to 3, the width of both pairs without the first label.
  grid->addWidget(EditNote, 3, 1, 1, 3);
  grid->addWidget(StationProblem, 4, 0, 1, 4);
  grid->setColumnStretch(1, 1);
  grid->setColumnStretch(3, 1);

  for (QLineEdit* edit :
       {EditWell, EditField, EditDepth, EditDate, EditEngineer, EditUnit, EditNote}) {
    // textEdited comes from the user's typing and not from setText, so Show stays silent even
    // without the showing_ check.
    connect(edit, &QLineEdit::textEdited, this, [this] {
      if (!showing_) emit Edited();
    });
  }
}

void StationForm::Show(const StationDescription& station) {
  showing_ = true;
  EditWell->setText(U(station.well));
  EditField->setText(U(station.field));
  // A description without a depth leaves the edit empty, which TakeInto reads back as no depth.
  EditDepth->setText(station.depth_m ? NumberForEdit(*station.depth_m, decimal_separator_)
                                     : QString());
  EditDate->setText(U(station.survey_date));
  EditEngineer->setText(U(station.engineer));
  EditUnit->setText(U(station.value_unit));
  EditNote->setText(U(station.note));
  showing_ = false;
}

// `problem` is written only on a bad depth and is never cleared here, so the caller should pass it
// in empty. The six text fields are taken over even when the depth is refused.
void StationForm::TakeInto(StationDescription& station, QString& problem) const {
  station.well = EditWell->text().toStdString();
  station.field = EditField->text().toStdString();
  station.survey_date = EditDate->text().toStdString();
  station.engineer = EditEngineer->text().toStdString();
  station.value_unit = EditUnit->text().toStdString();
  station.note = EditNote->text().toStdString();
  bool valid = true;
  const std::optional<double> depth = NumberFromEdit(EditDepth->text(), decimal_separator_, valid);
  if (valid) {
    station.depth_m = depth;
  } else {
    problem = U("Глубина станции должна быть числом.");
  }
}

void StationForm::ShowProblem(const QString& text) {
  StationProblem->setText(text);
  // An empty text hides the line altogether.
  StationProblem->setVisible(!text.isEmpty());
}

}  // namespace znt
