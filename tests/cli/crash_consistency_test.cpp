// The commands that change a table against a fault at every file operation they make (a
// kill, EIO, ENOSPC) and against a power cut at every flush, as the engine's file calls
// see them: afterwards, once the next command has opened the table, the table and the
// calculation's log are both as before or both as after, and a command that reported a
// failure left nothing changed.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "calc/flow_calculation.h"
#include "core/file_calls.h"
#include "core/measurement_table.h"
#include "core/table_cursor.h"
#include "core/table_journal.h"
#include "core/table_lock.h"
#include "core/table_notice.h"
#include "errors/operator_error.h"
#include "las_import/pass_import.h"
#include "support/test_support.h"

namespace znt {
namespace {

namespace fs = std::filesystem;
using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;

enum class Fault : std::uint8_t { kNone, kKill, kEio, kEnospc, kPowerCut };
// How the child ended: its exit status.
constexpr int kSucceeded = 0;
constexpr int kFailed = 1;
constexpr int kStoppedHere = 7;      // killed, or the power cut
constexpr int kStoredButFailed = 8;  // the change is stored, a later flush failed

// What a power cut may still undo: writes not yet flushed, with the bytes they replaced,
// and folder operations not yet flushed, each with how to take it back.
struct PendingWrite {
  fs::path file;
  std::uint64_t offset;
  std::string old_bytes;
  std::uint64_t old_size;
};
struct PendingFolderChange {
  std::function<void()> undo;
};

struct Injection {
  Fault fault = Fault::kNone;
  int at = 0;  // the call (or for a power cut the flush) that faults, from 1
  int calls = 0;
  int flushes = 0;
  std::mt19937 random;
  fs::path undo_folder;
  std::vector<PendingWrite> writes;
  std::vector<PendingFolderChange> folder_changes;
  std::map<fs::path, bool> seen;  // files written since the start
  int kept_names = 0;
};
Injection injection;

std::string BytesAt(const fs::path& file, std::uint64_t offset, std::uint64_t size,
                    std::uint64_t& file_size) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  file_size = 0;
  if (fd < 0) return {};
  file_size = static_cast<std::uint64_t>(::lseek(fd, 0, SEEK_END));
  std::string bytes;
  if (offset < file_size) {
    bytes.resize(static_cast<std::size_t>(std::min(size, file_size - offset)));
    const ssize_t got = ::pread(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset));
    bytes.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  }
  ::close(fd);
  return bytes;
}

// A second name in the undo folder for the file now at `path`.
fs::path KeepUnderSecondName(const fs::path& path) {
  const fs::path kept = injection.undo_folder / std::to_string(++injection.kept_names);
  std::error_code error;
  fs::create_hard_link(path, kept, error);
  return error ? fs::path() : kept;
}

void Record(const FileCallInfo& info) {
  switch (info.call) {
    case FileCall::kWrite:
    case FileCall::kResize: {
      const bool grows = info.call == FileCall::kWrite;
      std::uint64_t size = 0;
      const std::uint64_t from = grows ? info.offset : info.size;
      std::string old = BytesAt(info.file, from, grows ? info.size : ~std::uint64_t{0}, size);
      // A file's first write: it was made since the last flush of its folder, as far as
      // this model can tell when it was empty then.
      if (!injection.seen[info.file] && size == 0) {
        const fs::path file = info.file;
        injection.folder_changes.push_back({[file] { fs::remove(file); }});
      }
      injection.seen[info.file] = true;
      injection.writes.push_back({info.file, from, std::move(old), size});
      break;
    }
    case FileCall::kSync: {
      auto& writes = injection.writes;
      writes.erase(std::remove_if(writes.begin(), writes.end(),
                                  [&](const PendingWrite& w) { return w.file == info.file; }),
                   writes.end());
      break;
    }
    case FileCall::kSyncFolder:
      injection.folder_changes.clear();  // one folder in these tests
      break;
    case FileCall::kRename: {
      const fs::path from = info.file;
      const fs::path to = *info.to;
      std::error_code error;
      const fs::path old_target =
          fs::exists(fs::symlink_status(to, error)) ? KeepUnderSecondName(to) : fs::path();
      injection.folder_changes.push_back({[from, to, old_target] {
        std::error_code ignored;
        fs::rename(to, from, ignored);
        if (!old_target.empty()) fs::rename(old_target, to, ignored);
      }});
      // Bytes still on their way follow the file to its new name.
      for (PendingWrite& write : injection.writes) {
        if (write.file == from) write.file = to;
      }
      break;
    }
    case FileCall::kRemove: {
      const fs::path file = info.file;
      const fs::path kept = KeepUnderSecondName(file);
      if (!kept.empty()) {
        injection.folder_changes.push_back({[file, kept] {
          std::error_code ignored;
          fs::rename(kept, file, ignored);
        }});
      }
      break;
    }
    case FileCall::kLock:
      break;
  }
}

