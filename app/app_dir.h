#pragma once

#include <string>

namespace znt {

// The folder of the running program file with a trailing separator, in the system's 8-bit
// file-name bytes: the folder every file of the program is named from. Needs the
// application object.
std::string ProgramAppDir();

// `folder` with exactly one trailing separator added when it has none.
std::string WithTrailingSeparator(std::string folder);

}  // namespace znt
