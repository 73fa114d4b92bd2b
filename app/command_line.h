#pragma once

#include <QString>
#include <QStringList>

namespace znt {

// What zNT was asked to do on its command line (the toolkit's own options taken out).
struct CommandLine {
  enum class Action { kRun, kShowVersion, kShowHelp, kWrong };
  Action action = Action::kRun;
  QString folder;  // the folder whose table the window works on; empty: the usual one
  QString error;   // why the command line is wrong
};

// Reads `arguments` (the program's name first): [--version | --help | FOLDER].
CommandLine ParseCommandLine(const QStringList& arguments);

// --version or --help anywhere before "--" in the raw arguments, before the application
// object exists (which needs a display); kRun otherwise.
CommandLine::Action EarlyAction(int argc, const char* const* argv);

// "zNT 1.0": the version line of --version.
QString VersionLine();
// The usage text of --help and of a wrong command line.
QString UsageText();

}  // namespace znt
