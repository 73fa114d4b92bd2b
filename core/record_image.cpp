#include "core/record_image.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <string_view>

#include "core/dbase_layout.h"
#include "core/parts_side_by_side.h"
#include "core/record_file.h"
#include "core/table_error.h"
#include "core/table_journal.h"

namespace znt::detail {
namespace {

// Records of a table worked on in parts side by side: a few thousand for each thread.
constexpr std::uint32_t kRecordsPerThread = 2048;

// The number of the lowest set bit of `bits` (not 0): the next field of a field mask.
int LowestBit(unsigned bits) {
#if defined(__GNUC__)
  return __builtin_ctz(bits);
#else
  int i = 0;
  for (; (bits & 1u) == 0; bits >>= 1) ++i;
  return i;
#endif
}

}  // namespace

RecordImage::RecordImage(std::filesystem::path table, const RecordLayout& layout)
    : table_(std::move(table)), layout_(layout) {}

double RecordImage::Unknown() {
  double unknown = 0;
  std::memcpy(&unknown, &kUnknownBits, sizeof unknown);
  return unknown;
}

RecordImage::Tail RecordImage::Read(const TableBytes& bytes, std::uint32_t count,
                                    const std::string& header, KeptImage* earlier) {
  const std::string name = "Table " + table_.string();
  const std::uint64_t size = bytes.Size();
  const std::uint16_t header_size = layout_.header_size;
  const std::uint16_t record_size = layout_.record_size;
  const std::uint64_t needed = header_size + std::uint64_t{count} * record_size;
  if (size < needed) {
    throw TableError(
        name + " is truncated: its header says " + std::to_string(count) + " records of " +
            std::to_string(record_size) + " bytes (" + std::to_string(needed) +
            " bytes in all), the file has " + std::to_string(size) + " bytes",
        "Таблица " + table_.string() + " обрезана: по заголовку в ней " + std::to_string(count) +
            " записей по " + std::to_string(record_size) + " байт (всего " +
            std::to_string(needed) + " байт), в файле " + std::to_string(size) + " байт");
  }
  const std::uint64_t extra = size - needed;
  // More than an end mark and at most a record and its end mark: an append cut short
  // anywhere (a full disk, a power cut that kept part of the record) before its count.
  const bool interrupted_append = extra > 1 && extra <= record_size + 1u;
  if (extra > 1 && !interrupted_append) {
    throw TableError(name + " does not match its header: " + std::to_string(count) +
                         " records of " + std::to_string(record_size) + " bytes need " +
                         std::to_string(needed) + " bytes, the file has " + std::to_string(size),
                     "Таблица " + table_.string() + " не согласуется со своим заголовком: " +
                         std::to_string(count) + " записей по " + std::to_string(record_size) +
                         " байт занимают " + std::to_string(needed) + " байт, в файле " +
                         std::to_string(size) + " байт");
  }
  const MemoryBound memory = TableMemoryBound();
  auto too_large = [&] {
    const std::string bytes_text = std::to_string(memory.bytes);
    return TableError(
        name + " is too large to be read: " + std::to_string(count) + " records of " +
            std::to_string(record_size) + " bytes take " + std::to_string(needed) + " bytes, " +
            (memory.process_limit
                 ? "the memory limit of this process (ulimit -v) is " + bytes_text + " bytes"
                 : "this computer has " + bytes_text + " bytes of memory"),
        "Таблица " + table_.string() + " слишком велика для чтения: " + std::to_string(count) +
            " записей по " + std::to_string(record_size) + " байт занимают " +
            std::to_string(needed) + " байт, а " +
            (memory.process_limit
                 ? "предел памяти этого процесса (ulimit -v) — " + bytes_text + " байт"
                 : "памяти в компьютере " + bytes_text + " байт"));
  };
  if (needed > memory.bytes || needed - header_size > records_.max_size()) throw too_large();
  if (!earlier || !ReadOver(bytes, count, header, *earlier)) {
    if (earlier) earlier->order.reset();
    try {
      records_.resize(static_cast<std::size_t>(needed - header_size));
      decoded_.resize(std::size_t{count} * kFieldCount);
    } catch (const std::bad_alloc&) {
      throw too_large();
    }
    ReadAll(bytes, count);
  }
  count_ = count;
  Tail tail;
  if (interrupted_append) {
    tail.bytes.assign(1, dbase::kEndOfFile);
    tail.needs_writing = true;
  } else {
    tail.bytes.assign(static_cast<std::size_t>(extra), '\0');
    if (extra != 0) bytes.ReadAt(needed, tail.bytes.data(), tail.bytes.size());
  }
  return tail;
}

// Each part reads its own records: the fresh memory they land in is then filled (and
// zeroed by the system first) on several threads, not one. The error of the first part
// that failed goes on, as a read of the whole would have given it.
void RecordImage::ReadAll(const TableBytes& bytes, std::uint32_t count) {
  const double unknown = Unknown();
  const std::uint16_t record_size = layout_.record_size;
  EarliestFailure failure;
  InPartsSideBySide(count, kRecordsPerThread, [&](std::uint32_t begin, std::uint32_t end) {
    const std::size_t from = std::size_t{begin} * record_size;
    try {
      bytes.ReadAt(layout_.header_size + std::uint64_t{from}, records_.data() + from,
                   std::size_t{end - begin} * record_size);
    } catch (...) {
      failure.Keep(begin);
      return;
    }
    std::fill(decoded_.begin() + std::ptrdiff_t{begin} * kFieldCount,
              decoded_.begin() + std::ptrdiff_t{end} * kFieldCount, unknown);
    DecodeKeysAndInputs(begin, end);
  });
  failure.ThrowIfAny();
}

// Reads the records over the earlier image of the same layout, a block at a time: a
// record whose bytes differ from the image's is copied in and its decoded values are
// forgotten, the others keep theirs. False (the image left as it was) when the header
// differs: another count, layout or date.
bool RecordImage::ReadOver(const TableBytes& bytes, std::uint32_t count, const std::string& header,
                           KeptImage& earlier) {
  const std::uint16_t record_size = layout_.record_size;
  const std::size_t size = std::size_t{count} * record_size;
  if (earlier.header != header || earlier.records.size() != size ||
      earlier.decoded.size() != std::size_t{count} * kFieldCount) {
    return false;
  }
  records_ = std::move(earlier.records);
  decoded_ = std::move(earlier.decoded);
  earlier.records = {};
  earlier.decoded = {};
  bool unchanged = true;
  const double unknown = Unknown();
  const std::size_t block_records = std::max<std::size_t>(1, (std::size_t{1} << 16) / record_size);
  RecordBytes block(block_records * record_size);
  for (std::size_t first = 0; first < count; first += block_records) {
    const std::size_t n = std::min<std::size_t>(block_records, count - first);
    const std::size_t start = first * record_size;
    bytes.ReadAt(layout_.header_size + std::uint64_t{start}, block.data(), n * record_size);
    if (std::memcmp(block.data(), records_.data() + start, n * record_size) == 0) continue;
    unchanged = false;
    for (std::size_t r = 0; r < n; ++r) {
      const char* const read = block.data() + r * record_size;
      char* const held = records_.data() + start + r * record_size;
      if (std::memcmp(read, held, record_size) == 0) continue;
      std::memcpy(held, read, record_size);
      std::fill_n(decoded_.begin() + static_cast<std::ptrdiff_t>((first + r) * kFieldCount),
                  kFieldCount, unknown);
    }
  }
  if (!unchanged) {
    InPartsSideBySide(count, kRecordsPerThread, [&](std::uint32_t begin, std::uint32_t end) {
      DecodeKeysAndInputs(begin, end);
    });
    earlier.order.reset();
  }
  return true;
}

// Every command goes on to order the records by NUM and to read the points' inputs: they
// are decoded with the records, a large table in parts side by side. A value that cannot
// be read stays undecoded, and its reader gets the error.
void RecordImage::DecodeKeysAndInputs(std::uint32_t begin, std::uint32_t end) const noexcept {
  for (std::uint32_t p = begin; p < end; ++p) {
    if (IsDeleted(p)) continue;
    for (const Field field : {Field::NUM, Field::X, Field::Y, Field::BRAK, Field::METKA}) {
      try {
        Number(p, field);
      } catch (...) {
        // Left for the reader.
      }
    }
  }
}

bool RecordImage::IsDeleted(std::uint32_t physical) const {
  return records_[std::size_t{physical} * layout_.record_size] == dbase::kDeleted;
}

void RecordImage::KeepDecoded(double& slot, const FieldValue& value) {
  if (const double* real = std::get_if<double>(&value)) {
    slot = *real;
  } else if (const std::int32_t* integer = std::get_if<std::int32_t>(&value)) {
    slot = *integer;
  } else {
    std::memcpy(&slot, &kEmptyBits, sizeof slot);
  }
}

FieldValue RecordImage::ReadField(std::uint32_t physical, Field field) const {
  const auto i = static_cast<std::size_t>(IndexOf(field));
  const FieldInfo& info = InfoOf(field);
  const std::string_view raw(Record(physical) + layout_.offset[i], layout_.width[i]);
  if (info.kind == FieldKind::kText) return DecodeField(raw, info, table_, physical);
  double& known = decoded_[std::size_t{physical} * kFieldCount + i];
  std::uint64_t bits = 0;
  std::memcpy(&bits, &known, sizeof bits);
  if (bits == kUnknownBits) {
    FieldValue value = DecodeField(raw, info, table_, physical);
    KeepDecoded(known, value);
    return value;
  }
  if (bits == kEmptyBits) return std::monostate{};
  if (info.kind == FieldKind::kReal) return known;
  return static_cast<std::int32_t>(known);
}

// Number of a value not decoded yet.
std::optional<double> RecordImage::DecodeNumber(std::uint32_t physical, Field field) const {
  const FieldValue value = ReadField(physical, field);
  if (const double* real = std::get_if<double>(&value)) return *real;
  if (const std::int32_t* integer = std::get_if<std::int32_t>(&value)) return *integer;
  return std::nullopt;
}

std::uint32_t RecordImage::EncodeInto(char* record_bytes, const MeasurementRecord& record,
                                      std::uint32_t fields) const {
  std::uint32_t exact = 0;
  for (const FieldInfo& info : AllFields()) {
    const auto i = static_cast<std::size_t>(IndexOf(info.field));
    if ((fields >> i & 1u) == 0) continue;
    if (EncodeField(record_bytes + layout_.offset[i], layout_.width[i], info, record[info.field],
                    table_, &last_texts_)) {
      exact |= 1u << i;
    }
  }
  return exact;
}

void RecordImage::Store(std::uint32_t physical, const char* record_bytes,
                        const MeasurementRecord& record, std::uint32_t fields, std::uint32_t exact,
                        bool keep_others) {
  std::memcpy(records_.data() + std::size_t{physical} * layout_.record_size, record_bytes,
              layout_.record_size);
  double* const known = decoded_.data() + std::size_t{physical} * kFieldCount;
  for (std::size_t i = 0; i < kFieldCount; ++i) {
    if ((fields >> i & exact >> i & 1u) != 0) {
      KeepDecoded(known[i], record.values[i]);
    } else if ((fields >> i & 1u) != 0 || !keep_others) {
      std::memcpy(&known[i], &kUnknownBits, sizeof known[i]);
    }
  }
}

void RecordImage::Append(const char* record_bytes) {
  records_.insert(records_.end(), record_bytes, record_bytes + layout_.record_size);
  decoded_.insert(decoded_.end(), kFieldCount, Unknown());
  ++count_;
}

void RecordImage::MarkDeleted(std::uint32_t physical) {
  records_[std::size_t{physical} * layout_.record_size] = dbase::kDeleted;
}

// While writes are held, a numeric value whose shortest text is sure to fit its field (and
// so to read back as the value itself) is only noted in the decoded values. False, with
// nothing noted, when any of the fields needs encoding now (a text, a value to be checked
// or rounded); the caller then encodes them all.
bool RecordImage::DeferEncoding(std::uint32_t physical, const MeasurementRecord& record,
                                std::uint32_t fields) {
  // Every double from 1e-5 to 1e15 has a shortest plain text of at most 24 characters
  // ("-0.000012345678901234567"); a small integer at most 6 ("-32768").
  constexpr std::size_t kRealTextRoom = 24;
  constexpr std::size_t kSmallIntRoom = 6;
  constexpr double kSmallest = 1e-5;
  constexpr double kLargest = 1e15;
  const auto written = static_cast<std::uint16_t>(fields);
  for (unsigned rest = written; rest != 0; rest &= rest - 1) {
    const auto i = static_cast<std::size_t>(LowestBit(rest));
    const FieldKind kind = KindOf(static_cast<Field>(i));
    const FieldValue& value = record.values[i];
    if (const double* real = std::get_if<double>(&value)) {
      const double magnitude = std::fabs(*real);
      const bool plus_zero = *real == 0.0 && !std::signbit(*real);
      if (kind != FieldKind::kReal || layout_.width[i] < kRealTextRoom ||
          !(plus_zero || (magnitude >= kSmallest && magnitude < kLargest))) {
        return false;
      }
    } else if (const std::int32_t* integer = std::get_if<std::int32_t>(&value)) {
      if (kind != FieldKind::kSmallInt || layout_.width[i] < kSmallIntRoom || *integer < -32768 ||
          *integer > 32767) {
        return false;
      }
    } else if (kind == FieldKind::kText || !std::holds_alternative<std::monostate>(value)) {
      return false;
    }
  }
  if (deferred_.size() < count_) deferred_.resize(count_, 0);
  double* const known = decoded_.data() + std::size_t{physical} * kFieldCount;
  for (unsigned rest = written; rest != 0; rest &= rest - 1) {
    const auto i = static_cast<std::size_t>(LowestBit(rest));
    KeepDecoded(known[i], record.values[i]);
  }
  deferred_[physical] = static_cast<std::uint16_t>(deferred_[physical] | written);
  deferred_begin_ = std::min(deferred_begin_, physical);
  deferred_end_ = std::max(deferred_end_, physical + 1);
  return true;
}

void RecordImage::ForgetDeferred(std::uint32_t physical, std::uint32_t fields) {
  if (physical < deferred_.size()) {
    deferred_[physical] = static_cast<std::uint16_t>(deferred_[physical] & ~fields);
  }
}

// Each value is encoded by EncodeField, as a write gives it: a deferred value fits its
// field (DeferEncoding made sure), so nothing is refused here.
void RecordImage::EncodeDeferred() noexcept {
  if (deferred_begin_ >= deferred_end_) return;
  const std::array<FieldInfo, kFieldCount>& infos = AllFields();
  const std::uint32_t first = deferred_begin_;
  auto encode = [&](std::uint32_t begin, std::uint32_t end) {
    LastRealTexts last_texts{};
    for (std::uint32_t p = first + begin; p < first + end; ++p) {
      const std::uint16_t fields = deferred_[p];
      if (fields == 0) continue;
      char* const record = records_.data() + std::size_t{p} * layout_.record_size;
      const double* const known = decoded_.data() + std::size_t{p} * kFieldCount;
      for (unsigned rest = fields; rest != 0; rest &= rest - 1) {
        const auto i = static_cast<std::size_t>(LowestBit(rest));
        std::uint64_t bits = 0;
        std::memcpy(&bits, &known[i], sizeof bits);
        try {
          FieldValue value;
          if (bits != kEmptyBits && infos[i].kind == FieldKind::kReal) {
            value = known[i];
          } else if (bits != kEmptyBits) {
            value = static_cast<std::int32_t>(known[i]);
          }
          EncodeField(record + layout_.offset[i], layout_.width[i], infos[i], value, table_,
                      &last_texts);
        } catch (...) {
          std::terminate();  // a deferred value that does not fit: DeferEncoding is wrong
        }
      }
      deferred_[p] = 0;
    }
  };
  InPartsSideBySide(deferred_end_ - first, kRecordsPerThread, encode);
  deferred_begin_ = std::numeric_limits<std::uint32_t>::max();
  deferred_end_ = 0;
}

KeptImage RecordImage::Take(std::string header) noexcept {
  EncodeDeferred();
  KeptImage image;
  image.header = std::move(header);
  image.records = std::move(records_);
  image.decoded = std::move(decoded_);
  return image;
}

}  // namespace znt::detail
