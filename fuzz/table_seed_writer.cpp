// Writes the seed tables of the table reader's fuzzer into a folder: a few tiny, valid
// tables made by the engine itself, so that fuzzing starts from well-formed files.
#include <cstdint>
#include <exception>
#include <filesystem>
#include <iostream>
#include <limits>
#include <vector>

#include "core/cp1251.h"
#include "core/measurement_record.h"
#include "core/measurement_table.h"
#include "core/table_cursor.h"

namespace {

using znt::Field;
using znt::MeasurementRecord;

MeasurementRecord Point(double num, double x, double y, std::int32_t metka) {
  MeasurementRecord record;
  record[Field::NUM] = num;
  record[Field::X] = x;
  record[Field::Y] = y;
  record[Field::METKA] = metka;
  return record;
}

// Every field set, with values at the edges of what the fields hold.
MeasurementRecord FullRecord() {
  MeasurementRecord record = Point(3, -0.00001, 1e20, 2);
  record[Field::Y1] = 1.9628571428571428;
  record[Field::D] = -0.0;
  record[Field::D1] = std::numeric_limits<double>::max();
  record[Field::BRAK] = std::int32_t{-32768};
  record[Field::PRIM] = znt::Cp1251FromUtf8("Примечание: точка 3");
  record[Field::VPOT] = std::numeric_limits<double>::denorm_min();
  record[Field::DVPOT] = 0.0;
  record[Field::A] = -std::numeric_limits<double>::min();
  record[Field::B] = 32767.0;
  record[Field::SNESM] = 1e15;
  record[Field::GAMMA] = 2.03;
  return record;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: " << argv[0] << " FOLDER\n";
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  try {
    std::filesystem::create_directories(folder);
    znt::CreateMeasurementTable(folder / "empty.dbf", {});
    znt::CreateMeasurementTable(folder / "one_point.dbf", {Point(1, 10, 25, 1)});
    znt::CreateMeasurementTable(folder / "edge_values.dbf",
                                {FullRecord(), MeasurementRecord{}, Point(-1, 0, 0, -1)});

    // Unordered NUMs, a deleted record and an appended one: the file as the grid leaves it.
    const auto edited = folder / "edited.dbf";
    znt::CreateMeasurementTable(edited, {Point(2, 20, 44, 1), Point(1, 10, 25, 0)});
    znt::TableCursor cursor(znt::TableAtPath(edited));
    cursor.Open();
    cursor.Delete();
    cursor.Append();
    cursor.WriteReal(Field::NUM, 1.5);
    cursor.WriteInteger(Field::METKA, 1);
    cursor.Post();
    cursor.Close();
  } catch (const std::exception& error) {
    std::cerr << error.what() << '\n';
    return 1;
  }
  return 0;
}
