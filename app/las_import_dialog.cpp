/*
 * Turns LAS files into table points, one point per file, in three stages: choosing, preview and
 * appending. SetFiles reads the files into files_, with paths_ at the same indexes, and fills the
 * curve lists. Preview takes the settings from Options and builds points_, which AppendToTable
 * writes through the cursor given to the constructor. LAS errors and bad settings end up in the
 * status label with points_ emptied, while a table error leaves the handler as an exception.
 */
#include "app/las_import_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <optional>
#include <string>

#include "app/handler_guard.h"
#include "core/cp1251.h"
#include "core/table_cursor.h"
#include "errors/operator_error.h"
#include "las/las_error.h"
#include "las/las_reader.h"
#include "las/las_text.h"
#include "las_import/las_error_text.h"
#include "las_import/pass_import.h"

namespace znt {
namespace {

QString Text(const char* utf8) { return QString::fromUtf8(utf8); }

// Names and units keep the bytes of their file: Windows-1251 ones are converted for display,
// others are taken as UTF-8.
QString FromFile(const std::string& bytes, LasEncoding encoding) {
  return QString::fromStdString(
      encoding == LasEncoding::kWindows1251 ? Utf8FromCp1251(Cp1251Text::FromBytes(bytes)) : bytes);
}

// Twelve significant digits hide binary rounding noise: 0.1 + 0.2 shows as 0.3.
QString Shortest(double value) { return QString::number(value, 'g', 12); }

// A number typed by the operator, with a full stop or a comma; nullopt for an empty field.
std::optional<double> TypedNumber(const QLineEdit& edit, const char* english, const char* russian) {
  QString text = edit.text().trimmed();
  if (text.isEmpty()) return std::nullopt;
  text.replace(QLatin1Char(','), QLatin1Char('.'));
  const std::optional<double> number = ParseLasNumber(text.toStdString());
  if (!number) {
    // The message quotes the field as it was typed, before the trimming and the change of comma to
    // full stop.
    const std::string typed = "\"" + edit.text().toStdString() + "\"";
    throw OperatorError(std::string(english) + ": not a number " + typed,
                        std::string(russian) + ": не число " + typed);
  }
  return number;
}

bool AskToAppend(QWidget* parent, int count) {
  QMessageBox box(QMessageBox::Question, QGuiApplication::applicationDisplayName(),
                  Text("Добавить в таблицу точек: %1?").arg(count), QMessageBox::NoButton, parent);
  QPushButton* yes = box.addButton(Text("Да"), QMessageBox::YesRole);
  QPushButton* no = box.addButton(Text("Нет"), QMessageBox::NoRole);
  // "No" is both the default and the escape button, so a stray Enter or Esc, or closing the box,
  // appends nothing.
  box.setDefaultButton(no);
  box.setEscapeButton(no);
  box.exec();
  return box.clickedButton() == yes;
}

}  // namespace

LasImportDialog::LasImportDialog(TableCursor& table, QWidget* parent)
    : QDialog(parent), table_(table) {
  setObjectName(QStringLiteral("LasImportDialog"));
  setWindowTitle(Text("Импорт LAS"));
  // AppendToTable asks through this function object and goes on only when it returns true.
  confirm = [this](int count) { return AskToAppend(this, count); };

  Files = new QListWidget(this);
  auto* choose = new QPushButton(Text("Выбрать файлы…"), this);
  SpeedCurve = new QComboBox(this);
  ValueCurve = new QComboBox(this);
  WholeFile = new QCheckBox(Text("весь файл"), this);
  WholeFile->setChecked(true);
  Top = new QLineEdit(this);
  Base = new QLineEdit(this);
  IntervalUnit = new QLabel(this);
  SpeedFactor = new QLineEdit(this);
  SpeedFactor->setPlaceholderText(Text("для неизвестных единиц скорости"));
  Points = new QTableWidget(0, 4, this);
  Points->setHorizontalHeaderLabels({Text("Файл"), Text("X (м/ч)"), Text("Y"), Text("Значений")});
  Points->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
  Points->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Status = new QLabel(this);
  Status->setWordWrap(true);
  Status->setTextFormat(Qt::PlainText);
  auto* preview = new QPushButton(Text("Просмотр"), this);
  auto* buttons = new QDialogButtonBox(this);
  AppendButton = buttons->addButton(Text("Добавить в таблицу"), QDialogButtonBox::AcceptRole);
  buttons->addButton(Text("Отмена"), QDialogButtonBox::RejectRole);

  auto* interval = new QHBoxLayout;
  interval->addWidget(WholeFile);
  interval->addWidget(new QLabel(Text("от"), this));
  interval->addWidget(Top);
  interval->addWidget(new QLabel(Text("до"), this));
  interval->addWidget(Base);
  interval->addWidget(IntervalUnit);
  auto* form = new QFormLayout;
  form->addRow(Text("Кривая скорости:"), SpeedCurve);
  form->addRow(Text("Кривая значения:"), ValueCurve);
  form->addRow(Text("Интервал:"), interval);
  form->addRow(Text("Множитель скорости в м/ч:"), SpeedFactor);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(Text("Файлы проходов (один файл — одна точка):"), this));
  layout->addWidget(Files);
  layout->addWidget(choose);
  layout->addLayout(form);
  layout->addWidget(preview);
  layout->addWidget(Points);
  layout->addWidget(Status);
  layout->addWidget(buttons);
  resize(640, 560);

