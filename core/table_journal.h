#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace znt {

class RecordFile;

// The rollback journal of a table: a file beside it ("zNT.jnl") that holds the
// bytes a group of changes is about to overwrite and the table's length before them. It
// is complete and on the disk before the table is touched, and removed once the table
// holds the changes and is on the disk; so a journal found later means an interrupted
// group, and writing its bytes back gives the table exactly as it was before.
//
// The journal is sealed by its first bytes, written last: a journal cut short while it
// was being written has no seal and is dropped (the table was not touched yet).
std::filesystem::path JournalPathOf(const std::filesystem::path& table);

// Collects the old bytes of one group of changes and seals them.
class JournalWriter {
 public:
  // Nothing is created until the first Save.
  JournalWriter(std::filesystem::path table, std::uint64_t original_size);
  ~JournalWriter();
  JournalWriter(const JournalWriter&) = delete;
  JournalWriter& operator=(const JournalWriter&) = delete;

  // The old bytes at `offset` of the table, which the group is about to overwrite.
  void Save(std::uint64_t offset, const char* old_bytes, std::size_t size);
  // The table's length before the group, as given.
  std::uint64_t OriginalSize() const { return original_size_; }
  // Writes what is buffered and puts it and the journal's folder entry on the disk, where
  // it is read from again only after a crash (so it need not stay cached); Seal then has
  // less to wait for.
  void PutOnDisk();
  // Writes what is buffered, puts it on the disk, then the seal, then the folder entry
  // (unless PutOnDisk has put it there already).
  void Seal();
  // The group is in the table and on the disk: the journal goes (and that is on the disk).
  void Remove();

 private:
  void Flush();
  void WriteDirectly(const char* bytes, std::size_t size);

  std::filesystem::path table_;
  std::filesystem::path path_;
  std::uint64_t original_size_;
  std::unique_ptr<RecordFile> file_;
  std::uint64_t end_ = 0;  // where the next buffered bytes go in the journal
  std::uint64_t extents_ = 0;
  bool sealed_ = false;
  bool on_disk_ = false;         // every byte written so far is on the disk
  bool folder_on_disk_ = false;  // and so is the journal's folder entry
  std::string buffer_;
};

// The saved bytes of a sealed journal: what the table held before the group. Each extent
// is a range of `bytes` and where it goes in the table; they are in ascending order of
// where they go. Extents that overlap hold the same bytes (the table's, before the group).
struct JournalContent {
  std::uint64_t original_size = 0;
  struct Extent {
    std::uint64_t offset;
    std::size_t position;  // in `bytes`
    std::size_t size;
  };
  std::string bytes;
  std::vector<Extent> extents;
  std::size_t longest = 0;  // of the extents
};

// Reads the journal beside `table`: nullopt when there is none. A journal without a seal
// (cut short before the table was touched) reads as empty content of no consequence:
// `sealed` is false then. Throws TableError when it cannot be read.
struct FoundJournal {
  bool sealed = false;
  JournalContent content;
};
std::optional<FoundJournal> ReadJournal(const std::filesystem::path& table);

// Under the table's exclusive lock: writes a sealed journal's bytes back into `table`,
// restores its length, puts it on the disk and removes the journal; an unsealed journal
// is only removed. Does nothing when there is no journal.
void RollBackJournal(RecordFile& table);

// The bytes of a table as they were before an interrupted group: the file's bytes with a
// sealed journal's saved bytes over them; just the file's bytes without a journal.
class TableBytes {
 public:
  TableBytes(const RecordFile& file, std::optional<JournalContent> before);
  std::uint64_t Size() const;
  void ReadAt(std::uint64_t offset, char* data, std::size_t size) const;

 private:
  const RecordFile& file_;
  std::optional<JournalContent> before_;
  std::uint64_t file_size_;
};

}  // namespace znt
