#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/work_folders.h"
#include "graph/graph_view.h"
#include "graph/raster_surface.h"

class QFrame;
class QGroupBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QScrollArea;
class QTimer;
class QToolButton;

namespace znt {

class AnalysisWindow;
class DataSource;
class DbGrid;
class DbNavigator;
class NavySplitter;
class SpinEdit;
class TableCursor;

// The cursors and the data source that the main window's controls work on: Table1, which
// the grid and the navigator edit, and Table2, the commands' cursor. The window holds them
// in a virtual base, because virtual bases are built before and destroyed after every
// other part of an object - QWidget with the controls it owns included - so no control
// can outlive the cursor it refers to.
struct FormCursors {
  FormCursors();
  ~FormCursors();
  FormCursors(const FormCursors&) = delete;
  FormCursors& operator=(const FormCursors&) = delete;

  std::unique_ptr<TableCursor> Table1;
  std::unique_ptr<TableCursor> Table2;
  std::unique_ptr<DataSource> DataSource1;
};

// The main window: the graph area, the grid and navigator over the measurement table, the
// two command buttons, the graph size settings, the calculation log and the clock. Each
// user action is one handler below. A handler called directly throws its error; run by its
// event, the error ends it and is shown in the error box, what was stored staying stored.
//
// Its components are private members under their own names, which are also their
// objectName. The splitters hold the controls they size: Splitter1 holds Panel2 and
// Panel3, Splitter2 Panel4 and GroupBox2, Splitter3 DBGrid1 and GroupBox3.
class TForm1 : public QWidget, private virtual FormCursors {
  Q_OBJECT
  // The LAS import puts its action on the grid and works on the window's cursors.
  friend void InstallLasImport(TForm1& form);
  friend void ImportLas(TForm1& form);
  // The station menu's button sits on the tool strip.
  friend void InstallStationMenu(TForm1& form);

 public:
  // The window of the running program, whose folder is AppDir.
  explicit TForm1(QWidget* parent = nullptr);
  // The window with `app_dir` (ending with a separator; empty: the running program's) as
  // the program folder, working on the table in `data_folder` when one is given.
  explicit TForm1(std::string app_dir, QWidget* parent = nullptr);
  TForm1(std::string app_dir, std::string data_folder, QWidget* parent = nullptr);

  // Handlers, named after their control and event.
  void FormCreate();
  void FormCloseQuery(bool& can_close);
  void Timer1Timer();
  void Image1DblClick();
  void Image1MouseMove(int x, int y);
  void Panel2Resize();
  void SE_WChange();
  void SE_HChange();
  void SpeedButton1Click();
  void SpeedButton2Click();
  // Opens the analysis window (F10), non-modal; it follows the grid from then on.
  void SpeedButton3Click();
  void Table1NewRecord(TableCursor& data_set);

  // Stores an edit left open in the grid, with the text of a cell editor still open.
  void PostPendingEdit();

  // Switches the window to the station (its table) in `folder`: the open edit and the
  // analysis window's inputs are stored first, and the old table's cursors let go; the
  // grid, graph, log, analysis window and caption follow the new folder. A folder without
  // a table offers to create one. An edit that cannot be stored, or a table that cannot be
  // opened, keeps the window on its station (the error is thrown). False when the operator
  // cancelled.
  bool OpenStation(const std::string& folder);
  // A folder a later copy of the program handed over: the window comes to the front and
  // switches to it (an error is shown, not thrown).
  void TakeHandedOverStation(const std::string& folder);
  // "Новая станция…" (Ctrl+N): a folder the operator chooses or creates gets an empty
  // table and becomes the station.
  void NewStation();
  // "Открыть станцию…" (Ctrl+O).
  void ChooseStation();
  // Chooses a station folder with the caption given; empty when cancelled. Replaceable
  // for tests.
  std::function<QString(const QString& caption)> ChooseStationFolder;
  // Draws the graph into Image1 at SE_W x SE_H pixels; nothing while GraphEnabled is false.
  void DrawGraph();

  // The drawn picture, how often DrawGraph has drawn it, and the report lines of the last
  // export.
  const RasterSurface& Picture() const { return *picture_; }
  int GraphDrawCount() const { return graph_draw_count_; }
  const std::vector<Cp1251Text>& ReportLines() const { return list_buf_lines_; }

