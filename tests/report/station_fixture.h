#pragma once
// A worked station in a folder: the delivered example after a calculation (point 4
// rejected, the stored results filled in), a record left out with a note, the log of the
// calculation and the station's description.
#include <cstdint>
#include <filesystem>
#include <vector>

#include "analysis/station_description.h"
#include "core/measurement_record.h"
#include "support/test_support.h"

namespace znt::testing {

inline constexpr const char* kCalculationDate = "03.01.2027 12:34:56";

inline StationDescription WorkedDescription() {
  StationDescription station;
  station.well = "112";
  station.field = "Северное";
  station.depth_m = 1500.5;
  station.survey_date = "02.01.2027";
  station.engineer = "Иванов И. И.";
  station.value_unit = "об/с";
  station.pipe_id_mm = 150;
  station.vpcf = 0.83;
  station.density_kg_m3 = 850;
  station.viscosity_mpa_s = 5;
  return station;
}

// `scale` multiplies the values, so that stations of one well differ in their flow.
inline std::filesystem::path WriteWorkedStation(const std::filesystem::path& folder,
                                                const StationDescription& station,
                                                double scale = 1.0) {
  std::filesystem::create_directories(folder);
  std::vector<MeasurementRecord> records = WorkedExample();
  for (MeasurementRecord& record : records) {
    record[Field::Y] = std::get<double>(record[Field::Y]) * scale;
    record[Field::BRAK] = std::int32_t{0};
  }
  records[3][Field::BRAK] = std::int32_t{1};
  records[1][Field::PRIM] = CpText("проверка прибора");
  MeasurementRecord left_out = Point(7, 70.0, 150.0, 0);
  left_out[Field::PRIM] = CpText("не учитывать: помеха");
  records.push_back(left_out);
  const std::filesystem::path table = WriteTable(folder, records);
  WriteFileBytes(folder / "!Res.txt", Cp(std::string("Дата расчета=") + kCalculationDate +
                                         "\r\n================================\r\n"));
  WriteStation(folder, station);
  return table;
}

}  // namespace znt::testing
