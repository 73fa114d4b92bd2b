// Reading a journal found beside a table: whether it fits the table, writing it back, and
// reading the table through it.
#include <algorithm>
#include <array>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <system_error>

#include "core/file_calls.h"
#include "core/journal_format.h"
#include "core/record_file.h"
#include "core/table_error.h"
#include "core/table_journal.h"
#include "core/table_notice.h"

namespace znt {
namespace {

using journal_format::ForEachPiece;
using journal_format::Get64;
using journal_format::kOldSeal;
using journal_format::kSeal;
using journal_format::kSealNumbers;
using journal_format::kSealSize;
using journal_format::PieceCount;
using journal_format::RemoveJournalFile;
using journal_format::RemoveQuietly;

// Why a journal is not written back, in both languages.
struct Unfit {
  std::string english;
  std::string russian;
};

// Copies the saved bytes that lie in [offset, offset + size) of the table over `data`.
void PutSavedBytesOver(const JournalContent& content, std::uint64_t offset, char* data,
                       std::size_t size) {
  const std::uint64_t end = offset + size;
  // No extent that begins this far before `offset` reaches it.
  const std::uint64_t from = offset - std::min<std::uint64_t>(offset, content.longest);
  auto extent = std::lower_bound(
      content.extents.begin(), content.extents.end(), from,
      [](const JournalContent::Extent& e, std::uint64_t at) { return e.offset < at; });
  for (; extent != content.extents.end() && extent->offset < end; ++extent) {
    const std::uint64_t first = std::max(offset, extent->offset);
    const std::uint64_t last = std::min<std::uint64_t>(end, extent->offset + extent->size);
    if (first >= last) continue;
    std::memcpy(data + (first - offset),
                content.bytes.data() + extent->position + (first - extent->offset),
                static_cast<std::size_t>(last - first));
  }
}

// What is beside a table under its journal's name.
enum class Found : std::uint8_t { kNothing, kUnsealed, kSealed, kUnfit };
struct Examined {
  Found found = Found::kNothing;
  JournalContent content;
  Unfit why;
};

// Reads and checks the journal's structure and checksum (not yet against the table).
Examined ReadJournalFile(const std::filesystem::path& path) {
  Examined examined;
  bool not_regular = false;
  const std::unique_ptr<RecordFile> file = RecordFile::OpenSideFile(path, not_regular);
  if (not_regular) {
    examined.found = Found::kUnfit;
    examined.why = {"it is not a regular file (a folder, a symbolic link, a FIFO or a device)",
                    "это не обычный файл (папка, символическая ссылка, канал или устройство)"};
    return examined;
  }
  if (!file) return examined;
  const std::uint64_t size = file->Size();
  std::array<char, kSealSize> seal{};
  const auto seal_read = static_cast<std::size_t>(std::min<std::uint64_t>(size, kSealSize));
  file->ReadAt(0, seal.data(), seal_read);
  // Written last: before it the seal's place holds zeros, and the table was not touched.
  if (std::all_of(seal.begin(), seal.end(), [](char c) { return c == '\0'; })) {
    examined.found = Found::kUnsealed;
    return examined;
  }
  examined.found = Found::kUnfit;
  if (std::memcmp(seal.data(), kOldSeal.data(), kOldSeal.size()) == 0) {
    examined.why = {"it was written by an earlier version that does not record its table",
                    "он записан прежней версией, которая не отмечала свою таблицу"};
    return examined;
  }
  examined.why = {"it is damaged (its checksum or its structure does not hold)",
                  "он поврежден (не сходится его контрольная сумма или строение)"};
  if (size < kSealSize || std::memcmp(seal.data(), kSeal.data(), kSeal.size()) != 0) {
    return examined;
  }
  const char* const numbers = seal.data() + kSeal.size() + 8;
  JournalContent& content = examined.content;
  content.original_size = Get64(numbers);
  content.new_size = Get64(numbers + 8);
  const std::uint64_t extent_count = Get64(numbers + 16);
  const std::uint64_t run_count = Get64(numbers + 24);
  const std::uint64_t companion_count = Get64(numbers + 32);
  const std::uint64_t body_size = Get64(numbers + 40);
  if (body_size != size - kSealSize || size > content.bytes.max_size()) return examined;
  // Read at once: a calculation's journal holds an extent or two for every record.
  content.bytes.resize(static_cast<std::size_t>(size));
  const char* const body = content.bytes.data();
  const std::size_t total = content.bytes.size();
  file->ReadAt(0, content.bytes.data(), total);
  const std::uint64_t body_digest = XXH3_64bits(body + kSealSize, total - kSealSize);
  if (XXH3_64bits_withSeed(numbers, 8 * (kSealNumbers - 1), body_digest) !=
      Get64(seal.data() + kSeal.size())) {
    return examined;
  }
  std::size_t at = kSealSize;
  // The body's next number; false when the body ends before it.
  const auto read_number = [&](std::uint64_t& value) {
    if (total - at < 8) return false;
    value = Get64(body + at);
    at += 8;
    return true;
  };
  for (std::uint64_t i = 0; i < extent_count; ++i) {
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
    // Saved bytes are the table's before the group, so they lie within its old length.
    if (!read_number(offset) || !read_number(length) || total - at < length ||
        offset > content.original_size || length > content.original_size - offset) {
      return examined;
    }
    const auto extent_size = static_cast<std::size_t>(length);
    content.extents.push_back({offset, at, extent_size});
    content.longest = std::max(content.longest, extent_size);
    at += extent_size;
  }
  for (std::uint64_t i = 0; i < run_count; ++i) {
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
    if (!read_number(offset) || !read_number(length) || offset > content.original_size ||
        length > content.original_size - offset || (total - at) / 8 < PieceCount(offset, length)) {
      return examined;
    }
    ForEachPiece(offset, length, [&](std::uint64_t from, std::uint64_t to) {
      content.pieces.push_back({from, static_cast<std::uint32_t>(to - from), Get64(body + at)});
      at += 8;
    });
  }
  const auto read_string = [&](std::string& text) {
    std::uint64_t length = 0;
    if (!read_number(length) || total - at < length) return false;
    text.assign(body + at, static_cast<std::size_t>(length));
    at += static_cast<std::size_t>(length);
    return true;
  };
  for (std::uint64_t i = 0; i < companion_count; ++i) {
    std::string target;
    std::uint64_t existed = 0;
    std::string kept;
    if (!read_string(target) || !read_number(existed) || !read_string(kept) || target.empty()) {
      return examined;
    }
    content.companions.push_back(
        {std::filesystem::u8path(target), std::filesystem::u8path(kept), existed != 0});
  }
  if (at != total) return examined;
  const auto by_offset = [](const auto& a, const auto& b) { return a.offset < b.offset; };
  std::sort(content.extents.begin(), content.extents.end(), by_offset);
  std::sort(content.pieces.begin(), content.pieces.end(), by_offset);
  examined.found = Found::kSealed;
  return examined;
}

// Whether writing the journal back onto `table` changes only bytes that hold exactly what
// the interrupted group wrote: each byte where the saved bytes differ from the table's
// must lie in a piece whose bytes have the new bytes' digest. Bytes past the table's end
// are cut off or missing, and the length itself lies between the old and the new one.
std::optional<Unfit> CheckAgainstTable(const RecordFile& table, const JournalContent& content) {
  const std::uint64_t size = table.Size();
  const std::uint64_t low = std::min(content.original_size, content.new_size);
  const std::uint64_t high = std::max(content.original_size, content.new_size);
  if (size < low || size > high) {
    const std::string lengths = std::to_string(content.original_size);
    return Unfit{
        "it was made for a table of " + lengths + " bytes, the table has " + std::to_string(size),
        "он сделан для таблицы длиной " + lengths + " байт, а в таблице " + std::to_string(size) +
            " байт"};
  }
  // The table is read a window at a time where extents lie, each window once.
  constexpr std::uint64_t kWindow = std::uint64_t{1} << 20;  // a multiple of a piece
  std::string now;
  std::string before;
  const auto check_window = [&](std::uint64_t window) -> std::optional<Unfit> {
    const auto length = static_cast<std::size_t>(std::min(kWindow, size - window));
    now.resize(length);
    table.ReadAt(window, now.data(), length);
    before = now;
    PutSavedBytesOver(content, window, before.data(), length);
    for (std::size_t at = 0; at < length;) {
      const auto differs = std::mismatch(now.begin() + static_cast<std::ptrdiff_t>(at), now.end(),
                                         before.begin() + static_cast<std::ptrdiff_t>(at));
      if (differs.first == now.end()) break;
      const std::uint64_t offset = window + static_cast<std::uint64_t>(differs.first - now.begin());
      const auto piece = std::lower_bound(content.pieces.begin(), content.pieces.end(), offset,
                                          [](const JournalContent::Piece& p, std::uint64_t where) {
                                            return p.offset + p.size <= where;
                                          });
      // Pieces lie within one sector, so within one window.
      if (piece == content.pieces.end() || piece->offset > offset ||
          piece->offset + piece->size > window + length ||
          XXH3_64bits(now.data() + (piece->offset - window), piece->size) != piece->digest) {
        return Unfit{"the table's bytes at offset " + std::to_string(offset) +
                         " are neither those before nor those after the interrupted change",
                     "байты таблицы по смещению " + std::to_string(offset) +
                         " не совпадают ни с прежними, ни с новыми"};
      }
      at = static_cast<std::size_t>(piece->offset + piece->size - window);
    }
    return std::nullopt;
  };
  std::uint64_t checked_to = 0;  // every window below this is checked
  for (const JournalContent::Extent& extent : content.extents) {
    const std::uint64_t end = std::min<std::uint64_t>(extent.offset + extent.size, size);
    for (std::uint64_t window = std::max(checked_to, extent.offset / kWindow * kWindow);
         window < end; window += kWindow) {
      if (std::optional<Unfit> unfit = check_window(window)) return unfit;
      checked_to = window + kWindow;
    }
  }
  return std::nullopt;
}

// Renames the entry `from` (never what a link points to) to `to`; the failure, if any.
std::error_code RenameEntry(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (const int fault = FileCallFault(FileCall::kRename, from, 0, 0, &to)) {
    return {fault, std::generic_category()};
  }
  std::error_code error;
  std::filesystem::rename(from, to, error);
  return error;
}

// "zNT.jnl.unused-YYYYMMDD-HHMMSS" beside the journal (with "-2" and on when that is taken).
std::filesystem::path AsideName(const std::filesystem::path& journal) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &now);
#else
  localtime_r(&now, &local);
#endif
  std::array<char, 32> stamp{};
  std::strftime(stamp.data(), stamp.size(), "%Y%m%d-%H%M%S", &local);
  const std::string base = journal.filename().u8string() + ".unused-" + stamp.data();
  std::filesystem::path aside = journal.parent_path() / std::filesystem::u8path(base);
  for (int n = 2; n < 1000; ++n) {
    std::error_code error;
    if (!std::filesystem::exists(std::filesystem::symlink_status(aside, error))) break;
    aside = journal.parent_path() / std::filesystem::u8path(base + "-" + std::to_string(n));
  }
  return aside;
}

