#include "app/main_window.h"

#include <QCloseEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "analysis/station_description.h"
#include "app/alias_registration.h"
#include "app/analysis_window.h"
#include "app/app_dir.h"
#include "app/confirm_delete.h"
#include "app/data_source.h"
#include "app/db_grid.h"
#include "app/error_report.h"
#include "app/flow_profile_action.h"
#include "app/handler_guard.h"
#include "app/help_window.h"
#include "app/ini_reader.h"
#include "app/las_import_action.h"
#include "app/memo_log_sink.h"
#include "app/message_box.h"
#include "app/numpad_decimal_key.h"
#include "app/recent_stations.h"
#include "app/report_action.h"
#include "app/screen_sized_backing_store.h"
#include "app/spin_edit.h"
#include "app/station_folder.h"
#include "app/station_menu.h"
#include "app/undo_actions.h"
#include "calc/flow_calculation.h"
#include "core/atomic_file.h"
#include "core/cp1251.h"
#include "core/engine_config.h"
#include "core/table_cursor.h"
#include "core/table_lock.h"
#include "core/text_routines.h"
#include "errors/operator_error.h"
#include "export/result_export.h"
#include "locale_texts/locale_texts.h"

namespace znt {
namespace {

QString FromCp1251(const Cp1251Text& text) { return QString::fromStdString(Utf8FromCp1251(text)); }

// The text of a spin edit as IsNumericText reads it; the edit takes only digits, signs and
// the decimal separator, all of which Windows-1251 holds.
Cp1251Text SpinEditText(const SpinEdit& edit) {
  return TryCp1251FromUtf8(edit.Text().toStdString()).value_or(Cp1251Text());
}

}  // namespace

FormCursors::FormCursors() {
  const std::filesystem::path engine_config = EngineConfig::DefaultPath();
  Table1 = std::make_unique<TableCursor>(TableInDatabase("ZNT", "zNT.DBF", engine_config));
  Table2 = std::make_unique<TableCursor>(TableInDatabase("ZNT", "zNT.DBF", engine_config));
  DataSource1 = std::make_unique<DataSource>(*Table1);
  DataSource1->setObjectName(QStringLiteral("DataSource1"));
}

FormCursors::~FormCursors() = default;

TForm1::TForm1(QWidget* parent) : TForm1(std::string(), parent) {}

TForm1::TForm1(std::string app_dir, QWidget* parent)
    : TForm1(std::move(app_dir), std::string(), parent) {}

TForm1::TForm1(std::string app_dir, std::string data_folder, QWidget* parent)
    : QWidget(parent),
      app_dir_given_(std::move(app_dir)),
      data_folder_given_(std::move(data_folder)),
      decimal_separator_(SystemDecimalSeparator()) {
  Table1->SetNewRecordHandler([this](TableCursor& data_set) { Table1NewRecord(data_set); });
  InstallNumpadDecimalKey(decimal_separator_);
  DataSource1->SetLeaveQuestion(
      [this](const QString& refusal) { return ConfirmDropRefusedEdit(this, refusal); });
  CreateFormComponents();
  // An error of the creation handler ends it at its step; the window is still created
  // and shown, and the error box follows as soon as the message loop runs.
  try {
    FormCreate();
  } catch (...) {
    ReportCurrentErrorLater(this);
  }
  // The first tick is 100 ms away from here, and the window shows only after the
  // constructor: making the controls now lets that wait cover their making.
  picture_.emplace();
  CreateComponents();
  ConnectEvents();
  CreateKeyboard();
  if (Table1->IsOpen()) FollowWritability();
  // The controls take up the cursor as FormCreate left it.
  DataSource1->NotifyDataChanged();
}

void TForm1::FormCreate() {
  AppDir = app_dir_given_.empty() ? ProgramAppDir() : WithTrailingSeparator(app_dir_given_);
  FirstTick = true;
  GraphEnabled = false;
  View.ScaleX = 0.0;
  View.ScaleY = 0.0;
  View.ShiftX = 0;
  View.ShiftY = 0;
  View.MarginX = 25;
  View.MarginY = 25;
  // The alias names the folder of the table: the program's own unless another was given.
  Folders = ResolveWorkFolders(AppDir, data_folder_given_, ProgramInstalledLayout(AppDir));
  station_caption_ = ReadStationCaption(Folders.data_dir, DecimalSeparator());
  ShowCaption();
  EnsureDatabaseAlias(true, "zNT", Folders.data_dir, "PARADOX", EngineConfig::DefaultPath());
  if (HasStationTable(Folders.data_dir)) {
    Table1->Open();
    RememberStation(RecentStationsFile(), Folders.data_dir);
  } else {
    // A folder without a table is offered a new station as soon as the window shows.
    QTimer::singleShot(0, this, [this] { RunHandler([this] { OfferStationForMissingTable(); }); });
  }
  DataSource1->NotifyDataChanged();
  Timer1->start();
}

void TForm1::FormCloseQuery(bool& can_close) {
  can_close = true;
  PostPendingEdit();
  if (FormAnalysis) can_close = FormAnalysis->LeaveInputs();
}

void TForm1::ShowLog() {
  ListRes->clear();
  const std::filesystem::path log_file = std::filesystem::u8path(Folders.data_dir + "!Res.txt");
  std::error_code error;
  if (std::filesystem::exists(log_file, error)) SetMemoLines(*ListRes, ReadLines(log_file));
}

void TForm1::ShowCaption() {
  std::string caption = CaptionWithFolder(form_caption_.toStdString(), Folders);
  if (!station_caption_.empty()) caption += " \u2014 " + station_caption_;
  setWindowTitle(QString::fromStdString(caption));
}

void TForm1::closeEvent(QCloseEvent* event) {
  // The close happens only when the close query lets it: a pending edit that cannot be
  // stored keeps the window open with the edit.
  event->ignore();
  RunHandler([this, event] {
    bool can_close = false;
    FormCloseQuery(can_close);
    event->setAccepted(can_close);
  });
}

void TForm1::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!shown_) {
    shown_ = true;
    ApplyDesignSizes();
    // The picture's font and glyphs are made ready while the first tick is awaited, so
    // that the first graph does not wait for them.
    QTimer::singleShot(0, this, [this] { picture_->TextWidth(Cp1251Text::FromAscii("0")); });
    // So is the memory the maximised window paints into: late in the wait, when the window
    // manager has shown the window, and early enough to be done before the tick.
    if (FirstTick && Timer1->isActive()) {
      QTimer::singleShot(std::max(0, Timer1->remainingTime() - 30), this, [this] {
        if (FirstTick) PrepareScreenSizedBackingStore(*this);
      });
    }
  }
}

