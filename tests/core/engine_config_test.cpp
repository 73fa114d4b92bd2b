#include "core/engine_config.h"

#include <gtest/gtest.h>

#include <fstream>

#include "core/table_cursor.h"
#include "core/table_error.h"
#include "support/test_support.h"

namespace znt {
namespace {

using testing::Cp;
using testing::CpText;
using testing::BytesOf;
using testing::Bytes1251;
using testing::TempDir;

TEST(EngineConfig, MissingFileIsEmptyAndSavedAliasesLoadBack) {
  TempDir dir;
  const auto file = dir.Path() / "sub" / "engine.cfg";
  EngineConfig config = EngineConfig::Load(file);
  EXPECT_TRUE(config.Aliases().empty());
  config.Add({"ZNT", "STANDARD", "/opt/znt/", "PARADOX"});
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
  EXPECT_EQ(config.Find("ZN"), nullptr);
  EXPECT_THROW(config.Add({"Znt", "STANDARD", "/z/", "PARADOX"}), TableError);
  config.Delete("ZNT");
  EXPECT_EQ(config.Find("znt"), nullptr);
  EXPECT_THROW(config.Delete("ZNT"), TableError);
}

TEST(EngineConfig, UnreadableOrMalformedConfigurationIsAnError) {
  TempDir dir;
  EXPECT_THROW(EngineConfig::Load(dir.Path()), TableError);  // a folder
  const auto file = dir.Path() / "engine.cfg";
  std::ofstream(file) << "PATH=/orphan/\n";
  try {
    EngineConfig::Load(file);
    FAIL() << "no error";
  } catch (const TableError& error) {
    EXPECT_NE(std::string(error.what()).find("line 1"), std::string::npos) << error.what();
  }
}

TEST(EngineConfig, RefusesTextsThatWouldBreakTheFile) {
  EngineConfig config;
  EXPECT_THROW(config.Add({"ZNT", "STANDARD", "/a\n[EVIL]", "PARADOX"}), TableError);
  EXPECT_THROW(config.Add({"Z]NT", "STANDARD", "/a/", "PARADOX"}), TableError);
}

TEST(EngineSession, ChangesReachTheFileOnlyWhenSaved) {
  TempDir dir;
  const auto file = dir.Path() / "engine.cfg";
  EngineSession session("~~!!QM!!~~", file);
  EXPECT_TRUE(session.GetAliasNames().empty());
  session.AddStandardAlias("ZNT", "/first/", "PARADOX");
  EXPECT_TRUE(EngineConfig::Load(file).Aliases().empty());
  session.SaveConfigFile();
  EXPECT_EQ(EngineConfig::Load(file).Find("ZNT")->type, "STANDARD");
  session.DeleteAlias("ZNT");
  session.AddStandardAlias("ZNT", "/second/", "PARADOX");
  session.SaveConfigFile();
  EXPECT_EQ(EngineSession("other", file).GetAliasNames(), std::vector<std::string>{"ZNT"});
  EXPECT_EQ(EngineConfig::Load(file).Find("ZNT")->path, "/second/");
}

TEST(TableInDatabase, OpensTheTableInTheAliasFolder) {
  TempDir dir;
  const auto config_file = dir.Path() / "engine.cfg";
  testing::WriteTable(dir.Path(), {testing::Point(1, 10, 25)});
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
