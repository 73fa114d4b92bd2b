// zntcli calc FOLDER: the flow-velocity calculation on FOLDER/zNT.DBF, as the calculate
// button does it; the log goes to FOLDER/!Res.txt and, in UTF-8, to the output.
#include <exception>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "calc/flow_calculation.h"
#include "cli/cli_command.h"
#include "cli/cli_module.h"
#include "core/cp1251.h"
#include "core/table_cursor.h"

namespace znt::cli {
namespace {

void PrintLog(const CalcLogSink& log, std::ostream& out) {
  for (const Cp1251Text& line : log.Lines()) out << Utf8FromCp1251(line) << '\n';
}

int RunCalc(const std::vector<std::string>& args, std::ostream& out) {
  if (args.size() != 1) throw UsageError("expected one FOLDER");
  const std::filesystem::path folder = std::filesystem::u8path(args[0]);
  TableCursor table2(TableAtPath(folder / "zNT.DBF"));
  VectorLogSink log;
  try {
    RunFlowCalculation(table2, log, LocaleDateTimeText(), folder / "!Res.txt");
  } catch (...) {
    // The lines logged before the stop, as the log box keeps them; then the error.
    PrintLog(log, out);
    throw;
  }
  PrintLog(log, out);
  return 0;
}

const CliRegistration kCalc({"calc", "calc FOLDER",
                             "run the flow-velocity calculation on FOLDER/zNT.DBF, write "
                             "FOLDER/!Res.txt and print the log",
                             RunCalc});

}  // namespace
}  // namespace znt::cli
