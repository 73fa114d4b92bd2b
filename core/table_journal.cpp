#include "core/table_journal.h"

#include <algorithm>
#include <array>
#include <string>
#include <system_error>

#include "core/atomic_file.h"
#include "core/journal_format.h"
#include "core/parts_side_by_side.h"
#include "core/record_file.h"

namespace znt {
namespace {

using journal_format::kSeal;
using journal_format::kSealSize;
using journal_format::PieceCount;
using journal_format::Put64;
using journal_format::PutString;
using journal_format::RemoveJournalFile;
using journal_format::RemoveQuietly;

constexpr std::size_t kBufferLimit = std::size_t{4} << 20;
// Runs from this size on are written as they come: copying them into the buffer would
// cost more (fresh memory, a growing buffer) than the write it saves.
constexpr std::size_t kDirectRunFrom = std::size_t{64} << 10;
// The header that identifies a table is saved whole up to this size.
constexpr std::size_t kIdentityLimit = std::size_t{64} << 10;

// The second name a companion's old file is kept under while its group commits: beside it,
// in a form no other writer removes.
std::filesystem::path KeptNameOf(const std::filesystem::path& target) {
  return target.parent_path() / std::filesystem::u8path(target.filename().u8string() + ".zNT~old");
}

}  // namespace

std::filesystem::path JournalPathOf(const std::filesystem::path& table) {
  // The table's name with the extension ".jnl": no longer than the table's own name, so a
  // folder that can hold the table can hold its journal too.
  std::filesystem::path journal = table;
  journal.replace_extension(".jnl");
  return journal;
}

// The body's digest as it is written, and the digests of the new bytes (in runs) that go
// after the extents.
struct JournalWriter::Digests {
  XXH3_state_t body{};
  std::string runs;
  std::uint64_t run_count = 0;
  std::string companions;
  std::uint64_t companion_count = 0;
  Digests() { XXH3_64bits_reset(&body); }
};

JournalWriter::JournalWriter(const std::filesystem::path& table, std::uint64_t original_size)
    : path_(JournalPathOf(table)),
      original_size_(original_size),
      digests_(std::make_unique<Digests>()) {}

void JournalWriter::OpenFile() {
  if (file_) return;
  file_ = RecordFile::CreateNew(path_);
  end_ = kSealSize;  // the seal goes before the extents, last
}

void JournalWriter::Attach(const FileReplacement& companion) {
  OpenFile();
  const std::filesystem::path& target = companion.ReplacedFile();
  const std::filesystem::path kept = KeptNameOf(target);
  RemoveQuietly(kept);  // left by a commit killed after its journal went
  std::error_code error;
  const bool existed =
      std::filesystem::is_regular_file(std::filesystem::symlink_status(target, error));
  std::string kept_name;
  // A file system without links keeps no old file: a rollback then leaves the target as it
  // finds it.
  if (existed) {
    std::filesystem::create_hard_link(target, kept, error);
    if (!error) {
      kept_name = kept.u8string();
      kept_.push_back(kept);
    }
  }
  PutString(digests_->companions, target.u8string());
  Put64(digests_->companions, existed ? 1 : 0);
  PutString(digests_->companions, kept_name);
  ++digests_->companion_count;
}

void JournalWriter::NoteNewBytes(std::uint64_t offset, const char* bytes, std::size_t size) {
  if (offset >= original_size_ || size == 0) return;
  // Bytes past the old length are cut off by a rollback: nothing there to compare.
  const auto within =
      static_cast<std::size_t>(std::min<std::uint64_t>(size, original_size_ - offset));
  std::string& runs = digests_->runs;
  Put64(runs, offset);
  Put64(runs, within);
  // The pieces' digests, taken side by side: a calculation's run covers every record.
  const std::uint64_t count = PieceCount(offset, within);
  const std::size_t at = runs.size();
  runs.resize(at + static_cast<std::size_t>(count) * 8);
  // Piece k: the part of sector first_sector + k within [offset, offset + within).
  const std::uint64_t first_sector = offset / kJournalPieceSize;
  constexpr std::uint32_t kPiecesPerThread = 4096;
  InPartsSideBySide(
      static_cast<std::uint32_t>(count), kPiecesPerThread,
      [&](std::uint32_t begin, std::uint32_t end) {
        for (std::uint32_t k = begin; k < end; ++k) {
          const std::uint64_t from = k == 0 ? offset : (first_sector + k) * kJournalPieceSize;
          const std::uint64_t to =
              std::min<std::uint64_t>(offset + within, (first_sector + k + 1) * kJournalPieceSize);
          Put64(runs.data() + at + std::size_t{k} * 8,
                XXH3_64bits(bytes + (from - offset), static_cast<std::size_t>(to - from)));
        }
      });
  ++digests_->run_count;
}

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
  OpenFile();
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
  XXH3_64bits_update(&digests_->body, bytes, size);
  file_->WriteAt(end_, bytes, size);
  file_->StartSync(end_, size);
  end_ += size;
  on_disk_ = false;
}

void JournalWriter::Flush() {
  if (buffer_.empty()) return;
  WriteDirectly(buffer_.data(), buffer_.size());
  buffer_.clear();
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

void JournalWriter::Seal(const RecordFile& table, std::uint64_t new_size) {
  if (!file_) return;
  // The old header: saved even when the group leaves it as it is, so that the journal is
  // checked against the table it was made for.
  std::array<char, 32> head{};
  const auto head_size = static_cast<std::size_t>(std::min<std::uint64_t>(original_size_, 32));
  table.ReadAt(0, head.data(), head_size);
  std::size_t identity = head_size;
  if (head_size == head.size()) {
    const std::size_t header_size =
        static_cast<unsigned char>(head[8]) | std::size_t{static_cast<unsigned char>(head[9])} << 8;
    identity = static_cast<std::size_t>(std::min<std::uint64_t>(
        {original_size_, std::max(header_size, head_size), kIdentityLimit}));
  }
  std::string header(identity, '\0');
  table.ReadAt(0, header.data(), header.size());
  Save(0, header.data(), header.size());
  Flush();
  for (const std::string* section : {&digests_->runs, &digests_->companions}) {
    if (section->empty()) continue;
    XXH3_64bits_update(&digests_->body, section->data(), section->size());
    file_->WriteAt(end_, section->data(), section->size());
    end_ += section->size();
    on_disk_ = false;
  }
  // Each flush waits for the disk: none for bytes that are there already.
  if (!on_disk_) file_->Sync();
  std::string numbers;
  Put64(numbers, original_size_);
  Put64(numbers, new_size);
  Put64(numbers, extents_);
  Put64(numbers, digests_->run_count);
  Put64(numbers, digests_->companion_count);
  Put64(numbers, end_ - kSealSize);
  std::string seal(kSeal.data(), kSeal.size());
  Put64(seal,
        XXH3_64bits_withSeed(numbers.data(), numbers.size(), XXH3_64bits_digest(&digests_->body)));
  seal += numbers;
  file_->WriteAt(0, seal.data(), seal.size());
  file_->Sync();
  if (!folder_on_disk_) SyncFolderOf(path_);
  sealed_ = true;
}

void JournalWriter::Remove() {
  if (!file_) return;
  file_.reset();
  RemoveJournalFile(path_, /*stored=*/true);
  for (const std::filesystem::path& kept : kept_) RemoveQuietly(kept);
}

}  // namespace znt
