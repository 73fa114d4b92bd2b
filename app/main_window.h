#pragma once

#include <QWidget>
#include <memory>
#include <string>
#include <vector>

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

class DataSource;
class DbGrid;
class DbNavigator;
class NavySplitter;
class SpinEdit;
class TableCursor;

// The main window: the graph area, the grid and navigator over the measurement table, the
// two command buttons, the graph size settings, the calculation log and the clock. Each
// user action is one handler below. A handler called directly throws its error; run by its
// event, the error ends it and is shown in the error box, what was stored staying stored.
//
// Its components are public under their own names (also their objectName), as the
// window's design lists them. The splitters hold the controls they size: Splitter1 holds
// Panel2 and Panel3, Splitter2 Panel4 and GroupBox2, Splitter3 DBGrid1 and GroupBox3.
class TForm1 : public QWidget {
  Q_OBJECT

 public:
  // The window of the running program, whose folder is AppDir.
  explicit TForm1(QWidget* parent = nullptr);
  // The window with `app_dir` (ending with a separator) as the program folder.
  explicit TForm1(std::string app_dir, QWidget* parent = nullptr);
  ~TForm1() override;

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
  void Table1NewRecord(TableCursor& data_set);

  // Stores an edit left open in the grid, with the text of a cell editor still open.
  void PostPendingEdit();
  // Draws the graph into Image1 at SE_W x SE_H pixels; nothing while GraphEnabled is false.
  void DrawGraph();

  // The drawn picture, how often DrawGraph has drawn it, and the report lines of the last
  // export.
  const RasterSurface& Picture() const { return picture_; }
  int GraphDrawCount() const { return graph_draw_count_; }
  const std::vector<std::string>& ReportLines() const { return list_buf_lines_; }

  // The window's fields.
  std::string AppDir;         // the program folder with its trailing separator
  bool GraphEnabled = false;  // DrawGraph draws only while true
  bool FirstTick = true;      // the next tick still has the start-up work to do
  GraphView View;             // ScaleX, ScaleY, ShiftX, ShiftY, MarginX, MarginY

  // Components.
  QFrame* Panel2 = nullptr;
  QScrollArea* ScrollBox1 = nullptr;
  QLabel* Image1 = nullptr;
  NavySplitter* Splitter1 = nullptr;
  QFrame* Panel3 = nullptr;
  QFrame* Panel1 = nullptr;
  QLabel* LabelTime = nullptr;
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
  QLabel* LabelXY = nullptr;
  DbGrid* DBGrid1 = nullptr;
  NavySplitter* Splitter3 = nullptr;
  QGroupBox* GroupBox3 = nullptr;
  QPlainTextEdit* ListRes = nullptr;
  QTimer* Timer1 = nullptr;
  std::unique_ptr<TableCursor> Table1;
  std::unique_ptr<TableCursor> Table2;
  std::unique_ptr<DataSource> DataSource1;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void CreateComponents();
  void CreateGraphArea();
  void CreateSettings();
  void CreateDataArea();
  void CreateStatusStrip();
  void ConnectEvents();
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

  std::string app_dir_given_;  // the program folder FormCreate takes, when given
  char decimal_separator_;
  RasterSurface picture_;
  int graph_draw_count_ = 0;
  bool shown_ = false;
  std::vector<std::string> list_buf_lines_;
};

}  // namespace znt
