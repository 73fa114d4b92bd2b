/*
 * Creates nested folders from the outermost inwards, so a parent is tried before its child. The
 * walking loop owns the position, the growing prefix and the continue flag; each step extends the
 * prefix by one component, which then goes to the creation callback.
 */
#include "export/force_folders.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace znt {

bool CreateFolder(const std::string& folder) {
  std::error_code error;
  return std::filesystem::create_directory(std::filesystem::u8path(folder), error) && !error;
}

void NextPathPart(std::size_t& position, const std::string& path, std::string& partial, bool& more,
                  bool first, char separator) {
  const std::size_t length = path.size();
  if (length <= 3) {
    more = false;
    return;
  }
  std::size_t index = std::max<std::size_t>(position, 1);  // 1-based, like position
  // An absolute POSIX path begins with the separator; its first component hangs off the root.
  const bool rooted = first && separator == '/' && index <= length && path[index - 1] == separator;
  if (rooted) ++index;

  std::string component;
  while (true) {
    if (index > length) {
      position = length;
      more = false;
      break;
    }
    // Set again for each character, so at a separator it tells whether text follows: in
    // /srv/EXPORT/ the separator at 5 of 12 leaves it true, the one at 12 false.
    more = index < length;
    const char character = path[index - 1];
    if (character == separator) {
      position = std::min(index + 1, length);
      break;
    }
    component += character;
    ++index;
  }
  if (component.empty()) {
    more = false;
    return;
  }
  if (first) {
    if (rooted) partial += separator;
  } else {
    partial += separator;
  }
  partial += component;
}

bool ForceFolders(const std::string& path, char separator,
                  const CreateFolderFunction& create_folder) {
  bool result = true;
  std::size_t position = 1;
  std::string partial;
  bool more = true;
  bool first = true;
  while (more) {
    NextPathPart(position, path, partial, more, first, separator);
    first = false;
    // A failure only lowers the result: an existing parent reports false too, and its children
    // must still be tried.
    if (partial.size() > 3 && !create_folder(partial)) result = false;
  }
  return result;
}

}  // namespace znt
