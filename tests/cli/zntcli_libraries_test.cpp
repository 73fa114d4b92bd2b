// zntcli loads Qt only for the commands that use it: dump none of it, calc and analyze Qt
// Core only for the date text or decimal separator of a locale they do not know themselves,
// the drawing commands Qt Gui. Read
// from the dynamic loader's own trace.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/wait.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace znt {
namespace {

#ifdef _WIN32

TEST(ZntcliLibraries, EachCommandLoadsOnlyTheQtItUses) {
  GTEST_SKIP() << "the loader trace comes from glibc's LD_DEBUG; Windows has no such trace";
}

#else

const std::filesystem::path kZntcli = std::filesystem::path(ZNT_BIN_DIR) / "zntcli";

std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// The libraries the dynamic loader initialised while zntcli ran `args` (glibc's LD_DEBUG).
// `locale` is the LC_ALL it runs in.
std::string LoadedLibraries(const testing::TempDir& scratch, const std::string& locale,
                            const std::vector<std::string>& args) {
  const auto trace = scratch.Path() / "trace.txt";
  std::string command = "LC_ALL=" + Quoted(locale) +
                        " LD_DEBUG=libs LD_DEBUG_OUTPUT=" + Quoted(trace.string()) + " " +
                        Quoted(kZntcli.string());
  for (const std::string& arg : args) command += " " + Quoted(arg);
  command += " >/dev/null 2>&1";
  const int raw = std::system(command.c_str());
  EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << command;
  std::string libraries;
  for (const auto& entry : std::filesystem::directory_iterator(scratch.Path())) {
    if (entry.path().filename().string().rfind("trace.txt", 0) == 0) {
      libraries += testing::ReadFileBytes(entry.path());
    }
  }
  return libraries;
}

TEST(ZntcliLibraries, EachCommandLoadsOnlyTheQtItUses) {
  testing::TempDir scratch;
  std::filesystem::copy_file(std::filesystem::path(ZNT_SOURCE_DIR) / "data" / "zNT.DBF",
                             scratch.Path() / "zNT.DBF");
  const std::string folder = scratch.Path().string();
  struct Case {
    const char* locale;
    std::vector<std::string> args;
    bool core, gui;
  };
  const Case cases[] = {
      {"C", {"dump", folder}, false, false},
      {"C.UTF-8", {"calc", folder}, false, false},
      {"ru_RU.UTF-8", {"calc", folder}, false, false},
      {"de_DE.UTF-8", {"calc", folder}, true, false},
      {"ru_RU.UTF-8", {"analyze", folder}, false, false},
      {"de_DE.UTF-8", {"analyze", folder}, true, false},
      {"C", {"graph", folder, "--out", (scratch.Path() / "g.bmp").string()}, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front() + " in " + c.locale);
    const std::string libraries = LoadedLibraries(scratch, c.locale, c.args);
    // libc, not libstdc++: zntcli may carry its C++ runtime linked in.
    ASSERT_NE(libraries.find("libc.so"), std::string::npos) << "no loader trace";
    EXPECT_EQ(libraries.find("libQt6Core") != std::string::npos, c.core);
    EXPECT_EQ(libraries.find("libQt6Gui") != std::string::npos, c.gui);
    for (const auto& entry : std::filesystem::directory_iterator(scratch.Path())) {
      if (entry.path().filename().string().rfind("trace.txt", 0) == 0) {
        std::filesystem::remove(entry.path());
      }
    }
  }
}

#endif

}  // namespace
}  // namespace znt
