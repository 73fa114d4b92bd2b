// The analysis window's parts and their places: the result in large type, the splitter of
// plot, numbers and points, and the buttons; the splitter's sizes kept between starts.
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSettings>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

#include "app/analysis_points_model.h"
#include "app/analysis_window.h"
#include "app/station_form.h"
#include "core/engine_config.h"
#include "plot/calibration_plot.h"

namespace znt {
namespace {

// Decodes the literals as UTF-8, which the Cyrillic captions need; the object names are plain
// ASCII and go through fromLatin1 or QStringLiteral instead.
QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// The format is fixed to rich text, so whatever is put into such a label is read as markup: a
// plain "<" or "&" in the text has to be escaped by the code that sets it. Top alignment makes
// neighbouring labels of different heights start on the same line.
QLabel* NewNumbersLabel(const char* name, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setTextFormat(Qt::RichText);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  return label;
}

// Enlarges the label's own font rather than setting a fixed size, so the result keeps its
// proportion to the system font: 10 pt becomes 16 pt. Word wrap keeps a long result from forcing
// the window wider.
QLabel* NewResultLabel(const char* name, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  label->setWordWrap(true);
  QFont large = label->font();
  large.setPointSizeF(large.pointSizeF() * 1.6);
  large.setBold(true);
  label->setFont(large);
  return label;
}

QLineEdit* NewInput(const char* name, QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QString::fromLatin1(name));
  return edit;
}

// The window's layout beside the engine's configuration (per user; a test's own file when
// ZNT_ENGINE_CONFIG names one), never in the program's folder.
QString LayoutFile() {
  const std::filesystem::path config = EngineConfig::DefaultPath();
  // stem() drops the last extension, so a configuration named engine.ini gives engine-layout.ini
  // in the same folder.
  return QString::fromStdString(
      (config.parent_path() / (config.stem().u8string() + "-layout.ini")).u8string());
}

// RestoreLayout reads what SaveLayout wrote under these two keys; renaming one makes the stored
// value unfindable and the defaults apply again.
const QString kSplitterKey = QStringLiteral("Analysis/Splitter");
const QString kGeometryKey = QStringLiteral("Analysis/Geometry");

}  // namespace

// Builds the widgets from the top down. The splitter has to exist before CreateNumbersPanel and
// CreatePointsTable run, since both make their widgets as its children, and decimal_separator_
// must already be set because the points model and the station form take it.
void AnalysisWindow::CreateComponents() {
  setObjectName(QStringLiteral("FormAnalysis"));
  setWindowTitle(U("Анализ"));
  resize(980, 820);
  auto* layout = new QVBoxLayout(this);
  BranchesResultLabel = NewResultLabel("BranchesResultLabel", this);
  // A hidden widget takes no room in the layout, so the velocity stands at the top until this
  // label is shown.
  BranchesResultLabel->hide();
  VelocityLabel = NewResultLabel("VelocityLabel", this);
  layout->addWidget(BranchesResultLabel);
  layout->addWidget(VelocityLabel);

  SplitterAnalysis = new QSplitter(Qt::Vertical, this);
  SplitterAnalysis->setObjectName(QStringLiteral("SplitterAnalysis"));
  // Dragging a handle stops at a pane's minimum size, so no pane can be folded away to nothing.
  SplitterAnalysis->setChildrenCollapsible(false);
  PlotView = new CalibrationPlot(SplitterAnalysis);
  PlotView->setMinimumHeight(160);
  PlotView->setAccessibleName(U("График"));
  // The order in which the panes are added gives them the indexes 0, 1 and 2. The stretch factors
  // below, the default sizes in RestoreLayout and the stored splitter state all rely on that
  // order.
  SplitterAnalysis->addWidget(PlotView);
  SplitterAnalysis->addWidget(CreateNumbersPanel());
  CreatePointsTable();
  SplitterAnalysis->addWidget(PointsTable);
  // The factors matter when the window is resized and favour the plot. Qt weighs them with the
  // panes' initial sizes, so the extra height is not shared as a plain 4:2:3.
  SplitterAnalysis->setStretchFactor(0, 4);
  SplitterAnalysis->setStretchFactor(1, 2);
  SplitterAnalysis->setStretchFactor(2, 3);
  // The splitter is the only item here with a stretch, so it takes the height that the labels and
  // buttons leave over.
  layout->addWidget(SplitterAnalysis, 1);

  ButtonSavePlot = new QPushButton(U("Сохранить график…"), this);
  ButtonSavePlot->setObjectName(QStringLiteral("ButtonSavePlot"));
  ButtonCopy = new QPushButton(U("Копировать"), this);
  ButtonCopy->setObjectName(QStringLiteral("ButtonCopy"));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(ButtonSavePlot);
  buttons->addWidget(ButtonCopy);
  layout->addLayout(buttons);
}