  // The window's fields.
  std::string AppDir;         // the program folder with its trailing separator
  WorkFolders Folders;        // where the settings, the table, the log and the export are
  bool GraphEnabled = false;  // DrawGraph draws only while true
  bool FirstTick = true;      // the next tick still has the start-up work to do
  GraphView View;             // ScaleX, ScaleY, ShiftX, ShiftY, MarginX, MarginY

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  // The form's own settings and the components FormCreate needs (the timer); then, while
  // the timer runs its first interval, the controls, which are needed only once the window
  // shows.
  void CreateFormComponents();
  void CreateComponents();
  void CreateGraphArea();
  void CreateSettings();
  void CreateDataArea();
  void CreateStatusStrip();
  void ConnectEvents();
  // The Tab order, Ctrl+Tab between the controls, and the command keys.
  void CreateKeyboard();
  // The controls Ctrl+Tab goes between, in Tab order; and the move to the next (`step`
  // +1) or the previous (-1) of them from the one holding the focus.
  std::vector<QWidget*> FocusStops() const;
  void MoveFocusToStop(int step);
  // Puts the splitters at the design's sizes (graph area above 299 pixels of data, the
  // settings 176 wide, the grid 144 high).
  void ApplyDesignSizes();
  // Maximises the window and lays it out at once at the maximised size.
  void Maximise();
  // The size in the window's units at which Image1 shows `pixels` picture pixels, and
  // the picture size that fills a panel of `panel_size` units less 24 (device pixels).
  int ShownSizeOf(std::int32_t pixels) const;
  std::int32_t PictureSizeFor(int panel_size) const;
  // Shows the picture in Image1 at its size.
  void ShowPicture();
  void ShowReportLines();
  char DecimalSeparator() const { return decimal_separator_; }
  // The caption: the form's own text, the folder when the window names it, and the
  // station's well and depth when its description gives them.
  void ShowCaption();
  // Reads the data folder's log into ListRes.
  void ShowLog();
  // At start: a folder without a table gets the offer of a new station instead of an error.
  void OfferStationForMissingTable();
  // What the operator chose for a folder without a table done; false when nothing was.
  bool PrepareMissingTable(const std::string& folder, bool& import_after);
  // The window on the station in `folder`, whose table opens.
  void SwitchTo(const WorkFolders& folders);
  // Finds out whether the open station can be written, and shows it.
  void FollowWritability();
  // Throws the read-only text when the station cannot be written: for the commands that
  // write it.
  void RequireWritableStation() const;

  std::string app_dir_given_;      // the program folder FormCreate takes, when given
  std::string data_folder_given_;  // the folder of the table, when given
  char decimal_separator_;
  QString form_caption_;         // the form's own caption text
  std::string station_caption_;  // the station's part of the caption; empty: none
  // Made after FormCreate, with the controls: making it sets up the fonts.
  std::optional<RasterSurface> picture_;
  int graph_draw_count_ = 0;
  QString graph_failure_shown_;  // the last failure of DrawGraph the operator was shown
  bool shown_ = false;
  std::vector<Cp1251Text> list_buf_lines_;

  // Components, under their own names (also their objectName, by which tests find them).
  QFrame* Panel2 = nullptr;
  QScrollArea* ScrollBox1 = nullptr;
  QLabel* Image1 = nullptr;
  NavySplitter* Splitter1 = nullptr;
  QFrame* Panel3 = nullptr;
  QFrame* Panel1 = nullptr;
  QLabel* LabelTime = nullptr;
  QLabel* LabelReadOnly = nullptr;  // "только чтение", for a station that cannot be written
  QFrame* Panel4 = nullptr;
  NavySplitter* Splitter2 = nullptr;
  QGroupBox* GroupBox2 = nullptr;
  QScrollArea* ScrollBox2 = nullptr;
  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;
  SpinEdit* SE_W = nullptr;
  QLabel* Label3 = nullptr;
  SpinEdit* SE_H = nullptr;
  QListWidget* ListBuf = nullptr;
  QGroupBox* GroupBox1 = nullptr;
  QFrame* Panel5 = nullptr;
  DbNavigator* DBNavigator1 = nullptr;
  QToolButton* SpeedButton1 = nullptr;
  QToolButton* SpeedButton2 = nullptr;
  QToolButton* SpeedButton3 = nullptr;
  QToolButton* ButtonStation = nullptr;    // the station menu
  AnalysisWindow* FormAnalysis = nullptr;  // made at its first opening
  QLabel* LabelXY = nullptr;
  DbGrid* DBGrid1 = nullptr;
  NavySplitter* Splitter3 = nullptr;
  QGroupBox* GroupBox3 = nullptr;
  QPlainTextEdit* ListRes = nullptr;
  QTimer* Timer1 = nullptr;
};

}  // namespace znt
