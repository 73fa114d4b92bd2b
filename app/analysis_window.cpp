/*
 * Shows the analysis of the open table in a tool window: it reads the records and the typed pipe
 * inputs, computes, and fills labels, a table of points and a plot. Data changes and typing go
 * through two single-shot timers, one that recomputes on return to the event loop and one that
 * stores the station description after a pause. Refresh ends in ShowAnalysis or ShowFailure, and
 * the clipboard report is built from the state they leave. StoreInputs checks that the description
 * was readable and the station is writable before it writes.
 */
#include "app/analysis_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDateTime>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QTableView>
#include <QTimer>
#include <array>
#include <exception>

#include "analysis/analysis_summary.h"
#include "analysis/analysis_text.h"
#include "analysis/measured_points.h"
#include "app/analysis_copy_text.h"
#include "app/analysis_points_model.h"
#include "app/data_source.h"
#include "app/error_report.h"
#include "app/station_form.h"
#include "core/number_text.h"
#include "core/table_cursor.h"
#include "core/table_error.h"
#include "errors/operator_error.h"
#include "plot/calibration_plot.h"
#include "plot/plot_export.h"

namespace znt {
namespace {

QString U(const std::string& utf8) { return QString::fromStdString(utf8); }

// What the window offers for VPCF until the operator sets it: turbulent flow's usual value.
constexpr double kDefaultVpcf = 0.83;

// A section of numbers as a small table: title, then name, value and unit in columns.
QString SectionHtml(const SummarySection& section) {
  // Each text is escaped because the label reads the result as HTML: in the name "V0 ветви Y < 0"
  // the bare sign could be taken for the start of a tag.
  QString html = QStringLiteral("<b>") + U(section.title).toHtmlEscaped() +
                 QStringLiteral("</b><table cellspacing=\"0\" cellpadding=\"1\">");
  for (const SummaryRow& row : section.rows) {
    html += QStringLiteral("<tr><td>") + U(row.name).toHtmlEscaped() +
            QStringLiteral("&nbsp;&nbsp;</td><td align=\"right\">") + U(row.value).toHtmlEscaped() +
            QStringLiteral("</td><td>&nbsp;") + U(row.unit).toHtmlEscaped() +
            QStringLiteral("</td></tr>");
  }
  return html + QStringLiteral("</table>");
}

// Titles are compared exactly, so they must be spelled as in the summary. The pointer leads into
// `sections` and lasts as long as that vector is unchanged; nullptr means the analysis has no such
// section, as with the flow rate when no pipe was given.
const SummarySection* FindSection(const std::vector<SummarySection>& sections, const char* title) {
  for (const SummarySection& section : sections) {
    if (section.title == title) return &section;
  }
  return nullptr;
}

}  // namespace

AnalysisWindow::AnalysisWindow(const TableCursor& table1, DataSource& source, std::string app_dir,
                               char decimal_separator, QWidget* parent)
    : QWidget(parent, Qt::Tool),
      table1_(table1),
      source_(source),
      app_dir_(std::move(app_dir)),
      decimal_separator_(decimal_separator) {
  CreateComponents();
  RestoreLayout();
  // Each start of a running timer begins the 500 ms anew, so a number typed without a long pause
  // is written to the file once, not once per key. The timer must exist before any edit can reach
  // SaveInputs.
  store_timer_ = new QTimer(this);
  store_timer_->setSingleShot(true);
  store_timer_->setInterval(500);
  connect(store_timer_, &QTimer::timeout, this, &AnalysisWindow::StoreInputs);
  LoadInputs();
  refresh_timer_ = new QTimer(this);
  refresh_timer_->setSingleShot(true);
  // An interval of 0 fires once the events at hand are done, so a burst of data changes leads to
  // one recomputation.
  refresh_timer_->setInterval(0);
  connect(refresh_timer_, &QTimer::timeout, this, &AnalysisWindow::Refresh);
  connect(&source, &DataSource::DataChanged, this, &AnalysisWindow::ScheduleRefresh);
  connect(&source, &DataSource::RecordEdited, this, &AnalysisWindow::ScheduleRefresh);
  for (QLineEdit* edit : {EditID, EditVPCF, EditDensity, EditViscosity}) {
    connect(edit, &QLineEdit::textChanged, this, [this] {
      SaveInputs();
      ScheduleRefresh();
    });
  }
  connect(CheckBranches, &QCheckBox::toggled, this, [this] {
    SaveInputs();
    ScheduleRefresh();
  });
  connect(FormStation, &StationForm::Edited, this, &AnalysisWindow::SaveInputs);
  // The value's unit is the plot's caption.
  connect(this, &AnalysisWindow::StationStored, this, &AnalysisWindow::ScheduleRefresh);
  connect(ButtonCopy, &QPushButton::clicked, this,
          [this] { QApplication::clipboard()->setText(ReportText()); });
  connect(ButtonSavePlot, &QPushButton::clicked, this, &AnalysisWindow::AskAndSavePlot);
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(escape, &QShortcut::activated, this, &QWidget::close);
  ConnectPlot(source);
}

void AnalysisWindow::ConnectPlot(DataSource& source) {
  PlotView->SetNumberLocale(QLocale::system());
  // A point clicked on the plot becomes the grid's current record.
  connect(PlotView, &CalibrationPlot::RecordClicked, this, [this](int record) {
    try {
      source_.MoveToRecordAtRow(record);
    } catch (...) {
      ReportCurrentError();
    }
  });
  // Connected directly, not through the refresh timer, so the mark follows the grid at once,
  // without waiting for the analysis.
  connect(&source, &DataSource::DataChanged, this, &AnalysisWindow::MarkCurrentRecord);
}

void AnalysisWindow::MarkCurrentRecord() {
  if (!isVisible()) return;
  // A record still being inserted has no place among the table's records yet, so there is no point
  // to mark for it.
  const bool on_record =
      table1_.IsOpen() && table1_.State() != CursorState::kInsert && table1_.RecordCount() > 0;
  const std::optional<int> record =
      on_record ? std::optional<int>(table1_.Position()) : std::nullopt;
  // The comparison spares the plot a new mark when the position has not changed, as after an edit
  // within the same record.
  if (record != PlotView->MarkedRecord()) PlotView->MarkRecord(record);
  // The same point in the points' table, when it is one of them.
  if (!record) return;
  for (int row = 0; row < PointsModel->rowCount(); ++row) {
    if (PointsModel->RecordOfRow(row) == *record) {
      PointsTable->selectRow(row);
      return;
    }
  }
  // The current record is not among the analysed points, so a row left selected would belong to a
  // different record.
  PointsTable->clearSelection();
}

void AnalysisWindow::LoadInputs() {
  // Filling the fields below emits the same change signals as typing; while the flag is set
  // SaveInputs ignores them, so loading does not schedule a write of what was just read.
  loading_inputs_ = true;
  QString problem;
  try {
    station_ = ReadStation(std::filesystem::u8path(app_dir_));
    station_readable_ = true;
  } catch (const OperatorError& error) {
    // After a read failure the form shows an empty description, and station_readable_ keeps
    // StoreInputs from writing that emptiness over the operator's file.
    station_ = StationDescription{};
    station_readable_ = false;
    problem = U(error.Russian()) +
              U(" Изменения описания не сохраняются, пока файл не исправлен или не удалён.");
  }
  FormStation->Show(station_);
  FormStation->ShowProblem(problem);
  const auto show = [this](QLineEdit& edit, const std::optional<double>& value) {
    edit.setText(value ? NumberForEdit(*value, decimal_separator_) : QString());
  };
  show(*EditID, station_.pipe_id_mm);
  // The default is placed in the field alone, not in station_, so the next StoreInputs sees a
  // difference and writes it as if it had been typed.
  show(*EditVPCF, station_.vpcf.value_or(kDefaultVpcf));
  show(*EditDensity, station_.density_kg_m3);
  show(*EditViscosity, station_.viscosity_mpa_s);
  CheckBranches->setChecked(station_.two_branches);
  loading_inputs_ = false;
}

void AnalysisWindow::SaveInputs() {
  if (!loading_inputs_) store_timer_->start();
}

bool AnalysisWindow::StoreInputs() {
  store_timer_->stop();
  // An unreadable file counts as not stored, while a read-only station counts as done, since
  // nothing is meant to be written there.
  if (!station_readable_) return false;
  if (!station_writable_) return true;
  // Starting from a copy of the stored description keeps the values of fields that cannot be read.
  // The copy replaces station_ after the write has succeeded, so a failed write leaves the
  // difference in place and the next call tries again.
  StationDescription typed = station_;
  QString problem;
  FormStation->TakeInto(typed, problem);
  // A pipe input that is no number keeps its stored value; the rate says what is wrong.
  const auto take = [this](const QLineEdit& edit, std::optional<double>& value) {
    bool valid = true;
    const std::optional<double> number = NumberFromEdit(edit.text(), decimal_separator_, valid);
    if (valid) value = number;
  };
  take(*EditID, typed.pipe_id_mm);
  take(*EditVPCF, typed.vpcf);
  take(*EditDensity, typed.density_kg_m3);
  take(*EditViscosity, typed.viscosity_mpa_s);
  typed.two_branches = CheckBranches->isChecked();
  store_failure_.clear();
  if (typed != station_) {
    try {
      WriteStation(std::filesystem::u8path(app_dir_), typed);
      station_ = typed;
      emit StationStored(station_);
    } catch (const OperatorError& error) {
      // Only a failed write sets store_failure_; a bad entry in the form sets just `problem`.
      // LeaveInputs relies on this difference.
      problem = store_failure_ = U(error.Russian());
    }
  }
  FormStation->ShowProblem(problem);
  return problem.isEmpty();
}

void AnalysisWindow::SetStationWritable(bool writable) {
  station_writable_ = writable;
  FormStation->SetEditable(writable);
  // With an unreadable description the message about the damaged file stays, as it tells the
  // operator what to correct.
  if (!writable && station_readable_) {
    FormStation->ShowProblem(
        U("Станция открыта только для чтения: описание не изменяется, "
          "данные дебита не сохраняются."));
  }
}

bool AnalysisWindow::LeaveInputs() {
  // Storing is tried at once instead of waiting for the timer. A bad entry does not hold the
  // operator back; a failed write asks first.
  if (StoreInputs() || store_failure_.isEmpty()) return true;
  QMessageBox box(QMessageBox::Warning, QGuiApplication::applicationDisplayName(), store_failure_,
                  QMessageBox::NoButton, this);
  box.setInformativeText(U("Продолжить без сохранения описания станции?"));
  QPushButton* go_on = box.addButton(U("Продолжить"), QMessageBox::DestructiveRole);
  QPushButton* stay = box.addButton(U("Остаться"), QMessageBox::RejectRole);
  // Staying is both the default and the escape button, so Enter or Escape pressed in haste does
  // not discard the description.
  box.setDefaultButton(stay);
  box.setEscapeButton(stay);
  box.exec();
  return box.clickedButton() == go_on;
}

void AnalysisWindow::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  // A running timer means edits not yet written; they are stored now rather than up to half a
  // second after the window has gone.
  if (store_timer_->isActive()) StoreInputs();
  SaveLayout();
}

void AnalysisWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Changes made while the window was hidden scheduled nothing, so showing it has to recompute.
  Refresh();
}

void AnalysisWindow::ScheduleRefresh() {
  if (isVisible()) refresh_timer_->start();
}

std::optional<double> AnalysisWindow::ReadNumber(const QLineEdit& edit) const {
  QString text = edit.text().trimmed();
  // Both the set separator and a point are accepted: with a comma set, "0,83" and "0.83" become
  // the same text.
  text.replace(QLatin1Char(decimal_separator_), QLatin1Char('.'));
  const std::optional<double> value = ParseRealText(text.toStdString());
  // Written as a negated comparison so that NaN is refused along with zero and negative numbers.
  if (!value || !(*value > 0.0)) return std::nullopt;
  return value;
}

// There are three outcomes: inputs with no problem; no inputs, with the reason in `problem`; or
// inputs together with a problem, when just one of density and viscosity is given. In the last
// case both are dropped, and the rate is computed without a Reynolds number.
std::optional<PipeInputs> AnalysisWindow::ReadPipeInputs(QString& problem) const {
  if (EditID->text().trimmed().isEmpty()) {
    problem = U("Введите внутренний диаметр ID, чтобы вычислить дебит.");
    return std::nullopt;
  }
  PipeInputs pipe;
  struct Input {
    const QLineEdit* edit;
    const char* name;
    bool optional;
  };
  const std::array<Input, 4> inputs = {{{EditID, "ID", false},
                                        {EditVPCF, "VPCF", false},
                                        {EditDensity, "плотность", true},
                                        {EditViscosity, "вязкость", true}}};
  for (const auto& input : inputs) {
    if (input.optional && input.edit->text().trimmed().isEmpty()) continue;
    if (!ReadNumber(*input.edit)) {
      problem = U("Значение «") + U(input.name) + U("» должно быть положительным числом.");
      return std::nullopt;
    }
  }
  // The loop above has returned for an ID or VPCF that gives no number, so these two may be
  // dereferenced. A blank density or viscosity passed it and becomes nullopt.
  pipe.id_mm = *ReadNumber(*EditID);
  pipe.vpcf = *ReadNumber(*EditVPCF);
  pipe.density_kg_m3 = ReadNumber(*EditDensity);
  pipe.viscosity_mpa_s = ReadNumber(*EditViscosity);
  if (pipe.density_kg_m3.has_value() != pipe.viscosity_mpa_s.has_value()) {
    problem = U("Для числа Рейнольдса нужны и плотность, и вязкость.");
    pipe.density_kg_m3.reset();
    pipe.viscosity_mpa_s.reset();
  }
  return pipe;
}

