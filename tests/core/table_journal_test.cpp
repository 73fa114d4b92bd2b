// A journal left by an interrupted group is written back only onto the table it was made
// for, in the state the group left it in; anything else under its name is moved aside,
// never written back, followed or deleted.
#include "core/table_journal.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/file_calls.h"
#include "core/measurement_table.h"
#include "core/table_error.h"
#include "core/table_lock.h"
#include "core/table_notice.h"
#include "support/test_support.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace znt {
namespace {

namespace fs = std::filesystem;
using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;
using testing::WriteTable;

std::vector<MeasurementRecord> Points(int count) {
  std::vector<MeasurementRecord> points;
  for (int i = 0; i < count; ++i) points.push_back(testing::Point(i + 1, 10 + i % 7, 3.25 * i));
  return points;
}

// The group a case interrupts: results written into every record, a record appended;
// announced as a calculation does (the old records saved ahead in a large table), or not
// (the store journals whole changed blocks, which run across records). A table that holds
// part of an interrupted append past its records shrinks when nothing is appended.
struct Group {
  int records = 12;
  HeldChanges expected = HeldChanges::EveryRecord();
  bool append = true;
  std::size_t extra_bytes = 0;  // past the records, before the group
};

void ChangeTable(const fs::path& file, const Group& group) {
  auto table = MeasurementTable::Open(file);
  table->HoldWrites(group.expected);
  for (std::uint32_t p = 0; p < table->PhysicalCount(); ++p) {
    MeasurementRecord record = table->ReadRecord(p);
    record[Field::Y1] = 0.5 * p + 1;
    record[Field::D] = -0.25 * p;
    record[Field::GAMMA] = 0.125 * p;
    table->WriteRecord(p, record, MaskOf({Field::Y1, Field::D, Field::GAMMA}));
  }
  if (group.append) table->AppendRecord(testing::Point(1000, 1, 2));
  table->StoreHeldWrites();
}

fs::path WriteGroupsTable(const fs::path& folder, const Group& group) {
  const fs::path file = WriteTable(folder, Points(group.records));
  if (group.extra_bytes != 0) {
    std::string bytes = ReadFileBytes(file);
    bytes.pop_back();  // the end mark: an append was writing over it
    bytes += std::string(group.extra_bytes, '7');
    WriteFileBytes(file, bytes);
  }
  return file;
}

fs::path killed_at;  // the table whose first write ends the child

int EndAtTheTablesFirstWrite(const FileCallInfo& info) {
  if (info.call == FileCall::kWrite && info.file == killed_at) ::_exit(0);
  return 0;
}

// The table and the sealed journal a kill at the group's first write into the table leaves
// (the table still as it was), and the table as the whole group leaves it.
struct Interrupted {
  std::string before;
  std::string journal;
  std::string after;
};
Interrupted InterruptChange(const fs::path& folder, const Group& group = {}) {
  Interrupted result;
  {
    TempDir whole;
    const fs::path file = WriteGroupsTable(whole.Path(), group);
    ChangeTable(file, group);
    result.after = ReadFileBytes(file);
  }
  const fs::path file = WriteGroupsTable(folder, group);
  result.before = ReadFileBytes(file);
  const pid_t child = ::fork();
  if (child == 0) {
    killed_at = file;
    SetFileCallHookForTesting(&EndAtTheTablesFirstWrite);
    try {
      ChangeTable(file, group);
    } catch (...) {
    }
    ::_exit(1);
  }
  int status = -1;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  result.journal = ReadFileBytes(JournalPathOf(file));
  return result;
}

// The notices the operator got while `run` ran.
std::vector<std::string> NoticesOf(const std::function<void()>& run) {
  std::vector<std::string> notices;
  const TableNoticeHandler previous =
      SetTableNoticeHandler([&](const OperatorError& notice) { notices.push_back(notice.what()); });
  try {
    run();
  } catch (...) {
    SetTableNoticeHandler(previous);
    throw;
  }
  SetTableNoticeHandler(previous);
  return notices;
}

// What is beside the table under the journal's name set aside.
std::vector<fs::path> SetAside(const fs::path& folder) {
  std::vector<fs::path> aside;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().filename().string().rfind("zNT.jnl.unused-", 0) == 0) {
      aside.push_back(entry.path());
    }
  }
  return aside;
}

enum class Outcome { kWrittenBack, kSetAside };

