#include "core/table_journal.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <system_error>

#include "core/record_file.h"
#include "core/table_error.h"

namespace znt {
namespace {

// The seal: these bytes, then the table's original length and the number of extents
// (little-endian 64-bit numbers). Each extent is its offset, its length and its bytes.
constexpr std::array<char, 16> kSeal = {'z', 'N', 'T', ' ', 'j', 'o',  'u',  'r',
                                        'n', 'a', 'l', ' ', '1', '\r', '\n', '\0'};
constexpr std::size_t kSealSize = kSeal.size() + 16;
constexpr std::size_t kBufferLimit = std::size_t{4} << 20;
// Runs from this size on are written as they come: copying them into the buffer would
// cost more (fresh memory, a growing buffer) than the write it saves.
constexpr std::size_t kDirectRunFrom = std::size_t{64} << 10;

void Put64(std::string& out, std::uint64_t value) {
  for (int i = 0; i < 8; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}
std::uint64_t Get64(const char* p) {
  std::uint64_t value = 0;
  for (int i = 7; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(p[i]);
  return value;
}

[[noreturn]] void ThrowDamaged(const std::filesystem::path& journal) {
  throw TableError("The journal " + journal.string() +
                       " of an interrupted change is damaged; move it away to open the table "
                       "as it is",
                   "Журнал прерванного изменения " + journal.string() +
                       " поврежден; уберите его, чтобы открыть таблицу в нынешнем виде");
}

void RemoveJournalFile(const std::filesystem::path& journal) {
  std::error_code error;
  std::filesystem::remove(journal, error);
  if (error) {
    throw TableError("Cannot remove the journal " + journal.string() + ": " + error.message(),
                     "Не удается удалить журнал " + journal.string() + ": " + error.message());
  }
  SyncFolderOf(journal);
}

}  // namespace

std::filesystem::path JournalPathOf(const std::filesystem::path& table) {
  // The table's name with the extension ".jnl": no longer than the table's own name, so a
  // folder that can hold the table can hold its journal too.
  std::filesystem::path journal = table;
  journal.replace_extension(".jnl");
  return journal;
}

JournalWriter::JournalWriter(std::filesystem::path table, std::uint64_t original_size)
    : table_(std::move(table)), path_(JournalPathOf(table_)), original_size_(original_size) {}

JournalWriter::~JournalWriter() {
  // A group that failed before its seal leaves nothing behind; a sealed journal stays
  // until Remove, since the table may hold part of the group.
  if (file_ && !sealed_) {
    file_.reset();
    std::error_code error;
    std::filesystem::remove(path_, error);
  }
}

void JournalWriter::Save(std::uint64_t offset, const char* old_bytes, std::size_t size) {
  if (size == 0) return;
  if (!file_) {
    file_ = RecordFile::Create(path_);
    end_ = kSealSize;  // the seal goes before the extents, last
  }
  Put64(buffer_, offset);
  Put64(buffer_, size);
  ++extents_;
  if (size >= kDirectRunFrom) {
    Flush();
    file_->WriteAt(end_, old_bytes, size);
    file_->StartSync(end_, size);
    end_ += size;
    on_disk_ = false;
    return;
  }
  buffer_.append(old_bytes, size);
  if (buffer_.size() >= kBufferLimit) Flush();
}

void JournalWriter::Flush() {
  if (buffer_.empty()) return;
  file_->WriteAt(end_, buffer_.data(), buffer_.size());
  file_->StartSync(end_, buffer_.size());
  end_ += buffer_.size();
  buffer_.clear();
  on_disk_ = false;
}

void JournalWriter::PutOnDisk() {
  if (!file_) return;
  Flush();
  file_->Sync();
  on_disk_ = true;
  file_->DropCache();
  // The journal's folder entry too, so that the seal has only its own bytes to wait for.
  SyncFolderOf(path_);
  folder_on_disk_ = true;
}

void JournalWriter::Seal() {
  if (!file_) return;
  Flush();
  // Each flush waits for the disk: none for bytes that are there already.
  if (!on_disk_) file_->Sync();
  std::string seal(kSeal.data(), kSeal.size());
  Put64(seal, original_size_);
  Put64(seal, extents_);
  file_->WriteAt(0, seal.data(), seal.size());
  file_->Sync();
  if (!folder_on_disk_) SyncFolderOf(path_);
  sealed_ = true;
}

void JournalWriter::Remove() {
  if (!file_) return;
  file_.reset();
  RemoveJournalFile(path_);
}

std::optional<FoundJournal> ReadJournal(const std::filesystem::path& table) {
  const std::filesystem::path path = JournalPathOf(table);
  std::error_code error;
  if (!std::filesystem::exists(path, error)) return std::nullopt;
  const std::unique_ptr<RecordFile> file = RecordFile::Open(path);
  const std::uint64_t size = file->Size();
  FoundJournal found;
  if (size < kSealSize) return found;
  std::array<char, kSealSize> seal{};
  file->ReadAt(0, seal.data(), seal.size());
  if (std::memcmp(seal.data(), kSeal.data(), kSeal.size()) != 0) return found;
  found.sealed = true;
  found.content.original_size = Get64(seal.data() + kSeal.size());
  const std::uint64_t count = Get64(seal.data() + kSeal.size() + 8);
  std::uint64_t at = kSealSize;
  for (std::uint64_t i = 0; i < count; ++i) {
    std::array<char, 16> head{};
    if (size - at < head.size()) ThrowDamaged(path);
    file->ReadAt(at, head.data(), head.size());
    at += head.size();
    const std::uint64_t offset = Get64(head.data());
    const std::uint64_t length = Get64(head.data() + 8);
    if (size - at < length) ThrowDamaged(path);
    JournalContent::Extent extent{offset, std::string(static_cast<std::size_t>(length), '\0')};
    file->ReadAt(at, extent.bytes.data(), extent.bytes.size());
    at += length;
    found.content.extents.push_back(std::move(extent));
  }
  return found;
}

void RollBackJournal(RecordFile& table) {
  const std::optional<FoundJournal> found = ReadJournal(table.Path());
  if (!found) return;
  if (found->sealed) {
    for (const JournalContent::Extent& extent : found->content.extents) {
      table.WriteAt(extent.offset, extent.bytes.data(), extent.bytes.size());
    }
    table.Resize(found->content.original_size);
    table.Sync();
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
  const std::uint64_t end = offset + size;
  const std::size_t present =
      offset >= file_size_ ? 0 : static_cast<std::size_t>(std::min(end, file_size_) - offset);
  if (present != 0) file_.ReadAt(offset, data, present);
  std::memset(data + present, 0, size - present);
  for (const JournalContent::Extent& extent : before_->extents) {
    const std::uint64_t from = std::max(offset, extent.offset);
    const std::uint64_t to = std::min<std::uint64_t>(end, extent.offset + extent.bytes.size());
    if (from >= to) continue;
    std::memcpy(data + (from - offset), extent.bytes.data() + (from - extent.offset),
                static_cast<std::size_t>(to - from));
  }
}

}  // namespace znt
