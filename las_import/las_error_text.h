#pragma once

#include <string>

#include "las/las_error.h"

namespace znt {

// The error's texts in UTF-8 for showing. The messages are UTF-8 with the file's own bytes
// in them (its mnemonics, units, values); bytes that do not form UTF-8 come from a
// Windows-1251 file and are converted, as the reader tells the file's encoding.
std::string ShownLasError(const LasError& error);
// The same for any text of the reader's (a warning's).
std::string ShownLasText(const std::string& text);
std::string ShownLasErrorRussian(const LasError& error);

}  // namespace znt
