/*
 * Keeps a short list of folder names in a text file, newest first. RememberStation reads the list
 * through ReadRecentStations, changes it in memory and writes it out whole, so empty or repeated
 * lines that reading skips also vanish from the file.
 */
#include "app/recent_stations.h"

#include <algorithm>
#include <exception>
#include <fstream>

#include "core/atomic_file.h"
#include "core/engine_config.h"

namespace znt {
namespace {

// Far more than eight folder names need; a longer file is not ours.
constexpr std::streamsize kMaxListBytes = 64 * 1024;

}  // namespace

std::filesystem::path RecentStationsFile() {
  return EngineConfig::DefaultPath().parent_path() / "zNT-stations.txt";
}

std::vector<std::string> ReadRecentStations(const std::filesystem::path& file) {
  std::vector<std::string> folders;
  std::error_code error;
  // With the error code, a path that cannot be examined gives false instead of an exception.
  if (!std::filesystem::is_regular_file(file, error)) return folders;
  std::ifstream in(file, std::ios::binary);
  std::string content(static_cast<std::size_t>(kMaxListBytes), '\0');
  in.read(content.data(), kMaxListBytes);
  // Cuts the buffer to the bytes really read: 0 if the file did not open, which gives an empty
  // list.
  content.resize(static_cast<std::size_t>(in.gcount()));
  std::size_t start = 0;
  while (start < content.size() && folders.size() < kRecentStations) {
    std::size_t end = content.find('\n', start);
    if (end == std::string::npos) end = content.size();
    std::string line = content.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Of repeated names the first stays, which is the most recent.
    if (!line.empty() && std::find(folders.begin(), folders.end(), line) == folders.end()) {
      folders.push_back(line);
    }
    start = end + 1;
  }
  return folders;
}

void RememberStation(const std::filesystem::path& file, const std::string& folder) {
  // The file holds one name a line, so a name with a line break would come back as two.
  if (folder.empty() || folder.find_first_of("\r\n") != std::string::npos) return;
  std::vector<std::string> folders = ReadRecentStations(file);
  // Removing the name first keeps it single: C added to A, B, C gives C, A, B. A new name on a
  // full list makes nine, and the oldest is cut off.
  folders.erase(std::remove(folders.begin(), folders.end(), folder), folders.end());
  folders.insert(folders.begin(), folder);
  if (folders.size() > kRecentStations) folders.resize(kRecentStations);
  std::string bytes;
  for (const std::string& name : folders) bytes += name + "\n";
  try {
    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    WriteBytesReplacing(file, bytes);
  } catch (const std::exception&) {
    // The list stays as it was: the station itself is open all the same.
  }
}

}  // namespace znt
