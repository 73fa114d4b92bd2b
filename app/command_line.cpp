/*
 * Turns the program's arguments into an action, a folder or an error text. `ParseCommandLine` does
 * the full parse and stops at the first version or help option or the first mistake. `EarlyAction`
 * looks only for those two options in the raw `argv`, so it can be called before any Qt
 * application object exists.
 */
#include "app/command_line.h"

#include "znt_version.h"

namespace znt {

CommandLine ParseCommandLine(const QStringList& arguments) {
  CommandLine line;
  // Records the mistake and returns a copy of `line`, so a caller can leave with it in one
  // statement.
  const auto wrong = [&line](const char* why) {
    line.action = CommandLine::Action::kWrong;
    line.error = QString::fromUtf8(why);
    return line;
  };
  bool options_ended = false;  // after "--" a folder may begin with a dash
  // Argument 0 is the program itself.
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    const QString& argument = arguments[i];
    if (!options_ended) {
      if (argument == QLatin1String("--")) {
        options_ended = true;
        continue;
      }
      if (argument == QLatin1String("--version") || argument == QLatin1String("-v")) {
        line.action = CommandLine::Action::kShowVersion;
        return line;
      }
      if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
        line.action = CommandLine::Action::kShowHelp;
        return line;
      }
      if (argument.startsWith('-')) {
        CommandLine unknown = wrong("unknown option: ");
        unknown.error += argument;
        return unknown;
      }
    }
    // An empty `folder` means none was given yet, which is why an empty argument has to be refused
    // below.
    if (!line.folder.isEmpty()) return wrong("only one folder can be given");
    if (argument.isEmpty()) return wrong("the folder name is empty");
    line.folder = argument;
  }
  return line;
}

// Mistakes are not reported here: unknown options and folders are passed over, so "--bad --help"
// gives help, while `ParseCommandLine` stops at "--bad".
CommandLine::Action EarlyAction(int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    const QLatin1String argument(argv[i]);
    if (argument == QLatin1String("--")) break;
    if (argument == QLatin1String("--version") || argument == QLatin1String("-v")) {
      return CommandLine::Action::kShowVersion;
    }
    if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
      return CommandLine::Action::kShowHelp;
    }
  }
  return CommandLine::Action::kRun;
}

// The two literals are joined at compile time, so `ZNT_VERSION` must be a quoted string.
QString VersionLine() { return QStringLiteral("zNT " ZNT_VERSION); }

QString UsageText() {
  return QStringLiteral(
      "Usage: zNT [FOLDER]\n"
      "  Works on FOLDER/zNT.DBF and writes FOLDER/!Res.txt and FOLDER/EXPORT/;\n"
      "  without FOLDER, on the table in the program's folder (or, for an installed\n"
      "  program, in the user's data folder).\n"
      "  --version  print the version\n"
      "  --help     show this text\n");
}

}  // namespace znt