// The disk as a power cut leaves it: the flushed state, a random part of each write not
// flushed yet (all, none, or its first sectors) and a prefix of the folder changes.
[[noreturn]] void CutThePower() {
  std::uniform_int_distribution<std::size_t> prefix(0, injection.folder_changes.size());
  const std::size_t kept_changes = prefix(injection.random);
  for (std::size_t i = injection.folder_changes.size(); i > kept_changes; --i) {
    injection.folder_changes[i - 1].undo();
  }
  for (auto write = injection.writes.rbegin(); write != injection.writes.rend(); ++write) {
    const int choice = std::uniform_int_distribution<int>(0, 2)(injection.random);
    if (choice == 0) continue;  // reached the disk
    std::size_t keep = 0;       // bytes of it that reached the disk
    if (choice == 2) {
      // A torn write ends at a sector of the file: 512 bytes from the file's start.
      const std::size_t size = write->old_bytes.size();
      const auto to_boundary = static_cast<std::size_t>((512 - write->offset % 512) % 512);
      const std::size_t sectors =
          std::uniform_int_distribution<std::size_t>(0, size / 512)(injection.random);
      keep = std::min(size, to_boundary + sectors * 512);
    }
    const int fd = ::open(write->file.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) continue;
    if (keep < write->old_bytes.size()) {
      ::pwrite(fd, write->old_bytes.data() + keep, write->old_bytes.size() - keep,
               static_cast<off_t>(write->offset + keep));
    }
    if (keep == 0) {
      ::ftruncate(fd, static_cast<off_t>(write->old_size));
      // A cut that was not flushed: the bytes it cut are there again.
      if (write->old_size > write->offset) {
        ::pwrite(fd, write->old_bytes.data(), write->old_bytes.size(),
                 static_cast<off_t>(write->offset));
      }
    }
    ::close(fd);
  }
  ::_exit(kStoppedHere);
}

std::mutex injection_mutex;  // the log is prepared, and old bytes saved, on threads of their own

int InjectFault(const FileCallInfo& info) {
  const std::lock_guard<std::mutex> guard(injection_mutex);
  ++injection.calls;
  if (injection.fault == Fault::kPowerCut) {
    if (info.call == FileCall::kSync || info.call == FileCall::kSyncFolder) {
      if (++injection.flushes == injection.at) CutThePower();
    }
    Record(info);
    return 0;
  }
  if (injection.calls != injection.at) return 0;
  switch (injection.fault) {
    case Fault::kKill:
      ::_exit(kStoppedHere);
    case Fault::kEio:
      return EIO;
    case Fault::kEnospc:
      return ENOSPC;
    default:
      return 0;
  }
}

// The state of a folder that matters: the table and the log.
struct FolderState {
  std::string table;
  std::string log;
  bool operator==(const FolderState& other) const {
    return table == other.table && log == other.log;
  }
};
FolderState StateOf(const fs::path& folder) {
  FolderState state;
  state.table = ReadFileBytes(folder / "zNT.DBF");
  std::error_code error;
  if (fs::exists(folder / "!Res.txt", error)) state.log = ReadFileBytes(folder / "!Res.txt");
  return state;
}

// One command that changes the table of `folder`, the folder as it starts, and the folder
// as a run without faults leaves it.
struct Command {
  const char* name;
  std::function<void(const fs::path& folder)> prepare;
  std::function<void(const fs::path& folder)> run;
};

std::vector<MeasurementRecord> Points() {
  std::vector<MeasurementRecord> points = testing::WorkedExample();
  for (int i = 0; i < 40; ++i) points.push_back(testing::Point(7 + i, 10 + i % 6, 30 + i));
  return points;
}

