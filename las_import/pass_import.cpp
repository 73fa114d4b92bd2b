#include "las_import/pass_import.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <exception>
#include <random>
#include <string>
#include <system_error>

#include "core/cp1251.h"
#include "core/measurement_record.h"
#include "core/measurement_table.h"
#include "core/table_cursor.h"
#include "core/table_error.h"
#include "core/table_lock.h"
#include "errors/system_reason.h"
#include "las/las_text.h"

namespace znt {
namespace {

MeasurementRecord PointRecord(const PassPoint& point, double number) {
  MeasurementRecord record;
  record[Field::NUM] = number;
  record[Field::X] = point.speed;
  record[Field::Y] = point.value;
  record[Field::METKA] = std::int32_t{1};
  record[Field::PRIM] = PassNote(point);
  return record;
}

// Windows-1251 of a UTF-8 text, one '?' for each character it cannot hold.
Cp1251Text Cp1251Replacing(const std::string& utf8) {
  static const Cp1251Text question_mark = Cp1251Text::FromAscii("?");
  Cp1251Text result;
  std::size_t at = 0;
  while (at < utf8.size()) {
    std::size_t length = 1;
    const auto lead = static_cast<unsigned char>(utf8[at]);
    if (lead >= 0xF0) {
      length = 4;
    } else if (lead >= 0xE0) {
      length = 3;
    } else if (lead >= 0xC0) {
      length = 2;
    }
    length = std::min(length, utf8.size() - at);
    result += TryCp1251FromUtf8(std::string_view(utf8).substr(at, length)).value_or(question_mark);
    at += length;
  }
  return result;
}

TableError TableExistsError(const std::filesystem::path& table_file) {
  return {"Table " + table_file.u8string() +
              " exists already: append to it, or choose a folder without one",
          "Таблица " + table_file.u8string() +
              " уже существует: добавьте точки в неё или выберите папку без таблицы"};
}

// The table file cannot be created, for the system's reason `error`.
[[noreturn]] void ThrowNotCreated(const std::filesystem::path& table_file,
                                  const std::error_code& error) {
  throw TableError(
      "Cannot create file " + table_file.u8string() + ": " + error.message(),
      "Не удаётся создать файл " + table_file.u8string() + ": " + RussianSystemReason(error));
}

// Creates a folder of this import's own beside the table (".zNT-" and three digits, as
// short as the table's name) and returns it. The table is written inside it, where no
// other writer's temporaries meet this one's.
std::filesystem::path MakeStagingFolder(const std::filesystem::path& table_file) {
  std::random_device seed;
  std::minstd_rand random(seed());
  std::error_code error;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = ".zNT-" + std::to_string(100 + random() % 900);
    std::filesystem::path folder = table_file.parent_path() / name;
    if (std::filesystem::create_directory(folder, error)) return folder;
    if (error) break;  // not merely taken by another import
  }
  ThrowNotCreated(table_file, error ? error : std::error_code(EEXIST, std::generic_category()));
}

// Gives the complete `staging` file the table's name unless that name exists: a hard link
// is refused for an existing name; where the file system has no links, the name is first
// claimed by creating an empty file exclusively, then replaced by the staging file.
void PutInPlaceUnlessExists(const std::filesystem::path& staging,
                            const std::filesystem::path& table_file) {
  std::error_code error;
  std::filesystem::create_hard_link(staging, table_file, error);
  if (!error) {
    std::filesystem::remove(staging, error);
    return;
  }
  if (error == std::errc::file_exists) throw TableExistsError(table_file);
  const bool without_links =
      error == std::errc::operation_not_permitted || error == std::errc::operation_not_supported ||
      error == std::errc::not_supported || error == std::errc::function_not_supported;
  if (!without_links) ThrowNotCreated(table_file, error);
#ifdef _WIN32
  std::FILE* claimed = _wfopen(table_file.c_str(), L"wbx");
#else
  std::FILE* claimed = std::fopen(table_file.c_str(), "wbx");
#endif
  if (claimed == nullptr) {
    if (errno == EEXIST) throw TableExistsError(table_file);
    ThrowNotCreated(table_file, std::error_code(errno, std::generic_category()));
  }
  std::fclose(claimed);
  std::filesystem::rename(staging, table_file, error);
  if (error) {
    std::error_code ignored;
    std::filesystem::remove(table_file, ignored);
    ThrowNotCreated(table_file, error);
  }
}

}  // namespace

