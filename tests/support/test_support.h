#pragma once

#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/measurement_record.h"

namespace znt::testing {

// A fresh temporary folder, removed with everything in it at destruction.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& Path() const { return path_; }
  // The folder as AppDir text: with a trailing separator.
  std::string AppDir() const;

 private:
  std::filesystem::path path_;
};

// A record with the given fields set and every other field empty.
MeasurementRecord MakeRecord(std::initializer_list<std::pair<Field, FieldValue>> fields);
// A measurement point: NUM, X, Y and METKA set, everything else empty.
MeasurementRecord Point(double num, double x, double y, std::int32_t metka = 1);
// The six points of the calculation's worked example (X 10..60, Y 25, 44, 66, 75, 105, 124).
std::vector<MeasurementRecord> WorkedExample();
// Writes a table of these records as folder/zNT.DBF and returns its path.
std::filesystem::path WriteTable(const std::filesystem::path& folder,
                                 const std::vector<MeasurementRecord>& records);
// Overwrites one field of a record (0-based, physical) of a table that WriteTable wrote
// with `text`, right-aligned: a damaged field for the tests of bad stored values.
void DamageField(const std::filesystem::path& table, int record, Field field,
                 const std::string& text);
// The whole content of a file as bytes.
std::string ReadFileBytes(const std::filesystem::path& file);
// Replaces the content of a file with these bytes, creating it where it is missing; throws
// std::runtime_error naming the file when it cannot be written.
void WriteFileBytes(const std::filesystem::path& file, const std::string& bytes);
// Windows-1251 bytes of a UTF-8 literal, for expected file contents.
std::string Cp(std::string_view utf8);
// The same as the text type, for expected texts.
Cp1251Text CpText(std::string_view utf8);
// A text from bytes written as escapes ("\xC0"), for texts that no literal spells.
inline Cp1251Text Bytes1251(std::string bytes) { return Cp1251Text::FromBytes(std::move(bytes)); }
// The bytes of every text, for comparing lines with what a file holds.
std::vector<std::string> BytesOf(const std::vector<Cp1251Text>& texts);
// Texts of these bytes, for lines to be written.
std::vector<Cp1251Text> TextsOf(const std::vector<std::string>& bytes);

// What an error message "<before>: <reason>" must be when the reason is the system's text
// for a failed file operation: the C library's `posix_reason` where it gives one; on
// Windows the system words it itself, in the user's language, so only a non-empty reason
// after `before` is required there (the message itself, or one naming the missing reason).
inline std::string WithSystemReason(const std::string& message, const std::string& before,
                                    const std::string& posix_reason) {
#ifdef _WIN32
  static_cast<void>(posix_reason);
  const std::string start = before + ": ";
  const bool has_reason =
      message.size() > start.size() && message.compare(0, start.size(), start) == 0;
  return has_reason ? message : start + "<the system's reason>";
#else
  static_cast<void>(message);
  return before + ": " + posix_reason;
#endif
}

}  // namespace znt::testing

namespace znt {
// Failure messages show a text as its UTF-8 form.
void PrintTo(const Cp1251Text& text, std::ostream* out);
}  // namespace znt
