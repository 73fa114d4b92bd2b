// Writes the delivered measurement table: the six points of the worked example (NUM 1..6,
// speeds 10..60 m/h, METKA = 1, everything else empty), so that a first start has data.
// Usage: znt_make_delivered_table OUTPUT.DBF
#include <exception>
#include <iostream>
#include <vector>

#include "core/measurement_table.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: znt_make_delivered_table OUTPUT.DBF\n";
    return 2;
  }
  const double values[] = {25, 44, 66, 75, 105, 124};
  std::vector<znt::MeasurementRecord> records;
  for (int i = 0; i < 6; ++i) {
    znt::MeasurementRecord record;
    record[znt::Field::NUM] = double(i + 1);
    record[znt::Field::X] = 10.0 * (i + 1);
    record[znt::Field::Y] = values[i];
    record[znt::Field::METKA] = std::int32_t{1};
    records.push_back(record);
  }
  try {
    znt::CreateMeasurementTable(argv[1], records);
  } catch (const std::exception& error) {
    std::cerr << error.what() << '\n';
    return 1;
  }
  return 0;
}
