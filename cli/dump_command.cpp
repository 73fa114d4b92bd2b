// zntcli dump FOLDER: every record of FOLDER/zNT.DBF in NUM order as CSV (UTF-8): a header
// of the fifteen field names, reals in the shortest text that reads back to the same double
// (full stop, plain decimal notation), empty fields empty, texts quoted where RFC 4180 needs.
#include <filesystem>
#include <ostream>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "cli/cli_command.h"
#include "cli/csv_text.h"
#include "core/cp1251.h"
#include "core/measurement_record.h"
#include "core/number_text.h"
#include "core/table_cursor.h"

namespace znt::cli {
namespace {

// Wide enough for the plain decimal text of every finite double (at most ~345 characters).
constexpr std::size_t kPlainNotationWidth = 400;

std::string CsvValue(const FieldValue& value) {
  return std::visit(
      [](const auto& held) -> std::string {
        using Held = std::decay_t<decltype(held)>;
        if constexpr (std::is_same_v<Held, std::monostate>) {
          return {};
        } else if constexpr (std::is_same_v<Held, double>) {
          return ShortestRealText(held, kPlainNotationWidth);
        } else if constexpr (std::is_same_v<Held, std::int32_t>) {
          return std::to_string(held);
        } else {
          return CsvText(Utf8FromCp1251(held));
        }
      },
      value);
}

int RunDump(const std::vector<std::string>& args, std::ostream& out) {
  if (args.size() != 1) throw UsageError("expected one FOLDER");
  const std::filesystem::path table = std::filesystem::u8path(args[0]) / "zNT.DBF";
  // Open reads the whole table under a shared lock and lets it go: the output (a pipe to a
  // pager that waits for the user) is written with no lock held, so writers need not wait.
  TableCursor table2(TableAtPath(table));
  table2.Open();
  const auto& fields = AllFields();
  for (std::size_t i = 0; i < fields.size(); ++i) {
    out << (i == 0 ? "" : ",") << fields[i].name;
  }
  out << '\n';
  for (table2.First(); !table2.AtEnd(); table2.Next()) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
      out << (i == 0 ? "" : ",") << CsvValue(table2.Value(fields[i].field));
    }
    out << '\n';
  }
  table2.Close();
  return 0;
}

const CliRegistration kDump({"dump", "dump FOLDER",
                             "print every record of FOLDER/zNT.DBF in NUM order as CSV", RunDump});

}  // namespace
}  // namespace znt::cli
