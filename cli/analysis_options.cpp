/*
 * Sorts the arguments in one pass into shared options and the remaining words, then checks the
 * combinations once the loop is over, so options may come in any order. A repeated number option
 * keeps its last value.
 */
#include "cli/analysis_options.h"

#include <algorithm>
#include <cmath>

#include "cli/cli_command.h"
#include "core/number_text.h"

namespace znt::cli {

double ParseNumberArgument(const std::string& option, const std::string& text) {
  const std::optional<double> value = ParseRealText(text);
  // The negated comparison refuses NaN along with zero and negative numbers.
  if (!value || !(*value > 0.0)) {
    throw UsageError(option + " needs a positive number (full stop as decimal point), not \"" +
                     text + "\"");
  }
  return *value;
}

AnalysisCommandLine ParseAnalysisCommandLine(const std::vector<std::string>& args,
                                             const std::vector<std::string>& own_options) {
  AnalysisCommandLine line;
  std::optional<double> id, vpcf, density, viscosity;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Advances i, so the loop does not see the value again as an argument. The next word is taken
    // whatever it looks like, even if it starts with a dash.
    const auto value = [&]() -> const std::string& {
      if (i + 1 >= args.size()) throw UsageError(arg + " needs a value");
      return args[++i];
    };
    if (arg == "--id") {
      id = ParseNumberArgument(arg, value());
    } else if (arg == "--vpcf") {
      vpcf = ParseNumberArgument(arg, value());
    } else if (arg == "--density") {
      density = ParseNumberArgument(arg, value());
    } else if (arg == "--viscosity") {
      viscosity = ParseNumberArgument(arg, value());
    } else if (arg == "--branches") {
      line.options.source = VelocitySource::kBranches;
    } else if (arg == "--json") {
      line.json = true;
    } else if (std::find(own_options.begin(), own_options.end(), arg) != own_options.end()) {
      // Name and value go in as two neighbouring entries, which the calling command reads as a
      // pair.
      line.rest.push_back(arg);
      line.rest.push_back(value());
    } else if (arg.size() > 1 && arg[0] == '-' && arg[1] == '-') {
      throw UsageError("unknown option " + arg);
    } else {
      // Words such as "-" or "-5" land here too.
      line.rest.push_back(arg);
    }
  }
  if (density.has_value() != viscosity.has_value()) {
    throw UsageError("--density and --viscosity go together");
  }
  if (!id && (vpcf || density)) throw UsageError("--vpcf, --density and --viscosity need --id");
  if (id) {
    PipeInputs pipe;
    pipe.id_mm = *id;
    // Without --vpcf the default of PipeInputs stands.
    if (vpcf) pipe.vpcf = *vpcf;
    pipe.density_kg_m3 = density;
    pipe.viscosity_mpa_s = viscosity;
    line.options.pipe = pipe;
  }
  return line;
}

}  // namespace znt::cli
