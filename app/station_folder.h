#pragma once

#include <QString>
#include <string>

class QWidget;

namespace znt {

// The table file of a station folder (UTF-8, ending with a separator).
std::string StationTablePath(const std::string& folder);
// Whether the folder holds a table file.
bool HasStationTable(const std::string& folder);

// Creates an empty table (the delivered layout, no records) in a folder that has none.
// TableError, in English and Russian, naming the file when it cannot be written or a table
// is there already.
void CreateEmptyStationTable(const std::string& folder);

// Whether the station can be changed: its table opens for writing and its folder takes
// new files (the calculation's journal and log). Tried, not guessed from permission bits.
bool StationWritable(const std::string& folder);
// What the window says of a station that cannot be changed.
QString ReadOnlyStationText(const std::string& folder);

// What the operator wants for a folder without a table.
enum class MissingTableChoice { kCreateEmpty, kImportLas, kOtherFolder, kCancel };

// Asks what to do with a folder that has no table: create an empty one (the default
// button), import LAS passes into a new one, open another folder, or nothing (Esc).
MissingTableChoice AskAboutMissingTable(QWidget* parent, const std::string& folder);

// Asks whether to open the table a folder chosen for a new station holds already.
bool AskToOpenExistingTable(QWidget* parent, const std::string& folder);

// The station's part of the caption (well and depth, StationCaption); none when the folder's
// description gives neither or cannot be read (the analysis window says why).
std::string ReadStationCaption(const std::string& folder, char decimal_separator);

// The folder as the window names it: the system's separators, no trailing one.
QString ShownStationFolder(const std::string& folder);

}  // namespace znt
