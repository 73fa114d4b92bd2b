#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "las/las_file.h"

namespace znt {

// Reads the lines of the data section into the curves' columns: one row per line, or in
// wrap mode one row from the index alone on its line and the following lines. Values equal
// to NULL become absent. An unwrapped line with more or fewer values than curves turns the
// rest of the section into one stream of values, row after row (with a warning), when that
// makes whole rows. Where rows may have shifted (wrapped or streamed data), an index that
// turns back is warned of. Throws LasError for rows that do not close, a wrapped record
// that does not start with the index alone, and a value that is not a number.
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
  // Stores the line's values from `at` on into columns `first`, `first` + 1, ... below
  // `limit`; returns how many it stored and sets `more` when a value is left over (then
  // `at` is where it starts).
  std::size_t StoreValues(std::string_view line, std::size_t& at, std::size_t line_number,
                          std::size_t first, std::size_t limit, bool& more);
  void Store(std::size_t column, std::string_view token, std::size_t line_number);
  void UnwrappedLine(std::string_view line, std::size_t line_number);
  void WrappedLine(std::string_view line, std::size_t line_number);
  // Reads the line's values from `at` on as the continuation of the stream of values.
  void StreamValues(std::string_view line, std::size_t at, std::size_t line_number);
  void StartStream(std::size_t stored, bool more, std::size_t line_number);
  // A row is complete: counts it and, where rows may have shifted, checks the index order.
  void CloseRow();
  void ReserveRows(std::uint64_t consumed);
  void Warn(std::size_t line_number, std::string english, std::string russian);
  [[noreturn]] void Fail(std::size_t line_number, const std::string& english,
                         const std::string& russian) const;

  LasFile& file_;
  const std::string& file_name_;
  std::uint64_t bytes_left_;
  std::size_t columns_;
  bool quotes_;                  // LAS 3.0 may quote text values
  std::size_t filled_ = 0;       // values of the row being read (wrap mode, stream)
  std::size_t record_line_ = 0;  // where that row started
  bool stream_ = false;          // an unwrapped section read as one stream of values
  std::size_t stream_line_ = 0;  // the line that did not match the curves
  std::string stream_found_;     // how many values it had ("1", "more")
  double last_index_ = 0.0;      // the last present index of a checked row
  bool have_last_index_ = false;
  int direction_ = 0;  // +1 rising, -1 falling, 0 not known yet
  bool order_warned_ = false;
  bool reserved_ = false;
  bool saw_high_ = false;
  bool saw_invalid_utf8_ = false;
};

}  // namespace znt
