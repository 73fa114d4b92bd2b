/*
 * Turns the data lines of a LAS file into the values of file_.curves, one value per curve and row.
 * Line sends each line to WrappedLine or UnwrappedLine; both split it through StoreValues,
 * NextToken and Store, and CloseRow counts a row once every curve has its value. filled_ carries
 * the number of values in an unfinished row from line to line, and stream_, once set, keeps
 * unwrapped data in stream reading to the end. Finish must follow the last line, because it
 * reports a row left incomplete there.
 */
#include "las/las_data_reader.h"

#include <algorithm>
#include <limits>

#include "las/las_error.h"
#include "las/las_text.h"

namespace znt {
namespace {

constexpr double kAbsent = std::numeric_limits<double>::quiet_NaN();
// Rows read before the columns are reserved from the bytes they took.
constexpr std::size_t kRowsBeforeReserve = 64;

std::string Count(std::size_t n) { return std::to_string(n); }

// The next value of a line from `at` on, or an empty view at the end: values are separated
// by blanks, or by the delimiter with blanks around it; with `quotes`, a value in double
// quotes may hold the delimiter. `at` moves past the value and its delimiter.
std::string_view NextToken(std::string_view line, std::size_t& at, char delimiter, bool quotes,
                           bool& found) {
  const std::size_t n = line.size();
  while (at < n && IsLasBlank(line[at]) && (delimiter == ' ' || line[at] != delimiter)) ++at;
  found = false;
  if (at >= n) return {};
  found = true;
  std::size_t begin = at;
  std::size_t end = at;
  if (quotes && line[at] == '"') {
    // An unclosed quote takes the rest of the line. Otherwise anything between the closing quote
    // and the delimiter is dropped, so "a"b,c gives a and then c.
    const std::size_t close = line.find('"', at + 1);
    begin = at + 1;
    end = close == std::string_view::npos ? n : close;
    at = close == std::string_view::npos ? n : close + 1;
    while (at < n && line[at] != delimiter) ++at;
  } else if (delimiter == ' ') {
    while (at < n && !IsLasBlank(line[at])) ++at;
    end = at;
  } else {
    while (at < n && line[at] != delimiter) ++at;
    end = at;
    while (end > begin && IsLasBlank(line[end - 1])) --end;
  }
  // Passes one delimiter only, so 1,,3 gives an empty value in the middle, while 1,2, gives just
  // two values: nothing is left after the last comma.
  if (delimiter != ' ' && at < n && line[at] == delimiter) ++at;
  return line.substr(begin, end - begin);
}

}  // namespace

// The curves and the version must be in `file` already: columns_ and quotes_ are taken from it
// once, here, and a curve added later would not be counted.
LasDataReader::LasDataReader(LasFile& file, const std::string& file_name, std::uint64_t bytes_left)
    : file_(file),
      file_name_(file_name),
      bytes_left_(bytes_left),
      columns_(file.curves.size()),
      quotes_(file.major_version >= 3) {}

void LasDataReader::Fail(std::size_t line_number, const std::string& english,
                         const std::string& russian) const {
  // Does not return; Store relies on this when it dereferences its value after the check.
  throw LasError(file_name_, line_number, english, russian);
}

void LasDataReader::Warn(std::size_t line_number, std::string english, std::string russian) {
  file_.warnings.push_back({line_number, std::move(english), std::move(russian)});
}

void LasDataReader::Store(std::size_t column, std::string_view token, std::size_t line_number) {
  LasCurve& curve = file_.curves[column];
  if (curve.text) {
    for (const char c : token) {
      // One high byte is enough to have the whole token checked, so the scan stops there. Both
      // flags stay set for the tokens that follow.
      if (static_cast<unsigned char>(c) >= 0x80) {
        saw_high_ = true;
        if (!IsValidUtf8(token)) saw_invalid_utf8_ = true;
        break;
      }
    }
    // The text itself is not stored; the placeholder keeps this curve as long as the others, row
    // for row.
    curve.values.push_back(kAbsent);
    return;
  }
  const std::optional<double> value = ParseLasNumber(token);
  if (!value) {
    const std::string mnemonic = QuotedLas(curve.mnemonic);
    const std::string shown = QuotedLas(token);
    Fail(line_number, "expected a number for curve " + mnemonic + ", found \"" + shown + "\"",
         "ожидалось число для кривой " + mnemonic + ", найдено \"" + shown + "\"");
  }
  // The comparison is exact: with a null value of -999.25, only a token that parses to that same
  // double becomes absent.
  const bool absent = file_.null_value && *value == *file_.null_value;
  curve.values.push_back(absent ? kAbsent : *value);
}

// Stores values into the columns from `first` up to but not including `limit` and returns how
// many. `more` tells that the line still holds a value once the limit is reached.
std::size_t LasDataReader::StoreValues(std::string_view line, std::size_t& at,
                                       std::size_t line_number, std::size_t first,
                                       std::size_t limit, bool& more) {
  std::size_t stored = 0;
  bool found = false;
  more = false;
  for (;;) {
    const std::size_t before = at;
    const std::string_view token = NextToken(line, at, file_.delimiter, quotes_, found);
    if (!found) break;
    if (first + stored >= limit) {
      // Step back before the token, so that the caller can read it again as the first value of the
      // next row.
      at = before;
      more = true;
      break;
    }
    Store(first + stored, token, line_number);
    ++stored;
  }
  return stored;
}

void LasDataReader::ReserveRows(std::uint64_t consumed) {
  // Estimate the rows from the bytes the first rows took; never more than the rest of the
  // file could hold at two bytes (a digit and a separator) per value.
  reserved_ = true;
  if (consumed == 0 || columns_ == 0) return;
  const std::uint64_t rest = bytes_left_ > consumed ? bytes_left_ - consumed : 0;
  const std::uint64_t per_row = std::max<std::uint64_t>(1, consumed / file_.rows);
  // With 6400 bytes taken by 64 rows and 1000000 left, this is 10000 rows, 312 more as a margin of
  // 1/32, and 16: 10328. For three curves by_size is 166667, so the estimate is used.
  const std::uint64_t by_estimate = rest / per_row + rest / per_row / 32 + 16;
  const std::uint64_t by_size = rest / (2 * columns_) + 1;
  const std::uint64_t rows = file_.rows + std::min(by_estimate, by_size);
  for (LasCurve& curve : file_.curves) curve.values.reserve(static_cast<std::size_t>(rows));
}

void LasDataReader::CloseRow() {
  ++file_.rows;
  if (!file_.wrap && !stream_) return;
  // A value lost or gained in wrapped or streamed data shifts every value after it, and
  // the index then takes another curve's values: it no longer runs one way.
  const double index = file_.curves.front().values.back();
  // An absent index shows no direction; last_index_ stays that of the last row that had one.
  if (IsAbsentValue(index)) return;
  if (have_last_index_ && !order_warned_) {
    const int step = index > last_index_ ? 1 : (index < last_index_ ? -1 : 0);
    // The first unequal pair sets the direction; equal neighbours give step 0 and do not warn.
    // After 100, 101, 101 an index of 99 warns, and order_warned_ keeps it to one warning.
    if (direction_ == 0) {
      direction_ = step;
    } else if (step != 0 && step != direction_) {
      order_warned_ = true;
      const std::string mnemonic = QuotedLas(file_.curves.front().mnemonic);
      const std::string values = LasNumberText(last_index_) + ", " + LasNumberText(index);
      Warn(record_line_,
           "the index " + mnemonic + " turns back at the row that starts here (" + values +
               "): a value lost or gained in the " + (file_.wrap ? "wrapped" : "streamed") +
               " rows before it shifts the values of the rows after it",
           "индекс " + mnemonic + " меняет направление в записи, начатой здесь (" + values +
               "): значение, пропущенное или лишнее в " +
               (file_.wrap ? "перенесённых (WRAP)" : "прочитанных потоком") +
               " записях до неё, сдвигает значения следующих записей");
    }
  }
  last_index_ = index;
  have_last_index_ = true;
}

// Switches to stream reading for the rest of the data. The line and the count found are kept for
// Finish, whose error then points to where the count first differed instead of to the end of the
// data.
void LasDataReader::StartStream(std::size_t stored, bool more, std::size_t line_number) {
  stream_ = true;
  stream_line_ = line_number;
  stream_found_ = more ? "more" : Count(stored);
  const std::string curves = Count(columns_);
  const std::string found_ru = more ? "больше" : Count(stored);
  Warn(line_number,
       "found " + stream_found_ + " values where the ~C section defines " + curves +
           " curves: the data from here on is read as one stream of values, row after row",
       "найдено значений: " + found_ru + ", а в секции ~C кривых " + curves +
           ": данные отсюда и до конца прочитаны одним потоком, запись за записью");
}

void LasDataReader::StreamValues(std::string_view line, std::size_t at, std::size_t line_number) {
  for (bool more = true; more;) {
    // Only a new row takes this line as its start; a row continued from an earlier line keeps its
    // own.
    if (filled_ == 0) record_line_ = line_number;
    filled_ += StoreValues(line, at, line_number, filled_, columns_, more);
    // With three curves, filled_ at 2 and a line of five values, the first pass stores one and
    // closes a row, the second stores three and closes another, and the third stores one and
    // leaves filled_ at 1.
    if (filled_ == columns_) {
      filled_ = 0;
      CloseRow();
    }
  }
}

void LasDataReader::UnwrappedLine(std::string_view line, std::size_t line_number) {
  if (stream_) {
    StreamValues(line, 0, line_number);
    return;
  }
  std::size_t at = 0;
  bool more = false;
  const std::size_t stored = StoreValues(line, at, line_number, 0, columns_, more);
  if (stored == columns_ && !more) {
    CloseRow();
    return;
  }
  // The values already stored stay as the start of the stream. With three curves, a line of two
  // leaves filled_ at 2 for the next line; a line of five closes a row here, and StreamValues
  // reads the other two from `at`.
  StartStream(stored, more, line_number);
  record_line_ = line_number;
  filled_ = stored;
  if (filled_ == columns_) {
    filled_ = 0;
    CloseRow();
  }
  if (more) StreamValues(line, at, line_number);
}

void LasDataReader::WrappedLine(std::string_view line, std::size_t line_number) {
  std::size_t at = 0;
  bool more = false;
  if (filled_ == 0) {
    // A wrapped row starts with the index alone on its line.
    const std::size_t stored = StoreValues(line, at, line_number, 0, 1, more);
    // A line without any value fails too, as does one with a second value, which the limit of 1
    // reports through `more`.
    if (stored != 1 || more) {
      Fail(line_number, "expected the index value alone on the first line of a wrapped row",
           "ожидалось одно значение индекса в первой строке записи (режим WRAP)");
    }
    filled_ = 1;
    record_line_ = line_number;
  } else {
    filled_ += StoreValues(line, at, line_number, filled_, columns_, more);
    if (more) {
      Fail(line_number,
           "the wrapped row that starts at line " + Count(record_line_) + " has more than " +
               Count(columns_) + " values, one for each curve of the ~C section",
           "запись, начатая в строке " + Count(record_line_) + ", содержит больше " +
               Count(columns_) + " значений (по одному на кривую секции ~C)");
    }
  }
  // Checked after both branches, because with a single curve the index alone completes the row.
  if (filled_ == columns_) {
    filled_ = 0;
    CloseRow();
  }
}

void LasDataReader::Line(std::string_view line, std::size_t line_number, std::uint64_t consumed) {
  if (file_.wrap) {
    WrappedLine(line, line_number);
  } else {
    UnwrappedLine(line, line_number);
  }
  // reserved_ keeps the later lines of a wrapped row, during which the count stays at 64, from
  // reserving again.
  if (!reserved_ && file_.rows == kRowsBeforeReserve) ReserveRows(consumed);
}

void LasDataReader::Finish(std::size_t line_number) {
  // Each completed row sets filled_ back to 0, so any other number is a last row that lacks
  // values.
  if (filled_ == 0) return;
  if (stream_) {
    Fail(stream_line_,
         "expected " + Count(columns_) + " values, one for each curve of the ~C section, found " +
             stream_found_ + " (read as one stream, the data does not make whole rows)",
         "ожидалось значений: " + Count(columns_) + " (по одному на кривую секции ~C), найдено " +
             (stream_found_ == "more" ? std::string("больше") : stream_found_) +
             " (прочитанные одним потоком, данные не составляют целых записей)");
  }
  Fail(line_number,
       "the wrapped row that starts at line " + Count(record_line_) +
           " does not close: " + Count(columns_) + " values expected, " + Count(filled_) + " found",
       "запись, начатая в строке " + Count(record_line_) + ", не завершена: ожидалось значений " +
           Count(columns_) + ", найдено " + Count(filled_));
}

}  // namespace znt