const std::vector<Command>& Commands() {
  static const std::vector<Command> commands = {
      {"calc",
       [](const fs::path& folder) {
         testing::WriteTable(folder, Points());
         WriteFileBytes(folder / "!Res.txt", "the old log\r\n");
       },
       [](const fs::path& folder) {
         TableCursor table2(TableAtPath(folder / "zNT.DBF"));
         VectorLogSink log;
         RunFlowCalculation(table2, log, testing::CpText("now"), folder / "!Res.txt");
       }},
      {"import-las --append", [](const fs::path& folder) { testing::WriteTable(folder, Points()); },
       [](const fs::path& folder) {
         std::vector<PassPoint> points;
         for (int i = 0; i < 3; ++i) {
           PassPoint point;
           point.file = folder / "pass.las";
           point.speed = 40.0 + i;
           point.value = 1.5 * i;
           point.count = 9;
           points.push_back(point);
         }
         TableCursor table(TableAtPath(folder / "zNT.DBF"));
         AppendPassPoints(table, points);
         table.Close();
       }},
  };
  return commands;
}

// The next command's opening of the table: it writes back what a journal holds.
void Recover(const fs::path& folder) {
  const TableLock lock(folder / "zNT.DBF", LockMode::kExclusive);
  MeasurementTable::Open(folder / "zNT.DBF");
}

