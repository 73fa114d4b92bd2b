// The calculation against what attacks a file-format engine: kills at random moments, a
// second writer at the same time, a full disk under a sparse table. Child processes are
// made with fork (POSIX only).
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "calc/flow_calculation.h"
#include "core/measurement_table.h"
#include "core/table_cursor.h"
#include "core/table_error.h"
#include "core/table_journal.h"
#include "core/table_lock.h"
#include "support/test_support.h"

#ifndef _WIN32
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace znt {
namespace {

using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;

#ifndef _WIN32

constexpr int kInUseStatus = 3;

// Points on a line with scatter and a few outliers, so both stages write every record.
std::vector<MeasurementRecord> Points(int count) {
  std::vector<MeasurementRecord> records;
  for (int i = 0; i < count; ++i) {
    const double x = -60.0 + 10.0 * (i % 13);
    const double y = 1.9 * x + 5.0 + ((i * 7919) % 100) / 50.0 - 1.0 + (i % 97 == 0 ? 60 : 0);
    records.push_back(testing::Point(i + 1, x, y, i % 50 == 49 ? 0 : 1));
  }
  return records;
}

// The calculation as zntcli runs it; the exit status says how it ended.
int CalculateIn(const std::filesystem::path& folder) {
  try {
    TableCursor table2(TableAtPath(folder / "zNT.DBF"));
    VectorLogSink log;
    RunFlowCalculation(table2, log, Cp1251Text::FromAscii("now"), folder / "!Res.txt");
    return 0;
  } catch (const TableError& error) {
    return std::string(error.what()).find("is in use") != std::string::npos ? kInUseStatus : 1;
  } catch (...) {
    return 2;
  }
}

pid_t StartCalculation(const std::filesystem::path& folder) {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(CalculateIn(folder));
  return child;
}

int ExitStatusOf(pid_t child) {
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

// The records as a reader sees them (no lock of this process, no write).
// (every field of every record in NUM order).
std::vector<FieldValue> ReaderView(const std::filesystem::path& table) {
  TableCursor cursor(TableAtPath(table));
  cursor.Open();
  std::vector<FieldValue> values;
  for (int row = 0; row < cursor.RecordCount(); ++row) {
    const MeasurementRecord record = cursor.RecordAt(row);
    for (const FieldInfo& info : AllFields()) values.push_back(record[info.field]);
  }
  return values;
}

std::vector<FieldValue> ReaderViewOfBytes(const TempDir& scratch, const std::string& bytes) {
  WriteFileBytes(scratch.Path() / "zNT.DBF", bytes);
  return ReaderView(scratch.Path() / "zNT.DBF");
}

// The state a table and its log are in before and after one calculation.
struct States {
  std::string table_before, table_after, log_before, log_after;
};

States CalculatedStates(const std::filesystem::path& folder, int count) {
  States states;
  testing::WriteTable(folder, Points(count));
  WriteFileBytes(folder / "!Res.txt", "the log of an earlier run\r\n");
  states.table_before = ReadFileBytes(folder / "zNT.DBF");
  states.log_before = ReadFileBytes(folder / "!Res.txt");
  EXPECT_EQ(CalculateIn(folder), 0);
  states.table_after = ReadFileBytes(folder / "zNT.DBF");
  states.log_after = ReadFileBytes(folder / "!Res.txt");
  return states;
}

TEST(CalculationSafety, AKillAtAnyMomentLeavesTheTableAndTheLogBeforeOrAfter) {
  TempDir dir;
  TempDir scratch;
  const auto table = dir.Path() / "zNT.DBF";
  const States states = CalculatedStates(dir.Path(), 3000);
  ASSERT_NE(states.table_before, states.table_after);
  const auto before_view = ReaderViewOfBytes(scratch, states.table_before);
  const auto after_view = ReaderViewOfBytes(scratch, states.table_after);

  // How long one run takes here, to spread the kills over it and a little past it.
  WriteFileBytes(table, states.table_before);
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(ExitStatusOf(StartCalculation(dir.Path())), 0);
  const auto run = std::chrono::steady_clock::now() - start;

  constexpr int kKills = 60;
  int killed_with_journal = 0;
  for (int k = 0; k < kKills; ++k) {
    SCOPED_TRACE("kill " + std::to_string(k));
    WriteFileBytes(table, states.table_before);
    WriteFileBytes(dir.Path() / "!Res.txt", states.log_before);
    const pid_t child = StartCalculation(dir.Path());
    std::this_thread::sleep_for(run * k / (kKills - 10));
    ::kill(child, SIGKILL);
    ExitStatusOf(child);
    if (std::filesystem::exists(JournalPathOf(table))) ++killed_with_journal;

    // A reader sees one of the two states while the journal may still lie beside the table.
    const auto view = ReaderView(table);
    EXPECT_TRUE(view == before_view || view == after_view);
    // A writer writes a journal back; then the file itself is one of the two states.
    { MeasurementTable::Open(table).reset(); }
    {
      const TableLock lock(table, LockMode::kExclusive);
      MeasurementTable::Open(table).reset();
    }
    EXPECT_FALSE(std::filesystem::exists(JournalPathOf(table)));
    const std::string bytes = ReadFileBytes(table);
    EXPECT_TRUE(bytes == states.table_before || bytes == states.table_after);
    EXPECT_EQ(view == after_view, bytes == states.table_after);
    const std::string log = ReadFileBytes(dir.Path() / "!Res.txt");
    EXPECT_TRUE(log == states.log_before || log == states.log_after);
  }
  std::cout << "kills that found a journal to write back: " << killed_with_journal << " of "
            << kKills << '\n';
}

TEST(CalculationSafety, TwoWritersAtOnceGiveTheResultOfOneCalculation) {
  TempDir dir;
  const States states = CalculatedStates(dir.Path(), 3000);
  for (int attempt = 0; attempt < 10; ++attempt) {
    SCOPED_TRACE("attempt " + std::to_string(attempt));
    WriteFileBytes(dir.Path() / "zNT.DBF", states.table_before);
    const pid_t first = StartCalculation(dir.Path());
    const pid_t second = StartCalculation(dir.Path());
    const int first_status = ExitStatusOf(first);
    const int second_status = ExitStatusOf(second);
    // Each ends normally, or (having waited its bounded time) stops because the table is in
    // use; it never computes on a table the other is changing.
    EXPECT_TRUE(first_status == 0 || first_status == kInUseStatus) << first_status;
    EXPECT_TRUE(second_status == 0 || second_status == kInUseStatus) << second_status;
    EXPECT_TRUE(first_status == 0 || second_status == 0);
    EXPECT_EQ(ReadFileBytes(dir.Path() / "zNT.DBF"), states.table_after);
  }
}

// A sparse table on a full file system: writes fail with an error (never SIGBUS), the
// table stays as it was and can still be read.
TEST(CalculationSafety, ASparseTableOnAFullDiskFailsTheCalculationWithAnError) {
  TempDir dir;
  const auto mount_point = dir.Path() / "small";
  std::filesystem::create_directory(mount_point);
  if (::mount("tmpfs", mount_point.c_str(), "tmpfs", 0, "size=256k") != 0) {
    GTEST_SKIP() << "cannot mount a small tmpfs here (needs root): " << std::strerror(errno);
  }
  struct Unmount {
    std::filesystem::path at;
    ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
  } unmount{mount_point};

  // 2000 records of zero bytes (empty fields) in a hole: the file takes one page.
  const std::string header = ReadFileBytes(testing::WriteTable(dir.Path(), {})).substr(0, 513);
  std::string sparse_header = header;
  const std::uint32_t count = 2000;
  for (int i = 0; i < 4; ++i) sparse_header[4 + i] = static_cast<char>((count >> (8 * i)) & 0xFF);
  const auto table = mount_point / "zNT.DBF";
  WriteFileBytes(table, sparse_header);
  std::filesystem::resize_file(table, 513 + std::uint64_t{count} * 349);
  // Fill what is left of the file system.
  {
    std::FILE* filler = std::fopen((mount_point / "filler").c_str(), "wb");
    ASSERT_NE(filler, nullptr);
    const std::string block(4096, 'f');
    while (std::fwrite(block.data(), 1, block.size(), filler) == block.size()) {
    }
    std::fclose(filler);
  }
  const std::string before = ReadFileBytes(table);

  EXPECT_EQ(ReaderView(table).size(),
            std::size_t{count} * kFieldCount);  // reading a hole needs no space
  TableCursor table2(TableAtPath(table));
  VectorLogSink log;
  try {
    RunFlowCalculation(table2, log, Cp1251Text::FromAscii("now"), mount_point / "!Res.txt");
    ADD_FAILURE() << "the calculation on a full disk reported success";
  } catch (const TableError& error) {
    EXPECT_NE(std::string(error.what()).find("No space left on device"), std::string::npos)
        << error.what();
  }
  EXPECT_EQ(ReadFileBytes(table), before);
  EXPECT_FALSE(std::filesystem::exists(JournalPathOf(table)));
  EXPECT_EQ(ReaderView(table).size(), std::size_t{count} * kFieldCount);
}

#endif

// A header size one byte too large reads every record shifted by one: the calculation
// refuses the table with the message every command gives, and leaves it alone.
TEST(CalculationSafety, ATableEveryCommandRefusesIsRefusedByTheCalculationAlike) {
  TempDir dir;
  const auto table = testing::WriteTable(dir.Path(), testing::WorkedExample());
  std::string bytes = ReadFileBytes(table);
  bytes[8] = static_cast<char>(bytes[8] + 1);
  WriteFileBytes(table, bytes);
  std::string open_message;
  try {
    MeasurementTable::Open(table);
  } catch (const TableError& error) {
    open_message = error.what();
  }
  EXPECT_NE(open_message.find("reaches past the end of the field descriptors"), std::string::npos);
  TableCursor table2(TableAtPath(table));
  VectorLogSink log;
  try {
    RunFlowCalculation(table2, log, Cp1251Text::FromAscii("now"), dir.Path() / "!Res.txt");
    ADD_FAILURE() << "the calculation accepted the table";
  } catch (const TableError& error) {
    EXPECT_EQ(error.what(), open_message);
  }
  EXPECT_EQ(ReadFileBytes(table), bytes);
}

#ifdef _WIN32
TEST(CalculationSafety, NeedsFork) { GTEST_SKIP() << "child processes are made with fork"; }
#endif

}  // namespace
}  // namespace znt
