#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "errors/operator_error.h"

namespace znt::cli {

// A wrong command line: zntcli prints the text and the usage and exits with 2.
class UsageError : public OperatorError {
 public:
  using OperatorError::OperatorError;
};

// One subcommand of zntcli. `run` gets the arguments after the subcommand's name, writes
// its output (UTF-8) to `out` and returns the exit status; a failure is thrown
// (UsageError for a bad command line, anything else for a failed command).
struct CliCommand {
  std::string name;     // e.g. "calc"
  std::string usage;    // e.g. "calc FOLDER"
  std::string summary;  // one line for --help
  std::function<int(const std::vector<std::string>& args, std::ostream& out)> run;
};

// The subcommands, in the order they registered.
std::vector<CliCommand>& CliCommands();

// Registers a subcommand at start-up: one static instance per *_command.cpp.
struct CliRegistration {
  explicit CliRegistration(CliCommand command) { CliCommands().push_back(std::move(command)); }
};

}  // namespace znt::cli
