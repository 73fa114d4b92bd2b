#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "las/las_data_reader.h"
#include "las/las_error.h"
#include "las/las_file.h"

namespace znt {

// Builds a LasFile from the file's lines, fed one by one (the reader's own: ReadLasFile and
// ParseLasText feed it).
class LasParser {
 public:
  // Longer lines are refused rather than held: no writer of logs makes them, and a file
  // without line ends would otherwise be held whole.
  static constexpr std::size_t kLongestLine = std::size_t{16} << 20;

  LasParser(std::string name, std::uint64_t size) : name_(std::move(name)), size_(size) {}

  // One line without its line feed; `end_offset` is where the next line starts.
  void Line(std::string_view line, std::uint64_t end_offset);
  LasFile Finish();
  // Refuses the line after the last one fed, which is longer than kLongestLine.
  [[noreturn]] void FailLongLine() const {
    Fail(line_number_ + 1, "a line longer than 16 MiB (no LAS file holds such lines)",
         "строка длиннее 16 МиБ (в файлах LAS таких строк не бывает)");
  }

 private:
  [[noreturn]] void Fail(std::size_t line, const std::string& english,
                         const std::string& russian) const {
    throw LasError(name_, line, english, russian);
  }
  void OpenSection(std::string_view title, std::uint64_t end_offset);
  void CloseSection();
  void Warn(std::size_t line, std::string english, std::string russian);
  void HeaderLine(std::string_view line);
  void AddCurve(const LasHeaderItem& item);
  // Reads the file as LAS 2.0, warning at `line` why.
  void AssumeVersion2(std::size_t line, const std::string& english, const std::string& russian);
  void FinishVersion(const LasSection& section, std::size_t section_line);
  void FinishWell(const LasSection& section);
  void StartData(std::uint64_t end_offset);
  // Starts reading the data into the curves; `bytes_left` bounds what is reserved.
  void BeginData(std::uint64_t bytes_left, std::size_t section_line);
  // The data section ended at this line.
  void EndData(std::size_t line);
  // Reads the data kept from before the ~C section.
  void ReadEarlyData();
  // The ~W section with NULL came after the data: its values become absent now.
  void MarkNullsAbsent();
  const LasHeaderItem* FindItem(const LasSection& section, std::string_view mnemonic) const;

  std::string name_;
  std::uint64_t size_;
  LasFile file_;
  std::size_t line_number_ = 0;
  std::optional<std::size_t> section_;  // index in file_.sections of the open header section
  std::size_t section_line_ = 0;        // its section line
  bool free_text_ = false;              // the open section's lines are kept as they are
  std::unique_ptr<LasDataReader> data_;
  std::uint64_t data_offset_ = 0;
  std::unordered_set<std::string> curve_names_;               // upper case
  std::unordered_map<std::string, std::size_t> next_number_;  // the last number of a name
  bool version_known_ = false;
  bool version_assumed_ = false;  // no VERS before the data: read as LAS 2.0
  bool null_after_data_ = false;
  bool has_curve_section_ = false;
  bool has_data_ = false;      // a data section was met
  bool data_started_ = false;  // its values are being or were read
  // A data section before the curves: its lines, the section's line and the line after it.
  bool collecting_early_ = false;
  std::vector<std::pair<std::size_t, std::string>> early_lines_;
  std::size_t early_data_line_ = 0;
  std::size_t early_data_end_ = 0;
  bool utf8_mark_ = false;
  bool high_bytes_ = false;
  bool invalid_utf8_ = false;
};

}  // namespace znt
