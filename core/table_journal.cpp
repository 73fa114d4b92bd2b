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
constexpr std::size_t kExtentHeadSize = 16;
constexpr std::size_t kBufferLimit = std::size_t{4} << 20;
// Runs from this size on are written as they come: copying them into the buffer would
// cost more (fresh memory, a growing buffer) than the write it saves.
constexpr std::size_t kDirectRunFrom = std::size_t{64} << 10;

void Put64(char* out, std::uint64_t value) {
  for (int i = 0; i < 8; ++i) out[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}
void Put64(std::string& out, std::uint64_t value) {
  std::array<char, 8> bytes{};
  Put64(bytes.data(), value);
  out.append(bytes.data(), bytes.size());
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

// The table's bytes at `offset` with the saved ones over them (zeros past the file's end).
void ReadWithSavedBytes(const RecordFile& file, std::uint64_t file_size,
                        const JournalContent& content, std::uint64_t offset, char* data,
                        std::size_t size) {
  const std::uint64_t end = offset + size;
  const std::size_t present =
      offset >= file_size ? 0 : static_cast<std::size_t>(std::min(end, file_size) - offset);
  if (present != 0) file.ReadAt(offset, data, present);
  std::memset(data + present, 0, size - present);
  PutSavedBytesOver(content, offset, data, size);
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
    WriteDirectly(old_bytes, size);
    return;
  }
  buffer_.append(old_bytes, size);
  if (buffer_.size() >= kBufferLimit) Flush();
}

void JournalWriter::WriteDirectly(const char* bytes, std::size_t size) {
  file_->WriteAt(end_, bytes, size);
  file_->StartSync(end_, size);
  end_ += size;
  on_disk_ = false;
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
  JournalContent& content = found.content;
  content.original_size = Get64(seal.data() + kSeal.size());
  const std::uint64_t count = Get64(seal.data() + kSeal.size() + 8);
  // Read at once: a calculation's journal holds an extent or two for every record.
  if (size > content.bytes.max_size()) ThrowDamaged(path);
  content.bytes.resize(static_cast<std::size_t>(size));
  file->ReadAt(0, content.bytes.data(), content.bytes.size());
  std::size_t at = kSealSize;
  for (std::uint64_t i = 0; i < count; ++i) {
    if (content.bytes.size() - at < kExtentHeadSize) ThrowDamaged(path);
    const std::uint64_t offset = Get64(content.bytes.data() + at);
    const std::uint64_t length = Get64(content.bytes.data() + at + 8);
    at += kExtentHeadSize;
    // Saved bytes are the table's before the group, so they lie within its old length.
    if (content.bytes.size() - at < length || offset > content.original_size ||
        length > content.original_size - offset) {
      ThrowDamaged(path);
    }
    const auto extent_size = static_cast<std::size_t>(length);
    content.extents.push_back({offset, at, extent_size});
    content.longest = std::max(content.longest, extent_size);
    at += extent_size;
  }
  std::sort(content.extents.begin(), content.extents.end(),
            [](const JournalContent::Extent& a, const JournalContent::Extent& b) {
              return a.offset < b.offset;
            });
  return found;
}

void RollBackJournal(RecordFile& table) {
  const std::optional<FoundJournal> found = ReadJournal(table.Path());
  if (!found) return;
  if (found->sealed) {
    const JournalContent& content = found->content;
    for (const JournalContent::Extent& extent : content.extents) {
      table.WriteAt(extent.offset, content.bytes.data() + extent.position, extent.size);
    }
    table.Resize(content.original_size);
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
  ReadWithSavedBytes(file_, file_size_, *before_, offset, data, size);
}

}  // namespace znt
