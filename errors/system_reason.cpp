/*
 * Translates an error code by comparing its portable condition with a short list, where the first
 * match decides, and falls back to the code's own number and message when none fits.
 */
#include "errors/system_reason.h"

namespace znt {

std::string RussianSystemReason(const std::error_code& code) {
  // The code's category does this mapping, so a Windows number and a POSIX errno for the same
  // failure reach the same branch below.
  const std::error_condition condition = code.default_error_condition();
  if (condition == std::errc::no_such_file_or_directory) return "файл или папка не найдены";
  if (condition == std::errc::permission_denied || condition == std::errc::operation_not_permitted)
    return "нет доступа";
  if (condition == std::errc::no_space_on_device) return "на диске нет места";
  if (condition == std::errc::read_only_file_system) return "диск только для чтения";
  if (condition == std::errc::is_a_directory) return "это папка, а не файл";
  if (condition == std::errc::not_a_directory) return "часть пути - не папка";
  if (condition == std::errc::file_exists) return "файл уже существует";
  if (condition == std::errc::file_too_large) return "файл слишком велик";
  if (condition == std::errc::not_enough_memory) return "недостаточно памяти";
  return "системная ошибка " + std::to_string(code.value()) + " (" + code.message() + ")";
}

}  // namespace znt
