/*
 * Builds the profile window and runs its chain from files to results. SetFiles reads the chosen
 * LAS files to fill the curve lists, ReadPasses reads the two selected curves into passes_, and
 * Recompute turns passes_ and the edits into profile_, then refreshes the tracks, tables and
 * status line. An edited number re-enters the chain at Recompute, a newly picked curve at
 * ReadPasses. The tracks hold pointers to passes_ and profile_, so code that replaces either must
 * hand them over again or detach them with null.
 */
#include "app/flow_profile_window.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "analysis/analysis_text.h"
#include "analysis/station_description.h"
#include "app/flow_bin_view.h"
#include "app/flow_depth_tracks.h"
#include "app/flow_stations_tab.h"
#include "app/handler_guard.h"
#include "core/number_text.h"
#include "errors/operator_error.h"
#include "flow_profile/flow_pass_reader.h"
#include "las/las_error.h"
#include "las/las_reader.h"
#include "las/pass_point.h"
#include "las_import/las_error_text.h"

namespace znt {
namespace {

QString U(const std::string& utf8) { return QString::fromStdString(utf8); }

QLineEdit* NewInput(const char* name, const QString& text, QWidget* parent) {
  auto* edit = new QLineEdit(text, parent);
  edit->setObjectName(QString::fromLatin1(name));
  return edit;
}

// A read-only table with no rows and one column per header; the callers set the row count before
// they fill it.
QTableWidget* NewTable(const char* name, const QStringList& headers, QWidget* parent) {
  auto* table = new QTableWidget(0, static_cast<int>(headers.size()), parent);
  table->setObjectName(QString::fromLatin1(name));
  table->setHorizontalHeaderLabels(headers);
  table->verticalHeader()->hide();
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  return table;
}

// The table owns the items it is given and deletes the one it held in that cell, so refilling a
// row does not leak.
void SetRow(QTableWidget* table, int row, const QStringList& cells) {
  for (int column = 0; column < cells.size(); ++column) {
    table->setItem(row, column, new QTableWidgetItem(cells[column]));
  }
}

}  // namespace

// The order of steps matters: the tabs create the edits, Status must exist before
// LoadStationInputs can report a problem, and the signals are connected last so that filling in
// the initial values starts no computation.
FlowProfileWindow::FlowProfileWindow(std::string folder, char decimal_separator, QWidget* parent)
    : QWidget(parent, Qt::Window),
      folder_(std::move(folder)),
      decimal_separator_(decimal_separator) {
  setObjectName(QStringLiteral("FlowProfileWindow"));
  setWindowTitle(U("Профиль по глубине"));
  auto* layout = new QVBoxLayout(this);
  auto* pipe = new QHBoxLayout;
  EditID = NewInput("EditID", QString(), this);
  EditVPCF = NewInput("EditVPCF", U(SignificantText(kTurbulentVpcf, 6, decimal_separator_)), this);
  pipe->addWidget(new QLabel(U("ID трубы, мм:"), this));
  pipe->addWidget(EditID);
  pipe->addWidget(new QLabel(U("VPCF:"), this));
  pipe->addWidget(EditVPCF);
  pipe->addStretch(1);
  layout->addLayout(pipe);
  Tabs = new QTabWidget(this);
  Tabs->setObjectName(QStringLiteral("Tabs"));
  Tabs->addTab(CreatePassesTab(), U("По проходам"));
  Stations = new FlowStationsTab(decimal_separator_, this);
  Tabs->addTab(Stations, U("По станциям"));
  layout->addWidget(Tabs, 1);
  Status = new QLabel(this);
  Status->setObjectName(QStringLiteral("Status"));
  Status->setWordWrap(true);
  layout->addWidget(Status);
  // Runs after both edits and Status exist and before textChanged is connected.
  LoadStationInputs();

  // Has three outcomes: pipe inputs; nullopt with `problem` set for a bad entry; and nullopt with
  // `problem` untouched when ID is empty, which means a profile without flow rates. An empty VPCF
  // falls back to kTurbulentVpcf.
  Stations->pipe_inputs = [this](QString& problem) -> std::optional<PipeInputs> {
    bool bad = false;
    const std::optional<double> id = Number(*EditID, bad);
    const std::optional<double> vpcf = Number(*EditVPCF, bad);
    // Written as !(x > 0.0) so that NaN is refused along with zero and negative numbers. A bad
    // VPCF is reported even when ID is empty.
    if (bad || (id && !(*id > 0.0)) || (vpcf && !(*vpcf > 0.0))) {
      problem = U("ID и VPCF должны быть положительными числами.");
      return std::nullopt;
    }
    if (!id) return std::nullopt;
    return PipeInputs{*id, vpcf.value_or(kTurbulentVpcf), {}, {}};
  };
  // textChanged also fires for setText, which is how a zone added by AddZone gets computed without
  // a further call.
  for (QLineEdit* edit : {EditStep, EditTop, EditBase, EditMinR2, EditID, EditVPCF, EditZones}) {
    connect(edit, &QLineEdit::textChanged, this, [this] { RunHandler([this] { Recompute(); }); });
  }
  // The pipe inputs serve both tabs, so these two edits recompute the stations as well as the
  // passes.
  for (QLineEdit* edit : {EditID, EditVPCF}) {
    connect(edit, &QLineEdit::textChanged, Stations,
            [this] { RunHandler([this] { Stations->Recompute(); }); });
  }
  // activated fires only for a choice by the user, so SetFiles can fill the lists and set their
  // indexes without triggering a read for each change. A new curve needs the files read again, not
  // just a recomputation.
  for (QComboBox* combo : {SpeedCurve, ValueCurve}) {
    connect(combo, QOverload<int>::of(&QComboBox::activated), this,
            [this] { RunHandler([this] { ReadPasses(); }); });
  }
  connect(ButtonFiles, &QPushButton::clicked, this,
          [this] { RunHandler([this] { ChooseFiles(); }); });
  connect(ButtonSave, &QPushButton::clicked, this,
          [this] { RunHandler([this] { ChooseSaveFile(); }); });
  // Profile() is called when the signal arrives, so the bin index is looked up in the profile held
  // at that moment.
  connect(Tracks, &FlowDepthTracks::BinHovered, this, [this](std::optional<std::size_t> bin) {
    BinView->ShowBin(Profile(), bin, decimal_separator_);
  });
  connect(Tracks, &FlowDepthTracks::ZoneDragged, this, [this](double top, double base) {
    RunHandler([this, top, base] { AddZone(top, base); });
  });
  resize(1100, 760);
}

FlowProfileWindow::~FlowProfileWindow() = default;

// Creates the inputs on the left and the tracks above the tables on the right. It only builds
// widgets; the constructor connects their signals, so it has to run before those connections.
QWidget* FlowProfileWindow::CreatePassesTab() {
  auto* tab = new QWidget(this);
  auto* columns = new QHBoxLayout(tab);
  auto* inputs = new QVBoxLayout;
  ButtonFiles = new QPushButton(U("Файлы LAS…"), tab);
  ButtonFiles->setObjectName(QStringLiteral("ButtonFiles"));
  inputs->addWidget(ButtonFiles);
  Files = new QListWidget(tab);
  Files->setObjectName(QStringLiteral("Files"));
  Files->setMaximumHeight(120);
  inputs->addWidget(Files);
  auto* form = new QFormLayout;
  SpeedCurve = new QComboBox(tab);
  SpeedCurve->setObjectName(QStringLiteral("SpeedCurve"));
  ValueCurve = new QComboBox(tab);
  ValueCurve->setObjectName(QStringLiteral("ValueCurve"));
  // Writes defaults with the separator that Number() reads back, so with a comma 0.5 appears as
  // "0,5".
  const auto number = [this](double value) {
    return U(SignificantText(value, 6, decimal_separator_));
  };
  EditStep = NewInput("EditStep", number(0.5), tab);
  EditTop = NewInput("EditTop", QString(), tab);
  EditBase = NewInput("EditBase", QString(), tab);
  EditTop->setPlaceholderText(U("по файлам"));
  EditBase->setPlaceholderText(U("по файлам"));
  EditMinR2 = NewInput("EditMinR2", number(0.95), tab);
  EditZones = NewInput("EditZones", QString(), tab);
  EditZones->setPlaceholderText(U("1500:1510; 1525:1540"));
  EditZones->setToolTip(
      U("Зоны «кровля:подошва» через «;». Зону можно отметить на графике: "
        "Shift и протянуть указатель."));
  form->addRow(U("Скорость:"), SpeedCurve);
  form->addRow(U("Показания:"), ValueCurve);
  form->addRow(U("Шаг:"), EditStep);
  form->addRow(U("Кровля:"), EditTop);
  form->addRow(U("Подошва:"), EditBase);
  form->addRow(U("Мин. R²:"), EditMinR2);
  form->addRow(U("Зоны:"), EditZones);
  inputs->addLayout(form);
  BinView = new FlowBinView(tab);
  inputs->addWidget(BinView, 1);
  ButtonSave = new QPushButton(U("Сохранить…"), tab);
  ButtonSave->setObjectName(QStringLiteral("ButtonSave"));
  inputs->addWidget(ButtonSave);

  auto* right = new QSplitter(Qt::Vertical, tab);
  Tracks = new FlowDepthTracks(right);
  Tracks->SetDecimalSeparator(decimal_separator_);
  auto* tables = new QWidget(right);
  auto* tables_layout = new QHBoxLayout(tables);
  tables_layout->setContentsMargins(0, 0, 0, 0);
  ZonesTable = NewTable(
      "ZonesTable",
      {U("Кровля"), U("Подошва"), U("Интервалов"), U("Vпот ± u, м/ч"), U("Q ± u, м³/сут")}, tables);
  ContributionsTable =
      NewTable("ContributionsTable", {U("От"), U("До"), U("ΔQ ± u, м³/сут"), U("Доля")}, tables);
  tables_layout->addWidget(ZonesTable, 3);
  tables_layout->addWidget(ContributionsTable, 2);
  right->addWidget(Tracks);
  right->addWidget(tables);
  // Extra height is shared 4 to 1 between tracks and tables; in the columns below, the inputs have
  // stretch 0 and the right side takes the spare width.
  right->setStretchFactor(0, 4);
  right->setStretchFactor(1, 1);
  columns->addLayout(inputs, 0);
  columns->addWidget(right, 1);
  return tab;
}

// Overwrites only the edits the station has a value for, so a missing VPCF keeps the default and a
// missing ID stays empty, which leaves flow rates off.
void FlowProfileWindow::LoadStationInputs() {
  try {
    const StationDescription station = ReadStation(std::filesystem::u8path(folder_));
    const auto number = [this](double value) {
      return U(SignificantText(value, 6, decimal_separator_));
    };
    if (station.pipe_id_mm) EditID->setText(number(*station.pipe_id_mm));
    if (station.vpcf) EditVPCF->setText(number(*station.vpcf));
  } catch (const OperatorError& error) {
    ShowStatus(U(error.Russian()));
  }
}

void FlowProfileWindow::ShowStatus(const QString& text) { Status->setText(text); }

void FlowProfileWindow::ChooseFiles() {
  const QStringList chosen = QFileDialog::getOpenFileNames(
      this, U("Проходы LAS"), last_folder_, U("Файлы LAS (*.las *.LAS);;Все файлы (*)"));
  // Cancelling the dialog returns an empty list and leaves the current passes and profile as they
  // are.
  if (chosen.isEmpty()) return;
  last_folder_ = QFileInfo(chosen.front()).absolutePath();
  std::vector<std::filesystem::path> files;
  for (const QString& file : chosen) files.push_back(std::filesystem::u8path(file.toStdString()));
  SetFiles(files);
}

// Clears the previous set first, so after a failure the window shows no files rather than stale
// ones.
void FlowProfileWindow::SetFiles(const std::vector<std::filesystem::path>& files) {
  paths_.clear();
  passes_.clear();
  profile_.reset();
  Files->clear();
  SpeedCurve->clear();
  ValueCurve->clear();
  // The tracks point into the passes_ and profile_ just cleared, so they are detached here, before
  // any return to the event loop could repaint them.
  Tracks->SetProfile(nullptr, nullptr, {});
  std::vector<LasFile> read;
  try {
    // All files are read before paths_ is set, so one unreadable file rejects the whole set and
    // leaves paths_ empty.
    for (const std::filesystem::path& file : files) read.push_back(ReadLasFile(file));
  } catch (const LasError& error) {
    ShowStatus(U(ShownLasErrorRussian(error)));
    return;
  }
  paths_ = files;
  for (std::size_t i = 0; i < paths_.size(); ++i) {
    // arg() applies to the literal alone, not to the joined text, so a "%1" inside a file name
    // stays as it is.
    Files->addItem(U(paths_[i].filename().u8string()) + U(" — строк: %1").arg(read[i].rows));
  }
  std::vector<const LasFile*> readable;
  readable.reserve(read.size());
  // The pointers refer to elements of `read`, which must not grow or be cleared while `readable`
  // is in use.
  for (const LasFile& las : read) readable.push_back(&las);
  const std::vector<std::string> shared = SharedCurveMnemonics(readable);
  // Both lists get the same curves in the same order, so an index into `shared` is valid in
  // either.
  for (const std::string& mnemonic : shared) {
    SpeedCurve->addItem(U(mnemonic));
    ValueCurve->addItem(U(mnemonic));
  }
  if (shared.empty()) {
    ShowStatus(U("У файлов нет общих кривых, кроме индекса."));
    return;
  }
  const std::optional<std::size_t> speed = GuessSpeedCurve(read.front(), shared);
  SpeedCurve->setCurrentIndex(static_cast<int>(speed.value_or(0)));
  // Takes the first curve that is not the speed: with speed at 0 the value is 1, with speed at 2
  // it is 0. With a single shared curve both lists have to show it.
  ValueCurve->setCurrentIndex(shared.size() > 1 && speed.value_or(0) == 0 ? 1 : 0);
  // Frees the full files once the guess is made; ReadPasses reads from paths_ and needs none of
  // them.
  read.clear();
  ReadPasses();
}

// Reloads passes_ for the selected curves and then computes. The index is negative when the lists
// are empty, in which case there is nothing to read.
void FlowProfileWindow::ReadPasses() {
  passes_.clear();
  profile_.reset();
  if (paths_.empty() || SpeedCurve->currentIndex() < 0) return;
  FlowCurves curves{SpeedCurve->currentText().toStdString(),
                    ValueCurve->currentText().toStdString(), std::nullopt};
  try {
    FlowPasses read = ReadFlowPasses(paths_, curves);
    passes_ = std::move(read.passes);
    // Names and units come from the same read as the passes, so the labels and the saved LAS match
    // the data.
    names_ = {read.index_mnemonic, read.index_unit, read.value_unit};
    warnings_.clear();
    // Each warning ends with a newline because Recompute puts the whole text in front of its own
    // summary line.
    for (const FlowPassWarning& warning : read.warnings) {
      warnings_ += U(std::filesystem::u8path(warning.file).filename().u8string() + ", строка " +
                     std::to_string(warning.line) + ": " + ShownLasText(warning.russian)) +
                   QLatin1Char('\n');
    }
  } catch (const LasError& error) {
    // passes_ and profile_ are already empty here, so the tracks must let go of their pointers to
    // them.
    Tracks->SetProfile(nullptr, nullptr, {});
    ShowStatus(U(ShownLasErrorRussian(error)));
    return;
  }
  Recompute();
}

// Empty text gives nullopt and is not an error; text that does not parse gives nullopt and sets
// `bad`. The flag is never reset here, so one flag can collect the result of several calls.
std::optional<double> FlowProfileWindow::Number(const QLineEdit& edit, bool& bad) const {
  QString text = edit.text().trimmed();
  if (text.isEmpty()) return std::nullopt;
  // With a comma as separator, "0,5" becomes "0.5" before parsing, and "0.5" typed with a dot is
  // accepted too.
  text.replace(QLatin1Char(decimal_separator_), QLatin1Char('.'));
  const std::optional<double> value = ParseRealText(text.toStdString());
  if (!value) bad = true;
  return value;
}

std::optional<FlowProfileSettings> FlowProfileWindow::Settings(QString& problem) const {
  FlowProfileSettings settings;
  bool bad = false;
  const std::optional<double> step = Number(*EditStep, bad);
  settings.top = Number(*EditTop, bad);
  settings.base = Number(*EditBase, bad);
  const std::optional<double> min_r2 = Number(*EditMinR2, bad);
  if (bad || !step) {
    problem = U("Шаг, кровля, подошва и мин. R² должны быть числами (шаг обязателен).");
    return std::nullopt;
  }
  settings.step = *step;
  // An empty minimum R² keeps the default that FlowProfileSettings starts with.
  settings.min_r2 = min_r2.value_or(settings.min_r2);
  QString pipe_problem;
  settings.pipe = Stations->pipe_inputs(pipe_problem);
  // The text tells the two nullopt cases apart: an empty ID leaves it empty and the profile goes
  // on without rates, while a bad entry stops here.
  if (!pipe_problem.isEmpty()) {
    problem = pipe_problem;
    return std::nullopt;
  }
  QString zones = EditZones->text();
  zones.replace(QLatin1Char(decimal_separator_), QLatin1Char('.'));
  // "1500:1510; 1525:1540" gives the zones {1500, 1510} and {1525, 1540}; a closing ";" adds none.
  for (const QString& zone : zones.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    const QStringList ends = zone.split(QLatin1Char(':'));
    const std::optional<double> top =
        ends.size() == 2 ? ParseRealText(ends[0].trimmed().toStdString()) : std::nullopt;
    const std::optional<double> base =
        ends.size() == 2 ? ParseRealText(ends[1].trimmed().toStdString()) : std::nullopt;
    // A part without exactly one ":" has both ends empty and is refused here. Equal top and base
    // are allowed.
    if (!top || !base || *top > *base) {
      problem = U("Зона «") + zone.trimmed() +
                U("» должна быть «кровля:подошва», кровля не ниже подошвы.");
      return std::nullopt;
    }
    settings.zones.push_back({*top, *base});
  }
  return settings;
}

// An invalid input or a failed computation returns before profile_ is assigned, so editing a
// number halfway does not discard the last result.
bool FlowProfileWindow::Recompute() {
  if (passes_.empty()) return false;
  QString problem;
  const std::optional<FlowProfileSettings> settings = Settings(problem);
  if (!settings) {
    ShowStatus(problem);
    return false;
  }
  try {
    profile_ = ComputeFlowProfile(passes_, *settings);
    // Stored together with the profile, so that SaveTo writes rate columns according to the
    // profile held and not to what the edits say later.
    with_rates_ = settings->pipe.has_value();
  } catch (const OperatorError& error) {
    ShowStatus(U(error.Russian()));
    return false;
  }
  Tracks->SetProfile(&passes_, &*profile_, names_);
  // The bin shown before was an index into the previous profile, so the view is emptied until the
  // pointer names a new one.
  BinView->ShowBin(nullptr, std::nullopt, decimal_separator_);
  ShowZones();
  std::size_t flagged = 0;
  // Adds 1 for each bin whose flag is not kOk, whatever the reason.
  for (const FlowBin& bin : profile_->bins) flagged += bin.flag == BinFlag::kOk ? 0 : 1;
  ShowStatus(warnings_ + U("Интервалов: %1, из них с отметкой (poor, flat, few): %2.")
                             .arg(profile_->bins.size())
                             .arg(flagged));
  return true;
}

// Needs a computed profile_, since it dereferences it unchecked. Setting the row count first drops
// rows left from a longer result.
void FlowProfileWindow::ShowZones() {
  const auto text = [this](std::optional<double> value) {
    return U(SignificantText(value, 6, decimal_separator_));
  };
  const auto with_u = [this](std::optional<double> value, std::optional<double> u) {
    return U(ValueWithUncertaintyText(value, u, decimal_separator_));
  };
  ZonesTable->setRowCount(static_cast<int>(profile_->zones.size()));
  for (std::size_t i = 0; i < profile_->zones.size(); ++i) {
    const FlowZone& zone = profile_->zones[i];
    SetRow(ZonesTable, static_cast<int>(i),
           {text(zone.top), text(zone.base), QString::number(zone.bins), with_u(zone.vpot, zone.u),
            with_u(zone.q, zone.u_q)});
  }
  ContributionsTable->setRowCount(static_cast<int>(profile_->contributions.size()));
  for (std::size_t i = 0; i < profile_->contributions.size(); ++i) {
    const FlowContribution& c = profile_->contributions[i];
    SetRow(ContributionsTable, static_cast<int>(i),
           {text(c.top), text(c.base), with_u(c.dq, c.u), text(c.share)});
  }
}

// Adds the zone through the text of EditZones, so dragged and typed zones take the same path
// through Settings. With "1500:1510" present, a drag from 1525 to 1540 gives "1500:1510;
// 1525:1540".
void FlowProfileWindow::AddZone(double top, double base) {
  const auto number = [this](double value) {
    return SignificantText(value, 6, decimal_separator_);
  };
  QString zones = EditZones->text().trimmed();
  if (!zones.isEmpty() && !zones.endsWith(QLatin1Char(';'))) zones += QStringLiteral("; ");
  // setText fires textChanged, which runs Recompute; the numbers use the user's separator, which
  // Settings turns back into a dot.
  EditZones->setText(zones + U(number(top) + ":" + number(base)));
}

}  // namespace znt
