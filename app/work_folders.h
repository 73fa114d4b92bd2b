#pragma once

#include <string>

namespace znt {

// The folders the window works with. Paths are UTF-8 texts ending with a separator.
struct WorkFolders {
  std::string settings_dir;  // where zNT.ini is read
  std::string data_dir;      // where zNT.DBF is, "!Res.txt" and EXPORT are written
  // The folder the caption names after its own text; empty when the window works in the
  // program's own folder, as a portable program folder always does.
  std::string caption_folder;
};

// Where an installed program keeps what it needs, outside its own folder.
struct InstalledLayout {
  std::string delivered_table;  // the table delivered with the program (copied on first start)
  std::string user_data_dir;    // the user's data folder for zNT, ending with a separator
};

// The layout of the running program: the delivered table in the data folder of its install
// prefix (beside the program for a portable folder), and $XDG_DATA_HOME/zNT/ (the local
// application data folder on Windows). Needs the application object.
InstalledLayout ProgramInstalledLayout(const std::string& app_dir);

// The folders for program folder `app_dir` and the folder given on the command line
// (`given_folder`, empty when none; relative to the current folder).
// - A folder given: its table, log and export; the settings as without one.
// - None given, and the program folder is a portable one (writable, and not an installed
//   program's folder without a table of its own): everything there, exactly as always.
// - Otherwise the user's data folder takes the program folder's place; it is created, and
//   on first start the delivered table is copied into it. TableError when that fails.
WorkFolders ResolveWorkFolders(const std::string& app_dir, const std::string& given_folder,
                               const InstalledLayout& layout);

// The window's caption: its own text, and " — " and the folder when there is one.
std::string CaptionWithFolder(const std::string& caption, const WorkFolders& folders);

}  // namespace znt
