#include "export/force_folders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace znt {
namespace {

// A folder tree in memory: a creation succeeds when the folder is new and its parent exists
// (or it has no parent), like a real file system; every attempt is recorded.
class FakeFolders {
 public:
  explicit FakeFolders(std::set<std::string> existing, char separator = '\\')
      : existing_(std::move(existing)), separator_(separator) {}

  CreateFolderFunction Creator() {
    return [this](const std::string& folder) {
      attempts.push_back(folder);
      const auto cut = folder.find_last_of(separator_);
      const bool parent_exists =
          cut == std::string::npos || cut == 0 || existing_.count(folder.substr(0, cut)) > 0;
      if (existing_.count(folder) > 0 || !parent_exists) return false;
      existing_.insert(folder);
      return true;
    };
  }
  bool Exists(const std::string& folder) const { return existing_.count(folder) > 0; }

  std::vector<std::string> attempts;

 private:
  std::set<std::string> existing_;
  char separator_;
};

TEST(NextPathPart, WalksTheExportPathOfAWindowsProgramFolder) {
  const std::string path = "C:\\Apps\\zNT\\EXPORT\\";
  struct Step {
    std::string partial;
    std::size_t position;
    bool more;
  };
  const std::vector<Step> expected = {
      {"C:", 4, true},
      {"C:\\Apps", 9, true},
      {"C:\\Apps\\zNT", 13, true},
      {"C:\\Apps\\zNT\\EXPORT", 19, false},
  };
  std::size_t position = 1;
  std::string partial;
  bool more = true;
  for (std::size_t step = 0; step < expected.size(); ++step) {
    SCOPED_TRACE("step " + std::to_string(step + 1));
    ASSERT_TRUE(more);
    NextPathPart(position, path, partial, more, step == 0, '\\');
    EXPECT_EQ(partial, expected[step].partial);
    EXPECT_EQ(position, expected[step].position);
    EXPECT_EQ(more, expected[step].more);
  }
}

TEST(ForceFolders, WorkedExampleCreatesOnlyTheExportFolder) {
  FakeFolders folders({"C:", "C:\\Apps", "C:\\Apps\\zNT"});
  // The drive (2 characters) is never passed on; the two existing folders fail.
  EXPECT_FALSE(ForceFolders("C:\\Apps\\zNT\\EXPORT\\", '\\', folders.Creator()));
  EXPECT_EQ(folders.attempts,
            (std::vector<std::string>{"C:\\Apps", "C:\\Apps\\zNT", "C:\\Apps\\zNT\\EXPORT"}));
  EXPECT_TRUE(folders.Exists("C:\\Apps\\zNT\\EXPORT"));

  folders.attempts.clear();  // a later export: EXPORT exists and fails harmlessly
  EXPECT_FALSE(ForceFolders("C:\\Apps\\zNT\\EXPORT\\", '\\', folders.Creator()));
  EXPECT_EQ(folders.attempts.size(), 3u);
}

TEST(ForceFolders, BackslashPathsCreateWhatTheirComponentsName) {
  struct Case {
    std::string path;
    std::vector<std::string> attempts;
    bool result;
  };
  const std::vector<Case> cases = {
      {"", {}, true},
      {"C:", {}, true},
      {"C:\\", {}, true},
      {"A\\B", {}, true},
      {"C:\\A\\B", {"C:\\A", "C:\\A\\B"}, true},
      {"C:\\A\\B\\", {"C:\\A", "C:\\A\\B"}, true},
      // The empty component between the two backslashes ends the walk: C:\A is tried again.
      {"C:\\A\\\\B", {"C:\\A", "C:\\A"}, false},
      {"\\A\\B", {}, true},
      {"\\\\server\\share\\EXPORT\\", {}, true},
      {"EXPORT\\", {"EXPORT"}, true},
      {"ab\\EXPORT\\", {"ab\\EXPORT"}, false},  // "ab" is too short to be tried
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    FakeFolders folders({"C:"});
    EXPECT_EQ(ForceFolders(c.path, '\\', folders.Creator()), c.result);
    EXPECT_EQ(folders.attempts, c.attempts);
  }
}

TEST(ForceFolders, RootedSlashPathsStartAtTheRoot) {
  struct Case {
    std::string path;
    std::vector<std::string> attempts;
  };
  const std::vector<Case> cases = {
      {"/", {}},
      {"/opt/zNT/EXPORT/", {"/opt", "/opt/zNT", "/opt/zNT/EXPORT"}},
      {"/opt/zNT/EXPORT", {"/opt", "/opt/zNT", "/opt/zNT/EXPORT"}},
      {"/ab/EXPORT/", {"/ab/EXPORT"}},  // "/ab" is too short to be tried
      {"zNT/EXPORT/", {"zNT/EXPORT"}},
      {"local/EXPORT/", {"local", "local/EXPORT"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    FakeFolders folders({}, '/');
    ForceFolders(c.path, '/', folders.Creator());
    EXPECT_EQ(folders.attempts, c.attempts);
  }
  // With the backslash as separator a slash is an ordinary character.
  FakeFolders folders({}, '\\');
  ForceFolders("/opt/zNT/", '\\', folders.Creator());
  EXPECT_EQ(folders.attempts, (std::vector<std::string>{"/opt/zNT/"}));
}

TEST(ForceFolders, CreatesRealFoldersBelowAnExistingOne) {
  testing::TempDir temp;
  const std::string app_dir = temp.AppDir() + "app/";
  // Every folder above EXPORT exists already: the result is false, EXPORT is there.
  ASSERT_TRUE(std::filesystem::create_directory(temp.Path() / "app"));
  EXPECT_FALSE(ForceFolders(app_dir + "EXPORT/"));
  EXPECT_TRUE(std::filesystem::is_directory(temp.Path() / "app" / "EXPORT"));
  EXPECT_FALSE(ForceFolders(app_dir + "EXPORT/"));  // exists now: fails harmlessly
  EXPECT_TRUE(std::filesystem::is_directory(temp.Path() / "app" / "EXPORT"));

  // A file where a folder should be: the creation fails, nothing is thrown.
  std::ofstream(temp.Path() / "blocked") << "a file";
  EXPECT_FALSE(ForceFolders(temp.AppDir() + "blocked/EXPORT/"));
  EXPECT_TRUE(std::filesystem::is_regular_file(temp.Path() / "blocked"));
}

TEST(ForceFolders, CreatesPathsLongerThan255Characters) {
  testing::TempDir temp;
  std::string path = temp.AppDir();
  std::filesystem::path expected = temp.Path();
  while (path.size() <= 300) {
    path += std::string("folder-of-twenty-one") + kPathSeparator;
    expected /= "folder-of-twenty-one";
  }
  ASSERT_GT(path.size(), 300u);
  ForceFolders(path);
  EXPECT_TRUE(std::filesystem::is_directory(expected));
}

TEST(CreateFolder, IsFalseForAnExistingFolderAndForAFailure) {
  testing::TempDir temp;
  const std::string folder = temp.AppDir() + "new";
  EXPECT_TRUE(CreateFolder(folder));
  EXPECT_FALSE(CreateFolder(folder));
  EXPECT_FALSE(CreateFolder(temp.AppDir() + "missing/child"));
}

}  // namespace
}  // namespace znt
