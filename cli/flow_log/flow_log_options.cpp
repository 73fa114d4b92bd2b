/*
 * Turns the arguments of flow-log into a FlowLogCommandLine, or throws UsageError. One loop stores
 * each option as it comes; rules that span several options are checked after it, so the order of
 * arguments does not matter. No pass is read here, so a bad command line is refused before any
 * computation starts.
 */
#include "cli/flow_log/flow_log_options.h"

#include <algorithm>
#include <cctype>
#include <system_error>

#include "cli/analysis_options.h"
#include "cli/cli_command.h"
#include "core/number_text.h"

namespace znt::cli {
namespace {

double Number(const std::string& option, const std::string& text) {
  const std::optional<double> value = ParseRealText(text);
  if (!value) {
    throw UsageError(option + " needs a number (full stop as decimal point), not \"" + text + "\"");
  }
  return *value;
}

// "10:12.5" gives {10, 12.5}, and equal ends are accepted. "12:10" gets its own message, while
// "1:2:3" splits into "1" and "2:3", fails on the second part and ends at the general error.
DepthInterval Zone(const std::string& text) {
  // The colon that separates two numbers; a number holds none.
  const std::size_t colon = text.find(':');
  const auto part = [&](std::string_view piece) { return ParseRealText(piece); };
  if (colon != std::string::npos) {
    const std::optional<double> top = part(std::string_view(text).substr(0, colon));
    const std::optional<double> base = part(std::string_view(text).substr(colon + 1));
    if (top && base) {
      if (*top > *base) {
        throw UsageError("the zone \"" + text + "\" has its top below its base (TOP <= BASE)");
      }
      return {*top, *base};
    }
  }
  throw UsageError("a zone is TOP:BASE (two numbers), not \"" + text + "\"");
}

std::string LowerExtension(const std::filesystem::path& file) {
  std::string extension = file.extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension;
}

// An output that is one of the passes would destroy the pass it is read from.
void RequireNotAPass(const FlowLogCommandLine& line, const std::filesystem::path& output,
                     const char* option) {
  // The plain comparison catches the same spelling without touching the disk; equivalent() catches
  // another spelling of, or a link to, the same file. For an output that does not exist yet it
  // reports through the error code and yields false, which is the normal case and must not throw.
  for (const std::filesystem::path& pass : line.passes) {
    std::error_code error;
    if (output == pass || std::filesystem::equivalent(output, pass, error)) {
      throw UsageError(std::string(option) + " " + output.u8string() +
                       " is one of the passes: it would be overwritten");
    }
  }
}

}  // namespace

FlowLogCommandLine ParseFlowLogCommandLine(const std::vector<std::string>& args) {
  FlowLogCommandLine line;
  // Kept apart until the loop ends, because it matters whether they were given at all: --step has
  // no default, and --vpcf may stand before the --id it needs.
  std::optional<double> step, id, vpcf;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Moves `i` on to the value, so the loop does not see it again as an argument. `arg` still
    // refers to the option's own element, so messages built after the call name the option. A
    // value may start with '-', as in "--top -5", since it is taken without a look at its form.
    const auto value = [&]() -> const std::string& {
      if (i + 1 >= args.size()) throw UsageError(arg + " needs a value");
      return args[++i];
    };
    if (arg == "--speed") {
      line.curves.speed_mnemonic = value();
    } else if (arg == "--value") {
      line.curves.value_mnemonic = value();
    } else if (arg == "--step") {
      step = Number(arg, value());
    } else if (arg == "--top") {
      line.settings.top = Number(arg, value());
    } else if (arg == "--base") {
      line.settings.base = Number(arg, value());
    } else if (arg == "--min-r2") {
      line.settings.min_r2 = Number(arg, value());
    } else if (arg == "--id") {
      id = ParseNumberArgument(arg, value());
    } else if (arg == "--vpcf") {
      vpcf = ParseNumberArgument(arg, value());
    } else if (arg == "--zone") {
      line.settings.zones.push_back(Zone(value()));
    } else if (arg == "--speed-factor") {
      line.curves.speed_factor = Number(arg, value());
      // Only zero is refused; a negative factor is accepted.
      if (*line.curves.speed_factor == 0.0) throw UsageError("--speed-factor must not be 0");
    } else if (arg == "--json") {
      line.json = true;
    } else if (arg == "--las") {
      line.las = std::filesystem::u8path(value());
    } else if (arg == "--csv") {
      line.csv = std::filesystem::u8path(value());
    } else if (arg == "--plot") {
      // The extension and the clash with a pass are checked after the loop, once all passes are
      // known.
      line.plot = std::filesystem::u8path(value());
    } else if (arg.size() > 1 && arg[0] == '-') {
      // One dash is enough to be an option here, so "-x" is refused, while a lone "-" is taken as
      // the name of a pass.
      throw UsageError("unknown option " + arg);
    } else {
      line.passes.push_back(std::filesystem::u8path(arg));
    }
  }
  if (line.curves.speed_mnemonic.empty()) throw UsageError("--speed MNEM is required");
  if (line.curves.value_mnemonic.empty()) throw UsageError("--value MNEM is required");
  if (!step) throw UsageError("--step D is required");
  line.settings.step = *step;
  if (line.passes.empty()) throw UsageError("expected at least one PASS.las");
  if (vpcf && !id) throw UsageError("--vpcf needs --id");
  // The pipe is set only with --id, and RunFlowLog takes its presence as the sign that flow rates
  // are to be written. Without --vpcf the factor is kTurbulentVpcf.
  if (id) line.settings.pipe = PipeInputs{*id, vpcf.value_or(kTurbulentVpcf), {}, {}};
  if (line.plot) {
    const std::string extension = LowerExtension(*line.plot);
    if (extension != ".png" && extension != ".svg" && extension != ".pdf") {
      throw UsageError("--plot writes a .png, .svg or .pdf file, not " + line.plot->u8string());
    }
  }
  if (line.las) RequireNotAPass(line, *line.las, "--las");
  if (line.csv) RequireNotAPass(line, *line.csv, "--csv");
  if (line.plot) RequireNotAPass(line, *line.plot, "--plot");
  return line;
}

}  // namespace znt::cli