// Opens the table as a writer does (its exclusive lock held) or as a reader, and checks
// what became of the journal: written back (the table exactly as before the group, no
// journal) or set aside (the table exactly as it lay, the operator told which file).
void ExpectOutcome(const fs::path& file, const std::string& lying, const std::string& before,
                   Outcome expected, bool writer) {
  const fs::path folder = file.parent_path();
  std::uint32_t records = 0;
  const std::vector<std::string> notices = NoticesOf([&] {
    std::optional<TableLock> lock;
    if (writer) lock.emplace(file, LockMode::kExclusive);
    records = MeasurementTable::Open(file)->PhysicalCount();
  });
  // A reader reads through a journal that fits and leaves it to the next writer.
  EXPECT_EQ(fs::exists(fs::symlink_status(JournalPathOf(file))),
            !writer && expected == Outcome::kWrittenBack);
  if (expected == Outcome::kWrittenBack) {
    EXPECT_TRUE(notices.empty()) << notices.front();
    EXPECT_TRUE(SetAside(folder).empty());
    EXPECT_EQ(ReadFileBytes(file), writer ? before : lying);
    EXPECT_EQ(records, 12u);
  } else {
    ASSERT_EQ(notices.size(), 1u);
    const std::vector<fs::path> aside = SetAside(folder);
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_NE(notices[0].find(aside[0].string()), std::string::npos) << notices[0];
    EXPECT_NE(notices[0].find("was not written back"), std::string::npos) << notices[0];
    EXPECT_EQ(ReadFileBytes(file), lying);
  }
}

TEST(TableJournal, OnlyTheTableItWasMadeForInTheStateItLeftIsWrittenBack) {
  struct Case {
    const char* name;
    // Changes the folder after the kill; `lying` is the table the command then finds.
    std::function<void(const fs::path& file, const Interrupted& state, std::string& lying)> make;
    Outcome outcome;
  };
  const auto replace_table = [](const fs::path& file, const std::string& bytes,
                                std::string& lying) {
    WriteFileBytes(file, bytes);
    lying = bytes;
  };
  const std::vector<Case> cases = {
      {"the table as the kill left it", [](auto&&...) {}, Outcome::kWrittenBack},
      {"the table with the group's new bytes in place",
       [&](const fs::path& file, const Interrupted& state, std::string& lying) {
         replace_table(file, state.after, lying);
       },
       Outcome::kWrittenBack},
      {"every other sector new (a power cut)",
       [&](const fs::path& file, const Interrupted& state, std::string& lying) {
         std::string mixed = state.before;
         mixed.resize(state.after.size(), '\0');
         for (std::size_t at = 0; at < mixed.size(); at += 2 * kJournalPieceSize) {
           mixed.replace(at, std::min<std::size_t>(kJournalPieceSize, mixed.size() - at),
                         state.after, at, kJournalPieceSize);
         }
         mixed.resize(state.before.size() + 200);  // the appended record partly there
         replace_table(file, mixed, lying);
       },
       Outcome::kWrittenBack},
      {"half of a sector new (no disk tears that way)",
       [&](const fs::path& file, const Interrupted& state, std::string& lying) {
         // The first changed byte of a sector that has others changed: new, the rest old.
         std::string mixed = state.before;
         for (std::size_t at = 0; at < mixed.size(); ++at) {
           if (mixed[at] == state.after[at]) continue;
           const std::size_t sector_end = (at / kJournalPieceSize + 1) * kJournalPieceSize;
           if (state.before.compare(at + 1, sector_end - at - 1, state.after, at + 1,
                                    sector_end - at - 1) != 0) {
             mixed[at] = state.after[at];
             break;
           }
         }
         ASSERT_NE(mixed, state.before);
         replace_table(file, mixed, lying);
       },
       Outcome::kSetAside},
      {"another table of the same length copied over it",
       [&](const fs::path& file, const Interrupted& state, std::string& lying) {
         std::vector<MeasurementRecord> other = Points(12);
         other[5][Field::Y] = 77.0;
         TempDir elsewhere;
         replace_table(file, ReadFileBytes(WriteTable(elsewhere.Path(), other)), lying);
         ASSERT_EQ(lying.size(), state.before.size());
       },
       Outcome::kSetAside},
      {"a shorter table copied over it",
       [&](const fs::path& file, const Interrupted&, std::string& lying) {
         TempDir elsewhere;
         replace_table(file, ReadFileBytes(WriteTable(elsewhere.Path(), Points(6))), lying);
       },
       Outcome::kSetAside},
      {"the journal written by an earlier version",
       [&](const fs::path& file, const Interrupted& state, std::string&) {
         std::string journal = state.journal;
         journal[12] = '1';
         WriteFileBytes(JournalPathOf(file), journal);
       },
       Outcome::kSetAside},
      {"a folder in the journal's place",
       [&](const fs::path& file, const Interrupted&, std::string&) {
         fs::remove(JournalPathOf(file));
         fs::create_directory(JournalPathOf(file));
       },
       Outcome::kSetAside},
      {"a FIFO in the journal's place",
       [&](const fs::path& file, const Interrupted&, std::string&) {
         fs::remove(JournalPathOf(file));
         ASSERT_EQ(::mkfifo(JournalPathOf(file).c_str(), 0600), 0);
       },
       Outcome::kSetAside},
      {"a link to another folder's journal",
       [&](const fs::path& file, const Interrupted& state, std::string&) {
         const fs::path other = file.parent_path() / "other.jnl";
         fs::rename(JournalPathOf(file), other);
         fs::create_symlink(other, JournalPathOf(file));
         static_cast<void>(state);
       },
       Outcome::kSetAside},
  };
  for (const Case& c : cases) {
    for (const bool writer : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (writer ? ", a writer" : ", a reader"));
      TempDir dir;
      const Interrupted state = InterruptChange(dir.Path());
      const fs::path file = dir.Path() / "zNT.DBF";
      std::string lying = state.before;
      c.make(file, state, lying);
      ExpectOutcome(file, lying, state.before, c.outcome, writer);
      if (fs::exists(dir.Path() / "other.jnl")) {
        EXPECT_EQ(ReadFileBytes(dir.Path() / "other.jnl"), state.journal);
      }
    }
  }
}