void TForm1::Timer1Timer() {
  Timer1->stop();
  LabelTime->setText(FromCp1251(SystemDateTimeText()));
  if (FirstTick) {
    FirstTick = false;
    Timer1->setInterval(1000);
    Maximise();
    const std::filesystem::path ini_file =
        std::filesystem::u8path(Folders.settings_dir + "zNT.ini");
    SE_W->SetValue(ReadIniInteger(ini_file, "GRAPH", "Width", PictureSizeFor(Panel2->width())));
    SE_H->SetValue(ReadIniInteger(ini_file, "GRAPH", "Height", PictureSizeFor(Panel2->height())));
    ShowLog();
    GraphEnabled = true;
    DrawGraph();
  }
  Timer1->start();
}

void TForm1::Image1DblClick() {
  PostPendingEdit();
  GraphEnabled = true;
  SE_W->SetValue(PictureSizeFor(Panel2->width()));
  SE_H->SetValue(PictureSizeFor(Panel2->height()));
  DrawGraph();
}

void TForm1::Image1MouseMove(int x, int y) {
  LabelXY->setText(FromCp1251(PointerReadout(x, y, View, SE_H->Value())));
}

void TForm1::Panel2Resize() { DrawGraph(); }

void TForm1::SE_WChange() {
  PostPendingEdit();
  if (IsNumericText(SpinEditText(*SE_W))) DrawGraph();
}

void TForm1::SE_HChange() {
  PostPendingEdit();
  if (IsNumericText(SpinEditText(*SE_H))) DrawGraph();
}

void TForm1::SpeedButton1Click() {
  RequireWritableStation();
  PostPendingEdit();
  MemoLogSink log(*ListRes);
  RunFlowCalculation(*Table2, log, SystemDateTimeText(),
                     std::filesystem::u8path(Folders.data_dir + "!Res.txt"), [this] {
                       Table1->Refresh();
                       DataSource1->NotifyDataChanged();
                     });
  LabelStale->setVisible(false);
  DrawGraph();
}

void TForm1::SpeedButton2Click() {
  std::string message;
  try {
    const TableLock lock(Table2->TablePath(), LockMode::kShared);  // no writer changes it meanwhile
    message = ExportResults(Folders.data_dir, *Table2, *picture_, SystemDateTimeText(),
                            DecimalSeparator(), list_buf_lines_);
  } catch (...) {
    // The stamp may be on the picture already: the screen shows what the bitmap holds.
    ShowPicture();
    ShowReportLines();
    throw;
  }
  ShowPicture();
  ShowReportLines();
  ShowMessage(QString::fromStdString(message));
}

void TForm1::SpeedButton3Click() {
  PostPendingEdit();
  if (!FormAnalysis) {
    FormAnalysis =
        new AnalysisWindow(*Table1, *DataSource1, Folders.data_dir, DecimalSeparator(), this);
    connect(FormAnalysis, &AnalysisWindow::StationStored, this,
            [this](const StationDescription& station) {
              station_caption_ = StationCaption(station, DecimalSeparator());
              ShowCaption();
            });
    FormAnalysis->SetStationWritable(!DataSource1->ReadOnly());
  }
  FormAnalysis->show();
  FormAnalysis->raise();
  FormAnalysis->activateWindow();
}

