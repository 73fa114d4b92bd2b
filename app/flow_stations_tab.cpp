/*
 * Keeps a list of station folders and turns it into a depth profile of flow rate, shown as a table
 * and a plot. Adding or removing a folder changes folders_ and the visible list together, and then
 * Recompute analyses the whole list afresh. A folder that fails becomes a line of the status text,
 * and the remaining stations go through BuildProfile into profile_. ShowProfile redraws from
 * profile_ alone, so it has to run after each change of it. A row of the list widget doubles as
 * the index into folders_, which is why the two must stay in step.
 */
#include "app/flow_stations_tab.h"

#include <qcustomplot.h>

#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <limits>

#include "analysis/analysis_text.h"
#include "analysis/measured_points.h"
#include "analysis/station_description.h"
#include "analysis/table_analysis.h"
#include "app/handler_guard.h"
#include "errors/operator_error.h"
#include "plot/nice_axis_ticker.h"

namespace znt {
namespace {

QString U(const std::string& utf8) { return QString::fromStdString(utf8); }

// The station of one folder: its depth from the description, its table's velocity and rate.
Station AnalyseFolder(const std::filesystem::path& folder, const AnalysisOptions& options) {
  Station station;
  station.folder = folder.u8string();
  // The depth is checked before the table is read: without it the station has no place in the
  // profile, so the folder fails here.
  const std::optional<double> depth = ReadStation(folder).depth_m;
  if (!depth) {
    throw OperatorError(folder.u8string() + " has no depth in its description",
                        "У станции «" + folder.u8string() +
                            "» в описании не указана глубина: укажите её в окне анализа.");
  }
  station.depth_m = *depth;
  const TableAnalysis analysis = AnalyzeTable(ReadMeasuredTable(folder / "zNT.DBF"), options);
  station.velocity = analysis.Velocity();
  station.u = analysis.VelocityU();
  // Without a rate the station still counts: its depth and velocity are kept and the rate fields
  // stay unset.
  if (analysis.rate) {
    station.q_m3_day = analysis.rate->q_m3_day;
    station.u_q_m3_day = analysis.rate->u_q_m3_day;
  }
  return station;
}

}  // namespace

// Nothing is computed here, because pipe_inputs is still empty while the constructor runs; the
// table and plot stay blank until Recompute is called.
FlowStationsTab::FlowStationsTab(char decimal_separator, QWidget* parent)
    : QWidget(parent), decimal_separator_(decimal_separator) {
  setObjectName(QStringLiteral("FlowStationsTab"));
  auto* columns = new QHBoxLayout(this);
  auto* left = new QVBoxLayout;
  ButtonAdd = new QPushButton(U("Добавить станцию…"), this);
  ButtonAdd->setObjectName(QStringLiteral("ButtonAddStation"));
  ButtonRemove = new QPushButton(U("Убрать"), this);
  ButtonRemove->setObjectName(QStringLiteral("ButtonRemoveStation"));
  Folders = new QListWidget(this);
  Folders->setObjectName(QStringLiteral("StationFolders"));
  // The four columns match the item columns 0 to 3 that ShowProfile fills.
  Table = new QTableWidget(0, 4, this);
  Table->setObjectName(QStringLiteral("StationsTable"));
  Table->setHorizontalHeaderLabels(
      {U("Глубина, м"), U("Vпот ± u, м/ч"), U("Q ± u, м³/сут"), U("ΔQ ± u до следующей")});
  Table->verticalHeader()->hide();
  Table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  Status = new QLabel(this);
  Status->setObjectName(QStringLiteral("StationsStatus"));
  Status->setWordWrap(true);
  left->addWidget(ButtonAdd);
  left->addWidget(ButtonRemove);
  left->addWidget(Folders, 1);
  left->addWidget(Table, 2);
  left->addWidget(Status);
  Plot = new QCustomPlot(this);
  Plot->setObjectName(QStringLiteral("StationsPlot"));
  // Depth grows downwards, as in a well.
  Plot->yAxis->setRangeReversed(true);
  Plot->yAxis->setLabel(U("Глубина, м"));
  Plot->xAxis->setLabel(U("Дебит Q, м³/сут"));
  Plot->xAxis->setTicker(QSharedPointer<NiceAxisTicker>::create(Plot->xAxis, 80));
  Plot->yAxis->setTicker(QSharedPointer<NiceAxisTicker>::create(Plot->yAxis, 45));
  columns->addLayout(left, 2);
  columns->addWidget(Plot, 3);
  connect(ButtonAdd, &QPushButton::clicked, this,
          [this] { RunHandler([this] { ChooseFolder(); }); });
  connect(ButtonRemove, &QPushButton::clicked, this,
          [this] { RunHandler([this] { RemoveFolder(); }); });
}

void FlowStationsTab::ChooseFolder() {
  const QString folder = QFileDialog::getExistingDirectory(this, U("Папка станции"));
  // A cancelled dialog gives an empty name and changes nothing. The string is UTF-8, so u8path
  // must decode it.
  if (!folder.isEmpty()) AddFolder(std::filesystem::u8path(folder.toStdString()));
}

void FlowStationsTab::AddFolder(const std::filesystem::path& folder) {
  folders_.push_back(folder);
  Folders->addItem(U(folder.u8string()));
  Recompute();
}

void FlowStationsTab::RemoveFolder() {
  const int row = Folders->currentRow();
  // The row is -1 when the list has no current item.
  if (row < 0) return;
  folders_.erase(folders_.begin() + row);
  // takeItem hands the item over to the caller, so it has to be deleted here.
  delete Folders->takeItem(row);
  Recompute();
}

void FlowStationsTab::Recompute() {
  profile_.clear();
  Status->clear();
  QString problem;
  AnalysisOptions options;
  // Calling an empty std::function would throw, so a tab without this callback goes on with the
  // default options.
  if (pipe_inputs) options.pipe = pipe_inputs(problem);
  QStringList failures;
  // A bad input that also leaves no pipe gives two status lines, the specific one first.
  if (!problem.isEmpty()) failures << problem;
  if (!options.pipe) failures << U("Без ID трубы дебит не вычисляется.");
  std::vector<Station> stations;
  for (const std::filesystem::path& folder : folders_) {
    // The try block sits inside the loop so that one bad folder costs only its own station. An
    // OperatorError brings its own Russian text; other exceptions get the folder's name in front.
    try {
      stations.push_back(AnalyseFolder(folder, options));
    } catch (const OperatorError& error) {
      failures << U(error.Russian());
    } catch (const std::exception& error) {
      failures << U(folder.u8string() + ": " + error.what());
    }
  }
  // Failed folders are absent from the profile, so its rows need not line up with the rows of the
  // folder list.
  profile_ = BuildProfile(std::move(stations));
  Status->setText(failures.join(QLatin1Char('\n')));
  ShowProfile();
}

void FlowStationsTab::ShowProfile() {
  const auto number = [this](std::optional<double> value) {
    return U(SignificantText(value, 6, decimal_separator_));
  };
  const auto with_u = [this](std::optional<double> value, std::optional<double> u) {
    return U(ValueWithUncertaintyText(value, u, decimal_separator_));
  };
  Table->setRowCount(static_cast<int>(profile_.size()));
  Plot->clearGraphs();
  Plot->clearItems();
  // Depth is the key and rate the value, hence the swapped axes; setData below therefore takes
  // depth first.
  QCPGraph* rates = Plot->addGraph(Plot->yAxis, Plot->xAxis);
  rates->setObjectName(QStringLiteral("q"));
  rates->setPen(QPen(QColor(200, 0, 0), 1.5));
  rates->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDisc, QColor(200, 0, 0), 7));
  auto* bars = new QCPErrorBars(Plot->yAxis, Plot->xAxis);
  bars->setObjectName(QStringLiteral("u_q"));
  bars->setDataPlottable(rates);
  QVector<double> depth, q, u;
  for (std::size_t i = 0; i < profile_.size(); ++i) {
    const Station& s = profile_[i];
    const int row = static_cast<int>(i);
    Table->setItem(row, 0, new QTableWidgetItem(number(s.depth_m)));
    Table->setItem(row, 1, new QTableWidgetItem(with_u(s.velocity, s.u)));
    Table->setItem(row, 2, new QTableWidgetItem(with_u(s.q_m3_day, s.u_q_m3_day)));
    Table->setItem(row, 3, new QTableWidgetItem(with_u(s.dq_m3_day, s.u_dq_m3_day)));
    // A station without a rate keeps its table row but gets no point and no label.
    if (!s.q_m3_day) continue;
    depth << s.depth_m;
    q << *s.q_m3_day;
    // Error bars are matched to points by index, so each point needs an entry, 0 when its
    // uncertainty is unknown.
    u << s.u_q_m3_day.value_or(0.0);
    // The last station has no next one, and the bound keeps profile_[i + 1] valid.
    if (s.dq_m3_day && i + 1 < profile_.size()) {
      auto* label = new QCPItemText(Plot);
      label->position->setAxes(Plot->xAxis, Plot->yAxis);
      // The label sits halfway down to the next station: depths 1000 and 1040 put it at 1020.
      label->position->setCoords(*s.q_m3_day, (s.depth_m + profile_[i + 1].depth_m) / 2.0);
      label->setPositionAlignment(Qt::AlignLeft | Qt::AlignVCenter);
      label->setText(
          U("ΔQ = " + ValueWithUncertaintyText(s.dq_m3_day, s.u_dq_m3_day, decimal_separator_)));
    }
  }
  rates->setData(depth, q);
  bars->setData(u);
  Plot->rescaleAxes();
  for (QCPAxis* axis : {Plot->xAxis, Plot->yAxis}) {
    const QCPRange range = axis->range();
    // A tenth of the range is added at both ends, so 1000 to 1040 becomes 996 to 1044; a range of
    // zero size is widened by 1 each way.
    const double margin = range.size() > 0 ? range.size() * 0.1 : 1.0;
    axis->setRange(range.lower - margin, range.upper + margin);
  }
  // The queued replot waits for the event loop, so several requests in a row end in one drawing.
  Plot->replot(QCustomPlot::rpQueuedReplot);
}

}  // namespace znt
