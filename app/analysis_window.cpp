#include "app/analysis_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <array>
#include <exception>

#include "analysis/analysis_text.h"
#include "analysis/measured_points.h"
#include "app/analysis_points_model.h"
#include "app/data_source.h"
#include "app/station_form.h"
#include "core/number_text.h"
#include "core/operator_error.h"
#include "core/table_cursor.h"
#include "core/table_error.h"

namespace znt {
namespace {

QString U(const std::string& utf8) { return QString::fromStdString(utf8); }

// What the window offers for VPCF until the operator sets it: turbulent flow's usual value.
constexpr double kDefaultVpcf = 0.83;

// The report's lines are aligned in columns of characters: a fixed-width font keeps them so.
QLabel* NewTextLabel(const char* name, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  label->setObjectName(QString::fromLatin1(name));
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  label->setWordWrap(true);
  return label;
}

QLineEdit* NewInput(const char* name, QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QString::fromLatin1(name));
  return edit;
}

// Lines of the report from the first that starts with `first` up to (not including) the
// next section title (a line that does not start with a blank).
QString SectionText(const std::vector<std::string>& lines, const std::string& first) {
  QStringList section;
  bool inside = false;
  for (const std::string& line : lines) {
    if (!inside && line.rfind(first, 0) == 0) {
      inside = true;
    } else if (inside && !line.empty() && line[0] != ' ') {
      break;
    }
    if (inside) section << U(line).trimmed();
  }
  return section.join(QLatin1Char('\n'));
}

}  // namespace

AnalysisWindow::AnalysisWindow(const TableCursor& table1, DataSource& source, std::string app_dir,
                               char decimal_separator, QWidget* parent)
    : QWidget(parent, Qt::Window),
      table1_(table1),
      app_dir_(std::move(app_dir)),
      decimal_separator_(decimal_separator) {
  CreateComponents();
  store_timer_ = new QTimer(this);
  store_timer_->setSingleShot(true);
  store_timer_->setInterval(500);
  connect(store_timer_, &QTimer::timeout, this, &AnalysisWindow::StoreInputs);
  LoadInputs();
  refresh_timer_ = new QTimer(this);
  refresh_timer_->setSingleShot(true);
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
  connect(ButtonCopy, &QPushButton::clicked, this,
          [this] { QApplication::clipboard()->setText(ReportText()); });
}

void AnalysisWindow::CreateComponents() {
  setObjectName(QStringLiteral("FormAnalysis"));
  setWindowTitle(U("Анализ"));
  resize(900, 680);
  auto* layout = new QVBoxLayout(this);
  FormStation = new StationForm(decimal_separator_, this);
  layout->addWidget(FormStation);
  LineLabel = NewTextLabel("LineLabel", this);
  VelocityLabel = NewTextLabel("VelocityLabel", this);
  QFont bold = VelocityLabel->font();
  bold.setBold(true);
  VelocityLabel->setFont(bold);
  layout->addWidget(LineLabel);
  layout->addWidget(VelocityLabel);
  IntervalsLabel = NewTextLabel("IntervalsLabel", this);
  layout->addWidget(IntervalsLabel);

  PointsModel = new AnalysisPointsModel(decimal_separator_, this);
  PointsTable = new QTableView(this);
  PointsTable->setObjectName(QStringLiteral("PointsTable"));
  PointsTable->setAccessibleName(U("Точки"));
  PointsTable->setModel(PointsModel);
  PointsTable->verticalHeader()->setVisible(false);
  PointsTable->verticalHeader()->setDefaultSectionSize(PointsTable->fontMetrics().height() + 6);
  PointsTable->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  PointsTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
  layout->addWidget(PointsTable, 1);

  BranchesLabel = NewTextLabel("BranchesLabel", this);
  layout->addWidget(BranchesLabel);

  auto* rate_box = new QGroupBox(U("Дебит"), this);
  rate_box->setObjectName(QStringLiteral("GroupRate"));
  auto* rate_layout = new QHBoxLayout(rate_box);
  auto* form = new QFormLayout;
  EditID = NewInput("EditID", rate_box);
  EditVPCF = NewInput("EditVPCF", rate_box);
  EditDensity = NewInput("EditDensity", rate_box);
  EditViscosity = NewInput("EditViscosity", rate_box);
  CheckBranches = new QCheckBox(U("Скорость по двум ветвям"), rate_box);
  CheckBranches->setObjectName(QStringLiteral("CheckBranches"));
  form->addRow(U("Внутренний диаметр ID, мм:"), EditID);
  form->addRow(U("VPCF:"), EditVPCF);
  form->addRow(U("Плотность, кг/м³:"), EditDensity);
  form->addRow(U("Вязкость, мПа·с:"), EditViscosity);
  form->addRow(CheckBranches);
  rate_layout->addLayout(form);
  RateLabel = NewTextLabel("RateLabel", rate_box);
  rate_layout->addWidget(RateLabel, 1);
  layout->addWidget(rate_box);

  ButtonCopy = new QPushButton(U("Копировать"), this);
  ButtonCopy->setObjectName(QStringLiteral("ButtonCopy"));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(ButtonCopy);
  layout->addLayout(buttons);
}

