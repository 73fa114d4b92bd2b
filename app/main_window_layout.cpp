// The main window's controls: their nesting, sizes, texts, hints, colours and fonts.
#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/analysis_icon.h"
#include "app/button_icons.h"
#include "app/db_grid.h"
#include "app/db_navigator.h"
#include "app/main_window.h"
#include "app/navy_splitter.h"
#include "app/spin_edit.h"

namespace znt {
namespace {

// A panel's border is an outer and an inner bevel of one pixel each: the frame draws the
// outer one, and its contents keep one pixel more from the edge.
constexpr int kBevel = 2;
constexpr int kInsideFrame = kBevel - 1;

QString Text(const char* utf8) { return QString::fromUtf8(utf8); }

// A panel with the given outer bevel (and a lowered inner one) and no caption.
QFrame* NewPanel(const char* name, QWidget* parent, QFrame::Shadow outer_bevel) {
  auto* panel = new QFrame(parent);
  panel->setObjectName(QString::fromLatin1(name));
  panel->setFrameStyle(QFrame::Panel | outer_bevel);
  panel->setLineWidth(1);
  return panel;
}

// A label's accessible name is its caption as it stands, so it is not fixed here.
QLabel* NewLabel(const char* name, const char* caption, QWidget* parent) {
  auto* label = new QLabel(Text(caption), parent);
  label->setObjectName(QString::fromLatin1(name));
  return label;
}

QVBoxLayout* NewColumn(QWidget* parent, int margin) {
  auto* layout = new QVBoxLayout(parent);
  layout->setContentsMargins(margin, margin, margin, margin);
  layout->setSpacing(0);
  return layout;
}

QToolButton* NewSpeedButton(const char* name, const char* hint, const QIcon& picture,
                            QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setIcon(picture);
  button->setIconSize(QSize(16, 16));
  button->setFixedSize(23, 22);
  button->setToolTip(Text(hint));
  button->setAccessibleName(Text(hint));
  // Tab reaches a speed button; a click does not take the focus from the grid, so an edit
  // open there stays open until the command stores it.
  button->setFocusPolicy(Qt::TabFocus);
  return button;
}

SpinEdit* NewSizeEdit(const char* name, QWidget* parent, int x, int y) {
  auto* edit = new SpinEdit(parent);
  edit->setObjectName(QString::fromLatin1(name));
  edit->setGeometry(x, y, 65, 22);
  edit->SetIncrement(10);
  edit->setToolTip(Text("Пиксели"));
  edit->setAccessibleName(Text("Пиксели"));
  return edit;
}

// The log's font: Courier New of 8 points, or the system's fixed font where it is absent.
QFont LogFont() {
  QFont font = QFontDatabase::hasFamily(QStringLiteral("Courier New"))
                   ? QFont(QStringLiteral("Courier New"))
                   : QFontDatabase::systemFont(QFontDatabase::FixedFont);
  font.setPointSize(8);
  return font;
}

}  // namespace

void TForm1::CreateFormComponents() {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(Text("Обработка данных механической расходометрии (дебитометрии)"));
  form_caption_ = windowTitle();
  QFont form_font(QStringLiteral("MS Sans Serif"));
  form_font.setStyleHint(QFont::SansSerif);
  form_font.setPointSize(8);
  setFont(form_font);

  Timer1 = new QTimer(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  Timer1->setInterval(100);
  // A coarse timer may fire up to 5 % early or late; the clock's first value comes no
  // sooner than 100 ms after creation, and each later one a second after the last.
  Timer1->setTimerType(Qt::PreciseTimer);

  // 790 x 580 outside at 96 dots per inch: 782 x 553 inside a frame of 4 and a caption.
  resize(782, 553);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect available = screen->availableGeometry();
    move(available.x() + (available.width() - 790) / 2,
         available.y() + (available.height() - 580) / 2);
  }
}

void TForm1::CreateComponents() {
  auto* form_layout = NewColumn(this, 0);
  Splitter1 = new NavySplitter(Qt::Vertical, this);
  Splitter1->setObjectName(QStringLiteral("Splitter1"));
  form_layout->addWidget(Splitter1, 1);

  CreateGraphArea();
  Panel3 = NewPanel("Panel3", Splitter1, QFrame::Raised);
  Splitter1->addWidget(Panel3);
  // The graph area takes whatever height the window gains or loses.
  Splitter1->setStretchFactor(0, 1);
  Splitter1->setStretchFactor(1, 0);

  auto* panel3_layout = new QHBoxLayout(Panel3);
  panel3_layout->setContentsMargins(kInsideFrame, kInsideFrame, kInsideFrame, kInsideFrame);
  Splitter2 = new NavySplitter(Qt::Horizontal, Panel3);
  Splitter2->setObjectName(QStringLiteral("Splitter2"));
  panel3_layout->addWidget(Splitter2);
  Panel4 = NewPanel("Panel4", Splitter2, QFrame::Sunken);
  Splitter2->addWidget(Panel4);
  CreateSettings();
  Splitter2->setStretchFactor(0, 1);
  Splitter2->setStretchFactor(1, 0);

  CreateDataArea();
  CreateStatusStrip();
  form_layout->addWidget(Panel1);
}

void TForm1::CreateGraphArea() {
  Panel2 = NewPanel("Panel2", Splitter1, QFrame::Sunken);
  Panel2->setAccessibleName(Text("График"));
  Splitter1->addWidget(Panel2);
  auto* layout = NewColumn(Panel2, kInsideFrame);
  ScrollBox1 = new QScrollArea(Panel2);
  ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
  ScrollBox1->setWidgetResizable(false);
  ScrollBox1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // The view follows the thumb while it is dragged.
  ScrollBox1->horizontalScrollBar()->setTracking(true);
  ScrollBox1->verticalScrollBar()->setTracking(true);
  layout->addWidget(ScrollBox1);

  Image1 = new QLabel;
  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  Image1->setScaledContents(false);
  Image1->setMouseTracking(true);
  Image1->setToolTip(Text("Двойной щелчок - масштабировать"));
  Image1->setAccessibleName(Image1->toolTip());
  Image1->resize(113, 105);
  ScrollBox1->setWidget(Image1);
}

void TForm1::CreateSettings() {
  GroupBox2 = new QGroupBox(Text("Настройка : "), Splitter2);
  GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
  GroupBox2->setAccessibleName(GroupBox2->title());
  Splitter2->addWidget(GroupBox2);
  auto* layout = NewColumn(GroupBox2, 0);
  ScrollBox2 = new QScrollArea(GroupBox2);
  ScrollBox2->setObjectName(QStringLiteral("ScrollBox2"));
  ScrollBox2->setWidgetResizable(false);
  layout->addWidget(ScrollBox2);

  auto* settings = new QWidget;
  settings->setObjectName(QStringLiteral("ScrollBox2Content"));
  Label1 = NewLabel("Label1", "Размер графика :", settings);
  QFont bold = Label1->font();
  bold.setBold(true);
  Label1->setFont(bold);
  Label1->move(4, 8);
  Label2 = NewLabel("Label2", "Ширина : ", settings);
  Label2->move(8, 29);
  SE_W = NewSizeEdit("SE_W", settings, 64, 24);
  Label3 = NewLabel("Label3", "Высота : ", settings);
  Label3->move(8, 53);
  SE_H = NewSizeEdit("SE_H", settings, 64, 48);
  Label2->setBuddy(SE_W);
  Label3->setBuddy(SE_H);
  ListBuf = new QListWidget(settings);
  ListBuf->setObjectName(QStringLiteral("ListBuf"));
  ListBuf->setGeometry(128, 8, 17, 17);
  ListBuf->setVisible(false);
  for (QLabel* label : {Label1, Label2, Label3}) label->adjustSize();
  settings->resize(150, 76);
  ScrollBox2->setWidget(settings);
}

void TForm1::CreateDataArea() {
  auto* panel4_layout = NewColumn(Panel4, kInsideFrame);
  GroupBox1 = new QGroupBox(Text("Исходные данные : "), Panel4);
  GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
  GroupBox1->setAccessibleName(GroupBox1->title());
  panel4_layout->addWidget(GroupBox1);
  auto* group_layout = NewColumn(GroupBox1, 2);

  // The tool strip: navigator at the left, the two commands at their places, the pointer
  // readout at the right.
  Panel5 = NewPanel("Panel5", GroupBox1, QFrame::Sunken);
  Panel5->setFixedHeight(26);
  group_layout->addWidget(Panel5);
  auto* strip = new QHBoxLayout(Panel5);
  strip->setContentsMargins(kInsideFrame, kInsideFrame, kInsideFrame, kInsideFrame);
  strip->setSpacing(0);
  DBNavigator1 = new DbNavigator(*DataSource1, Panel5);
  DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
  DBNavigator1->setAccessibleName(Text("Навигатор записей"));
  DBNavigator1->setFixedSize(183, 22);
  strip->addWidget(DBNavigator1);
  strip->addSpacing(208 - kBevel - 183);
  SpeedButton1 = NewSpeedButton("SpeedButton1", "Расчитать", CalculatorIcon(), Panel5);
  strip->addWidget(SpeedButton1);
  strip->addSpacing(248 - 208 - 23);
  SpeedButton2 =
      NewSpeedButton("SpeedButton2", "Сохранить результат в папку EXPORT", ExportIcon(), Panel5);
  strip->addWidget(SpeedButton2);
  strip->addSpacing(248 - 208 - 23);
  SpeedButton3 = NewSpeedButton("SpeedButton3", "Анализ результата", AnalysisIcon(), Panel5);
  strip->addWidget(SpeedButton3);
  strip->addStretch(1);
  LabelXY = NewLabel("LabelXY", "...", Panel5);
  LabelXY->setAlignment(Qt::AlignRight | Qt::AlignTop);
  strip->addWidget(LabelXY, 0, Qt::AlignTop);

  Splitter3 = new NavySplitter(Qt::Vertical, GroupBox1);
  Splitter3->setObjectName(QStringLiteral("Splitter3"));
  group_layout->addWidget(Splitter3, 1);
  DBGrid1 = new DbGrid(*DataSource1, DecimalSeparator(), Splitter3);
  DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
  DBGrid1->setAccessibleName(Text("Исходные данные"));
  QPalette grid_palette = DBGrid1->palette();
  grid_palette.setColor(QPalette::Base, QColor(192, 192, 192));
  DBGrid1->setPalette(grid_palette);
  Splitter3->addWidget(DBGrid1);

  GroupBox3 = new QGroupBox(Text("Результат расчета : "), Splitter3);
  GroupBox3->setObjectName(QStringLiteral("GroupBox3"));
  GroupBox3->setAccessibleName(GroupBox3->title());
  Splitter3->addWidget(GroupBox3);
  auto* log_layout = NewColumn(GroupBox3, 2);
  ListRes = new QPlainTextEdit(GroupBox3);
  ListRes->setObjectName(QStringLiteral("ListRes"));
  ListRes->setAccessibleName(Text("Результат расчета"));
  ListRes->setFont(LogFont());
  ListRes->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  ListRes->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  ListRes->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  ListRes->setReadOnly(false);
  // The splitters may make the grid and the log as small as the operator drags them.
  ListRes->setMinimumSize(16, 16);
  DBGrid1->setMinimumSize(16, 16);
  log_layout->addWidget(ListRes);
  Splitter3->setStretchFactor(0, 0);
  Splitter3->setStretchFactor(1, 1);
}

void TForm1::CreateStatusStrip() {
  Panel1 = NewPanel("Panel1", this, QFrame::Raised);
  Panel1->setFixedHeight(20);
  auto* layout = new QHBoxLayout(Panel1);
  layout->setContentsMargins(kInsideFrame, kInsideFrame, kInsideFrame, kInsideFrame);
  LabelTime = NewLabel("LabelTime", "...", Panel1);
  layout->addWidget(LabelTime);
  layout->addStretch(1);
  LabelReadOnly = NewLabel("LabelReadOnly", "только чтение", Panel1);
  LabelReadOnly->setVisible(false);
  layout->addWidget(LabelReadOnly);
}

void TForm1::ApplyDesignSizes() {
  // The splitters share out their length once the window has its first size.
  if (layout()) layout()->activate();
  const int graph_and_data = Splitter1->height() - Splitter1->handleWidth();
  Splitter1->setSizes({graph_and_data - 299, 299});
  const int data_and_settings = Splitter2->width() - Splitter2->handleWidth();
  Splitter2->setSizes({data_and_settings - 176, 176});
  const int grid_and_log = Splitter3->height() - Splitter3->handleWidth();
  Splitter3->setSizes({144, grid_and_log - 144});
}

void TForm1::Maximise() {
  // The window system maximises on its own time, and not at all without a window manager;
  // the settings read next need the maximised Panel2 now. So the window first takes the
  // screen's free area itself, then asks to be maximised (the same size), and the layout
  // follows at once.
  if (const QScreen* where = screen()) {
    const QRect available = where->availableGeometry();
    const QMargins frame(geometry().left() - frameGeometry().left(),
                         geometry().top() - frameGeometry().top(),
                         frameGeometry().right() - geometry().right(),
                         frameGeometry().bottom() - geometry().bottom());
    setGeometry(available.marginsRemoved(frame));
  }
  showMaximized();
  if (layout()) layout()->activate();
}

}  // namespace znt