// Every single bit flip in a sealed journal is either refused (set aside, the table left as
// it lies) or, where it changes nothing that matters, written back exactly.
TEST(TableJournal, ABitFlipAnywhereIsRefusedOrWrittenBackExactly) {
  TempDir dir;
  Group small;
  small.records = 3;
  const Interrupted state = InterruptChange(dir.Path(), small);
  const fs::path file = dir.Path() / "zNT.DBF";
  ASSERT_LT(state.journal.size(), 4096u);
  int refused = 0;
  for (std::size_t byte = 0; byte < state.journal.size(); ++byte) {
    SCOPED_TRACE("byte " + std::to_string(byte));
    std::string flipped = state.journal;
    flipped[byte] = static_cast<char>(flipped[byte] ^ (1 << (byte % 8)));
    WriteFileBytes(file, state.before);
    WriteFileBytes(JournalPathOf(file), flipped);
    for (const fs::path& aside : SetAside(dir.Path())) fs::remove(aside);
    const std::vector<std::string> notices = NoticesOf([&] {
      const TableLock lock(file, LockMode::kExclusive);
      MeasurementTable::Open(file);
    });
    EXPECT_EQ(ReadFileBytes(file), state.before);
    EXPECT_FALSE(fs::exists(JournalPathOf(file)));
    refused += notices.empty() ? 0 : 1;
  }
  EXPECT_EQ(refused, static_cast<int>(state.journal.size()));
}

// A link in the journal's place is never written through: the group makes its own journal,
// and the file the link pointed to stays as it was.
TEST(TableJournal, AGroupNeverWritesThroughALinkNamedAsItsJournal) {
  TempDir dir;
  const fs::path well_a = dir.Path() / "wellA";
  const fs::path well_b = dir.Path() / "wellB";
  fs::create_directories(well_a);
  fs::create_directories(well_b);
  const fs::path file = WriteTable(well_a, Points(40));
  fs::create_symlink(well_b / "zNT.jnl", JournalPathOf(file));
  const std::vector<std::string> notices = NoticesOf([&] { ChangeTable(file, Group{}); });
  EXPECT_EQ(notices.size(), 1u);
  EXPECT_FALSE(fs::exists(fs::symlink_status(well_b / "zNT.jnl")));
  EXPECT_FALSE(fs::exists(fs::symlink_status(JournalPathOf(file))));
  EXPECT_EQ(MeasurementTable::Open(file)->PhysicalCount(), 41u);
}

// Every byte the group changes is in its journal, whichever way it was announced: written
// back over the group's new bytes, the journal gives the table exactly as it was (a large
// one, whose announced fields were saved ahead, and one that shrinks).
TEST(TableJournal, WrittenBackOverTheNewBytesItGivesTheOldTableExactly) {
  struct Case {
    const char* name;
    Group group;
  };
  Group large;
  large.records = 3000;
  Group shrinking;
  shrinking.append = false;
  shrinking.extra_bytes = 300;
  const Case cases[] = {{"records saved ahead", large}, {"bytes past the new end", shrinking}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const Interrupted state = InterruptChange(dir.Path(), c.group);
    const fs::path file = dir.Path() / "zNT.DBF";
    WriteFileBytes(file, state.after);
    {
      const TableLock lock(file, LockMode::kExclusive);
      MeasurementTable::Open(file);
    }
    EXPECT_TRUE(ReadFileBytes(file) == state.before);
    EXPECT_TRUE(SetAside(dir.Path()).empty());
  }
}

// A table of more records than a read window holds, read through its journal: every saved
// extent reaches the reader, those that begin before a window too.
TEST(TableJournal, AReaderSeesTheWholeOldTableThroughALargeJournal) {
  TempDir dir;
  Group large;
  large.records = 5000;
  large.expected = HeldChanges::Some();
  const Interrupted state = InterruptChange(dir.Path(), large);
  const fs::path file = dir.Path() / "zNT.DBF";
  WriteFileBytes(file, state.after);  // every new byte in place, the journal still sealed
  auto table = MeasurementTable::Open(file, TableAccess::kReadOnly);
  ASSERT_EQ(table->PhysicalCount(), 5000u);
  const std::vector<MeasurementRecord> old = Points(5000);
  for (std::uint32_t p = 0; p < 5000; ++p) {
    ASSERT_EQ(table->ReadRecord(p)[Field::Y1], old[p][Field::Y1]) << "record " << p;
  }
  EXPECT_EQ(ReadFileBytes(file), state.after);
  EXPECT_TRUE(fs::exists(JournalPathOf(file)));
}

}  // namespace
}  // namespace znt

#endif
