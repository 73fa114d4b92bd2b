/*
 * Gathers what one station's report needs from its folder. The records are read once, in NUM
 * order, and the same vector then serves both the analysis, through a callback, and the list of
 * report points. The row index in that vector is therefore the shared key: diagnostics find their
 * record by it. Errors from the analysis leave here as an OperatorError with an English and a
 * Russian text that name the folder.
 */
#include "report/station_report_data.h"

#include <array>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <system_error>
#include <variant>

#include "analysis/measured_points.h"
#include "core/atomic_file.h"
#include "core/cp1251.h"
#include "core/measurement_table.h"
#include "errors/operator_error.h"

namespace znt {
namespace {

// A field missing from this list is not copied from the table, so neither the analysis callback
// nor PointsOf would see its stored value.
constexpr std::array<Field, 9> kReadFields = {Field::NUM,  Field::X,     Field::Y,
                                              Field::BRAK, Field::METKA, Field::PRIM,
                                              Field::VPOT, Field::A,     Field::B};

// Whatever the variant holds other than a double gives nullopt, not 0, so a missing coordinate
// cannot pass for a measured zero.
std::optional<double> RealOf(const FieldValue& value) {
  if (const double* real = std::get_if<double>(&value)) return *real;
  return std::nullopt;
}

// The records in NUM order, with the fields the report shows.
std::vector<MeasurementRecord> ReadRecords(const std::filesystem::path& table_file) {
  const std::unique_ptr<MeasurementTable> table =
      MeasurementTable::Open(table_file, TableAccess::kReadOnly);
  std::vector<MeasurementRecord> records;
  // Maps each row in NUM order to its physical record number. Physical numbers are used only in
  // this function; later code counts rows.
  const std::vector<std::uint32_t> order = table->BuildOrder();
  records.reserve(order.size());
  for (const std::uint32_t physical : order) {
    MeasurementRecord& record = records.emplace_back();
    for (const Field field : kReadFields) record[field] = table->ReadField(physical, field);
  }
  return records;
}

std::vector<ReportPoint> PointsOf(const std::vector<MeasurementRecord>& records,
                                  const std::vector<PointDiagnostics>& diagnostics) {
  // Every point starts as kLeftOut without diagnostics, and index i here is row i of the records.
  std::vector<ReportPoint> points(records.size());
  for (std::size_t row = 0; row < records.size(); ++row) {
    const MeasurementRecord& record = records[row];
    ReportPoint& point = points[row];
    point.num = RealOf(record[Field::NUM]);
    point.x = RealOf(record[Field::X]);
    point.y = RealOf(record[Field::Y]);
    if (const auto* note = std::get_if<Cp1251Text>(&record[Field::PRIM])) {
      point.note = Utf8FromCp1251(*note);
    }
  }
  // The points of the analysis name their record; the others stay left out.
  for (const PointDiagnostics& d : diagnostics) {
    // at() throws on a record number outside the rows; a negative one becomes huge in the cast and
    // is caught too.
    ReportPoint& point = points.at(static_cast<std::size_t>(d.point.record));
    point.diagnostics = d;
    point.status = d.point.in_fit ? PointStatus::kUsed : PointStatus::kRejected;
  }
  return points;
}

std::string CalculationDate(const std::filesystem::path& folder) {
  const std::filesystem::path log = folder / "!Res.txt";
  std::error_code error;
  // With an error code this call returns false instead of throwing, so a missing log just means no
  // date.
  if (!std::filesystem::is_regular_file(log, error)) return {};
  const std::vector<Cp1251Text> lines = ReadLines(log);
  const std::string label = "Дата расчета=";
  if (lines.empty()) return {};
  const std::string first = Utf8FromCp1251(lines.front());
  // rfind from position 0 tests only the start of the line. The line is already UTF-8, as the
  // label is, so the label's 24 bytes (11 Cyrillic letters of two bytes, a space and "=") are cut
  // off exactly.
  return first.rfind(label, 0) == 0 ? first.substr(label.size()) : std::string();
}

std::string Where(const std::filesystem::path& folder) { return folder.u8string(); }

}  // namespace

StationReportData ReadStationReportData(const std::filesystem::path& folder) {
  StationReportData data;
  // The folder as the report names it: whole, without "." or a separator at the end.
  std::error_code no_absolute;
  data.folder = std::filesystem::absolute(folder, no_absolute).lexically_normal();
  if (no_absolute) data.folder = folder;
  // Normalizing "/work/st1100/." leaves "/work/st1100/", whose filename is empty; parent_path then
  // gives "/work/st1100". The well report relies on this when it shows the last part of the path.
  if (data.folder.filename().empty()) data.folder = data.folder.parent_path();
  data.table_file = data.folder / "zNT.DBF";
  data.station = ReadStation(folder);
  const std::vector<MeasurementRecord> records = ReadRecords(data.table_file);

  AnalysisOptions options;
  const StationDescription& station = data.station;
  if (station.pipe_id_mm) {
    PipeInputs pipe;
    pipe.id_mm = *station.pipe_id_mm;
    pipe.vpcf = station.vpcf.value_or(kTurbulentVpcf);
    // True when both values are given or both are missing. With just one, neither is passed on and
    // the reason is kept, while the pipe and its flow rate stay in the analysis.
    if (station.density_kg_m3.has_value() == station.viscosity_mpa_s.has_value()) {
      pipe.density_kg_m3 = station.density_kg_m3;
      pipe.viscosity_mpa_s = station.viscosity_mpa_s;
    } else {
      data.rate_problem = "Для числа Рейнольдса нужны и плотность, и вязкость.";
    }
    options.pipe = pipe;
  }
  options.source = station.two_branches ? VelocitySource::kBranches : VelocitySource::kVpot;
  try {
    data.analysis =
        AnalyzeTable(MeasuredTableFrom(static_cast<int>(records.size()),
                                       [&records](int row, Field field) {
                                         return records[static_cast<std::size_t>(row)][field];
                                       }),
                     options);
  } catch (const AnalysisError& error) {
    throw OperatorError("cannot report on " + Where(folder) + ": " + error.what(),
                        "Отчет по папке " + Where(folder) + " невозможен: " + error.Russian());
  } catch (const std::invalid_argument& error) {
    throw OperatorError(
        "cannot report on " + Where(folder) + ": in " + StationFile(folder).u8string() + ", " +
            error.what(),
        "Отчет по папке " + Where(folder) + " невозможен: в описании станции " +
            StationFile(folder).u8string() +
            " диаметр, VPCF, плотность и вязкость должны быть положительными числами.");
  }
  data.points = PointsOf(records, data.analysis.diagnostics);
  data.calculation_date = CalculationDate(folder);
  return data;
}

}  // namespace znt