void AnalysisWindow::LoadInputs() {
  loading_inputs_ = true;
  QString problem;
  try {
    station_ = ReadStation(std::filesystem::u8path(app_dir_));
    station_readable_ = true;
  } catch (const OperatorError& error) {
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
  if (!station_readable_) return false;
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
  if (typed != station_) {
    try {
      WriteStation(std::filesystem::u8path(app_dir_), typed);
      station_ = typed;
      emit StationStored(station_);
    } catch (const OperatorError& error) {
      problem = U(error.Russian());
    }
  }
  FormStation->ShowProblem(problem);
  return problem.isEmpty();
}

void AnalysisWindow::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  if (store_timer_->isActive()) StoreInputs();
}

void AnalysisWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  Refresh();
}

void AnalysisWindow::ScheduleRefresh() {
  if (isVisible()) refresh_timer_->start();
}

std::optional<double> AnalysisWindow::ReadNumber(const QLineEdit& edit) const {
  QString text = edit.text().trimmed();
  text.replace(QLatin1Char(decimal_separator_), QLatin1Char('.'));
  const std::optional<double> value = ParseRealText(text.toStdString());
  if (!value || !(*value > 0.0)) return std::nullopt;
  return value;
}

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

void AnalysisWindow::Refresh() {
  refresh_timer_->stop();
  try {
    if (!table1_.IsOpen()) throw AnalysisError("", "Таблица не открыта.");
    const MeasuredTable table =
        MeasuredTableFrom(table1_.RecordCount(),
                          [this](int row, Field field) { return table1_.RecordAt(row)[field]; });
    QString rate_problem;
    AnalysisOptions options;
    options.pipe = ReadPipeInputs(rate_problem);
    options.source = CheckBranches->isChecked() ? VelocitySource::kBranches : VelocitySource::kVpot;
    ShowAnalysis(AnalyzeTable(table, options), rate_problem);
  } catch (const AnalysisError& error) {
    ShowFailure(U(error.Russian()));
  } catch (const TableError& error) {
    ShowFailure(U(error.Russian()));
  } catch (const std::exception& error) {
    ShowFailure(U(error.what()));
  }
}

void AnalysisWindow::ShowFailure(const QString& text) {
  LineLabel->setText(text);
  VelocityLabel->clear();
  IntervalsLabel->clear();
  BranchesLabel->clear();
  RateLabel->clear();
  PointsModel->SetPoints({});
  shown_.reset();
  failure_text_ = text;
}

QString AnalysisWindow::ReportText() const {
  if (!shown_) return failure_text_;
  QStringList all;
  for (const std::string& line : AnalysisReportLines(*shown_, decimal_separator_)) all << U(line);
  if (!rate_problem_.isEmpty()) all << rate_problem_;
  return all.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

void AnalysisWindow::ShowAnalysis(const TableAnalysis& analysis, const QString& rate_problem) {
  const std::vector<std::string> lines =
      AnalysisReportLines(analysis, decimal_separator_, ReportPoints::kWithoutPoints);
  LineLabel->setText(SectionText(lines, "Прямая"));
  VelocityLabel->setText(U(VelocitySentence(analysis.vpot, decimal_separator_)));
  // The velocity section without its title and the sentence above.
  IntervalsLabel->setText(SectionText(lines, "Скорость потока").section(QLatin1Char('\n'), 2));
  BranchesLabel->setText(SectionText(lines, "Две ветви"));
  // The rate's lines without their title, which the group box shows.
  QString rate =
      analysis.rate ? SectionText(lines, "Дебит").section(QLatin1Char('\n'), 1) : QString();
  if (!rate_problem.isEmpty())
    rate += (rate.isEmpty() ? QString() : QStringLiteral("\n")) + rate_problem;
  RateLabel->setText(rate);
  PointsModel->SetPoints(analysis.diagnostics);
  shown_ = analysis;
  rate_problem_ = rate_problem;
}

}  // namespace znt
