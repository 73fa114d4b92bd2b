#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace znt {

// How many station folders the window's menu remembers.
inline constexpr std::size_t kRecentStations = 8;

// The user's list of recently opened station folders: beside the engine configuration, in
// the user's own settings folder (never the program's).
std::filesystem::path RecentStationsFile();

// The folders, most recent first (UTF-8, one a line; at most kRecentStations). A missing or
// unreadable file gives none: the list is a convenience, never a reason to fail.
std::vector<std::string> ReadRecentStations(const std::filesystem::path& file);

// Puts `folder` first in the list, once, and keeps the kRecentStations most recent. The
// list is replaced in one step; a failure to write it leaves the old list and is not an
// error of the operator's work.
void RememberStation(const std::filesystem::path& file, const std::string& folder);

}  // namespace znt
