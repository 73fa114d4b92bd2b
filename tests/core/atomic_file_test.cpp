/*
 * Puts file replacement through success and failure: new content goes to a temporary in the
 * target's folder, which is flushed and renamed over the target, so the tests look at the target's
 * bytes, at the folder's listing for leftovers and at the error text. The flush tests share two
 * globals with RecordFlush, set before the observer goes in. Conditions such as a full disk or a
 * read-only folder are made with real mounts, limits, links and locks, so those tests run under
 * POSIX, and the Windows branch declares the same names as skipped. Concurrent writers and reading
 * lines back come last.
 */
#include "core/atomic_file.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#ifndef _WIN32
#include "errors/operator_error.h"
#include "export/file_size_limit.h"
#endif
#include "support/test_support.h"

namespace znt {
namespace {

namespace fs = std::filesystem;
using testing::BytesOf;
using testing::ReadFileBytes;
using testing::TempDir;
using testing::TextsOf;

// Binary mode keeps "\n" from turning into CR LF on Windows, so files hold exactly the given
// bytes. Opening truncates an existing file in place, which lets a ReplaceFile writer fill the
// temporary it was handed. The stream closes on return, so a following read sees everything.
void WriteRaw(const fs::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary);
  out << bytes;
}

// Names starting with a dot are listed too, so a forgotten temporary shows up in any comparison
// with the expected names.
std::vector<std::string> NamesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  // directory_iterator gives no fixed order; sorted names can be compared with a literal list,
  // which must then be in byte order as well.
  std::sort(names.begin(), names.end());
  return names;
}

// The old content is longer than the new, so writing over it in place without truncation would
// leave a tail. An empty line becomes a bare CR LF, and an empty list gives a file of zero bytes,
// not one empty line.
TEST(AtomicFileTest, WritesEveryLineWithCrLf) {
  TempDir dir;
  const fs::path file = dir.Path() / "!Res.txt";
  WriteRaw(file, "a much longer old content that must disappear entirely\r\n");
  WriteLinesReplacing(file, TextsOf({"first", "", "\xC0\xFF last"}));
  EXPECT_EQ(ReadFileBytes(file), "first\r\n\r\n\xC0\xFF last\r\n");
  WriteLinesReplacing(file, TextsOf({}));
  EXPECT_EQ(ReadFileBytes(file), "");
  EXPECT_EQ(NamesIn(dir.Path()), std::vector<std::string>{"!Res.txt"});
}

TEST(AtomicFileTest, WritesBytesAsTheyAre) {
  TempDir dir;
  const fs::path file = dir.Path() / "Result.txt";
  // The explicit length is needed because the first byte is NUL: without it the string would be
  // empty and the test would prove nothing.
  const std::string bytes("\0\r\n\x98\xFF", 5);
  WriteBytesReplacing(file, bytes);
  EXPECT_EQ(ReadFileBytes(file), bytes);
}

// The temporary has to be in the target's own folder because a rename cannot cross file systems.
// The checks inside the lambda run while ReplaceFile is still waiting for its writer, so they see
// the state before the rename.
TEST(AtomicFileTest, WriterGetsAnEmptyFreshFileBesideTheTarget) {
  TempDir dir;
  const fs::path target = dir.Path() / "out.txt";
  WriteRaw(target, "old");
  ReplaceFile(target, [&](const fs::path& temporary) {
    EXPECT_EQ(temporary.parent_path(), target.parent_path());
    EXPECT_NE(temporary, target);
    EXPECT_TRUE(fs::is_regular_file(temporary));
    EXPECT_EQ(fs::file_size(temporary), 0u);
    EXPECT_EQ(ReadFileBytes(target), "old");  // untouched until the rename
    WriteRaw(temporary, "new");
  });
  EXPECT_EQ(ReadFileBytes(target), "new");
  EXPECT_EQ(NamesIn(dir.Path()), std::vector<std::string>{"out.txt"});
}

