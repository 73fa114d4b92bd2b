// The zntcli-drawing module: the commands that draw (they need Qt Gui for their fonts).
// Each *_command.cpp in this folder registers itself as the commands of zntcli do; zntcli
// lists and runs them through the entry points of cli/module_abi.h.
#include <array>
#include <cstddef>
#include <exception>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_command.h"
#include "cli/module_abi.h"

namespace {

using znt::cli::CliCommand;
using znt::cli::CliCommands;

void Send(ZntTextSink sink, void* context, int channel, const std::string& text) {
  sink(context, channel, text.data(), text.size());
}

}  // namespace

ZNT_MODULE_EXPORT int znt_module_abi_version() { return kZntModuleAbiVersion; }

ZNT_MODULE_EXPORT const char* const* znt_module_command(std::size_t index) {
  static const std::vector<std::array<const char*, 3>> texts = [] {
    std::vector<std::array<const char*, 3>> all;
    for (const CliCommand& command : CliCommands()) {
      all.push_back({command.name.c_str(), command.usage.c_str(), command.summary.c_str()});
    }
    return all;
  }();
  return index < texts.size() ? texts[index].data() : nullptr;
}

ZNT_MODULE_EXPORT int znt_module_run(const char* name, int argc, const char* const* argv,
                                     ZntTextSink sink, void* context) {
  std::ostringstream out;
  int status = kZntModuleFailure;
  std::string error;
  try {
    const std::vector<std::string> args(argv, argv + argc);
    error = std::string("no such command: ") + name;
    for (const CliCommand& command : CliCommands()) {
      if (command.name == name) {
        status = command.run(args, out);
        error.clear();
        break;
      }
    }
  } catch (const znt::cli::UsageError& usage) {
    status = kZntModuleUsageError;
    error = usage.what();
  } catch (const std::exception& failure) {
    status = kZntModuleFailure;
    error = failure.what();
  } catch (...) {
    status = kZntModuleFailure;
    error = "unexpected failure";
  }
  // The output so far first, as a command that stops part-way has printed it.
  Send(sink, context, 0, out.str());
  if (status < 0) Send(sink, context, 1, error);
  return status;
}