// Runs `run` in a child with the fault injected; its exit status.
int RunWithFault(const std::function<void()>& run, Fault fault, int at, unsigned seed,
                 const fs::path& undo_folder) {
  const pid_t child = ::fork();
  if (child == 0) {
    injection = Injection{};
    injection.fault = fault;
    injection.at = at;
    injection.random.seed(seed);
    injection.undo_folder = undo_folder;
    SetTableNoticeHandler([](const OperatorError&) { ::_exit(20); });  // no journal set aside
    SetFileCallHookForTesting(&InjectFault);
    int status = kSucceeded;
    try {
      run();
    } catch (const OperatorError& error) {
      const bool stored =
          std::string(error.what()).find("the change itself is stored") != std::string::npos;
      status = stored ? kStoredButFailed : kFailed;
    } catch (...) {
      status = 30;
    }
    ::_exit(status);
  }
  int status = -1;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// How many file calls and flushes `run` makes on a fresh folder, and the folder it leaves.
struct Counted {
  int calls = 0;
  int flushes = 0;
};
Counted CountCalls(const Command& command, FolderState& after) {
  TempDir dir;
  command.prepare(dir.Path());
  static Counted counted;
  static std::mutex counted_mutex;
  counted = {};
  SetFileCallHookForTesting([](const FileCallInfo& info) {
    const std::lock_guard<std::mutex> guard(counted_mutex);
    ++counted.calls;
    if (info.call == FileCall::kSync || info.call == FileCall::kSyncFolder) ++counted.flushes;
    return 0;
  });
  command.run(dir.Path());
  SetFileCallHookForTesting(nullptr);
  after = StateOf(dir.Path());
  return counted;
}

// The folder after the fault and the next command's recovery: as before or as after, and
// as before when the command reported a failure, as after when it reported success.
void ExpectBeforeOrAfter(const fs::path& folder, int status, const FolderState& before,
                         const FolderState& after) {
  ASSERT_TRUE(status == kSucceeded || status == kFailed || status == kStoppedHere ||
              status == kStoredButFailed)
      << "exit status " << status << " (20: a journal was set aside)";
  // A journal this program wrote always fits: none is ever set aside after a crash.
  std::vector<std::string> notices;
  const TableNoticeHandler previous =
      SetTableNoticeHandler([&](const OperatorError& notice) { notices.push_back(notice.what()); });
  Recover(folder);
  SetTableNoticeHandler(previous);
  EXPECT_TRUE(notices.empty()) << notices.front();
  const FolderState now = StateOf(folder);
  EXPECT_FALSE(fs::exists(JournalPathOf(folder / "zNT.DBF")));
  if (status == kSucceeded || status == kStoredButFailed) {
    EXPECT_TRUE(now == after) << "reported as stored, the change is not there";
  } else if (status == kFailed) {
    EXPECT_TRUE(now == before) << "reported a failure, something changed";
  } else {
    EXPECT_TRUE(now == before || now == after) << "neither before nor after";
  }
}

TEST(CrashConsistency, AFaultAtEveryFileOperationLeavesBeforeOrAfter) {
  for (const Command& command : Commands()) {
    FolderState after;
    const Counted counted = CountCalls(command, after);
    ASSERT_GT(counted.calls, 5);
    for (const Fault fault : {Fault::kKill, Fault::kEio, Fault::kEnospc}) {
      int stopped_with_journal = 0;
      for (int at = 1; at <= counted.calls; ++at) {
        SCOPED_TRACE(std::string(command.name) + ", fault " +
                     std::to_string(static_cast<int>(fault)) + " at file call " +
                     std::to_string(at));
        TempDir dir;
        command.prepare(dir.Path());
        const FolderState before = StateOf(dir.Path());
        const int status = RunWithFault([&] { command.run(dir.Path()); }, fault, at, 0, {});
        if (fs::exists(JournalPathOf(dir.Path() / "zNT.DBF"))) ++stopped_with_journal;
        ExpectBeforeOrAfter(dir.Path(), status, before, after);
      }
      // Kills inside the store leave a sealed journal that the recovery writes back.
      if (fault == Fault::kKill) {
        EXPECT_GT(stopped_with_journal, 0) << command.name;
      }
    }
  }
}

// The recovery itself killed or failed at each of its file operations: the next one still
// brings back the table (and log) as they were before the interrupted command.
TEST(CrashConsistency, ARecoveryInterruptedAnywhereIsFinishedByTheNext) {
  const Command& calc = Commands().front();
  FolderState after;
  CountCalls(calc, after);
  // A kill at the table's first write (a sealed journal, the table untouched) and at the
  // log's rename (the new table in place, the log not yet).
  for (const FileCall killed_at : {FileCall::kWrite, FileCall::kRename}) {
    int calls = 0;
    for (int at = 1; at == 1 || at <= calls; ++at) {
      SCOPED_TRACE(std::string(killed_at == FileCall::kWrite ? "the table's first write"
                                                             : "the log's rename") +
                   ", recovery call " + std::to_string(at));
      TempDir dir;
      calc.prepare(dir.Path());
      const FolderState before = StateOf(dir.Path());
      const fs::path table = dir.Path() / "zNT.DBF";
      static FileCall kill_call;
      static fs::path table_path;
      kill_call = killed_at;
      table_path = table;
      const pid_t child = ::fork();
      if (child == 0) {
        SetFileCallHookForTesting([](const FileCallInfo& info) {
          if (info.call == kill_call &&
              (info.call == FileCall::kRename || info.file == table_path)) {
            ::_exit(kStoppedHere);
          }
          return 0;
        });
        try {
          calc.run(dir.Path());
        } catch (...) {
        }
        ::_exit(kSucceeded);
      }
      int status = -1;
      ::waitpid(child, &status, 0);
      ASSERT_TRUE(fs::exists(JournalPathOf(table)));
      if (calls == 0) {
        static int recovery_calls;
        recovery_calls = 0;
        TempDir copy;
        fs::copy(dir.Path(), copy.Path(), fs::copy_options::recursive);
        SetFileCallHookForTesting([](const FileCallInfo&) { return ++recovery_calls, 0; });
        Recover(copy.Path());
        SetFileCallHookForTesting(nullptr);
        calls = recovery_calls;
      }
      for (const Fault fault : {Fault::kKill, Fault::kEio}) {
        TempDir copy;
        fs::copy(dir.Path(), copy.Path(), fs::copy_options::recursive);
        const int recovery = RunWithFault([&] { Recover(copy.Path()); }, fault, at, 0, {});
        EXPECT_TRUE(recovery == kStoppedHere || recovery == kFailed || recovery == kSucceeded);
        Recover(copy.Path());
        EXPECT_TRUE(StateOf(copy.Path()) == before);
      }
    }
  }
}

// A power cut at every flush, each with a few random choices of which unflushed writes and
// folder changes reached the disk (ZNT_POWER_CUT_CHOICES of them: CI's longer sweep sets
// more).
TEST(CrashConsistency, APowerCutAtEveryFlushLeavesBeforeOrAfter) {
  const char* const wanted = std::getenv("ZNT_POWER_CUT_CHOICES");
  const unsigned choices =
      wanted != nullptr && std::atoi(wanted) > 0 ? static_cast<unsigned>(std::atoi(wanted)) : 4u;
  for (const Command& command : Commands()) {
    FolderState after;
    const Counted counted = CountCalls(command, after);
    for (int at = 1; at <= counted.flushes + 1; ++at) {
      for (unsigned seed = 1; seed <= choices; ++seed) {
        SCOPED_TRACE(std::string(command.name) + ", power cut at flush " + std::to_string(at) +
                     ", choice " + std::to_string(seed));
        TempDir dir;
        command.prepare(dir.Path());
        const FolderState before = StateOf(dir.Path());
        TempDir undo;
        const int status =
            RunWithFault([&] { command.run(dir.Path()); }, Fault::kPowerCut, at, seed, undo.Path());
        ExpectBeforeOrAfter(dir.Path(), status, before, after);
      }
    }
  }
}

}  // namespace
}  // namespace znt

#endif