MeasuredTable AnalysisWindow::ReadTable() const {
  // Each record decoded once, though the analysis asks for its fields one by one.
  int cached_row = -1;
  MeasurementRecord cached;
  return MeasuredTableFrom(table1_.RecordCount(), [&](int row, Field field) {
    // The cache pays off as long as the fields of one row are asked for in succession; a change of
    // row decodes again. The starting value -1 matches no row.
    if (row != cached_row) {
      cached = table1_.RecordAt(row);
      cached_row = row;
    }
    return cached[field];
  });
}

void AnalysisWindow::Refresh() {
  refresh_timer_->stop();
  // Declared outside the try block so that a table which was read but could not be analysed still
  // reaches ShowFailure, which plots its points without a line.
  std::optional<MeasuredTable> table;
  try {
    if (!table1_.IsOpen()) throw AnalysisError("The table is not open.", "Таблица не открыта.");
    table = ReadTable();
    QString rate_problem;
    AnalysisOptions options;
    options.pipe = ReadPipeInputs(rate_problem);
    options.source = CheckBranches->isChecked() ? VelocitySource::kBranches : VelocitySource::kVpot;
    // AnalyzeTable takes its table by value, so it gets a copy and `table` stays whole for the
    // handlers below.
    ShowAnalysis(AnalyzeTable(*table, options), rate_problem);
  } catch (const OperatorError& error) {
    ShowFailure(U(error.Russian()), table ? &*table : nullptr);
  } catch (const std::exception& error) {
    ShowFailure(U(error.what()), table ? &*table : nullptr);
  }
  // The points' rows have just been replaced, so the marked record and the selected row are looked
  // up again.
  MarkCurrentRecord();
}

