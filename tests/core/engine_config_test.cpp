/*
 * Exercises the alias configuration against real files in temporary folders, from the parser up to
 * opening a table through an alias. Aliases are added or deleted in memory, first on EngineConfig
 * and then through EngineSession, and reach the disk only by an explicit save, so most tests save
 * and then load the file afresh to see what was stored. Later tests compare the saved bytes, since
 * the file may also hold sections, keys and comments written by hand. The last test shows a table
 * cursor finding its folder through the same file.
 */
#include "core/engine_config.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>

#include "core/table_cursor.h"
#include "core/table_error.h"
#include "support/test_support.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace znt {
namespace {

using testing::Bytes1251;
using testing::BytesOf;
using testing::Cp;
using testing::CpText;
using testing::TempDir;

TEST(EngineConfig, MissingFileIsEmptyAndSavedAliasesLoadBack) {
  TempDir dir;
  // Nothing here creates "sub", so loading must accept a missing folder as well as a missing file,
  // and saving must create the folder.
  const auto file = dir.Path() / "sub" / "engine.cfg";
  EngineConfig config = EngineConfig::Load(file);
  EXPECT_TRUE(config.Aliases().empty());
  config.Add({"ZNT", "STANDARD", "/opt/znt/", "PARADOX"});
  // The blank after the slash and the one inside the name are part of the path, so neither writing
  // nor parsing may trim or split there.
  config.Add({Cp("замеры"), "STANDARD", "/data/ a b/", "DBASE"});
  config.Save();
  const EngineConfig loaded = EngineConfig::Load(file);
  ASSERT_EQ(loaded.Aliases().size(), 2u);
  EXPECT_EQ(loaded.Aliases()[0].path, "/opt/znt/");
  EXPECT_EQ(loaded.Aliases()[1].path, "/data/ a b/");
  EXPECT_EQ(loaded.Aliases()[1].default_driver, "DBASE");
}

TEST(EngineConfig, NamesCompareTrimmedAndWithoutCase) {
  EngineConfig config;
  config.Add({"  znt ", "STANDARD", "/x/", "PARADOX"});
  config.Add({Cp("ЗАМЕРЫ"), "STANDARD", "/y/", "PARADOX"});
  ASSERT_NE(config.Find("ZNT"), nullptr);
  EXPECT_EQ(config.Find(Cp(" замеры"))->path, "/y/");
  // A prefix is no match: names are compared whole once trimmed and case-folded.
  EXPECT_EQ(config.Find("ZN"), nullptr);
  // "Znt" equals the stored "  znt " under the same comparison, so it counts as a duplicate and is
  // refused rather than replacing the first entry.
  EXPECT_THROW(config.Add({"Znt", "STANDARD", "/z/", "PARADOX"}), TableError);
  config.Delete("ZNT");
  EXPECT_EQ(config.Find("znt"), nullptr);
  EXPECT_THROW(config.Delete("ZNT"), TableError);
}

TEST(EngineConfig, UnreadableOrMalformedConfigurationIsAnError) {
  TempDir dir;
  EXPECT_THROW(EngineConfig::Load(dir.Path()), TableError);  // a folder
  const auto file = dir.Path() / "engine.cfg";
  // A key before any section header belongs to no alias. The message must give its line number so
  // that the user can find it.
  std::ofstream(file) << "PATH=/orphan/\n";
  try {
    EngineConfig::Load(file);
    FAIL() << "no error";
  } catch (const TableError& error) {
    EXPECT_NE(std::string(error.what()).find("line 1"), std::string::npos) << error.what();
  }
}

// Anything but a regular file is refused at once (a FIFO never makes the reader wait), and
// so is a file larger than a configuration can be (a sparse one of 1 GB too).
TEST(EngineConfig, AFifoOrAnOversizedFileIsRefusedAtOnce) {
  TempDir dir;
  const auto file = dir.Path() / "engine.cfg";
  struct Case {
    const char* name;
    std::function<void()> make;
    const char* expected;
  };
  const Case cases[] = {
#ifndef _WIN32
      {"a FIFO", [&] { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }, "is not a readable file"},
#endif
      {"a sparse file of 1 GB",
       [&] {
         // Valid text at the start makes sure that the size, not the content, causes the refusal.
         std::ofstream(file) << "[ZNT]\n";
         std::filesystem::resize_file(file, std::uintmax_t{1} << 30);
       },
       "is larger than 65536 bytes"},
      {"one byte over 64 KiB", [&] { std::ofstream(file) << std::string(65537, ';'); },
       "is larger than 65536 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs a fresh path. If the FIFO of the first case stayed, the next case's ofstream
    // would open it for writing and wait for a reader.
    std::filesystem::remove(file);
    c.make();
    try {
      EngineConfig::Load(file);
      ADD_FAILURE() << "no error";
    } catch (const TableError& error) {
      EXPECT_NE(std::string(error.what()).find(c.expected), std::string::npos) << error.what();
    }
  }
  std::filesystem::remove(file);
  // The limit is inclusive: 65536 bytes load, while the 65537 of the case above do not.
  std::ofstream(file) << std::string(65536, ';');
  EXPECT_NO_THROW(EngineConfig::Load(file));
}

TEST(EngineConfig, RefusesTextsThatWouldBreakTheFile) {
  EngineConfig config;
  // Written out as it is, this path would end its line after "/a" and start a new section. The "]"
  // in the next name would likewise close its section header too early. Both are refused by Add,
  // before anything could be saved.
  EXPECT_THROW(config.Add({"ZNT", "STANDARD", "/a\n[EVIL]", "PARADOX"}), TableError);
  EXPECT_THROW(config.Add({"Z]NT", "STANDARD", "/a/", "PARADOX"}), TableError);
}

TEST(EngineSession, ChangesReachTheFileOnlyWhenSaved) {
  TempDir dir;
  const auto file = dir.Path() / "engine.cfg";
  EngineSession session("~~!!QM!!~~", file);
  EXPECT_TRUE(session.GetAliasNames().empty());
  session.AddStandardAlias("ZNT", "/first/", "PARADOX");
  // The file does not exist yet, so a fresh load is empty although the session already holds the
  // alias.
  EXPECT_TRUE(EngineConfig::Load(file).Aliases().empty());
  session.SaveConfigFile();
  EXPECT_EQ(EngineConfig::Load(file).Find("ZNT")->type, "STANDARD");
  session.DeleteAlias("ZNT");
  // Deleting and adding the same name between two saves must leave one alias with the new path,
  // not two entries or the old path.
  session.AddStandardAlias("ZNT", "/second/", "PARADOX");
  session.SaveConfigFile();
  // A session under another name sees the same alias, because the aliases belong to the file and
  // not to the session.
  EXPECT_EQ(EngineSession("other", file).GetAliasNames(), std::vector<std::string>{"ZNT"});
  EXPECT_EQ(EngineConfig::Load(file).Find("ZNT")->path, "/second/");
}

// Registering the alias at each start, as the window does: delete and add it again.
void RegisterAlias(const std::filesystem::path& file, const std::string& folder) {
  EngineSession session("~~!!QM!!~~", file);
  for (const std::string& name : session.GetAliasNames()) {
    if (name == "ZNT" || name == "znt") session.DeleteAlias(name);
  }
  session.AddStandardAlias("ZNT", folder, "PARADOX");
  session.SaveConfigFile();
}

// Lines the configuration does not own stay byte for byte; only changed values change.
TEST(EngineConfig, KeepsWhatItDoesNotOwnAndChangesOnlyChangedValues) {
  // Mixes CR LF and LF endings, and puts a LANGDRIVER line between the keys of [ZNT], so that
  // normalised line ends or a section written anew would show. The PATH of [OTHER] must not be
  // mistaken for the alias's own.
  const std::string foreign =
      "; written by hand\r\n"
      "[OTHER]\r\n"
      "TYPE=STANDARD\r\n"
      "PATH=/other/\r\n"
      "LANGDRIVER=ancyrr\r\n"
      "\r\n"
      "# the program's own\n"
      "[ZNT]\n"
      "TYPE=STANDARD\n"
      "LANGDRIVER=ancyrr\n"
      "PATH=/old/\n"
      "DEFAULT DRIVER=PARADOX\n";
  struct Case {
    const char* name;
    std::string before;
    std::string folder;
    std::string after;
  };
  // When the alias is missing, an unfinished last line is first ended, then the section is added
  // with a blank line after it. In an existing section the header takes the new spelling, [znt] to
  // [ZNT], with its CR LF kept, while an added key ends in LF.
  const std::vector<Case> cases = {
      {"same folder", foreign, "/old/", foreign},
      {"new folder", foreign, "/new/",
       "; written by hand\r\n[OTHER]\r\nTYPE=STANDARD\r\nPATH=/other/\r\nLANGDRIVER=ancyrr\r\n"
       "\r\n# the program's own\n[ZNT]\nTYPE=STANDARD\nLANGDRIVER=ancyrr\nPATH=/new/\n"
       "DEFAULT DRIVER=PARADOX\n"},
      {"alias missing, no final line break", "[OTHER]\nPATH=/other/", "/new/",
       "[OTHER]\nPATH=/other/\n[ZNT]\nTYPE=STANDARD\nPATH=/new/\nDEFAULT DRIVER=PARADOX\n\n"},
      {"a key missing, CR LF kept", "[znt]\r\nTYPE=STANDARD\r\nPATH=/new/\r\n", "/new/",
       "[ZNT]\r\nTYPE=STANDARD\r\nPATH=/new/\r\nDEFAULT DRIVER=PARADOX\n"},
      {"no file", "", "/new/", "[ZNT]\nTYPE=STANDARD\nPATH=/new/\nDEFAULT DRIVER=PARADOX\n\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const auto file = dir.Path() / "engine.cfg";
    // An empty text stands for no file at all, so that case starts from a missing configuration.
    if (!c.before.empty()) testing::WriteFileBytes(file, c.before);
    RegisterAlias(file, c.folder);
    EXPECT_EQ(testing::ReadFileBytes(file), c.after);
    EXPECT_EQ(EngineConfig::Load(file).Find("ZNT")->path, c.folder);
  }
}

TEST(EngineConfig, DeletingAnAliasRemovesItsLinesAndKeepsComments) {
  TempDir dir;
  const auto file = dir.Path() / "engine.cfg";
  testing::WriteFileBytes(file,
                          "[A]\nPATH=/a/\n\n; about B\n[B]\nPATH=/b/\nLANGDRIVER=x\n; inside B\n"
                          "\n[C]\nPATH=/c/\n");
  EngineConfig config = EngineConfig::Load(file);
  // Deleting "b" finds [B] and takes its header and both keys, including LANGDRIVER, which this
  // program did not write. The comment inside the section and the blank line before [C] stay.
  config.Delete("b");
  config.Save();
  EXPECT_EQ(testing::ReadFileBytes(file),
            "[A]\nPATH=/a/\n\n; about B\n; inside B\n\n[C]\nPATH=/c/\n");
}

#ifndef _WIN32
// An unchanged configuration is not written at all: same file, same time, same link.
TEST(EngineConfig, UnchangedConfigurationIsNotWrittenAndAChangedOneKeepsLinkAndMode) {
  TempDir dir;
  std::filesystem::create_directory(dir.Path() / "private");
  const auto real = dir.Path() / "private" / "engine.cfg";
  const auto link = dir.Path() / "engine.cfg";
  testing::WriteFileBytes(real, "[ZNT]\nTYPE=STANDARD\nPATH=/old/\nDEFAULT DRIVER=PARADOX\n");
  std::filesystem::permissions(real, std::filesystem::perms(0600));
  // The target is relative to the link's own folder, so saving has to resolve it from there and
  // not from the working directory.
  std::filesystem::create_symlink("private/engine.cfg", link);
  // Set an hour back, so that a rewrite shows even where file times are coarse.
  const auto old_time = std::filesystem::last_write_time(real) - std::chrono::hours(1);
  std::filesystem::last_write_time(real, old_time);
  struct stat before {};
  ASSERT_EQ(::stat(real.c_str(), &before), 0);

  RegisterAlias(link, "/old/");
  struct stat unchanged {};
  ASSERT_EQ(::stat(real.c_str(), &unchanged), 0);
  // A new inode would reveal a file replaced by a rename; the time below would reveal one
  // rewritten in place.
  EXPECT_EQ(unchanged.st_ino, before.st_ino);
  EXPECT_EQ(std::filesystem::last_write_time(real), old_time);

  RegisterAlias(link, "/new/");
  // Replacing the path given would turn the link into a regular file and leave the real file with
  // the old folder, hence the load through the real path next.
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(EngineConfig::Load(real).Find("ZNT")->path, "/new/");
  EXPECT_EQ(std::filesystem::status(real).permissions(), std::filesystem::perms(0600));
}

#else
TEST(EngineConfig, UnchangedConfigurationIsNotWrittenAndAChangedOneKeepsLinkAndMode) {
  GTEST_SKIP() << "POSIX inodes and permission bits; links need a privilege on Windows";
}
#endif  // _WIN32

TEST(TableInDatabase, OpensTheTableInTheAliasFolder) {
  TempDir dir;
  const auto config_file = dir.Path() / "engine.cfg";
  testing::WriteTable(dir.Path(), {testing::Point(1, 10, 25)});
  // The cursor is made before the alias exists and is used again after the failed open. The alias
  // is therefore looked up at each Open, and a failure leaves the cursor able to try again.
  TableCursor cursor(TableInDatabase("ZNT", "zNT.DBF", config_file));
  try {
    cursor.Open();
    FAIL() << "opened without an alias";
  } catch (const TableError& error) {
    EXPECT_NE(std::string(error.what()).find("Unknown database alias ZNT"), std::string::npos);
  }
  EngineConfig config = EngineConfig::Load(config_file);
  config.Add({"ZNT", "STANDARD", dir.AppDir(), "PARADOX"});
  config.Save();
  cursor.Open();
  EXPECT_EQ(cursor.ReadReal(Field::Y), 25.0);
}

}  // namespace
}  // namespace znt