// Moves the journal (or whatever bears its name: the entry itself, never what a link points
// to) aside and tells the operator why; throws when it cannot be moved.
void SetAside(const RecordFile& table, const std::filesystem::path& journal, const Unfit& why) {
  const std::filesystem::path aside = AsideName(journal);
  const std::error_code error = RenameEntry(journal, aside);
  if (error == std::errc::no_such_file_or_directory) return;  // another reader moved it
  if (error) {
    throw TableError("The journal " + journal.string() +
                         " of an interrupted change does not fit table " + table.Path().string() +
                         " (" + why.english + ") and cannot be moved aside: " + error.message(),
                     "Журнал прерванного изменения " + journal.string() +
                         " не подходит к таблице " + table.Path().string() + " (" + why.russian +
                         "), и его не удается отложить: " + error.message());
  }
  SyncFolderOf(journal);
  NotifyOperator(
      OperatorError("The journal " + journal.string() +
                        " of an interrupted change was not written back into table " +
                        table.Path().string() + ": " + why.english + ". It was moved aside as " +
                        aside.string() + "; the table is used as it is.",
                    "Журнал прерванного изменения " + journal.string() + " не применен к таблице " +
                        table.Path().string() + ": " + why.russian + ". Он отложен как " +
                        aside.string() + "; таблица используется в нынешнем виде."));
}

