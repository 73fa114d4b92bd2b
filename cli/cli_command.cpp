#include "cli/cli_command.h"

namespace znt::cli {

std::vector<CliCommand>& CliCommands() {
  // Built on first use, so that registrations from other files' static objects find it.
  static std::vector<CliCommand> commands;
  return commands;
}

}  // namespace znt::cli
