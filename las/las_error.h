#pragma once

#include <cstddef>
#include <string>

#include "errors/operator_error.h"

namespace znt {

// A LAS file that cannot be read: what() is "FILE, line N: what was expected" in English,
// Russian() the same facts for the window. Line 0 means the file as a whole.
class LasError : public OperatorError {
 public:
  LasError(const std::string& file, std::size_t line, const std::string& english,
           const std::string& russian);

  const std::string& File() const { return file_; }
  std::size_t Line() const { return line_; }

 private:
  std::string file_;
  std::size_t line_;
};

}  // namespace znt
