#pragma once

#include <string>
#include <system_error>

namespace znt {

// The operating system's reason for a failure in the operator's Russian words where it is a
// common one ("нет доступа", "на диске нет места"), else its number and the system's text.
std::string RussianSystemReason(const std::error_code& code);

}  // namespace znt
