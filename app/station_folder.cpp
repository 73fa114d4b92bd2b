/*
 * Looks for a station folder's table, creates an empty one, probes whether the station can be
 * changed, and words the related questions and texts for the operator. Folders travel as UTF-8
 * strings to which file names are appended directly. Creation reports failure by throwing
 * TableError, while the queries turn the failures they expect into false or an empty text. The two
 * questions run modal boxes and return only the choice; acting on it is left to the caller.
 */
#include "app/station_folder.h"

#include <QDir>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <exception>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "analysis/station_description.h"
#include "core/atomic_file.h"
#include "core/measurement_table.h"
#include "core/table_error.h"
#include "errors/operator_error.h"

namespace znt {
namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// A question box captioned like every message of the program.
QMessageBox* NewQuestion(QWidget* parent, const QString& text) {
  auto* box = new QMessageBox(parent);
  box->setWindowTitle(QGuiApplication::applicationDisplayName());
  box->setIcon(QMessageBox::Question);
  box->setText(text);
  return box;
}

}  // namespace

// "/data/w1/" gives "/data/w1/zNT.DBF"; without the final separator the result would be
// "/data/w1zNT.DBF", a file outside the folder.
std::string StationTablePath(const std::string& folder) { return folder + "zNT.DBF"; }

bool HasStationTable(const std::string& folder) {
  // With an error code exists() does not throw: a path that cannot be examined counts as having no
  // table.
  std::error_code error;
  return std::filesystem::exists(std::filesystem::u8path(StationTablePath(folder)), error);
}

void CreateEmptyStationTable(const std::string& folder) {
  const std::string table = StationTablePath(folder);
  // Checked before anything is made on disk, and outside the try, so that this message is not
  // wrapped in the "Cannot create" one.
  if (HasStationTable(folder)) {
    throw TableError("Table " + table + " exists already", "Таблица " + table + " уже существует");
  }
  try {
    std::filesystem::create_directories(std::filesystem::u8path(folder));
    CreateMeasurementTable(std::filesystem::u8path(table), {});
  } catch (const std::exception& error) {
    // Only an OperatorError carries a Russian text; for other exceptions, such as a filesystem
    // error, what() goes into the Russian sentence as it is.
    const auto* known = dynamic_cast<const OperatorError*>(&error);
    const std::string reason = known ? known->Russian() : std::string(error.what());
    throw TableError("Cannot create table " + table + ": " + error.what(),
                     "Не удаётся создать таблицу " + table + ": " + reason +
                         ". Выберите папку, в которую можно писать.");
  }
}

bool StationWritable(const std::string& folder) {
  {
    // Opening for both reading and writing neither creates nor truncates the file, so a missing
    // table gives false and an existing one keeps its contents. The inner block closes it before
    // the folder is tried.
    std::fstream table(std::filesystem::u8path(StationTablePath(folder)),
                       std::ios::in | std::ios::out | std::ios::binary);
    if (!table.is_open()) return false;
  }
  try {
    // A replacement's temporary file: made beside the log and removed again at once.
    const FileReplacement probe(std::filesystem::u8path(folder + "!Res.txt"));
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

QString ReadOnlyStationText(const std::string& folder) {
  return U("Станция «") + ShownStationFolder(folder) +
         U("» открыта только для чтения: в таблицу или папку нельзя писать. Изменения, расчёт и "
           "импорт недоступны; скопируйте папку станции туда, где можно писать.");
}

MissingTableChoice AskAboutMissingTable(QWidget* parent, const std::string& folder) {
  QMessageBox* box = NewQuestion(
      parent, U("В папке «") + ShownStationFolder(folder) + U("» нет таблицы zNT.DBF."));
  box->setObjectName(QStringLiteral("MissingTableBox"));
  box->setInformativeText(
      U("Создать в ней пустую таблицу, импортировать проходы LAS в новую "
        "таблицу или открыть другую папку?"));
  QPushButton* create = box->addButton(U("&Создать пустую таблицу"), QMessageBox::AcceptRole);
  QPushButton* import = box->addButton(U("&Импорт LAS…"), QMessageBox::AcceptRole);
  QPushButton* other = box->addButton(U("&Другая папка…"), QMessageBox::AcceptRole);
  QPushButton* cancel = box->addButton(U("Отмена"), QMessageBox::RejectRole);
  box->setDefaultButton(create);
  box->setEscapeButton(cancel);
  box->exec();
  // Three buttons share AcceptRole, so the pressed button itself tells the choices apart. Once the
  // box is deleted, the pointers serve for comparison only.
  const QAbstractButton* pressed = box->clickedButton();
  delete box;
  if (pressed == create) return MissingTableChoice::kCreateEmpty;
  if (pressed == import) return MissingTableChoice::kImportLas;
  if (pressed == other) return MissingTableChoice::kOtherFolder;
  return MissingTableChoice::kCancel;
}

bool AskToOpenExistingTable(QWidget* parent, const std::string& folder) {
  QMessageBox* box =
      NewQuestion(parent, U("В папке «") + ShownStationFolder(folder) +
                              U("» уже есть таблица zNT.DBF. Открыть её как станцию?"));
  box->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
  box->button(QMessageBox::Yes)->setText(U("&Открыть"));
  box->button(QMessageBox::No)->setText(U("Отмена"));
  box->setDefaultButton(QMessageBox::Yes);
  // The buttons keep their Yes and No codes under the new labels; Esc counts as No.
  const bool open = box->exec() == QMessageBox::Yes;
  delete box;
  return open;
}

std::string ReadStationCaption(const std::string& folder, char decimal_separator) {
  try {
    return StationCaption(ReadStation(std::filesystem::u8path(folder)), decimal_separator);
  } catch (const OperatorError&) {
    return {};
  }
}

QString ShownStationFolder(const std::string& folder) {
  // "/data/w1/" becomes "/data/w1". The result is for display: without its final separator it no
  // longer suits StationTablePath.
  return QDir::toNativeSeparators(QDir::cleanPath(QString::fromStdString(folder)));
}

}  // namespace znt
