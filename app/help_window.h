#pragma once

#include <QString>
#include <filesystem>

class QWidget;

namespace znt {

struct WorkFolders;

// The help's text (HTML): the window's keys, where the station's and the user's files
// are, and the version.
QString HelpText(const WorkFolders& folders, const std::filesystem::path& engine_config,
                 const std::filesystem::path& recent_stations);

// Opens the non-modal help window over `window` ("Справка", F1), made anew with the
// folders of the moment; Esc closes it.
void ShowHelpWindow(QWidget& window, const WorkFolders& folders);

}  // namespace znt
