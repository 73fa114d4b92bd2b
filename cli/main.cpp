// zntcli: the commands of zNT on a folder, without a window. Each subcommand registers
// itself (CliRegistration); this file only finds it and reports its outcome:
// 0 success, 1 a failed command (message on stderr), 2 a wrong command line (usage on stderr).
#include <algorithm>
#include <exception>
#include <iostream>
#include <new>
#include <ostream>
#include <string>
#include <vector>

#include "cli/cli_command.h"
#include "cli/cli_module.h"
#include "core/table_notice.h"
#include "znt_version.h"

#ifdef _WIN32
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on
#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#endif

namespace {

using znt::cli::CliCommand;
using znt::cli::CliCommands;

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

// The commands of zntcli itself, then those of its drawing module. Only a command that is
// not zntcli's own loads the module (and Qt): calc and dump start without it.
const CliCommand* FindCommand(const std::string& name, std::string* module_error = nullptr) {
  for (const CliCommand& command : CliCommands()) {
    if (command.name == name) return &command;
  }
  try {
    for (const CliCommand& command : znt::cli::DrawingCommands()) {
      if (command.name == name) return &command;
    }
  } catch (const std::exception& error) {
    if (module_error != nullptr) *module_error = error.what();
  }
  return nullptr;
}

std::vector<CliCommand> AllCommands() {
  std::vector<CliCommand> commands = CliCommands();
  try {
    // A command of both (flow-log: the module runs it when it draws) is listed once.
    for (const CliCommand& command : znt::cli::DrawingCommands()) {
      const bool own =
          std::any_of(CliCommands().begin(), CliCommands().end(),
                      [&](const CliCommand& mine) { return mine.name == command.name; });
      if (!own) commands.push_back(command);
    }
  } catch (const std::exception&) {
    // Listed without the drawing commands; running one says why it is missing.
  }
  return commands;
}

bool IsHelp(const std::string& argument) {
  return argument == "--help" || argument == "-h" || argument == "help";
}

void PrintUsage(std::ostream& out) {
  const std::vector<CliCommand> commands = AllCommands();
  // Each usage on a line of its own and its summary indented below it: some usages are
  // longer than a terminal is wide, and a column after them would start far off.
  const auto line = [&](const std::string& usage, const std::string& summary) {
    out << "  " << usage << "\n      " << summary << '\n';
  };
  out << "Usage: zntcli COMMAND [ARGUMENTS]\n\nCommands:\n";
  for (const CliCommand& command : commands) {
    // A module's half of another command (analyze's --plot) is described by that command.
    if (!command.summary.empty()) line(command.usage, command.summary);
  }
  line("help [COMMAND]", "show this list, or the usage of one command");
  line("--version", "print the version");
}

void PrintCommandUsage(const CliCommand& command) {
  std::cout << "Usage: zntcli " << command.usage << "\n  " << command.summary << '\n';
}

int RunHelp(const std::vector<std::string>& args) {
  if (args.empty()) {
    PrintUsage(std::cout);
    return 0;
  }
  const CliCommand* command = args.size() == 1 ? FindCommand(args[0]) : nullptr;
  if (command == nullptr) {
    std::cerr << (args.size() == 1 ? "zntcli: no such command: " + args[0]
                                   : std::string("zntcli: help takes at most one command"))
              << "\n\n";
    PrintUsage(std::cerr);
    return kExitUsage;
  }
  PrintCommandUsage(*command);
  return 0;
}

int RunCommand(const CliCommand& command, const std::vector<std::string>& args) {
  try {
    const int status = command.run(args, std::cout);
    std::cout.flush();
    if (!std::cout) {
      std::cerr << "zntcli " << command.name << ": cannot write the output\n";
      return kExitFailure;
    }
    return status;
  } catch (const znt::cli::UsageError& error) {
    std::cout.flush();
    std::cerr << "zntcli " << command.name << ": " << error.what() << "\nUsage: zntcli "
              << command.usage << '\n';
    return kExitUsage;
  } catch (const std::bad_alloc&) {
    std::cout.flush();
    std::cerr << "zntcli " << command.name
              << ": not enough memory for this command (the computer's memory or the "
                 "process's limit, ulimit -v)\n";
    return kExitFailure;
  } catch (const std::exception& error) {
    std::cout.flush();
    std::cerr << "zntcli " << command.name << ": " << error.what() << '\n';
    return kExitFailure;
  } catch (...) {
    std::cout.flush();
    std::cerr << "zntcli " << command.name << ": unexpected failure\n";
    return kExitFailure;
  }
}

#ifdef _WIN32
// The arguments after the program name, in UTF-8 like every path inside the program. argv
// holds them in the ANSI code page, which cannot hold every folder name (a Cyrillic one on
// a Western system), so they are taken from the wide command line.
std::vector<std::string> Arguments(int /*argc*/, char** /*argv*/) {
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> arguments;
  for (int i = 1; wide != nullptr && i < count; ++i) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(size > 0 ? size : 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, text.data(), size, nullptr, nullptr);
    text.pop_back();  // the terminating zero
    arguments.push_back(std::move(text));
  }
  LocalFree(wide);
  return arguments;
}
#else
std::vector<std::string> Arguments(int argc, char** argv) {
  return {argv + (argc > 0 ? 1 : 0), argv + argc};
}
#endif

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
  // The output is the same bytes as on any other system: line ends stay LF, and a note's
  // own line break in a dump is not turned into CR LF.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
#endif
  // Told as the command goes on, on the error output, without stopping it.
  znt::SetTableNoticeHandler(
      [](const znt::OperatorError& notice) { std::cerr << "zntcli: " << notice.what() << '\n'; });
  const std::vector<std::string> arguments = Arguments(argc, argv);
  if (arguments.empty()) {
    std::cerr << "zntcli: no command given\n\n";
    PrintUsage(std::cerr);
    return kExitUsage;
  }
  const std::string& name = arguments.front();
  const std::vector<std::string> rest(arguments.begin() + 1, arguments.end());
  if (IsHelp(name)) return RunHelp(rest);
  if (name == "--version" && rest.empty()) {
    std::cout << "zntcli " ZNT_VERSION "\n";
    return 0;
  }
  std::string module_error;
  const CliCommand* command = FindCommand(name, &module_error);
  if (command == nullptr) {
    std::cerr << "zntcli: no such command: " << name << "\n";
    if (!module_error.empty()) std::cerr << "zntcli: " << module_error << '\n';
    std::cerr << '\n';
    PrintUsage(std::cerr);
    return kExitUsage;
  }
  if (rest.size() == 1 && (rest[0] == "--help" || rest[0] == "-h")) {
    PrintCommandUsage(*command);
    return 0;
  }
  return RunCommand(*command, rest);
}
