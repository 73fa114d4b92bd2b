#include "las/las_error.h"

namespace znt {
namespace {

std::string Where(const std::string& file, std::size_t line, const char* line_word) {
  if (line == 0) return file + ": ";
  return file + ", " + line_word + " " + std::to_string(line) + ": ";
}

}  // namespace

LasError::LasError(const std::string& file, std::size_t line, const std::string& english,
                   const std::string& russian)
    : OperatorError(Where(file, line, "line") + english, Where(file, line, "строка") + russian),
      file_(file),
      line_(line) {}

}  // namespace znt