Cp1251Text PassNote(const PassPoint& point) {
  // A text that is not UTF-8 is taken as the Windows-1251 bytes it most likely is.
  const auto cp1251 = [](const std::string& text) {
    return IsValidUtf8(text) ? Cp1251Replacing(text) : Cp1251Text::FromBytes(text);
  };
  Cp1251Text note = cp1251(point.file.filename().u8string());
  if (point.top || point.base) {
    std::string interval = " " + (point.top ? LasNumberText(*point.top) : std::string()) + "-" +
                           (point.base ? LasNumberText(*point.base) : std::string());
    note += Cp1251Text::FromAscii(interval);
    if (!point.index_unit.empty()) note += Cp1251Text::FromAscii(" ") + cp1251(point.index_unit);
  }
  // The end (the interval, the file's number and extension) tells passes apart best.
  constexpr auto kLength = static_cast<std::size_t>(kNoteLength);
  if (note.size() > kLength) {
    std::string& bytes = note.MutableBytes();
    bytes.erase(0, bytes.size() - kLength);
  }
  return note;
}

double NextPointNumber(TableCursor& cursor) {
  cursor.Open();
  bool any = false;
  double highest = 0.0;
  for (cursor.First(); !cursor.AtEnd(); cursor.Next()) {
    if (cursor.IsEmpty(Field::NUM)) continue;
    const double number = cursor.ReadReal(Field::NUM);
    highest = any ? std::max(highest, number) : number;
    any = true;
  }
  return any ? std::floor(highest) + 1.0 : 1.0;
}

double AppendPassPoints(TableCursor& cursor, const std::vector<PassPoint>& points) {
  // The table is this import's alone from the numbering to the store; its records reach
  // the file together through the table's journal, so a kill or a failure at any moment
  // leaves all of them or none.
  const TableLock lock(cursor.TablePath(), LockMode::kExclusive);
  const double first = NextPointNumber(cursor);
  cursor.HoldWrites();
  try {
    for (std::size_t i = 0; i < points.size(); ++i) {
      const MeasurementRecord record = PointRecord(points[i], first + static_cast<double>(i));
      cursor.Append();
      for (const Field field : {Field::NUM, Field::X, Field::Y}) {
        cursor.WriteReal(field, std::get<double>(record[field]));
      }
      cursor.WriteInteger(Field::METKA, 1);
      cursor.WriteText(Field::PRIM, std::get<Cp1251Text>(record[Field::PRIM]));
      cursor.Post();
    }
    cursor.StoreHeldWrites();
  } catch (...) {
    // Nothing reached the file (a failed store writes its journal back): the cursor drops
    // the image that holds the new records.
    cursor.Close();
    throw;
  }
  return first;
}

void CreateTableWithPassPoints(const std::filesystem::path& table_file,
                               const std::vector<PassPoint>& points) {
  std::vector<MeasurementRecord> records;
  for (std::size_t i = 0; i < points.size(); ++i) {
    records.push_back(PointRecord(points[i], static_cast<double>(i + 1)));
  }
  // The table is written complete under a name of its own and then put in place by a step
  // that refuses an existing name, so that of two imports into one folder only one creates
  // the table, and nobody sees it half written.
  const std::filesystem::path staging_folder = MakeStagingFolder(table_file);
  try {
    const std::filesystem::path staging = staging_folder / table_file.filename();
    CreateMeasurementTable(staging, records);
    PutInPlaceUnlessExists(staging, table_file);
  } catch (...) {
    std::error_code ignored;
    std::filesystem::remove_all(staging_folder, ignored);
    throw;
  }
  std::error_code ignored;
  std::filesystem::remove_all(staging_folder, ignored);
}

}  // namespace znt
