#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "las/las_file.h"

namespace znt {

// Reads the lines of the data section into the curves' columns: one row per line, or in
// wrap mode one row from the index alone on its line and the following lines. Values equal
// to NULL become absent (the index is never absent). Throws LasError for a row with the
// wrong count of values, a record that does not close and a value that is not a number.
class LasDataReader {
 public:
  // `bytes_left` is what the file holds after the section line: what may be reserved for
  // the columns is bounded by it.
  LasDataReader(LasFile& file, const std::string& file_name, std::uint64_t bytes_left);

  // One line of the section (neither blank nor a comment); `consumed` is how many bytes of
  // the section have been read with it.
  void Line(std::string_view line, std::size_t line_number, std::uint64_t consumed);
  // The section ended (another section or the end of the file) at this line.
  void Finish(std::size_t line_number);
  // True when a text value held a byte above 0x7F / one that is not valid UTF-8.
  bool SawHighBytes() const { return saw_high_; }
  bool SawInvalidUtf8() const { return saw_invalid_utf8_; }

 private:
  // Splits the line into values and stores each; returns how many it stored.
  std::size_t StoreValues(std::string_view line, std::size_t line_number, std::size_t first,
                          std::size_t limit);
  void Store(std::size_t column, std::string_view token, std::size_t line_number);
  void ReserveRows(std::uint64_t consumed);
  [[noreturn]] void Fail(std::size_t line_number, const std::string& english,
                         const std::string& russian) const;

  LasFile& file_;
  const std::string& file_name_;
  std::uint64_t bytes_left_;
  std::size_t columns_;
  bool quotes_;                  // LAS 3.0 may quote text values
  std::size_t filled_ = 0;       // values of the row being read (wrap mode)
  std::size_t record_line_ = 0;  // where that row started
  bool reserved_ = false;
  bool saw_high_ = false;
  bool saw_invalid_utf8_ = false;
};

}  // namespace znt