  const auto interval_enabled = [this] {
    Top->setEnabled(!WholeFile->isChecked());
    Base->setEnabled(!WholeFile->isChecked());
  };
  // The box was checked before its signal was connected, so the state of the two fields is set
  // once by hand.
  interval_enabled();
  connect(WholeFile, &QCheckBox::toggled, this, interval_enabled);
  connect(choose, &QPushButton::clicked, this, [this] { RunHandler([this] { ChooseFiles(); }); });
  connect(preview, &QPushButton::clicked, this, [this] { RunHandler([this] { Preview(); }); });
  // The button runs AppendToTable instead of accepting the dialog directly, so a failed or refused
  // append leaves the dialog open for another try.
  connect(AppendButton, &QPushButton::clicked, this,
          [this] { RunHandler([this] { AppendToTable(); }); });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

LasImportDialog::~LasImportDialog() = default;

void LasImportDialog::ShowError(const QString& text) {
  // The old points go together with the message, so an error never stands beside the results of an
  // earlier preview. SetFiles passes an empty text just to reset.
  Status->setText(text);
  Points->setRowCount(0);
  points_.clear();
}

void LasImportDialog::ChooseFiles() {
  const QStringList chosen = QFileDialog::getOpenFileNames(
      this, Text("Файлы LAS"), QString(), Text("Файлы LAS (*.las *.LAS);;Все файлы (*)"));
  // Cancelling keeps the files chosen earlier.
  if (chosen.isEmpty()) return;
  std::vector<std::filesystem::path> files;
  for (const QString& file : chosen) files.push_back(std::filesystem::u8path(file.toStdString()));
  SetFiles(files);
}

void LasImportDialog::SetFiles(const std::vector<std::filesystem::path>& files) {
  paths_.clear();
  files_.clear();
  Files->clear();
  ShowError(QString());
  // Files are read into a local list and taken over only when all succeed: if the second of three
  // fails, none is kept.
  std::vector<LasFile> read;
  try {
    for (const std::filesystem::path& file : files) read.push_back(ReadLasFile(file));
  } catch (const LasError& error) {
    ShowError(QString::fromStdString(ShownLasErrorRussian(error)));
    // files_ is empty here, so this only clears the lists and returns before it could touch the
    // error text.
    FillCurveLists();
    return;
  }
  paths_ = files;
  files_ = std::move(read);
  for (std::size_t i = 0; i < paths_.size(); ++i) {
    Files->addItem(QString::fromStdString(paths_[i].filename().u8string()) +
                   Text(" — строк: %1").arg(files_[i].rows));
  }
  FillCurveLists();
}

void LasImportDialog::FillCurveLists() {
  SpeedCurve->clear();
  ValueCurve->clear();
  IntervalUnit->clear();
  if (files_.empty()) return;
  const LasFile& first = files_.front();
  int speed_guess = -1;
  for (const std::string& mnemonic : SharedCurveMnemonics(files_)) {
    // The result is dereferenced unchecked, so each shared mnemonic must be found in the first
    // file. The label shows that file's unit.
    const LasCurve& curve = *first.FindCurve(mnemonic);
    const QString label = FromFile(curve.mnemonic, first.encoding) + QStringLiteral(" (") +
                          FromFile(curve.unit, first.encoding) + QStringLiteral(")");
    // The item's data is the mnemonic's bytes as the files spell them (Windows-1251 ones
    // would not survive a trip through QString).
    SpeedCurve->addItem(label, QByteArray::fromStdString(curve.mnemonic));
    ValueCurve->addItem(label, QByteArray::fromStdString(curve.mnemonic));
    // The first curve whose unit converts to metres per hour is proposed as the speed; count() - 1
    // is the item just added.
    if (speed_guess < 0 && MetresPerHourFactor(curve.unit)) speed_guess = SpeedCurve->count() - 1;
  }
  if (speed_guess >= 0) SpeedCurve->setCurrentIndex(speed_guess);
  // The value defaults to the first curve that is not the speed: item 1 when the speed is item 0,
  // otherwise item 0. With a single curve both lists stay on it.
  if (ValueCurve->count() > 1) ValueCurve->setCurrentIndex(SpeedCurve->currentIndex() == 0 ? 1 : 0);
  IntervalUnit->setText(FromFile(first.Index().unit, first.encoding));
  if (SpeedCurve->count() == 0) Status->setText(Text("У выбранных файлов нет общих кривых"));
}

PassOptions LasImportDialog::Options() const {
  PassOptions options;
  // The stored bytes, not the label, identify the curve. Preview makes sure beforehand that the
  // lists are not empty.
  options.speed_mnemonic = SpeedCurve->currentData().toByteArray().toStdString();
  options.value_mnemonic = ValueCurve->currentData().toByteArray().toStdString();
  if (!WholeFile->isChecked()) {
    options.top = TypedNumber(*Top, "The top of the interval", "Кровля интервала");
    options.base = TypedNumber(*Base, "The base of the interval", "Подошва интервала");
    // An empty field gives nullopt, and one end alone does not define an interval.
    if (!options.top || !options.base) {
      throw OperatorError("Give both ends of the interval or choose the whole file",
                          "Укажите обе границы интервала или выберите весь файл");
    }
    // The ends may be typed in either order: 1500 to 1200 becomes 1200 to 1500.
    if (*options.top > *options.base) std::swap(*options.top, *options.base);
  }
  options.speed_factor = TypedNumber(*SpeedFactor, "The speed factor", "Множитель скорости");
  // An empty field leaves the factor unset and passes; a zero would turn the speeds into 0.
  if (options.speed_factor && *options.speed_factor == 0.0) {
    throw OperatorError("The speed factor must not be 0",
                        "Множитель скорости не может быть равен 0");
  }
  return options;
}

bool LasImportDialog::Preview() {
  if (files_.empty()) {
    ShowError(Text("Выберите файлы LAS"));
    return false;
  }
  if (SpeedCurve->count() == 0) {
    ShowError(Text("У выбранных файлов нет общих кривых"));
    return false;
  }
  // Points are collected locally, so points_ is replaced only when each file has given its point.
  std::vector<PassPoint> points;
  try {
    const PassOptions options = Options();
    // The interval is typed in the unit shown beside its fields, which is the first file's, so
    // that unit goes along with every file.
    const std::string interval_unit = files_.front().Index().unit;
    for (std::size_t i = 0; i < files_.size(); ++i) {
      points.push_back(BuildPassPoint(files_[i], paths_[i], options, interval_unit));
    }
  } catch (const LasError& error) {
    ShowError(QString::fromStdString(ShownLasErrorRussian(error)));
    return false;
  } catch (const OperatorError& error) {
    ShowError(QString::fromStdString(error.Russian()));
    return false;
  }
  points_ = std::move(points);
  Points->setRowCount(static_cast<int>(points_.size()));
  for (int row = 0; row < Points->rowCount(); ++row) {
    const PassPoint& point = points_[static_cast<std::size_t>(row)];
    Points->setItem(row, 0,
                    new QTableWidgetItem(QString::fromStdString(point.file.filename().u8string())));
    Points->setItem(row, 1, new QTableWidgetItem(Shortest(point.speed)));
    Points->setItem(row, 2, new QTableWidgetItem(Shortest(point.value)));
    Points->setItem(row, 3, new QTableWidgetItem(QString::number(point.count)));
  }
  Status->setText(Text("Точек: %1").arg(points_.size()));
  return true;
}

void LasImportDialog::AppendToTable() {
  // The preview is built again because the settings may have changed since the last one; the count
  // in the question and the stored points then match the form.
  if (!Preview()) return;
  if (!confirm(static_cast<int>(points_.size()))) return;
  // A table error ends the handler; the error box shows its Russian text.
  ClosingOnFailure(table_, [this] { AppendPassPoints(table_, points_); });
  // The cursor is closed on success too, and before accept, so the dialog reports success only
  // once Close has returned.
  table_.Close();
  accept();
}

}  // namespace znt