// The writer throws a logic_error, unlike the runtime_error caught for file failures elsewhere, so
// the test also shows that the writer's own exception comes through without being turned into a
// file error.
TEST(AtomicFileTest, FailingWriterLeavesTheOldFileWholeAndNoTemporary) {
  TempDir dir;
  const fs::path target = dir.Path() / "out.txt";
  WriteRaw(target, "old content\r\n");
  EXPECT_THROW(ReplaceFile(target,
                           [](const fs::path& temporary) {
                             WriteRaw(temporary, "half");
                             throw std::logic_error("writer failed");
                           }),
               std::logic_error);
  EXPECT_EQ(ReadFileBytes(target), "old content\r\n");
  EXPECT_EQ(NamesIn(dir.Path()), std::vector<std::string>{"out.txt"});
}

// Here the data is written without trouble and the last step fails, so the clean-up after a failed
// rename is what gets tested, not the one after a failed write.
TEST(AtomicFileTest, FailedRenameRemovesTheTemporary) {
  TempDir dir;
  const fs::path target = dir.Path() / "taken";
  fs::create_directory(target);
  WriteRaw(target / "inside", "keep");  // a non-empty folder cannot be replaced by a file
  try {
    WriteBytesReplacing(target, "data");
    ADD_FAILURE() << "no exception";
  } catch (const std::runtime_error& error) {
    // The reason is the system's own text.
    const std::string prefix = "Cannot replace file " + target.u8string() + ": ";
    EXPECT_EQ(std::string(error.what()).substr(0, prefix.size()), prefix);
#ifndef _WIN32
    // EISDIR is what rename gives under POSIX for a file put over a folder. Windows words its
    // reason differently, so there the prefix alone is compared.
    EXPECT_EQ(std::string(error.what()), prefix + "Is a directory");
#endif
  }
  EXPECT_EQ(NamesIn(dir.Path()), std::vector<std::string>{"taken"});
  EXPECT_EQ(ReadFileBytes(target / "inside"), "keep");
}