// The journal beside `table`, checked; one that does not fit is set aside (its content is
// then of no use).
Examined ExamineJournal(const RecordFile& table, bool own_failure) {
  const std::filesystem::path path = JournalPathOf(table.Path());
  Examined examined = ReadJournalFile(path);
  if (examined.found == Found::kSealed && !own_failure) {
    if (std::optional<Unfit> unfit = CheckAgainstTable(table, examined.content)) {
      examined.found = Found::kUnfit;
      examined.why = std::move(*unfit);
    }
  }
  if (examined.found == Found::kUnfit) {
    SetAside(table, path, examined.why);
    examined.content = {};
  }
  return examined;
}

}  // namespace

std::optional<JournalContent> FittingJournal(const RecordFile& table) {
  Examined examined = ExamineJournal(table, false);
  if (examined.found != Found::kSealed) return std::nullopt;
  return std::move(examined.content);
}

void RollBackJournal(RecordFile& table, bool own_failure) {
  const Examined examined = ExamineJournal(table, own_failure);
  if (examined.found == Found::kNothing || examined.found == Found::kUnfit) return;
  if (examined.found == Found::kSealed) {
    const JournalContent& content = examined.content;
    for (const JournalContent::Extent& extent : content.extents) {
      table.WriteAt(extent.offset, content.bytes.data() + extent.position, extent.size);
    }
    table.Resize(content.original_size);
    table.Sync();
    // The companions as they were: the old file back under its name, or a new file that had
    // none before removed. Done again harmlessly when a kill interrupts it.
    for (const JournalContent::Companion& companion : content.companions) {
      std::error_code error;
      if (!companion.kept.empty() &&
          std::filesystem::exists(std::filesystem::symlink_status(companion.kept, error))) {
        error = RenameEntry(companion.kept, companion.target);
        if (error) {
          throw TableError(
              "Cannot put back file " + companion.target.u8string() + ": " + error.message(),
              "Не удается вернуть файл " + companion.target.u8string() + ": " + error.message());
        }
      } else if (!companion.existed) {
        RemoveQuietly(companion.target);
      }
      SyncFolderOf(companion.target);
    }
  }
  RemoveJournalFile(JournalPathOf(table.Path()));
}

TableBytes::TableBytes(const RecordFile& file, std::optional<JournalContent> before)
    : file_(file), before_(std::move(before)), file_size_(file.Size()) {}

std::uint64_t TableBytes::Size() const { return before_ ? before_->original_size : file_size_; }

void TableBytes::ReadAt(std::uint64_t offset, char* data, std::size_t size) const {
  if (!before_) {
    file_.ReadAt(offset, data, size);
    return;
  }
  // The file's bytes with the saved ones over them (zeros past the file's end).
  const std::size_t present =
      offset >= file_size_ ? 0
                           : static_cast<std::size_t>(std::min(offset + size, file_size_) - offset);
  if (present != 0) file_.ReadAt(offset, data, present);
  std::memset(data + present, 0, size - present);
  PutSavedBytesOver(*before_, offset, data, size);
}

}  // namespace znt
