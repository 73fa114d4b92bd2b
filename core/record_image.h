#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/dbase_header.h"
#include "core/field_codec.h"
#include "core/measurement_record.h"
#include "core/table_journal.h"

namespace znt::detail {

// An allocator whose vectors leave what a resize adds unfilled: the file's bytes are read
// over the records at once, and the decoded values are filled in parts side by side.
template <typename T>
struct NoFillAllocator : std::allocator<T> {
  template <typename U>
  struct rebind {
    using other = NoFillAllocator<U>;
  };
  NoFillAllocator() = default;
  template <typename U>
  explicit NoFillAllocator(const NoFillAllocator<U>& /*other*/) noexcept {}
  template <typename U>
  void construct(U* place) noexcept {
    ::new (static_cast<void*>(place)) U;
  }
  template <typename U, typename... Args>
  void construct(U* place, Args&&... args) {
    ::new (static_cast<void*>(place)) U(std::forward<Args>(args)...);
  }
};
using RecordBytes = std::vector<char, NoFillAllocator<char>>;
using DecodedValues = std::vector<double, NoFillAllocator<double>>;

// What a closed table leaves to the next Open of its file (see TableImage).
struct KeptImage {
  std::string header;
  RecordBytes records;
  DecodedValues decoded;
  std::optional<std::vector<std::uint32_t>> order;  // the NUM order, when it was built
};

// The records of a table as the file holds them, with the values of their numeric fields
// as read or stored, so that a walk over the table parses each stored text once. While a
// group of writes is held, a value whose text is sure to fit is noted here only and
// encoded once, when the group is stored (a calculation writes each field of a record
// several times).
class RecordImage {
 public:
  RecordImage(std::filesystem::path table, const RecordLayout& layout);

  // What follows the records in the file.
  struct Tail {
    std::string bytes;           // the end-of-file mark, if any
    bool needs_writing = false;  // the file still holds an interrupted append's record
  };
  // Reads `count` records from `bytes` and checks the file's length against them: the
  // header's count is authoritative, and a file one whole record longer (an append killed
  // between the record and the new count) reads with the extra record ignored. `earlier`,
  // when given and of the same header, is read over: its values are kept where the
  // record's bytes are unchanged, and its order stays built only if all are. Throws
  // TableError naming the table.
  Tail Read(const TableBytes& bytes, std::uint32_t count, const std::string& header,
            KeptImage* earlier);

  std::uint32_t Count() const { return count_; }
  // The records' bytes, Count() * record size.
  const char* Bytes() const { return records_.data(); }
  std::size_t Size() const { return records_.size(); }
  const char* Record(std::uint32_t physical) const {
    return records_.data() + std::size_t{physical} * layout_.record_size;
  }
  bool IsDeleted(std::uint32_t physical) const;

  // A field's value; TableError naming the record and field when its text is no value.
  FieldValue ReadField(std::uint32_t physical, Field field) const;
  // A numeric field's value, nullopt when empty; the same errors.
  std::optional<double> Number(std::uint32_t physical, Field field) const {
    const double known =
        decoded_[std::size_t{physical} * kFieldCount + static_cast<std::size_t>(IndexOf(field))];
    std::uint64_t bits = 0;
    std::memcpy(&bits, &known, sizeof bits);
    if (bits == kEmptyBits) return std::nullopt;
    if (bits != kUnknownBits) return known;
    return DecodeNumber(physical, field);
  }

  // Encodes the fields in `fields` of `record` into `record_bytes` (a record's bytes, the
  // others left as they are); returns the fields whose texts read back as their values.
  // Throws TableError when a field cannot hold its value; written fields stay written.
  std::uint32_t EncodeInto(char* record_bytes, const MeasurementRecord& record,
                           std::uint32_t fields) const;
  // Puts a record's encoded bytes into the image. Of its values, those in `exact` are
  // kept as `record` gives them; the others of `fields` are read again when asked for,
  // and so are all the others unless `keep_others`.
  void Store(std::uint32_t physical, const char* record_bytes, const MeasurementRecord& record,
             std::uint32_t fields, std::uint32_t exact, bool keep_others);
  // Adds a record's bytes at the end; its values are read when asked for.
  void Append(const char* record_bytes);
  void MarkDeleted(std::uint32_t physical);

  // Notes the fields in `fields` of `record` for encoding later, when every one of them is
  // sure to fit its field as its shortest text; false (nothing noted) otherwise.
  bool DeferEncoding(std::uint32_t physical, const MeasurementRecord& record, std::uint32_t fields);
  // The fields written now are encoded now: a deferred value of theirs is forgotten.
  void ForgetDeferred(std::uint32_t physical, std::uint32_t fields);
  // Writes the texts of the deferred values into the records; a large table in parts, side
  // by side.
  void EncodeDeferred() noexcept;

  // Gives up the records and values (the image is empty after this).
  KeptImage Take(std::string header) noexcept;

 private:
  // Two NaNs (never a stored value) mark a value not read yet and an empty field.
  static constexpr std::uint64_t kUnknownBits = 0x7FF8DEAD00000001u;
  static constexpr std::uint64_t kEmptyBits = 0x7FF8DEAD00000002u;
  static double Unknown();
  // Keeps a numeric field's value (a real, an integer or empty) in its slot.
  static void KeepDecoded(double& slot, const FieldValue& value);

  void ReadAll(const TableBytes& bytes, std::uint32_t count);
  bool ReadOver(const TableBytes& bytes, std::uint32_t count, const std::string& header,
                KeptImage& earlier);
  void DecodeKeysAndInputs(std::uint32_t begin, std::uint32_t end) const noexcept;
  std::optional<double> DecodeNumber(std::uint32_t physical, Field field) const;

  std::filesystem::path table_;
  RecordLayout layout_;
  std::uint32_t count_ = 0;
  RecordBytes records_;
  mutable DecodedValues decoded_;  // kFieldCount per record
  // Per record, the fields whose values are held in `decoded_` only, their texts not yet
  // encoded, and the records that have any.
  std::vector<std::uint16_t> deferred_;
  std::uint32_t deferred_begin_ = std::numeric_limits<std::uint32_t>::max();
  std::uint32_t deferred_end_ = 0;
  mutable LastRealTexts last_texts_{};
};

// The order MeasurementTable::BuildOrder gives; throws the first bad record's error.
std::vector<std::uint32_t> NumOrder(const RecordImage& image);

}  // namespace znt::detail
