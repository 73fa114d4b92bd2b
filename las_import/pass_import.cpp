#include "las_import/pass_import.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <system_error>

#include "core/cp1251.h"
#include "core/measurement_record.h"
#include "core/measurement_table.h"
#include "core/table_cursor.h"
#include "core/table_error.h"
#include "las/las_text.h"

namespace znt {
namespace {

MeasurementRecord PointRecord(const PassPoint& point, double number) {
  MeasurementRecord record;
  record[Field::NUM] = number;
  record[Field::X] = point.speed;
  record[Field::Y] = point.value;
  record[Field::METKA] = std::int32_t{1};
  record[Field::PRIM] = PassNote(point.file);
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

}  // namespace

Cp1251Text PassNote(const std::filesystem::path& file) {
  const std::string name = file.filename().u8string();
  // A name that is not UTF-8 is taken as the Windows-1251 bytes it most likely is.
  Cp1251Text note = IsValidUtf8(name) ? Cp1251Replacing(name) : Cp1251Text::FromBytes(name);
  if (note.size() > static_cast<std::size_t>(kNoteLength)) {
    note.MutableBytes().resize(static_cast<std::size_t>(kNoteLength));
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
  const double first = NextPointNumber(cursor);
  std::size_t stored = 0;
  try {
    for (const PassPoint& point : points) {
      const MeasurementRecord record = PointRecord(point, first + static_cast<double>(stored));
      cursor.Append();
      for (const Field field : {Field::NUM, Field::X, Field::Y}) {
        cursor.WriteReal(field, std::get<double>(record[field]));
      }
      cursor.WriteInteger(Field::METKA, 1);
      cursor.WriteText(Field::PRIM, std::get<Cp1251Text>(record[Field::PRIM]));
      cursor.Post();
      ++stored;
    }
  } catch (...) {
    // Take back what this import stored: its records are the ones numbered from `first` on.
    if (cursor.IsEditing()) cursor.Cancel();
    try {
      for (cursor.First(); !cursor.AtEnd() && stored > 0;) {
        const bool ours = !cursor.IsEmpty(Field::NUM) && cursor.ReadReal(Field::NUM) >= first;
        if (ours) {
          cursor.Delete();
          --stored;
        } else {
          cursor.Next();
        }
      }
    } catch (const std::exception&) {
      // The first error is the one to report.
    }
    throw;
  }
  return first;
}

void CreateTableWithPassPoints(const std::filesystem::path& table_file,
                               const std::vector<PassPoint>& points) {
  std::error_code error;
  if (std::filesystem::exists(table_file, error) || error) {
    throw TableError("Table " + table_file.u8string() +
                         " exists already: append to it, or choose a folder without one",
                     "Таблица " + table_file.u8string() +
                         " уже существует: добавьте точки в неё или выберите папку без таблицы");
  }
  std::vector<MeasurementRecord> records;
  for (std::size_t i = 0; i < points.size(); ++i) {
    records.push_back(PointRecord(points[i], static_cast<double>(i + 1)));
  }
  CreateMeasurementTable(table_file, records);
}

}  // namespace znt
