#pragma once

#include <string>
#include <vector>

#include "cli/cli_command.h"
#include "core/cp1251_text.h"

namespace znt::cli {

// The commands of the zntcli-drawing module (graph, export: everything that needs Qt Gui),
// loaded on first use. Throws OperatorError naming the module, the places tried and
// the system's reason when it cannot be loaded.
const std::vector<CliCommand>& DrawingCommands();

// "Now" in the user's locale, as the window shows it: written here for the locales whose
// forms are known without Qt (C, en_US, ru_RU), else from the zntcli-locale module (Qt
// Core); throws as DrawingCommands does.
Cp1251Text LocaleDateTimeText();
// The user's decimal separator as the window takes it (one Windows-1251 character), the
// same way.
char LocaleDecimalSeparator();

}  // namespace znt::cli
