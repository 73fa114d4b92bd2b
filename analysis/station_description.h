#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace znt {

// What the engineer records about a station, kept beside its table.
struct StationDescription {
  std::string well;  // UTF-8 texts, as typed; empty = none
  std::string field;
  std::optional<double> depth_m;  // the depth of the measurement, m
  std::string survey_date;
  std::string engineer;
  std::string value_unit;  // the value's unit, e.g. "об/с"; empty = none
  std::string note;
  std::optional<double> pipe_id_mm;  // the flow rate's inputs (formerly zNT-analysis.ini)
  std::optional<double> vpcf;
  std::optional<double> density_kg_m3;
  std::optional<double> viscosity_mpa_s;
  bool two_branches = false;

  bool operator==(const StationDescription& other) const;
  bool operator!=(const StationDescription& other) const { return !(*this == other); }
};

// The most of a description file that is read: far more than any real one holds.
inline constexpr std::size_t kMaxStationFileBytes = std::size_t{64} * 1024;

// folder / "zNT-station.ini"
std::filesystem::path StationFile(const std::filesystem::path& folder);
// folder / "zNT-analysis.ini": where the flow rate's inputs were kept before.
std::filesystem::path OldAnalysisFile(const std::filesystem::path& folder);

// The station's description. Absent file: the pipe inputs from an existing zNT-analysis.ini
// (Rate/ID, Rate/VPCF, Rate/Density, Rate/Viscosity, Rate/Branches; a value there that is
// not a number counts as none), else empty. Unreadable or damaged (not a regular file,
// longer than kMaxStationFileBytes, not UTF-8, a line that is neither a section, a key nor
// a comment, a number that is not one): OperatorError naming the file and, for damage,
// the line.
StationDescription ReadStation(const std::filesystem::path& folder);

// Replaces the file in one step (core/atomic_file); never touches the table. Texts that
// are not UTF-8 and numbers that are not finite are refused with an OperatorError, and the
// old file stays as it was.
void WriteStation(const std::filesystem::path& folder, const StationDescription& station);

// The caption's part, e.g. "Скв. 112, 1500 м"; empty when neither well nor depth is known.
// The depth's decimal separator is ','.
std::string StationCaption(const StationDescription& station);
// The same with the user's decimal separator.
std::string StationCaption(const StationDescription& station, char decimal_separator);

}  // namespace znt