#ifndef _WIN32
// A file system mounted for one test; the suite runs as root, which a chmod cannot stop.
class Mount {
 public:
  // Type, source and options may be null where the kind of mount does not use them, as for a bind
  // mount. The mount point is created first, since mount needs an existing folder. A refusal does
  // not throw; callers must ask ok() before relying on the mount.
  Mount(const fs::path& at, const char* type, const char* source, unsigned long flags,
        const char* options)
      : at_(at) {
    fs::create_directories(at);
    mounted_ = ::mount(source, at.c_str(), type, flags, options) == 0;
    // A read-only bind mount takes a second step.
    if (mounted_ && (flags & MS_BIND) && (flags & MS_RDONLY)) {
      // The kernel ignores MS_RDONLY in the call that makes the bind, so without this remount the
      // folder would stay writable. Source and type are not used in a remount.
      mounted_ =
          ::mount(nullptr, at.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
    }
  }
  // MNT_DETACH takes the mount out of the tree even while something in it is still open. Declare a
  // Mount after the TempDir it lies in: locals are destroyed in reverse order, so the unmount then
  // comes before the folder's own clean-up.
  ~Mount() {
    if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
  }
  bool ok() const { return mounted_; }

 private:
  fs::path at_;
  bool mounted_ = false;
};

// Every failure names the file the caller gave and keeps the system's reason.
TEST(AtomicFileTest, FailuresNameTheFileAndTheSystemsReason) {
  TempDir dir;
  const fs::path full = dir.Path() / "full";
  const fs::path read_only = dir.Path() / "read-only";
  Mount tiny(full, "tmpfs", "tmpfs", 0, "size=16k");
  fs::create_directories(read_only);
  // This has to come before the bind mount, after which the folder takes no new content.
  WriteRaw(read_only / "Result.txt", "old");
  // The folder is bound onto itself, so it alone turns read-only and the rest of the temporary
  // folder stays writable.
  Mount frozen(read_only, nullptr, read_only.c_str(), MS_BIND | MS_RDONLY, nullptr);
  if (!tiny.ok() || !frozen.ok()) {
    GTEST_SKIP() << "mounting a tmpfs and a read-only bind mount needs root in a system that "
                    "allows it";
  }
  struct Case {
    fs::path target;
    std::size_t bytes;
    std::string message;  // "Cannot <verb> file" and the reason, around the target's path
    std::string russian;  // the window's text, '@' for the path; "Cannot create file" stays
  };
  // Each case fails at a different step. 64 KiB cannot fit into the 16 KiB tmpfs, so the write
  // fails after the temporary was made. The name of 256 bytes is one over the Linux limit of 255;
  // the temporary has a short name of its own, so the error speaks of replacing and not of
  // creating. 36 is ENAMETOOLONG on Linux.
  const std::vector<Case> cases = {
      {dir.Path() / "no such folder" / "out.txt", 1, "create@: No such file or directory",
       "Cannot create file @: файл или папка не найдены"},
      {full / "!Res.txt", 64 * 1024, "write@: No space left on device",
       "Не удается записать файл @: на диске нет места"},
      {read_only / "Result.txt", 1, "create@: Read-only file system",
       "Cannot create file @: диск только для чтения"},
      {dir.Path() / std::string(256, 'n'), 1, "replace@: File name too long",
       "Не удается заменить файл @: системная ошибка 36 (File name too long)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target.filename().string().substr(0, 20));
    try {
      WriteBytesReplacing(c.target, std::string(c.bytes, 'x'));
      ADD_FAILURE() << "no exception";
    } catch (const OperatorError& error) {
      std::string expected = "Cannot " + c.message;
      // For example, "Cannot write@: No space left on device" with the target /t/full/!Res.txt
      // becomes "Cannot write file /t/full/!Res.txt: No space left on device". The Russian texts
      // already hold their word for "file", so there '@' gives way to the path alone.
      expected.replace(expected.find('@'), 1, " file " + c.target.u8string());
      EXPECT_EQ(std::string(error.what()), expected);
      std::string russian = c.russian;
      russian.replace(russian.find('@'), 1, c.target.u8string());
      EXPECT_EQ(error.Russian(), russian);
    }
  }
  // The half-written temporary that filled the tmpfs must be gone, or the disk would stay full
  // after the error.
  EXPECT_EQ(NamesIn(full), std::vector<std::string>{});
  EXPECT_EQ(ReadFileBytes(read_only / "Result.txt"), "old");
}

TEST(AtomicFileTest, WriteBeyondTheFileSizeLimitGivesTheReason) {
  TempDir dir;
  const fs::path target = dir.Path() / "!Res.txt";
  WriteRaw(target, "old");
  {
    // 100 bytes against a limit of 10 make the write fail with EFBIG. The limit object lives in
    // this inner block, so it is gone before the folder is inspected.
    testing::FileSizeLimit limit(10);
    ASSERT_TRUE(limit.ok());
    try {
      WriteBytesReplacing(target, std::string(100, 'x'));
      ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& error) {
      EXPECT_EQ(std::string(error.what()),
                "Cannot write file " + target.u8string() + ": File too large");
    }
  }
  EXPECT_EQ(ReadFileBytes(target), "old");
  EXPECT_EQ(NamesIn(dir.Path()), std::vector<std::string>{"!Res.txt"});
}

// The new file takes the old one's permission bits, and a link stays a link to the file
// that now holds the new content.
TEST(AtomicFileTest, KeepsTheModeAndFollowsSymbolicLinks) {
  struct Case {
    const char* name;
    fs::perms mode;
    std::vector<std::string> links;  // target -> links[0] -> ... -> the real file
  };
  // None of these modes is 0644, which a new file gets under the common umask of 022, so a mode
  // that was not carried over would show. 0444 also checks that a target without write permission
  // can be replaced.
  const std::vector<Case> cases = {
      {"private file", fs::perms(0600), {}},
      {"read-only file", fs::perms(0444), {}},
      {"file through a link", fs::perms(0640), {"data/real.cfg"}},
      {"chain of links", fs::perms(0604), {"hop", "data/real.cfg"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    fs::create_directory(dir.Path() / "data");
    // Without links engine.cfg is the real file itself; otherwise the last name in the list is,
    // and engine.cfg becomes the first link.
    const fs::path real = dir.Path() / (c.links.empty() ? "engine.cfg" : c.links.back());
    WriteRaw(real, "old");
    fs::permissions(real, c.mode);
    fs::path link = dir.Path() / "engine.cfg";
    // The chain case makes engine.cfg -> hop, then hop -> data/real.cfg. The order matters:
    // fs::relative resolves links that exist, so if hop were made first, engine.cfg would point
    // straight at data/real.cfg and the chain would be one link shorter.
    for (const std::string& next : c.links) {
      // Relative, as a user makes them: resolved from the link's own folder.
      fs::create_symlink(fs::relative(dir.Path() / next, link.parent_path()), link);
      link = dir.Path() / next;
    }
    WriteBytesReplacing(dir.Path() / "engine.cfg", "new");
    EXPECT_EQ(ReadFileBytes(real), "new");
    EXPECT_EQ(fs::status(real).permissions(), c.mode);
    EXPECT_EQ(fs::is_symlink(dir.Path() / "engine.cfg"), !c.links.empty());
    // With links, data holds real.cfg and nothing else, so no temporary was left beside the real
    // file either.
    EXPECT_EQ(NamesIn(dir.Path() / "data").size(), c.links.empty() ? 0u : 1u);
  }
}

// What the target names must be a file or nothing: a device or a FIFO (also at the end
// of a link) stays as it is, and so does a loop of links.
TEST(AtomicFileTest, RefusesToReplaceWhatIsNoRegularFile) {
  TempDir dir;
  const fs::path device = dir.Path() / "null device";
  // Making a device node needs a privilege that a FIFO does not. Without it the two device cases
  // are left out and the others still run.
  const bool have_device = ::mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
  ASSERT_EQ(::mkfifo((dir.Path() / "fifo").c_str(), 0666), 0);
  fs::create_symlink("null device", dir.Path() / "to device");
  fs::create_symlink("loop b", dir.Path() / "loop a");
  fs::create_symlink("loop a", dir.Path() / "loop b");
  struct Case {
    const char* target;
    const char* message;  // after "Cannot "
    bool needs_device;
  };
  const std::vector<Case> cases = {
      {"fifo", "replace@: not a regular file", false},
      {"null device", "replace@: not a regular file", true},
      {"to device", "replace@: not a regular file", true},
      {"loop a", "create@: Too many levels of symbolic links", false},
  };
  for (const Case& c : cases) {
    if (c.needs_device && !have_device) continue;
    SCOPED_TRACE(c.target);
    const fs::path target = dir.Path() / c.target;
    try {
      // The refusal has to come before the target is opened for writing: a FIFO without a reader
      // would block such an open, and the test would hang instead of failing.
      WriteBytesReplacing(target, "new");
      ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& error) {
      std::string expected = std::string("Cannot ") + c.message;
      expected.replace(expected.find('@'), 1, " file " + target.u8string());
      EXPECT_EQ(std::string(error.what()), expected);
    }
  }
  EXPECT_TRUE(fs::is_fifo(dir.Path() / "fifo"));
  if (have_device) {
    EXPECT_TRUE(fs::is_character_file(device));
  }
  EXPECT_TRUE(fs::is_symlink(dir.Path() / "loop a"));
  EXPECT_TRUE(fs::is_symlink(dir.Path() / "loop b"));
  // The FIFO, the link to the device and the two looped links make four names, the device node a
  // fifth. A leftover temporary would raise the count.
  EXPECT_EQ(NamesIn(dir.Path()).size(), have_device ? 5u : 4u);
}

// One call of the flush observer. The target's content at that moment tells on which side of the
// rename the flush fell: "old" before it, "new" after it.
struct Flush {
  fs::path file;
  std::string target_then;  // what the target held when it was flushed
};
// Shared by RecordFlush and the tests that install it. Such a test sets observed_target, gives
// that file its old content and clears the list before installing the observer, since records of
// an earlier test would shift the indices.
std::vector<Flush> flushes;
fs::path observed_target;

void RecordFlush(const fs::path& flushed) {
  flushes.push_back({flushed, ReadFileBytes(observed_target)});
}

// The order guards against a crash: data flushed before the rename means the target's name never
// leads to content not yet on disk, and flushing the folder afterwards makes the rename itself
// last.
TEST(AtomicFileTest, FlushesTheNewFileBeforeTheRenameAndTheFolderAfter) {
  TempDir dir;
  observed_target = dir.Path() / "Result.txt";
  WriteRaw(observed_target, "old");
  flushes.clear();
  SetFlushObserverForTesting(RecordFlush);
  fs::path temporary;
  ReplaceFile(observed_target, [&](const fs::path& file) {
    temporary = file;
    WriteRaw(file, "new");
  });
  // Taken out before the assertions, because a failing ASSERT_EQ returns at once and would leave
  // the observer in place for later tests.
  SetFlushObserverForTesting(nullptr);
  ASSERT_EQ(flushes.size(), 2u);
  EXPECT_EQ(flushes[0].file, temporary);
  EXPECT_EQ(flushes[0].target_then, "old");
  EXPECT_EQ(flushes[1].file, dir.Path());
  EXPECT_EQ(flushes[1].target_then, "new");
}

// A replacement flushed ahead of its commit (the calculation's log, while the table is
// stored) is not flushed again by the commit; one dropped instead leaves the old file.
TEST(AtomicFileTest, AnEarlyFlushHoldsTheOldFileUntilTheCommit) {
  TempDir dir;
  observed_target = dir.Path() / "Result.txt";
  WriteRaw(observed_target, "old");
  flushes.clear();
  SetFlushObserverForTesting(RecordFlush);
  {
    // Leaving the block without Commit destroys the replacement, which removes its temporary. Its
    // flush still counts as flushes[0], but no folder flush follows, as nothing was renamed.
    FileReplacement dropped(observed_target);
    dropped.Write("dropped");
    dropped.Flush();
  }
  EXPECT_EQ(NamesIn(dir.Path()), std::vector<std::string>{"Result.txt"});
  FileReplacement kept(observed_target);
  kept.Write("new");
  kept.Flush();
  EXPECT_EQ(ReadFileBytes(observed_target), "old");
  kept.Commit();
  SetFlushObserverForTesting(nullptr);
  EXPECT_EQ(ReadFileBytes(observed_target), "new");
  ASSERT_EQ(flushes.size(), 3u);  // each temporary once, then the folder
  EXPECT_EQ(flushes[1].file, kept.Temporary());
  EXPECT_EQ(flushes[2].file, dir.Path());
  EXPECT_EQ(flushes[2].target_then, "new");
}

// A killed writer's temporaries go at the next write into that folder; a running
// writer's, and anything that merely looks alike (a user's own ".zNTdata"), stay.
TEST(AtomicFileTest, RemovesOnlyTemporariesThatAKilledWriterLeft) {
  TempDir dir;
  const std::vector<std::string> left_by_killed = {".zNT~b12", ".zNT~000"};
  // The first six names miss the pattern of ".zNT~" plus three lower-case letters or digits: too
  // short, a capital, too long, no leading dot, no tilde. The next three match it but stay for
  // another reason: one is locked, one is a symbolic link, one is a folder.
  const std::vector<std::string> kept = {".zNT~b1",  ".zNT~B12", ".zNT~b123", "zNT~b12x",
                                         ".zNTdata", ".zNT2024", ".zNT~liv",  ".zNT~lnk",
                                         ".zNT~dir", "notes.txt"};
  for (const std::string& name : left_by_killed) WriteRaw(dir.Path() / name, "half");
  for (const char* name : {".zNT~b1", ".zNT~B12", ".zNT~b123", "zNT~b12x", ".zNTdata", ".zNT2024",
                           ".zNT~liv", "notes.txt"}) {
    WriteRaw(dir.Path() / name, "keep");
  }
  fs::create_symlink("notes.txt", dir.Path() / ".zNT~lnk");
  fs::create_directory(dir.Path() / ".zNT~dir");
  // A writer still at work holds its temporary's lock.
  const int live = ::open((dir.Path() / ".zNT~liv").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(live, 0);
  // flock belongs to the open file description, so this lock also stands against another open of
  // the same file within this process, and the test can play the second writer itself. The
  // descriptor must stay open until the write below is done, since closing it gives up the lock.
  ASSERT_EQ(::flock(live, LOCK_EX), 0);

  WriteLinesReplacing(dir.Path() / "!Res.txt", TextsOf({"log"}));
  ::close(live);

  std::vector<std::string> expected = kept;
  expected.push_back("!Res.txt");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(NamesIn(dir.Path()), expected);
  EXPECT_EQ(ReadFileBytes(dir.Path() / "notes.txt"), "keep");
}

// A folder whose name leaves just room for the file's name takes the file: the temporary's
// name is no longer than "!Res.txt".
TEST(AtomicFileTest, TemporaryNameFitsWhereTheTargetsNameFits) {
  TempDir dir;
  const std::string name = "!Res.txt";
  // The longest path the system takes: PATH_MAX bytes with the closing NUL.
  const std::size_t longest = PATH_MAX - 1;
  fs::path folder = dir.Path();
  // Adds folders until folder, slash and name come to exactly 4095 bytes. From a folder of 20
  // bytes, twenty names of 200 letters add 201 bytes each and give 4040; then room is 4095 - 4040
  // - 1 - 8 - 1 = 45, and 46 more bytes give 4086, which leaves 9 for "/!Res.txt". The cap of 200
  // keeps each name under the limit of 255 for a single name.
  while (folder.string().size() + 1 + name.size() < longest) {
    const std::size_t room = longest - folder.string().size() - 1 - name.size() - 1;
    folder /= std::string(std::min<std::size_t>(room, 200), 'd');
  }
  ASSERT_EQ((folder / name).string().size(), longest);
  fs::create_directories(folder);
  WriteLinesReplacing(folder / name, TextsOf({"first"}));
  // The second write finds a target in place, so both creating and replacing are tried at the full
  // path length.
  WriteLinesReplacing(folder / name, TextsOf({"second"}));
  EXPECT_EQ(ReadFileBytes(folder / name), "second\r\n");
  EXPECT_EQ(NamesIn(folder), std::vector<std::string>{name});
}

#else
TEST(AtomicFileTest, FailuresNameTheFileAndTheSystemsReason) {
  GTEST_SKIP() << "mounts a tmpfs and a read-only bind mount (Linux)";
}

TEST(AtomicFileTest, WriteBeyondTheFileSizeLimitGivesTheReason) {
  GTEST_SKIP() << "needs RLIMIT_FSIZE (POSIX)";
}

TEST(AtomicFileTest, KeepsTheModeAndFollowsSymbolicLinks) {
  GTEST_SKIP() << "POSIX permission bits; links need a privilege on Windows";
}

TEST(AtomicFileTest, RefusesToReplaceWhatIsNoRegularFile) {
  GTEST_SKIP() << "makes a FIFO and a device node (POSIX)";
}

TEST(AtomicFileTest, FlushesTheNewFileBeforeTheRenameAndTheFolderAfter) {
  GTEST_SKIP() << "a folder is flushed only under POSIX";
}

TEST(AtomicFileTest, AnEarlyFlushHoldsTheOldFileUntilTheCommit) {
  GTEST_SKIP() << "a folder is flushed only under POSIX";
}

TEST(AtomicFileTest, RemovesOnlyTemporariesThatAKilledWriterLeft) {
  GTEST_SKIP() << "a running writer is known by its flock (POSIX)";
}

TEST(AtomicFileTest, TemporaryNameFitsWhereTheTargetsNameFits) {
  GTEST_SKIP() << "PATH_MAX of 4096 is a Linux limit";
}

#endif  // _WIN32

// Two writers replacing their own files in one folder: each one's clean-up of stale
// temporaries must never take the other's fresh temporary, neither in the moment between
// its creation and its lock nor between its flush and its rename. A tmpfs, where the suite
// can mount one, makes many writes quick.
TEST(AtomicFileTest, TwoWritersInOneFolderNeverTakeEachOthersTemporary) {
  TempDir dir;
  fs::path folder = dir.Path();
  int writes = 2000;
#ifndef _WIN32
  Mount quick(dir.Path() / "quick", "tmpfs", "tmpfs", 0, "size=1m");
  if (quick.ok()) {
    folder = dir.Path() / "quick";
    writes = 20000;
  }
#endif
  // A temporary taken by the other writer would make the rename fail and throw, which counts as a
  // failure here. Catching inside the thread matters, as an exception leaving a thread's function
  // ends the program. Each writer has its own counter, and folder and writes no longer change once
  // the thread runs, so no lock is needed.
  const auto write_many = [&](const char* name, int* failures) {
    for (int i = 0; i < writes; ++i) {
      try {
        WriteBytesReplacing(folder / name, std::to_string(i));
      } catch (const std::runtime_error&) {
        ++*failures;
      }
    }
  };
  int failures_a = 0;
  int failures_b = 0;
  std::thread other(write_many, "b.txt", &failures_b);
  write_many("a.txt", &failures_a);
  // failures_b may be read only after the join, which also makes sure both writers are done before
  // the folder is listed.
  other.join();
  EXPECT_EQ(failures_a, 0);
  EXPECT_EQ(failures_b, 0);
  EXPECT_EQ(NamesIn(folder), (std::vector<std::string>{"a.txt", "b.txt"}));
}

TEST(ReadLinesTest, SplitsAtLfAndDropsTheCrBeforeIt) {
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;
  };
  // An LF ends a line and does not open another, so "a\r\nb\r\n" gives two lines, not three, while
  // text after the last LF still counts as a line. Just one CR goes, and only before an LF:
  // "a\r\r\n" keeps "a\r", and "x\r" keeps its CR. The NUL case needs explicit lengths.
  const std::vector<Case> cases = {
      {"", {}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\nb", {"a", "b"}},
      {"\r\n", {""}},
      {"\n\n", {"", ""}},
      {"a\r\r\n", {"a\r"}},
      {"x\r", {"x\r"}},
      {"one\r\ntwo", {"one", "two"}},
      {std::string("\0\xFF\r\n", 4), {std::string("\0\xFF", 2)}},
  };
  TempDir dir;
  const fs::path file = dir.Path() / "lines.txt";
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.bytes));
    WriteRaw(file, c.bytes);
    EXPECT_EQ(BytesOf(ReadLines(file)), c.lines);
  }
}

// The empty line in the middle and the spaces around the last text must survive the round trip, so
// neither side may trim or skip.
TEST(ReadLinesTest, ReadsBackWhatWriteLinesWrote) {
  TempDir dir;
  const fs::path file = dir.Path() / "log.txt";
  const std::vector<std::string> lines = {"VPOT = 1.5", "", "  indented  "};
  WriteLinesReplacing(file, TextsOf(lines));
  EXPECT_EQ(BytesOf(ReadLines(file)), lines);
}

TEST(ReadLinesTest, UnreadableFileNamesTheFile) {
  TempDir dir;
  // The folder is a case of its own: Linux lets a folder be opened for reading and fails at the
  // first read, so a check of the open alone would miss it.
  for (const fs::path& file : {dir.Path() / "missing.txt", dir.Path()}) {
    try {
      ReadLines(file);
      ADD_FAILURE() << "no exception for " << file;
    } catch (const OperatorError& error) {
      EXPECT_EQ(std::string(error.what()), "Cannot read file " + file.u8string());
      EXPECT_EQ(error.Russian(), "Не удается прочитать файл " + file.u8string());
    }
  }
}

}  // namespace
}  // namespace znt
