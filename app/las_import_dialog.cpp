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
#include "app/las_import_dialog_memory.h"
#include "app/las_import_dialog_texts.h"
#include "core/table_cursor.h"
#include "errors/operator_error.h"
#include "las/las_error.h"
#include "las/las_reader.h"
#include "las/las_text.h"
#include "las_import/las_error_text.h"
#include "las_import/pass_import.h"

namespace znt {
namespace {

enum PreviewColumn { kFileColumn, kXColumn, kUnitColumn, kYColumn, kCountColumn, kColumns };

QString Text(const char* utf8) { return QString::fromUtf8(utf8); }

QString FileName(const std::filesystem::path& file) {
  return QString::fromStdString(file.filename().u8string());
}

bool AskToImport(QWidget* parent, int count, const QStringList& left_out, bool creates) {
  QString question = creates ? Text("Создать таблицу с точками: %1?").arg(count)
                             : Text("Добавить в таблицу точек: %1?").arg(count);
  if (!left_out.isEmpty()) {
    question += Text("\n\nФайлы без точки не войдут: ") + left_out.join(QStringLiteral(", "));
  }
  QMessageBox box(QMessageBox::Question, QGuiApplication::applicationDisplayName(), question,
                  QMessageBox::NoButton, parent);
  QPushButton* yes = box.addButton(Text("Да"), QMessageBox::YesRole);
  QPushButton* no = box.addButton(Text("Нет"), QMessageBox::NoRole);
  box.setDefaultButton(no);
  box.setEscapeButton(no);
  box.exec();
  return box.clickedButton() == yes;
}

bool TableExists(const std::filesystem::path& table_file) {
  std::error_code error;
  return std::filesystem::exists(table_file, error) || error;
}

}  // namespace

LasImportDialog::LasImportDialog(TableCursor& table, QWidget* parent)
    : QDialog(parent), table_(table), folder_(table.TablePath().parent_path()) {
  setObjectName(QStringLiteral("LasImportDialog"));
  setWindowTitle(Text("Импорт LAS"));
  confirm = [this](int count, const QStringList& left_out) {
    return AskToImport(this, count, left_out, !TableExists(table_.TablePath()));
  };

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
  Points = new QTableWidget(0, kColumns, this);
  Points->setHorizontalHeaderLabels(
      {Text("Файл"), Text("X (м/ч)"), Text("Ед. скорости"), Text("Y"), Text("Значений")});
  Points->horizontalHeader()->setSectionResizeMode(kFileColumn, QHeaderView::Stretch);
  Points->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Warnings = new QListWidget(this);
  Warnings->setMaximumHeight(90);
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
  layout->addWidget(new QLabel(Text("Предупреждения при чтении файлов:"), this));
  layout->addWidget(Warnings);
  layout->addWidget(Status);
  layout->addWidget(buttons);
  resize(720, 640);

  const LasImportMemory memory = RecallLasImport(folder_);
  file_folder_ = memory.file_folder;
  WholeFile->setChecked(memory.whole_file);
  Top->setText(memory.top);
  Base->setText(memory.base);

  const auto interval_enabled = [this] {
    Top->setEnabled(!WholeFile->isChecked());
    Base->setEnabled(!WholeFile->isChecked());
  };
  interval_enabled();
  connect(WholeFile, &QCheckBox::toggled, this, interval_enabled);
  connect(choose, &QPushButton::clicked, this, [this] { RunHandler([this] { ChooseFiles(); }); });
  connect(preview, &QPushButton::clicked, this, [this] { RunHandler([this] { Preview(); }); });
  connect(AppendButton, &QPushButton::clicked, this,
          [this] { RunHandler([this] { AppendToTable(); }); });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

LasImportDialog::~LasImportDialog() = default;

void LasImportDialog::ShowError(const QString& text) {
  Status->setText(text);
  Points->setRowCount(0);
  points_.clear();
  left_out_.clear();
}

void LasImportDialog::ChooseFiles() {
  const QStringList chosen = QFileDialog::getOpenFileNames(
      this, Text("Файлы LAS"), file_folder_, Text("Файлы LAS (*.las *.LAS);;Все файлы (*)"));
  if (chosen.isEmpty()) return;
  std::vector<std::filesystem::path> files;
  for (const QString& file : chosen) files.push_back(std::filesystem::u8path(file.toStdString()));
  SetFiles(files);
}

void LasImportDialog::SetFiles(const std::vector<std::filesystem::path>& files) {
  files_.clear();
  Files->clear();
  Warnings->clear();
  ShowError(QString());
  for (const std::filesystem::path& path : files) {
    PassFile file;
    file.path = path;
    try {
      file.las = ReadLasFile(path);
    } catch (const LasError& error) {
      file.error = ErrorInFile(error);
    }
    files_.push_back(std::move(file));
  }
  if (!files.empty()) {
    file_folder_ = QString::fromStdString(files.front().parent_path().u8string());
  }
  for (const PassFile& file : files_) {
    if (!file.las) {
      Files->addItem(FileName(file.path) + Text(" — не читается: ") + file.error);
      continue;
    }
    Files->addItem(FileName(file.path) + Text(" — строк: %1").arg(file.las->rows));
    for (const LasWarning& warning : file.las->warnings) {
      Warnings->addItem(FileName(file.path) + Text(", строка %1: ").arg(warning.line) +
                        QString::fromStdString(ShownLasText(warning.russian)));
    }
  }
  FillCurveLists();
  SelectRemembered();
}

const LasImportDialog::PassFile* LasImportDialog::FirstReadable() const {
  for (const PassFile& file : files_) {
    if (file.las) return &file;
  }
  return nullptr;
}

void LasImportDialog::FillCurveLists() {
  SpeedCurve->clear();
  ValueCurve->clear();
  IntervalUnit->clear();
  std::vector<const LasFile*> readable;
  for (const PassFile& file : files_) {
    if (file.las) readable.push_back(&*file.las);
  }
  if (readable.empty()) return;
  const LasFile& first = *readable.front();
  const std::vector<std::string> shared = SharedCurveMnemonics(readable);
  for (const std::string& mnemonic : shared) {
    // The units as each file spells them, each once: the list tells a mix of units.
    QStringList units;
    std::vector<std::string> seen;
    for (const LasFile* file : readable) {
      const std::string& unit = file->FindCurve(mnemonic)->unit;
      bool known = false;
      for (const std::string& other : seen) known = known || EqualsIgnoringCase(other, unit);
      if (known || unit.empty()) continue;
      seen.push_back(unit);
      units.push_back(FromFile(unit, file->encoding));
    }
    const LasCurve& curve = *first.FindCurve(mnemonic);
    QString label = FromFile(curve.mnemonic, first.encoding);
    if (!units.isEmpty()) label += QStringLiteral(" (") + units.join(QStringLiteral(", ")) + ')';
    // The item's data is the mnemonic's bytes as the files spell them (Windows-1251 ones
    // would not survive a trip through QString).
    SpeedCurve->addItem(label, QByteArray::fromStdString(curve.mnemonic));
    ValueCurve->addItem(label, QByteArray::fromStdString(curve.mnemonic));
  }
  // No curve in a speed unit or of a speed's name: the operator chooses, rather than be
  // offered the first curve (often a sonic or a resistivity).
  const std::optional<std::size_t> speed = GuessSpeedCurve(first, shared);
  SpeedCurve->setCurrentIndex(speed ? static_cast<int>(*speed) : -1);
  if (ValueCurve->count() > 0) {
    ValueCurve->setCurrentIndex(ValueCurve->count() > 1 && SpeedCurve->currentIndex() == 0 ? 1 : 0);
  }
  IntervalUnit->setText(FromFile(first.Index().unit, first.encoding));
  if (SpeedCurve->count() == 0) Status->setText(Text("У выбранных файлов нет общих кривых"));
}

void LasImportDialog::SelectRemembered() {
  const LasImportMemory memory = RecallLasImport(folder_);
  if (const int at = SpeedCurve->findData(memory.speed_curve);
      at >= 0 && !memory.speed_curve.isEmpty()) {
    SpeedCurve->setCurrentIndex(at);
  }
  if (const int at = ValueCurve->findData(memory.value_curve);
      at >= 0 && !memory.value_curve.isEmpty()) {
    ValueCurve->setCurrentIndex(at);
  }
}

void LasImportDialog::Remember() const {
  LasImportMemory memory;
  memory.file_folder = file_folder_;
  memory.speed_curve = SpeedCurve->currentData().toByteArray();
  memory.value_curve = ValueCurve->currentData().toByteArray();
  memory.whole_file = WholeFile->isChecked();
  memory.top = Top->text().trimmed();
  memory.base = Base->text().trimmed();
  RememberLasImport(folder_, memory);
}

PassOptions LasImportDialog::Options() const {
  PassOptions options;
  options.speed_mnemonic = SpeedCurve->currentData().toByteArray().toStdString();
  options.value_mnemonic = ValueCurve->currentData().toByteArray().toStdString();
  if (!WholeFile->isChecked()) {
    options.top = TypedNumber(*Top, "The top of the interval", "Кровля интервала");
    options.base = TypedNumber(*Base, "The base of the interval", "Подошва интервала");
    if (!options.top || !options.base) {
      throw OperatorError("Give both ends of the interval or choose the whole file",
                          "Укажите обе границы интервала или выберите весь файл");
    }
    if (*options.top > *options.base) std::swap(*options.top, *options.base);
  }
  options.speed_factor = TypedNumber(*SpeedFactor, "The speed factor", "Множитель скорости");
  if (options.speed_factor && *options.speed_factor == 0.0) {
    throw OperatorError("The speed factor must not be 0",
                        "Множитель скорости не может быть равен 0");
  }
  return options;
}

void LasImportDialog::ShowPreviewRow(int row, const PassFile& file, const PassPoint* point,
                                     const QString& error) {
  Points->setItem(row, kFileColumn, new QTableWidgetItem(FileName(file.path)));
  if (point == nullptr) {
    auto* item = new QTableWidgetItem(error);
    item->setToolTip(error);
    item->setForeground(Qt::darkRed);
    Points->setItem(row, kXColumn, item);
    Points->setSpan(row, kXColumn, 1, kColumns - kXColumn);
    return;
  }
  // X to 0.1 m/h and Y to four significant digits: what the points are good for.
  Points->setItem(row, kXColumn, new QTableWidgetItem(LocalNumber(point->speed, 'f', 1)));
  Points->setItem(row, kUnitColumn,
                  new QTableWidgetItem(FromFile(point->speed_unit, file.las->encoding)));
  Points->setItem(row, kYColumn, new QTableWidgetItem(LocalNumber(point->value, 'g', 4)));
  Points->setItem(row, kCountColumn, new QTableWidgetItem(QString::number(point->count)));
}

bool LasImportDialog::Preview() {
  if (files_.empty()) {
    ShowError(Text("Выберите файлы LAS"));
    return false;
  }
  const PassFile* first = FirstReadable();
  if (first != nullptr && SpeedCurve->count() == 0) {
    ShowError(Text("У выбранных файлов нет общих кривых"));
    return false;
  }
  if (first != nullptr && SpeedCurve->currentIndex() < 0) {
    ShowError(Text("Выберите кривую скорости"));
    return false;
  }
  PassOptions options;
  try {
    if (first != nullptr) options = Options();
  } catch (const OperatorError& error) {
    ShowError(QString::fromStdString(error.Russian()));
    return false;
  }
  points_.clear();
  left_out_.clear();
  Points->clearSpans();
  Points->setRowCount(static_cast<int>(files_.size()));
  const std::string interval_unit = first != nullptr ? first->las->Index().unit : std::string();
  for (std::size_t i = 0; i < files_.size(); ++i) {
    const PassFile& file = files_[i];
    const int row = static_cast<int>(i);
    if (!file.las) {
      ShowPreviewRow(row, file, nullptr, file.error);
      left_out_.push_back(FileName(file.path));
      continue;
    }
    try {
      points_.push_back(BuildPassPoint(*file.las, file.path, options, interval_unit));
      ShowPreviewRow(row, file, &points_.back(), QString());
    } catch (const LasError& error) {
      ShowPreviewRow(row, file, nullptr, ErrorInFile(error));
      left_out_.push_back(FileName(file.path));
    }
  }
  QString status = Text("Точек: %1").arg(points_.size());
  if (!left_out_.isEmpty()) {
    status += Text("; файлов без точки: %1 (%2)")
                  .arg(left_out_.size())
                  .arg(left_out_.join(QStringLiteral(", ")));
  }
  Status->setText(status);
  return !points_.empty();
}

void LasImportDialog::AppendToTable() {
  if (!Preview()) return;
  if (!confirm(static_cast<int>(points_.size()), left_out_)) return;
  // A table error ends the handler; the error box shows its Russian text.
  const std::filesystem::path table_file = table_.TablePath();
  if (TableExists(table_file)) {
    ClosingOnFailure(table_, [this] { AppendPassPoints(table_, points_); });
    table_.Close();
  } else {
    // A folder without a table gets a new one with the delivered layout.
    CreateTableWithPassPoints(table_file, points_);
  }
  Remember();
  accept();
}

}  // namespace znt
