#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "las/las_file.h"

namespace znt {

// Reads a LAS 1.2, 2.0 or 3.0 file (for 3.0: the log definition and data; its other
// sections are kept as header sections). The file is read in pieces, so memory holds the
// columns and not the text. Throws LasError naming the file, the line and what was
// expected, also when the file cannot be read.
LasFile ReadLasFile(const std::filesystem::path& path);

// The same for LAS text in memory; `name` stands for the file in errors.
LasFile ParseLasText(std::string_view text, const std::string& name);

}  // namespace znt