void TForm1::Table1NewRecord(TableCursor& data_set) { data_set.WriteInteger(Field::METKA, 1); }

void TForm1::PostPendingEdit() { DataSource1->PostPending(); }

void TForm1::DrawGraph() {
  if (!GraphEnabled) return;
  // A window without a station (its folder has no table) has nothing to draw.
  if (!Table1->IsOpen() && !HasStationTable(Folders.data_dir)) return;
  ++graph_draw_count_;
  const std::int32_t w = SE_W->Value();
  const std::int32_t h = SE_H->Value();
  Image1->resize(ShownSizeOf(w), ShownSizeOf(h));
  try {
    znt::DrawGraph(GraphEnabled, *Table2, *picture_, View, w, h, DecimalSeparator());
  } catch (...) {
    // The picture keeps what was drawn up to the failure.
    ShowPicture();
    // The graph is drawn again at every resize: the operator is told of a failure once,
    // until a drawing succeeds or fails otherwise.
    const QString failure = OperatorText(std::current_exception());
    if (failure == graph_failure_shown_) return;
    graph_failure_shown_ = failure;
    throw;
  }
  graph_failure_shown_.clear();
  ShowPicture();
}

void TForm1::ShowPicture() {
  // One picture pixel on one device pixel: on a screen of scale 2 the picture shows at
  // half its size in the window's units, sharp instead of enlarged.
  QPixmap pixmap = QPixmap::fromImage(picture_->Image());
  pixmap.setDevicePixelRatio(Image1->devicePixelRatioF());
  Image1->setPixmap(pixmap);
  Image1->resize(ShownSizeOf(picture_->Width()), ShownSizeOf(picture_->Height()));
}

// The picture's sizes are device pixels, the controls' sizes the window's units.
int TForm1::ShownSizeOf(std::int32_t pixels) const {
  return pixels <= 0 ? 0 : static_cast<int>(std::ceil(pixels / Image1->devicePixelRatioF()));
}

std::int32_t TForm1::PictureSizeFor(int panel_size) const {
  return static_cast<std::int32_t>(std::lround((panel_size - 24) * Image1->devicePixelRatioF()));
}

void TForm1::ShowReportLines() {
  ListBuf->clear();
  for (const Cp1251Text& line : list_buf_lines_) ListBuf->addItem(FromCp1251(line));
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Image1) {
    if (event->type() == QEvent::MouseMove) {
      // The pointer over the picture's own pixel, in device pixels.
      const QPointF position =
          static_cast<QMouseEvent*>(event)->position() * Image1->devicePixelRatioF();
      const QPoint at(static_cast<int>(std::floor(position.x())),
                      static_cast<int>(std::floor(position.y())));
      RunHandler([this, at] { Image1MouseMove(at.x(), at.y()); });
    } else if (event->type() == QEvent::MouseButtonDblClick &&
               static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
      RunHandler([this] { Image1DblClick(); });
    }
  } else if (watched == Panel2 && event->type() == QEvent::Resize) {
    RunHandler([this] { Panel2Resize(); });
  }
  return QWidget::eventFilter(watched, event);
}

void TForm1::ConnectEvents() {
  // Each event runs its handler under RunHandler: an error ends the handler and is shown.
  const auto wire = [this](auto* sender, auto signal, void (TForm1::*handler)()) {
    connect(sender, signal, this,
            [this, handler] { RunHandler([this, handler] { (this->*handler)(); }); });
  };
  wire(Timer1, &QTimer::timeout, &TForm1::Timer1Timer);
  wire(SE_W, &SpinEdit::Changed, &TForm1::SE_WChange);
  wire(SE_H, &SpinEdit::Changed, &TForm1::SE_HChange);
  wire(SpeedButton1, &QToolButton::clicked, &TForm1::SpeedButton1Click);
  wire(SpeedButton2, &QToolButton::clicked, &TForm1::SpeedButton2Click);
  wire(SpeedButton3, &QToolButton::clicked, &TForm1::SpeedButton3Click);
  wire(new QShortcut(QKeySequence(Qt::Key_F10), this), &QShortcut::activated,
       &TForm1::SpeedButton3Click);
  auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
  help->setObjectName(QStringLiteral("HelpShortcut"));
  connect(help, &QShortcut::activated, this, [this] { ShowHelpWindow(*this, Folders); });
  Image1->installEventFilter(this);
  Panel2->installEventFilter(this);
  InstallLasImport(*this);
  InstallFlowProfile(*this);
  InstallStationMenu(*this);
  InstallUndo(*this);
  InstallReportAction(*this);
}

}  // namespace znt