void AnalysisWindow::ShowFailure(const QString& text, const MeasuredTable* table) {
  VelocityLabel->setText(text);
  BranchesResultLabel->hide();
  LineLabel->clear();
  IntervalsLabel->clear();
  BranchesLabel->clear();
  RateLabel->clear();
  PointsModel->SetPoints({});
  SeriesOptions options;
  options.value_unit = station_.value_unit;
  options.decimal_separator = decimal_separator_;
  PlotView->SetSeries(
      PointsOnlySeries(table ? *table : MeasuredTable{}, options, text.toStdString()));
  // An empty shown_ makes ReportText give failure_text_ in place of the numbers, so a copied
  // report does not carry an earlier table's results.
  shown_.reset();
  failure_text_ = text;
}

QString AnalysisWindow::ReportText() const {
  const char sep = decimal_separator_;
  SummarySection about{"", {}};
  about.rows.push_back({"Папка", app_dir_, ""});
  about.rows.push_back(
      {"Дата",
       QLocale::system().toString(QDateTime::currentDateTime(), QLocale::ShortFormat).toStdString(),
       ""});
  // The description comes from what was last stored or loaded, whereas the pipe inputs below come
  // straight from the fields, so a mistyped number appears in the report as typed.
  const StationDescription& st = station_;
  const auto text_row = [&](const char* name, const std::string& value) {
    if (!value.empty()) about.rows.push_back({name, value, ""});
  };
  text_row("Скважина", st.well);
  text_row("Месторождение", st.field);
  if (st.depth_m) about.rows.push_back({"Глубина", SignificantText(st.depth_m, 15, sep), "м"});
  text_row("Дата исследования", st.survey_date);
  text_row("Инженер", st.engineer);
  text_row("Единица значения", st.value_unit);
  text_row("Примечание", st.note);
  SummarySection inputs{"Исходные данные", {}};
  const auto input = [&](const char* name, const QLineEdit& edit, const char* unit) {
    const QString typed = edit.text().trimmed();
    inputs.rows.push_back({name, typed.isEmpty() ? kUndefinedText : typed.toStdString(), unit});
  };
  input("Внутренний диаметр ID", *EditID, "мм");
  input("VPCF", *EditVPCF, "");
  input("Плотность", *EditDensity, "кг/м³");
  input("Вязкость", *EditViscosity, "мПа·с");
  inputs.rows.push_back(
      {"Скорость для дебита", CheckBranches->isChecked() ? "по двум ветвям" : "Vпот", ""});
  std::vector<SummarySection> sections;
  if (shown_) {
    // The test that follows looks at the last section alone and so depends on AnalysisSummary
    // putting the inputs at the end.
    sections = AnalysisSummary(*shown_, sep);
    // The inputs are in the head already, as typed.
    if (!sections.empty() && sections.back().title == "Исходные данные") sections.pop_back();
  } else {
    sections.push_back({"", {{"Анализ", failure_text_.toStdString(), ""}}});
  }
  if (!rate_problem_.isEmpty()) {
    sections.push_back({"", {{"Дебит", rate_problem_.toStdString(), ""}}});
  }
  return AnalysisCopyText({about, inputs}, sections, *PointsModel);
}

