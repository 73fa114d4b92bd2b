#include "core/atomic_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace znt {
namespace {

namespace fs = std::filesystem;
using testing::BytesOf;
using testing::ReadFileBytes;
using testing::TempDir;

void WriteRaw(const fs::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary);
  out << bytes;
}

std::vector<std::string> NamesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  return names;
}

TEST(AtomicFileTest, WritesEveryLineWithCrLf) {
  TempDir dir;
  const fs::path file = dir.Path() / "!Res.txt";
  WriteRaw(file, "a much longer old content that must disappear entirely\r\n");
  WriteLinesReplacing(file, {Cp1251Text::FromBytes("first"), Cp1251Text(),
                             Cp1251Text::FromBytes("\xC0\xFF last")});
  EXPECT_EQ(ReadFileBytes(file), "first\r\n\r\n\xC0\xFF last\r\n");
  WriteLinesReplacing(file, {});
  EXPECT_EQ(ReadFileBytes(file), "");
  EXPECT_EQ(NamesIn(dir.Path()), std::vector<std::string>{"!Res.txt"});
}

TEST(AtomicFileTest, WritesBytesAsTheyAre) {
  TempDir dir;
  const fs::path file = dir.Path() / "Result.txt";
  const std::string bytes("\0\r\n\x98\xFF", 5);
  WriteBytesReplacing(file, bytes);
  EXPECT_EQ(ReadFileBytes(file), bytes);
}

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

TEST(AtomicFileTest, MissingFolderGivesCannotCreateFile) {
  TempDir dir;
  const fs::path target = dir.Path() / "no such folder" / "out.txt";
  try {
    WriteLinesReplacing(target, {Cp1251Text::FromAscii("x")});
    FAIL() << "no exception";
  } catch (const std::runtime_error& error) {
    EXPECT_EQ(std::string(error.what()), "Cannot create file " + target.u8string());
  }
  EXPECT_FALSE(fs::exists(target.parent_path()));
}

TEST(AtomicFileTest, FailedRenameRemovesTheTemporary) {
  TempDir dir;
  const fs::path target = dir.Path() / "taken";
  fs::create_directory(target);
  WriteRaw(target / "inside", "keep");  // a non-empty folder cannot be replaced by a file
  EXPECT_THROW(WriteBytesReplacing(target, "data"), std::runtime_error);
  EXPECT_EQ(NamesIn(dir.Path()), std::vector<std::string>{"taken"});
  EXPECT_EQ(ReadFileBytes(target / "inside"), "keep");
}

TEST(ReadLinesTest, SplitsAtLfAndDropsTheCrBeforeIt) {
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;
  };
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

TEST(ReadLinesTest, ReadsBackWhatWriteLinesWrote) {
  TempDir dir;
  const fs::path file = dir.Path() / "log.txt";
  const std::vector<Cp1251Text> lines = {Cp1251Text::FromAscii("VPOT = 1.5"), Cp1251Text(),
                                         Cp1251Text::FromAscii("  indented  ")};
  WriteLinesReplacing(file, lines);
  EXPECT_EQ(ReadLines(file), lines);
}

TEST(ReadLinesTest, UnreadableFileNamesTheFile) {
  TempDir dir;
  for (const fs::path& file : {dir.Path() / "missing.txt", dir.Path()}) {
    try {
      ReadLines(file);
      ADD_FAILURE() << "no exception for " << file;
    } catch (const std::runtime_error& error) {
      EXPECT_EQ(std::string(error.what()), "Cannot read file " + file.u8string());
    }
  }
}

}  // namespace
}  // namespace znt
