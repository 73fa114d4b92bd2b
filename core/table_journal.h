#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace znt {

class FileReplacement;
class RecordFile;

// A replaced file that belongs to a group's commit (the calculation's log): called once
// the group knows it will store, before the table is touched, it gives the replacement with
// its new content flushed, or throws (and then nothing is stored). The new content is put
// in place after the table holds the group and before the journal goes, so that after a
// kill or a power cut both are old or both are new.
using CompanionFile = std::function<FileReplacement&()>;

// The rollback journal of a table: a file beside it ("zNT.jnl") that holds the
// bytes a group of changes is about to overwrite and the table's length before them. It
// is complete and on the disk before the table is touched, and removed once the table
// holds the changes and is on the disk; so a journal found later means an interrupted
// group, and writing its bytes back gives the table exactly as it was before.
//
// The journal is sealed by its first bytes, written last: a journal cut short while it
// was being written has no seal and is dropped (the table was not touched yet).
//
// A journal belongs to one table in one state: it holds the table's old length and header,
// the new length, a digest of each piece of the new bytes (pieces within one 512-byte
// sector, so that a sector torn by a power cut is either old or new) and a checksum of all
// of it. It is written back only when the checksum holds, the table's length lies between
// the old and the new one, and every byte the rollback would change lies in a piece that
// holds exactly the new bytes. Any other journal (damaged, made for another table, or not
// a regular file) is never written back nor deleted: it is moved aside as
// "zNT.jnl.unused-YYYYMMDD-HHMMSS", the operator is told (see SetTableNoticeHandler), and
// the table is used as it is.
std::filesystem::path JournalPathOf(const std::filesystem::path& table);

// The size of the pieces the new bytes' digests are taken over: a disk sector.
inline constexpr std::uint64_t kJournalPieceSize = 512;

// Collects the old bytes of one group of changes and seals them.
class JournalWriter {
 public:
  // Nothing is created until the first Save.
  JournalWriter(const std::filesystem::path& table, std::uint64_t original_size);
  ~JournalWriter();
  JournalWriter(const JournalWriter&) = delete;
  JournalWriter& operator=(const JournalWriter&) = delete;

  // The old bytes at `offset` of the table, which the group is about to overwrite.
  void Save(std::uint64_t offset, const char* old_bytes, std::size_t size);
  // The table's length before the group, as given.
  std::uint64_t OriginalSize() const { return original_size_; }
  // The replacement that commits with the group: its old file is kept under a second name
  // until the journal goes, and both names are recorded, so that a rollback puts the old
  // file back (or removes the new one where there was none). Before Seal.
  void Attach(const FileReplacement& companion);
  // The new bytes the group is about to write at `offset`: the digests of their pieces
  // within the table's old length go into the journal.
  void NoteNewBytes(std::uint64_t offset, const char* bytes, std::size_t size);
  // Writes what is buffered and puts it and the journal's folder entry on the disk, where
  // it is read from again only after a crash (so it need not stay cached); Seal then has
  // less to wait for.
  void PutOnDisk();
  // Saves the old header of `table` (which identifies it), writes what is buffered and the
  // digests, puts them on the disk, then the seal with the table's `new_size` and the
  // checksum, then the folder entry (unless PutOnDisk has put it there already).
  void Seal(const RecordFile& table, std::uint64_t new_size);
  // The group is in the table and on the disk: the journal goes (and that is on the disk),
  // then the old files its companions kept. A failure to put the removal on the disk is
  // reported as such: the group is stored.
  void Remove();

 private:
  void Flush();
  void WriteDirectly(const char* bytes, std::size_t size);
  void OpenFile();

  struct Digests;

  std::filesystem::path path_;
  std::uint64_t original_size_;
  std::unique_ptr<RecordFile> file_;
  std::uint64_t end_ = 0;  // where the next buffered bytes go in the journal
  std::uint64_t extents_ = 0;
  bool sealed_ = false;
  bool on_disk_ = false;         // every byte written so far is on the disk
  bool folder_on_disk_ = false;  // and so is the journal's folder entry
  std::string buffer_;
  std::unique_ptr<Digests> digests_;         // of the body written so far, and of the new bytes
  std::vector<std::filesystem::path> kept_;  // the companions' old files' second names
};

// The saved bytes of a sealed journal: what the table held before the group. Each extent
// is a range of `bytes` and where it goes in the table; they are in ascending order of
// where they go. Extents that overlap hold the same bytes (the table's, before the group).
struct JournalContent {
  std::uint64_t original_size = 0;
  std::uint64_t new_size = 0;
  struct Extent {
    std::uint64_t offset;
    std::size_t position;  // in `bytes`
    std::size_t size;
  };
  std::string bytes;
  std::vector<Extent> extents;
  std::size_t longest = 0;  // of the extents
  // The files that commit with the group: where each goes, the second name of its old
  // file (empty: none kept) and whether it had one.
  struct Companion {
    std::filesystem::path target;
    std::filesystem::path kept;
    bool existed;
  };
  std::vector<Companion> companions;
  // The pieces of the new bytes and their digests, in ascending order of offset.
  struct Piece {
    std::uint64_t offset;
    std::uint32_t size;
    std::uint64_t digest;
  };
  std::vector<Piece> pieces;
};

// The sealed journal beside `table` when it fits the table as the file now is (see
// JournalPathOf); nullopt when there is none, when it has no seal, or when it does not
// fit (it is then moved aside and the operator told). Throws TableError when it cannot be
// read or cannot be moved aside.
std::optional<JournalContent> FittingJournal(const RecordFile& table);

// Under the table's exclusive lock: writes a fitting journal's bytes back into `table`,
// restores its length, puts it on the disk and removes the journal; an unsealed journal
// is only removed, one that does not fit is moved aside. Does nothing when there is no
// journal. `own_failure`: the group of this process failed while it wrote the table, so
// the table holds what it wrote, possibly a write cut short anywhere: the journal is
// written back when its checksum holds, without comparing the table's bytes.
void RollBackJournal(RecordFile& table, bool own_failure = false);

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