void AnalysisWindow::ShowAnalysis(const TableAnalysis& analysis, const QString& rate_problem) {
  const std::vector<SummarySection> sections = AnalysisSummary(analysis, decimal_separator_);
  const bool branches = analysis.source == VelocitySource::kBranches;
  VelocityLabel->setText(U(VelocityResultText(analysis.vpot, decimal_separator_)));
  BranchesResultLabel->setText(U(BranchesResultText(analysis.branches, decimal_separator_)));
  // Just the one-line result depends on the chosen source; the section with both branches is
  // filled below in either case, for comparison.
  BranchesResultLabel->setVisible(branches);
  const auto show = [&](QLabel* label, const char* title) {
    const SummarySection* section = FindSection(sections, title);
    label->setText(section ? SectionHtml(*section) : QString());
  };
  show(IntervalsLabel, "Скорость потока");
  show(LineLabel, "Прямая Значение = A·V + B");
  show(BranchesLabel, "Две ветви");
  QString rate;
  if (const SummarySection* section = FindSection(sections, "Дебит")) {
    // The title is cleared on a copy, because `sections` is const and the rate's label is filled
    // without a heading.
    SummarySection without_title = *section;
    without_title.title.clear();
    rate = SectionHtml(without_title);
  }
  if (!rate_problem.isEmpty()) rate += QStringLiteral("<p>") + rate_problem.toHtmlEscaped();
  RateLabel->setText(rate);
  PointsModel->SetPoints(analysis.diagnostics);

  SeriesOptions options;
  options.two_branches = branches;
  options.value_unit = station_.value_unit;
  options.decimal_separator = decimal_separator_;
  PlotView->SetSeries(BuildCalibrationSeries(analysis, options));
  // A full copy is kept, as the report may be asked for long after `analysis` has gone.
  shown_ = analysis;
  rate_problem_ = rate_problem;
}

void AnalysisWindow::SavePlotTo(const QString& file) {
  const double ratio = PlotView->devicePixelRatioF();
  // The name is handed over as UTF-8 through u8path, since a narrow string would be read in the
  // system's code page on Windows and spoil Cyrillic names. Errors pass to the caller.
  SavePlotFile(*PlotView, std::filesystem::u8path(file.toStdString()), PlotView->size(), ratio);
}

void AnalysisWindow::AskAndSavePlot() {
  const QString svg = SvgAvailable() ? U(";;SVG (*.svg)") : QString();
  // The suggested name is appended to the folder without a separator, so app_dir_ has to end in
  // one for the file to land inside it. SVG is offered when it can be written.
  const QString file = QFileDialog::getSaveFileName(
      this, U("Сохранить график"), QString::fromStdString(app_dir_) + U("График.png"),
      U("PNG (*.png)") + svg + U(";;PDF (*.pdf)"));
  // An empty name means that the dialog was cancelled.
  if (file.isEmpty()) return;
  try {
    SavePlotTo(file);
  } catch (...) {
    ReportCurrentError();
  }
}

}  // namespace znt
