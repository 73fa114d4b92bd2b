#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace znt {

// The platform's own path separator: the one AppDir ends with.
#ifdef _WIN32
inline constexpr char kPathSeparator = '\\';
#else
inline constexpr char kPathSeparator = '/';
#endif

// Creates one folder (its name in UTF-8); true when it was created, false when it could not be or
// already existed. Must not throw.
using CreateFolderFunction = std::function<bool(const std::string& folder)>;

// std::filesystem::create_directory of the UTF-8 name, its error taken as a code: false for
// a folder that exists already and for every failure.
bool CreateFolder(const std::string& folder);

// One step of ForceFolders: takes the path's next component from `position` on (1-based
// character index) and adds it to `partial`, after a separator unless `first`. Afterwards
// `position` is the index after the separator that ended the component (at most the path's
// length), and `more` is true exactly when the component is not empty and ended at a
// separator that is not the path's last character. A path of 3 characters or fewer, or an
// empty component, sets `more` to false and leaves `partial` as it was. With the separator
// '/' a path that begins with it is rooted: the first step starts `partial` with "/".
void NextPathPart(std::size_t& position, const std::string& path, std::string& partial, bool& more,
                  bool first, char separator = kPathSeparator);

// Creates every missing folder along `path`, walking it with NextPathPart and passing each
// partial path longer than 3 characters to `create_folder` (so a drive such as C: alone is
// never created). True when every creation attempted succeeded; an existing folder counts
// as a failed creation. The walk goes on after a failure; nothing is thrown.
bool ForceFolders(const std::string& path, char separator = kPathSeparator,
                  const CreateFolderFunction& create_folder = CreateFolder);

}  // namespace znt