// Returns the scroll area, which the caller puts into the splitter. Scrolling lets the pane be
// made shorter than the labels, the rate inputs and the station form together.
QWidget* AnalysisWindow::CreateNumbersPanel() {
  auto* scroll = new QScrollArea(SplitterAnalysis);
  scroll->setObjectName(QStringLiteral("PanelNumbers"));
  // Without this the panel would keep its own preferred size instead of following the width of the
  // pane.
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* panel = new QWidget(scroll);
  auto* layout = new QVBoxLayout(panel);
  layout->setContentsMargins(0, 0, 0, 0);

  auto* numbers = new QHBoxLayout;
  IntervalsLabel = NewNumbersLabel("IntervalsLabel", panel);
  LineLabel = NewNumbersLabel("LineLabel", panel);
  BranchesLabel = NewNumbersLabel("BranchesLabel", panel);
  numbers->addWidget(IntervalsLabel);
  numbers->addWidget(LineLabel);
  numbers->addWidget(BranchesLabel);
  numbers->addStretch(1);
  layout->addLayout(numbers);

  auto* rate_box = new QGroupBox(U("Дебит"), panel);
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
  RateLabel = NewNumbersLabel("RateLabel", rate_box);
  RateLabel->setWordWrap(true);
  // The wrapping text gets the width that the input form does not need.
  rate_layout->addWidget(RateLabel, 1);
  layout->addWidget(rate_box);

  FormStation = new StationForm(decimal_separator_, panel);
  layout->addWidget(FormStation);
  layout->addStretch(1);
  // The panel is handed over only once its layout is filled: Qt does not show a scroll area's
  // widget whose layout is added afterwards. The scroll area owns the panel from here on.
  scroll->setWidget(panel);
  return scroll;
}

// The model belongs to the window and not to the view, because setModel does not take ownership.
void AnalysisWindow::CreatePointsTable() {
  PointsModel = new AnalysisPointsModel(decimal_separator_, this);
  PointsTable = new QTableView(SplitterAnalysis);
  PointsTable->setObjectName(QStringLiteral("PointsTable"));
  PointsTable->setAccessibleName(U("Точки"));
  PointsTable->setModel(PointsModel);
  PointsTable->verticalHeader()->setVisible(false);
  // The row height follows the font: a font 16 pixels high gives rows of 22.
  PointsTable->verticalHeader()->setDefaultSectionSize(PointsTable->fontMetrics().height() + 6);
  PointsTable->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  // Limits how many rows are measured for the column widths, so a long table does not slow every
  // resize; a wider cell beyond the measured rows does not count.
  PointsTable->horizontalHeader()->setResizeContentsPrecision(100);
  PointsTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
  PointsTable->setSelectionBehavior(QAbstractItemView::SelectRows);
  PointsTable->setSelectionMode(QAbstractItemView::SingleSelection);
}

// Needs the splitter, so it can run only after CreateComponents. Geometry and splitter state are
// restored separately: if one is missing or unreadable, only that one falls back to its default.
void AnalysisWindow::RestoreLayout() {
  const QSettings settings(LayoutFile(), QSettings::IniFormat);
  if (!restoreGeometry(settings.value(kGeometryKey).toByteArray())) {
    // The first time: as large as the numbers and the points need, within the screen.
    QSize size(980, 820);
    if (const QScreen* screen = this->screen()) {
      // boundedTo takes the smaller value in each direction: with 1366 x 728 available the limit
      // is 1229 x 655, and the window becomes 980 x 655.
      size = size.boundedTo(screen->availableSize() * 0.9);
    }
    resize(size);
  }
  if (!SplitterAnalysis->restoreState(settings.value(kSplitterKey).toByteArray())) {
    // The sizes act as proportions: they add up to 820, and the splitter scales them to the height
    // it really has.
    SplitterAnalysis->setSizes({380, 200, 240});
  }
}

// The counterpart of RestoreLayout. The values are Qt's own opaque byte arrays, to be read back
// only by restoreGeometry and restoreState; the file is written at the latest when `settings` is
// destroyed.
void AnalysisWindow::SaveLayout() const {
  QSettings settings(LayoutFile(), QSettings::IniFormat);
  settings.setValue(kGeometryKey, saveGeometry());
  settings.setValue(kSplitterKey, SplitterAnalysis->saveState());
}

}  // namespace znt
